/*
 * Slips an editable proxy between the list's grid and its model, so a typed cell goes straight to
 * the field behind its column. A write that succeeds reports its column to the window, which
 * raises IsDirty for columns 0 to 4; the next change of the current cell then runs callRenameval.
 * Ctrl+Enter is handled in two places, as a key can arrive through the grid's event filter or at
 * the window itself.
 */
#include "maintenance/renamelist.h"

#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace maintenance {

namespace {

// The list's rows made editable: an edit is written to the field of the cursor's row.
class EditableRows : public QIdentityProxyModel {
 public:
  EditableRows(output::VxList& list, std::function<void(int column)> changed, QObject* parent)
      : QIdentityProxyModel(parent), list_(list), changed_(std::move(changed)) {}
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QIdentityProxyModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // The editor opens with the text the cell shows, which setData also compares against.
    return QIdentityProxyModel::data(index, role == Qt::EditRole ? Qt::DisplayRole : role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const size_t column = static_cast<size_t>(index.column());
    if (column >= list_.columnFields.size() || list_.columnFields[column].empty()) return false;
    // Leaving an editor without a change counts as no edit, so nothing is written and the window
    // stays clean.
    if (value.toString() == data(index, Qt::DisplayRole).toString()) return false;
    rt::WorkArea& a = rt::session().byAlias(list_.qryAlias);
    // The row of the grid is the cursor's row in its current order and filter.
    uint32_t here = a.recno();
    a.goTop();
    for (int r = 0; r < index.row() && !a.eof(); ++r) a.skip();
    if (a.eof()) return false;
    const std::string& field = list_.columnFields[column];
    const std::string text = value.toString().toStdString();
    try {
      rt::Value old = a.get(field);
      // An emptied cell is stored as 0; a text that does not start with a number makes std::stod
      // throw, and the catch below refuses the edit.
      if (old.isNumeric())
        a.replace(field, rt::Value::number(std::stod(text.empty() ? "0" : text)));
      else if (old.type() == rt::Type::Logical) {
        std::string up = shell::text::upper(shell::text::trimAll(text));
        // Any text other than these five words is stored as false.
        a.replace(field, rt::Value::logical(up == "Y" || up == "YES" || up == "T" || up == ".T." || up == "TRUE"));
      } else
        a.replace(field, rt::Value::text(text));
    } catch (const std::exception&) {
      a.goTo(here);
      return false;  // a value the field cannot hold is not taken
    }
    a.goTo(here);
    emit dataChanged(index, index);
    changed_(index.column());
    return true;
  }

 private:
  output::VxList& list_;
  std::function<void(int)> changed_;
};

}  // namespace

frmvxrename::frmvxrename(const output::ListArguments& args, QWidget* parent) : output::frmvxlist(args, parent) {
  setObjectName("frmvxrename");
  auto* rows = new EditableRows(
      logic(), [this](int column) {
        if (column < 5) IsDirty = true;
      },
      this);
  // The grid's present model becomes the source before the proxy takes its place in the grid.
  rows->setSourceModel(grdList->model());
  grdList->setModel(rows);
  grdList->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grdList->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A double click edits the cell here instead of closing the window.
  disconnect(grdList, &QTableView::doubleClicked, nullptr, nullptr);
  // Connected after setModel, because Qt gives the view a new selection model with each new model.
  connect(grdList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (IsDirty) callRenameval();
  });
}

void frmvxrename::callRenameval() {
  // Cleared before the call, so a cell change caused by the routine does not call it again.
  IsDirty = false;
  const rt::FunctionInfo* f = rt::functions().find("RENAMEVAL");
  // A site without the routine, or with one that demands arguments, is passed over without a
  // message.
  if (!f || !f->fn || f->minArgs > 0) return;
  std::vector<rt::CallArg> none;
  try {
    f->fn(none);
    ++renamevalCalls;
  } catch (const rt::Error&) {
    // The site's check failed: the change stays as it was typed.
  }
}

void frmvxrename::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
    cmdClose->click();
    return;
  }
  // Goes to QDialog directly, which leaves out the key handling of the list window in between.
  QDialog::keyPressEvent(event);
}

bool frmvxrename::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdList && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
      cmdClose->click();
      return true;
    }
    return false;  // the grid's own keys: editing, moving
  }
  return output::frmvxlist::eventFilter(watched, event);
}

}  // namespace maintenance
