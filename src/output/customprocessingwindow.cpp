// The "Custom Processing" window.

#include "output/customprocessingwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "output/workingcopies.h"
#include "runtime/host/host.h"
#include "ui/shellforms.h"

namespace output::windows {

namespace {

// The index is the row: kNames[i], kLabels[i] and boxes_[i] belong together, so the three arrays
// must keep the same length and order. Each name is at once the working value, the widget's object
// name and the key that box() looks up.
constexpr std::array<const char*, 4> kNames{"ot_b4gen", "ot_b4sql", "ot_aftsql", "ot_aftout"};
constexpr std::array<const char*, 4> kLabels{"Before Sql Generation", "Before Query, Execute", "After Query, Execute",
                                             "After Output, Execute"};

QString qtext(std::string_view name) { return QString::fromStdString(textOf(working::value(name))); }
bool on(std::string_view name) { return working::flag(name); }

}  // namespace

// Every change goes into the working copies as it is made, by textEdited for the boxes and toggled
// for the filter option. OK and Cancel therefore copy nothing; they only record the answer in
// "okcan" and close. The closing refresh() must stay last, because it touches widgets that are
// created throughout this constructor.
vxrpspec::vxrpspec(std::shared_ptr<CustomProcessing> logic, shell::ObjectArgs&) : o_(std::move(logic)) {
  setObjectName("vxrpspec");
  setWindowTitle("Custom Processing");
  setModal(true);
  auto* top = new QVBoxLayout(this);

  auto* processes = new QGroupBox("User-Defined Processes", this);
  auto* grid = new QGridLayout(processes);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    auto* e = new QLineEdit(processes);
    e->setObjectName(kNames[i]);
    e->setMaxLength(254);
    e->setMinimumWidth(380);
    // textEdited is emitted for typing only, not for setText(), so filling the box here or in
    // editExpression() does not write back to the working copy.
    e->setText(qtext(kNames[i]));
    // Shows the start of a long expression; setText() leaves the cursor at the end.
    e->setCursorPosition(0);
    e->installEventFilter(this);
    const int n = static_cast<int>(i);
    connect(e, &QLineEdit::textEdited, this,
            [n](const QString& t) { working::set(kNames[static_cast<size_t>(n)], rt::Value::text(t.toStdString())); });
    grid->addWidget(new QLabel(kLabels[i], processes), n, 0);
    grid->addWidget(e, n, 1);
    boxes_[i] = e;
  }
  top->addWidget(processes);

  auto* generation = new QGroupBox("Query Generation Options", this);
  auto* g = new QGridLayout(generation);
  fltb4jn_ = new QCheckBox("Filter Conditions before Join conditions in SQL", generation);
  fltb4jn_->setObjectName("ot_fltb4jn");
  // The state is set before the connection is made, so opening the window does not write the value
  // back.
  fltb4jn_->setChecked(on("ot_fltb4jn"));
  connect(fltb4jn_, &QCheckBox::toggled, this, [](bool b) { working::set("ot_fltb4jn", rt::Value::logical(b)); });
  g->addWidget(fltb4jn_, 0, 0, 1, 3);
  hasSql_ = new QCheckBox("Stored SQL", generation);
  hasSql_->setObjectName("sp_hassql");
  edit_ = new QPushButton("Edit...", generation);
  clear_ = new QPushButton("Clear", generation);
  // The check box and "Edit..." both open the stored-SQL window; the box then shows whether there is one.
  connect(hasSql_, &QCheckBox::clicked, this, [this] {
    o_->editSql();
    refresh();
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    o_->editSql();
    refresh();
  });
  connect(clear_, &QPushButton::clicked, this, [this] {
    o_->clearSql();
    refresh();
  });
  g->addWidget(hasSql_, 1, 0);
  g->addWidget(edit_, 1, 1);
  g->addWidget(clear_, 1, 2);
  top->addWidget(generation);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    // Set before accept(), so that the answer is already there when the dialog's event loop
    // returns to its caller.
    working::set("okcan", rt::Value::text("OK"));
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    working::set("okcan", rt::Value::text("Cancel"));
    reject();
  });
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  refresh();
}

void vxrpspec::refresh() {
  const bool expressions = o_->expressionsEnabled();
  for (QLineEdit* e : boxes_) e->setEnabled(expressions);
  const bool shown = o_->storedSqlShown(), sql = o_->storedSqlEnabled();
  hasSql_->setVisible(shown);
  edit_->setVisible(shown);
  clear_->setVisible(shown);
  hasSql_->setEnabled(sql);
  edit_->setEnabled(sql);
  clear_->setEnabled(o_->clearEnabled());
  // A click has already flipped the box by the time its handler runs, so the real state is put
  // back from "sp_hassql". setChecked() does not emit clicked, so this cannot open the stored-SQL
  // window again.
  hasSql_->setChecked(on("sp_hassql"));
}

QLineEdit* vxrpspec::box(std::string_view name) const {
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (name == kNames[i]) return boxes_[i];
  return nullptr;
}

void vxrpspec::editExpression(int n) {
  const auto i = static_cast<size_t>(n);
  // The logic has to know which expression is meant before the editor opens.
  o_->focus = kNames[i];
  Edit_exp();
  // The text comes from the working copy, not from the box. The trimming affects the display only:
  // for " x " the box shows "x" while the working copy keeps its blanks.
  boxes_[i]->setText(qtext(kNames[i]).trimmed());
}

void vxrpspec::leave(int n) {
  const auto i = static_cast<size_t>(n);
  // Esc counts whether this window's filter saw it or the host recorded it as the last key.
  const bool escape = escaped_ || rt::current().host().lastKey() == rt::key::Esc;
  o_->checkEntry(kNames[i], boxes_[i]->text().toStdString(), escape, f2Pressed_);
  // F2 excuses one leaving only; the next time a box loses focus the flag is down again.
  f2Pressed_ = false;
}

bool vxrpspec::eventFilter(QObject* watched, QEvent* event) {
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (watched != boxes_[i]) continue;
    const int n = static_cast<int>(i);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && o_->f2Bound()) {
      // Raised before the editor opens, because a window that takes the focus sends this box a
      // FocusOut, and leave() must then already know about F2.
      f2Pressed_ = true;
      editExpression(n);
      // Consumes the key. When F2 is not bound, it travels on to the line edit like any other key.
      return true;
    }
    // Only noted, not consumed: the dialog still has to receive Esc to close, and the FocusOut
    // that follows reads the flag in leave().
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escaped_ = true;
    if (event->type() == QEvent::FocusOut) leave(n);
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
const shell::ClassRegistrar kForm("vxrpspec", "vxforms", ui::dialogFactory<vxrpspec, CustomProcessing>());
}  // namespace

}  // namespace output::windows
