// The request object: its properties, creation, loading and the push into the current request values.

#include "model/orequest.h"

#include "model/classes.h"
#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsorts.h"
#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "platform/sendmail.h"

namespace model {

namespace {

RecordClass<orequest> registerRequest("orequest");

using namespace requestvalues;
// The class gives the property no value of its own.
const rt::Value none;

using R = PropertyRule;

}  // namespace

// Guides the constructor, readRow and refresh, so a plain property needs only an entry here. The
// list is built once, on the first call. Two pairs share a field: DetailSummary and HideDetail use
// out_detsum, NumberDetailLines and LineSpacing use out_lines. Entries marked Special are skipped
// by the general loop of readRow and need their own lines there; an empty field name, as for
// ShowCommentsOnFirstPage, keeps the property out of both loops.
const std::vector<RequestProperty>& requestProperties() {
  static const std::vector<RequestProperty> list = {
      {"RequestName", "rq_name", t("REQNAME"), true, true, R::Plain},
      {"Description", "rq_desc", t("Description"), true, true, R::Plain},
      {"Date", "rq_date", rt::Value::date(rt::julianFromYmd(1996, 9, 9)), true, true, R::Plain},
      {"Department", "rq_dept", t("Orlavent"), true, true, R::Plain},
      {"User", "rq_user", t("DEMO"), true, true, R::Plain},
      {"RequestGroup", "rq_group", t(""), true, true, R::Plain},
      {"RequestType", "rq_reqtype", t("Detail"), true, true, R::Special},
      {"Type", "rq_type", t("Rpt"), true, true, R::Special},
      {"View", "rq_view", t(""), true, true, R::Trimmed},
      {"Notes", "rq_notes", t("Enter notes here"), true, true, R::Plain},
      {"Misc", "rq_misc", t(""), true, true, R::Plain},
      {"Filtered", "rq_isfiltr", b(true), true, true, R::Plain},
      {"Grouped", "rq_isgroup", b(false), true, true, R::Plain},
      {"Sorted", "rq_issort", b(false), true, true, R::Plain},
      {"LockDataItems", "rq_lockfld", b(false), true, true, R::Plain},
      {"LockFilters", "rq_lockflt", b(false), true, true, R::Plain},
      {"LockOutput", "rq_lockout", b(false), true, true, R::Plain},
      {"LockSorts", "rq_locksrt", b(false), true, true, R::Plain},
      {"UseTopN", "rq_usetopn", none, true, false, R::Plain},
      {"Percent", "rq_percent", none, true, false, R::Plain},
      {"WithTies", "rq_wthties", none, true, false, R::Plain},
      {"ForcePL", "rq_forcepl", none, true, false, R::Plain},
      {"JoinStyle", "rq_jnstyle", none, true, false, R::Plain},
      {"AdvancedSQL", "rq_advsql", none, true, false, R::Plain},
      {"ModifiedJoins", "rq_modjoin", b(false), true, false, R::Plain},
      {"ShowComments", "rq_snotes", t("NONE"), true, true, R::Special},
      {"ShowCommentsOnFirstPage", "", b(false), true, false, R::Special},
      {"CommentsAlign", "rq_cmtalgn", t("Left"), true, false, R::Special},
      {"MailFormat", "rq_mailfmt", t("M"), true, false, R::Plain},
      {"SMTPServer", "rq_msgsvr", t(""), true, false, R::Plain},
      {"MsgSendTo", "rq_email", none, true, true, R::Plain},
      {"MsgSubject", "rq_msgsubj", none, true, false, R::Plain},
      {"MsgNote", "rq_msgnote", none, true, false, R::Plain},
      {"MsgFromName", "rq_msgfm", none, true, false, R::Plain},
      {"MsgFromEmail", "rq_msgsdr", none, true, false, R::Plain},
      {"MsgLogin", "rq_msgusr", none, true, false, R::Plain},
      {"MsgPassword", "rq_msgpwd", none, true, false, R::Special},
      {"OJ_AllTable1", "oj_1no2", b(false), true, true, R::Plain},
      {"OJ_AllTable2", "oj_2no1", b(false), true, true, R::Plain},
      {"OJ_Lookup", "oj_leftout", t(""), true, true, R::Plain},
      {"TopNRecords", "top_no", n(0), true, true, R::Plain},
      {"TopNKey", "top_srtkey", t(""), true, true, R::Plain},
      {"TopNCalc", "top_srtago", t(""), true, false, R::Plain},
      {"RunBeforeSQL", "out_b4sql", t(""), true, true, R::Plain},
      {"RunAfterSQL", "out_aftsql", t(""), true, true, R::Plain},
      {"RunAfterOutput", "out_aftout", t(""), true, true, R::Plain},
      {"RunBeforeGen", "out_b4gen", t(""), true, false, R::Plain},
      {"ColumnSpacing", "out_colspc", n(1), true, true, R::Plain},
      {"DetailSummary", "out_detsum", t("Detail"), true, true, R::Plain},
      {"HideDetail", "out_detsum", none, true, true, R::Special},
      {"PageEject", "out_eject", n(0), true, true, R::Plain},
      {"OutputFile", "out_file", t(""), true, true, R::Plain},
      {"ExportFieldNames", "out_fldhdr", none, true, false, R::Special},
      {"FitToPage", "out_fit2pg", b(false), true, true, R::Plain},
      {"SQLFilterPlacement", "out_fltb4j", b(false), true, true, R::Plain},
      {"ShowFilters", "out_fltdsp", t("None"), true, true, R::Special},
      {"Layout", "out_frx", t(""), true, true, R::Plain},
      {"Style", "out_gstyle", t("Default (Presentation)"), true, true, R::Special},
      {"LabelType", "out_label", t(""), true, true, R::Plain},
      {"NumberDetailLines", "out_lines", n(1), true, true, R::Special},
      {"LineSpacing", "out_lines", n(0), true, false, R::Special},
      {"HideRepeatedCols", "out_repeat", n(0), true, false, R::Plain},
      {"PrinterStatus", "out_printr", t("Not Defined"), true, true, R::Plain},
      {"SQL", "out_sql", t(""), true, true, R::Plain},
      {"TopMargin", "out_tmargn", n(0), true, true, R::Plain},
      {"OutputType", "out_type", t("Report-Columns"), true, true, R::Plain},
      {"Union", "out_union", t(""), true, true, R::Plain},
      {"UnionDuplicates", "out_udupes", b(false), true, true, R::Plain},
      {"SendTo", "out_sendto", t("Screen"), true, true, R::Plain},
      {"DefaultPrinter", "out_wdftpr", b(true), true, true, R::Plain},
      {"CrossTabWidth", "out_width", n(0), true, true, R::Plain},
      {"PrinterName", "out_wprnam", t(""), true, true, R::Plain},
      {"PaperSize", "out_wpaper", n(0), true, true, R::Special},
      {"Orientation", "out_worien", n(0), true, true, R::Plain},
      {"WInternalCode1", "out_wtag", t(""), true, true, R::Plain},
      {"WInternalCode2", "out_wtag2", t(""), true, true, R::Plain},
      {"PrinterDialog", "out_prndlg", b(true), true, true, R::Plain},
      {"PromptHeader", "out_askhdr", b(false), true, true, R::Plain},
      {"UseVistrel", "out_vsre", none, true, true, R::Plain},
      {"ScreenFont", "out_face", t("Courier New"), true, true, R::CharStyle},
      {"OutputHeight", "out_height", n(0), true, true, R::CharStyle},
      {"BottomMargin", "out_bmargn", n(0), true, true, R::CharStyle},
      {"PaperOffset", "out_offset", n(0), true, true, R::CharStyle},
      {"CompressOutput", "out_cmpres", n(3), true, true, R::CharStyle},
      {"AutoLandscape", "out_lndscp", b(true), true, true, R::Special},
  };
  return list;
}

// Looks the area up by alias on each call instead of keeping a pointer, so a table closed in the
// meantime yields null.
rt::WorkArea* orequest::requestArea() {
  rt::WorkArea* area = rt::session().find(kRequestAlias);
  return area && area->used() ? area : nullptr;
}

// Declares the whole property set up front. An entry without a class default, such as UseTopN,
// starts as logical false.
orequest::orequest() {
  setAlias(kRequestAlias);
  for (const RequestProperty& p : requestProperties())
    addProperty(p.name, p.classDefault.isUndefined() ? b(false) : p.classDefault);
  // The properties from here on have no entry in requestProperties, so the loops of readRow and
  // refresh pass them by. They are filled by makeCollections, loadrequest or the caller.
  addProperty("Platform", t("WINDOWS"));
  addProperty("CustomContent", t(""));
  addProperty("SummaryLabel", t("# of records selected"));
  addProperty("TotalCaption", t("GRAND TOTAL"));
  addProperty("IndentGroups", b(true));
  addProperty("GroupCount", n(0));
  addProperty("ChartPlot", n(1));
  addProperty("ChartCategoryTitle", t(""));
  addProperty("ChartValueTitle", t(""));
  addProperty("ChartExtraTitle", t(""));
  addProperty("ChartLegend", b(true));
  addProperty("ChartTrendLine", n(0));
  for (const char* stat : {"RunCount", "RunTimes"}) addProperty(stat, n(0));
  addProperty("LastRun", rt::Value::dateTime(0));
  addProperty("LastRunTime", n(0));
  for (const char* space : {"PageTotalSpace", "PageUsedSpace", "PageFreeSpace"}) addProperty(space, n(0));
  addProperty("lIgnoreLayoutWarning", b(false));
}

std::string orequest::text(std::string_view property) const {
  return textValue(value(property));
}
// A null or a value that is not numeric counts as 0, so callers cannot tell it from a real 0.
double orequest::number(std::string_view property) const {
  rt::Value v = value(property);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
}
bool orequest::flag(std::string_view property) const {
  return isTrue(value(property));
}
// Goes through the virtual getProperty, so computed properties such as ShowFilters arrive in their
// outward form.
rt::Value orequest::value(std::string_view property) const {
  rt::Value v;
  getProperty(property, v);
  return v;
}

// Decides by the style's name alone, in any letter case: "Default (Presentation)" is no character
// style. The answer picks the paper size field and the extra output values, so Style has to be set
// before this is asked.
bool orequest::characterStyle() const {
  return contains(rt::chars::upper(text("Style")), "CHARACTER");
}

// ---- creation and loading ---------------------------------------------------------------------------------

void orequest::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  if (adding) {
    set("RequestName", t(""));
    // Has to come before loadrequest, which takes its new-request branch by this state.
    setAdding(true);
  }
  loadrequest(app);
  // The values loadnewrequest filled in are cleared again here, so a request made through Init
  // starts with an empty description, not with "Describe this Request".
  if (adding) {
    set("RequestName", t(""));
    set("Description", t(""));
    set("SendTo", t("Screen"));
    set("OutputFile", t(""));
    setAdding(true);
  }
}

// Loads the row the request table stands on, or default values for a new request. The order is
// fixed: the row's fields, then its groups into the current values, then the collections and
// display lists made from those. False means that the table is not open or that the row or a group
// failed; in the second case cErrorMsg holds the reason.
bool orequest::loadrequest(const rt::ObjectRef& app) {
  rt::WorkArea* area = requestArea();
  if (!area) return false;
  if (app) setKelvane(app);
  if (rt::WorkArea* content = rt::session().find(kContentCursor)) rt::session().close(content->number());
  logactivity("Loading Request Started");
  aDataSources.assign(1, std::string());
  DataSourceCount = 0;
  cErrorMsg.clear();
  rt::session().select(area->number());
  // Record 0 stands for no record, for a table positioned past its last row.
  setRec(area->eof() ? 0 : area->recno());
  lSaving = false;
  set("ChartPlot", n(1));
  // The chart properties are reset before either branch, because makeCollections sets them only
  // when the groups bring a chart plot; otherwise the chart of the request loaded before would
  // stay.
  for (const char* title : {"ChartCategoryTitle", "ChartValueTitle", "ChartExtraTitle"}) set(title, t(""));
  set("ChartLegend", b(true));

  if (lAdding()) {
    loadnewrequest();
  } else {
    // A row that cannot be read, or a damaged group, leaves no half-loaded object that passes for one.
    try {
      // Thrown so that an empty position ends in the handler below like any other failed load,
      // with the message set and false returned.
      if (area->eof()) throw rt::Error(5, "Record is out of range.");
      logactivity("Loading request - " + trimmedRight(textValue(area->get("rq_name"))));
      readRow(*area);
      loadedRow_ = area->recno();
      // The digest is taken directly after readRow, so record number and digest describe the same
      // row that the properties came from.
      loadedDigest_ = rowDigest(*area);
      // A table without the memo column yields an empty text, which readGroup then gets like an
      // empty memo.
      auto memo = [&](const char* field) {
        int i = area->table().fieldIndex(field);
        return i < 0 ? std::string() : textValue(area->get(i));
      };
      // The request reads its own groups only: what another request left in the current values
      // (its join lines, its chart) must not pass for this one's.
      // A routine that holds the families as its own privates (the editor) keeps them: the groups land
      // there, never in its callers' values.
      for (const RequestGroup& g : requestGroups()) rt::current().names().emptyLike(std::string(g.family) + "*");
      logactivity("Loading Data Items");
      readGroup(memo("rq_fldvars"));
      logactivity("Loading Sorts");
      readGroup(memo("rq_srtvars"));
      readGroup(memo("rq_calvars"));
      logactivity("Loading Filters");
      readGroup(memo("rq_fltvars"));
      logactivity("Loading Joins");
      readGroup(memo("rq_joins"));
      readGroup(memo("rq_grpvars"));
    } catch (const rt::Error& e) {
      // Only runtime errors end here. The return also skips makeCollections, so no collections are
      // built from groups that were read halfway.
      cErrorMsg = "The request could not be loaded: " + e.message();
      logactivity("Loading Request Failed");
      return false;
    }
    // Needs the groups in the current values, so it must stay after the last readGroup. The
    // display lists follow it.
    makeCollections(false);
    buildDisplayLists();
    runStatistics();
    // Groups are indented unless the stored value is a logical false; a value of another type, or
    // none, counts as true.
    rt::Value indent = groupValue("grp_indent");
    set("IndentGroups", b(indent.type() == rt::Type::Logical ? indent.asLogical() : true));
  }

  bool found = false;
  rt::ObjectRef style = findStyle(text("Style"), &found);
  // When the named style is not in the list, findStyle hands back the first one. Its name is then
  // stored, so that Style and the style object agree again.
  if (!found && style) setStyle(rt::Value::text(trimmedRight(textProperty(style, "StyleName"))));
  updatedatasourcecount();
  getpapersize();
  logactivity("Loading Request Completed");
  // The steps above may have selected another work area; the caller gets the request table
  // selected.
  rt::session().select(area->number());
  return true;
}

// Fills the properties from the row's own fields and leaves the groups alone. The general loop
// covers the plain ones, and the lines after it convert those whose stored form differs. A column
// the table lacks, or in places one of the wrong type, leaves the property as it was.
void orequest::readRow(rt::WorkArea& area) {
  const rt::Table& table = area.table();
  auto field = [&](const char* name, rt::Value& out) {
    int i = table.fieldIndex(name);
    if (i < 0) return false;
    out = area.get(i);
    return true;
  };
  // Unlike the general reader it also refuses a value that is not text, so the string handling
  // below gets real text.
  auto textField = [&](const char* name, std::string& out) {
    rt::Value v;
    if (!field(name, v) || !v.isText()) return false;
    out = v.asString();
    return true;
  };
  rt::Value v;
  for (const RequestProperty& p : requestProperties()) {
    // The field lookup stands last in the condition, so v is filled only for entries that are
    // really taken over.
    if (!p.load || !*p.field || p.rule == R::Special || !field(p.field, v)) continue;
    set(p.name, p.rule == R::Trimmed && v.isText() ? t(trimmedRight(v.asString())) : v);
  }
  std::string s;
  // DetailSummary has already taken the same field as it stands; here it is read as a switch.
  // "Summary" and "NO ZERO" hide the detail lines, while "Detail" shows them.
  if (textField("out_detsum", s)) {
    std::string d = trimmedRight(s);
    set("HideDetail", b(d == "Summary" || d == "NO ZERO"));
  }
  set("ShowCommentsOnFirstPage", b(false));
  // One field carries two properties: "HEADER-1" gives ShowComments "HEADER" and the first-page
  // switch on. Without a dash the whole text is the setting, and the switch keeps the false set
  // just above.
  if (textField("rq_snotes", s)) {
    std::string notes = trimmedRight(s);
    size_t dash = notes.find('-');
    if (dash != std::string::npos) {
      set("ShowCommentsOnFirstPage", b(contains(notes, "-1")));
      notes = notes.substr(0, dash);
    }
    set("ShowComments", t(notes));
  }
  // Goes through setProperty because that turns a stored "Ask at runtime" into the short "Ask".
  if (textField("out_fltdsp", s)) setProperty("ShowFilters", t(trimmedRight(s)));
  // Has to stay ahead of the paper size below, which asks characterStyle and so depends on the
  // style of this row.
  if (field("out_gstyle", v)) setStyle(v);
  if (field("out_lines", v)) setProperty("LineSpacing", v);
  set("Platform", t("WINDOWS"));
  if (textField("rq_reqtype", s)) {
    // Stored types beginning with X, in either letter case, become "Cross-Tab": "XTAB" is first
    // made "Xtab", then matched by its upper-case form.
    std::string type = properCase(trimmedRight(s));
    if (beginsWith(rt::chars::upper(type), "X")) type = "Cross-Tab";
    set("RequestType", t(type));
  }
  // A form request is tied to PDF output whatever rq_type holds, and the current value is set as
  // well, so that both say the same.
  if (text("RequestType") == "Form Fill") {
    set("Type", t("PDF"));
    rt::current().names().assign("rq_type", t("PDF"));
  } else if (field("rq_type", v)) {
    set("Type", v);
  }
  std::string align = "Left";
  // A single letter is expanded, with case and blanks ignored: "c " gives "Center" and "R" gives
  // "Right". Any other text, a blank or a missing column gives "Left".
  if (textField("rq_cmtalgn", s) && !rt::chars::trim(s).empty()) {
    std::string a = rt::chars::upper(rt::chars::trim(s));
    align = a == "C" ? "Center" : a == "R" ? "Right" : "Left";
  }
  set("CommentsAlign", t(align));
  if (field(characterStyle() ? "out_pgsize" : "out_wpaper", v)) set("PaperSize", v);
  // The field is a number, and 3 alone means on; refresh writes the same 3, or 0 for off.
  if (field("out_lndscp", v)) set("AutoLandscape", b(v.isNumeric() && v.asNumber() == 3));
  if (field("out_fldhdr", v)) set("ExportFieldNames", t(isTrue(v) ? "Yes" : "No"));
  // The mail password is kept sealed; an older row's clear value reads as it stands, and one that cannot
  // be opened reads as empty.
  if (field("rq_msgpwd", v)) {
    std::string password;
    // The password text is still empty when opening it throws, and that empty text is then set, so
    // a bad value does not stop the rest of the load.
    try {
      password = plat::mailPassword(trimmedRight(textValue(v)));
    } catch (const std::exception&) {
    }
    set("MsgPassword", t(password));
  }
}

// Builds the request's collections from the current values and publishes each as a property. The
// columns come first, so DataItems is already there when the later collections are initialised
// with this request. The object must be owned by a shared pointer, since shared_from_this throws
// otherwise; the constructor therefore cannot call this.
void orequest::makeCollections(bool newRequest) {
  rt::ObjectRef app = oKelvane();
  rt::ObjectRef self = shared_from_this();
  // Catches runtime errors for one step at a time, so a damaged sort list does not keep the
  // filters or joins from being built. The collection is published even when its step failed.
  auto guarded = [](auto&& step) {
    try {
      step();
    } catch (const rt::Error&) {
      // A collection that cannot be built from what the groups hold stays as far as it got.
    }
  };
  columns_ = std::make_shared<crqstitems>();
  guarded([&] { columns_->Init(app, self); });
  // Init fills the columns from whatever the current values hold, which for a new request belong
  // to another one. They are removed from the end, so the positions of those still waiting do not
  // shift.
  if (newRequest) {
    while (columns_->Count() > 0) columns_->removeAt(columns_->Count());
    // No key of the columns the values came from may stand for a column of the new request.
    columns_->refreshitemsarray();
  }
  set("DataItems", rt::Value::object(columns_));
  rt::Value misc = groupValue("fld_misc");
  set("CustomContent", t(newRequest ? std::string() : textValue(misc)));
  rt::Value label = groupValue("fld_lbltot");
  set("SummaryLabel", t(label.isText() ? label.asString() : "# of records selected"));
  // The chart is taken over as a whole, and only when a numeric plot value exists. Otherwise the
  // defaults set by loadrequest remain.
  if (!newRequest && groupValue("fld_grfPlot").isNumeric() && rt::current().names().exists("fld_grfPlot")) {
    set("ChartPlot", groupValue("fld_grfPlot"));
    set("ChartCategoryTitle", groupValue("fld_grfCTitle"));
    set("ChartValueTitle", groupValue("fld_grfVTitle"));
    set("ChartExtraTitle", groupValue("fld_grfETitle"));
    set("ChartLegend", groupValue("fld_grfLegend"));
    // Tested on its own, so a group that has a chart but no numeric trend value keeps the present
    // setting.
    if (rt::Value trend = groupValue("fld_grfTrend"); trend.isNumeric()) set("ChartTrendLine", trend);
  }

  sorts_ = std::make_shared<crqstsorts>();
  guarded([&] { sorts_->Init(app, self); });
  set("Sorts", rt::Value::object(sorts_));
  // A blank caption is ignored and leaves TotalCaption as it stands.
  if (std::string caption = textValue(groupValue("cal_caption")); !rt::chars::trim(caption).empty())
    set("TotalCaption", t(caption));

  filters_ = std::make_shared<crqstfilter>();
  // Both filter collections are published before either is initialised, so each can already be
  // reached through the request while the other is being filled.
  groupFilters_ = std::make_shared<crqstgfilter>();
  set("Filters", rt::Value::object(filters_));
  set("GroupFilters", rt::Value::object(groupFilters_));
  guarded([&] { filters_->Init(app, self); });
  guarded([&] { groupFilters_->Init(app, self); });

  calcs_ = std::make_shared<crqstcalcs>();
  guarded([&] { calcs_->Init(app, self, kGrandTotals); });
  set("Calculations", rt::Value::object(calcs_));

  joins_ = std::make_shared<crqstjoins>();
  guarded([&] { joins_->Init(app, self); });
  set("Joins", rt::Value::object(joins_));
}

// ---- new requests -----------------------------------------------------------------------------------------

void orequest::loadnewrequest() {
  // Fills a new request with starting values. For most output settings the current request value
  // wins, then the field of the preference set, then a fixed value. Because current values carry
  // over, a new request takes on the printer and layout type used last.
  rt::Names& names = rt::current().names();
  // The variable is created only when it does not exist, so a choice made earlier in the session
  // is kept; otherwise new requests ask for their filter display.
  if (!names.exists("pg_fltdsp")) {
    names.declarePublic("pg_fltdsp");
    names.assign("pg_fltdsp", t("Ask"));
  }
  rt::ObjectRef preference = objectProperty(oKelvane(), "Preference");
  // Without a preference object, or without that property, the answer is an empty text, so the
  // lines below need no check of their own.
  auto pref = [&](const char* name) {
    rt::Value v;
    if (preference && preference->getProperty(name, v)) return v;
    return rt::Value::text("");
  };
  auto current = [&](const char* name, const rt::Value& fallback) { return getvarvalue(name, fallback); };

  for (const char* p : {"OJ_AllTable1", "OJ_AllTable2", "ForcePL", "SQLFilterPlacement", "UseTopN", "Filtered",
                        "FitToPage", "Grouped", "Sorted", "LockDataItems", "LockFilters", "LockOutput", "LockSorts",
                        "PromptHeader", "WithTies"})
    set(p, b(false));
  for (const char* p : {"OJ_Lookup", "SMTPServer", "MsgSendTo", "MsgSubject", "MsgNote", "MsgFromName",
                        "MsgFromEmail", "MsgLogin", "MsgPassword", "RequestGroup", "RunBeforeGen", "RunBeforeSQL",
                        "RunAfterSQL", "RunAfterOutput", "OutputFile", "Layout", "SQL", "RequestName", "TopNKey",
                        "Misc", "View", "Notes", "ScreenFont", "TopNCalc"})
    set(p, t(""));
  set("ShowComments", t("HEADER"));
  set("MailFormat", t("M"));
  set("ExportFieldNames", t("No"));
  set("UseVistrel", b(true));
  set("ColumnSpacing", n(1));
  set("DetailSummary", t("Detail"));
  set("SendTo", t("Screen"));
  // Uses setProperty for the conversion to "Ask", just as the next line uses setStyle to keep the
  // style object in step with the name.
  setProperty("ShowFilters", names.value("pg_fltdsp"));
  setStyle(current("out_gstyle", pref("pf_gstyle")));
  set("LabelType", current("out_label", pref("pf_label")));
  // Sets NumberDetailLines too, since setProperty keeps the two together in this direction.
  setProperty("LineSpacing", current("out_lines", pref("pf_outline")));
  set("PrinterStatus", current("out_printr", pref("pf_userprn")));
  set("TopMargin", current("out_tmargn", n(0)));
  set("OutputType", current("out_type", t("Report-Columns")));
  set("Union", current("out_union", t("")));
  set("UnionDuplicates", current("out_udupes", b(false)));
  set("CrossTabWidth", current("out_width", n(0)));
  set("DefaultPrinter", current("out_wdftpr", pref("pf_prtrdef")));
  set("PrinterName", current("out_wprnam", pref("pf_wprnam")));
  set("PaperSize", current("out_wpaper", pref("pf_wpaper")));
  set("Orientation", current("out_worien", pref("pf_worien")));
  set("WInternalCode1", current("out_wtag", pref("pf_wtag")));
  set("WInternalCode2", current("out_wtag2", pref("pf_wtag2")));
  set("Date", rt::Value::date(rt::julianOf(rt::current().clock().now())));
  set("Department", pref("pf_dept"));
  set("User", pref("pf_user"));
  set("Description", t("Describe this Request"));
  set("PrinterDialog", b(true));
  for (const char* p : {"TopNRecords", "OutputHeight", "BottomMargin", "PaperOffset", "RunCount", "RunTimes"})
    set(p, n(0));
  set("Percent", n(1));
  set("JoinStyle", n(1));
  set("CompressOutput", n(3));
  set("PageEject", n(2));
  set("AdvancedSQL", b(true));
  set("CommentsAlign", t("Left"));
  set("SummaryLabel", t("# of records selected"));
  if (characterStyle()) set("PaperSize", current("out_pgsize", text("PaperSize").empty() ? value("PaperSize") : n(0)));
  // Without a current value the fallback 0 turns the switch off; the test for 3 is the one readRow
  // uses.
  rt::Value landscape = current("out_lndscp", n(0));
  set("AutoLandscape", b(landscape.isNumeric() && landscape.asNumber() == 3));

  makeCollections(true);
  aDataItems.clear();
  // The lists start with one placeholder row, while the data items have none. The third cell of
  // the filter row is empty, so hasruntimeprompts answers false for a new request.
  aSorts = {{"", ""}};
  aFilters = {{"Not Available", "", ""}};
  aGroupCalculations = {{"", ""}};
}

// ---- the push into the current request values -------------------------------------------------------------

rt::Value orequest::refresh() {
  rt::WorkArea* area = requestArea();
  if (!area) return b(false);
  lSaving = false;
  rt::session().select(area->number());
  set("RequestName", t(rt::chars::upper(text("RequestName"))));
  // An empty table has no record 1 to go to, so it is left where it stands.
  if (lAdding() && area->table().recordCount() > 0) area->goTo(1);
  // Runs before the push, so whatever it changes in the properties still reaches the current
  // values.
  verify();

  rt::Names& names = rt::current().names();
  const bool character = characterStyle();
  for (const RequestProperty& p : requestProperties()) {
    if (!p.push || !*p.field) continue;
    // Values marked CharStyle, such as ScreenFont or BottomMargin, go out for character styles
    // only; with another style the current ones stay untouched.
    if (p.rule == R::CharStyle && !character) continue;
    // The general assignment would be wrong for these. HideDetail is a logical and shares
    // out_detsum with DetailSummary, so it would replace the text written there, and AutoLandscape
    // is kept as a number. They are written after the loop.
    if (isName(p.name, "HideDetail") || isName(p.name, "ShowComments") || isName(p.name, "AutoLandscape")) continue;
    rt::Value v;
    // The virtual call matters for ShowFilters: a stored "Ask" goes out as "Ask at runtime", which
    // readRow turns back into "Ask".
    getProperty(p.name, v);
    names.assign(p.field, v);
  }
  // Overwrites the text that DetailSummary put there in the loop. When the switch is off, that
  // text stands.
  if (flag("HideDetail")) names.assign("out_detsum", t("Summary"));
  names.assign("rq_snotes", t(text("ShowComments")));
  if (character) {
    names.assign("out_lndscp", n(flag("AutoLandscape") ? 3 : 0));
    names.assign("out_pgsize", value("PaperSize"));
  }

  // A request without columns skips this step and leaves the groups in the current values as they
  // are.
  if (columns_ && columns_->Count() > 0) buildGroups();
  getpapersize();
  // Leaves grp_key as an array of one empty text and grp_count at 0, whatever was there before.
  rt::Array& key = names.dimension("grp_key", 1);
  key.at(1) = t("");
  names.assign("grp_count", n(0));
  updatedatasourcecount();
  return n(0);
}

// ---- computed properties ----------------------------------------------------------------------------------

std::string orequest::showFilters() const {
  rt::Value v;
  // Reads the stored text straight from DynamicObject. The getProperty of this class answers
  // ShowFilters by calling this method, so using it here would recurse without end.
  DynamicObject::getProperty("ShowFilters", v);
  std::string stored = textValue(v);
  return beginsWith(stored, "Ask") ? "Ask at runtime" : stored;
}

// Keeps the name and the style object together; writing the name alone would leave style_ at the
// old style. With an unknown name the name stays as given while style_ becomes the first style,
// which loadrequest evens out afterwards.
void orequest::setStyle(const rt::Value& name) {
  set("Style", name);
  style_ = findStyle(textValue(name));
}

// Finds a style by name in the application's list and falls back to the first one. The optional
// flag tells a real match from the fallback. Null comes back only when there is no list, it is
// empty, or the list itself yields nothing.
rt::ObjectRef orequest::findStyle(const std::string& name, bool* found) const {
  if (found) *found = false;
  auto styles = std::dynamic_pointer_cast<vkelinfo>(objectProperty(oKelvane(), "Styles"));
  if (!styles || styles->Count() == 0) return nullptr;
  // A local guard that lives until the return, so it spans both calls of Items below.
  KeepSelection keep;
  const auto& info = styles->Info();
  for (size_t i = 0; i < info.size(); ++i) {
    if (!info[i].empty() && sameName(textValue(info[i][0]), name)) {
      if (found) *found = true;
      // The key array counts from 0 and Items from 1, so the match at index 0 is item 1.
      return styles->Items(n(static_cast<double>(i + 1)));
    }
  }
  return styles->Items(n(1));
}

// An existing variable wins even when its value is empty; the fallback serves only for an unknown
// name or an array without elements. For an array the first element stands for the whole.
rt::Value orequest::getvarvalue(std::string_view name, const rt::Value& fallback) const {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return fallback;
  return v->isArray() ? (v->array->items().empty() ? fallback : v->array->items()[0]) : v->value;
}

// Works on the display list, not on the filter collection, so the list has to be up to date. The
// text in the third cell must match exactly, in lower case; shorter rows are passed over.
bool orequest::hasruntimeprompts() const {
  for (const auto& row : aFilters)
    if (row.size() > 2 && row[2] == "ask at runtime") return true;
  return false;
}

// Lets go of the application and the style object only. The collections and the property values
// stay.
void orequest::Destroy() {
  setKelvane(nullptr);
  style_ = nullptr;
}

// Some properties live in C++ members or are computed, so they are answered here before the
// general store is asked. A name added to this chain usually needs its counterpart in setProperty.
bool orequest::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "ShowFilters")) {
    out = t(showFilters());
  } else if (isName(name, "oStyle")) {
    out = objectValue(style_);
  } else if (isName(name, "lSaving")) {
    out = b(lSaving);
  } else if (isName(name, "cErrorMsg")) {
    out = t(cErrorMsg);
  } else if (isName(name, "DataSourceCount")) {
    out = n(DataSourceCount);
  } else {
    return sitem::getProperty(name, out);
  }
  return true;
}

// Converts or spreads a value before storing it. Code that stores the plain value, such as
// setStyle, must not come back through this method, or the two would call each other forever.
bool orequest::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "ShowFilters")) {
    std::string s = textValue(v);
    set("ShowFilters", t(s == "Ask at runtime" ? "Ask" : s));
  } else if (isName(name, "Style")) {
    setStyle(v);
  } else if (isName(name, "LineSpacing")) {
    set("LineSpacing", v);
    set("NumberDetailLines", v);
  } else if (isName(name, "oStyle")) {
    style_ = objectOf(v);
  } else if (isName(name, "lSaving")) {
    lSaving = isTrue(v);
  } else if (isName(name, "cErrorMsg")) {
    cErrorMsg = textValue(v);
  } else if (isName(name, "DataSourceCount")) {
    // A value that is not numeric resets the count to 0 and is not reported as an error.
    DataSourceCount = v.isNumeric() ? v.asNumber() : 0;
  } else {
    return sitem::setProperty(name, v);
  }
  return true;
}

namespace {
// A cell of a display list by row and column (from 1); empty text outside it.
rt::Value listCell(const DisplayList& list, const std::vector<rt::Value>& args) {
  size_t row = static_cast<size_t>(numberArg(args, 0, 1)), col = static_cast<size_t>(numberArg(args, 1, 1));
  // The row is checked before the column, so list[row - 1] is reached only for a row that exists.
  // Rows may differ in length, hence the test against this row's own size.
  if (row < 1 || row > list.size() || col < 1 || col > list[row - 1].size()) return rt::Value::text("");
  return rt::Value::text(list[row - 1][col - 1]);
}
}  // namespace

// Dispatches calls by name. The return value tells whether the name was known, the result what the
// method gave; methods without a value of their own report true. The display lists are reached the
// same way, as calls with row and column, so aFilters(1, 3) reads the third cell of the first row.
bool orequest::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Init")) {
    Init(isTrue(argAt(args, 0)), objectOf(argAt(args, 1)));
    result = b(true);
  } else if (isName(name, "loadrequest")) {
    result = b(loadrequest(objectOf(argAt(args, 0))));
  } else if (isName(name, "loadnewrequest")) {
    loadnewrequest();
    result = b(true);
  } else if (isName(name, "refresh")) {
    result = refresh();
  } else if (isName(name, "verify")) {
    verify();
    result = b(true);
  } else if (isName(name, "hasruntimeprompts")) {
    result = b(hasruntimeprompts());
  } else if (isName(name, "getvarvalue")) {
    result = getvarvalue(textArg(args, 0), argAt(args, 1));
  } else if (isName(name, "getcustomcontent")) {
    result = t(getcustomcontent(textArg(args, 0)));
  } else if (isName(name, "setcustomcontent")) {
    setcustomcontent(textArg(args, 0), textArg(args, 1));
    result = b(true);
  } else if (isName(name, "getpapersize")) {
    getpapersize();
    result = b(true);
  } else if (isName(name, "logactivity")) {
    logactivity(textArg(args, 0));
    result = b(true);
  } else if (isName(name, "verifyjoins")) {
    verifyjoins();
    result = b(true);
  } else if (isName(name, "resetjoins")) {
    resetjoins();
    result = b(true);
  } else if (isName(name, "updatedatasourcecount")) {
    updatedatasourcecount();
    result = b(true);
  } else if (isName(name, "update")) {
    // Passes on a number, while the save methods below give a logical.
    result = n(update());
  } else if (isName(name, "saveitems")) {
    result = b(saveitems());
  } else if (isName(name, "savefilters")) {
    result = b(savefilters());
  } else if (isName(name, "savesorts")) {
    result = b(savesorts());
  } else if (isName(name, "savecalcs")) {
    result = b(savecalcs());
  } else if (isName(name, "savejoins")) {
    result = b(savejoins());
  } else if (isName(name, "Destroy")) {
    Destroy();
    result = b(true);
  } else if (isName(name, "aDataItems")) {
    result = listCell(aDataItems, args);
  } else if (isName(name, "aSorts")) {
    result = listCell(aSorts, args);
  } else if (isName(name, "aFilters")) {
    result = listCell(aFilters, args);
  } else if (isName(name, "aGroupCalculations")) {
    result = listCell(aGroupCalculations, args);
  } else if (isName(name, "aDataSources")) {
    // This list has a single dimension, so it does not use listCell. Positions count from 1, and
    // one outside the list gives an empty text.
    size_t i = static_cast<size_t>(numberArg(args, 0, 1));
    result = t(i >= 1 && i <= aDataSources.size() ? aDataSources[i - 1] : std::string());
  } else {
    return sitem::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
