/*
 * Panel for a request's name, title, comments, comment printing, view and read-only details, with
 * the decisions left to a RequestInfoLogic object. Requery() hands a request to logic_ and
 * showState() copies the resulting fields into the widgets. In the other direction, typing and
 * choices go to logic_ as they happen, and leaving the name or title box brings back the text to
 * show. The flag showing_ marks text the panel sets itself, so that it is not taken for user
 * input. The logic reaches the surrounding window through two callbacks that look up the host.
 */
#include "workbench/cntgeneral.h"

#include <QButtonGroup>
#include <QEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A row takes 24 pixels and a box 21 of them, which leaves 3 between boxes.
constexpr int kMargin = 6, kRow = 24, kBox = 21, kLabel = 74, kGap = 12;

ui::vxtextbox* textBox(QWidget* parent, const char* name, double help, bool readOnly = false) {
  auto* box = panelControl(new ui::vxtextbox(parent), name, help);
  box->setReadOnly(readOnly);
  return box;
}

// A caption whose access key moves the focus to its box.
ui::vx80label* caption(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  ui::vx80label* l = panelLabel(parent, name, text);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// Gives an access key to a control that has no caption of its own to carry one. The key works
// while the focus is inside the panel, and the panel owns the shortcut.
void focusOn(QWidget* panel, const char* keys, QWidget* target) {
  auto* shortcut = new QShortcut(QKeySequence(keys), panel);
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  // A key the window's buttons share moves the focus in turn, as their own access keys do.
  for (auto signal : {&QShortcut::activated, &QShortcut::activatedAmbiguously})
    QObject::connect(shortcut, signal, target, [target] { target->setFocus(Qt::ShortcutFocusReason); });
}

}  // namespace

cntgeneral::cntgeneral(QWidget* parent) : cnttabcontainer(parent) {
  setObjectName("cntgeneral");
  vxhelpno = rt::Value::number(15);
  // Made in the order of the panel, which is the Tab order.
  txtReqName = textBox(this, "txtReqName", 3);
  Label1 = caption(this, "Label1", "&Name", txtReqName);
  txtDescription = textBox(this, "txtDescription", 3);
  Label2 = caption(this, "Label2", "Tit&le", txtDescription);
  txtNotes = panelControl(new ui::vxeditbox(this), "txtNotes", 1004);
  // Without this, Tab would put a tab character into the comments instead of moving on.
  txtNotes->setTabChangesFocus(true);
  txtNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lblcomments = caption(this, "lblcomments", "&Comments", txtNotes);
  for (QWidget* box : {static_cast<QWidget*>(txtReqName), static_cast<QWidget*>(txtDescription), static_cast<QWidget*>(txtNotes)})
    box->setProperty("HelpContextID", 301);
  lblType = panelLabel(this, "lblType", "");
  lblType->setWordWrap(true);
  lblType->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  txtDate = textBox(this, "txtDate", 0, true);
  Label4 = caption(this, "Label4", "Last &Modified:", txtDate);
  txtUser = textBox(this, "txtUser", 0, true);
  lblUser = caption(this, "lblUser", "U&ser:", txtUser);
  lblRun = panelLabel(this, "lblRun", "");
  lblLast = panelLabel(this, "lblLast", "");
  chkDisplay = panelCheck(this, "chkDisplay", "&Print Comments");
  cboDispComments = panelList(this, "cboDispComments");
  // The position in this list is the placement number that choosePlacement() receives and
  // PopulateComments() sets, so the order of the two entries matters.
  for (const char* where : {"On Report Header", "On Report Footer"}) cboDispComments->addItem(q(shell::vxmemloc(where)));
  focusOn(this, "Alt+H", cboDispComments);
  alignGroup_ = new QButtonGroup(this);
  const char* pictures[3] = {"alignlft.bmp", "aligncnt.bmp", "alignrgt.bmp"};
  const char* tips[3] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    optAlign[i] = new QToolButton(this);
    optAlign[i]->setObjectName(QString("optAlign%1").arg(i + 1));
    optAlign[i]->setCheckable(true);
    optAlign[i]->setIcon(panelPicture(pictures[i]));
    optAlign[i]->setToolTip(q(shell::vxmemloc(tips[i])));
    optAlign[i]->setFocusPolicy(Qt::StrongFocus);
    // The button's id is its index, which is later cast to CommentAlign, so pictures, tips and
    // that type must keep the same order. The group is exclusive, so checking one button releases
    // the others.
    alignGroup_->addButton(optAlign[i], i);
  }
  focusOn(this, "Alt+A", optAlign[0]);
  chkFirstPage = panelCheck(this, "chkFirstPage", "On f&irst page only");
  cboViews = panelList(this, "cboViews");
  lblView = caption(this, "lblView", "&View", cboViews);
  txtPreference = textBox(this, "txtPreference", 0, true);
  lblPreference = caption(this, "lblPreference", "Report S&et", txtPreference);

  // The host is looked up at the time of the call, so the panel may be given a parent later.
  // Without a host nothing happens.
  logic_.showChanges = [this](bool noRefresh, bool reload) {
    if (PanelHost* h = host()) h->ShowChanges(noRefresh, reload);
  };
  logic_.requeryAll = [this] {
    if (PanelHost* h = host()) h->Requery(0);
  };

  connect(txtReqName, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText() moves the cursor to the end, so its position is saved and put back. Typing b
    // between A and C leaves the cursor at 2, and it stays at 2 once the text reads ABC. setText()
    // does not emit textEdited, so the handler does not call itself.
    const int at = txtReqName->cursorPosition();
    txtReqName->setText(text.toUpper());
    txtReqName->setCursorPosition(at);
    logic_.nameTyped();
  });
  // Leaving the box by Tab, by an access key or with the mouse runs the same check.
  connect(txtReqName, &QLineEdit::editingFinished, this, [this] {
    if (showing_) return;
    // The logic returns the text the box should hold, and the box is written only if that differs.
    const std::string shown = logic_.leaveName(txtReqName->text().toStdString());
    if (q(shown) != txtReqName->text()) txtReqName->setText(q(shown));
  });
  connect(txtDescription, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_.titleTyped(text.toStdString()); });
  connect(txtDescription, &QLineEdit::editingFinished, this, [this] {
    if (showing_) return;
    const std::string shown = logic_.leaveTitle(txtDescription->text().toStdString());
    if (q(shown) != txtDescription->text()) txtDescription->setText(q(shown));
  });
  connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires when showState() fills the box, hence the check.
    if (!showing_) logic_.notesTyped(txtNotes->toPlainText().toStdString());
  });
  connect(chkDisplay, &QCheckBox::clicked, this, [this](bool ticked) {
    logic_.setPrint(ticked);
    // The print tick decides whether the placement controls can be used, so they are shown afresh
    // from the logic.
    PopulateComments();
  });
  // activated, like idClicked and textActivated below, reports choices by the user and not values
  // set by code.
  connect(cboDispComments, &QComboBox::activated, this, [this](int row) { logic_.choosePlacement(row); });
  connect(alignGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { logic_.chooseAlign(static_cast<CommentAlign>(id)); });
  connect(chkFirstPage, &QCheckBox::clicked, this, [this](bool ticked) { logic_.setFirstPage(ticked); });
  connect(cboViews, &QComboBox::textActivated, this, [this](const QString& view) { logic_.chooseView(view.toStdString()); });
  // The title is watched for gaining the focus. The comments box is watched for losing it, because
  // QPlainTextEdit has no editingFinished signal.
  txtDescription->installEventFilter(this);
  txtNotes->installEventFilter(this);
}

// A host set directly comes first, then the nearest parent that is a PanelHost. The result can be
// null, so callers have to check it.
PanelHost* cntgeneral::host() const {
  if (host_) return host_;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* h = dynamic_cast<PanelHost*>(w)) return h;
  return nullptr;
}

bool cntgeneral::eventFilter(QObject* watched, QEvent* event) {
  // Some titles, as judged by clearsOnFocus(), give way to an empty box when the user enters it.
  // clear() does not emit textEdited, so this is not reported as typing.
  if (watched == txtDescription && event->type() == QEvent::FocusIn &&
      RequestInfoLogic::clearsOnFocus(txtDescription->text().toStdString()))
    txtDescription->clear();
  if (watched == txtNotes && event->type() == QEvent::FocusOut && !showing_)
    logic_.leaveNotes(txtNotes->toPlainText().toStdString());
  return cnttabcontainer::eventFilter(watched, event);
}

// Anything but an orequest, null included, is ignored, and the panel goes on showing the previous
// request.
void cntgeneral::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r) return;
  cnttabcontainer::Requery(request);
  logic_.Requery(r);
  showState();
}

// The result is true in every case; what the rules made of the name shows in the box.
bool cntgeneral::ValidateRequestName() {
  const std::string shown = logic_.ValidateRequestName(txtReqName->text().toStdString());
  if (q(shown) != txtReqName->text()) txtReqName->setText(q(shown));
  return true;
}

void cntgeneral::showState() {
  showing_ = true;
  // The length limit is set before the text because QLineEdit cuts text to the limit in force.
  txtReqName->setMaxLength(logic_.nameWidth);
  // A name the rules refused stays in the box until it is mended.
  if (!logic_.lError) txtReqName->setText(q(logic_.name));
  if (!txtDescription->hasFocus()) txtDescription->setText(q(logic_.title));
  // Setting equal text again would still reset the cursor and the undo history, so it is avoided.
  if (txtNotes->toPlainText() != q(logic_.notes)) txtNotes->setPlainText(q(logic_.notes));
  txtPreference->setText(q(logic_.reportSet));
  txtUser->setText(q(logic_.user));
  txtDate->setText(q(logic_.date));
  lblRun->setText(q(logic_.runText));
  lblLast->setText(q(logic_.lastText));
  // setText() leaves the cursor at the end, where a long text shows its tail; going back to 0
  // shows its beginning. The box in use keeps its cursor.
  for (QLineEdit* box : {static_cast<QLineEdit*>(txtReqName), static_cast<QLineEdit*>(txtDescription),
                         static_cast<QLineEdit*>(txtPreference), static_cast<QLineEdit*>(txtUser),
                         static_cast<QLineEdit*>(txtDate)})
    if (!box->hasFocus()) box->setCursorPosition(0);
  // The flag can be dropped here because the calls below block signals themselves or set nothing
  // that reports back.
  showing_ = false;
  BuildTypeCaption();
  PopulateComments();
  PopulateViewList();
  // Comes after PopulateViewList(), since the layout depends on whether the view list is shown.
  arrange();
}

void cntgeneral::BuildTypeCaption() { lblType->setText(q(logic_.typeCaption)); }

void cntgeneral::PopulateComments() {
  const QSignalBlocker a(chkDisplay), b(cboDispComments), c(chkFirstPage);
  const CommentControls& shown = logic_.comments;
  chkDisplay->setEnabled(shown.printEnabled);
  chkDisplay->setChecked(shown.print);
  cboDispComments->setCurrentIndex(shown.placement);
  chkFirstPage->setChecked(shown.firstPage);
  // Checking by code does not emit idClicked, so the buttons need no signal blocker.
  optAlign[static_cast<int>(shown.align)]->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(cboDispComments), static_cast<QWidget*>(chkFirstPage)})
    w->setEnabled(shown.placementEnabled);
  for (QToolButton* button : optAlign) button->setEnabled(shown.placementEnabled);
}

void cntgeneral::PopulateViewList() {
  // Clearing and refilling changes the current index several times, and those signals are kept in.
  const QSignalBlocker block(cboViews);
  const ViewChoices& views = logic_.views;
  lblView->setVisible(views.shown);
  cboViews->setVisible(views.shown);
  cboViews->clear();
  for (const std::string& row : views.rows) cboViews->addItem(q(row));
  cboViews->setCurrentIndex(views.selected);
}

void cntgeneral::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  arrange();
}

void cntgeneral::arrange() {
  // The name, title, comments and the type sentence on the left; what the request is, where its
  // comments print, its view and report set on the right.
  const int right = std::max(width() * 9 / 20, 330);
  const int left = kMargin + kLabel, leftWidth = std::max(right - kGap - left, 100);
  int y = kMargin;
  // Places one label and box at the running y, then moves y down by the box's height plus 3. The
  // comments box, 63 high, therefore moves it by 66.
  auto line = [&](QWidget* label, QWidget* box, int x, int labelWidth, int boxWidth, int height = kBox) {
    label->setGeometry(x, y + 3, labelWidth, 16);
    box->setGeometry(x + labelWidth, y, boxWidth, height);
    y += height + (kRow - kBox);
  };
  line(Label1, txtReqName, kMargin, kLabel, std::min(leftWidth, 160));
  line(Label2, txtDescription, kMargin, kLabel, leftWidth);
  line(lblcomments, txtNotes, kMargin, kLabel, leftWidth, 3 * kBox);
  lblType->setGeometry(kMargin, y, std::max(right - kGap - kMargin, 100), 2 * 16);

  const int x = right, infoLabel = 88, boxWidth = std::max(width() - x - infoLabel - kMargin, 80);
  y = kMargin;
  line(Label4, txtDate, x, infoLabel, boxWidth);
  line(lblUser, txtUser, x, infoLabel, boxWidth);
  lblRun->setGeometry(x, y, width() - x - kMargin, 16);
  lblLast->setGeometry(x, y + 17, width() - x - kMargin, 16);
  // The two lines above end 33 pixels below y, which leaves 5 before the print controls.
  y += 38;
  const int print = chkDisplay->sizeHint().width() + 4;
  chkDisplay->setGeometry(x, y, print, kBox);
  cboDispComments->setGeometry(x + print, y, 150, kBox);
  for (int i = 0; i < 3; ++i) optAlign[i]->setGeometry(x + print + 156 + i * 24, y, 23, kBox);
  y += kRow;
  chkFirstPage->setGeometry(x + 16, y, 160, kBox);
  y += kRow;
  // isHidden() tells whether the list was itself hidden, while isVisible() would also be false
  // before the panel is on screen. With the list hidden y stays put, and the report set moves up
  // into its row.
  if (!cboViews->isHidden()) line(lblView, cboViews, x, infoLabel, std::min(boxWidth, 200));
  lblPreference->setGeometry(x, y + 3, infoLabel, 16);
  txtPreference->setGeometry(x + infoLabel, y, boxWidth, kBox);
  fitReportSet();
}

void cntgeneral::fitReportSet() {
  // The report set is left out when its box would pass the panel's bottom edge.
  const bool fits = txtPreference->geometry().bottom() < height();
  lblPreference->setVisible(fits);
  txtPreference->setVisible(fits);
}

namespace {
// Lets the panel be made by its class and library names; the factory gives it no parent.
const ui::QtClassRegistrar registrar{"cntgeneral", "vxworkbench", [](shell::ObjectArgs&) -> QObject* { return new cntgeneral; }};
}  // namespace

}  // namespace workbench
