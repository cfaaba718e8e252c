/*
 * Loads, checks and stores report styles, each one a record of the style table plus up to four
 * sample images kept as rows of the system-object table. The constructor gives every property a
 * starting value, Init lays the current record over them, and readImages adds the images by style
 * name. update checks the properties, has styleRecord pick the record, writes the fields and then
 * hands the images to writeImages, which runs updatesysobj on a second open copy of the table.
 * Image rows are tied to a style by its upper-case name alone, so reading and writing must build
 * that key alike.
 */
#include "model/styles.h"

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/filecase.h"

namespace model {

namespace {

// Nothing refers to this object by name: its constructor does the work, so it must not be removed
// as unused.
RecordClass<ostyle> registerStyle("ostyle");
CollectionClass<vostyles> registerStyles("vostyles");

constexpr const char* kStyleAlias = "_VXSTYLES";
constexpr const char* kSysObjAlias = "VXSYSOBJ";
constexpr const char* kSecondCopy = "UpdSysOb";

// A property and the field it reads and writes.
struct Mapped {
  const char* property;
  // Must be lower case, because Init lowers the table's field name before comparing the two.
  const char* field;
};
// Init goes through this list to read a record, but update names its fields itself, so a new field
// has to be added in both places, and its property in the constructor.
constexpr Mapped kMapped[] = {
    {"StyleName", "style_name"},
    {"DisplayOrder", "displayord"},
    {"DefaultStyle", "windefault"},
    {"Description", "cdesc"},
    {"TitleFont", "titl_face"},
    {"TitleSize", "titl_size"},
    {"TitleStyle", "titl_style"},
    {"PageHeaderFont", "phdr_face"},
    {"PageHeaderSize", "phdr_size"},
    {"PageHeaderStyle", "phdr_style"},
    {"GroupHeaderFont", "ghdr_face"},
    {"GroupHeaderSize", "ghdr_size"},
    {"GroupHeaderStyle", "ghdr_style"},
    {"DetailFont", "detl_face"},
    {"DetailSize", "detl_size"},
    {"DetailStyle", "detl_style"},
    {"GroupFooterFont", "gftr_face"},
    {"GroupFooterSize", "gftr_size"},
    {"GroupFooterStyle", "gftr_style"},
    {"SummaryFont", "summ_face"},
    {"SummarySize", "summ_size"},
    {"SummaryStyle", "summ_style"},
    {"DescriptionFont", "desc_face"},
    {"DescriptionSize", "desc_size"},
    {"DescriptionStyle", "desc_style"},
    {"Box", "box"},
    {"AboveLine", "aboveline"},
    {"Underline", "underline"},
    {"HasLogo", "logo"},
    {"FRXName", "frx3x"},
    {"LbxName", "lbx3x"},
};

// The four sample images: the kind in the system-object table and the property.
struct Image {
  const char* kind;
  const char* property;
};
constexpr Image kImages[] = {
    {"DETAIL-", "DetailImage"}, {"GROUP-", "GroupImage"}, {"LABELS-", "LabelImage"}, {"XTAB-", "XtabImage"}};

// Each name is a prefix that update joins with "Font" and "Size", so "Title" leads to TitleFont
// and TitleSize. The description's font and size are not among them and are therefore not checked.
constexpr const char* kBands[] = {"Title", "PageHeader", "GroupHeader", "Summary", "Detail", "GroupFooter"};

rt::Value t(const char* s) {
  return rt::Value::text(s);
}
std::string trimmed(const rt::Value& v) {
  return v.isText() && !v.isNull() ? std::string(rt::chars::trim(v.asString())) : std::string();
}
// Checks the type as well as the name, so that update writes an optional field only if the table
// has it in the expected form.
bool hasField(rt::WorkArea& area, std::string_view name, char type) {
  int i = area.table().fieldIndex(name);
  return i >= 0 && area.table().fields()[static_cast<size_t>(i)].type == type;
}

// The system-object row of one image of a style: its class and its type, each compared whole.
bool isImageRow(rt::WorkArea& area, const std::string& type) {
  return trimmed(area.get("obj_class")) == kSampleClass && trimmed(area.get("obj_type")) == type;
}

}  // namespace

// ---- one style -------------------------------------------------------------------------------------------

ostyle::ostyle() {
  setAlias(kStyleAlias);
  // These values also serve a loaded style wherever its record has no matching field, and a new
  // style keeps them nearly unchanged. The starting name "New Style" is one that update refuses,
  // so the user has to choose another before saving.
  const std::pair<const char*, rt::Value> starting[] = {
      {"StyleName", t("New Style")},
      {"DisplayOrder", t("C")},
      {"DefaultStyle", rt::Value::logical(false)},
      {"Description", t("A basic report layout")},
      {"TitleFont", t("Arial")},          {"TitleSize", numberValue(8)},       {"TitleStyle", t("B")},
      {"PageHeaderFont", t("Arial")},     {"PageHeaderSize", numberValue(8)},  {"PageHeaderStyle", t("")},
      {"GroupHeaderFont", t("Arial")},    {"GroupHeaderSize", numberValue(8)}, {"GroupHeaderStyle", t("B")},
      {"DetailFont", t("Arial")},         {"DetailSize", numberValue(8)},      {"DetailStyle", t("N")},
      {"GroupFooterFont", t("Arial")},    {"GroupFooterSize", numberValue(8)}, {"GroupFooterStyle", t("B")},
      {"SummaryFont", t("Arial")},        {"SummarySize", numberValue(8)},     {"SummaryStyle", t("B")},
      {"DescriptionFont", t("Arial")},    {"DescriptionSize", numberValue(14)}, {"DescriptionStyle", t("B")},
      {"Box", rt::Value::logical(false)}, {"AboveLine", rt::Value::logical(false)},
      {"Underline", rt::Value::logical(false)}, {"HasLogo", rt::Value::logical(false)},
      {"FRXName", t("")},                 {"LbxName", t("")},
      {"DetailImage", t("")},             {"GroupImage", t("")},               {"LabelImage", t("")},
      {"XtabImage", t("")},
  };
  for (const auto& [name, value] : starting) addProperty(name, value);
}

// Reads the added property directly, without going through getProperty. A missing, null or
// non-text value gives "", which update treats as a blank name or font.
std::string ostyle::textOf(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isText() && !v->isNull() ? v->asString() : std::string();
}
// A size that is missing, null or not a number gives 0, and update then answers with NoSize.
double ostyle::numberOf(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isNumeric() && !v->isNull() ? v->asNumber() : 0;
}

// Unlike the base class, a new style takes nothing from the current record, only the constructor's
// values. The application, flag and record number are set first, so nRec stays 0 when there is no
// record to read.
void ostyle::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  setAdding(adding);
  setRec(0);
  rt::WorkArea& area = rt::session().current();
  if (adding) {
    setProperty("StyleName", t("New Style"));
  } else if (area.used() && !area.eof()) {
    const auto& fields = area.table().fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string field = rt::chars::lower(fields[i].name);
      rt::Value v = area.get(static_cast<int>(i));
      const Mapped* m = nullptr;
      for (const Mapped& c : kMapped)
        if (field == c.field) m = &c;
      // A field outside the list is taken over only if the object already has a property of that
      // name; no new properties are made from the table.
      if (!m) {
        if (hasAddedProperty(field)) setProperty(field, v);
        continue;
      }
      // A blank description in the record leaves the constructor's text in place.
      if (field == "cdesc" && trimmed(v).empty()) continue;
      // These fields lose the blanks on both sides; the other values are passed on as the table
      // gives them.
      bool trimmedText = field == "displayord" || field.ends_with("_face");
      setProperty(m->property, trimmedText ? rt::Value::text(trimmedRight(rt::chars::trimLeft(v.asString()))) : v);
    }
    setRec(area.recno());
  }
  // Has to come last, since the image rows are searched by the StyleName just set.
  readImages();
}

// Looks for one row per image kind: for style "Sales" the detail image is the row of type
// "DETAIL-SALES". A kind without a row sets its property to "", but if the system-object table is
// not open the properties stay as they are.
void ostyle::readImages() {
  rt::WorkArea* sys = rt::session().find(kSysObjAlias);
  if (!sys || !sys->used()) return;
  KeepSelection keep;
  rt::session().select(sys->number());
  // The scan moves the record pointer of a table that others may be using, so its position is
  // noted here and put back at the end. 0 stands for a table at its end, which is not put back.
  uint32_t former = sys->eof() ? 0 : sys->recno();
  std::string name = rt::chars::upper(rt::chars::trim(textOf("StyleName")));
  for (const Image& image : kImages) {
    std::string found;
    for (sys->goTop(); !sys->eof(); sys->skip(1))
      if (!sys->deleted() && isImageRow(*sys, image.kind + name)) {
        found = trimmed(sys->get("obj_memo"));
        break;
      }
    setProperty(image.property, rt::Value::text(found));
  }
  if (former) sys->goTo(former);
}

// Searches by name only when the style has neither a record number nor the adding flag. A style
// with a number keeps its record even when it has been renamed.
rt::WorkArea* ostyle::styleRecord(bool& appended) {
  appended = false;
  rt::WorkArea* area = itemArea();
  if (!area) return nullptr;
  rt::session().select(area->number());
  if (nRec() == 0 && !lAdding()) {
    // The style of this very name: saving "Sales" never writes over "Sales Wide".
    std::string name = trimmedRight(textOf("StyleName"));
    bool found = false;
    for (area->goTop(); !area->eof(); area->skip(1))
      if (!area->deleted() && sameName(area->get("style_name").asString(), name)) {
        found = true;
        break;
      }
    if (found)
      setRec(area->recno());
    else
      setAdding(true);  // no stored style has the name: it is a new one
  }
  // Whatever the search decided has been stored in nRec or the adding flag, and ownRecord acts on
  // these two.
  return ownRecord(appended);
}

// Returns a code instead of true or false. All checks on the properties come before styleRecord,
// because that call may append a record, and a refused style must not leave an empty one behind.
int ostyle::update() {
  if (!itemArea()) return code::FileNotOpen;
  std::string name = std::string(rt::chars::trim(textOf("StyleName")));
  // Compares the beginning in upper case, so "New Style" and "new style 2" are both refused.
  if (name.empty() || beginsWith(rt::chars::upper(name), "NEW STYLE")) return code::NoStyleName;
  for (const char* band : kBands)
    if (rt::chars::trim(textOf(std::string(band) + "Font")).empty()) return code::NoFont;
  for (const char* band : kBands)
    if (numberOf(std::string(band) + "Size") == 0) return code::NoSize;

  bool appended = false;
  rt::WorkArea* area = styleRecord(appended);
  // The same code is returned when the table is open but no record could be had.
  if (!area) return code::FileNotOpen;
  uint32_t rec = nRec();
  auto value = [&](const char* property) {
    const rt::Value* v = findAdded(property);
    return v ? *v : rt::Value::text("");
  };
  auto trimmedValue = [&](const char* property) { return rt::Value::text(std::string(rt::chars::trim(textOf(property)))); };
  // The values are collected first and written together in the try block below, where a failure
  // releases the new record's lock.
  std::vector<std::pair<std::string, rt::Value>> writes;
  auto write = [&](std::string field, rt::Value v) { writes.emplace_back(std::move(field), std::move(v)); };
  write("style_name", rt::Value::text(name));
  write("titl_face", trimmedValue("TitleFont"));
  // A blank template name is not written, so the record keeps the one it has; if that is blank
  // too, the standard names are filled in further down.
  if (!rt::chars::trim(textOf("FRXName")).empty()) write("frx3x", value("FRXName"));
  if (!rt::chars::trim(textOf("LbxName")).empty()) write("lbx3x", value("LbxName"));
  write("titl_size", value("TitleSize"));
  write("titl_style", trimmedValue("TitleStyle"));
  write("displayord", value("DisplayOrder"));
  write("phdr_face", trimmedValue("PageHeaderFont"));
  // Tables without a character field desc_face get none of the three description fields.
  if (hasField(*area, "desc_face", 'C')) {
    write("desc_face", value("DescriptionFont"));
    write("desc_size", value("DescriptionSize"));
    write("desc_style", value("DescriptionStyle"));
  }
  for (auto [field, property] : {std::pair{"box", "Box"}, std::pair{"aboveline", "AboveLine"},
                                 std::pair{"underline", "Underline"}, std::pair{"logo", "HasLogo"}})
    if (hasField(*area, field, 'L')) write(field, value(property));
  write("phdr_size", value("PageHeaderSize"));
  write("phdr_style", value("PageHeaderStyle"));
  // Builds field and property names from the pair: "ghdr" and "GroupHeader" give ghdr_face from
  // GroupHeaderFont, ghdr_size from GroupHeaderSize and ghdr_style from GroupHeaderStyle.
  for (auto [prefix, band] : {std::pair{"ghdr", "GroupHeader"}, std::pair{"gftr", "GroupFooter"},
                              std::pair{"summ", "Summary"}, std::pair{"detl", "Detail"}}) {
    std::string b(band), p(prefix);
    write(p + "_face", rt::Value::text(std::string(rt::chars::trim(textOf(b + "Font")))));
    write(p + "_size", value((b + "Size").c_str()));
    write(p + "_style", value((b + "Style").c_str()));
  }
  write("cdesc", value("Description"));
  write("windefault", value("DefaultStyle"));
  try {
    for (const auto& [field, v] : writes) area->replace(field, v);
    // A style without templates takes the standard ones.
    if (trimmed(area->get("frx3x")).empty()) {
      area->replace("frx3x", t("VXRPTHD3.frx"));
      area->replace("frx2x", t("VXRPTHDR.frx"));
    }
    if (trimmed(area->get("lbx3x")).empty()) {
      area->replace("lbx2x", t("VXLBLFMT.LBX"));
      area->replace("lbx3x", t("VXLBLFM3.lbx"));
    }
    area->replace("windows", rt::Value::logical(true));
    area->replace("sysobjstyl", t("PRESENTATION"));
    area->replace("ver3x", rt::Value::logical(true));
  } catch (...) {
    if (appended) area->unlock(rec);
    throw;
  }
  // The style record is finished and unlocked before the images are touched. If writing the images
  // throws, the style itself is already stored.
  stored(*area, appended);
  writeImages();
  setRec(rec);
  return code::Ok;
}

// The file is looked for under the application's location first, then taken from the table already
// open. With neither, the images are skipped without an error and update still returns Ok.
void ostyle::writeImages() {
  // The system-object file the application object opens, a second time and shared.
  std::string file;
  if (auto* app = dynamic_cast<vxapplication*>(oKelvane().get()))
    file = shell::findFile(app->getvxlocation() + "DBFS\\VXSYSOBJ.DBF").value_or("");
  if (file.empty())
    if (rt::WorkArea* sys = rt::session().find(kSysObjAlias); sys && sys->used()) file = sys->table().path();
  if (file.empty()) return;
  KeepSelection keep;
  rt::Session& s = rt::session();
  rt::UseOptions o;
  // A separate alias gives the copy its own record pointer, so the scans in updatesysobj do not
  // move the one readImages uses.
  o.alias = kSecondCopy;
  o.again = true;
  o.area = 0;
  rt::WorkArea& copy = s.use(file, o);
  // updatesysobj works on whichever table is current, so the copy must be selected before the
  // loop.
  s.select(copy.number());
  try {
    for (const Image& image : kImages) updatesysobj(image.kind, textOf(image.property));
  } catch (...) {
    // The copy is closed on failure too; otherwise its alias would still be in use at the next
    // save.
    s.close(copy.number());
    throw;
  }
  s.close(copy.number());
}

// Finds the row for this kind and the current style name, or appends one. An empty file name
// creates no row, but on an existing row it empties obj_memo, which removes the image from the
// style while the row remains.
void ostyle::updatesysobj(std::string_view kind, std::string_view fileArg) {
  rt::WorkArea& sys = rt::session().current();
  if (!sys.used()) return;
  std::string file(rt::chars::trim(fileArg));
  std::string type = std::string(kind) + rt::chars::upper(rt::chars::trim(textOf("StyleName")));
  bool found = false;
  for (sys.goTop(); !sys.eof(); sys.skip(1))
    if (!sys.deleted() && isImageRow(sys, type)) {
      found = true;
      break;
    }
  if (!found) {
    if (file.empty()) return;
    sys.appendBlank();
    int64_t now = rt::current().clock().now();
    sys.replace({{sys.table().fieldIndex("obj_class"), t(kSampleClass)},
                 {sys.table().fieldIndex("obj_type"), rt::Value::text(type)},
                 {sys.table().fieldIndex("obj_update"), rt::Value::date(rt::julianOf(now))},
                 {sys.table().fieldIndex("obj_win"), rt::Value::logical(true)},
                 {sys.table().fieldIndex("obj_6x"), rt::Value::logical(true)},
                 {sys.table().fieldIndex("obj_file"), rt::Value::text(file)},
                 {sys.table().fieldIndex("obj_desc"), rt::Value::text(textOf("Description"))}});
  }
  // Runs for new and found rows alike, since obj_memo is the field readImages takes the image
  // from.
  sys.replace("obj_memo", rt::Value::text(file));
}

// The "N" is stored before the base class looks the property up, so this same read already returns
// it.
bool ostyle::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "DetailStyle") && rt::chars::trim(textOf("DetailStyle")).empty()) {
    // An empty detail type style reads (and becomes) "N".
    const_cast<ostyle*>(this)->addProperty("DetailStyle", t("N"));
  }
  return sitem::getProperty(name, out);
}

// "Update" answers with the numeric code of update here, where the base class gives a logical
// value. Names not handled here, such as Init and GetValue, go on to the base class.
bool ostyle::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Update")) {
    result = numberValue(update());
  } else if (isName(name, "updatesysobj")) {
    updatesysobj(textArg(args, 0), textArg(args, 1));
    result = rt::Value::logical(true);
  } else {
    return sitem::callMethod(name, args, result);
  }
  return true;
}

// ---- the styles ------------------------------------------------------------------------------------------

vostyles::vostyles() {
  setAlias(kStyleAlias);
  setObjectClass("ostyle");
}

int vostyles::load() {
  // update sets the field windows to true in each record it stores, the same field that is named
  // last in this call.
  return loadInfo("style_name, displayord", "displayord", "windows");
}

}  // namespace model
