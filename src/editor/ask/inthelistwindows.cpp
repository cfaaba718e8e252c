/*
 * Puts Qt windows over the In the List logic: clicks, drops and scrolling become calls on a panel
 * or picker object, and the list boxes are then refilled from it. The logic holds the real lists,
 * so rows changed in a box alone are lost at the next refill. Boxes and lists are matched by row
 * number, which is why the panel copies the highlights into the logic before an operation changes
 * any entries. The dialogs keep references to their pickers, which must outlive them, and tell the
 * picker about OK or Cancel before the Qt dialog ends. Initialisers at the bottom register the
 * controls and install the functions that open the dialogs.
 */
#include "editor/ask/inthelistwindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QScrollBar>

#include "editor/ask/txtdatedropdown.h"
#include "ui/newobj.h"

namespace editor::windows {

namespace {

// The logic keeps its strings as UTF-8; this and its counterpart below convert at the border to
// Qt.
QString q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string s(const QString& q) {
  return q.toStdString();
}

// Shows a panel list in a list box, with its highlights.
void showList(const PanelList& list, ui::vx80listbox& box) {
  // Clearing and selecting would emit itemSelectionChanged for a half-filled box, and the handler
  // would write those partial highlights back into the list.
  const QSignalBlocker blocker(&box);
  box.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    // Row i of the box has to be entry i of the list, since highlights and double clicks go back
    // as row numbers.
    box.addRow({list.entries()[i]});
    box.item(static_cast<int>(i))->setSelected(list.highlighted(i));
  }
}

// The list box's selected rows become the list's highlights.
void highlightsOf(const ui::vx80listbox& box, PanelList& list) {
  // Old marks go first, because the loop only switches marks on and a row no longer selected would
  // otherwise stay highlighted.
  list.clearHighlights();
  for (int row : box.selectedRows()) list.highlight(static_cast<size_t>(row));
}

}  // namespace

// ---- a list of the panel ----

InTheListBox::InTheListBox(const QString& name, QWidget* parent) : ui::vx80listbox(parent) {
  setObjectName(name);
  setMultiSelect(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // After a move Qt removes the dragged rows from the source box itself. With a copy it leaves
  // them alone, and the panel logic does the moving.
  setDefaultDropAction(Qt::CopyAction);
}

QStringList InTheListBox::mimeTypes() const {
  return {kMimeType};
}

// The data holds the name of the source list, not the dragged values; the values are found through
// the highlights when the drop is acted on. A drag from the left list carries "lstAvailable", so
// the object name has to match the name the panel logic knows. The caller owns the returned
// object.
QMimeData* InTheListBox::dragData() const {
  auto* data = new QMimeData;
  data->setData(kMimeType, objectName().toUtf8());
  return data;
}

QMimeData* InTheListBox::mimeData(const QList<QListWidgetItem*>&) const {
  return dragData();
}

// Refuses null data, a foreign format and a box without a handler; otherwise the handler decides.
bool InTheListBox::takeDrop(const QMimeData* data) {
  if (!data || !data->hasFormat(kMimeType) || !dropped) return false;
  return dropped(QString::fromUtf8(data->data(kMimeType)));
}

// Qt sends move and drop events only to a widget that accepted the enter event.
void InTheListBox::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasFormat(kMimeType)) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

// Accepts at every position, because the row under the pointer plays no part in the drop.
void InTheListBox::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(kMimeType)) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void InTheListBox::dropEvent(QDropEvent* e) {
  // The panel moves the values itself; the list box does not insert the dragged rows.
  if (takeDrop(e->mimeData())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

// ---- the panel ----

aarinthelistcontainer::aarinthelistcontainer(QWidget* parent)
    : ui::vxcontainer(parent), own_(std::make_unique<InTheListPanel>()), panel_(own_.get()) {
  // The container starts with a panel of its own and so works without a picker. The initialiser of
  // panel_ reads own_, which relies on own_ being declared first in the class.
  setObjectName("aarinthelistcontainer");
  setFrameShape(QFrame::NoFrame);
  resize(420, 220);
  lstAvailable = new InTheListBox("lstAvailable", this);
  lstAvailable->setGeometry(5, 5, 170, 210);
  lstSelected = new InTheListBox("lstSelected", this);
  lstSelected->setGeometry(245, 5, 170, 210);
  cmdAdd = new ui::vxcmdbtn("\\<Add", this);
  cmdAdd->setObjectName("cmdAdd");
  cmdAdd->setGeometry(180, 70, 60, 27);
  cmdRemove = new ui::vxcmdbtn("\\<Remove", this);
  cmdRemove->setObjectName("cmdRemove");
  cmdRemove->setGeometry(180, 110, 60, 27);
  lblFrom = new ui::vxlabel("From", this);
  lblFrom->setObjectName("lblFrom");
  lblFrom->setGeometry(205, 8, 38, 18);
  lblTo = new ui::vxlabel("To", this);
  lblTo->setObjectName("lblTo");
  lblTo->setGeometry(205, 28, 38, 18);
  lblFrom->setVisible(false);
  lblTo->setVisible(false);

  connect(cmdAdd, &QPushButton::clicked, this, [this] { addmultipletoselected(); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { removemultiplefromselected(); });
  connect(lstAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The item becomes a row number at once, because the refill at the end of act deletes the
    // items.
    const int row = lstAvailable->row(item);
    act([this, row] { panel_->doubleClickAvailable(static_cast<size_t>(row)); });
  });
  connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = lstSelected->row(item);
    act([this, row] { panel_->doubleClickSelected(static_cast<size_t>(row)); });
  });
  for (InTheListBox* box : {lstAvailable, lstSelected})
    connect(box, &QListWidget::itemSelectionChanged, this, [this] {
      // User selections go to the logic as they happen, so code reading logic() sees current
      // highlights. During a refill the boxes do not match the lists yet, so nothing is taken.
      if (!showing_) takeHighlights();
    });
  // act returns nothing, so the answer comes out through a captured variable. The boxes are
  // refilled even when the panel refuses the drop.
  lstAvailable->dropped = [this](const QString& from) {
    bool taken = false;
    act([&] { taken = panel_->drop(panel_->lstAvailable, s(from)); });
    return taken;
  };
  lstSelected->dropped = [this](const QString& from) {
    bool taken = false;
    act([&] { taken = panel_->drop(panel_->lstSelected, s(from)); });
    return taken;
  };
  // A paged list reads its next page when it is scrolled to its end.
  connect(lstAvailable->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchMoreAtEnd(); });
}

void aarinthelistcontainer::attach(InTheListPanel& panel) {
  panel_ = &panel;
  // The own panel is freed only once panel_ points elsewhere. The attached panel is not owned and
  // must outlive its use here.
  own_.reset();
  showLogic();
}

// Valid only while the boxes still show the same rows as the lists, because marks are set by row
// number.
void aarinthelistcontainer::takeHighlights() {
  highlightsOf(*lstAvailable, panel_->lstAvailable);
  highlightsOf(*lstSelected, panel_->lstSelected);
}

// With rows 0 and 2 selected, Add first marks entries 0 and 2, then moves them, then refills both
// boxes. An operation must not call act itself: the inner call would apply the old row numbers to
// lists that have already changed.
void aarinthelistcontainer::act(const std::function<void()>& operation) {
  takeHighlights();
  operation();
  showLogic();
}

void aarinthelistcontainer::showLogic() {
  // The signal blocker in showList covers the box but not its scroll bar, so this flag keeps a bar
  // change during the refill from fetching a page.
  showing_ = true;
  showList(panel_->lstAvailable, *lstAvailable);
  showList(panel_->lstSelected, *lstSelected);
  lblFrom->setVisible(panel_->fromToVisible());
  lblTo->setVisible(panel_->fromToVisible());
  showing_ = false;
  // Runs after the flag is cleared, since it returns at once while the flag is set. It fills a
  // list too short to scroll.
  fetchMoreAtEnd();
}

void aarinthelistcontainer::fetchMoreAtEnd() {
  if (showing_ || !panel_->canFetchMore()) return;
  QScrollBar* bar = lstAvailable->verticalScrollBar();
  // A maximum of 0 means there is nothing to scroll, so the user could never ask for more and a
  // page is fetched directly. Otherwise the bar must be at its end: with a maximum of 40, a value
  // of 39 returns and 40 fetches. The showLogic call below comes back here, so pages keep coming
  // while this test and canFetchMore allow it.
  if (bar->maximum() > 0 && bar->value() < bar->maximum()) return;
  // The refill can move the bar, so its position is kept and put back afterwards.
  const int at = bar->value();
  takeHighlights();
  panel_->fetchMore();
  showLogic();
  lstAvailable->verticalScrollBar()->setValue(at);
}

QString aarinthelistcontainer::Selected() const {
  return q(panel_->Selected());
}
int aarinthelistcontainer::nLimit() const {
  return static_cast<int>(panel_->nLimit());
}
void aarinthelistcontainer::setnLimit(int limit) {
  // Goes through act because a limit of 2 also sorts the chosen list and shows the From and To
  // labels.
  act([&] { panel_->setNLimit(limit); });
}
bool aarinthelistcontainer::lWarningGiven() const {
  return panel_->lWarningGiven;
}
void aarinthelistcontainer::setlWarningGiven(bool given) {
  // No widget shows this flag, so no refill is needed.
  panel_->lWarningGiven = given;
}
void aarinthelistcontainer::addavailable(const QString& item) {
  act([&] { panel_->addavailable(s(item)); });
}
void aarinthelistcontainer::clearavailable() {
  act([&] { panel_->clearavailable(); });
}
void aarinthelistcontainer::addselected(const QString& item) {
  // The logic's answer is dropped here; a caller can compare Selected before and after to learn
  // whether the limit refused the item.
  act([&] { panel_->addselected(s(item)); });
}
void aarinthelistcontainer::removeselected(const QString& item) {
  act([&] { panel_->removeselected(s(item)); });
}
void aarinthelistcontainer::clearselected() {
  act([&] { panel_->clearselected(); });
}
void aarinthelistcontainer::removeavailable(const QString& item) {
  act([&] { panel_->removeavailable(s(item)); });
}
void aarinthelistcontainer::addmultipletoselected() {
  act([&] { panel_->addmultipletoselected(); });
}
void aarinthelistcontainer::removemultiplefromselected() {
  act([&] { panel_->removemultiplefromselected(); });
}

// ---- the picker ----

aarinthelistform::aarinthelistform(InTheListPicker& picker, QWidget* parent) : ui::vxform(parent), picker_(picker) {
  setObjectName("aarinthelistform");
  setModal(true);
  Interface = new aarinthelistcontainer(this);
  Interface->setObjectName("Interface");
  Interface->move(5, 5);
  // The dialog edits the picker's own panel directly, so OK has nothing to copy back.
  Interface->attach(picker_.Interface);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->cancel = true;
  connect(cmdOK, &QPushButton::clicked, this, &aarinthelistform::pressOk);
  connect(cmdCancel, &QPushButton::clicked, this, &aarinthelistform::pressCancel);
  setCaption(picker_.Caption);
  setMinimumSize(300, 200);
  // Sizing waits until the children exist, because resizeEvent uses both buttons and the panel.
  resize(430, 270);
}

void aarinthelistform::resizeEvent(QResizeEvent* e) {
  // The buttons sit 5 pixels above the bottom edge; the panel reaches down to 5 pixels above them and up
  // to 5 pixels short of the right edge.
  const int buttonHeight = 27, buttonWidth = 80;
  // At 430 by 270 the top is 270 - 5 - 27 = 238, OK starts at x 130 and Cancel at 220, and the
  // panel at 5,5 becomes 420 by 228.
  const int top = height() - 5 - buttonHeight;
  cmdOK->setGeometry(width() / 2 - buttonWidth - 5, top, buttonWidth, buttonHeight);
  cmdCancel->setGeometry(width() / 2 + 5, top, buttonWidth, buttonHeight);
  Interface->resize(width() - 5 - Interface->x(), top - 5 - Interface->y());
  ui::vxform::resizeEvent(e);
}

void aarinthelistform::pressOk() {
  picker_.ok();
  accept();
}

void aarinthelistform::pressCancel() {
  picker_.cancel();
  // Names the base class because a plain reject() would reach the override below, which calls this
  // method again without end.
  QDialog::reject();
}

// QDialog calls this for Esc, so that way out also records a cancel in the picker.
void aarinthelistform::reject() {
  pressCancel();
}

void aarinthelistform::closeEvent(QCloseEvent* e) {
  // The close box answers the selection the picker was opened with.
  if (!picker_.closed()) picker_.closeBox();
  ui::vxform::closeEvent(e);
}

// ---- the date list ----

vxinthedatelist::vxinthedatelist(DateListPicker& picker, QWidget* parent) : ui::vxform(parent), picker_(picker) {
  setObjectName("vxinthedatelist");
  setModal(true);
  ctlDate = new txtdatedropdown(this);
  ctlDate->setObjectName("ctlDate");
  ctlDate->setGeometry(10, 10, 120, 24);
  // The picker's date is copied to the control once; from then on it travels the other way, in
  // pressAdd.
  ctlDate->SetValue(rt::Value::date(picker_.ctlDate.date()));
  cmdAdd = new ui::vxcmdbtn("\\<Add", this);
  cmdAdd->setObjectName("cmdAdd");
  cmdAdd->setGeometry(140, 9, 70, 27);
  lstSelected = new ui::vx80listbox(this);
  lstSelected->setObjectName("lstSelected");
  lstSelected->setMultiSelect(true);
  lstSelected->setGeometry(10, 45, 120, 150);
  cmdRemove = new ui::vxcmdbtn("\\<Remove", this);
  cmdRemove->setObjectName("cmdRemove");
  cmdRemove->setGeometry(140, 45, 70, 27);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(30, 205, 80, 27);
  cmdOK->setDefault(true);
  cmdCancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(120, 205, 80, 27);
  cmdCancel->cancel = true;
  connect(cmdAdd, &QPushButton::clicked, this, &vxinthedatelist::pressAdd);
  connect(cmdRemove, &QPushButton::clicked, this, &vxinthedatelist::pressRemove);
  connect(cmdOK, &QPushButton::clicked, this, &vxinthedatelist::pressOk);
  connect(cmdCancel, &QPushButton::clicked, this, &vxinthedatelist::pressCancel);
  connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The row is passed directly, so the selection need not be copied to the logic first.
    picker_.doubleClickSelected(static_cast<size_t>(lstSelected->row(item)));
    showLogic();
  });
  setCaption(picker_.Caption);
  resize(220, 240);
  showLogic();
}

void vxinthedatelist::showLogic() {
  showList(picker_.lstSelected, *lstSelected);
}

void vxinthedatelist::pressAdd() {
  // The picker adds the date held in its own ctlDate, so the date on screen has to be copied there
  // first.
  picker_.ctlDate.setDate(ctlDate->logic().date());
  picker_.add();
  showLogic();
}

void vxinthedatelist::pressRemove() {
  // This dialog does not follow selection changes as the panel does, so the highlights are read
  // just before they are needed.
  highlightsOf(*lstSelected, picker_.lstSelected);
  picker_.remove();
  showLogic();
}

void vxinthedatelist::pressOk() {
  picker_.ok();
  accept();
}

void vxinthedatelist::pressCancel() {
  picker_.cancel();
  // Qualified for the same reason as in the other dialog: the override below leads back here.
  QDialog::reject();
}

void vxinthedatelist::reject() {
  pressCancel();
}

void vxinthedatelist::closeEvent(QCloseEvent* e) {
  // Cancels only a picker that is still open, so this line cannot replace an answer already given
  // by OK.
  if (!picker_.closed()) picker_.cancel();
  ui::vxform::closeEvent(e);
}

// ---- the entry controls ----

InListEntryBox::InListEntryBox(InListEntry::Kind kind, QWidget* parent) : ui::vxcontainer(parent), logic_(kind) {
  setFrameShape(QFrame::NoFrame);
  setAttribute(Qt::WA_TranslucentBackground);
  textbox = new ui::vxtextbox(this);
  textbox->setObjectName("textbox");
  cmdDoIt = new ui::vxcmdbtn("Choose...", this);
  cmdDoIt->setObjectName("cmdDoIt");
  textbox->installEventFilter(this);
  // textEdited fires for typing but not for setText, so showText does not feed its text back into
  // the logic.
  connect(textbox, &QLineEdit::textEdited, this, [this](const QString& text) { logic_.type(s(text)); });
  connect(cmdDoIt, &QPushButton::clicked, this, &InListEntryBox::choose);
  resize(250, 24);
}

void InListEntryBox::resizeEvent(QResizeEvent* e) {
  // The text box and the button take the control's height; the button keeps its width at the right.
  const int button = std::min(80, width() / 3);
  textbox->setGeometry(0, 0, width() - button, height());
  cmdDoIt->setGeometry(width() - button, 0, button, height());
  ui::vxcontainer::resizeEvent(e);
}

bool InListEntryBox::eventFilter(QObject* watched, QEvent* e) {
  // Only observes the loss of focus; the event still goes on to the text box.
  if (watched == textbox && e->type() == QEvent::FocusOut) logic_.leave();
  return ui::vxcontainer::eventFilter(watched, e);
}

void InListEntryBox::showText() {
  textbox->setText(q(logic_.text()));
}

void InListEntryBox::choose() {
  // The object name may be set after construction, so it is read at each use. The text is handed
  // over again because a setText from code does not pass through textEdited.
  logic_.name = s(objectName());
  logic_.type(s(textbox->text()));
  logic_.choose();
  showText();
  // With the focus back in the text box, leaving it later runs logic_.leave() on the chosen text.
  textbox->setFocus();
}

// Writes the getter and setter of one text setting: cFile gives cFile() and setcFile(), both on
// logic_.settings.cFile. The argument must therefore be the exact field name, and a new setting
// also needs its declarations and Q_PROPERTY in the header.
#define KV_ENTRY_SETTING(name)                       \
  QString InListEntryBox::name() const {             \
    return q(logic_.settings.name);                  \
  }                                                  \
  void InListEntryBox::set##name(const QString& v) { \
    logic_.settings.name = s(v);                     \
  }
KV_ENTRY_SETTING(cAlias)
KV_ENTRY_SETTING(cFile)
KV_ENTRY_SETTING(cField)
KV_ENTRY_SETTING(cFieldDef)
KV_ENTRY_SETTING(cFilterDef)
KV_ENTRY_SETTING(cTmpAlias)
KV_ENTRY_SETTING(cList)
#undef KV_ENTRY_SETTING

bool InListEntryBox::lEnforce() const {
  return logic_.settings.lEnforce;
}
void InListEntryBox::setlEnforce(bool v) {
  logic_.settings.lEnforce = v;
}
bool InListEntryBox::Setup() const {
  return logic_.Setup;
}
void InListEntryBox::setSetup(bool v) {
  logic_.Setup = v;
}
QString InListEntryBox::Value() const {
  return q(logic_.text());
}
void InListEntryBox::setValue(const QString& v) {
  logic_.setValue(rt::Value::text(s(v)));
  // Shows the text the logic holds after the change, not the string passed in.
  showText();
}
QString InListEntryBox::ControlSource() const {
  return q(logic_.ControlSource);
}
void InListEntryBox::setControlSource(const QString& v) {
  logic_.ControlSource = s(v);
}

namespace {

// These objects exist for their constructors, which run at load time and register a factory under
// each class and library name.
const ui::QtClassRegistrar inListClass("aarInListCombo", "VXAARCTRLS", ui::widgetFactory<aarInListCombo>());
const ui::QtClassRegistrar inListListClass("aarInListListCombo", "VXAARCTRLS", ui::widgetFactory<aarInListListCombo>());
const ui::QtClassRegistrar inListDateClass("aarInListDateCombo", "VXAARCTRLS", ui::widgetFactory<aarInListDateCombo>());
const ui::QtClassRegistrar panelClass("aarinthelistcontainer", "VXAARCTRLS", ui::widgetFactory<aarinthelistcontainer>());

// The pickers open as windows when the program has a screen.
const bool windowsInstalled = [] {
  // The enclosing lambda runs once at load time for its effect; the bool only gives it a place to
  // run.
  setInTheListRunner([](InTheListPicker& picker) {
    // The cast yields null with no application object or one without widgets. The picker is then
    // left open, and runPicker cancels it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    aarinthelistform form(picker);
    // exec blocks until the dialog ends, so the form's reference to the picker stays valid
    // throughout.
    form.exec();
  });
  setDateListRunner([](DateListPicker& picker) {
    // Without widgets no date window can be made, so the picker is left as it was.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    vxinthedatelist form(picker);
    form.exec();
  });
  return true;
}();

}  // namespace

}  // namespace editor::windows
