/*
 * Puts the Custom Processing state on screen and passes the user's actions to logic_. A click on
 * an option or button calls logic_, after which showState copies the resulting state back into the
 * widgets, so a refused or cancelled action also corrects its box. Command boxes are stored when
 * editing finishes, and F2, caught by the event filter, opens the zoom editor on a box. Positions
 * are set in Resize alone, which runs once from Init and again on each resize event. The registrar
 * at the end makes the class available by name.
 */
#include "workbench/customprocessingtab.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "model/orequest.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vxzoomexp.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMargin = 5, kRow = 22, kBoxHeight = 22, kCaptionHeight = 16;
constexpr int kEventsWidth = 440, kBoxWidth = 420, kOptionsWidth = 440, kButtonWidth = 80;
// Four caption and box pairs of 16 + 22 + 4 = 42 pixels plus 22 for the edges give 190. Resize
// steps through the pairs with the same sum, so both must change together.
constexpr int kEventsHeight = 4 * (kCaptionHeight + kBoxHeight + 4) + 22;
constexpr int kOptionsHeight = 4 * kRow + 30;

// Strong focus lets a mouse click take the focus, so a command box being edited finishes editing,
// and its text is offered for storing, before the click is handled.
ui::vxchkbox* check(QWidget* parent, const char* name, const char* caption, int help) {
  auto* c = new ui::vxchkbox(caption, parent);
  c->setObjectName(name);
  c->vxhelpno = rt::Value::number(help);
  c->setFocusPolicy(Qt::StrongFocus);
  return c;
}

ui::vxcmdbtn* button(QWidget* parent, const char* name, const char* caption, int help) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  b->vxhelpno = rt::Value::number(help);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

ui::vx80label* label(QWidget* parent, const char* name, const std::string& text) {
  auto* l = new ui::vx80label(text, parent);
  l->setObjectName(name);
  return l;
}

// The captions with their access keys: the letter after "&" is underlined.
constexpr std::array<const char*, 4> kBoxCaptions = {"Before query &creation, run", "Before &query, run",
                                                     "After query, &run", "After &output, run"};

}  // namespace

// Builds the widgets first, then the connections and the tab order. Init comes last because Resize
// places all of these widgets and needs them to exist.
cntspecproc::cntspecproc(QWidget* parent) : cnttabcontainer(parent) {
  setObjectName("cntspecproc");
  shpEvents = new ui::vxshape(this);
  shpEvents->setObjectName("shpEvents");
  shpEvents->setFrameShape(QFrame::Box);
  lblEvents = label(this, "lblEvents", kEventsCaption);
  lblEvents->setAutoFillBackground(true);  // the caption stands on the frame's top edge
  for (size_t i = 0; i < kCommandBoxes.size(); ++i) {
    // kBoxCaptions and kCommandBoxes are matched by index alone, so a box added or moved in one
    // must be added or moved in the other.
    captions[i] = label(this, (std::string("lbl") + kCommandBoxes[i].name).c_str(), kBoxCaptions[i]);
    auto* box = new ui::vx80textbox(this);
    box->setObjectName(kCommandBoxes[i].name);
    box->vxhelpno = rt::Value::number(kCommandBoxes[i].help);
    box->allowzoom = false;  // F2 opens the zoom editor with the box's own title
    box->installEventFilter(this);
    // The buddy makes the caption's access key put the focus into this box.
    captions[i]->setBuddy(box);
    boxes[i] = box;
    // Qt sends this signal on Enter and on loss of focus, so the same text can arrive twice;
    // leaveCommand reports no change for the second.
    connect(box, &QLineEdit::editingFinished, this, [this, i] { leaveBox(i); });
  }
  shpOptions = new ui::vxshape(this);
  shpOptions->setObjectName("shpOptions");
  shpOptions->setFrameShape(QFrame::Box);
  lblOptions = label(this, "lblOptions", kOptionsCaption);
  lblOptions->setAutoFillBackground(true);
  chkFilter = check(this, "chkFilter", "&Filter before joining rows", 1508);
  chkNested = check(this, "chkNested", "Use &Nested Joins", 1508);
  chk30Joins = check(this, "chk30Joins", "Use &Inner Join Only (Kelvane! 3.0 compatibility)", 1509);
  chkhasSql = check(this, "chkhasSql", "&Save SQL", 1506);
  cmdEdit = button(this, "cmdEdit", "Cr&eate...", 1505);
  cmdClear = button(this, "cmdClear", "C&lear", 1505);
  lblLocked = label(this, "lblLocked", kOutputLockedCaption);
  lblLocked->hide();

  // The clicked signal comes from the user and not from setChecked, so showState can set the boxes
  // without starting these actions again.
  connect(chkFilter, &QCheckBox::clicked, this, [this] { SaveFilter(); });
  connect(chkNested, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setNested(on);
    showState();
  });
  connect(chk30Joins, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setInnerOnly(on);
    showState();
  });
  // Ticking or clearing this box only asks for an action. showState then sets the tick by whether
  // a statement is really stored, for instance ticked again after "No" to the clearing question.
  connect(chkhasSql, &QCheckBox::clicked, this, [this](bool on) {
    logic_.sqlBoxChanged(on);
    showState();
  });
  connect(cmdEdit, &QPushButton::clicked, this, [this] { EditSQL(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] {
    logic_.Clear();
    showState();
  });
  // Tab goes through the boxes, then the options, in the order they stand.
  QWidget* previous = nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{boxes[0], boxes[1], boxes[2], boxes[3], chkFilter, chkNested,
                                                    chk30Joins, chkhasSql, cmdEdit, cmdClear}) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
  Init();
}

// The two design widths must be set before Resize reads them. The starting size is 450 by 345,
// exactly the lowest height at which the two frames stand one above the other.
void cntspecproc::Init() {
  nDefTextBox = kBoxWidth;
  nDefShape = kEventsWidth;
  resize(kMargin * 2 + kEventsWidth, kMargin * 3 + kEventsHeight + kOptionsHeight + kRow);
  // A widget not yet shown gets its resize event only later, so the first layout is made here.
  Resize();
}

void cntspecproc::Requery(rt::ObjectRef request) {
  // Tested here as well as in logic_, so that the base class does not take an object the logic
  // would turn down.
  if (!std::dynamic_pointer_cast<model::orequest>(request)) return;
  cnttabcontainer::Requery(request);
  logic_.Requery(request);
  showState();
}

void cntspecproc::showState() {
  // Disabling a box that has the focus makes it lose it, which can send editingFinished; the flag
  // keeps leaveBox from storing text during the refill.
  showing_ = true;
  for (size_t i = 0; i < boxes.size(); ++i) {
    // A box that has the focus and differs from the stored text is being edited, so it is left as
    // it is.
    if (!boxes[i]->hasFocus() || boxes[i]->text().toStdString() == logic_.commands[i])
      boxes[i]->setValue(rt::Value::text(logic_.commands[i]));
    boxes[i]->setReadOnly(logic_.locked());
    boxes[i]->setEnabled(!logic_.locked());
  }
  {
    const QSignalBlocker a(chkFilter), b(chkNested), c(chk30Joins), d(chkhasSql);
    chkFilter->setChecked(logic_.filterFirst);
    chkNested->setChecked(logic_.nested);
    chk30Joins->setChecked(logic_.innerOnly);
    chkhasSql->setChecked(logic_.hasSql);
  }
  chkhasSql->setText(q(logic_.hasSql ? "&Saved SQL" : "&Save SQL"));
  cmdEdit->setText(q(logic_.hasSql ? "&Edit..." : "Cr&eate..."));
  const bool locked = logic_.locked(), sql = logic_.sqlShown();
  for (QWidget* w : std::initializer_list<QWidget*>{chkFilter, chkNested, chk30Joins, chkhasSql})
    w->setEnabled(!locked);
  // A locked request still shows its statement, read-only, through the edit button.
  cmdEdit->setEnabled(!locked || logic_.hasSql);
  cmdClear->setEnabled(logic_.clearEnabled());
  chkhasSql->setVisible(sql);
  cmdEdit->setVisible(sql);
  cmdClear->setVisible(sql);
  lblLocked->setVisible(locked);
  showing_ = false;
}

// The answer of leaveCommand is not needed here: a refused text simply stays in the box.
void cntspecproc::leaveBox(size_t box) {
  if (showing_ || logic_.locked()) return;
  logic_.leaveCommand(box, boxes[box]->text().toStdString());
}

void cntspecproc::EditSQL() {
  logic_.EditSQL();
  showState();
}

void cntspecproc::SaveFilter() {
  logic_.SaveFilter(chkFilter->isChecked());
  showState();
}

// The editor works on a variable by name, not on the box. The text is therefore put into a private
// variable in a frame of its own, edited there, and copied back once the editor closes. The
// request is not written here.
void cntspecproc::zoom(size_t box) {
  if (box >= boxes.size() || logic_.locked()) return;
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  const char* working = "vx_zoomtext";
  names.declarePrivate(working);
  names.assign(working, rt::Value::text(boxes[box]->text().toStdString()));
  auto editor = ui::vxzoomexp::create(working, kCommandBoxes[box].zoomTitle, false, {}, false, window());
  if (!editor) return;
  editor->exec();
  const rt::Value after = names.value(working);
  // A variable that no longer holds text leaves the box unchanged.
  if (after.isText()) boxes[box]->setValue(rt::Value::text(after.asString()));
}

void cntspecproc::Resize() {
  CustomLayoutDesign d;
  d.eventsLeft = kMargin;
  // The frames start one row lower to leave room for the locked notice above them.
  d.eventsTop = kMargin + kRow;
  d.eventsWidth = nDefShape;
  d.eventsHeight = kEventsHeight;
  d.optionsWidth = kOptionsWidth;
  d.optionsHeight = kOptionsHeight;
  d.boxWidth = nDefTextBox;
  // Clear's right edge, 145 + 2 * 80 = 305, repeats the place cmdClear gets below. The narrowed
  // options frame is kept at least 315 wide by it, so moving the button means changing this sum.
  d.clearRight = 145 + 2 * kButtonWidth;
  const CustomLayout l = customProcessingLayout(d, width(), height());
  lblLocked->setGeometry(kMargin, kMargin, width() - 2 * kMargin, kCaptionHeight);
  shpEvents->setGeometry(d.eventsLeft, d.eventsTop, l.eventsWidth, d.eventsHeight);
  // Half the caption's height lies above the frame's top edge, so the text sits on the line.
  // adjustSize then cuts the label to its text; at full width its filled background would hide the
  // whole edge.
  lblEvents->setGeometry(d.eventsLeft + 8, d.eventsTop - kCaptionHeight / 2, l.eventsWidth - 16, kCaptionHeight);
  lblEvents->adjustSize();
  // The first caption stands at 27 + 14 = 41 and its box at 57; the next caption follows at 41 +
  // 42 = 83.
  int y = d.eventsTop + 14;
  for (size_t i = 0; i < boxes.size(); ++i) {
    captions[i]->setGeometry(d.eventsLeft + 10, y, l.boxWidth, kCaptionHeight);
    boxes[i]->setGeometry(d.eventsLeft + 10, y + kCaptionHeight, l.boxWidth, kBoxHeight);
    y += kCaptionHeight + kBoxHeight + 4;
  }
  shpOptions->setGeometry(l.optionsLeft, l.optionsTop, l.optionsWidth, d.optionsHeight);
  lblOptions->setGeometry(l.optionsLeft + 8, l.optionsTop - kCaptionHeight / 2, l.optionsWidth - 16, kCaptionHeight);
  lblOptions->adjustSize();
  int oy = l.optionsTop + 14;
  for (QWidget* w : std::initializer_list<QWidget*>{chkFilter, chkNested, chk30Joins}) {
    w->setGeometry(l.optionsLeft + 10, oy, l.optionsWidth - 20, kRow);
    oy += kRow;
  }
  // The last row is shared: the SQL box takes 10 to 130, the edit button 140 to 220 and Clear 225
  // to 305, measured from the frame's left edge.
  chkhasSql->setGeometry(l.optionsLeft + 10, oy, 120, kRow);
  cmdEdit->setGeometry(l.optionsLeft + 140, oy, kButtonWidth, kRow + 2);
  cmdClear->setGeometry(l.optionsLeft + 145 + kButtonWidth, oy, kButtonWidth, kRow + 2);
}

void cntspecproc::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

bool cntspecproc::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is masked out, so only plain F2 counts; with Shift, Ctrl or Alt the key
    // goes on to the base class. Returning true keeps the box itself from seeing the key.
    for (size_t i = 0; i < boxes.size(); ++i)
      if (watched == boxes[i] && key->key() == Qt::Key_F2 && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
        zoom(i);
        return true;
      }
  }
  return cnttabcontainer::eventFilter(watched, event);
}

namespace {

// Registered while static objects are built, so nothing has to call it. The object is created
// without a parent and the arguments are ignored.
const ui::QtClassRegistrar registrar{"cntspecproc", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntspecproc(); }};

}  // namespace

}  // namespace workbench
