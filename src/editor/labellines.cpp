/*
 * Runs one visit to the Label Fields dialog, from the request's stored arrays to working cursors
 * and back. vxlblfld sets private values, fills the sources, the entries and the list of available
 * items, shows the form and, if the outcome allows it, has writeBack turn the entries into arrays
 * again. The entries cursor is the shared state: the display functions, the filter of available
 * items and writeBack all read it, so it must stay open until the write-back is done. Helpers that
 * look at Rpt_Ditem or the entries take care not to disturb the position the dialog stands on.
 */
#include "editor/labellines.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "editor/dataitems.h"
#include "editor/edtbutton.h"
#include "editor/fieldrules.h"
#include "editor/labelsheet.h"
#include "editor/itemfilter.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "query/runservices.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/table/dbf.h"
#include "shell/forms.h"
#include "shell/shellprocs.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;
using shell::text::padRight;

// Item keys are stored padded to this width. The relation built in makeEntries pads to the same 28
// characters in its own text, so the two must change together.
constexpr size_t kKeyWidth = 28;
constexpr size_t kListLength = 254;
constexpr size_t kSampleLines = 20;
constexpr const char* kMissingItem = "(Can't find data item!)";
constexpr const char* kSourcesWork = "VX_LblTmp";

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
// An entry whose key begins with a quotation mark is fixed text; any other key is the name of a
// data item.
bool isText(std::string_view key) { return trimmed(key).starts_with('"'); }
// Reads a line number kept as a number or as text, so 7 and "07" both give 7. A null or logical
// value gives 0, which makeEntries raises to 1.
int lineOf(const Value& v) {
  if (v.isNumeric() && !v.isNull()) return static_cast<int>(v.asNumber());
  if (v.isText()) return std::atoi(trimmed(v.asString()).c_str());
  return 0;
}

rt::Names& names() { return rt::current().names(); }
void setValue(const char* name, Value v) { names().assign(name, std::move(v)); }

// A value of the request written back: made public when no editing holds it, so that it outlives the
// dialog's own values.
void keep(const std::string& name) {
  if (!names().exists(name)) names().declarePublic(name);
}

// The module's values, private to one visit.
constexpr const char* kDialogValues[] = {
    "lbl_title", "lbl_asrc",   "lbl_nsrc",  "lbl_csrc",   "lbl_lines",  "lbl_aline",  "lbl_sample",
    "lbl_nline", "lbl_fill",   "lbl_indent", "fd_cnt",    "ot_label",   "lbl_fmt",    "lbl_avlpos",
    "lbl_change", "lbl_ok",    "lbl_readonly", "sav_hpos", "sav_vpos",   "sav_height", "sav_width",
    "sav_lblrght"};

using Entry = LabelEntry;

// The entries of the cursor in line order, then in the order they were added. Read without moving the
// cursor, which the dialog stands on.
std::vector<Entry> entries(rt::WorkArea& sel) {
  std::vector<Entry> out;
  rt::Table& table = sel.table();
  const int key = table.fieldIndex("sel_key"), line = table.fieldIndex("sel_line"), name = table.fieldIndex("sel_name");
  for (uint32_t r = 1; r <= table.recordCount(); ++r) {
    const char* rec = table.record(r, false);
    if (rt::Table::deleted(rec)) continue;
    // Only the blanks at the end of the key are cut here; those in front stay. The record number
    // goes along as the entry's second value.
    out.push_back({lineOf(table.get(rec, line)), r, std::string(rt::chars::trimRight(textOf(table.get(rec, key)))),
                   trimmed(textOf(table.get(rec, name)))});
  }
  // The sort must be stable: entries of one line print side by side, and their record order is the
  // order on the label.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.line < b.line; });
  return out;
}

std::vector<Entry> entriesOn(int line) {
  std::vector<Entry> out;
  rt::WorkArea* sel = rt::session().find(kLabelEntries);
  if (!sel || !sel->used()) return out;
  for (Entry& e : entries(*sel))
    if (e.line == line) out.push_back(std::move(e));
  return out;
}

// ---- the sources ----

struct Source {
  std::string alias, description;
};

// Each alias of the items that pass the data-item table's filter and the program's item expression,
// once, described by the relationship table.
std::vector<Source> sources() {
  std::vector<Source> out;
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items || !items->used()) return out;
  {
    DataItems keep;  // puts the row and the selected area back
    s.select(items->number());
    ItemFilter program(shell::textSetting("pg_ditmfltexpr"));
    for (items->goTop(); !items->eof(); items->skip()) {
      const std::string alias = trimmed(textOf(items->get("rdi_alias1")));
      if (alias.empty() || !program.passes()) continue;
      // Aliases that differ only in case count as one, and the first spelling stays. The alias
      // also serves as the description until a join supplies a better one.
      if (std::none_of(out.begin(), out.end(), [&](const Source& o) { return upper(o.alias) == upper(alias); }))
        out.push_back({alias, alias});
    }
  }
  rt::WorkArea* joins = s.find("Rpt_Join");
  if (!joins || !joins->used()) return out;
  // Zero stands for a cursor at its end, where there is no row to go back to.
  const uint32_t at = joins->eof() ? 0 : joins->recno();
  // Each source takes the first description that is not blank from either side of the joins. One
  // found where the alias is the second table wins over one where it is the first, and with
  // neither the alias remains.
  for (Source& src : out) {
    std::string first, second;
    for (uint32_t r = 1; r <= joins->table().recordCount(); ++r) {
      joins->goTo(r);
      if (joins->deleted()) continue;
      if (first.empty() && upper(trimmed(textOf(joins->get("alias1")))) == upper(src.alias))
        first = trimmed(textOf(joins->get("alias1desc")));
      if (second.empty() && upper(trimmed(textOf(joins->get("alias2")))) == upper(src.alias))
        second = trimmed(textOf(joins->get("alias2desc")));
    }
    if (!second.empty())
      src.description = second;
    else if (!first.empty())
      src.description = first;
  }
  if (at) joins->goTo(at);
  return out;
}

// VX_LblTmp with the sources, and VX_LblSrc with its distinct rows in the order of the description.
void makeSources() {
  rt::Session& s = rt::session();
  rt::WorkArea& tmp = s.createCursor(kSourcesWork, {{"srcdesc", 'C', 50}, {"srcalias", 'C', 48}, {"srcsort", 'C', 50}});
  for (const Source& src : sources()) {
    // Text is cut to the column's 50 characters, and srcsort holds it in capitals so that the list
    // is ordered without regard to case.
    const std::string description(rt::chars::slice(src.description, 0, 50));
    tmp.appendBlank();
    tmp.replace({{0, Value::text(description)},
                 {1, Value::text(std::string(rt::chars::slice(src.alias, 0, 48)))},
                 {2, Value::text(upper(description))}});
  }
  rt::Sql::execute(std::string("SELECT DISTINCT * FROM ") + kSourcesWork + " ORDER BY srcsort INTO CURSOR " +
                   kLabelSources);
}

// ---- the entries ----

// VX_LblSel with the stored entries; answers the highest line that holds one.
int makeEntries(RequestValues& v) {
  rt::Session& s = rt::session();
  rt::WorkArea& sel =
      s.createCursor(kLabelEntries, {{"sel_key", 'C', 80}, {"sel_srtprf", 'C', 8}, {"sel_line", 'N', 2}, {"sel_name", 'C', 40}});
  int highest = 0;
  // A negative stored count is taken as 0, which gives an empty cursor.
  const size_t count = static_cast<size_t>(std::max(0.0, v.number("fld_cnt")));
  for (size_t i = 1; i <= count; ++i) {
    const std::string key(rt::chars::trimRight(textOf(v.element("fld_key", i))));
    // Blank slots are passed over, so the cursor can hold fewer rows than fld_cnt says.
    if (trimmed(key).empty()) continue;
    // The column sel_line has two digits, so a stored 0 becomes 1 and a stored 120 becomes 99.
    const int line = std::clamp(lineOf(v.element("fld_line", i)), 1, 99);
    std::string prefix;
    // Fixed text has no item row and keeps an empty prefix. The DataItems object lives only in
    // this block, so the item table's row and the selected area are back before the entry is
    // added.
    if (!isText(key)) {
      DataItems items;
      if (items.findName(key)) prefix = items.text("rdi_srtprf");
    }
    sel.appendBlank();
    sel.replace({{0, Value::text(key)},
                 {1, Value::text(prefix)},
                 {2, Value::number(line)},
                 {3, Value::text(trimmed(textOf(v.element("fld_name", i))))}});
    highest = std::max(highest, line);
  }
  rt::IndexOnOptions byLine;
  byLine.tag = "sel_line";
  rt::indexOn(sel, "STR(sel_line,2)", byLine);
  rt::IndexOnOptions byKey;
  byKey.tag = "sel_key";
  rt::indexOn(sel, "UPPER(sel_key)", byKey);
  if (rt::WorkArea* items = s.find("Rpt_Ditem"); items && items->used()) {
    // The relation looks the entry's key up in the item table's current order, so that order has
    // to be the one by name. vxlblfld notes the former order beforehand and restores it on
    // leaving.
    rt::setOrder(*items, "rdi_name");
    sel.setRelation(rt::Computed::fromText("PADR(UPPER(sel_key),28)"), items->number());
  }
  sel.goTop();
  return highest;
}

// Whether the cursor of entries holds an item of that name.
bool onLabel(std::string_view name) {
  rt::WorkArea* sel = rt::session().find(kLabelEntries);
  if (!sel || !sel->used()) return false;
  // Read without moving the cursor, which the dialog stands on.
  const std::string wanted = upper(trimmed(name));
  rt::Table& table = sel->table();
  const int key = table.fieldIndex("sel_key");
  for (uint32_t r = 1; r <= table.recordCount(); ++r) {
    const char* rec = table.record(r, false);
    if (!rt::Table::deleted(rec) && upper(trimmed(textOf(table.get(rec, key)))) == wanted) return true;
  }
  return false;
}

// VX_LblAvl: the data-item table again, limited to what may still go on the label.
void openAvailable() {
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items || !items->used()) return;
  rt::UseOptions o;
  o.alias = kLabelAvailable;
  // A second opening of the same table has its own order, filter and record, so the list can be
  // limited without touching Rpt_Ditem.
  o.again = true;
  o.area = 0;
  const int former = s.selected();
  rt::WorkArea& avl = s.use(items->table().path(), o);
  // Opening the table may change the selected area, so the former one is selected again.
  s.select(former);
  rt::setOrder(avl, "rdi_srtprf");
  const rt::Condition itemFilter = items->filter();
  // This text only describes the filter; its last part is plain words and could not be evaluated.
  // The function passed along with it decides, so a change to one has to be made in the other too.
  std::string text = "rdi_filter <> 'O' AND !INLIST(rdi_fldtyp, 'G', 'M') AND (m.lbl_nsrc = 1 OR "
                     "UPPER(ALLTRIM(rdi_alias1)) == UPPER(ALLTRIM(m.lbl_csrc))) AND the item is not on the label";
  if (itemFilter) text = "(" + itemFilter.text + ") AND " + text;
  avl.setFilter(rt::Condition{text, [&avl, itemFilter] {
                                // Tested for each row whenever the filter is applied, with the
                                // values of that moment: a new source in lbl_nsrc and lbl_csrc or
                                // a new entry takes effect without setting the filter again. The
                                // walk through all entries comes last, as the most costly test.
                                if (itemFilter && !itemFilter.test()) return false;
                                if (upper(trimmed(textOf(avl.get("rdi_filter")))) == "O") return false;
                                const std::string type = upper(trimmed(textOf(avl.get("rdi_fldtyp"))));
                                if (type == "G" || type == "M") return false;
                                // Source 1 is "All Data Items", and the alias is compared only for
                                // the others.
                                if (shell::numberSetting("lbl_nsrc", 1) != 1 &&
                                    upper(trimmed(textOf(avl.get("rdi_alias1")))) !=
                                        upper(trimmed(shell::textSetting("lbl_csrc"))))
                                  return false;
                                return !onLabel(textOf(avl.get("rdi_name")));
                              }});
  avl.goTop();
}

// ---- the write-back ----

bool writeBack(RequestValues& v, const std::function<bool()>& entriesWritten) {
  rt::WorkArea* sel = rt::session().find(kLabelEntries);
  if (!sel) return false;
  // A copy in label order, taken before any of the request's values change.
  const std::vector<Entry> all = entries(*sel);
  std::vector<Value> keys, lines, agops, fieldNames, rpt;
  for (const Entry& e : all) {
    // An item key such as CNAME is filled with blanks to 28 characters. Fixed text is only trimmed
    // outside its quotation marks, since padding would make it longer than what was entered.
    keys.push_back(Value::text(isText(e.key) ? trimmed(e.key) : padRight(trimmed(e.key), kKeyWidth)));
    lines.push_back(Value::number(e.line));
    agops.push_back(Value::text(""));
    fieldNames.push_back(Value::text(isText(e.key) ? std::string() : e.name));
    rpt.push_back(Value::logical(true));
  }
  // The arrays get one element even for an empty label, while fld_cnt becomes 0. makeEntries goes
  // by the count and so never reads that element.
  if (all.empty()) {
    keys.push_back(Value::logical(false)), lines.push_back(Value::logical(false));
    agops.push_back(Value::text("")), fieldNames.push_back(Value::text("")), rpt.push_back(Value::logical(true));
  }
  for (const char* name : {"fld_cnt", "fld_key", "fld_line", "fld_agop", "fld_name", "fld_rpt", "fld_lblals",
                           "fld_indent", "out_label", "out_type", "out_frx", "ed_change", RequestValues::kFilesToDelete})
    keep(name);
  v.setNumber("fld_cnt", static_cast<double>(all.size()));
  v.setArray("fld_key", keys);
  v.setArray("fld_line", lines);
  v.setArray("fld_agop", agops);
  v.setArray("fld_name", fieldNames);
  v.setArray("fld_rpt", rpt);
  // The callback runs when the arrays and the count are stored but the label format is not. If it
  // answers false, the function ends here: the arrays keep their new values, and ed_change is not
  // set.
  if (entriesWritten && !entriesWritten()) return false;
  v.setText("fld_lblals", trimmed(shell::textSetting("lbl_csrc", "All")));
  v.setNumber("fld_indent", std::max(0.0, shell::numberSetting("lbl_indent")));
  const std::string format = trimmed(shell::textSetting("ot_label"));
  // out_label and out_type are both taken from the one format, so they agree with each other.
  v.setText("out_label", format);
  v.setText("out_type", "Labels-" + trimmed(shell::fnLblPrompt(format)));
  askAboutCustomLayout();
  askToEditStoredSql();
  v.setFlag("ed_change", true);
  fld_sortkeys();
  return true;
}

bool readOnly(const RequestValues& v) {
  // A request that is flagged as new or has no name yet counts as fresh, and partLocked takes that
  // into account along with the lock and the user.
  const bool fresh = v.flag("ed_new") || trimmed(v.text("rq_name")).empty();
  return model::partLocked(v.flag("rq_lockfld"), v.text("rq_user"), fresh);
}

std::string requestTitle(const RequestValues& v) {
  // The request SALES described as "Monthly sales" gives " Data Items for Request SALES - Monthly
  // sales " when lb_request is not set. A missing name reads "Untitled", and an empty description
  // drops the dash.
  const std::string name = trimmed(v.text("rq_name"));
  const std::string description = trimmed(v.text("rq_desc"));
  std::string title = " Data Items for " + shell::textSetting("lb_request", "Request") + " " +
                      (name.empty() ? std::string("Untitled") : name);
  if (!description.empty()) title += " - " + description;
  return title + " ";
}

}  // namespace

// The work has three parts: note what will be disturbed, prepare the values and show the form,
// then restore and perhaps store. Errors in the middle part are caught, so the last part runs in
// either case.
void vxlblfld() {
  RequestValues v;
  rt::Session& s = rt::session();
  // The private values last as long as this frame. writeBack reads several of them, so it has to
  // be called before the function returns.
  auto frame = names().pushFrame();
  for (const char* name : kDialogValues) names().declarePrivate(name);
  for (const char* name : {"sav_hpos", "sav_vpos", "sav_height", "sav_width", "sav_lblrght"})
    setValue(name, Value::number(0));
  shell::setSetting("lnMenuCur", Value::number(2));
  // Kept for the exit, where a different value shows that the dialog was left for another page.
  const std::string verb = upper(trimmed(reqmgr::ManagerState::edOptbtn()));
  const bool locked = readOnly(v);

  // 1
  setValue("lbl_title", Value::text(requestTitle(v)));
  const int former = s.selected();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  const std::string itemOrder = items && items->used() ? items->order().name() : std::string();
  // Zero means that there is no row to return to, because the table is closed or at its end.
  const uint32_t itemRow = items && items->used() && !items->eof() ? items->recno() : 0;
  LabelTable labels;
  const std::string labelOrder = labels.area() ? labels.area()->order().name() : std::string();

  // Cursors of a visit that did not end are closed first.
  for (const char* alias : {kLabelEntries, kSourcesWork, kLabelSources, kLabelAvailable})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  try {
    // 2
    makeSources();
    std::vector<Value> list{Value::text("All Data Items")};
    rt::WorkArea& src = s.byAlias(kLabelSources);
    const std::string stored = upper(trimmed(v.text("fld_lblals")));
    size_t row = 0, chosen = 0;
    std::string alias = "All";
    for (src.goTop(); !src.eof(); src.skip()) {
      ++row;
      list.push_back(Value::text(trimmed(textOf(src.get("srcdesc")))));
      const std::string a = trimmed(textOf(src.get("srcalias")));
      // Only the first match counts. With no stored alias, or one that is no longer among the
      // sources, chosen stays 0 and the alias stays "All".
      if (!chosen && !stored.empty() && upper(a) == stored) chosen = row, alias = a;
    }
    v.setArray("lbl_asrc", list);
    // The added "All Data Items" moves every source down by one: the third source is number 4, and
    // no choice is number 1.
    setValue("lbl_nsrc", Value::number(static_cast<double>(chosen + 1)));
    setValue("lbl_csrc", Value::text(alias));

    // 3, 4
    const int highest = makeEntries(v);
    const std::string format = trimmed(v.text("out_label"));
    const int lines = vxdsplbl(format);
    setValue("lbl_lines", Value::number(lines));
    // A hundred pairs of a dot and a blank, 200 characters in all, follow each line's entries on
    // the screen.
    const std::string fill = [] {
      std::string f;
      for (int i = 0; i < 100; ++i) f += ". ";
      return f;
    }();
    setValue("lbl_fill", Value::text(fill));
    // Each line starts as filler only. fnDspline reads lbl_fill and writes into lbl_sample, so
    // both must exist before the loop below.
    v.fillArray("lbl_aline", static_cast<size_t>(lines), Value::text(fill));
    v.fillArray("lbl_sample", std::min(static_cast<size_t>(lines), kSampleLines), Value::text(""));
    for (int line = 1; line <= std::min(highest, lines); ++line)
      names().array("lbl_aline").at(static_cast<size_t>(line)) = Value::text(fnDspline(line));
    setValue("lbl_nline", Value::number(1));

    // 5
    openAvailable();
    setValue("lbl_avlpos", Value::number(1));
    // The form's outcome is read from these two after it closes. Starting with no answer and no
    // change means that nothing is stored if the form leaves them alone.
    setValue("lbl_ok", Value::text(""));
    setValue("lbl_change", Value::logical(false));
    setValue("lbl_readonly", Value::logical(locked));
    setValue("fd_cnt", Value::number(std::max(0.0, v.number("fld_cnt"))));
    setValue("lbl_indent", Value::number(std::max(0.0, v.number("fld_indent"))));
    setValue("ot_label", Value::text(format));
    if (labels.area()) rt::setOrder(*labels.area(), "name");
    setValue("lbl_fmt", Value::text(trimmed(shell::fnLblPrompt(format))));

    // 6
    if (rt::WorkArea* avl = s.find(kLabelAvailable)) s.select(avl->number());
    shell::ObjectArgs none;
    if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxlblfld_rdf", "vxformsrdf", none))
      form->showModal();
    else
      query::notAvailable("The Label Fields window");
  } catch (const rt::Error& e) {
    // Clearing lbl_change keeps a failed visit from being written back, even if something had been
    // changed before the error.
    tellStop(e.message());
    setValue("lbl_change", Value::logical(false));
  }

  // The exit.
  shell::setSetting("rq_noclose", Value::logical(false));
  // Only the list of available items goes now. The entries stay open because writeBack still needs
  // them.
  if (rt::WorkArea* avl = s.find(kLabelAvailable)) s.close(avl->number());
  if (items && items->used()) {
    // An empty name means that the table had no order before the visit, which is restored as such.
    if (itemOrder.empty())
      items->setOrder({});
    else
      rt::setOrder(*items, itemOrder);
    if (itemRow) items->goTo(itemRow);
  }
  const std::string ok = trimmed(shell::textSetting("lbl_ok"));
  const bool leftTowardsPage = upper(trimmed(reqmgr::ManagerState::edOptbtn())) != verb;
  // Storing needs a change, a request that is not locked, and rq_wizfin off. Beyond that either OK
  // was chosen or the page was left for another one; "Cancel" stops it even then.
  if (!shell::flagSetting("rq_wizfin") && !locked && shell::flagSetting("lbl_change") && ok != "Cancel" &&
      (ok == "OK" || leftTowardsPage))
    writeBack(v, {});
  if (labels.area()) {
    if (labelOrder.empty())
      labels.area()->setOrder({});
    else
      rt::setOrder(*labels.area(), labelOrder);
  }
  for (const char* alias : {kLabelEntries, kSourcesWork, kLabelSources})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  // The area selected on entry is chosen last, after the closing above.
  s.select(former);
}

std::vector<LabelEntry> labelEntries() {
  rt::WorkArea* sel = rt::session().find(kLabelEntries);
  return sel && sel->used() ? entries(*sel) : std::vector<LabelEntry>{};
}

// Stores the entries without the tests for a lock, a change or Cancel; those stand in vxlblfld, so
// a caller has to decide beforehand whether to store.
bool writeLabelLines(const std::function<bool()>& entriesWritten) {
  RequestValues v;
  return writeBack(v, entriesWritten);
}

// Builds the text of one line and, as a side effect, stores its sample in lbl_sample. After a
// change to a line's entries it has to be called again for both to follow.
std::string fnDspline(int line) {
  const std::string fill = shell::textSetting("lbl_fill");
  rt::Names& n = names();
  // The sample array can be shorter than the label, as it holds at most 20 lines. For a line
  // outside it the list is still returned and the sample is dropped.
  const bool hasSample = n.exists("lbl_sample") && n.find("lbl_sample")->isArray() && line >= 1 &&
                         static_cast<size_t>(line) <= n.array("lbl_sample").size();
  std::string list, sample;
  const int former = rt::session().selected();
  // The entries are copies, so the look-ups in the loop cannot disturb the walk through them.
  for (const Entry& e : entriesOn(line)) {
    const std::string shown = shell::Stripquotes(e.key);
    // Nothing is put between entries: CNAME followed by CITY reads CNAMECITY, unless a text entry
    // stands between them.
    list += shown;
    if (isText(e.key)) {
      sample += shown;
      continue;
    }
    DataItems items;
    // An item that is gone from the table still shows its name in the list, while the sample
    // carries the message in its place.
    sample += items.findName(trimmed(e.key)) ? items.text("rdi_sample") : std::string(kMissingItem);
  }
  rt::session().select(former);
  if (hasSample) n.array("lbl_sample").at(static_cast<size_t>(line)) = Value::text(sample);
  // The filler is cut, not the entries, as long as these fit: 10 characters give 210 in all, while
  // 60 would give 260 and are cut to 254.
  return std::string(rt::chars::slice(list + fill, 0, kListLength));
}

bool TextlastonLine(int line) {
  const std::vector<Entry> on = entriesOn(line);
  // A line without entries also answers true, the same as one that ends in fixed text.
  return on.empty() || isText(on.back().key);
}

namespace {

// Registered to take no arguments. The answer is true whether or not the visit stored anything.
const rt::FunctionRegistrar registerModule{{"VXLBLFLD", 0, 0, [](std::vector<rt::CallArg>&) {
  vxlblfld();
  return Value::logical(true);
}}};

}  // namespace

}  // namespace editor
