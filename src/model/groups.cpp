/*
 * Turns records of the folder table into folder objects and back, and lists them as rows behind a
 * root row that no record holds. loadgroups builds the rows, SetIndex turns a row into an object
 * by searching the table for its key, Init fills a folder from the current record, and update
 * writes it back. A new folder goes from AddItem through parentgroup_assign, which settles its
 * parent, level and order, to update. Both classes work on the one area open under the shared
 * alias, so the searches here move its record pointer.
 */
#include "model/groups.h"

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/session/session.h"

namespace model {

namespace {

RecordClass<ogroup> registerFolder("ogroup");
CollectionClass<vogroups> registerFolders("vogroups");

constexpr const char* kFolderAlias = "_VXGRPS";

std::string fieldText(rt::WorkArea& area, std::string_view field) {
  rt::Value v = area.get(field);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
double fieldNumber(rt::WorkArea& area, std::string_view field) {
  rt::Value v = area.get(field);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
}

rt::WorkArea* folderArea() {
  rt::WorkArea* area = rt::session().find(kFolderAlias);
  return area && area->used() ? area : nullptr;
}

// Puts a table back on a record (its first one when there was none) when it lives.
class KeepPosition {
 public:
  // Record 0 stands for a table at its end, which the destructor turns into a move to the first
  // record.
  explicit KeepPosition(rt::WorkArea& area) : area_(area), rec_(area.eof() ? 0 : area.recno()) {}
  ~KeepPosition() {
    if (rec_ > 0 && rec_ <= area_.table().recordCount())
      area_.goTo(rec_);
    else
      area_.goTop();
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  rt::WorkArea& area_;
  uint32_t rec_;
};

}  // namespace

// ---- one folder ------------------------------------------------------------------------------------------

ogroup::ogroup() {
  setAlias(kFolderAlias);
}

// Walks the folder table from the top and takes the first undeleted folder of that name, so with
// duplicate names the table's current order decides. Level and order come from the parent's
// record: a parent with grp_level 1 and grp_sibord 3 gives GroupLevel 2 and Order 4. ParentKey,
// GroupLevel and Order are overwritten on both outcomes, so a caller with its own values must set
// them afterwards.
void ogroup::parentgroup_assign(std::string_view nameArg) {
  std::string name = trimmedRight(nameArg);
  bool found = false;
  if (rt::WorkArea* area = folderArea(); area && !name.empty()) {
    // Destruction runs in reverse: position first puts the folder table back on its record, then
    // keep selects the caller's area.
    KeepSelection keep;
    rt::session().select(area->number());
    KeepPosition position(*area);
    // The parent is the folder of that very name: "Sales" is never "Sales 2004".
    for (area->goTop(); !area->eof(); area->skip(1)) {
      if (area->deleted() || !sameName(fieldText(*area, "grp_child"), name)) continue;
      ParentKey = fieldText(*area, "grp_ckey");
      GroupLevel = fieldNumber(*area, "grp_level") + 1;
      Order = fieldNumber(*area, "grp_sibord") + 1;
      found = true;
      break;
    }
  }
  if (found) {
    ParentGroup = name;
    return;
  }
  ParentGroup = kRootFolderName;
  ParentKey = kRootFolder;
  GroupLevel = 0;
  Order = 0;
}

void ogroup::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  setAdding(adding);
  setRec(0);
  rt::WorkArea* area = folderArea();
  if (adding || !area || area->eof()) {
    GroupName = "New Group";
    parentgroup_assign(kRootFolderName);
    GroupKey.clear();
    ParentKey = kRootFolder;
    GroupLevel = Order = 0;
    return;
  }
  uint32_t rec = area->recno();
  GroupName = fieldText(*area, "grp_child");
  // This call also sets ParentKey, GroupLevel and Order by looking the parent up by name; the
  // stored fields read below then replace them, so it has to come first.
  parentgroup_assign(fieldText(*area, "grp_name"));
  area->goTo(rec);
  ParentKey = fieldText(*area, "grp_nkey");
  GroupLevel = fieldNumber(*area, "grp_level");
  Order = fieldNumber(*area, "grp_sibord");
  GroupKey = fieldText(*area, "grp_ckey");
  setRec(rec);
}

int ogroup::update() {
  if (ReadOnly) return code::RootReadOnly;
  rt::WorkArea* area = folderArea();
  if (!area) return code::FileNotOpen;
  std::string name = trimmedRight(GroupName);
  if (name.empty() || beginsWith(rt::chars::upper(name), "NEW GROUP")) return code::NoFolderName;
  // Only a blank key is filled: children point at this key through grp_nkey, so a stored folder
  // must keep the one it has.
  if (trimmedRight(GroupKey).empty()) GroupKey = "K" + rt::Expr::compile("SYS(3)").eval().asString();
  bool appended = false;
  rt::WorkArea* own = ownRecord(appended);
  if (!own) return code::FileNotOpen;
  uint32_t rec = nRec() > 0 ? nRec() : own->recno();
  try {
    own->replace({{own->table().fieldIndex("grp_name"), rt::Value::text(ParentGroup)},
                  {own->table().fieldIndex("grp_child"), rt::Value::text(GroupName)},
                  {own->table().fieldIndex("grp_nkey"), rt::Value::text(ParentKey)},
                  {own->table().fieldIndex("grp_level"), numberValue(GroupLevel)},
                  {own->table().fieldIndex("grp_ckey"), rt::Value::text(GroupKey)},
                  {own->table().fieldIndex("grp_sibord"), numberValue(Order)}});
  } catch (...) {
    if (appended) own->unlock(rec);
    throw;
  }
  stored(*own, appended);
  setRec(rec);
  // Direct children follow a rename.
  std::string key = trimmedRight(GroupKey);
  // Children are found by key, not by name, so the children of another folder with the same name
  // stay untouched. Only grp_name changes; deeper levels carry another parent key and need no
  // update. The rec test keeps the folder's own record out.
  for (own->goTop(); !own->eof(); own->skip(1))
    if (!own->deleted() && trimmedRight(fieldText(*own, "grp_nkey")) == key && own->recno() != rec)
      own->replace("grp_name", rt::Value::text(GroupName));
  own->goTo(rec);
  return code::Ok;
}

bool ogroup::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "GroupName"))
    out = rt::Value::text(GroupName);
  else if (isName(name, "ParentGroup"))
    out = rt::Value::text(ParentGroup);
  else if (isName(name, "ParentKey"))
    out = rt::Value::text(ParentKey);
  else if (isName(name, "GroupKey"))
    out = rt::Value::text(GroupKey);
  else if (isName(name, "GroupLevel"))
    out = numberValue(GroupLevel);
  else if (isName(name, "Order"))
    out = numberValue(Order);
  else if (isName(name, "ReadOnly"))
    out = rt::Value::logical(ReadOnly);
  else
    return sitem::getProperty(name, out);
  return true;
}

// A value of the wrong type is taken as empty text, 0 or false, not refused. ParentGroup runs the
// parent lookup, which overwrites ParentKey, GroupLevel and Order, so set those after it.
bool ogroup::setProperty(std::string_view name, const rt::Value& v) {
  auto text = [&] { return v.isText() && !v.isNull() ? v.asString() : std::string(); };
  auto number = [&] { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0.0; };
  if (isName(name, "GroupName"))
    GroupName = text();
  else if (isName(name, "ParentGroup"))
    parentgroup_assign(text());
  else if (isName(name, "ParentKey"))
    ParentKey = text();
  else if (isName(name, "GroupKey"))
    GroupKey = text();
  else if (isName(name, "GroupLevel"))
    GroupLevel = number();
  else if (isName(name, "Order"))
    Order = number();
  else if (isName(name, "ReadOnly"))
    ReadOnly = v.type() == rt::Type::Logical && v.asLogical();
  else
    return sitem::setProperty(name, v);
  return true;
}

bool ogroup::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Update")) {
    result = numberValue(update());
    return true;
  }
  if (isName(name, "parentgroup_assign")) {
    parentgroup_assign(textArg(args, 0));
    result = rt::Value::logical(true);
    return true;
  }
  return sitem::callMethod(name, args, result);
}

// ---- the folders -----------------------------------------------------------------------------------------

vogroups::vogroups() {
  setAlias(kFolderAlias);
  setObjectClass("ogroup");
}

std::string vogroups::GetKey() const {
  return tableArea() ? "grp_ckey" : "";
}

int vogroups::loadgroups() {
  int n = loadInfo("grp_ckey, grp_child, grp_ckey, grp_sibord, grp_nkey", "grp_level, grp_sibord");
  std::vector<KeyRow> rows;
  // The root row has the same five columns as the loadInfo list; column 0 must be the key, as
  // SetIndex searches by it.
  rows.push_back({rt::Value::text(kRootFolder), rt::Value::text(kRootFolderName), rt::Value::text(kRootFolder),
                  numberValue(0), rt::Value::text("")});
  for (const KeyRow& r : Info()) rows.push_back(r);
  setInfo(std::move(rows));
  SetIndex(1);
  return n + 1;
}

int vogroups::SetIndex(size_t n) {
  if (n < 1 || n > Count()) return code::InvalidIndex;
  rt::WorkArea* area = tableArea();
  if (!area) return code::NoIndexKey;
  if (n <= cache().size() && cache()[n - 1]) {
    setSelection(n, cache()[n - 1]);
    return code::Ok;
  }
  KeepSelection keep;
  rt::session().select(area->number());
  const KeyRow& row = Info()[n - 1];
  std::string key = !row.empty() && row[0].isText() ? row[0].asString() : std::string();
  // selectHere runs with the table standing on the matching record; keep restores only the
  // selected area, not this position.
  for (area->goTop(); !area->eof(); area->skip(1)) {
    if (area->deleted() || fieldText(*area, "grp_ckey") != key) continue;
    selectHere(n);
    return code::Ok;
  }
  // The root, or a folder gone since the load: a new read-only root each time, never cached.
  auto root = std::make_shared<ogroup>();
  root->setKelvane(oKelvane());
  root->GroupName = kRootFolder;
  root->GroupKey = kRootFolder;
  root->ReadOnly = true;
  root->parentgroup_assign(kRootFolder);
  // parentgroup_assign sets ParentKey as well, so the root's own key goes in last.
  root->ParentKey = kRootFolder;
  setSelection(n, root);
  return code::Ok;
}

void vogroups::Remove(size_t n) {
  // 0 means the folder already selected; a row number out of range ends here, before anything is
  // deleted.
  if (n > 0 && SetIndex(n) != code::Ok) return;
  Delete();
}

rt::Value vogroups::AddItem(std::string_view name, std::string_view parent) {
  // The base call has to be qualified: the class's own AddItem() calls this overload, so going
  // through it would recurse without end.
  rt::Value made = vkelinfo::AddItem();
  auto folder = made.type() == rt::Type::Object ? std::dynamic_pointer_cast<ogroup>(made.asObject()) : nullptr;
  if (!folder) return made;
  folder->setAdding(true);
  folder->GroupName = std::string(name);
  folder->parentgroup_assign(parent);
  return made;
}

int vogroups::quickadd(std::string_view name, std::string_view parent) {
  rt::Value made = AddItem(name, parent);
  auto folder = made.type() == rt::Type::Object ? std::dynamic_pointer_cast<ogroup>(made.asObject()) : nullptr;
  return folder ? folder->update() : code::NoAdds;
}

bool vogroups::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "loadgroups")) {
    result = numberValue(loadgroups());
  } else if (isName(name, "AddItem")) {
    result = AddItem(textArg(args, 0), textArg(args, 1));
  } else if (isName(name, "quickadd")) {
    result = numberValue(quickadd(textArg(args, 0), textArg(args, 1)));
  } else if (isName(name, "Remove")) {
    // Anything below 1 becomes 0 before the cast, since converting a negative double to size_t is
    // undefined; 0 then means the selected folder, and 2.9 means row 2.
    double n = numberArg(args, 0, 0);
    Remove(n >= 1 ? static_cast<size_t>(n) : 0);
    result = rt::Value::logical(true);
  } else if (isName(name, "SetIndex")) {
    double n = numberArg(args, 0, 0);
    result = numberValue(SetIndex(n >= 1 ? static_cast<size_t>(n) : 0));
  } else {
    return vkelinfo::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
