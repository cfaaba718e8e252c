/*
 * Keeps the condition list, the line editor and the request-wide options in step while the user
 * adds, edits, moves and deletes filter lines. The actions meet in Enable, which opens or closes
 * the editor, and in Requery, which reads the request into all three and closes the editor on the
 * way. The editor's nRow is -1 while it holds no line, and open_ records whether the tab has it
 * open. An action either stores the open line first, abandons it through Enable(false), or refuses
 * while open_ is set.
 */
#include "workbench/filtertab.h"

#include "editor/edtbutton.h"
#include "model/orequest.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"

namespace workbench {

namespace {

// The process-wide value of the line last clicked.
void setLastClicked(int n) {
  auto& names = rt::current().names();
  if (!names.exists("flt")) {
    names.declarePublic("flt");
    names.assign("flt", rt::Value::number(0));
  }
  names.assign("flt", rt::Value::number(n));
}

// A yes-or-no question of the message table, with its text made sure of first.
bool askedYes(const char* key, const char* text) {
  // Only a logical true counts as yes; an answer of another type is taken as no, so nothing is
  // deleted on it.
  shell::msgsvcverify(key, "YN", text);
  const rt::Value answer = shell::msgsvc(rt::Value::text(key));
  return answer.type() == rt::Type::Logical && answer.asLogical();
}

constexpr const char* kDeleteFilterKey = "Delete Filter?";
constexpr const char* kDeleteFilterText = "Are you sure you want to remove this filter line?";

}  // namespace

// cFilterLine is a reference bound once, to the given editor or to the tab's own. Only the own
// editor is initialised here.
FilterTab::FilterTab(PanelHost* host, editor::FilterLineEdit* editor)
    : ownEditor_(this), cFilterLine(editor ? *editor : ownEditor_), options(host), host_(host) {
  if (!editor) cFilterLine.Init();
}

void FilterTab::ShowChanges() {
  if (host_) host_->ShowChanges();
}
void FilterTab::clearInFilter() {
  if (host_) host_->setInFilter(false);
}

void FilterTab::setButtons() { buttonStates = list.buttons(selected, open_); }

void FilterTab::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  rt::current().sets().deleted = true;  // deleted rows stay hidden from the lists from now on
  list.setRequest(request);
  options.Requery(request);
  // Closing comes after the list and the options have the new request, because Enable refills the
  // list and runs the options' join check on it.
  Enable(false);
  cFilterLine.Requery(request);
  // With 5 rows, a selection of 0 or 7 becomes 5. An empty list leaves the number as it was.
  if ((selected < 1 || selected > list.rowCount()) && list.rowCount() > 0) selected = list.rowCount();
  setButtons();
}

void FilterTab::EditFilter(int row) {
  if (list.locked() || !list.request()) return;
  if (host_) host_->setInFilter(true);
  nRow = row;
  // Opening hands the editor the list's request, so it has to come before ShowRow.
  Enable(true);
  cFilterLine.lAdding = lAdding;
  cFilterLine.ShowRow(nRow);
}

void FilterTab::Enable(bool open) {
  if (open) {
    open_ = true;
    cFilterLine.Requery(list.request());
    setButtons();
    options.setEditorOpen(true);
    options.Refresh();
    return;
  }
  // Asked before CancelFilter, which ends the edit that these fields describe.
  if (open_ && cFilterLine.Updated && cFilterLine.DataItemCaption != editor::kChooseItem) ShowChanges();
  if (cFilterLine.nRow != -1) {
    // Abandoned as the editor's cancel does, without the re-query that cancel asks of the tab.
    quiet_ = true;
    cFilterLine.CancelFilter();
    quiet_ = false;
    list.fill();
  }
  lAdding = false;
  cFilterLine.lAdding = false;
  open_ = false;
  clearInFilter();
  setButtons();
  options.setEditorOpen(false);
  options.Refresh();
}

// The result is read from the editor: accept leaves nRow at something other than -1 when it
// refuses the line.
bool FilterTab::storeOpenLine() {
  if (!open_ || cFilterLine.nRow == -1) return true;
  cFilterLine.accept();
  return cFilterLine.nRow == -1;
}

bool FilterTab::add() {
  if (list.locked() || !list.request()) return false;
  if (!storeOpenLine()) return false;
  if (!list.hasDataItems()) {
    editor::tellStop(kNoDataItems);
    return false;
  }
  // Set only after storeOpenLine, since a re-query caused by the store runs Enable(false), which
  // clears the flag.
  lAdding = true;
  nRow = list.addLine();
  if (nRow == 0) return false;
  selected = list.rowCount();
  IsGrouped = false;
  EditFilter(nRow);
  return true;
}

void FilterTab::doubleClick(int row) {
  if (list.locked()) return;
  const FilterRow* r = list.row(row);
  if (!r || r->kind == FilterRow::Kind::Placeholder) {
    add();
    return;
  }
  if (!r->selectable()) return;
  lAdding = false;
  if (open_) {
    Enable(false);
    if (host_) host_->Requery(0);
  } else {
    selected = row;
    EditFilter(row);
  }
}

bool FilterTab::click(int row) {
  if (!storeOpenLine()) return false;
  // Looked up after the store, which can re-read the list; a row pointer fetched earlier could be
  // stale.
  const FilterRow* r = list.row(row);
  if (r && r->selectable()) {
    selected = row;
    nRow = r->index;
    IsGrouped = r->grouped;
    setLastClicked(nRow);
  }
  setButtons();
  return true;
}

void FilterTab::selectionChanged(int row, bool byUser) {
  selected = row;
  setButtons();
  if (const FilterRow* r = list.row(row)) cFilterLine.DataItemType = r->type.empty() ? "C" : r->type;
  if (byUser) ValidateList();
}

void FilterTab::ValidateList() {
  const FilterCheck check = list.validate();
  if (check.message.empty()) return;
  if (!check.offerRemoveLast) {
    editor::tellStop(check.message);
    return;
  }
  if (askedYes(kLastIsOrKey, kLastIsOrText)) {
    // deleteFilter ignores its rows while the editor is open and removes the selected one, so the
    // selection must name the last row too.
    selected = list.rowCount();
    deleteFilter({list.rowCount()});
  }
}

void FilterTab::deleteFilter(const std::vector<int>& rows) {
  if (list.locked() || !list.request()) return;
  if (open_) {
    // Saved first because Enable(false) clears lAdding. A line still being added goes with the
    // cancelled edit, so no list row is removed for it.
    const bool adding = lAdding;
    Enable(false);
    if (!adding) list.removeRow(selected);
  } else {
    list.deleteRows(rows);
  }
  if (selected > list.rowCount()) selected = list.rowCount();
  setButtons();
  if (host_) host_->Requery(0);
}

void FilterTab::deleteKey(const std::vector<int>& rows) {
  if (list.locked() || !list.request()) return;
  if (askedYes(kDeleteFilterKey, kDeleteFilterText)) deleteFilter(rows);
}

// Unlike click, this neither stores the open line nor records the last clicked number. An
// unselectable row leaves the earlier selection in place.
void FilterTab::takeRow(int row) {
  if (const FilterRow* r = list.row(row); r && r->selectable()) {
    selected = row;
    nRow = r->index;
    IsGrouped = r->grouped;
  }
}

void FilterTab::menuEdit(int row) {
  takeRow(row);
  doubleClick(selected);
}

void FilterTab::menuDelete(int row) {
  takeRow(row);
  deleteFilter({selected});
}

bool FilterTab::canMove(int p, int q) const { return !open_ && list.canMove(p, q); }

bool FilterTab::move(int p, int q) {
  if (!canMove(p, q)) {
    // The refill puts the rows back in the request's order after a refused drag.
    list.fill();
    setButtons();
    return false;
  }
  const bool moved = list.moveRow(p, q);
  if (moved) selected = q;
  setButtons();
  if (moved && host_) host_->Requery(0);
  return moved;
}

void FilterTab::requeryBoth() {
  Requery(list.request());
  if (host_) host_->Requery(kFiltersPage);
}

bool FilterTab::copyLine() {
  if (open_ || !list.copyRow(selected)) return false;
  selected = list.rowCount();
  requeryBoth();
  ShowChanges();
  return true;
}

bool FilterTab::insertOr() {
  if (open_ || !list.insertOr(selected)) return false;
  requeryBoth();  // the selection stays on the row the Or was put under
  return true;
}

bool FilterTab::insertParens(const std::vector<int>& rows) {
  std::vector<int> picked = rows;
  // The list can receive a row twice: rows 2 and 3 with row 3 focused give 2, 3, 3.
  if (selected > 0) picked.push_back(selected);  // the focused row counts as selected
  if (open_ || !parenthesesAllowed() || !list.insertParens(picked)) return false;
  requeryBoth();
  ShowChanges();
  return true;
}

// Parentheses are offered unless pf_parens exists and holds a logical false.
bool FilterTab::parenthesesAllowed() {
  const auto& names = rt::current().names();
  if (!names.exists("pf_parens")) return true;
  const rt::Value v = names.value("pf_parens");
  return v.type() != rt::Type::Logical || v.asLogical();
}

}  // namespace workbench
