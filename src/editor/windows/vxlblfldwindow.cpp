/*
 * Shows the label design window in Qt: a page of controls laid out in character cells, a painted
 * view of the label sheet, and the dialog that ties both to a LabelFieldsLogic. The page only
 * builds and places controls; the dialog connects their signals. A user action that can alter the
 * design goes through act, which runs the logic, then either ends the dialog or copies the logic's
 * state back with showState. The flag showing_ keeps that copying from being taken for user input.
 * Positions are counted from 1 in the logic and from 0 in Qt.
 */
#include "editor/windows/vxlblfldwindow.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>

#include "editor/labelsheetdrawing.h"
#include "editor/stepselector.h"
#include "shell/filecase.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

using Logic = LabelFieldsLogic;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Rows taken by the wizard's step text above the page's controls.
constexpr double kWizardRows = 4;
// The lowest buttons start at row 23.3 and are 1.8 high, ending at 25.1, and the right-hand lists
// end at column 99, so both fit. Controls moved beyond these limits would be cut off.
constexpr double kPageRows = 25.4, kPageColumns = 100;

// A picture that is not found gives an empty pixmap, so its control is still made and merely shows
// nothing.
QPixmap picture(const char* name) {
  if (auto file = shell::findFile(std::string("BMPS\\") + name)) return QPixmap(qs(*file));
  return {};
}

// The wizard's step list, when a class of that name is there to make it and it is a list of steps.
QComboBox* stepList(QWidget* parent) {
  // The unique_ptr owns the widget until the cast has succeeded, so an object of another class is
  // destroyed on return. After release the new parent owns the list.
  std::unique_ptr<QWidget> made = makeStepSelector();
  auto* combo = qobject_cast<QComboBox*>(made.get());
  if (!combo) return nullptr;
  made.release();
  combo->setObjectName("cboSelector");
  combo->setParent(parent);
  return combo;
}

// Fills a list with the rows, unless it shows them already.
void fill(QListWidget& list, const std::vector<std::string>& rows) {
  // Comparing first spares the list a needless clear, which would throw away its scroll position
  // at every refresh.
  bool same = list.count() == static_cast<int>(rows.size());
  for (int i = 0; same && i < list.count(); ++i) same = list.item(i)->text() == qs(rows[static_cast<size_t>(i)]);
  if (same) return;
  list.clear();
  for (const std::string& row : rows) list.addItem(qs(row));
}

}  // namespace

// ---- the sheet ----

LabelSheetView::LabelSheetView(const LabelFieldsLogic& logic, double top, double left, QWidget* parent)
    : QWidget(parent), logic_(logic), top_(top), left_(left) {
  setObjectName("sheetView");
  // Clicks pass through the picture to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelSheetView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The sheet is given in the page's cells while painting starts at this widget's own corner.
  // Shifting by the widget's position makes a shape at column left_ start at pixel 0.
  p.translate(-left_ * cellWidth(), -top_ * cellHeight());
  drawLabelSheet(p, logic_.sheet(), cellWidth(), cellHeight());
}

// ---- the pages ----

sprlblfld::sprlblfld(bool wizard, QWidget* parent)
    : ui::vxcontainer(parent), wizard_(wizard), cellWidth_(cellWidth()), cellHeight_(cellHeight()) {
  setObjectName(wizard ? "sprlblfldwiz" : "sprlblfld");
  // The offset moves the shared controls below the wizard's step text: the Choose button at row
  // 0.3 sits at row 4.3 in the wizard. A new shared control has to add it to its row too.
  const double o = wizard ? kWizardRows : 0;
  setFixedSize(cells(0, 0, kPageRows + o, kPageColumns).size());
  QFont font("Arial");
  font.setPointSize(9);
  setFont(font);

  auto label = [this](const char* name, const std::string& caption, double top, double left, double width) {
    auto* l = new ui::vxlabel(caption, this);
    l->setObjectName(name);
    l->setGeometry(cells(top, left, 1.2, width));
    return l;
  };
  auto button = [this](const char* name, const std::string& caption, int help, double top, double left,
                       double width) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    if (help) b->vxhelpno = rt::Value::number(help);
    // Without this a focused button in a dialog would take the Enter key; so Enter goes to the one
    // button made default below.
    b->setAutoDefault(false);
    b->setGeometry(cells(top, left, 1.8, width));
    return b;
  };
  auto image = [this](const char* name, const char* file, double top, double left, double height, double width) {
    auto* i = new ui::vximage(this);
    i->setObjectName(name);
    i->setScaledContents(true);
    i->setPixmap(picture(file));
    i->setGeometry(cells(top, left, height, width));
    return i;
  };

  if (wizard) {
    imgWizard = image("imgWizard", "wizditem.bmp", 0.4, 1, 3.2, 6);
    lblStepDesc = label("lblStepDesc", shell::textSetting("lb_wizreqfldlabel", "Choose the Label Type and Design the Label"),
                        0.5, 8.5, 70);
    // This may be null, so each use of the step list tests it first.
    cboSelector = stepList(this);
    if (cboSelector) cboSelector->setGeometry(cells(2.1, 8.5, 1.7, 45));
  }

  // The format, in the tab order before the lists.
  lblLabelType = label("lblLabelType", "Label Type", o + 0.6, 1, 9);
  txtFormat = new ui::vxtextbox(this);
  txtFormat->setObjectName("txtFormat");
  txtFormat->setReadOnly(true);
  // The format is display only and skipped by the Tab key; it is changed through the Choose button
  // beside it.
  txtFormat->setFocusPolicy(Qt::NoFocus);
  txtFormat->setGeometry(cells(o + 0.4, 10, 1.6, 38.5));
  cmdChoose = button("cmdChoose", "Cho\\<ose...", Logic::kFormatHelp, o + 0.3, 49.2, 10.5);

  // The sheet's frame; the sheet itself comes with the logic.
  shpSheetBack = new ui::vxshape(this);
  shpSheetBack->setObjectName("shpSheetBack");
  shpSheetBack->setStyleSheet("background-color: rgb(160,160,160);");
  const double top = o + Logic::kTop;
  // The frame reaches 0.3 rows above and 0.4 columns left of the sheet area, which leaves 0.7 rows
  // below and 1.0 column on the right. showSheet uses the same margins, so change them together.
  shpSheetBack->setGeometry(cells(top - 0.3, Logic::kLeft - 0.4, Logic::kHeight + 1.0, Logic::kWidth + 1.4));

  lblAvailable = label("lblAvailable", "Available", o + 0.6, 74, 20);
  cboSource = new ui::vxcombobox(this);
  cboSource->setObjectName("cboSource");
  cboSource->vxhelpno = rt::Value::number(Logic::kSourceHelp);
  cboSource->setGeometry(cells(o + 2.0, 74, 1.7, 25));
  lstAvailable = new ui::vxlistbox(this);
  lstAvailable->setObjectName("lstAvailable");
  lstAvailable->vxhelpno = rt::Value::number(Logic::kAvailableHelp);
  lstAvailable->setGeometry(cells(o + 4.0, 74, 18.6, 25));

  lblSelected = label("lblSelected", "Selected", o + 13.4, 1, 20);
  lstLines = new ui::vxlistbox(this);
  lstLines->setObjectName("lstLines");
  lstLines->vxhelpno = rt::Value::number(Logic::kLinesHelp);
  lstLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lstLines->setGeometry(cells(o + 14.6, 1, 8, 58.7));

  cmdSelect = button("cmdSelect", "\\<Select", Logic::kSelectHelp, o + 14.6, 61, 11.5);
  cmdRemove = button("cmdRemove", "\\<Remove", Logic::kRemoveHelp, o + 16.6, 61, 11.5);
  auto punctuation = [&](const char* name, const char* file, int help, double left, Qt::Key key, const char* tip) {
    ui::vxcmdbtn* b = button(name, "", help, o + 18.7, left, 2.7);
    b->setIcon(QIcon(picture(file)));
    // The button has a picture and no caption that could carry an access key, so the Alt shortcut
    // is set directly, and the accessible name gives screen readers a word for it.
    b->setShortcut(QKeySequence(Qt::ALT | key));
    b->setAccessibleName(tip);
    return b;
  };
  cmdComma = punctuation("cmdComma", "comma.bmp", Logic::kCommaHelp, 61, Qt::Key_Comma, "Comma");
  cmdColon = punctuation("cmdColon", "colon.bmp", Logic::kColonHelp, 63.9, Qt::Key_Colon, "Colon");
  cmdPeriod = punctuation("cmdPeriod", "period.bmp", Logic::kPeriodHelp, 66.8, Qt::Key_Period, "Period");
  cmdDash = punctuation("cmdDash", "dash.bmp", Logic::kDashHelp, 69.7, Qt::Key_Minus, "Dash");
  cmdSpace = button("cmdSpace", "S\\<pace", Logic::kSpaceHelp, o + 20.8, 61, 5.6);
  cmdText = button("cmdText", "\\<Text...", Logic::kTextHelp, o + 20.8, 66.9, 5.6);

  // The indent beside the sheet: its label hands its access key to the spinner after it.
  lblIndent = label("lblIndent", "\\<Indent", o + 4.6, 1, 7.5);
  imgIndent = image("imgIndent", "indent.bmp", o + 5.9, 1.5, 1.4, 3);
  spnIndent = new ui::vxspinner(this);
  spnIndent->setObjectName("spnIndent");
  // Whole numbers only, so the cast to int when the indent is read back loses nothing.
  spnIndent->setRange(0, 99);
  spnIndent->setDecimals(0);
  spnIndent->vxhelpno = rt::Value::number(Logic::kIndentHelp);
  spnIndent->setGeometry(cells(o + 7.6, 1, 1.7, 7.5));
  lblIndent->setBuddy(spnIndent);

  const double bottom = o + 23.3;
  // The two forms of the page have different bottom rows, with only Cancel and Help in common.
  // Code that uses one of the other buttons must first know which page it has, by testing wizard()
  // or the pointer.
  if (!wizard) {
    cmdOK = button("cmdOK", "OK", 0, bottom, 1, 10);
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", "Cancel", 0, bottom, 12, 10);
    cmdCancel->cancel = true;
    cmdDictionary = button("cmdDictionary", "\\<Dictionary...", 0, bottom, 23, 13);
    cmdHelp = button("cmdHelp", "\\<Help...", 0, bottom, 37, 10);
  } else {
    cmdBack = button("cmdBack", "<  \\<Back", 0, bottom, 1, 10);
    cmdNext = button("cmdNext", "\\<Next  >", 0, bottom, 12, 10);
    cmdNext->setDefault(true);
    cmdFinish = button("cmdFinish", "\\<Finish", 0, bottom, 23, 10);
    cmdCancel = button("cmdCancel", "Cancel", 0, bottom, 34, 10);
    cmdCancel->cancel = true;
    cmdPreview = button("cmdPreview", "Pre\\<view...", 0, bottom, 45, 11);
    cmdHelp = button("cmdHelp", "\\<Help...", 0, bottom, 57, 10);
  }
}

QRect sprlblfld::cells(double top, double left, double height, double width) const {
  const int x = static_cast<int>(std::lround(left * cellWidth_)), y = static_cast<int>(std::lround(top * cellHeight_));
  const int w = std::max(1, static_cast<int>(std::ceil(width * cellWidth_)));
  const int h = std::max(1, static_cast<int>(std::ceil(height * cellHeight_)));
  return QRect(x, y, w, h);
}

void sprlblfld::showSheet(const LabelFieldsLogic& logic) {
  // Deleting the former view makes a second call replace the sheet; on the first call there is
  // none to delete.
  delete sheetView;
  // The sheet's shadow and cut edges reach a little past the area.
  const double top = logic.areaTop() - 0.3, left = Logic::kLeft - 0.4;
  sheetView = new LabelSheetView(logic, top, left, this);
  sheetView->setGeometry(cells(top, left, Logic::kHeight + 1.0, Logic::kWidth + 1.4));
  // Qt does not show a child added to a window that is already visible, so it is shown explicitly.
  // As the newest child it also lies above the grey frame.
  sheetView->show();
}

// ---- the window ----

vxlblfld::vxlblfld(std::shared_ptr<LabelFieldsLogic> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxlblfld");
  LabelFieldsLogic& l = *logic_;
  if (l.wizard())
    ui::withoutControlBox(*this);
  else
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const char* pageClass = l.wizard() ? "sprlblfldwiz_rdf" : "sprlblfld_rdf";
  // The page is first asked for by class name, so a registered class can supply its own; when
  // nothing comes back, the built-in page is used. The dialog relies on the controls of sprlblfld
  // either way.
  std::unique_ptr<sprlblfld> made = ui::newobjAs<sprlblfld>(pageClass, "vxrdfcustctrls");
  page = made ? made.release() : l.wizard() ? new sprlblfldwiz : new sprlblfld;
  page->setParent(this);
  // This replaces the object name that the page gave itself in its constructor.
  page->setObjectName(l.wizard() ? "sprLblFldWiz" : "sprLblFld");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(page);
  sprlblfld& p = *page;

  // Init runs before the sheet view is made and before the first showState reads the lists from
  // the logic.
  l.Init();
  p.showSheet(l);

  connect(p.cmdChoose, &QPushButton::clicked, this, [this] { act([this] { logic_->lblbtn_val(); }); });
  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so no
  // showing_ test is needed. The source is set before srcdisp, which takes no argument and has to
  // find it in the logic.
  connect(p.cboSource, &QComboBox::activated, this, [this](int index) {
    act([this, index] {
      logic_->setSource(index + 1);
      logic_->srcdisp();
    });
  });
  connect(p.lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
    // Moving the highlight only records the position, without a refresh. Row -1, which Qt reports
    // when nothing is current, is ignored.
    if (!showing_ && row >= 0) logic_->setAvailablePosition(row + 1);
  });
  connect(p.lstAvailable, &QListWidget::itemDoubleClicked, this, [this] { act([this] { logic_->add_one(); }); });
  connect(p.lstLines, &QListWidget::currentRowChanged, this, [this](int row) {
    // Without the showing_ test, a row set by showState could start act, which calls showState
    // again.
    if (showing_ || row < 0) return;
    act([this, row] { logic_->setLine(row + 1); });
  });
  connect(p.lstLines, &QListWidget::itemDoubleClicked, this, [this] { act([this] { logic_->del_one(); }); });
  const std::pair<ui::vxcmdbtn*, const char*> adders[] = {{p.cmdSelect, ""},        {p.cmdComma, ","},
                                                          {p.cmdColon, ":"},        {p.cmdPeriod, "."},
                                                          {p.cmdDash, "-"},         {p.cmdSpace, "*SPACE*"},
                                                          {p.cmdText, "*LBL TEXT*"}};
  // Each connection holds its own copy of the item text, since the loop variables are gone by the
  // time a button is clicked.
  for (const auto& [b, item] : adders)
    connect(b, &QPushButton::clicked, this, [this, what = std::string(item)] { act([this, what] { logic_->add_one(what); }); });
  connect(p.cmdRemove, &QPushButton::clicked, this, [this] { act([this] { logic_->del_one(); }); });
  connect(p.spnIndent, &QAbstractSpinBox::editingFinished, this, [this] {
    if (showing_) return;
    const int blanks = static_cast<int>(page->spnIndent->value());
    // Qt reports the end of editing whenever the spinner loses the focus, changed or not. Leaving
    // it at 3 while lbl_indent is 3 therefore does nothing.
    if (blanks == static_cast<int>(shell::numberSetting("lbl_indent"))) return;
    act([this, blanks] {
      logic_->setIndent(blanks);
      logic_->indent();
    });
  });
  // Help does not go through act, so it neither refreshes the window nor tests whether it should
  // close.
  connect(p.cmdHelp, &QPushButton::clicked, this, [this] { logic_->help(); });
  if (p.cmdOK) connect(p.cmdOK, &QPushButton::clicked, this, [this] { act([this] { logic_->ok(); }); });
  if (p.cmdDictionary) connect(p.cmdDictionary, &QPushButton::clicked, this, [this] { logic_->dictionary(); });
  if (!l.wizard()) {
    connect(p.cmdCancel, &QPushButton::clicked, this, [this] { act([this] { logic_->cancel(); }); });
  } else {
    // Cancel exists on both pages but means a different operation in the wizard, which is why it
    // is connected separately in each branch.
    connect(p.cmdCancel, &QPushButton::clicked, this, [this] { act([this] { logic_->wizcancel(); }); });
    connect(p.cmdNext, &QPushButton::clicked, this, [this] { act([this] { logic_->wiznext(); }); });
    connect(p.cmdBack, &QPushButton::clicked, this, [this] { act([this] { logic_->wizback(); }); });
    connect(p.cmdFinish, &QPushButton::clicked, this, [this] { act([this] { logic_->wizfinish(); }); });
    connect(p.cmdPreview, &QPushButton::clicked, this, [this] { act([this] { logic_->wizpreview(); }); });
    if (p.cboSelector)
      connect(p.cboSelector, &QComboBox::activated, this, [this](int index) {
        act([this, index] { logic_->chooseStep(index + 1); });
      });
  }

  setCaption(l.caption());
  refresh();
  showState();
  adjustSize();
}

// Carries out one user action. The logic may decide during the work that the window is finished;
// done then unloads the logic, so the state must not be shown after it. Otherwise the whole window
// is refreshed, because one action can change lists, buttons and sheet together.
void vxlblfld::act(const std::function<void()>& work) {
  work();
  if (logic_->closed()) {
    done(QDialog::Accepted);
    return;
  }
  showState();
}

void vxlblfld::showState() {
  // Raised for the whole refresh and lowered on the last line; an early return in between would
  // leave the handlers deaf to the user.
  showing_ = true;
  sprlblfld& p = *page;
  const LabelFieldsLogic::Shown s = logic_->show_it();
  {
    // The blockers keep the widgets silent while they are filled, and end with this block, before
    // the buttons are enabled or disabled.
    const QSignalBlocker a(p.lstAvailable), b(p.lstLines), c(p.cboSource), d(p.spnIndent);
    p.txtFormat->setText(qs(s.format));
    if (p.cboSource->count() != static_cast<int>(s.sources.size())) {
      p.cboSource->clear();
      for (const std::string& src : s.sources) p.cboSource->addItem(qs(src));
    }
    p.cboSource->setCurrentIndex(s.source - 1);
    fill(*p.lstAvailable, s.available);
    // A position of 0 becomes row -1, which leaves the list without a highlighted row.
    p.lstAvailable->setCurrentRow(s.availablePosition - 1);
    fill(*p.lstLines, s.lines);
    p.lstLines->setCurrentRow(s.line - 1);
    p.spnIndent->setValue(s.indent);
  }
  p.cmdSelect->setEnabled(s.select);
  p.cmdRemove->setEnabled(s.remove);
  // These controls all change the label's contents or format, so they follow the one editable
  // flag, while Select and Remove have conditions of their own.
  for (QWidget* w : std::initializer_list<QWidget*>{p.cmdComma, p.cmdColon, p.cmdPeriod, p.cmdDash, p.cmdSpace,
                                                    p.cmdText, p.spnIndent, p.cmdChoose})
    w->setEnabled(s.editable);
  if (p.cmdDictionary) p.cmdDictionary->setVisible(logic_->dictionaryShown());
  if (p.wizard()) {
    p.cmdNext->setEnabled(s.next);
    p.cmdFinish->setEnabled(s.finish);
    p.cmdPreview->setEnabled(s.preview);
    p.cmdCancel->setEnabled(s.cancel);
    if (p.cboSelector) {
      const QSignalBlocker e(p.cboSelector);
      // The steps are rebuilt at every refresh, since which of them may be chosen can change with
      // the design. The blocker keeps the rebuilding from sending index changes.
      p.cboSelector->clear();
      for (const LabelFieldsLogic::Step& step : s.steps) p.cboSelector->addItem(qs(step.caption));
      // Single entries can be disabled only through the standard item model. A step list with
      // another kind of model still shows its steps, but with none of them greyed.
      if (auto* model = qobject_cast<QStandardItemModel*>(p.cboSelector->model()))
        for (size_t i = 0; i < s.steps.size(); ++i)
          if (QStandardItem* item = model->item(static_cast<int>(i))) item->setEnabled(s.steps[i].choosable);
      p.cboSelector->setCurrentIndex(s.step - 1);
    }
  }
  // The sheet is repainted only when the logic asks for it; update merely schedules the painting,
  // and paintEvent then fetches the current sheet.
  if (logic_->takeRedraw() && p.sheetView) p.sheetView->update();
  showing_ = false;
}

void vxlblfld::done(int result) {
  // The logic is unloaded before the dialog ends, whichever result is given, so an ending by act
  // and one by the base dialog take the same path through here.
  logic_->Unload();
  ui::vxform::done(result);
}

namespace {

const shell::ClassRegistrar formClass("vxlblfld", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  // When no windows are shown the class makes nothing, and the caller has to cope with a null
  // object.
  if (!ui::showsWindows()) return nullptr;
  // The driver hands no logic: the window makes its own over the values the driver prepared.
  std::shared_ptr<LabelFieldsLogic> logic = shell::formLogic<LabelFieldsLogic>(args);
  if (!logic) logic = std::make_shared<LabelFieldsLogic>();
  return std::make_shared<ui::DialogForm>(std::make_unique<vxlblfld>(std::move(logic), args));
});
// Registering the pages by name lets them be made without this dialog. The dialog itself asks for
// the names ending in _rdf in vxrdfcustctrls, so these two entries do not answer that request
// directly.
const ui::QtClassRegistrar editingPage("sprlblfld", "vxcustctrls",
                                       [](shell::ObjectArgs&) -> QObject* { return new sprlblfld; });
const ui::QtClassRegistrar wizardPage("sprlblfldwiz", "vxcustctrls",
                                      [](shell::ObjectArgs&) -> QObject* { return new sprlblfldwiz; });

}  // namespace

}  // namespace editor::windows
