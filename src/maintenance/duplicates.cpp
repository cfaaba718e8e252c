/*
 * Finds duplicate data items and relationships and holds the decisions of the two dialogs that
 * deal with them. vxisdupe scans a whole table in memory and returns a report on the first
 * conflict, putting the work areas back as they were. vxdupitem searches the data items for a name
 * or expression, opens the window only when something is found and returns the user's decision as
 * text. vxdupfix returns nothing: its form reads the prefix, suffix and scope from the settings,
 * and OK or Cancel writes the answer there.
 */
#include "maintenance/duplicates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/vkelinfo.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/array.h"
#include "shell/lists.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/validate.h"
#include "shell/values.h"

namespace maintenance {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

struct DictRow {
  std::string first, second, detail, views;  // name or aliases, description or condition, views
};

// The row's list names the views it is left out of, so a match means not enabled: with "A,B" the
// row is disabled for A and enabled for C. An empty list enables it for every view. The comparison
// respects case, and the loop relies on vxparser taking the first entry off the list.
bool enabledFor(const DictRow& row, const std::string& view) {
  std::string list = row.views;
  while (!list.empty())
    if (std::string(trimAll(shell::vxparser(list, ","))) == view) return false;
  return true;
}

// Counts characters, not bytes, and gives an odd blank to the right: 6 characters in a width of 23
// leave 17 blanks, 8 before and 9 after. Longer text comes back uncut.
std::string centred(const std::string& text, size_t width) {
  size_t n = shell::text::charCount(text);
  if (n >= width) return text;
  size_t left = (width - n) / 2;
  return std::string(left, ' ') + text + std::string(width - n - left, ' ');
}

std::string describe(const DictRow& row, bool items, bool withViews) {
  std::string d = items ? "\nData Item: " + row.first + "\n Description: " + row.detail
                        : "\nRelationship: " + row.first + " / " + row.second +
                              "\n Relationship Condition: " + row.detail;
  if (withViews) d += "\n Views: " + row.views;
  return d;
}

// Must remove the same characters as the STRTRAN calls in the similar-expression search, blanks
// and tabs, or the two sides would no longer match.
std::string removeBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
  return s;
}

}  // namespace

// Returns the text of the first conflict, or an empty string when there is none. An unsupported
// table or one that is not open also gives an empty string, so the caller cannot tell these cases
// apart.
std::string vxisdupe(std::string_view tableArg) {
  rt::Array viewList;
  const int viewCount = shell::vxvuload(viewList);
  std::vector<std::string> views;
  for (int n = 1; n <= viewCount; ++n) views.push_back(viewList.at(n).asString());
  const std::string table = upper(trimAll(tableArg));
  rt::Session& s = rt::session();
  const int remembered = s.selected();
  if (views.empty() && table == "RPT_JOIN" && upper(s.current().alias()) == "RPT_DITEM") return {};

  const bool items = table == "RPT_DITEM";
  if (!items && table != "RPT_JOIN") {
    shell::msgsvcverify("Unsupported alias in  %C1% ", "OK", "Unsupported alias in  %C1% ");
    shell::msgsvc(rt::Value::text("Unsupported alias in  %C1% "), rt::Value::text("VXISDUPE"));
    return {};
  }
  rt::WorkArea* area = s.find(tableArg);
  if (!area) return {};
  // Both positions are noted before the selection changes; 0 means there is no position to return
  // to.
  const uint32_t selectedRow = s.current().used() ? s.current().recno() : 0;
  const uint32_t row = area->recno();
  const std::string order =
      area->used() && !area->order().name().empty() ? area->order().name() : std::string();
  s.select(area->number());
  // Without an index order the walk follows the record order, so which pair is reported first does
  // not depend on the index in use.
  area->setOrder("");

  std::vector<DictRow> rows;
  auto text = [&](std::string_view f) { return std::string(trimAll(area->get(f).asString())); };
  for (area->goTop(); !area->eof(); area->skip()) {
    if (items)
      rows.push_back({text("rdi_name"), {}, text("rdi_desc"), text("rdi_views")});
    else
      rows.push_back({text("alias1"), text("alias2"), text("join_cond"), text("join_views")});
  }

  const std::string itemKey = "Checking for duplicates: Data Item %C1%";
  const std::string joinKey = "Checking for duplicates: Relationship: ";
  shell::msgsvcverify(itemKey, "TEXT", itemKey);
  shell::msgsvcverify(joinKey, "TEXT", joinKey + "%C1%");
  std::string report;
  for (const DictRow& r : rows) {
    // Holds pointers into rows, which must not grow from here on. The row itself is always among
    // them, so a duplicate needs at least two entries.
    std::vector<const DictRow*> same;
    if (items) {
      shell::vxmessag(shell::msgsvc(rt::Value::text(itemKey), rt::Value::text(r.first)));
      for (const DictRow& o : rows)
        if (upper(o.first) == upper(r.first)) same.push_back(&o);
    } else {
      shell::vxmessag(
          shell::msgsvc(rt::Value::text(joinKey), rt::Value::text(centred(r.first + " / " + r.second, 23))));
      const std::string a = upper(r.first), b = upper(r.second);
      for (const DictRow& o : rows) {
        const std::string c = upper(o.first), d = upper(o.second);
        // A relationship has no direction here: CUST / ORD and ORD / CUST count as the same pair.
        // The join condition is not compared.
        if ((a == c && b == d) || (a == d && b == c)) same.push_back(&o);
      }
    }
    if (same.size() < 2) continue;
    const std::string word = items ? "Data Item" : "Relationship";
    auto write = [&](const DictRow& x, const DictRow& y, const std::string* view) {
      report = "Duplicate " + word + " records detected";
      report +=
          view ? "! The following " + word + "s are enabled for view \"" + *view + "\" :" : std::string(":");
      report +=
          "\n" + describe(x, items, view != nullptr) + "\n" + describe(y, items, view != nullptr) + "\n\n";
    };
    // Without views any two matching rows conflict. With views they conflict only if one view has
    // both enabled, so two rows of the same name kept for different views are accepted and the
    // scan goes on.
    if (views.empty()) {
      write(*same[0], *same[1], nullptr);
    } else {
      for (const std::string& view : views) {
        std::vector<const DictRow*> enabled;
        for (const DictRow* x : same)
          if (enabledFor(*x, view)) enabled.push_back(x);
        if (enabled.size() >= 2) {
          write(*enabled[0], *enabled[1], &view);
          break;
        }
      }
    }
    if (!report.empty()) break;
  }

  // The order of these steps matters: vxgorecn is given no area, so the table's record is restored
  // while the table is still selected, and the caller's record only after its own area is selected
  // again.
  area->setOrder(order);
  if (row) shell::vxgorecn(row);
  s.select(remembered);
  if (selectedRow && s.current().used()) shell::vxgorecn(selectedRow);
  shell::vxmessag(rt::Value::text("#RESET"));
  return report;
}

// ---- the "Duplicate Item Found" window -------------------------------------------------------------------

DupItemForm::DupItemForm(model::vkelinfo& items, std::string name, std::string expression, std::string kind)
    : items_(items), name_(std::move(name)), expression_(std::move(expression)) {
  // An empty kind or ALL searches by name first and by expression only if no name matched; NAME
  // and EXPRESSION run just their own search. Any other kind finds nothing.
  const std::string k = upper(trimAll(kind));
  const std::string wanted(trimRight(name_));
  if (k.empty() || k == "NAME" || k == "ALL") {
    rows_ = search("UPPER(RTRIM(rdi_name)) == m.vx_dupname");
    if (!rows_.empty()) {
      caption_ = "An item with the name of " + std::string(trimAll(name_)) +
                 " was found in the Data Dictionary (see details below).";
      txtItem_ = name_;
      renameVisible_ = true;
      // The name is taken at this point, so Continue stays off until the user types a free name or
      // chooses to copy the selected item's properties.
      continueEnabled_ = false;
      continueCaption_ = "Save As";
      continueHotKey_ = 'A';
    }
  }
  if (rows_.empty() && (k.empty() || k == "EXPRESSION" || k == "ALL") && !trimAll(expression_).empty()) {
    // Items of the same name are left out, so an item's own stored expression does not count as a
    // duplicate of itself.
    const std::string others = " AND !(UPPER(RTRIM(rdi_name)) == m.vx_dupname)";
    rows_ = search("!EMPTY(rdi_rptexp) AND UPPER(RTRIM(rdi_rptexp)) == m.vx_dupexpr" + others);
    if (!rows_.empty()) {
      caption_ =
          "These items are already defined with the same expression. Are you sure you want to create another "
          "one?";
    } else {
      // The second attempt ignores blanks and tabs anywhere in the expression: "qty * price" now
      // finds "QTY*PRICE", which the exact comparison missed.
      rows_ = search(
          "!EMPTY(rdi_rptexp) AND STRTRAN(STRTRAN(UPPER(rdi_rptexp),' ',''),CHR(9),'') == m.vx_dupbare" +
          others);
      if (!rows_.empty())
        caption_ =
            "These items are already defined with a similar expression. Are you sure you want to create "
            "another one?";
    }
  }
  if (!rows_.empty()) select(0);
}

std::vector<DupRow> DupItemForm::search(const std::string& condition) const {
  // The typed texts reach the query as private values, never as part of its text.
  rt::Names& names = rt::current().names();
  // The condition refers to these privates by name, so the frame is kept in a local until GetList
  // has evaluated it.
  auto frame = names.pushFrame();
  const std::pair<const char*, std::string> values[] = {
      {"vx_dupname", upper(trimRight(name_))},
      {"vx_dupexpr", upper(trimRight(expression_))},
      {"vx_dupbare", removeBlanks(upper(expression_))},
  };
  for (const auto& [n, v] : values) {
    // Declared before the assignment so that the value cannot land in a caller's variable of the
    // same name.
    names.declarePrivate(n);
    names.assign(n, rt::Value::text(v));
  }
  std::vector<DupRow> rows;
  // The column order is fixed by the cells read below, which fill DupRow by position. The
  // expression is cut to 254 characters for display only; the condition still compares the full
  // field.
  int n = items_.GetList(
      "DISTINCT rdi_name, rdi_alias1, LEFT(rdi_rptexp,254) AS rdi_exp, rdi_fldtyp, "
      "STR(rdi_rptwid) AS rdi_wid",
      "rdi_name", condition);
  const rt::Array& list = items_.aRetList();
  for (int r = 1; r <= n; ++r) {
    auto cell = [&](size_t c) { return std::string(trimAll(list.at(static_cast<size_t>(r), c).asString())); };
    rows.push_back({cell(1), cell(2), cell(3), cell(4), cell(5)});
  }
  return rows;
}

// search takes the name from the form, so the test runs on a copy and leaves the original name,
// which pressCancel returns, untouched.
bool DupItemForm::nameExists(const std::string& name) const {
  DupItemForm probe = *this;
  probe.name_ = name;
  return !probe.search("UPPER(RTRIM(rdi_name)) == m.vx_dupname").empty();
}

void DupItemForm::select(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = row;
  txtExp_ = rows_[static_cast<size_t>(row)].expression;
}

// A taken name allows Continue only together with copying. A free name has no item to copy from,
// so the tick is cleared and the expression shown goes back to the new item's own. Either way out
// with Continue enabled sets checked_, which ends the checking in type.
void DupItemForm::checkTyped() {
  if (nameExists(txtItem_)) {
    continueEnabled_ = copy_;
    continueCaption_ = "Save As";
    continueHotKey_ = 'A';
    if (copy_) checked_ = true;
  } else {
    copy_ = false;
    txtExp_ = expression_;
    continueEnabled_ = true;
    checked_ = true;
  }
}

// Each keystroke costs a query until the first name that passes. After that the button keeps its
// state while typing, and leaveItem or setCopy checks the final text.
void DupItemForm::type(std::string text) {
  txtItem_ = std::move(text);
  if (!checked_) checkTyped();
}

void DupItemForm::setCopy(bool on) {
  copy_ = on;
  if (renameVisible_) checkTyped();
}

void DupItemForm::leaveItem() {
  // A name that differs from the original only in case or trailing blanks is not a new name, so
  // the state stays as it is.
  if (upper(trimRight(txtItem_)) == upper(trimRight(name_))) return;
  if (nameExists(txtItem_)) {
    continueEnabled_ = copy_;
  } else {
    copy_ = false;
    continueEnabled_ = true;
  }
}

// The result is the name to save, followed by "~" and the source item when properties are copied:
// TOTAL2 typed with TOTAL selected gives "TOTAL2~TOTAL". The name typed counts only if the rename
// box was shown.
void DupItemForm::pressContinue() {
  if (!continueEnabled_) return;
  result_ = renameVisible_ ? txtItem_ : name_;
  if (copy_ && selected_ >= 0) result_ += "~" + rows_[static_cast<size_t>(selected_)].name;
}

// Cancel hands back the original name unchanged; the word CANCEL stands in when that name is
// blank, so the result is never empty.
void DupItemForm::pressCancel() {
  result_ = trimAll(name_).empty() ? std::string("CANCEL") : name_;
}

// No value means that nothing was found or that the application has no usable DataItems
// collection; the user was not asked in either case.
std::optional<std::string> vxdupitem(const rt::ObjectRef& app, std::string_view name,
                                     std::string_view expression, std::string_view kind) {
  rt::Value collection;
  if (!app || !app->getProperty("DataItems", collection) || collection.type() != rt::Type::Object)
    return std::nullopt;
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(collection.asObject());
  if (!items) return std::nullopt;
  auto form =
      std::make_shared<DupItemForm>(*items, std::string(name), std::string(expression), std::string(kind));
  if (!form->found()) return std::nullopt;
  if (auto window = shell::makeForm("vxdupitem", "vxformsext", form)) window->showModal();
  // Covers a window that could not be made or that closed without storing a result: both count as
  // Cancel.
  if (form->result().empty()) form->pressCancel();
  return form->result();
}

// ---- the prefix and suffix dialog ------------------------------------------------------------------------

namespace {
// Trimmed again after the cut, which can leave a blank at the end: "abc de" becomes "ABC " and
// then "ABC".
std::string boxText(std::string_view text) {
  return std::string(trimAll(rt::chars::slice(upper(trimAll(text)), 0, 4)));
}
}  // namespace

DupFixForm::DupFixForm() {
  prefix_ = boxText(shell::textSetting("lcPrefix"));
  suffix_ = boxText(shell::textSetting("lcSuffix"));
  useOn_ = static_cast<int>(shell::numberSetting("lnUseOn", 2));
  // A stored value other than 1 counts as 2, duplicates only; enableOptions then turns it into 0
  // if the options are disabled.
  if (useOn_ != 1) useOn_ = 2;
  enableOptions();
}

// 0 stands for no choice while the options are disabled. When they return the choice is 2, even if
// it was 1 before.
void DupFixForm::enableOptions() {
  if (!optionsEnabled())
    useOn_ = 0;
  else if (useOn_ == 0)
    useOn_ = 2;
}

void DupFixForm::typePrefix(std::string_view text) {
  prefix_ = boxText(text);
  enableOptions();
}

void DupFixForm::typeSuffix(std::string_view text) {
  suffix_ = boxText(text);
  enableOptions();
}

bool DupFixForm::leavePrefix() const {
  return shell::vxvalfnm(prefix_, "Y", "N");
}
bool DupFixForm::leaveSuffix() const {
  return shell::vxvalfnm(suffix_, "Y", "Y");
}

void DupFixForm::chooseUseOn(int choice) {
  if (optionsEnabled() && (choice == 1 || choice == 2)) useOn_ = choice;
}

// The parts are stored padded to four characters and trimmed again by boxText on the next load.
// gcMM carries the answer itself.
void DupFixForm::pressOk() {
  shell::setSetting("lcPrefix", rt::Value::text(shell::text::padRight(prefix_, 4)), false);
  shell::setSetting("lcSuffix", rt::Value::text(shell::text::padRight(suffix_, 4)), false);
  shell::setSetting("lnUseOn", rt::Value::number(useOn_), false);
  shell::setSetting("gcMM", rt::Value::text("OK"), false);
}

// Only the answer is written, so the typed prefix, suffix and choice are dropped and the stored
// ones remain.
void DupFixForm::pressCancel() {
  shell::setSetting("gcMM", rt::Value::text("Cancel"), false);
}

// The caller learns the outcome from the setting gcMM, which also reads Cancel when no window
// could be made.
void vxdupfix() {
  auto form = std::make_shared<DupFixForm>();
  form->pressCancel();  // the answer of a dialog closed without a choice
  if (auto window = shell::makeForm("vxdupfix", "vxformsext", form)) window->showModal();
}

}  // namespace maintenance
