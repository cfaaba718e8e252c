/*
 * Shows one filter line as a row of Qt controls and passes what the user does on to the line's
 * state object, `state_`. Most handlers follow the same path: hand over the text typed in the
 * value box, call one step of the state, then redraw every control from it. Data comes back only
 * through that redraw, so the controls hold nothing of their own except text not yet handed over.
 * The widget is also the state's host: it answers the zoom and pick-list requests with dialogs and
 * forwards the rest to its own host when it has one.
 */
#include "editor/filters/filterlinewindow.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <type_traits>

#include "editor/ask/frmvxselect.h"
#include "model/orequest.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "ui/newobj.h"
#include "ui/vxzoomexp.h"

namespace editor {
namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// A picture that is not found gives an empty icon, so the button is still built, only without its
// image.
QIcon picture(const char* file) {
  std::optional<std::string> path = shell::findFile(std::string("BMPS\\") + file);
  return path ? QIcon(q(*path)) : QIcon();
}

// Builds a control under `parent`, which then owns it. The control classes have two constructor
// shapes, and the test is made at compile time because the branch that does not fit would not
// compile for that class.
template <class Control>
Control* member(QWidget* parent, const char* name, double help, const char* tooltip) {
  Control* c;
  if constexpr (std::is_constructible_v<Control, QWidget*>)
    c = new Control(parent);
  else
    c = new Control(std::string(), parent);
  c->setObjectName(name);
  c->vxhelpno = rt::Value::number(help);
  if (tooltip) c->setToolTip(q(tooltip));
  return c;
}

// The selection must be set last: Qt selects the first entry by itself when an empty box gets one.
// A `selected` of -1 leaves the box with nothing chosen.
void fill(QComboBox& box, const std::vector<std::string>& entries, int selected) {
  box.clear();
  for (const std::string& e : entries) box.addItem(q(e));
  box.setCurrentIndex(selected);
}

constexpr int kRowHeight = 22;
constexpr int kItemWidth = 160, kIsWidth = 52, kRelWidth = 112, kOptionsWidth = 20, kAskWidth = 48;
// 160 + 1 + 52 + 1 + 112 + 1 = 327 pixels: the three fixed controls, each followed by a one-pixel
// gap.
constexpr int kValueLeft = kItemWidth + 1 + kIsWidth + 1 + kRelWidth + 1;

}  // namespace

cfilterlineedit::cfilterlineedit(QWidget* parent) : ui::vxcontainer(parent), state_(this) {
  setObjectName("cfilterlineedit");
  cboItem = member<ui::vxcombobox>(this, "cboItem", 1901,
                                   "Select the data item to be used in the filter (list is sorted by request items, "
                                   "related items and all other data items)");
  cboItem->setMaxVisibleItems(15);
  cmdIS = member<ui::vxcmdbtn>(this, "cmdIS", 1903, "Click to alternate between Is and Is Not filter conditions");
  cboRel = member<ui::vxcombobox>(this, "cboRel", 1902,
                                  "Select the desired relationship between the data item and the filter value");
  cboRel->setMaxVisibleItems(30);
  txtValue = member<ui::vxtextbox>(this, "txtValue", 1905,
                                   "A pick-list of values is available by pressing F2. Or type values in if you prefer");
  cboOtherItems =
      member<ui::vxcombobox>(this, "cboOtherItems", 1904, "Select another data item to be used as the filter value");
  cmdRuntime = member<ui::vxcmdbtn>(this, "cmdRuntime", 1906, "Filter Value Options");
  cmdRuntime->setIcon(picture("downarrow.bmp"));
  // From here on the value box's events pass through eventFilter before the box itself sees them.
  txtValue->installEventFilter(this);
  chkAsk = member<ui::vxchkbox>(this, "chkAsk", 1909,
                                "Lets users enter their own filter values when the report runs (existing filter will "
                                "be used as a default)");
  chkAsk->setText("Ask");
  cboRuntime = member<ui::vxcombobox>(
      this, "cboRuntime", 1907, "Select if the user is required to specify a value at runtime (default is optional)");
  cmdAccept = member<ui::vxcmdbtn>(this, "cmdAccept", 1911, "Accept the changes made to the filter");
  cmdAccept->setIcon(picture("check.bmp"));
  cmdCancel = member<ui::vxcmdbtn>(this, "cmdCancel", 1910, "Discard the changes to the filter");
  cmdCancel->setIcon(picture("excelno.bmp"));
  cmdCancel->cancel = true;

  QWidget* order[] = {cboItem, cmdIS, cboRel, txtValue, cboOtherItems, cmdRuntime, chkAsk, cboRuntime, cmdAccept, cmdCancel};
  // Links each control to the next one; stopping one short of the end keeps `order[i + 1]` inside
  // the array, so ten controls give nine links.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  for (QWidget* w : order) w->setFocusPolicy(Qt::StrongFocus);

  // `activated` comes only from a choice by the user, not from the redraw. The index fits the
  // state's item list directly because showState gives each entry, separators included, one row of
  // the box. The list can be reopened only after showState has refilled it.
  connect(cboItem, &QComboBox::activated, this, [this](int i) {
    leaveValue();
    state_.chooseItem(i);
    showState();
    if (state_.controls().dropDownAgain) cboItem->showPopup();
  });
  connect(cmdIS, &QPushButton::clicked, this, [this] {
    leaveValue();
    state_.pressIs();
    showState();
  });
  connect(cboRel, &QComboBox::activated, this, [this](int i) {
    leaveValue();
    state_.chooseRelationship(i);
    showState();
  });
  connect(txtValue, &QLineEdit::editingFinished, this, [this] { leaveValue(); });
  connect(cmdRuntime, &QPushButton::clicked, this, [this] {
    // At the mouse when it pressed the button; opened by the keyboard, just below the button.
    const QPoint mouse = QCursor::pos();
    // The mouse position is tested in the button's own coordinates; outside them the menu opens at
    // the button's lower left corner.
    const bool byMouse = cmdRuntime->rect().contains(cmdRuntime->mapFromGlobal(mouse));
    valueOptions(byMouse ? mouse : cmdRuntime->mapToGlobal(QPoint(0, cmdRuntime->height())));
  });
  connect(cboOtherItems, &QComboBox::activated, this, [this](int i) {
    state_.chooseOtherItem(i);
    showState();
  });
  connect(chkAsk, &QCheckBox::clicked, this, [this](bool on) {
    leaveValue();
    state_.setAsk(on);
    showState();
  });
  connect(cboRuntime, &QComboBox::activated, this, [this](int i) {
    state_.chooseRuntime(i);
    showState();
  });
  // The typed text has to reach the state before accept() checks and saves the line, or the save
  // would work with the previous value.
  connect(cmdAccept, &QPushButton::clicked, this, [this] {
    leaveValue();
    state_.accept();
    showState();
  });
  // Unlike accept, this does not hand over the box's text first, since the line is being given up.
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    state_.CancelFilter();
    showState();
  });

  state_.Init();
  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{cboItem, cmdIS, cboRel, txtValue, cboOtherItems,
                                                                     cmdRuntime, chkAsk, cboRuntime, cmdAccept, cmdCancel})
    c->init();
  resize(640, kRowHeight);
  Resize();
}

void cfilterlineedit::Requery(std::shared_ptr<model::orequest> request) {
  state_.Requery(std::move(request));
  showState();
}

// Redraws even when no line opened, so that the controls are then disabled rather than left
// showing an earlier line.
bool cfilterlineedit::ShowRow(int row) {
  const bool open = state_.ShowRow(row);
  showState();
  return open;
}

bool cfilterlineedit::SaveFilter() {
  leaveValue();
  const bool saved = state_.SaveFilter();
  showState();
  return saved;
}

void cfilterlineedit::CancelFilter() {
  state_.CancelFilter();
  showState();
}

// Hands the box's text to the state only if it differs from what the state already holds. Passing
// through the box without typing therefore changes nothing, and a sample text on show is not taken
// for a typed value. Nothing is sent while showState is writing to the controls or when no line is
// open (`nRow` is -1).
void cfilterlineedit::leaveValue() {
  if (showing_ || state_.nRow == -1) return;
  const std::string typed = txtValue->text().toStdString();
  if (typed != state_.controls().valueText) state_.leaveValue(typed);
}

// Redraws everything from the state, in full each time. Any step that changes `state_` needs this
// call afterwards for the change to be seen.
void cfilterlineedit::showState() {
  // Stays set beyond the signal blockers below: hiding or disabling the control with the focus
  // moves the focus, which can raise the value box's leave or enter handling in the middle of the
  // redraw.
  showing_ = true;
  const FilterLineEdit::Controls& c = state_.controls();
  {
    const QSignalBlocker b1(cboItem), b2(cboRel), b3(cboOtherItems), b4(cboRuntime), b5(chkAsk), b6(txtValue);
    cboItem->clear();
    // A separator takes up a row too, which keeps row numbers equal to positions in `items`.
    for (const FilterItemEntry& e : c.items) {
      if (e.separator)
        cboItem->insertSeparator(cboItem->count());
      else
        cboItem->addItem(q(e.text));
    }
    cboItem->setCurrentIndex(c.item);
    cmdIS->setText(q(c.isCaption));
    fill(*cboRel, c.relationships, c.relationship);
    // Lets the whole list open without scrolling, so 12 relationships show 12 rows; an empty list
    // still asks for one.
    cboRel->setMaxVisibleItems(std::max(1, static_cast<int>(c.relationships.size())));
    // No length limit is Qt's own largest one; a limit of 0 would cut the text away.
    txtValue->setMaxLength(c.valueMaxLength > 0 ? c.valueMaxLength : 32767);
    txtValue->setText(q(c.valueText));
    txtValue->setModified(false);
    txtValue->setReadOnly(c.valueReadOnly);
    txtValue->setToolTip(q(c.valueTooltip));
    txtValue->statusbartext = c.valueTooltip;
    txtValue->InputMask = c.valueMask;
    txtValue->Format = c.valueFormat;
    fill(*cboOtherItems, c.otherItems, c.otherItem);
    chkAsk->setChecked(c.ask);
    fill(*cboRuntime, c.runtimeEntries, c.runtimeEntry);
  }
  const bool open = state_.nRow != -1;
  // The value box and the other-item list occupy the same place, so the list wins when both are
  // marked visible.
  txtValue->setVisible(c.valueVisible && !c.otherVisible);
  cboOtherItems->setVisible(c.otherVisible);
  cboRuntime->setVisible(c.runtimeVisible);
  const bool edit = open && !c.readOnly;
  for (QWidget* w : std::initializer_list<QWidget*>{cboItem, cmdIS, cboRel, txtValue, cboOtherItems, cmdRuntime,
                                                    cboRuntime, cmdAccept})
    w->setEnabled(edit);
  chkAsk->setEnabled(edit && c.askEnabled);
  // Discarding stays possible on a locked line, where all the other controls are disabled.
  cmdCancel->setEnabled(true);
  showing_ = false;
  Resize();
}

// The left edges of the first controls are fixed at 0, 161, 214 and 327; only what follows from
// the value box onwards depends on the width. A widget without a height yet uses the standard row
// height.
void cfilterlineedit::Resize() {
  const FilterLineLayout l = filterLineLayout(width(), kValueLeft, kOptionsWidth, kAskWidth);
  const int h = height() > 0 ? height() : kRowHeight;
  cboItem->setGeometry(0, 0, kItemWidth, h);
  cmdIS->setGeometry(kItemWidth + 1, 0, kIsWidth, h);
  cboRel->setGeometry(kItemWidth + 1 + kIsWidth + 1, 0, kRelWidth, h);
  txtValue->setGeometry(kValueLeft, 0, l.valueWidth, h);
  cboOtherItems->setGeometry(kValueLeft, 0, l.valueWidth, h);
  cmdRuntime->setGeometry(l.optionsLeft, 0, kOptionsWidth, h);
  // Leaves two pixels free before the Ask box while its right edge stays where the layout put it.
  chkAsk->setGeometry(l.askLeft + 2, 0, kAskWidth - 2, h);
  cboRuntime->setGeometry(l.runtimeLeft, 0, l.runtimeWidth, h);
  cmdAccept->setGeometry(l.acceptLeft, 0, l.buttonWidth, h);
  cmdCancel->setGeometry(l.cancelLeft, 0, l.buttonWidth, h);
}

// Returning true keeps the event from the value box, so each branch that does so must have done
// the box's own work where that is still wanted.
bool cfilterlineedit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != txtValue) return ui::vxcontainer::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      enterValue(static_cast<QFocusEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      // The click that brings the focus also places the caret, which undoes the selection made on
      // entry. It is made again on release, unless the user dragged out a selection. The exchange
      // clears the flag either way, so later clicks place the caret normally.
      if (std::exchange(selectOnRelease_, false) && !txtValue->hasSelectedText()) {
        // Calling event() directly goes past the installed filter, so this does not come back
        // here.
        static_cast<QObject*>(txtValue)->event(event);
        txtValue->selectAll();
        return true;
      }
      break;
    case QEvent::ContextMenu:
      valueBoxMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The keypad flag is dropped so that it does not spoil the exact comparisons with the
      // modifiers below.
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      // F2 opens the pick list, in place of the box's own zoom.
      if (key->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
        browseData();
        return true;
      }
      // The keyboard ways to a shortcut menu open it just below the box instead of at the mouse.
      if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        valueBoxMenu(txtValue->mapToGlobal(QPoint(0, txtValue->height())));
        return true;
      }
      break;
    }
    default:
      break;
  }
  return ui::vxcontainer::eventFilter(watched, event);
}

void cfilterlineedit::enterValue(QFocusEvent* event) {
  // The box's own handling first (its help number and status line), then the editor's.
  static_cast<QObject*>(txtValue)->event(event);
  // Focus that arrives during a redraw or with no line open gets only the box's own handling.
  if (showing_ || state_.nRow == -1) return;
  const bool enters = state_.enterValue();
  showState();
  // The item's entry condition refused the box, so the focus goes on to the next control in the
  // tab order.
  if (!enters) {
    focusNextPrevChild(true);
    return;
  }
  // Has to follow showState, because setting the text there drops any selection.
  txtValue->selectAll();
  selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
}

// Typed text goes to the state first, so that the redraw after the pick list does not put the
// older value back.
void cfilterlineedit::browseData() {
  leaveValue();
  state_.BrowseData();
  showState();
}

void cfilterlineedit::valueBoxMenu(const QPoint& at) {
  if (state_.nRow == -1 || state_.readOnly()) return;
  leaveValue();
  QMenu menu(this);
  for (const std::string& entry : state_.valueBoxMenu()) menu.addAction(q(entry));
  QAction* chosen = menu.exec(at);
  if (!chosen) return;
  state_.chooseValueBoxMenu(chosen->text().toStdString());
  showState();
}

void cfilterlineedit::valueOptions(const QPoint& at) {
  if (state_.nRow == -1 || state_.readOnly()) return;
  leaveValue();
  // The menu with a mark on the line's present kind; the other-item list is hidden meanwhile.
  QMenu menu(this);
  // Unlike the value box's menu, closing this one without a choice still reaches the state, as an
  // empty entry, and the redraw then shows the other-item list again if the line uses it.
  menu.setObjectName("mnuValueOptions");
  const std::string marked = state_.markedValueOption();
  for (const std::string& entry : state_.valueOptions()) {
    QAction* a = menu.addAction(q(entry));
    a->setCheckable(true);
    a->setChecked(entry == marked);
  }
  cboOtherItems->hide();
  QAction* chosen = menu.exec(at);
  const std::string entry = chosen ? chosen->text().toStdString() : std::string();
  state_.chooseValueOption(entry);
  showState();
  // The choice may have closed the line, and then there is no control to give the focus to.
  if (state_.nRow == -1) return;
  if (state_.controls().otherVisible && entry == kAnotherDataItem) {
    cboOtherItems->setFocus();
    cboOtherItems->showPopup();
  } else if (entry == kValueOnly || entry == kDynamic) {
    // Setting the focus runs enterValue through the event filter, just as if the user had entered
    // the box.
    txtValue->setFocus();
  }
}

// The text travels through a runtime variable that the zoom editor is given by name: it must be
// assigned before the editor is created and is read back once exec() returns. `frame` is held
// until the function ends, so the read still happens inside the pushed frame. A variable that no
// longer holds text counts as no result.
std::optional<std::string> cfilterlineedit::zoomValue(const std::string& text, bool upper) {
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  const char* working = "vx_zoomtext";
  names.declarePrivate(working);
  names.assign(working, rt::Value::text(text));
  auto editor = ui::vxzoomexp::create(working, "Filter Values", upper, {}, /*nobuilder=*/true, window());
  if (!editor) return std::nullopt;
  editor->exec();
  const rt::Value after = names.value(working);
  if (!after.isText()) return std::nullopt;
  return after.asString();
}

std::string cfilterlineedit::selectValue(const std::string& title, const std::shared_ptr<shell::ValueSource>& values) {
  // No calling control: the list opens centred.
  shell::ObjectArgs args{rt::Value::logical(false), rt::Value::text(title)};
  windows::frmvxselect form(args, std::make_shared<SelectLogic>(values));
  // Blocks until the list closes; the pick is then taken from the form's logic, which lives as
  // long as `form`.
  form.exec();
  return form.logic().Unload();
}

void cfilterlineedit::keyPressEvent(QKeyEvent* event) {
  // Esc, which no member took for itself, presses the discard button.
  if (event->key() == Qt::Key_Escape && cmdCancel->isEnabled()) {
    cmdCancel->click();
    event->accept();
    return;
  }
  ui::vxcontainer::keyPressEvent(event);
}

void cfilterlineedit::resizeEvent(QResizeEvent* event) {
  ui::vxcontainer::resizeEvent(event);
  Resize();
}

// Without a host the widget hides itself; the other host calls below then do nothing, or answer
// false.
void cfilterlineedit::Hide() {
  if (host_)
    host_->Hide();
  else
    hide();
}
void cfilterlineedit::ShowChanges() {
  if (host_) host_->ShowChanges();
}
void cfilterlineedit::clearInFilter() {
  if (host_) host_->clearInFilter();
}
bool cfilterlineedit::hasValueHeading() const {
  return host_ && host_->hasValueHeading();
}
void cfilterlineedit::setValueHeading(const std::string& caption) {
  if (host_) host_->setValueHeading(caption);
}

namespace {

// Constructed at program start, which makes the class creatable by name. The factory gives the
// widget no parent, so whoever asks for it must place it, and it has no request until Requery is
// called.
const ui::QtClassRegistrar registrar{"cfilterlineedit", "filtline",
                                     [](shell::ObjectArgs&) -> QObject* { return new cfilterlineedit(); }};

}  // namespace

}  // namespace editor

#include "moc_filterlinewindow.cpp"
