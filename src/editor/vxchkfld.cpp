/*
 * Checks the current request's values against the data dictionary, the layout files and the style
 * table, mends or drops what no longer matches, and answers OK, UPDATE REQUEST, DELETE REQUEST or
 * ABORT. A Check object does the work: its steps run in a fixed order and share the request
 * values, the dictionary's current row and the result so far, and the first step that ends in
 * ABORT stops the run. Values are changed as the steps proceed, and an ABORT does not put them
 * back. The two-argument form walks the same item lines without asking or changing anything, and
 * gathers the aliases of the items it finds into the caller's strings.
 */
#include "editor/vxchkfld.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "editor/dataitems.h"
#include "editor/filechoice.h"
#include "editor/layoutpath.h"
#include "editor/requestvalues.h"
#include "editor/vxojfunc.h"
#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace editor {

namespace {

namespace fs = std::filesystem;
using model::beginsWith;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

// Message keys. addMessages() stores each text under its key and the questions below look it up by
// the same constant, so a key must not differ between the two.
constexpr std::string_view kMissingItems = "WARNING: Can't find 1 or more ";
constexpr std::string_view kNotChanged = "Can't find one or more items";
constexpr std::string_view kNoItemsLeft = "None of the data items were fo";
constexpr std::string_view kLayoutRefused = "Report missing, Sorry Charlie!";
constexpr std::string_view kChooseOrRegenerate = "Choose Regen Cancel lcfrxmsg";
constexpr std::string_view kRegenerate = "Regen Cancel lcfrxmsg";
constexpr std::string_view kReportFormWarning = "WARNING: The Report form may s";
constexpr std::string_view kLabelFormWarning = "WARNING: The Label form may st";
constexpr std::string_view kNoStyle = "Template not found, abort";

// The result words. DlgUser() answers a yes with UPDATE REQUEST; run() turns that into DELETE
// REQUEST when the question was about deleting.
constexpr const char* kOk = "OK";
constexpr const char* kUpdate = "UPDATE REQUEST";
constexpr const char* kDelete = "DELETE REQUEST";
constexpr const char* kAbort = "ABORT";

// Runs before the first step that can show a message. The alias form skips it because none of its
// steps asks or tells anything.
void addMessages() {
  shell::msgsvcverify(
      kMissingItems, "YN",
      "WARNING: Can't find %C2% of this %C1% in the data dictionary.|Do you want to remove them "
      "from the %C1%?");
  shell::msgsvcverify(kNotChanged, "OK",
                      "Can't find one or more items of this %C1% in the data dictionary.|The %C1% was not "
                      "changed; an administrator can update it.",
                      "STOP.BMP");
  shell::msgsvcverify(
      kNoItemsLeft, "YN",
      "None of the data items were found in the data dictionary.|Do you want to delete this %C1%?");
  shell::msgsvcverify(kLayoutRefused, "OK",
                      "%C1%|The layout was not changed; an administrator can choose another one.",
                      "STOP.BMP");
  // The order of the buttons fixes the numbers layoutChoice() works with: 1 choose, 2 regenerate,
  // 3 cancel.
  shell::msgsvcverify(kChooseOrRegenerate, "\\<Choose...;\\<Regenerate;\\<Cancel",
                      "%C1%|Choose another layout file, regenerate the layout from the style, or cancel?");
  shell::msgsvcverify(kRegenerate, "YN", "%C1%|Do you want to regenerate the layout from the style?");
  shell::msgsvcverify(
      kReportFormWarning, "OK",
      "WARNING: The Report form may still show the data items that were removed.|Check the layout "
      "before the next run.");
  shell::msgsvcverify(
      kLabelFormWarning, "OK",
      "WARNING: The Label form may still show the data items that were removed.|Check the layout "
      "before the next run.");
  shell::msgsvcverify(kNoStyle, "OK", "Template not found, abort: the style table holds no layout style.",
                      "STOP.BMP");
}

std::string trimmed(std::string_view s) {
  return std::string(trimAll(s));
}
// A null or a value of another type reads as empty text, so the callers can treat unset and
// wrongly typed slots alike.
std::string textOf(const Value& v) {
  return v.isText() && !v.isNull() ? trimmed(v.asString()) : std::string();
}

bool privileged() {
  return shell::fullAccessLevel();
}

// Whether a person can answer: a run that no key can reach asks nothing.
bool attended() {
  return rt::current().hasHost() && rt::current().host().keysCanArrive();
}

std::string requestWord() {
  return shell::textSetting("lb_request", "Request");
}

// A notice: shown, or in an unattended run written into the command row's error.
void tell(std::string_view key, std::string_view values) {
  if (attended()) {
    shell::msgsvc(Value::text(std::string(key)), Value::text(std::string(values)));
    return;
  }
  // With no batch row current there is nowhere to write the notice, and it is dropped.
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && batch->used() && !batch->eof())
    shell::UpdBatch("error", Value::memo(shell::composedText(key, values)));
}

// Anything but a logical true counts as no, a null answer included.
bool isYes(const Value& answer) {
  return answer.type() == rt::Type::Logical && !answer.isNull() && answer.asLogical();
}

// The first of the layout question's three answers (1 choose, 2 regenerate, 3 cancel), by number or by the
// caption of the button pressed.
int layoutChoice(const Value& answer) {
  // A number outside 1 to 3 passes through unchanged; layout() cancels on whatever is neither 1
  // nor 2.
  if (answer.isNumeric() && !answer.isNull()) return static_cast<int>(answer.asNumber());
  const std::string caption = upper(textOf(answer));
  if (caption.starts_with("CHOOSE")) return 1;
  if (caption.starts_with("REGEN")) return 2;
  return 3;
}

// A folder of that name or a file system error counts as not found; the error code overload keeps
// the test from throwing.
bool layoutExists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(shell::Addfrxpath(name), ec);
}

// A layout file named after the request in the layout folder, with the extension in either letter case.
bool requestLayoutExists(const std::string& name, std::string_view ext) {
  if (name.empty()) return false;
  // Both spellings matter where file names are case-sensitive: for the name "Sales" this tries
  // Sales.frx, then Sales.FRX.
  return layoutExists(name + "." + std::string(ext)) || layoutExists(name + "." + upper(ext));
}

// The output type of the request's row as it is stored; the current value when no row is current.
std::string storedOutputType(const RequestValues& v) {
  rt::WorkArea* row = rt::session().find("Rpt_Rqst");
  // The column is looked up first, so a table without out_type falls back to the current value.
  if (row && row->used() && !row->eof() && row->table().fieldIndex("out_type") >= 0)
    return textOf(row->get("out_type"));
  return trimmed(v.text("out_type"));
}

// One object serves one run: the result and the two flags build up from step to step and are not
// reset.
class Check {
 public:
  // A null table1 selects the checking form. In the alias form both pointers must be set, since
  // collect() dereferences both.
  Check(std::string* table1, std::string* table2)
      : aliasMode_(table1 != nullptr),
        table1_(table1),
        table2_(table2),
        crossTab_(beginsWith(trimmed(v_.text("rq_reqtype")), "Cross")) {}

  std::string run() {
    // Without an open dictionary nothing can be looked up, so the request passes as it is, layout
    // and style included.
    if (!items_.open()) return kOk;
    if (!aliasMode_) {
      addMessages();
      if (!layout()) return result_;
      // addWidth() adds to these totals item by item, so they must start at zero before
      // dataItems(); otherwise a second check would add to the widths of the first.
      v_.setNumber("fld_totwid", 0);
      v_.setNumber("fld_totwd2", 0);
    }
    if (!dataItems()) return result_;
    // Reached when the user agreed to remove the last items, and also by a request that held none
    // to begin with. The answer replaces an earlier UPDATE REQUEST.
    if (!aliasMode_ && count("fld_cnt") == 0) {
      result_ = DlgUser(kNoItemsLeft, requestWord()) == kAbort ? kAbort : kDelete;
      return result_;
    }
    if (!filters() || !calculations() || !sorts() || !availableSorts()) return result_;
    if (aliasMode_) return result_;
    // A layout file named after the request may still place the removed items, so the user is
    // warned for each kind of file found.
    if (missingItems_) {
      const std::string name = trimmed(v_.text("rq_name"));
      if (requestLayoutExists(name, "frx")) tell(kReportFormWarning, {});
      if (requestLayoutExists(name, "lbx")) tell(kLabelFormWarning, {});
    }
    style();
    // Only an OK is raised to UPDATE REQUEST; an ABORT from style() stands, and an agreed removal
    // has already set the update.
    if (result_ == kOk && layoutChanged_) result_ = kUpdate;
    return result_;
  }

 private:
  // A zero, negative or NaN counter gives 0, which keeps the cast to an unsigned type in range and
  // the loops from starting.
  size_t count(std::string_view name) const {
    const double n = v_.number(name);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  std::string elementText(std::string_view name, size_t i) const { return textOf(v_.element(name, i)); }
  // Positions count from 1; a write outside the array is ignored, so a shorter companion array is
  // left alone.
  void setElement(std::string_view name, size_t i, Value value) {
    if (i >= 1 && i <= v_.length(name)) v_.array(name).at(i) = std::move(value);
  }
  // Call it straight after a successful find, while the dictionary still stands on that item. It
  // does nothing in the checking form.
  void collect() {
    if (aliasMode_) LoadAliases(*table1_, *table2_);
  }

  // A missing line: asks once per check, and a later one takes the same answer. False when the check
  // ends with "ABORT".
  bool missing(std::string_view first, std::string_view second = {}) {
    // The "~" separates the message's values: "Request~1 or more Data Items" fills %C1% with
    // Request and %C2% with the rest. After a yes, result_ is no longer OK, so later missing lines
    // skip the question.
    if (result_ == kOk) result_ = DlgUser(kMissingItems, requestWord() + "~" + fnbadfield(first, second));
    return result_ != kAbort;
  }

  // The custom layout, asked about until it exists, is regenerated or the check is cancelled.
  bool layout() {
    // out_frx is read again on each turn, so a newly chosen file must itself exist before the loop
    // ends, and an emptied name ends it at once.
    for (std::string frx = trimmed(v_.text("out_frx")); !frx.empty() && !layoutExists(frx);
         frx = trimmed(v_.text("out_frx"))) {
      const bool label = upper(frx).find(".LBX") != std::string::npos;
      const std::string kind = label ? "Label" : "Report";
      const std::string text = "The " + kind + " Layout for this " + requestWord() + ":|" +
                               trimmed(shell::Addfrxpath(frx)) + " could not be found!";
      const std::string type = trimmed(v_.text("out_type"));
      int choice = 2;  // an output without a layout of its own regenerates without asking
      if (beginsWith(type, "Report") || beginsWith(type, "Label")) {
        // Choosing or regenerating needs both full access and somebody to answer; otherwise the
        // notice is given and the check ends.
        if (!privileged() || !attended()) {
          tell(kLayoutRefused, text);
          result_ = kAbort;
          return false;
        }
        // The preference decides whether picking another file is offered. Without it a plain yes
        // or no maps to 2 or 3.
        if (shell::flagSetting("pf_pickfrx"))
          choice =
              layoutChoice(shell::msgsvc(Value::text(std::string(kChooseOrRegenerate)), Value::text(text)));
        else
          choice = isYes(shell::msgsvc(Value::text(std::string(kRegenerate)), Value::text(text))) ? 2 : 3;
      }
      if (choice == 1) {
        const std::string chosen = pickLayout(label);
        // Nothing picked is not a cancel: out_frx is unchanged, so the loop comes round and asks
        // again.
        if (chosen.empty()) continue;
        const std::string stored = vxfrmpth(chosen);
        if (trimmed(stored).empty()) continue;
        v_.setText("out_frx", stored);
        layoutChanged_ = true;
      } else if (choice == 2) {
        // Generated from the style at the run. Unattended, only the run's values lose it; the row keeps it.
        v_.setText("out_frx", "");
        // Attended, the emptied name leads to UPDATE REQUEST; unattended, the flag stays false and
        // this change alone leaves the result OK.
        layoutChanged_ = attended();
      } else {
        result_ = kAbort;
        return false;
      }
    }
    return true;
  }

  // A layout file of the kind picked in the layout folder; the working folder is put back afterwards.
  static std::string pickLayout(bool label) {
    const std::string ext = label ? "LBX" : "FRX";
    const std::string folder = trimmed(shell::textSetting("pf_frxdir"));
    std::error_code ec;
    // Remembered before either way of picking, because both may leave the process in another
    // working folder.
    const fs::path former = fs::current_path(ec);
    std::string chosen;
    // Users allowed to change folders get the host's file dialog; the others pick through
    // vxgetfil, with the layout folder as the working folder.
    if (shell::flagSetting("pf_chgdir") || privileged()) {
      rt::FileRequest request;
      request.title = "Choose a layout:";
      request.folder = folder;
      request.extensions = {ext};
      chosen = rt::current().host().getFile(request).value_or(std::string());
    } else {
      if (!folder.empty()) fs::current_path(folder, ec);
      chosen = vxgetfil(ext, "Choose a layout:", label ? "label layouts" : "report layouts");
    }
    fs::current_path(former, ec);
    return trimmed(chosen);
  }

  // Whether a sort level groups on this key.
  bool grouped(const std::string& key) const {
    for (size_t j = 1; j <= count("srt_cnt"); ++j) {
      const Value g = v_.element("srt_grp", j);
      if (g.type() == rt::Type::Logical && !g.isNull() && g.asLogical() &&
          model::sameName(elementText("srt_key", j), key))
        return true;
    }
    return false;
  }

  // The report width of a data item that stays: on the second line, or the first.
  void addWidth(size_t i, bool countItem, bool masterDetail) {
    const Value onReport = v_.element("fld_rpt", i);
    if (onReport.type() != rt::Type::Logical || onReport.isNull() || !onReport.asLogical()) return;
    // In a master/detail report a grouped item takes no room on the detail line, so it adds no
    // width.
    if (masterDetail && grouped(elementText("fld_key", i))) return;
    if (countItem) {
      // A count item has no dictionary row to give a width, so a flat 10 is added, always to the
      // first line.
      v_.setNumber("fld_totwid", v_.number("fld_totwid") + 10);
      return;
    }
    const char* total = items_.flag("rdi_line2") ? "fld_totwd2" : "fld_totwid";
    // Each item takes its dictionary width plus one. Items of 12 and 8 and a count, all on the
    // first line, give 13 + 9 + 10 = 32. The dictionary must stand on item i here.
    v_.setNumber(total, v_.number(total) + items_.number("rdi_rptwid") + 1);
  }

  bool dataItems() {
    const bool masterDetail = beginsWith(storedOutputType(v_), "Report-Master/Detail");
    for (size_t i = 1; i <= count("fld_cnt");) {
      const Value key = v_.element("fld_key", i);
      // A key that starts with a quote is literal text, not a data item, and has no dictionary
      // entry to find.
      if (key.isText() && beginsWith(std::string(shell::text::trimLeft(key.asString())), "\"")) {
        ++i;
        continue;
      }
      const std::string agop = elementText("fld_agop", i);
      const bool countItem = beginsWith(agop, "Count");
      const std::string fieldName = elementText("fld_name", i);
      // A count needs no dictionary entry. For other items a successful findName() also leaves the
      // dictionary on the item's row, which the code below reads.
      bool found = countItem || items_.findName(key);
      if (!found && crossTab_) {
        // An unset slot stays as it is.
        const std::string slot = textOf(key);
        if (slot.empty() || model::properCase(slot) == "Choose A Value") {
          ++i;
          continue;
        }
      }
      if (!found && !fieldName.empty() && items_.findField(fieldName)) {
        // The item was renamed in the dictionary: it is the one with its field name.
        found = true;
        if (!aliasMode_) setElement("fld_key", i, Value::text(items_.text("rdi_name")));
      }
      std::string missingName = textOf(key);
      if (found && !countItem) {
        collect();
        // Such an item depends on a second one, named in rdi_sumwgt. If that is missing, the whole
        // line counts as missing and the message names the weight instead.
        if (items_.text("rdi_subtot") == "O" && items_.number("rdi_sumcal") == 8) {
          const std::string weight = items_.text("rdi_sumwgt");
          const uint32_t item = items_.row();
          if (items_.findName(weight)) {
            collect();
          } else {
            found = false;
            missingName = weight;
          }
          // The search for the weight moved the dictionary; without going back, the field name and
          // width read below would be those of the weight.
          items_.goTo(item);
        }
        // Fills in a field name the line lacks, so that a later rename in the dictionary can still
        // be traced through it.
        if (found && !aliasMode_ && agop.empty() && fieldName.empty())
          setElement("fld_name", i, Value::text(items_.text("rdi_fldnam")));
      }
      if (found || aliasMode_) {
        if (found && !aliasMode_) addWidth(i, countItem, masterDetail);
        ++i;
        continue;
      }
      if (!missing(missingName)) return false;
      missingItems_ = true;
      // A cross-tab has fixed slots, so the line is emptied back to its placeholder and fld_cnt
      // stays; in other requests the line goes and the count drops.
      if (crossTab_) {
        setElement("fld_key", i, Value::text(shell::textSetting("lb_xtbchval", "Choose a Value")));
        setElement("fld_agop", i, Value::text(""));
        setElement("fld_name", i, Value::text(""));
        ++i;
      } else {
        v_.removeLine("fld_", i);
        v_.setNumber("fld_cnt", static_cast<double>(count("fld_cnt") - 1));
      }
    }
    return true;
  }

  bool filters() {
    for (size_t i = 1; i <= count("flt_cnt");) {
      const std::string key = elementText("flt_key", i), opr = elementText("flt_opr", i);
      // These lines name no item to look up: incomplete lines, OR connectors, the group filter bar
      // and counts.
      if (key.empty() || opr.empty() || upper(opr) == "OR" || key == model::kGroupFilterBar ||
          beginsWith(key, "Count") || beginsWith(elementText("flt_agop", i), "Count")) {
        ++i;
        continue;
      }
      const std::string compared = elementText("flt_val", i);
      bool found = items_.findName(key);
      if (found) collect();
      // A filter can compare with another data item instead of a value; then both must exist, or
      // the line is dropped.
      if (found && beginsWith(elementText("flt_vop", i), "Data_Item")) {
        found = items_.findName(compared);
        if (found) collect();
      }
      if (found || aliasMode_) {
        ++i;
        continue;
      }
      if (!missing(key, compared)) return false;
      v_.removeLine("flt_", i);
      v_.setNumber("flt_cnt", static_cast<double>(count("flt_cnt") - 1));
    }
    return true;
  }

  bool calculations() {
    // Calculation lines are not examined for a cross-tab, so they also add no aliases.
    if (crossTab_) return true;
    for (size_t i = 1; i <= count("cal_cnt");) {
      // Gives a slot that holds no text an empty one. The tests below would pass without it, since
      // elementText() reads such a slot as empty.
      if (!aliasMode_ && !v_.element("cal_cagop", i).isText()) setElement("cal_cagop", i, Value::text(""));
      const std::string key = elementText("cal_key", i);
      if (key.empty() || beginsWith(key, "Count") || beginsWith(elementText("cal_cagop", i), "Count") ||
          key == model::kGrandTotals) {
        ++i;
        continue;
      }
      // Unlike data items and sorts, a calculation has no second search by field name: a renamed
      // item counts as missing here.
      const bool found = items_.findName(key);
      if (found || aliasMode_) {
        if (found) collect();
        ++i;
        continue;
      }
      if (!missing(key)) return false;
      v_.removeLine("cal_", i);
      v_.setNumber("cal_cnt", static_cast<double>(count("cal_cnt") - 1));
    }
    return true;
  }

  bool sorts() {
    for (size_t i = 1; i <= count("srt_cnt");) {
      const std::string key = elementText("srt_key", i), name = elementText("srt_name", i);
      if (key.empty() || beginsWith(elementText("srt_agop", i), "Count")) {
        ++i;
        continue;
      }
      // The key is tried first, then the stored field name; a match by field name means a renamed
      // item, and the key takes its new name.
      bool found = items_.findName(key);
      if (!found && !name.empty() && items_.findField(name)) {
        found = true;
        if (!aliasMode_) setElement("srt_key", i, Value::text(items_.text("rdi_name")));
      }
      if (found || aliasMode_) {
        if (found) collect();
        ++i;
        continue;
      }
      if (!missing(key)) return false;
      missingItems_ = true;
      // As with data items, a cross-tab keeps the line: it is blanked and set to ascending order
      // "A" without grouping, and srt_cnt stays.
      if (crossTab_) {
        for (const char* empty : {"srt_key", "srt_agop", "srt_name", "srt_opt"})
          setElement(empty, i, Value::text(""));
        setElement("srt_ord", i, Value::text("A"));
        setElement("srt_grp", i, Value::logical(false));
        ++i;
      } else {
        v_.removeLine("srt_", i);
        v_.setNumber("srt_cnt", static_cast<double>(count("srt_cnt") - 1));
      }
    }
    return true;
  }

  // The items offered for sorting; they add no aliases.
  bool availableSorts() {
    // The list has no counter of its own: it ends at the first empty key or at the end of the
    // array.
    for (size_t i = 1; i <= v_.length("srt_avlkey") && !elementText("srt_avlkey", i).empty();) {
      const std::string key = elementText("srt_avlkey", i);
      if (beginsWith(elementText("srt_avlago", i), "Count") || items_.findName(key) || aliasMode_) {
        ++i;
        continue;
      }
      // An entry may hold a field name instead of an item name; it is then replaced by the item's
      // name.
      if (items_.findField(key)) {
        setElement("srt_avlkey", i, Value::text(items_.text("rdi_name")));
        ++i;
        continue;
      }
      if (!missing(key)) return false;
      missingItems_ = true;
      // Taken before the removal, so that the loop below knows how many slots to restore.
      const size_t before = v_.length("srt_avlkey");
      v_.removeLine("srt_avl", i);
      // A cross-tab keeps its slots: the list ends with an empty one instead.
      while (crossTab_ && v_.length("srt_avlkey") < before)
        v_.insertLine("srt_avl", v_.length("srt_avlkey") + 1);
    }
    return true;
  }

  // The layout style of a report or label output: the one asked for, else the preference set's, else
  // the first default style of the platform, else the first style.
  void style() {
    const std::string type = trimmed(v_.text("out_type"));
    if (!beginsWith(type, "Report") && !beginsWith(type, "Label")) return;
    rt::WorkArea* styles = rt::session().find("Rpt_Style");
    if (!styles || !styles->used()) return;
    const std::string preferred = trimmed(shell::textSetting("pf_style"));
    // A style beginning with "Default" stands for the preference, so both searches then look for
    // the same name.
    const std::string asked =
        beginsWith(trimmed(v_.text("out_style")), "Default") ? preferred : trimmed(v_.text("out_style"));
    const bool character = shell::flagSetting("vx_ldosunix");
    const std::string defaultFlag = character ? "dosdefault" : "windefault";
    // The scan moves the shared style table, so its position is remembered and put back
    // afterwards.
    const uint32_t at = styles->recno();
    std::optional<std::string> wanted, fallback, flagged, first;
    try {
      const bool hasFlag = styles->table().fieldIndex(defaultFlag) >= 0;
      for (styles->goTop(); !styles->eof(); styles->skip()) {
        const std::string name = textOf(styles->get("style_name"));
        // Each candidate keeps its first match. If the style asked for is absent but the preferred
        // one exists, the preferred one wins even over a flagged default standing earlier in the
        // table.
        if (!first) first = name;
        if (!wanted && model::sameName(name, asked) && !asked.empty()) wanted = name;
        if (!fallback && model::sameName(name, preferred) && !preferred.empty()) fallback = name;
        if (!flagged && hasFlag) {
          const Value f = styles->get(defaultFlag);
          if (f.type() == rt::Type::Logical && !f.isNull() && f.asLogical()) flagged = name;
        }
      }
      if (at >= 1 && at <= styles->table().recordCount())
        styles->goTo(at);
      else
        styles->place(0, false);
    } catch (const rt::Error&) {
      // When the table cannot be read, the style is left as it was and the result is not touched.
      return;
    }
    // The style asked for exists, so the request's style values need no change.
    if (wanted) return;
    const std::optional<std::string> taken = fallback ? fallback : flagged ? flagged : first;
    // With no row at all even `first` is unset, and only then does the check abort here.
    if (!taken) {
      tell(kNoStyle, requestWord());
      result_ = kAbort;
      return;
    }
    v_.setText(character ? "out_cstyle" : "out_gstyle", *taken);
    v_.setText("out_style", *taken);
  }

  // Must stay declared before crossTab_, whose initializer reads it: members are initialized in
  // declaration order.
  RequestValues v_;
  DataItems items_;
  bool aliasMode_;
  std::string* table1_;
  std::string* table2_;
  bool crossTab_;
  std::string result_ = kOk;
  // missingItems_ is set by data items, sorts and offered sorts, not by filters or calculations,
  // and brings the form warnings. layoutChanged_ turns an OK into UPDATE REQUEST.
  bool missingItems_ = false, layoutChanged_ = false;
};

std::string argText(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}

// With fewer than two arguments the check runs and its result word is returned; a single argument
// is ignored. With two, the alias form runs, its strings are written back into the arguments, and
// the answer is OK.
const rt::FunctionRegistrar registerCheck{{"VXCHKFLD", 0, 2, [](std::vector<rt::CallArg>& a) {
                                             if (a.size() < 2) return Value::text(vxchkfld());
                                             std::string table1 = argText(a, 0), table2 = argText(a, 1);
                                             vxchkfld(table1, table2);
                                             a[0].value = Value::text(table1);
                                             a[1].value = Value::text(table2);
                                             return Value::text(kOk);
                                           }}};

}  // namespace

// Without full access or somebody to answer, `key` and `values` are not used: the "not changed"
// notice is given instead and the answer is ABORT. Otherwise a yes gives UPDATE REQUEST and
// anything else ABORT.
std::string DlgUser(std::string_view key, std::string_view values) {
  if (!privileged() || !attended()) {
    tell(kNotChanged, requestWord());
    return kAbort;
  }
  return isYes(shell::msgsvc(Value::text(std::string(key)), Value::text(std::string(values)))) ? kUpdate
                                                                                               : kAbort;
}

// Real names appear only under vx_debug: "Region" and "Area" give "Region or Area (and possibly
// others)". The closing words are there because the question is asked once for all missing lines.
std::string fnbadfield(std::string_view name1, std::string_view name2) {
  if (!shell::flagSetting("vx_debug")) return "1 or more Data Items";
  std::string words = trimmed(name1);
  if (!trimmed(name2).empty()) words += " or " + trimmed(name2);
  return words + " (and possibly others)";
}

std::string vxchkfld() {
  // On a server the request is not examined at all. The alias form below has no such exit.
  if (shell::flagSetting("vx_server")) return kOk;
  return Check(nullptr, nullptr).run();
}

// The result word is dropped: in this form a missing item is passed over, so it stays OK.
void vxchkfld(std::string& table1, std::string& table2) {
  Check(&table1, &table2).run();
}

}  // namespace editor
