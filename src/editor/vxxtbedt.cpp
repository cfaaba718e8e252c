#include "editor/vxxtbedt.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "model/textrules.h"
#include "query/dialect.h"
#include "query/runservices.h"
#include "reqmgr/shortpath.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/charwin.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

using model::beginsWith;
using reqmgr::ManagerState;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

rt::Names& names() { return rt::current().names(); }

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }

// A named value as text ("" unless text); element n of an array.
std::string textOf(std::string_view name, size_t n = 1) {
  const rt::Variable* v = names().find(name);
  if (!v) return {};
  const Value& value = v->isArray() ? (n <= v->array->size() ? v->array->at(n) : Value{}) : n == 1 ? v->value : Value{};
  return value.isText() ? value.asString() : std::string();
}

// Element n of an array named value, made or lengthened when it is too short.
void setElement(std::string_view name, size_t n, const Value& value) {
  rt::Variable* v = names().find(name);
  if (!v || !v->isArray()) {
    if (!v) names().declarePublic(name);
    names().dimension(name, n, 0);
    v = names().find(name);
  }
  if (v->array->size() < n) v->array->redimension(n, 0);
  v->array->at(n) = value;
}

void setList(std::string_view name, const std::vector<Value>& values) {
  rt::Variable* v = names().find(name);
  if (!v) names().declarePublic(name);
  names().dimension(name, values.size(), 0);
  rt::Array& a = names().array(name);
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}

void say(std::string_view key, std::string_view text) {
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(Value::text(std::string(key)));
}

rt::ObjectRef objectOf(const Value& v) {
  return v.type() == rt::Type::Object && !v.isNull() ? v.asObject() : nullptr;
}
rt::ObjectRef namedObject(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() ? objectOf(v->value) : nullptr;
}
Value propertyOf(const rt::ObjectRef& o, std::string_view name) {
  Value v;
  if (o) o->getProperty(name, v);
  return v;
}
Value call(const rt::ObjectRef& o, std::string_view method, const std::vector<Value>& args = {}) {
  Value result;
  if (o) o->callMethod(method, args, result);
  return result;
}

// ---- the data item of an axis ----

// What the procedures read of one data item.
struct Item {
  std::string name, field, type, alias1, alias2, file1, file2, report, sort, picture;
  bool samples = false;
  int pictureWidth = 0;
};

// The data item of that name (upper case, trimmed) in Rpt_Ditem. The table's order and record and the
// selected area are as they were afterwards.
// Walks the dictionary's rows in record order until `visit` answers true; its order, position and the
// selected area are as they were afterwards. False when the dictionary is not open.
bool eachItem(const std::function<bool(rt::WorkArea&)>& visit) {
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items || !items->used()) return false;
  const int selected = s.selected();
  const std::string order = items->order().name();
  const bool reversed = items->reversed(), atEnd = items->eof();
  const uint32_t record = items->recno();
  items->setOrder("");
  for (items->goTop(); !items->eof(); items->skip())
    if (visit(*items)) break;
  items->setOrder(order, reversed);
  if (atEnd) {
    items->goBottom();
    if (!items->eof()) items->skip();
  } else {
    items->goTo(record);
  }
  s.select(selected);
  return true;
}

std::string fieldText(rt::WorkArea& items, const char* field) {
  if (items.table().fieldIndex(field) < 0) return std::string();
  const Value v = items.get(field);
  return v.isText() ? v.asString() : std::string();
}
bool fieldFlag(rt::WorkArea& items, const char* field) {
  if (items.table().fieldIndex(field) < 0) return false;
  const Value flag = items.get(field);
  return flag.type() == rt::Type::Logical && !flag.isNull() && flag.asLogical();
}

std::optional<Item> findItem(std::string_view name) {
  const std::string wanted = upper(trimAll(name));
  std::optional<Item> found;
  if (wanted.empty()) return found;
  eachItem([&](rt::WorkArea& items) {
    auto text = [&](const char* field) { return fieldText(items, field); };
    if (upper(trimAll(text("rdi_name"))) != wanted) return false;
    Item it;
    it.name = trimmed(text("rdi_name")), it.field = trimmed(text("rdi_fldnam"));
    it.type = upper(trimAll(text("rdi_fldtyp")));
    it.alias1 = trimmed(text("rdi_alias1")), it.alias2 = trimmed(text("rdi_alias2"));
    it.file1 = trimmed(text("rdi_file1")), it.file2 = trimmed(text("rdi_file2"));
    it.report = trimmed(text("rdi_rptexp")), it.sort = trimmed(text("rdi_srtexp"));
    it.picture = trimmed(text("rdi_otpict"));
    if (const int f = items.table().fieldIndex("rdi_otpict"); f >= 0)
      it.pictureWidth = items.table().fields()[static_cast<size_t>(f)].width;
    it.samples = fieldFlag(items, "rdi_xtsamp");
    found = it;
    return true;
  });
  return found;
}

// The calculation words the designer's cross-tab band lists while the editor is open; the four that need a
// value item carry the disabled mark "\" when no data item of the current view may be one.
void provideCalculationWords() {
  const std::string view = upper(trimAll(textOf("rq_view")));
  bool valueItems = false;
  eachItem([&](rt::WorkArea& items) {
    // An item whose view list names the view is not in it.
    const bool inView = view.empty() || upper(fieldText(items, "rdi_views")).find(view) == std::string::npos;
    valueItems = inView && fieldFlag(items, "rdi_xtcalc");
    return valueItems;
  });
  names().declarePrivate("gaAgtypes");
  rt::Array& words = names().dimension("gaAgtypes", 5, 0);
  const char* const kWords[] = {"Count", "Sum", "Average", "Minimum", "Maximum"};
  for (size_t i = 0; i < 5; ++i)
    words.at(i + 1) = Value::text(std::string(i > 0 && !valueItems ? "\\" : "") + kWords[i]);
}

// ---- samples ----

struct Sample {
  Value value, order;
};

bool sameValue(const Value& a, const Value& b) {
  return a.type() == b.type() && rt::compareValues(a, b, rt::TextMatch::Exact) == 0;
}

// Adds an alias opened for samples to gaxtbused, which the entry closes when it ends.
void addUsed(const std::string& alias) {
  rt::Variable* v = names().find("gaxtbused");
  if (!v) return;
  if (!v->isArray()) {
    names().dimension("gaxtbused", 1, 0);
    v = names().find("gaxtbused");
    v->array->at(1) = Value::text(alias);
    return;
  }
  rt::Array& a = *v->array;
  if (a.size() == 1 && !(a.at(1).isText() && !trimAll(a.at(1).asString()).empty())) {
    a.at(1) = Value::text(alias);
    return;
  }
  a.redimension(a.size() + 1, 0);
  a.at(a.size()) = Value::text(alias);
}

// Reads the first three distinct non-empty values of the item's report expression in its first table,
// with their sort values. Nothing when a table does not open or an expression gives no value (said
// through the message service, `said` set); fewer than three values when the table has no more. The
// expressions are pure: one that would change anything gives no value. The selected area and the
// table's record stay as they were.
std::vector<Sample> readSamples(const Item& item, bool& said) {
  rt::Session& s = rt::session();
  const int selected = s.selected();
  auto unable = [&] {
    s.select(selected);
    say("Unable to display sample data!", "Unable to display sample data!");
    said = true;
    return std::vector<Sample>{};
  };
  for (const auto& [file, alias] : {std::pair{item.file2, item.alias2}, std::pair{item.file1, item.alias1}}) {
    if (file.empty() || alias.empty() || s.find(alias)) continue;
    bool wasOpen = true;
    std::string failures;
    // The open's own failure is not shown: the one message below says the samples cannot be read.
    shell::UserFileOptions quiet;
    quiet.show = false;
    const bool opened = shell::vxuserfl(file, alias, wasOpen, true, failures, quiet);
    if (!wasOpen && s.find(alias)) addUsed(alias);
    if (!opened) return unable();
  }
  rt::WorkArea* table = item.alias1.empty() ? nullptr : s.find(item.alias1);
  if (!table || !table->used()) return unable();
  const bool atEnd = table->eof();
  const uint32_t record = table->recno();
  s.select(table->number());
  std::vector<Sample> found;
  try {
    const rt::Expr report = rt::Expr::compilePure(item.report);
    std::optional<rt::Expr> sort;
    if (!item.sort.empty()) sort = rt::Expr::compilePure(item.sort);
    table->goTop();
    report.eval();
    if (sort) sort->eval();
    if (table->table().recordCount() > 500) shell::vxmessag(Value::text("Locating Sample Data..."));
    for (; !table->eof() && found.size() < 3; table->skip()) {
      const Value v = report.eval();
      if (v.isNull() || v.isEmptyValue()) continue;
      bool known = false;
      for (const Sample& f : found) known = known || sameValue(f.value, v);
      if (known) continue;
      found.push_back({v, sort ? sort->eval() : Value::number(static_cast<double>(found.size() + 1))});
    }
  } catch (const rt::Error&) {
    found.clear();
    said = true;
  }
  if (atEnd) {
    table->goBottom();
    if (!table->eof()) table->skip();
  } else if (record >= 1 && record <= table->table().recordCount()) {
    table->goTo(record);
  }
  if (said) return unable();
  s.select(selected);
  return found;
}

// The three samples by sort value: the smallest first, the largest third, the other one second.
std::vector<Value> bySortValue(const std::vector<Sample>& samples) {
  auto compare = [&](size_t a, size_t b) {
    return rt::compareValues(samples[a].order, samples[b].order, rt::TextMatch::Exact);
  };
  size_t largest = 2, smallest = 0;
  for (size_t i : {0u, 1u})
    if (compare(i, largest) > 0) largest = i;
  for (size_t i : {1u, 2u})
    if (compare(i, smallest) < 0) smallest = i;
  const size_t middle = 3 - largest - smallest;
  return {samples[smallest].value, samples[middle].value, samples[largest].value};
}

// ---- the entry ----

// The request object the form set edits: a new one for "NEW", else the stored one (none when the
// collection does not hold it).
rt::ObjectRef requestObject() {
  rt::ObjectRef requests = objectOf(propertyOf(namedObject("loVX"), "Requests"));
  if (!beginsWith(upper(trimAll(ManagerState::optbtn())), "NEW"))
    return objectOf(call(requests, "Items", {Value::text(trimmed(textOf("rq_name")))}));
  rt::ObjectRef request = objectOf(call(requests, "AddItem", {Value::text(textOf("rq_reqtype"))}));
  if (!request) return nullptr;
  const std::string view = textOf("rq_view");
  const Value now = propertyOf(request, "View");
  if (!(now.isText() && now.asString() == view)) request->setProperty("View", Value::text(view));
  // The name box starts from the site's prefix (empty unless a site sets one), as for every new request.
  request->setProperty("RequestName", Value::text(shell::textSetting("pg_newreqprefix")));
  request->setProperty("Description", Value::text(""));
  const std::string folder = ManagerState::folder();
  request->setProperty("RequestGroup", Value::text(beginsWith(folder, "Requests") ? std::string() : folder));
  // A new request is owned by the preference set's owner; the lock rules go by it.
  request->setProperty("User", Value::text(shell::textSetting("pf_user")));
  return request;
}

// Closes the data tables opened for samples that are still open.
void closeSampleTables() {
  const rt::Variable* v = names().find("gaxtbused");
  if (!v || !v->isArray()) return;
  rt::Session& s = rt::session();
  for (size_t i = 1; i <= v->array->size(); ++i) {
    const Value& alias = v->array->at(i);
    if (!alias.isText() || trimAll(alias.asString()).empty()) continue;
    if (rt::WorkArea* area = s.find(trimAll(alias.asString())); area && area->used()) s.close(area->number());
  }
}

void runEntry() {
  // 1
  rt::ObjectRef request = requestObject();
  // 2
  rt::ObjectRef window = objectOf(ManagerState::window());
  call(window, "Hide");
  // 3
  shell::ObjectArgs args{request ? Value::object(request) : Value::null(rt::Type::Object), Value::text(""),
                         Value::text(ManagerState::edOptbtn())};
  rt::ObjectRef form;
  bool made = true;
  try {
    form = objectOf(shell::vxnewobj("vxrepset_rdf", Value::text("vxui"), args));
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::ClassNotFound) throw;
    made = false;
  }
  if (!made) query::notAvailable("The workbench");
  if (form) {
    names().assign("loReqForm", Value::object(form));
    call(form, "Show");
    // 4
    if (rt::ObjectRef still = namedObject("loReqForm")) call(still, "Release");
    names().assign("loReqForm", Value::logical(false));
  }
  call(window, "Show");
  // 5
  rt::ObjectRef app = namedObject("loVX");
  call(app, "loadrequests");
  // The current set and user again, so both stay as they are.
  auto current = [&](const char* property, const char* setting) {
    const Value v = propertyOf(app, property);
    const std::string text = v.isText() ? trimmed(v.asString()) : std::string();
    return Value::text(text.empty() ? trimmed(shell::textSetting(setting)) : text);
  };
  call(app, "loadpreference", {current("cVXPref", "pf_name"), current("UserLogon", "pf_user")});
  // 6
  ManagerState::setEdOptbtn("DONE");
}

}  // namespace

void vxxtbedt() {
  auto frame = names().pushFrame();
  for (const char* name : {"gaxtbused", "wasstatusbar", "loReqForm"}) names().declarePrivate(name);
  names().dimension("gaxtbused", 1, 0);
  names().array("gaxtbused").at(1) = Value::text("");
  names().assign("wasstatusbar", Value::text("OFF"));
  provideCalculationWords();
  // 7, on every way out.
  struct Close {
    ~Close() { closeSampleTables(); }
  } close;
  runEntry();
}

bool fnCheckIt() {
  const std::string unset = upper(trimAll(shell::textSetting("lb_xtbchval", "Choose a Value")));
  std::array<std::string, 3> item;
  for (size_t i = 0; i < 3; ++i) item[i] = upper(trimAll(textOf("fld_key", i + 1)));
  auto chosen = [&](size_t i) { return !item[i].empty() && item[i] != unset; };
  const bool count = upper(trimAll(textOf("fld_agtype"))) == "COUNT";
  if (!chosen(0) || !chosen(1) || !(chosen(2) || count)) return false;
  const bool same = item[0] == item[1] || (chosen(2) && (item[2] == item[0] || item[2] == item[1]));
  if (!same) return true;
  say("Row and column contents must b", "Row and column contents must be different data items.");
  return false;
}

bool fnValXtab() {
  const rt::Variable* v = names().find("fld_key");
  if (!v || !v->isArray() || v->array->size() < 2) return false;
  const Value& row = v->array->at(1);
  const Value& column = v->array->at(2);
  if (!row.isText() || !column.isText()) return false;
  return row.asString() != column.asString();
}

bool fnStuffName(int n) {
  if (n < 1) return true;
  const size_t slot = static_cast<size_t>(n);
  const std::optional<Item> item = findItem(textOf("fld_key", slot));
  if (!item) return true;
  setElement("fld_name", slot, Value::text(item->field));
  if (slot <= 2) {
    setElement("srt_name", slot, Value::text(item->field));
    setElement("srt_key", slot, Value::text(item->name));
    setElement("srt_avlkey", slot, Value::text(item->name));
  }
  return true;
}

bool fnUpdateSample(std::string_view axis) {
  const bool rows = upper(trimAll(axis)) == "X";
  const char* target = rows ? "fld_sampx" : "fld_sampy";
  const std::optional<Item> item = findItem(textOf("fld_key", rows ? 1 : 2));
  if (item && item->type == "L") {
    setList(target, {Value::text("Yes"), Value::text("No "), Value::text("   ")});
    return true;
  }
  const bool reads = item && item->samples && query::nativeDialect();
  bool said = false;
  std::vector<Sample> samples;
  if (reads) samples = readSamples(*item, said);
  auto emptyOrder = [&](size_t i) { return samples[i].order.isNull() || samples[i].order.isEmptyValue(); };
  if (samples.size() < 3 || emptyOrder(0) || emptyOrder(1)) {
    if (reads && !said) say("Not enough data to sample...", "Not enough data to sample...");
    if (rows)
      setList(target, {Value::text("1"), Value::text("2"), Value::text("3")});
    else
      setList(target, {Value::text("One  "), Value::text("Two  "), Value::text("Three")});
    return true;
  }
  std::vector<Value> ordered;
  try {
    ordered = bySortValue(samples);
  } catch (const rt::Error&) {  // sort values that do not compare: as they were read
    for (const Sample& s : samples) ordered.push_back(s.value);
  }
  setList(target, ordered);
  shell::vxmessag(Value::text("#RESET"));
  return true;
}

std::string xtb_dspout() {
  const std::string type = trimmed(textOf("out_type"));
  const std::string frx = trimmed(textOf("out_frx"));
  const bool report = beginsWith(type, "Report");
  const bool characters = !shell::fngui(textOf("out_style"), frx);
  std::string out;
  if (report) {
    out = "Report";
    if (!frx.empty()) out += " " + reqmgr::fnshortpath(shell::Addfrxpath(frx), characters ? 23 : 34);
  } else {
    out = trimmed(shell::vxmemloc(type));
  }
  const std::string_view noDestination = "Graph|Data-Array|Data-Cursor";
  if (type.empty() || noDestination.find(type) == std::string_view::npos) {
    const std::string sendTo = trimmed(textOf("out_sendto"));
    std::string word = shell::vxmemloc(sendTo);
    for (size_t at; (at = word.find("...")) != std::string::npos;) word.erase(at, 3);
    out += " to " + word;
    if (beginsWith(sendTo, "Printer")) {
      const std::string printer = trimmed(textOf("out_printr"));
      const std::string current = trimmed(shell::textSetting("lb_curprn", "<Default Printer>"));
      const std::string none = trimmed(shell::textSetting("lb_noprn", "Not Defined"));
      if (!current.empty() && printer == current)
        out += " Default (" + trimmed(shell::textSetting("pf_userprn")) + ")";
      else if (printer.empty() || printer == none)
        out += " Default (" + none + ")";
      else
        out += " " + printer;
    } else if (beginsWith(sendTo, "File")) {
      out += " " + reqmgr::fnshortpath(shell::AddOutPath(trimmed(textOf("out_file"))), 25);
    }
  }
  out += "\n";
  if (report && !characters) {
    out += "Layout Template: " + trimmed(textOf("out_style"));
    if (shell::flagSetting("out_fit2pg")) out += ", Fit to Page";
  }
  std::string programs;
  for (const char* name : {"out_b4sql", "out_aftsql", "out_aftout"}) {
    const std::string program = trimmed(textOf(name));
    if (!program.empty()) programs += (programs.empty() ? "" : ", ") + program;
  }
  if (!programs.empty()) out += " => " + programs;
  return out;
}

void fnStatbar(std::string_view state) {
  const bool wanted = upper(trimAll(state)) == "ON";
  if (upper(trimAll(textOf("wasstatusbar"))) != "ON") return;
  rt::Host& host = rt::current().host();
  if (host.hasStatusBar() != wanted) host.showStatusBar(wanted);
}

namespace crosstab {
double ScreenWidth(std::string_view text) {
  const rt::Font courier{"Courier", 9, ""};
  const rt::Font window;
  rt::Runtime& run = rt::current();
  const int average = run.hasHost() ? run.host().averageCharWidth(window) : rt::fixedTableAverageCharWidth(window);
  const int width = run.hasHost() ? run.host().textWidth(text, courier) : rt::fixedTableTextWidth(text, courier);
  return average > 0 ? static_cast<double>(width) / average : 0;
}
}  // namespace crosstab

std::string Trim2Size(std::string_view text, double size) {
  std::string out(text);
  while (!out.empty() && crosstab::ScreenWidth(out) > size)
    out.erase(shell::text::byteOffsetOf(out, shell::text::charCount(out) - 1));
  return out;
}

std::string sample_pict(std::string_view name) {
  const std::optional<Item> item = findItem(name);
  if (!item) return {};
  if (!item->picture.empty()) return item->picture;
  return std::string(static_cast<size_t>(std::max(0, item->pictureWidth)), 'X');
}

void fnPopList(const rt::Array& list, rt::Value& chosen, int row, int column, std::string_view title) {
  shell::vxpoplst(list, chosen, row, column, title);
}

namespace {
const rt::FunctionRegistrar registerFunctions{{"VXXTBEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                                                 vxxtbedt();
                                                 return Value::logical(true);
                                               }}};
}  // namespace

}  // namespace editor
