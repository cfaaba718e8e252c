/*
 * Five collections over system tables, each built on vkelinfo: the constructors set the table's
 * alias and the record class, and the load methods hand a field list to loadInfo, which fills the
 * key array. Selecting a row, seeking its record and making the object are left to the base. The
 * record classes olabel and vxschedule copy the fields of the record that is current when their
 * Init runs. Work on requests goes by property and method name, through the small helpers at the
 * top. Deleting a queued run also erases its output file, once the row is gone.
 */
#include "model/syscollections.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/opreference.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"

namespace model {

namespace {

namespace fs = std::filesystem;

// Constructing these objects at start-up registers each class under its text name, and collections
// make their records by such names, so the text given to setObjectClass has to be a registered
// one.
CollectionClass<vorequest> registerRequests("vorequest");
CollectionClass<vojoins> registerJoins("vojoins");
CollectionClass<volabels> registerLabels("volabels");
RecordClass<olabel> registerLabel("olabel");
CollectionClass<vodataitems> registerItems("vodataitems");
CollectionClass<vxschedules> registerSchedules("vxschedules");
RecordClass<vxschedule> registerSchedule("vxschedule");

rt::ObjectRef objectProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v) || v.type() != rt::Type::Object) return nullptr;
  return v.asObject();
}

std::string textProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v) || !v.isText() || v.isNull()) return {};
  return v.asString();
}

// A missing object or an unknown method gives a default value, not an error, so callers can pass
// the result of objectProperty straight in and test only the type of what comes back.
rt::Value call(const rt::ObjectRef& o, std::string_view method, std::vector<rt::Value> args = {}) {
  rt::Value result;
  if (!o || !o->callMethod(method, args, result)) return {};
  return result;
}

// Each field of the current record under its own name, or the name `rename` gives it.
template <class Rename>
void copyFields(sitem& item, rt::WorkArea& area, Rename rename) {
  // Field names reach `rename` in lower case whatever the table holds, so it can compare them with
  // lower-case literals.
  const auto& fields = area.table().fields();
  for (size_t i = 0; i < fields.size(); ++i)
    item.addProperty(rename(i, rt::chars::lower(fields[i].name)), area.get(static_cast<int>(i)));
}

}  // namespace

// ---- requests --------------------------------------------------------------------------------------------

vorequest::vorequest() {
  setAlias("_VXREQS");
  setObjectClass("orequest");
}

rt::Value vorequest::AddItem(std::string_view type) {
  rt::Value made = vkelinfo::AddItem();
  // The base answers with a number when adding is refused and with false when no object could be
  // made; both go back to the caller as they are.
  if (made.type() != rt::Type::Object || !made.asObject()) return made;
  const rt::ObjectRef& request = made.asObject();
  request->setProperty("RequestType", rt::Value::text(std::string(type)));
  // beginsWith counts letter case, so the type is first brought to one form: "CROSS-TAB" and
  // "cross-tab" both become "Cross-tab" and pass the "Cross" test.
  std::string proper = rt::chars::upper(rt::chars::slice(type, 0, 1)) + rt::chars::lower(rt::chars::slice(type, 1));
  if (beginsWith(proper, "Cross")) {
    if (rt::ObjectRef columns = objectProperty(request, "DataItems")) {
      columns->setProperty("TypeAG", rt::Value::text("Count"));
      columns->setProperty("XTabTotalCol", numberValue(1));
      columns->setProperty("XTabTotalRow", numberValue(1));
    }
  }
  if (beginsWith(proper, "Label")) request->setProperty("OutputType", rt::Value::text("Label"));
  return made;
}

int vorequest::load() {
  return loadInfo("rq_name, rq_desc, rq_reqtype, rq_notes", "rq_name");
}

bool vorequest::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  // Caught before the base, whose own AddItem entry would drop the type argument.
  if (isName(name, "AddItem")) {
    result = AddItem(textArg(args, 0));
    return true;
  }
  return vkelinfo::callMethod(name, args, result);
}

// ---- relationships ---------------------------------------------------------------------------------------

vojoins::vojoins() {
  setAlias("_VXJOINS");
  setObjectClass("ojoin");
}

std::string vojoins::GetKey() const {
  return "RTRIM(alias1)+' '+RTRIM(alias2)";
}

int vojoins::load() {
  // Aliases "ORDERS" and "CUST" give the 11-character key "ORDERS CUST", listed with 114 blanks
  // after it. The first, exact pass of seekKey misses such a row, and its second pass, without
  // trailing blanks, finds it.
  return loadInfo("PADR(" + GetKey() + ", 125) AS joinkey");
}

// ---- label stocks ----------------------------------------------------------------------------------------

volabels::volabels() {
  setAlias("LABELS");
  setObjectClass("olabel");
}

int volabels::load() {
  return loadInfo("name", "name");
}

void olabel::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  setAdding(adding);
  if (adding) return;
  // The fields come from whichever work area is selected. SetIndex in the base selects the label
  // table and seeks the record before the object is made.
  rt::WorkArea& area = rt::session().current();
  if (!area.used() || area.eof()) return;
  copyFields(*this, area, [](size_t, std::string field) { return field; });
  // The stock's name is shown and compared as LabelName; every field also keeps its own name (Columns).
  addProperty("LabelName", area.get("name"));
  setRec(area.recno());
}

// ---- data items ------------------------------------------------------------------------------------------

vodataitems::vodataitems() {
  setAlias("_VXITEMS");
  setObjectClass("odataitem");
}

void vodataitems::removefromrequests() {
  rt::ObjectRef item = SelectedItem();
  if (!item) return;
  std::string itemName = textProperty(item, "DataItemName");
  if (trimmedRight(itemName).empty()) itemName = textProperty(item, "rdi_name");
  // Reading UsedCount refills the item's list of the requests that use it.
  rt::Value used;
  if (!item->getProperty("UsedCount", used) || !used.isNumeric()) return;
  // The names are copied out first, so nothing done to the requests below can disturb the list
  // being walked.
  std::vector<std::string> requestNames;
  for (double i = 1; i <= used.asNumber(); ++i) {
    rt::Value n = call(item, "aUsedIn", {numberValue(i)});
    if (n.isText() && !trimmedRight(n.asString()).empty()) requestNames.push_back(n.asString());
  }
  rt::ObjectRef requests = objectProperty(oKelvane(), "Requests");
  for (const std::string& requestName : requestNames) {
    // A text argument makes a vkelinfo collection search its key rows and select the match. A
    // request that cannot be found or made is passed over and the rest are still handled.
    rt::Value found = call(requests, "Items", {rt::Value::text(requestName)});
    if (found.type() != rt::Type::Object || !found.asObject()) continue;
    const rt::ObjectRef& request = found.asObject();
    call(objectProperty(request, "DataItems"), "remove", {rt::Value::text(itemName)});
    if (rt::ObjectRef filters = objectProperty(request, "Filters")) {
      rt::Value count;
      filters->getProperty("Count", count);
      for (double i = count.isNumeric() ? count.asNumber() : 0; i >= 1; --i) {
        rt::Value l = call(filters, "Items", {numberValue(i)});
        if (l.type() != rt::Type::Object || !l.asObject()) continue;
        if (sameName(textProperty(l.asObject(), "DataItemName"), itemName))
          call(filters, "remove", {numberValue(i)});
      }
    }
    call(request, "Update");
  }
}

bool vodataitems::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "DataItemLength")) {
    out = numberValue(DataItemLength);
    return true;
  }
  return vkelinfo::getProperty(name, out);
}

bool vodataitems::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "DataItemLength")) {
    // A value that is not a number is ignored, yet the name still counts as handled, so the base
    // never stores a second property under it.
    if (v.isNumeric() && !v.isNull()) DataItemLength = v.asNumber();
    return true;
  }
  return vkelinfo::setProperty(name, v);
}

bool vodataitems::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "removefromrequests")) {
    removefromrequests();
    result = rt::Value::logical(true);
    return true;
  }
  return vkelinfo::callMethod(name, args, result);
}

// ---- the run queue ---------------------------------------------------------------------------------------

vxschedules::vxschedules() {
  setAlias("VXQUEUE");
  setObjectClass("vxschedule");
}

int vxschedules::load() {
  // The first column has to match what GetKey evaluates to, here the table's first field as in the
  // base, because rows are sought in the table by that column.
  return loadInfo("reqid, request, tposted, cstatus, tupdated", "tposted");
}

int vxschedules::Remove(size_t n) {
  // A row number of 0 or past the end is refused here, so a bad number never deletes the run
  // selected earlier.
  int selected = SetIndex(n);
  if (selected != code::Ok) return selected;
  return Delete();
}

std::string vxschedules::outputFolder() const {
  rt::ObjectRef app = oKelvane();
  // The application's own Preference object comes first, then the selected item of its Preferences
  // collection. With neither, the folder is empty and outputFileInside gives no file to erase.
  rt::ObjectRef set = objectProperty(app, "Preference");
  if (!set)
    if (auto* a = dynamic_cast<vxapplication*>(app.get()); a && a->Preferences())
      set = a->Preferences()->SelectedItem();
  return trimmedRight(textProperty(set, "OutputDirectory"));
}

int vxschedules::Delete() {
  if (GetIndex() < 1 || GetIndex() > Count()) return code::NoIndexKey;
  rt::WorkArea* area = tableArea();
  if (!area) return code::NoIndexKey;
  std::string outputFile;
  {
    KeepSelection keep;
    rt::session().select(area->number());
    // The output name must be read now, since the base Delete removes both the record and this key
    // row. The reference points into the key array and must not outlive this block.
    const KeyRow& row = Info()[GetIndex() - 1];
    if (!row.empty() && seekKey(*area, row[0])) {
      rt::Value v = area->get("outputfile");
      if (v.isText() && !v.isNull()) outputFile = trimmedRight(v.asString());
    }
  }
  // The row goes first: a run whose row cannot be deleted keeps its output.
  int result = vkelinfo::Delete();
  if (result != code::Ok || outputFile.empty()) return result;
  std::string file = outputFileInside(outputFolder(), outputFile);
  // A file that cannot be erased does not change the result, which reports on the row alone.
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
  return result;
}

bool vxschedules::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Remove")) {
    double n = numberArg(args, 0, 0);
    result = numberValue(Remove(n >= 1 ? static_cast<size_t>(n) : 0));
    return true;
  }
  return vkelinfo::callMethod(name, args, result);
}

void vxschedule::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  setAlias("VXQUEUE");
  setAdding(adding);
  // Record number 0 stands until a stored row has been copied, so the object claims no record when
  // the table is not open, is at its end, or a new run is being made.
  setRec(0);
  rt::WorkArea* area = itemArea();
  if (!area) return;
  rt::session().select(area->number());
  // A new run copies nothing and belongs to no record until it is stored.
  if (adding || area->eof()) return;
  copyFields(*this, *area, [](size_t, std::string field) {
    return field == "error" ? std::string("ErrorMsg") : field;
  });
  setRec(area->recno());
}

std::string outputFileInside(std::string_view folderArg, std::string_view nameArg) {
  std::string name = trimmedRight(rt::chars::trim(nameArg));
  std::string folder = trimmedRight(rt::chars::trim(folderArg));
  if (name.empty() || folder.empty()) return {};
  // Names may be stored with either separator; with one form, the tests below see every folder
  // part, so "a\..\b" is split and refused like "a/../b".
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.front() == '/' || (name.size() >= 2 && name[1] == ':')) return {};
  for (const fs::path& part : fs::path(name))
    if (part == "..") return {};
  std::optional<std::string> found = shell::findFile(std::string(folder) + "\\" + name);
  std::optional<std::string> base = shell::findFile(folder);
  if (!found || !base) return {};
  std::error_code ec;
  // canonical needs an existing path and resolves links, so the comparison is between real
  // locations, not spellings.
  fs::path target = fs::canonical(*found, ec);
  if (ec) return {};
  fs::path root = fs::canonical(*base, ec);
  if (ec) return {};
  // Paths are compared part by part, not as text: for the root /data/out, the file /data/output/x
  // differs at "output" and is refused although its text begins the same. The whole root must
  // match and something must follow it, so the folder itself gives nothing, nor does a subfolder.
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (r != root.end() || t == target.end() || !fs::is_regular_file(target, ec)) return {};
  return target.string();
}

}  // namespace model
