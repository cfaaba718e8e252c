// vxrptype: the output page of the request editor, its type lists, the printer-entry rule, the width and
// group checks and the copy-back of the working copies.

#include "output/vxrptype.h"

#include <algorithm>
#include <cmath>

#include "output/common.h"
#include "output/printers.h"
#include "output/workingcopies.h"
#include "runtime/runtime.h"
#include "shell/graphical.h"
#include "shell/hooks.h"
#include "shell/lists.h"
#include "shell/msgsvc.h"
#include "shell/outputtypes.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace output {

using shell::text::trimAll;
using shell::text::upper;

namespace {

using namespace working;
// Goes through set, without the declaration that own makes first.
void setPrivate(std::string_view name, rt::Value v) { set(name, std::move(v)); }
// Declares a value of the caller's frame (the dialog's working copies) and sets it.
void own(std::string_view name, rt::Value v) {
  // The declaration has to come first: it makes the name belong to the current frame, so the
  // assignment does not land in a variable of the same name further out.
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}
// Case-sensitive prefix test. A text shorter than the word fails it, and an empty word matches
// everything.
bool begins(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

bool crossTab() { return crossTabRequest(); }
bool mayExecute() { return flag("pf_execute") || administrator(); }

// Element i (1-based) of an array, or an undefined value.
rt::Value element(std::string_view array, size_t i) {
  // Index 0, an index past the end and a plain variable all give an undefined value instead of
  // failing. A negative number cast to size_t turns into a huge index and ends the same way, so
  // chooseSub can pass its argument on unchecked.
  const rt::Variable* v = names().find(array);
  if (!v || !v->isArray() || i < 1 || i > v->array->size()) return {};
  return v->array->at(i);
}

// Declares the name only when none is visible, so chooseMain refills the arrays that vxrptype
// declared for the dialog. The blank fill matters because a shorter list would otherwise keep rows
// of the previous main type.
rt::Array& privateArray(std::string_view name, size_t rows) {
  if (!names().exists(name)) names().declarePrivate(name);
  rt::Array& a = names().dimension(name, rows);
  a.fill(rt::Value::text(""));
  return a;
}

// The display text of the label format.
std::string labelPrompt() {
  const std::string label = text("ot_label");
  // The registered function is optional. Without it, or when it answers something other than text,
  // the stored label name itself is shown.
  if (rt::functions().find("fnlblprompt")) {
    rt::Value shown = callRegistered("fnlblprompt", {rt::Value::text(label)});
    if (shown.isText()) return std::string(trimAll(shown.asString()));
  }
  return label;
}

}  // namespace

// The position is part of the contract: type n of ty_nopt and of subOptions is element n - 1 here,
// so reordering the list means renumbering the cases of subOptions and the index tests in
// vxrptype.
const std::vector<std::string>& mainTypes() {
  static const std::vector<std::string> types{"Report",      "Browse", "Labels", "Graph", "Spreadsheet",
                                              "Mail Merge",  "ASCII",  "Data",   "XML"};
  return types;
}

// The answer depends on the request type, the rights and several settings at the moment of the
// call, so a sub-option number has meaning only against the list built with it. A number outside 1
// to 9 gives an empty list.
std::vector<std::string> subOptions(int n) {
  // The mark put before entries a cross-tab cannot use. For a cross-tab, type 1 gives "Columns"
  // and "\Form"; otherwise the second entry is plain "Form".
  const std::string x = crossTab() ? "\\" : "";
  const bool excel = flag("vx_excel");
  switch (n) {
    case 1: return {"Columns", x + "Form", x + "Master/Detail-Group Headings", x + "Master/Detail-Page Headings"};
    case 3: return {labelPrompt()};
    case 4: {
      std::vector<std::string> s{"Generic (GENGRAPH)"};
      if (excel)
        for (const char* c : {"Excel Chart -- 3D Pie", "Excel Chart -- 3D Column", "Excel Chart -- 3D Bar",
                              "Excel Chart -- 3D Line", "Excel Chart -- Pie", "Excel Chart -- Column",
                              "Excel Chart -- Bar", "Excel Chart -- Line"})
          s.emplace_back(c);
      return s;
    }
    case 5:
      // Positions shift with this flag: "Lotus (WKS)" is entry 4 with it and entry 2 without. That
      // is why chooseMain finds the stored choice by its text and not by a number.
      if (excel)
        return {"Excel (XLS) -- File Only", "Excel (XLS) -- Launch", "Excel (XLS) -- Launch Pivot Table",
                "Lotus (WKS)", "Lotus (WK1)"};
      return {"Excel (XLS) -- File Only", "Lotus (WKS)", "Lotus (WK1)"};
    case 6: {
      std::vector<std::string> s{"Microsoft Word", "WordPerfect 5.x", "Generic Wordprocessor"};
      if (!text("pg_mmcustom").empty()) s.emplace_back("Custom Wordprocessor");
      return s;
    }
    case 7: {
      std::vector<std::string> s{"SDF (fixed length)", "DELIMITED (Standard)"};
      if (!text("pg_asccust").empty()) s.emplace_back("DELIMITED (Custom)");
      return s;
    }
    case 8: {
      std::vector<std::string> s;
      // Cuts the leading "Data-", which chooseSub puts back when it joins main type and
      // sub-option. Each entry of the table must be at least as long as that prefix, since substr
      // throws when it starts past the end.
      for (std::string_view t : shell::kDataTableTypes) s.emplace_back(t.substr(std::string_view("Data-").size()));
      if (mayExecute()) {
        s.emplace_back("Cursor");
        s.push_back(x + "Array");
      }
      return s;
    }
    case 9: return {"Use Default Stylesheet", "No Stylesheet", "Custom Stylesheet"};
    default: return {};
  }
}

// Works on the entries of rq_ptrarry, and what it returns is either one of them or the no-printer
// entry. A missing or non-array rq_ptrarry leaves the list empty, and the no-printer entry is the
// result.
std::string printerEntry(std::string_view outPrinter) {
  const std::string user = text("pf_userprn");
  std::vector<std::string> listed;
  if (const rt::Variable* v = names().find("rq_ptrarry"); v && v->isArray())
    for (const rt::Value& e : v->array->items())
      if (e.isText()) listed.push_back(e.asString());
  auto inList = [&](const std::string& e) { return std::find(listed.begin(), listed.end(), e) != listed.end(); };
  auto defaultRule = [&] {
    // The user's default entry is offered only when it is really in the list.
    if (!user.empty() && inList(defaultEntry(user))) return defaultEntry(user);
    return noPrinterEntry();
  };
  const std::string printer(trimAll(outPrinter));
  // An empty name and the lb_curprn text both mean "use the default". A named printer that is no
  // longer in the list falls back to the same rule on the next line.
  if (printer.empty() || printer == shell::textSetting("lb_curprn", "<Default Printer>")) return defaultRule();
  return inList(printer) ? printer : defaultRule();
}

std::string storedPrinter(std::string_view entry) {
  const std::string user = text("pf_userprn");
  // Turns the default entry back into the neutral lb_curprn text, so the request stores "the
  // default" and not one user's printer. Both tests compare prefixes, so text after the entry does
  // not matter.
  if (begins(entry, defaultEntry(user))) return shell::textSetting("lb_curprn", "<Default Printer>");
  if (begins(entry, noPrinterEntry())) return "";
  return std::string(entry);
}

// Rebuilds both sub-option arrays and then picks the entry matching ot_type. It does not change
// ot_type itself; only chooseSub does.
void OutputTypes::chooseMain(int n) {
  std::vector<std::string> subs = subOptions(n);
  rt::Array& stored = privateArray("ty_asubopt", 9);
  rt::Array& shown = privateArray("ty_aisubopt", 9);
  // The arrays have nine rows. The graph list with Excel fills them exactly: one generic entry and
  // eight charts.
  for (size_t i = 0; i < subs.size() && i < 9; ++i) {
    stored.at(i + 1) = rt::Value::text(subs[i]);
    // Label text has already been made into display text by labelPrompt, so it is shown as it is;
    // the other entries pass through vxmemloc.
    shown.at(i + 1) = rt::Value::text(n == 3 ? subs[i] : shell::vxmemloc(subs[i]));
  }
  setPrivate("ty_nopt", rt::Value::number(n));
  setPrivate("ty_nsubcnt", rt::Value::number(static_cast<double>(subs.size())));
  // The sub-option the stored type names after its first hyphen, else the first.
  const std::string type = text("ot_type");
  // The first hyphen is the separator, later ones belong to the sub-option. "Spreadsheet-Excel
  // (XLS) -- Launch" splits at position 11 and leaves "Excel (XLS) -- Launch".
  const size_t hyphen = type.find('-');
  const std::string after = hyphen == std::string::npos ? std::string() : type.substr(hyphen + 1);
  // 0 stands for an empty list, 1 for no match. An entry marked "\" does not match the unmarked
  // stored text: "Report-Form" on a cross-tab meets "\Form" and falls back to entry 1, "Columns".
  int chosen = subs.empty() ? 0 : 1;
  for (size_t i = 0; i < subs.size(); ++i)
    if (subs[i] == after) chosen = static_cast<int>(i) + 1;
  setPrivate("ty_nsubopt", rt::Value::number(chosen));
}

// Needs chooseMain to have run for the current main type, because it reads ty_nopt and the texts
// in ty_asubopt.
void OutputTypes::chooseSub(int n) {
  const int main = whole(value("ty_nopt"));
  setPrivate("ty_nsubopt", rt::Value::number(n));
  std::string type = main >= 1 && main <= 9 ? mainTypes()[static_cast<size_t>(main - 1)] : "";
  const std::string sub = textOf(element("ty_asubopt", static_cast<size_t>(n)));
  // The "\" mark belongs to the list only and must not get into the type. Main type 1 with "\Form"
  // gives "Report-Form"; an empty sub-option leaves the main type alone, without a hyphen.
  if (!sub.empty()) type += "-" + (sub[0] == '\\' ? sub.substr(1) : sub);
  names().assign("ot_type", rt::Value::text(type));
  // Makes load_changes copy back even when the new type reads the same as the old one.
  names().assign("ot_change", rt::Value::logical(true));
}

bool OutputTypes::loadChanges() { return load_changes(); }

// Compares each working copy with its out_ value and, on the first difference, copies the whole
// set. Needs the ot_ names and sav_printr to be visible, so it must run while the frame of
// vxrptype is alive.
bool load_changes() {
  // 1. The filter display in its three words.
  const std::string shown = text("ot_fltdsp");
  names().assign("ot_fltdsp", rt::Value::text(begins(shown, "Ask") ? "Ask" : begins(shown, "All") ? "All" : "None"));

  // 2. The change test.
  auto trimmedDiffers = [](std::string_view out, std::string_view ot) { return text(out) != text(ot); };
  // Compares the values themselves, where trimmedDiffers compares them as text.
  auto differs = [](std::string_view out, std::string_view ot) { return !value(out).identical(value(ot)); };
  bool changed = flag("ot_change") || differs("out_frx", "ot_frx");
  // The printer is compared with sav_printr, the list entry at opening, and not with out_printr:
  // that holds a stored name, which can differ from its entry with nothing changed.
  for (auto [out, ot] : {std::pair{"out_type", "ot_type"}, {"out_detsum", "ot_detsum"}, {"out_sendto", "ot_sendto"},
                         {"out_file", "ot_file"}, {"out_style", "ot_style"}, {"out_aftsql", "ot_aftsql"},
                         {"out_aftout", "ot_aftout"}, {"out_sql", "ot_sql"}, {"out_label", "ot_label"},
                         {"sav_printr", "ot_printr"}})
    changed = changed || trimmedDiffers(out, ot);
  // The name pairs are not regular: out_fltb4j belongs to ot_fltb4jn. The copy table below must
  // keep the same pairing.
  for (auto [out, ot] : {std::pair{"out_fit2pg", "ot_fit2pg"}, {"out_fltb4j", "ot_fltb4jn"}, {"out_b4gen", "ot_b4gen"},
                         {"out_b4sql", "ot_b4sql"}, {"out_askhdr", "ot_askhdr"}, {"out_repeat", "ot_repeat"},
                         {"out_lines", "ot_lines"}, {"out_colspc", "ot_colspc"}})
    changed = changed || differs(out, ot);
  // ot_fltdsp was cut to one word above, so a stored value that starts with that word counts as
  // unchanged. An empty stored value differs from "None" and counts as a change.
  changed = changed || !begins(text("out_fltdsp"), text("ot_fltdsp"));
  // These three are edited in place, so the ot_ side is the snapshot. They take part in the test
  // but need no copy-back.
  for (auto [caption, snapshot] :
       {std::pair{"fld_dispcnt", "ot_dispcnt"}, {"fld_lblcnt", "ot_lblcnt"}, {"fld_lbltot", "ot_lbltot"}})
    changed = changed || differs(caption, snapshot);
  if (!changed) return true;

  // 3. The copy-back; nothing is written to the request table here.
  names().assign("ed_change", rt::Value::logical(true));
  auto copy = [](std::string_view out, std::string_view ot) { shell::setSetting(out, value(ot)); };
  copy("out_type", "ot_type");
  copy("out_detsum", "ot_detsum");
  copy("out_sendto", "ot_sendto");
  // ot_printr holds a list entry, so it must be turned back into the name to store.
  shell::setSetting("out_printr", rt::Value::text(storedPrinter(textOf(value("ot_printr")))));
  copy("out_file", "ot_file");
  copy("out_style", "ot_style");
  copy("out_gstyle", "ot_style");
  // Reads the out_style just written, so it has to follow that copy. For a character style
  // out_cstyle is set too, with the default style's name replaced by the value of pf_gstyle.
  if (!shell::fngui(text("out_style"))) {
    const bool byDefault = text("out_style") == shell::textSetting("lb_defstyle", "Default");
    shell::setSetting("out_cstyle", byDefault ? value("pf_gstyle") : value("out_style"));
  }
  for (auto [out, ot] : {std::pair{"out_frx", "ot_frx"}, {"out_fit2pg", "ot_fit2pg"}, {"out_b4gen", "ot_b4gen"},
                         {"out_b4sql", "ot_b4sql"}, {"out_aftsql", "ot_aftsql"}, {"out_fltb4j", "ot_fltb4jn"},
                         {"out_aftout", "ot_aftout"}, {"out_askhdr", "ot_askhdr"}, {"out_sql", "ot_sql"},
                         {"out_fltdsp", "ot_fltdsp"}, {"out_repeat", "ot_repeat"}, {"out_lines", "ot_lines"},
                         {"out_colspc", "ot_colspc"}, {"out_label", "ot_label"}})
    copy(out, ot);
  return true;
}

namespace {

using namespace working;

// Whether the data item of a column key is a sort line marked as a group.
bool groupedItem(const std::string& key) {
  const rt::Variable* keys = names().find("srt_key");
  if (!keys || !keys->isArray()) return false;
  for (size_t i = 1; i <= keys->array->size(); ++i) {
    const rt::Value g = element("srt_grp", i);
    if (upper(trimmed(keys->array->at(i))) == upper(key) && g.type() == rt::Type::Logical && g.asLogical())
      return true;
  }
  return false;
}

bool anyGroup() {
  const rt::Variable* g = names().find("srt_grp");
  if (!g || !g->isArray()) return false;
  return std::any_of(g->array->items().begin(), g->array->items().end(),
                     [](const rt::Value& v) { return v.type() == rt::Type::Logical && v.asLogical(); });
}

// The report width and second-line width of the shown columns (fld_totwid, fld_totwd2).
void recountWidths(bool masterDetail) {
  double first = 0, second = 0;
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  const int count = whole(value("fld_cnt"));
  for (int i = 1; i <= count; ++i) {
    const auto n = static_cast<size_t>(i);
    const std::string key = trimmed(element("fld_key", n));
    // With masterDetail set, a grouped column adds to neither line.
    if (masterDetail && groupedItem(key)) continue;
    const rt::Value shown = element("fld_rpt", n);
    if (!(shown.type() == rt::Type::Logical && shown.asLogical())) continue;
    if (upper(trimmed(element("fld_agop", n))) == "COUNT") {
      first += 10;  // nine for the count, one blank
      continue;
    }
    // Without the item table only the count columns add to the width, as they need no lookup.
    if (!items || !items->used()) continue;
    // Searches from the top for each column and stops at the first row of that name. The table is
    // left where the last search ended.
    for (items->goTop(); !items->eof(); items->skip()) {
      if (upper(trimmed(items->get("rdi_name"))) != upper(key)) continue;
      // Tables without the rdi_line2 field put every width on the first line.
      const rt::Value line2 = items->table().fieldIndex("rdi_line2") >= 0 ? items->get("rdi_line2") : rt::Value();
      const double width = whole(items->get("rdi_rptwid")) + 1;
      (line2.type() == rt::Type::Logical && line2.asLogical() ? second : first) += width;
      break;
    }
  }
  shell::setSetting("fld_totwid", rt::Value::number(first));
  shell::setSetting("fld_totwd2", rt::Value::number(second));
}

// The width check, load_changes and the group warning of a kept dialog.
void keepChanges() {
  // Both types are read before load_changes, which overwrites out_type; afterwards they could no
  // longer be told apart.
  const std::string oldType = text("out_type"), newType = text("ot_type");
  // Searching the joined text catches a change to a master/detail report as well as one away from
  // it. Both need a recount, since grouped columns drop out in one case and come back in the
  // other.
  if (oldType != newType && (oldType + newType).find("Report-Master/Detail") != std::string::npos) {
    recountWidths(begins(newType, "Report-Master/Detail"));
    const int widest = static_cast<int>(std::max(shell::numberSetting("fld_totwid"), shell::numberSetting("fld_totwd2")));
    // The limit is inclusive: 254 passes and 255 warns. The warning does not stop the changes from
    // being kept.
    if (widest > 254 && text("ot_sendto") == "Printer" && text("ot_frx").empty() && newType != "Report-Form") {
      // The key is the first thirty characters of the text, double blank included. It must be
      // spelt the same here and in the msgsvc call.
      shell::msgsvcverify("Selected fields total %C1%  co", "OK",
                          "Selected fields total %C1%  columns, wider than the printer's 254.");
      shell::msgsvc(rt::Value::text("Selected fields total %C1%  co"), rt::Value::text(std::to_string(widest)));
    }
  }
  load_changes();
  if (!begins(newType, "Report") && anyGroup()) {
    // Names the main type alone when ty_nopt is in range, otherwise the full type text.
    const int n = whole(value("ty_nopt"));
    const std::string main = n >= 1 && n <= 9 ? mainTypes()[static_cast<size_t>(n - 1)] : newType;
    shell::msgsvcverify("WARNING: Groups may not be sup", "OK",
                        "WARNING: Groups may not be supported by the %C1% output type.");
    shell::msgsvc(rt::Value::text("WARNING: Groups may not be sup"), rt::Value::text(main));
  }
}

}  // namespace

// Must be called while the dialog's working copies still exist.
void keepOutputChoices() { keepChanges(); }

void vxrptype() {
  using namespace working;
  // The own values below live in this frame and go with it, so choices last only if load_changes
  // has copied them to the out_ values before the return.
  auto frame = names().pushFrame();
  auto out = [](std::string_view name) { return value(name); };
  const bool xtab = crossTab();

  // 1. The caption.
  const std::string name = text("rq_name"), desc = text("rq_desc");
  shell::msgsvcverify("Dialog Title", "TEXT", "%C1%%C2% %C3%%C4%");
  // The four parts, separated by "~", fill %C1% to %C4%. A request "Sales" without a description
  // reads " Output for Request Sales"; with one, " - " and the description follow.
  const rt::Value title = shell::msgsvc(
      rt::Value::text("Dialog Title"),
      rt::Value::text(" Output for ~" + shell::textSetting("lb_request", "Request") + "~" +
                      (name.empty() ? "Untitled" : name) + "~" + (desc.empty() ? "" : " - " + desc)));
  own("ot_title", rt::Value::text(textOf(title) + " "));

  // 2. The working copies.
  const std::string detsum = text("out_detsum");
  // One check box serves two meanings: "NO ZERO" for a cross-tab, "Summary" for other requests.
  own("ot_summary", rt::Value::logical(xtab ? detsum == "NO ZERO" : detsum == "Summary"));
  own("ot_type", rt::Value::text(text("out_type")));
  own("ot_itype", rt::Value::text(shell::vxmemloc(text("out_type"))));
  for (auto [ot, from] : {std::pair{"ot_detsum", "out_detsum"}, {"ot_sendto", "out_sendto"}, {"ot_file", "out_file"},
                          {"ot_style", "out_style"}, {"ot_frx", "out_frx"}, {"ot_fit2pg", "out_fit2pg"},
                          {"ot_b4gen", "out_b4gen"}, {"ot_b4sql", "out_b4sql"}, {"ot_aftsql", "out_aftsql"},
                          {"ot_aftout", "out_aftout"}, {"ot_fltb4jn", "out_fltb4j"}, {"ot_askhdr", "out_askhdr"},
                          {"ot_fltdsp", "out_fltdsp"}, {"ot_sql", "out_sql"}, {"ot_repeat", "out_repeat"},
                          {"ot_lines", "out_lines"}, {"ot_colspc", "out_colspc"}, {"ot_label", "out_label"}})
    own(ot, out(from));
  own("ntv_file", rt::Value::text(shell::vxcvtpth(text("out_file"))));
  own("dsp_style", out("out_style"));
  own("ntv_frx", rt::Value::text(""));
  // Defaults are set only when all three texts are empty; a single filled one leaves the others
  // empty. This comes before the snapshots below, so the defaults do not count as a change.
  if (text("fld_dispcnt").empty() && text("fld_lblcnt").empty() && text("fld_lbltot").empty()) {
    shell::setSetting("fld_dispcnt", rt::Value::text(""));
    shell::setSetting("fld_lblcnt", rt::Value::text("Count"));
    shell::setSetting("fld_lbltot", rt::Value::text("Total"));
  }
  own("ot_dispcnt", out("fld_dispcnt"));
  own("ot_lblcnt", out("fld_lblcnt"));
  own("ot_lbltot", out("fld_lbltot"));
  own("ot_opt", rt::Value::text(""));
  own("ot_change", rt::Value::logical(false));
  for (const char* t : {"tmp_sendpr", "tmp_sendsc", "tmp_sendfi"}) own(t, rt::Value::number(0));

  // 3. The styles, and Rpt_Style on the request's style.
  names().declarePrivate("gastyle");
  shell::vxlodsty(names().dimension("gastyle", 1));
  shell::fngui(text("ot_style"));

  // 4. The printer entry and its capabilities.
  const std::string entry = printerEntry(textOf(out("out_printr")));
  own("ot_printr", rt::Value::text(entry));
  // Keeps the opening entry while ot_printr changes, for the comparison in load_changes.
  own("sav_printr", rt::Value::text(entry));
  bool landscape = false, compress = false;
  vxlndcmp(entry, landscape, compress);
  own("glcanlandscape", rt::Value::logical(landscape));
  own("glcancompress", rt::Value::logical(compress));
  own("tmp_printr", rt::Value::text(entry));

  // 5. The page numbers of the output page.
  own("lnmenucur", rt::Value::number(5));
  own("lnmenubtn", rt::Value::number(5));

  // 6. The lists.
  for (const char* a : {"ty_asubopt", "ty_aisubopt", "ty_aopt", "ty_aiopt"}) names().declarePrivate(a);
  privateArray("ty_asubopt", 9);
  privateArray("ty_aisubopt", 9);
  own("ty_nsubopt", rt::Value::number(0));
  own("ty_nsubcnt", rt::Value::number(0));
  const std::string off = xtab ? "\\" : "";
  own("ty_xtabdisable", rt::Value::text(off));
  rt::Array& stored = privateArray("ty_aopt", 9);
  rt::Array& shown = privateArray("ty_aiopt", 9);
  int chosen = 1;
  const std::string type = text("ot_type");
  for (size_t i = 0; i < 9; ++i) {
    std::string e = mainTypes()[i];
    // Index 2 is Labels, 3 Graph and 5 Mail Merge. The mark is added at most once, as the two
    // tests never hold for the same index.
    if ((i == 2 && (!shell::flagSetting("fen_labels", true) || xtab)) || (i == 5 && xtab)) e = "\\" + e;
    if (i == 3 && !flag("vx_excel")) e = "\\" + e;  // no outside graph program runs here
    stored.at(i + 1) = rt::Value::text(e);
    shown.at(i + 1) = rt::Value::text(shell::vxmemloc(e));
    // A marked entry does not match the stored type, so a disabled main type leaves the choice at
    // 1, as an empty type does.
    if (begins(type, e)) chosen = static_cast<int>(i) + 1;
  }
  own("ty_nopt", rt::Value::number(chosen));
  own("was_ty_nopt", rt::Value::number(chosen));

  // 7. The dialog.
  if (auto form = shell::makeForm("vxrptype_rdf", "vxformsrdf", std::make_shared<OutputTypes>())) form->showModal();

  // 8, 9.
  shell::setSetting("rq_noclose", rt::Value::logical(false));
  // The wizard's output step runs keepOutputChoices itself before it finishes, so keeping the
  // choices here would repeat it.
  if (flag("rq_wizfin")) return;
  const std::string opt = text("ot_opt");
  // "Cancel" drops the choices and "OK" keeps them. Any other ending keeps them too, unless
  // ed_optbtn is "OUTPUT".
  if (opt != "Cancel" && (opt == "OK" || upper(text("ed_optbtn")) != "OUTPUT")) keepChanges();
}

}  // namespace output
