/*
 * Builds and runs the window in which a request is edited, either as a full page with a miniature
 * of its output or, when the logic says so, as the first step of a wizard. The constructor makes
 * one of the two pages and points name_ and description_ at that page's boxes, so the checking
 * code serves both. Signals and focus changes call into the shared RequestEditorForm, and
 * showState() then writes the resulting state back into the controls. While validating_ is set, a
 * check cannot start another one. done() unloads the logic, so whatever a button asks of it has to
 * come first.
 */
#include "editor/windows/vxreqedtwindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMoveEvent>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "editor/fontmetrics.h"
#include "editor/requestvalues.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "shell/filecase.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// The property that keeps a drawn text's font.
constexpr const char* kDrawnFont = "kvDrawnFont";

// The page's size in cells.
constexpr double kPageRows = 25.2, kPageColumns = 100;

QFont fixedFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(9);
  return f;
}

// Only the face, the size and boldness are carried over. The size goes through setPointSizeF, so a
// fractional size is kept.
QFont qtFont(const rt::Font& f) {
  QFont q(QString::fromStdString(f.face));
  q.setPointSizeF(f.size);
  q.setBold(f.bold());
  return q;
}

QString colour(int r, int g, int b) { return QString("rgb(%1,%2,%3)").arg(r).arg(g).arg(b); }

// The corner radius is worked out from the widget's present size, so a curved shape needs its
// geometry before this call. A shape of 40 by 20 pixels with curvature 50 gets 20 * 50 / 200 = 5
// pixels, and curvature 100 gives half the shorter side. Each call replaces the widget's whole
// style sheet.
void fill(QWidget* w, int r, int g, int b, int curvature = 0, bool border = false) {
  QString css = "background-color: " + colour(r, g, b) + ";";
  if (border) css += " border: 1px solid rgb(96,96,96);";
  if (curvature > 0) {
    // The curvature is a percentage of the shorter side.
    const int radius = std::min(w->width(), w->height()) * curvature / 200;
    css += QString(" border-radius: %1px;").arg(radius);
  }
  w->setStyleSheet(css);
}

}  // namespace

// ---- the page ----

sprreqedt::sprreqedt(QWidget* parent) : ui::vxcontainer(parent) {
  const rt::Font window = mockWindowFont();
  // A cell takes its width from the column font but its height from the window font. Both are at
  // least one pixel, and both must be set before the first call of cells(), which the fixed size
  // below already makes.
  cellWidth_ = std::max(1, averageWidth(mockColumnFont()));
  cellHeight_ = std::max(1, lineHeightOf(window));
  setFixedSize(cells(0, 0, kPageRows, kPageColumns).size());
  setFont(qtFont(window));

  // Makes a plain filled rectangle. Children made later stand above earlier ones, so the order of
  // the calls below decides what covers what.
  auto shape = [this](const char* name, double top, double left, double height, double width, int r, int g, int b) {
    auto* s = new ui::vxshape(this);
    s->setObjectName(name);
    s->setGeometry(cells(top, left, height, width));
    fill(s, r, g, b);
    return s;
  };
  auto label = [this](const char* name, const std::string& caption, double top, double left, double width) {
    auto* l = new ui::vxlabel(caption, this);
    l->setObjectName(name);
    l->setGeometry(cells(top, left, 1.2, width));
    return l;
  };

  // The mock-up area first, so that what the drawing adds stands over it.
  shpback = shape("shpback", 4.2, 1, 6.8, 98, 160, 160, 160);
  // The four edges lie inside the back shape: the right one starts at 1 + 98 - 0.25 = 98.75 and
  // the bottom one at 4.2 + 6.8 - 0.1 = 10.9. Dark edges at the top and left with white ones
  // opposite make the area look sunken. If the back moves, the edges have to move with it.
  shpbacktop = shape("shpbacktop", 4.2, 1, 0.1, 98, 96, 96, 96);
  shpbackleft = shape("shpbackleft", 4.2, 1, 6.8, 0.25, 96, 96, 96);
  shpbackbottom = shape("shpbackbottom", 10.9, 1, 0.1, 98, 255, 255, 255);
  shpbackright = shape("shpbackright", 4.2, 98.75, 6.8, 0.25, 255, 255, 255);
  // The dark shape is the page's shadow and has to be made before the white page that covers it.
  // Both places are only a start, since buildMainPage() moves them when the drawing brings a page
  // of its own.
  shpPageBack = shape("shpPageBack", 4.95, 3.7, 5.9, 93.67, 64, 64, 64);
  shpPage = shape("shpPage", 4.733, 3.167, 5.767, 93.67, 255, 255, 255);
  imgPageBtm = new ui::vximage(this);
  imgPageBtm->setObjectName("imgPageBtm");
  imgPageBtm->setScaledContents(true);
  // When the bitmap is not found the image stays empty and the page is built without it.
  if (auto file = shell::findFile("BMPS\\labelbtm.bmp")) imgPageBtm->setPixmap(QPixmap(QString::fromStdString(*file)));
  // The sheet's frame follows the same sum as the one above: 2.9 + 7.8 - 0.1 = 10.6 for the bottom
  // edge and 19.9 + 79.5 - 0.25 = 99.15 for the right one. It overlaps the report's area, which is
  // why showReportPage() shows only one of the two sets.
  shplblBack = shape("shplblBack", 2.9, 19.9, 7.8, 79.5, 160, 160, 160);
  shplblTop = shape("shplblTop", 2.9, 19.9, 0.1, 79.5, 96, 96, 96);
  shplblLeft = shape("shplblLeft", 2.9, 19.9, 7.8, 0.25, 96, 96, 96);
  shplblBottom = shape("shplblBottom", 10.6, 19.9, 0.1, 79.5, 255, 255, 255);
  shplblRight = shape("shplblRight", 2.9, 99.15, 7.8, 0.25, 255, 255, 255);

  // Name, description and view, in the tab order.
  lblName = label("lblName", "Name", 0.7, 1, 5);
  txtName = new ui::vxtextbox(this);
  txtName->setObjectName("txtName");
  txtName->controlsource = "rq_name";
  // One mask character for each position, so this count and the maximum length below belong
  // together.
  txtName->InputMask = std::string(15, '!');
  txtName->setMaxLength(15);
  txtName->vxhelpno = rt::Value::number(41);
  txtName->setGeometry(cells(0.4, 6.5, 1.7, 17));
  lblDescription = label("lblDescription", "Description", 0.7, 25, 9);
  txtDescription = new ui::vxtextbox(this);
  txtDescription->setObjectName("txtDescription");
  txtDescription->controlsource = "rq_desc";
  txtDescription->setMaxLength(75);
  txtDescription->statusbartext = "Description";
  txtDescription->vxhelpno = rt::Value::number(3);
  txtDescription->setGeometry(cells(0.4, 34, 1.7, 40));
  lblView = label("lblView", "View", 0.7, 75.5, 4.5);
  cboViews = new ui::vxcombobox(this);
  cboViews->setObjectName("cboViews");
  cboViews->controlsource = "rq_view";
  cboViews->vxhelpno = rt::Value::number(5);
  cboViews->setGeometry(cells(0.4, 80, 1.7, 19));
  RequestValues v;
  // The count is held at zero or more because converting a negative double to size_t is undefined.
  // Elements are numbered from 1, so a count of 3 reads elements 1, 2 and 3, and one that is not
  // text is passed over.
  for (size_t i = 1; i <= static_cast<size_t>(std::max(0.0, v.number("rq_viewcnt"))); ++i) {
    const rt::Value view = v.element("rq_views", i);
    if (view.isText()) cboViews->addItem(QString::fromStdString(view.asString()).trimmed());
  }

  // The request at a glance.
  lblOutputDesc = label("lblOutputDesc", "", 11.3, 1, 30);
  lbldspout = label("lbldspout", "", 11.3, 32, 67);
  lblDspType = label("lblDspType", "", 12.4, 32, 67);
  lblFilters = label("lblFilters", "Filters", 13.6, 1, 20);
  lblSorts = label("lblSorts", "Sorts and Groups", 13.6, 62, 30);
  // Five rows, one cell apart from 14.7 down to 18.7. The object names count from 1 while the
  // arrays count from 0, so lbledt_dspflt[0] is named "lbledt_dspflt1". buildMainPage() and
  // showState() fill the same five, so the three loops have to agree.
  for (size_t i = 0; i < 5; ++i) {
    const double row = 14.7 + static_cast<double>(i);
    const std::string n = std::to_string(i + 1);
    lbledt_dspflt[i] = new ui::vxlabel("", this);
    lbledt_dspflt[i]->setObjectName(QString::fromStdString("lbledt_dspflt" + n));
    lbledt_dspflt[i]->setFont(fixedFont());
    lbledt_dspflt[i]->setGeometry(cells(row, 1, 1, 60));
    lblDspSrt[i] = new ui::vxlabel("", this);
    lblDspSrt[i]->setObjectName(QString::fromStdString("lblDspSrt" + n));
    lblDspSrt[i]->setFont(fixedFont());
    lblDspSrt[i]->setGeometry(cells(row, 62, 1, 26));
    // label() turns the name into a QString before the temporary string behind c_str() goes at the
    // end of the statement.
    lbldspArrow[i] = label(("lbldspArrow" + n).c_str(), "", row, 88.5, 2);
    lbledt_dspgrp[i] = label(("lbledt_dspgrp" + n).c_str(), "", row, 91, 8);
  }
  lblFltDownArrow = label("lblFltDownArrow", " ", 19.5, 1, 2);
  lblSrtDownArrow = label("lblSrtDownArrow", "   ", 19.5, 62, 3);

  // The buttons: the parts of the request, then the actions.
  auto make = [this](const PageButton& b, double top, double left, double width) {
    auto* c = new ui::vxcmdbtn(b.caption, this);
    c->setObjectName(b.name);
    // A help number of 0 in the table leaves the button's vxhelpno as it was made.
    if (b.help) c->vxhelpno = rt::Value::number(b.help);
    c->setGeometry(cells(top, left, 1.8, width));
    return c;
  };
  const std::vector<PageButton>& buttons = pageButtons();
  // Looks a button up by name in the shared table, which supplies its caption and help number. A
  // name the table lacks raises error 1098 while the page is being built, so the names in the two
  // lists below must match the table exactly.
  auto at = [&](const char* name) -> const PageButton& {
    for (const PageButton& b : buttons)
      if (std::string_view(b.name) == name) return b;
    throw rt::Error::withMessage(1098, name);
  };
  double left = 1;
  // Each entry pairs a table name with the member that receives the button. Six buttons of 15
  // cells at steps of 16.4 start at 1, 17.4 and so on up to 83, so the last one ends at 98 of the
  // page's 100 columns.
  for (auto [name, slot] : std::initializer_list<std::pair<const char*, ui::vxcmdbtn**>>{
           {"cmdDataItems", &cmdDataItems},
           {"cmdFilters", &cmdFilters},
           {"cmdSortGroup", &cmdSortGroup},
           {"cmdOutput", &cmdOutput},
           {"cmdJoins", &cmdJoins},
           {"cmdComments", &cmdComments}}) {
    *slot = make(at(name), 20.6, left, 15);
    left += 16.4;
  }
  left = 1;
  // Seven buttons of 12.8 cells at steps of 14.03 run from 1 to 85.18, and the last ends at 97.98,
  // in line with the row above.
  for (auto [name, slot] : std::initializer_list<std::pair<const char*, ui::vxcmdbtn**>>{{"cmdRun", &cmdRun},
                                                                                           {"cmdPreview", &cmdPreview},
                                                                                           {"cmdCount", &cmdCount},
                                                                                           {"cmdSave", &cmdSave},
                                                                                           {"cmdSaveas", &cmdSaveas},
                                                                                           {"cmdShowSql", &cmdShowSql},
                                                                                           {"cmdClose", &cmdClose}}) {
    *slot = make(at(name), 23, left, 12.8);
    left += 14.03;
  }
  cmdClose->cancel = true;
}

// Positions are rounded to the nearest pixel, while sizes are rounded up and are at least 1, so
// that a thin edge never vanishes. With cells 7 pixels wide, left 98.75 gives 691.25 and becomes
// 691, and width 0.25 gives 1.75 and becomes 2.
QRect sprreqedt::cells(double top, double left, double height, double width) const {
  const int x = static_cast<int>(std::lround(left * cellWidth_)), y = static_cast<int>(std::lround(top * cellHeight_));
  const int w = std::max(1, static_cast<int>(std::ceil(width * cellWidth_)));
  const int h = std::max(1, static_cast<int>(std::ceil(height * cellHeight_)));
  return QRect(x, y, w, h);
}

// Finds a button by its object name among the page's direct children and returns null when there
// is none, which buildMainPage() checks for.
ui::vxcmdbtn* sprreqedt::button(const std::string& name) const {
  return findChild<ui::vxcmdbtn*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
}

// Switches between the backgrounds of the report page and the label sheet. Controls added by
// place() are not touched.
void sprreqedt::showReportPage(bool report) {
  for (QWidget* w : std::initializer_list<QWidget*>{shpback, shpbacktop, shpbackbottom, shpbackleft, shpbackright,
                                                    shpPageBack, shpPage, imgPageBtm})
    w->setVisible(report);
  for (QWidget* w : std::initializer_list<QWidget*>{shplblBack, shplblTop, shplblBottom, shplblLeft, shplblRight})
    w->setVisible(!report);
}

// Draws one control of the miniature. A direct child that already has the name is deleted first,
// so drawing the title again replaces it instead of stacking a second one. The names must
// therefore differ from those of the page's own controls, whose members would otherwise point at a
// deleted widget.
void sprreqedt::place(const PageControl& c) {
  if (QWidget* old = findChild<QWidget*>(QString::fromStdString(c.name), Qt::FindDirectChildrenOnly)) delete old;
  QWidget* made = nullptr;
  // Each kind has to set made, which is used after the switch without a check; a new kind needs a
  // case here.
  switch (c.kind) {
    case PageControl::Kind::Label: {
      auto* l = new ui::vxlabel(c.text, this);
      // Plain text keeps Qt from reading a caption such as "<b>Total</b>" as markup.
      l->setTextFormat(Qt::PlainText);
      l->setFont(qtFont(c.font));
      // The font is kept as a property so that restoreDrawingFonts() can put it back and can tell
      // drawn labels from the page's own.
      l->setProperty(kDrawnFont, l->font());
      // A text is as wide as it measures; one more pixel keeps its last letter.
      QRect r = cells(c.top, c.left, c.height, c.width);
      r.setWidth(r.width() + 2);
      l->setGeometry(r);
      made = l;
      break;
    }
    case PageControl::Kind::Shape: {
      auto* s = new ui::vxshape(this);
      // The geometry comes before fill(), which reads the size for the corners. The border goes
      // only to a curved shape whose red part is 255: a white one with curvature 10 gets it, a
      // white one with square corners does not.
      s->setGeometry(cells(c.top, c.left, c.height, c.width));
      fill(s, c.red, c.green, c.blue, c.curvature, c.curvature > 0 && c.red == 255);
      made = s;
      break;
    }
    case PageControl::Kind::Image: {
      auto* i = new ui::vximage(this);
      i->setScaledContents(true);
      i->setPixmap(QPixmap(QString::fromStdString(c.file)));
      i->setGeometry(cells(c.top, c.left, c.height, c.width));
      made = i;
      break;
    }
  }
  made->setObjectName(QString::fromStdString(c.name));
  // A child made after its parent is on screen stays hidden until it is shown, which is the case
  // when descriptionChecked() redraws the title.
  made->show();
}

// Gives the drawn labels the font that place() stored with them. Labels without the property, such
// as the page's own, keep the font they have.
void sprreqedt::restoreDrawingFonts() {
  for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QVariant font = l->property(kDrawnFont);
    if (font.isValid()) l->setFont(font.value<QFont>());
  }
}

// ---- the wizard's first page ----

sprreqwiz::sprreqwiz(QWidget* parent) : ui::vxcontainer(parent) {
  auto label = [this](const char* name, const std::string& caption) {
    auto* l = new ui::vxlabel(caption, this);
    l->setObjectName(name);
    return l;
  };
  lblName = label("lblName", "Name");
  txtName = new ui::vxtextbox(this);
  txtName->setObjectName("txtName");
  txtName->controlsource = "rq_name";
  // Upper case, as wide as the request table's name.
  int width = 15;
  // The 15 above stands when the table has no field of that name.
  for (const systables::FieldDef& f : systables::requestTable().fields)
    if (f.name == "rq_name") width = f.width;
  txtName->InputMask = std::string(static_cast<size_t>(width), '!');
  txtName->setMaxLength(width);
  txtName->vxhelpno = rt::Value::number(41);
  // Room for the widest usual letter at full length plus two: a width of 15 reserves 17 times "W".
  txtName->setMinimumWidth(QFontMetrics(txtName->font()).horizontalAdvance(QString(width + 2, 'W')));
  lblDescription = label("lblDescription", "Description");
  txtDescription = new ui::vxtextbox(this);
  txtDescription->setObjectName("txtDescription");
  txtDescription->controlsource = "rq_desc";
  txtDescription->setMaxLength(75);
  txtDescription->vxhelpno = rt::Value::number(3);
  txtDescription->setMinimumWidth(QFontMetrics(txtDescription->font()).horizontalAdvance(QString(50, 'x')));
  lblView = label("lblView", "View");
  cboViews = new ui::vxcombobox(this);
  cboViews->setObjectName("cboViews");
  cboViews->controlsource = "rq_view";
  cboViews->vxhelpno = rt::Value::number(5);
  RequestValues v;
  for (size_t i = 1; i <= static_cast<size_t>(std::max(0.0, v.number("rq_viewcnt"))); ++i) {
    const rt::Value view = v.element("rq_views", i);
    if (view.isText()) cboViews->addItem(QString::fromStdString(view.asString()).trimmed());
  }
  lblReqType = label("lblReqType", "");
  lblOutput = label("lblOutput", "Output");
  lbldspout = label("lbldspout", "");
  lblDspType = label("lblDspType", "");
  // These two lines can be longer than the page is wide, so they wrap.
  for (ui::vxlabel* l : {lbldspout, lblDspType}) l->setWordWrap(true);

  auto* body = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(txtName, 0, 1, Qt::AlignLeft);
  grid->addWidget(lblDescription, 1, 0);
  grid->addWidget(txtDescription, 1, 1);
  grid->addWidget(lblView, 2, 0);
  grid->addWidget(cboViews, 2, 1, Qt::AlignLeft);
  grid->addWidget(lblReqType, 3, 1);
  grid->addWidget(lblOutput, 4, 0, Qt::AlignTop);
  grid->addWidget(lbldspout, 4, 1);
  grid->addWidget(lblDspType, 5, 1);
  grid->setColumnStretch(1, 1);
  // Row 6 holds nothing and takes the spare height, which keeps the rows above it together at the
  // top.
  grid->setRowStretch(6, 1);
  body->addLayout(grid, 1);
  // The frame is handed the page and its layout only after the grid is in it, so anything it
  // appends there comes after the controls. The 1 is the step number that showWizardState() passes
  // too.
  frame = std::make_unique<WizardFrame>(*this, *body, wizardStep(1));
}

// ---- the window ----

vxreqedt::vxreqedt(std::shared_ptr<RequestEditorForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqedt");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  if (logic_->wizard()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    ui::withoutControlBox(*this);
    buildWizardPage();
    body->addWidget(sprReqWiz);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildMainPage();
    body->addWidget(sprReqEdt);
  }
  // Both boxes are checked when they lose the focus, through eventFilter(), and when Return is
  // pressed. The page must exist by now, as building it is what sets name_ and description_.
  name_->installEventFilter(this);
  description_->installEventFilter(this);
  connect(name_, &QLineEdit::returnPressed, this, [this] { nameChecked(); });
  connect(description_, &QLineEdit::returnPressed, this, [this] { descriptionChecked(); });

  setCaption(logic_->caption());
  refresh();
  showState();
  // The size is taken last, once the texts are in place and hidden controls no longer count.
  adjustSize();
}

void vxreqedt::buildWizardPage() {
  std::unique_ptr<sprreqwiz> page = ui::newobjAs<sprreqwiz>("sprreqwiz_rdf", "vxrdfcustctrls");
  // If no sprreqwiz_rdf can be made, the plain page is used. Release hands the page over from the
  // unique_ptr, and setParent makes the window its owner.
  sprReqWiz = page ? page.release() : new sprreqwiz;
  sprReqWiz->setParent(this);
  sprReqWiz->setObjectName("sprReqWiz");
  sprreqwiz& p = *sprReqWiz;
  name_ = p.txtName;
  description_ = p.txtDescription;
  // These three texts are written once here; showWizardState() does not renew them.
  const RequestEditorForm::Shown s = logic_->edt_show();
  p.lblReqType->setText(QString::fromStdString(s.typeLine));
  p.lbldspout->setText(QString::fromStdString(s.output));
  p.lblDspType->setText(QString::fromStdString(s.layout));
  // A name typed and not yet checked is checked before the frame acts.
  p.frame->connect(
      logic_->steps(), [this] { done(QDialog::Accepted); }, [this] { showState(); },
      [this] {
        if (name_->hasFocus()) nameChecked();
      });
  // Every change of the text updates the frame, so it follows a name that is still being typed.
  // During a check the signal is ignored, because nameChecked() itself refreshes the box and shows
  // the state afterwards.
  connect(p.txtName, &QLineEdit::textChanged, this, [this] {
    if (!validating_) showWizardState();
  });
  // Qt sends activated only for a choice by the user, so the refresh of the list in showState()
  // does not lead back here.
  connect(p.cboViews, &QComboBox::activated, this, [this] {
    logic_->rq_view_val();
    showState();
  });
}

void vxreqedt::buildMainPage() {
  std::unique_ptr<sprreqedt> page = ui::newobjAs<sprreqedt>("sprreqedt_rdf", "vxrdfcustctrls");
  sprReqEdt = page ? page.release() : new sprreqedt;
  sprReqEdt->setParent(this);
  sprReqEdt->setObjectName("sprReqEdt");
  sprreqedt& p = *sprReqEdt;
  name_ = p.txtName;
  description_ = p.txtDescription;
  // Init: the report page or the label sheet.
  if (!logic_->labels()) {
    p.showReportPage(true);
    const MockDrawing d = logic_->drawPage();
    // When the drawing brings a page, its shadow is set off by 0.25 rows and 0.5 columns, and the
    // image of the lower edge starts half a row above the page's end: top 4.733 and height 5.767
    // end at 10.5, so it starts at 10. pageBottomLeft is read without a check, so the drawing has
    // to set it together with page.
    if (d.page) {
      p.shpPage->setGeometry(p.cells(d.page->top, d.page->left, d.page->height, d.page->width));
      p.shpPageBack->setGeometry(p.cells(d.page->top + 0.25, d.page->left + 0.5, d.page->height, d.page->width));
      p.imgPageBtm->setGeometry(
          p.cells(d.page->top + d.page->height - 0.5, *d.pageBottomLeft, 0.8, d.page->width + 0.5));
    }
    for (const PageControl& c : d.controls) p.place(c);
  } else {
    p.showReportPage(false);
    for (const PageControl& c : logic_->drawLabels().controls) p.place(c);
  }

  // The filters, groups and "more" marks are written only here, while the sorts and their arrows
  // are renewed by each showState().
  const PageSummaries& s = logic_->summaries();
  for (size_t i = 0; i < 5; ++i) {
    p.lbledt_dspflt[i]->setText(QString::fromStdString(s.filters[i]));
    p.lbledt_dspgrp[i]->setText(QString::fromStdString(s.groups[i]));
  }
  p.lblFltDownArrow->setText(QString::fromStdString(s.filterMore));
  p.lblSrtDownArrow->setText(QString::fromStdString(s.sortMore));

  // Close ends the window as rejected, Comments leaves it open, and every other button hands
  // itself to the logic and ends the window as accepted. A table entry for which the page has no
  // button is passed over.
  for (const PageButton& b : pageButtons()) {
    ui::vxcmdbtn* c = p.button(b.name);
    if (!c) continue;
    if (std::string_view(b.name) == "cmdClose") {
      connect(c, &QPushButton::clicked, this, [this] {
        logic_->close();
        done(QDialog::Rejected);
      });
    } else if (std::string_view(b.name) == "cmdComments") {
      connect(c, &QPushButton::clicked, this, [this] { logic_->comments(); });
    } else {
      // The table entry is copied into the handler. press() has to run before done(), which
      // unloads the logic.
      connect(c, &QPushButton::clicked, this, [this, b] {
        logic_->press(b);
        done(QDialog::Accepted);
      });
    }
  }
  connect(p.cboViews, &QComboBox::activated, this, [this] {
    logic_->rq_view_val();
    showState();
  });
}

// The event is only observed and goes on to the base class, so the box still handles its own loss
// of focus. validating_ matters because a check can itself take the focus away, for example when
// showState() disables the box.
bool vxreqedt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !validating_) {
    // Leaving the box by Tab, Backtab or the mouse validates it; a window that comes up over the form
    // does not.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      if (watched == name_) nameChecked();
      if (watched == description_) descriptionChecked();
    }
  }
  return ui::vxform::eventFilter(watched, event);
}

bool vxreqedt::event(QEvent* e) {
  const bool handled = ui::vxform::event(e);
  // The miniature keeps the style's faces, which its placement measured.
  if (e->type() == QEvent::WindowActivate && sprReqEdt) sprReqEdt->restoreDrawingFonts();
  // The wizard's window stays where it was first shown.
  if (e->type() == QEvent::Show && sprReqWiz && !placed_) placed_ = pos();
  return handled;
}

void vxreqedt::moveEvent(QMoveEvent* e) {
  ui::vxform::moveEvent(e);
  // The move back waits for the event loop instead of moving the window inside its own move event,
  // and it ends there because the position then equals placed_. The second look at isVisible()
  // matters on closing: done() moves the window to -500, -500, and once it is hidden the waiting
  // call leaves it there.
  if (placed_ && pos() != *placed_ && isVisible())
    QTimer::singleShot(0, this, [this] {
      if (placed_ && isVisible()) move(*placed_);
    });
}

void vxreqedt::reject() {
  // In the wizard only the frame's Cancel ends the step: Esc presses it, the window has no close box.
  if (!sprReqWiz) ui::vxform::reject();
}

// Lets the logic check the name and shows the outcome. The box is refreshed before showState()
// because the wizard's state is worked out from the text in the box.
void vxreqedt::nameChecked() {
  validating_ = true;
  const bool valid = logic_->rq_name_val();
  name_->refresh();
  showState();
  validating_ = false;
  // A name that breaks the rules keeps the focus.
  if (!valid) QTimer::singleShot(0, name_, [box = name_] { box->setFocus(); });
}

// The logic may answer with a newly drawn title. place() replaces the old one by name; the wizard
// has no miniature, so there the drawing is dropped.
void vxreqedt::descriptionChecked() {
  validating_ = true;
  std::optional<MockDrawing> title = logic_->rq_desc_val();
  if (title && sprReqEdt)
    for (const PageControl& c : title->controls) sprReqEdt->place(c);
  showState();
  validating_ = false;
}

void vxreqedt::showWizardState() {
  sprreqwiz& p = *sprReqWiz;
  const PageState e = pageState(readPageInputs());
  p.txtName->setEnabled(e.name);
  p.txtDescription->setEnabled(e.description);
  p.cboViews->refresh();
  p.cboViews->setEnabled(e.view);
  p.cboViews->setVisible(e.viewVisible);
  p.lblView->setVisible(e.viewVisible);
  // The frame gets the text now in the box, checked or not, so its state keeps up with the typing.
  p.frame->show(logic_->wizardShown(p.txtName->text().toStdString()), 1);
}

// Sets every control from the logic's answer rather than only what changed, so it can follow any
// action. With the wizard page it hands over to showWizardState(), as sprReqEdt does not exist
// there.
void vxreqedt::showState() {
  if (sprReqWiz) return showWizardState();
  sprreqedt& p = *sprReqEdt;
  const RequestEditorForm::Shown s = logic_->edt_show();
  p.lblOutputDesc->setText(QString::fromStdString(s.typeLine));
  p.lbldspout->setText(QString::fromStdString(s.output));
  p.lblDspType->setText(QString::fromStdString(s.layout));
  for (size_t i = 0; i < 5; ++i) {
    p.lblDspSrt[i]->setText(QString::fromStdString(s.sorts[i]));
    p.lbldspArrow[i]->setText(QString::fromStdString(s.arrows[i]));
  }
  p.cboViews->refresh();
  const PageState& e = s.state;
  p.txtName->setEnabled(e.name);
  p.txtDescription->setEnabled(e.description);
  p.cboViews->setEnabled(e.view);
  p.cboViews->setVisible(e.viewVisible);
  p.lblView->setVisible(e.viewVisible);
  p.cmdDataItems->setEnabled(e.dataItems);
  p.cmdFilters->setEnabled(e.filter);
  p.cmdSortGroup->setEnabled(e.sort);
  p.cmdOutput->setEnabled(e.output);
  p.cmdJoins->setEnabled(e.joins);
  p.cmdJoins->setVisible(e.joinsVisible);
  p.cmdRun->setEnabled(e.run);
  p.cmdPreview->setEnabled(e.preview);
  p.cmdCount->setEnabled(e.count);
  p.cmdSave->setEnabled(e.save);
  p.cmdSave->setDefault(e.saveDefault);
  p.cmdSaveas->setEnabled(e.saveAs);
  p.cmdShowSql->setEnabled(e.showSql);
  p.cmdShowSql->setVisible(e.showSqlVisible);
  p.cmdClose->setText(ui::uiText(e.closeCaption));
  p.cmdClose->setDefault(e.closeDefault);
}

// The logic is unloaded first, whichever way the window ends, so no call into it that needs its
// loaded state may follow.
void vxreqedt::done(int result) {
  logic_->unload();
  // Out of sight before it goes.
  move(-500, -500);
  ui::vxform::done(result);
}

namespace {

// These objects register the window and both pages by class name and library when the program's
// static objects are constructed. The page factories ignore their arguments and return a page
// without a parent, so the caller takes ownership, as the two build functions do with setParent.
const shell::ClassRegistrar formClass("vxreqedt", "vxforms", ui::dialogFactory<vxreqedt, RequestEditorForm>());
const ui::QtClassRegistrar pageClass("sprreqedt", "vxcustctrls",
                                     [](shell::ObjectArgs&) -> QObject* { return new sprreqedt; });
const ui::QtClassRegistrar wizardPageClass("sprreqwiz", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sprreqwiz; });

}  // namespace

}  // namespace editor::windows
