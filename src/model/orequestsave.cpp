// Verifying the request object, building its saved value groups and writing its row.

#include <cstdio>
#include <map>

#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsorts.h"
#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/netuse.h"
#include "platform/sendmail.h"

namespace model {

namespace {

using namespace requestvalues;
rt::Names& names() {
  return rt::current().names();
}
// Makes a saved array of these elements (one false element for none).
void putArray(std::string_view name, const std::vector<rt::Value>& values) {
  // Element numbers start at 1 in the saved array and at 0 in the vector, so values[0] lands in
  // a.at(1). The size is raised to 1 for an empty vector, which gives the false element a place.
  rt::Array& a = names().dimension(name, std::max<size_t>(values.size(), 1));
  if (values.empty()) a.at(1) = b(false);
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}
std::string upper(std::string_view s) {
  return rt::chars::upper(s);
}
const RequestProperty* described(std::string_view name) {
  for (const RequestProperty& p : requestProperties())
    if (isName(p.name, name)) return &p;
  return nullptr;
}
// Logical false stands in both for a name that is not described and for one whose described
// default is undefined. The caller gets false whatever kind of value it was checking for.
rt::Value classDefault(std::string_view name) {
  const RequestProperty* p = described(name);
  return p && !p->classDefault.isUndefined() ? p->classDefault : b(false);
}

}  // namespace

// The first rule that matches decides, so the order of the tests matters. "Report-Columns" gives
// "Rpt" from the first table, "Data-Cursor" gives "DBF" from the second, and a type that no rule
// matches gives an empty string.
std::string shortOutputType(std::string_view outputType) {
  const std::string_view o = outputType;
  struct Prefix {
    const char* start;
    const char* type;
  };
  if (beginsWith(o, "Browse")) return "Brw";
  // This looks anywhere in the text and runs before the prefix tables, so a type that starts with
  // "Graph" but also contains "Excel Chart" gives "XLS" and not "Grf".
  if (contains(o, "Excel Chart")) return "XLS";
  static const Prefix kPrefixes[] = {{"Graph", "Grf"},
                                     {"Report", "Rpt"},
                                     {"Labels", "Lab"}};
  for (const Prefix& p : kPrefixes)
    if (beginsWith(o, p.start)) return p.type;
  if (beginsWith(o, "Spreadsheet")) {
    // Up to three characters after the first parenthesis become the type: "Spreadsheet (XLSX)"
    // gives "XLS". Without a parenthesis the result is empty.
    size_t open = o.find('(');
    return open == std::string_view::npos ? std::string() : std::string(rt::chars::slice(o.substr(open + 1), 0, 3));
  }
  // No entry here is the start of another, so their order is free. Two spellings of the same
  // delimited format share one code, as the two "ASC" rows and the two "CDL" rows show.
  static const Prefix kLater[] = {{"Mail Merge-WordPerfect 5.x", "MMW"},
                                  {"Mail Merge-Microsoft Word", "DOC"},
                                  {"Mail Merge-Generic", "MMG"},
                                  {"Mail Merge-Custom", "MMC"},
                                  {"ASCII-SDF", "SDF"},
                                  {"ASCII-Std. Delimited", "ASC"},
                                  {"ASCII-DELIMITED (Standard)", "ASC"},
                                  {"ASCII-Custom Delimited", "CDL"},
                                  {"ASCII-DELIMITED (Custom)", "CDL"},
                                  {"Data-DBF", "DBF"},
                                  {"Data-Cursor", "DBF"},
                                  {"Data-Array", "Ary"}};
  for (const Prefix& p : kLater)
    if (beginsWith(o, p.start)) return p.type;
  return {};
}

// ---- verify -----------------------------------------------------------------------------------------------

void orequest::verify() {
  // Each listed property is read, tested and, if it fails, overwritten with its class default. A
  // good value is left untouched, so running verify again does not disturb it.
  auto kind = [&](std::initializer_list<const char*> props, auto test) {
    for (const char* p : props)
      if (!test(value(p))) set(p, classDefault(p));
  };
  // The three tests also reject a null of the right type, so a null logical, text or number is
  // replaced by the default just as a value of the wrong type is.
  auto isLogical = [](const rt::Value& v) { return v.type() == rt::Type::Logical && !v.isNull(); };
  auto isText = [](const rt::Value& v) { return v.isText() && !v.isNull(); };
  auto isNumber = [](const rt::Value& v) { return v.isNumeric() && !v.isNull(); };
  kind({"OJ_AllTable1", "OJ_AllTable2", "FitToPage", "SQLFilterPlacement", "UnionDuplicates", "LockDataItems",
        "LockFilters", "LockOutput", "LockSorts", "PromptHeader"},
       isLogical);
  // A user or department of the wrong kind takes the report set's, not the class's sample values.
  rt::ObjectRef preference = objectProperty(oKelvane(), "Preference");
  for (auto [prop, field] : {std::pair{"User", "pf_user"}, std::pair{"Department", "pf_dept"}})
    if (!isText(value(prop))) {
      // The preference value is used only if the object exists, has the field and holds non-null
      // text. Otherwise the property becomes empty text.
      rt::Value v;
      set(prop, preference && preference->getProperty(field, v) && isText(v) ? v : t(""));
    }
  kind({"OJ_Lookup", "RunBeforeSQL", "RunAfterSQL", "RunAfterOutput", "OutputFile", "Layout", "Style", "LabelType",
        "PrinterStatus", "SQL", "Union", "PrinterName", "WInternalCode1", "WInternalCode2", "Description", "TopNKey",
        "Misc", "View", "Notes"},
       isText);
  kind({"ColumnSpacing", "PageEject", "NumberDetailLines", "TopMargin", "CrossTabWidth", "PaperSize", "Orientation",
        "TopNRecords"},
       isNumber);

  // Only the start is checked, so a longer text that begins with either word is kept as it stands.
  const std::string detail = text("DetailSummary");
  if (!beginsWith(detail, "Detail") && !beginsWith(detail, "Summary")) set("DetailSummary", t("Detail"));

  rt::Value stored;
  // The qualified call reads the stored value from the base class directly, without going through
  // an override in orequest.
  DynamicObject::getProperty("ShowFilters", stored);
  std::string shown = textValue(stored);
  // Only the first letter is raised and the rest is kept, so "ask" becomes "Ask" and passes the
  // test below. An empty or unknown text ends as "All".
  if (!shown.empty()) shown = upper(rt::chars::slice(shown, 0, 1)) + std::string(rt::chars::slice(shown, 1));
  if (!beginsWith(shown, "None") && !beginsWith(shown, "Ask") && !beginsWith(shown, "All")) shown = "All";
  set("ShowFilters", t(shown));

  // Any spelling is reduced to one fixed word: "xlsx file" becomes "XLS" and "printer 2" becomes
  // "Printer". Neither loop stops at a match, but no two starts can fit the same text, so at most
  // one assignment happens. With no match the target is "Screen".
  const std::string sendTo = upper(text("SendTo"));
  std::string sent = "Screen";
  for (const char* three : {"XLS", "DOC", "HTM", "XML", "RTF", "TIF", "ODS", "ODT"})
    if (beginsWith(sendTo, three)) sent = three;
  for (auto [start, word] : {std::pair{"SCREEN", "Screen"}, std::pair{"PDF", "PDF"}, std::pair{"PRINTER", "Printer"},
                             std::pair{"FILE", "File..."}})
    if (beginsWith(sendTo, start)) sent = word;
  set("SendTo", t(sent));

  // An output type must start with a known word or contain "CHART" anywhere. This correction has
  // to come before Type is set further down, because Type is derived from the corrected
  // OutputType.
  const std::string output = upper(text("OutputType"));
  bool known = contains(output, "EXCEL CHART") || contains(output, "CHART");
  for (const char* start : {"BROWSE", "GRAPH", "REPORT", "LABELS", "SPREADSHEET", "MAIL MERGE", "ASCII", "XML",
                            "DATA", "OTHER", "FORM"})
    known = known || beginsWith(output, start);
  if (!isText(value("OutputType")) || !known) set("OutputType", t("Report-Columns"));

  if (value("Date").type() != rt::Type::Date)
    set("Date", rt::Value::date(rt::julianOf(rt::current().clock().now())));

  // The request type is normalised like SendTo, so "X-Tab by region" becomes "Cross-Tab" and an
  // unknown text becomes "Detail". The local copy in normal is used again below to decide Sorted.
  const std::string type = upper(text("RequestType"));
  std::string normal = "Detail";
  for (auto [start, word] : {std::pair{"DETAIL", "Detail"}, std::pair{"SUMMARY", "Summary"},
                             std::pair{"CROSS", "Cross-Tab"}, std::pair{"X-TAB", "Cross-Tab"},
                             std::pair{"LABELS", "Labels"}, std::pair{"FORM FILL", "Form Fill"}})
    if (beginsWith(type, start)) normal = word;
  set("RequestType", t(normal));
  set("Type", t(shortOutputType(text("OutputType"))));

  set("Filtered", b(filters_ && filters_->Count() >= 1));
  // Grouped is only ever raised here: with one group calculation or none it keeps its earlier
  // value. Filtered, above, is set both ways on each call.
  if (aGroupCalculations.size() > 1) set("Grouped", b(true));
  // Sorted is left alone when there are no sorts. With sorts it becomes true, except for a cross
  // tab, which is marked unsorted even though it has them.
  if (sorts_ && sorts_->Count() >= 1) set("Sorted", b(!beginsWith(normal, "Cross")));

  // These properties are checked for the character style alone. PaperSize, so far only required to
  // be a number, must here also lie from 1 to 5, so 0 or 6 goes back to the class default.
  if (characterStyle()) {
    kind({"BottomMargin", "PaperOffset", "OutputHeight", "CompressOutput"}, isNumber);
    kind({"ScreenFont"}, isText);
    const double paper = number("PaperSize");
    if (!isNumber(value("PaperSize")) || paper < 1 || paper > 5) set("PaperSize", classDefault("PaperSize"));
    kind({"AutoLandscape"}, isLogical);
  }
}

// ---- the groups -------------------------------------------------------------------------------------------

void orequest::keepGroup(const char* family, const char* field) {
  // The group is captured only while a save is running; at other times the names are filled and
  // nothing is recorded. The capture goes by name prefix, so a save method has to assign its names
  // before it calls this. A second call for the same column replaces the first.
  if (lSaving) pending_[field] = names().saveGroup(std::string(family) + "*");
}

// Turns the columns into parallel fld_ arrays plus single fld_ values, then captures them as one
// group. Both refusals come before any fld_ name is touched. They append to cErrorMsg, so the
// caller has to clear it beforehand.
bool orequest::saveitems() {
  crqstitems& cols = *columns_;
  const size_t count = cols.Count();
  const std::string requestType = text("RequestType");
  // The short "X" start is accepted as well, because buildGroups comes here without verify having
  // normalised the request type.
  const bool crossTab = beginsWith(requestType, "Cross") || beginsWith(requestType, "X");
  // A position past the last column gives an empty caption, so the checks below can ask about
  // slots that may not exist.
  auto caption = [&](size_t i) { return i <= count ? trimmedRight(cols.column(i)->text("Caption")) : std::string(); };
  if (crossTab) {
    // An unset slot, in any letter case: a Remove in the workbench writes "'Select Row item'".
    auto unset = [&](size_t i) {
      const std::string c = rt::chars::upper(caption(i));
      return c == "CHOOSE A VALUE" || c == "'SELECT ROW ITEM'" || c == "'SELECT COLUMN ITEM'";
    };
    // The first two columns are the row and column items of a cross tab. A slot that still shows
    // its placeholder caption counts as missing, even though a column object is there.
    if (count < 2 || unset(1) || unset(2)) {
      cErrorMsg += "A cross tab must have at least two data items.";
      return false;
    }
    // Any calculation but a count needs a third item to work on. With two columns, or a third with
    // an empty caption, a TypeAG of "Sum" is refused while "Count" passes.
    if ((count == 2 || (count == 3 && caption(3).empty())) && trimmedRight(cols.TypeAG) != "Count") {
      cErrorMsg += "You must select a data item for a non-count calculation.";
      return false;
    }
  }
  // The widths are summed up in the loop below, so they must start from zero or each further save
  // would add to the last one.
  cols.TotalWidth = cols.TotalWidth2 = 0;
  names().assign("fld_misc", t(text("CustomContent")));

  // Values are gathered under their array name. Every pass of the loop appends exactly one element
  // to each array, even if it is just empty text, so element i of every array describes column i.
  // A new array has to keep to this.
  std::map<std::string, std::vector<rt::Value>> arrays;
  const bool label = beginsWith(requestType, "Label");
  for (size_t i = 1; i <= count; ++i) {
    auto c = cols.column(i);
    // A column may have no data item. The tests on item below cover that case, and nothing can
    // then be compared with the item's own settings.
    rt::ObjectRef item = c->DataItem();
    auto put = [&](const char* name, rt::Value v) { arrays[name].push_back(std::move(v)); };
    auto own = [&](const char* p) { return c->text(p); };
    put("fld_name", t(trimmedRight(own("FieldName"))));
    put("fld_rpt", b(!c->flag("Hidden")));
    put("fld_agop", t(own("Calculation")));
    const std::string key = own("DataItemName");
    // The placeholder text is stored at its own length so that it can still be recognised. A real
    // key is padded to DataItemLength.
    put("fld_key", t(key == "Choose a Value" ? key : padRight(key, static_cast<size_t>(cols.DataItemLength))));
    put("fld_line", n(!label && c->flag("Line2") ? 2 : c->number("Line")));
    rt::Value hide;
    c->getProperty("SubtotalHideOnGroups", hide);
    put("fld_hidTot", item ? hide : t(""));
    rt::Value custom, summary;
    c->getProperty("CustomCalculation", custom);
    if (item) item->getProperty("SummaryCalculation", summary);
    // The summary label is stored only when the column's calculation differs from the item's own.
    // If they are identical, empty text is stored.
    put("fld_tothdr", t(item && !custom.identical(summary) ? own("SummaryLabel") : std::string()));
    // Empty text means "same as the data item". An item header "Amount" with a column header
    // "Amount" stores "", while a column header cleared by the user stores "*BLANK*", so the two
    // cases stay apart. If item and column are both blank, "" is stored.
    for (auto [array, prop] : {std::pair{"fld_hdr1", "Header1"}, std::pair{"fld_hdr2", "Header2"}}) {
      const std::string mine = own(prop);
      if (item && rt::chars::trim(textProperty(item, prop)) == rt::chars::trim(mine))
        put(array, t(""));
      else
        put(array, t(rt::chars::trim(mine).empty() ? "*BLANK*" : mine));
    }
    const double width = c->number("ReportWidth");
    // Same idea as for the headers: a width equal to the item's is stored as empty text, so this
    // array can mix text and numbers.
    put("fld_wid", item && numberProperty(item, "ReportWidth") == width ? t("") : n(width));
    put("fld_align", item && !rt::chars::trim(own("Justification")).empty() ? n(c->number("Alignment")) : t(""));
    for (auto [array, prop] : {std::pair{"fld_excelformula", "ExcelFormula"},
                               std::pair{"fld_hdralign", "HeaderJustification"}}) {
      const std::string v = own(prop);
      put(array, t(item && !rt::chars::trim(v).empty() ? v : std::string()));
    }
    const std::string position = own("HeaderPosition");
    put("fld_hdrpos", t(rt::chars::trim(position).empty() ? "Above" : position));
    for (auto [array, prop] :
         {std::pair{"fld_FontName", "FontName"}, std::pair{"fld_FontSize", "FontSize"},
          std::pair{"fld_FontStyle", "FontStyle"}, std::pair{"fld_fontColor", "FontColor"},
          std::pair{"fld_condExp", "ConditionalExpression"}, std::pair{"fld_condColor", "ConditionalColor"},
          std::pair{"fld_cuscal", "CustomCalculation"}, std::pair{"fld_link", "LinkedReport"},
          std::pair{"fld_linktip", "LinkedReportTip"}}) {
      rt::Value v;
      // The result of getProperty is not looked at: a value is appended in any case, which keeps
      // these arrays as long as the others.
      c->getProperty(prop, v);
      put(array, v);
    }
    (c->flag("Line2") ? cols.TotalWidth2 : cols.TotalWidth) += width;
  }
  double stored = static_cast<double>(count);
  if (crossTab && trimmedRight(cols.TypeAG) == "Count") {
    // Only the row and the column item are kept; the value slot stays empty.
    for (const char* a : {"fld_key", "fld_name", "fld_rpt", "fld_agop"}) {
      // Two steps are needed: the first cuts off whatever lies beyond the row and column items,
      // the second fills up with false. A single resize to the slot count could leave the data of
      // a third item in place.
      arrays[a].resize(std::min(arrays[a].size(), kCountCrossTabColumns));
      arrays[a].resize(kCrossTabSlots, b(false));
    }
    stored = kCountCrossTabColumns;
  }
  for (const auto& [name, values] : arrays) putArray(name, values);
  // With no columns the map is empty and the loop above writes nothing, so the four main arrays
  // are made here with their single false element. update refuses a request without items earlier,
  // but buildGroups can get this far.
  if (count == 0)
    for (const char* a : {"fld_key", "fld_name", "fld_rpt", "fld_agop"}) putArray(a, {});
  names().assign("fld_cnt", n(stored));
  names().assign("fld_indent", n(cols.Indent));
  names().assign("fld_totwid", n(cols.TotalWidth));
  names().assign("fld_totwd2", n(cols.TotalWidth2));
  names().assign("fld_agtype", t(cols.TypeAG));
  for (size_t i = 0; i < cols.Display.size() && i < 5; ++i)
    names().assign("fld_disp" + std::to_string(i + 1), cols.Display[i]);
  putArray("fld_sampx", cols.SampleX);
  putArray("fld_sampy", cols.SampleY);
  const rt::Value& total = cols.XTotal;
  // The cross-tab total may be a number or a logical, and both are kept as they are. Anything else
  // is stored as 0.
  names().assign("fld_xtot", total.isNumeric() || total.type() == rt::Type::Logical ? total : n(0));
  names().assign("fld_totrow", n(cols.XTabTotalRow));
  names().assign("fld_totcol", n(cols.XTabTotalCol));
  names().assign("fld_lbltot", t(text("SummaryLabel")));
  const std::string output = text("OutputType");
  // The chart names are assigned only for an output type that starts with "Chart" or "Graph". For
  // other types this method leaves them as they are.
  if (beginsWith(output, "Chart") || beginsWith(output, "Graph")) {
    names().assign("fld_grfPlot", value("ChartPlot"));
    names().assign("fld_grfCTitle", value("ChartCategoryTitle"));
    names().assign("fld_grfVTitle", value("ChartValueTitle"));
    names().assign("fld_grfETitle", value("ChartExtraTitle"));
    names().assign("fld_grfLegend", value("ChartLegend"));
    names().assign("fld_grfTrend", value("ChartTrendLine"));
  }
  keepGroup("fld_", "rq_fldvars");
  return true;
}

bool orequest::savefilters() {
  // The group is captured even if writefilters reports a failure. The result goes back to the
  // caller, and update then discards everything captured.
  const bool ok = filters_->writefilters(groupFilters_.get());
  keepGroup("flt_", "rq_fltvars");
  return ok;
}

bool orequest::savesorts() {
  sorts_->writesorts(calcs_.get());
  keepGroup("srt_", "rq_srtvars");
  return true;
}

bool orequest::savecalcs() {
  // The cal_ names are written by the sorts object from calcs_, so a change to how calculations
  // are saved belongs in writecalcs there.
  sorts_->writecalcs(calcs_.get());
  keepGroup("cal_", "rq_calvars");
  return true;
}

bool orequest::savejoins() {
  joins_->writejoins();
  keepGroup("join_", "rq_joins");
  return true;
}

void orequest::buildGroups() {
  // Same order as in update, but without verify, the group check or the row write. A failure in
  // the items or filters stops the rest, and since nothing is returned, cErrorMsg is where a
  // refused item shows.
  if (saveitems() && savefilters()) {
    savesorts();
    savecalcs();
    savejoins();
  }
}

// ---- update -----------------------------------------------------------------------------------------------

uint32_t rowNamed(rt::WorkArea& area, const std::string& name, uint32_t own) {
  // Names are compared trimmed and in upper case, so " sales" and "SALES " are the same name. The
  // result is a row number, with 0 for a free name. Passing 0 as own skips no row, since rows
  // start at 1.
  const std::string wanted = upper(rt::chars::trim(name));
  const int field = area.table().fieldIndex("rq_name");
  // A table without an rq_name column cannot hold a duplicate, so the name counts as free.
  if (field < 0) return 0;
  // The search moves the area's record pointer, so the former row is remembered and restored for
  // the caller. At end of file there is no row to go back to.
  const uint32_t former = area.eof() ? 0 : area.recno();
  uint32_t found = 0;
  for (uint32_t r = 1, rows = area.table().recordCount(); r <= rows && !found; ++r) {
    if (r == own) continue;
    area.goTo(r);
    // A deleted row does not hold on to its name, so that name can be used again.
    if (!area.deleted() && upper(rt::chars::trim(textValue(area.get(field)))) == wanted) found = r;
  }
  if (former) area.goTo(former);
  return found;
}

namespace {

// Only the columns the table has; a text or memo column takes only text, and so on.
std::vector<std::pair<int, rt::Value>> typedColumns(const rt::Table& table,
                                                    std::vector<std::pair<std::string, rt::Value>>& columns) {
  std::vector<std::pair<int, rt::Value>> values;
  for (auto& [field, v] : columns) {
    const int i = table.fieldIndex(field);
    // Values without a column, or of the wrong type for it, are dropped without an error and the
    // column keeps its content. That lets one column list serve tables with different columns.
    if (i < 0) continue;
    const char type = table.fields()[static_cast<size_t>(i)].type;
    if ((type == 'C' || type == 'M') && !v.isText()) continue;
    if ((type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'B') && !v.isNumeric()) continue;
    if (type == 'L' && v.type() != rt::Type::Logical) continue;
    if (type == 'D' && v.type() != rt::Type::Date) continue;
    // The value is moved out, so the list passed in must not be read again after this call.
    values.emplace_back(i, std::move(v));
  }
  return values;
}

// The mail password as its column keeps it: sealed, never in clear; a password that the previous
// column value already seals keeps that value.
std::string sealedPassword(const std::string& clear, const std::string& previous) {
  // An empty password is stored as empty text, which clears the column.
  if (clear.empty()) return {};
  try {
    return !previous.empty() && plat::mailPassword(previous) == clear ? previous
                                                                       : plat::keepMailPassword(clear, previous);
  } catch (const std::exception& e) {
    // Any failure in sealing becomes an rt::Error because that is what both callers catch. Another
    // exception type would pass their handlers and skip the clean-up there.
    throw rt::Error(0, std::string("the mail password cannot be kept: ") + e.what());
  }
}

}  // namespace

// Saves the request in stages: check the items and the name, build and check the groups in memory,
// lock or append the row, then write it in one replace and reload. Returns 0 on success and a
// non-zero code on refusal, with cErrorMsg giving the reason in most cases. Nothing is written to
// the table before the lock stage.
int orequest::update() {
  rt::WorkArea* area = requestArea();
  if (!area) return kNotOpen;
  cErrorMsg.clear();
  rt::Session& s = rt::session();
  s.select(area->number());
  const bool adding = lAdding();
  rt::Value name = value("RequestName");
  // A name that is not text is no name: it is refused as an empty one is.
  const std::string requestName = name.isText() && !name.isNull() ? upper(trimmedRight(name.asString())) : std::string();
  set("RequestName", t(requestName));
  if (!adding && nRec() >= 1 && nRec() <= area->table().recordCount() && area->recno() != nRec()) area->goTo(nRec());

  // A request without items is refused with the same code as a table that is not open; the text in
  // cErrorMsg tells the two apart.
  if (!columns_ || columns_->Count() == 0) {
    cErrorMsg = "No Data Items in Request";
    return kNotOpen;
  }
  // A new request without a name brings up a message box, while the same fault in an existing one
  // is only reported through cErrorMsg. Both return kNoName.
  if (adding && requestName.empty()) {
    rt::MessageRequest box;
    box.text = "Request Name is empty - that's a no-no!";
    box.title = "Kelvane!";
    rt::current().host().messageBox(box);
    return kNoName;
  }
  if (!adding && requestName.empty()) {
    cErrorMsg = "Request Name is empty - that's a no-no!";
    return kNoName;
  }
  // Names are unique: neither a new request nor a renamed one may take another row's name.
  if (rowNamed(*area, requestName, adding ? 0 : nRec()) != 0) {
    cErrorMsg = "A request named " + requestName + " already exists";
    return kNameTaken;
  }

  // Every group is built and checked before anything is written.
  const bool modifiedJoins = flag("ModifiedJoins");
  // The properties must be put in order first, because the group builders and the column list
  // below read them.
  verify();
  // From here on keepGroup records each group in pending_. Every refusal after this point goes
  // through refused, which switches the recording off and drops what was collected.
  lSaving = true;
  pending_.clear();
  const bool built = saveitems() && savefilters();
  if (built) {
    savesorts();
    savecalcs();
    savejoins();
  }
  {
    // The grp_ names are private to this frame, so assigning them does not change variables of the
    // same name outside. They have to be saved inside the block, while the frame still exists. The
    // group has an empty key and a count of 0, and just the indent comes from the request.
    auto frame = names().pushFrame();
    names().declarePrivate("grp_key");
    names().dimension("grp_key", 1).at(1) = t("");
    names().declarePrivate("grp_count");
    names().assign("grp_count", n(0));
    names().declarePrivate("grp_indent");
    names().assign("grp_indent", b(flag("IndentGroups")));
    pending_["rq_grpvars"] = names().saveGroup("grp_*");
  }
  auto refused = [&](int code) {
    lSaving = false;
    pending_.clear();
    return code;
  };
  if (!built) return refused(-1);
  // One faulty group refuses the whole save, so the row cannot end up with some groups new and
  // others old.
  for (const auto& [field, memo] : pending_)
    if (!checkGroup(memo).empty()) {
      cErrorMsg = "The request's " + field + " could not be written.";
      return refused(-1);
    }

  // The row's columns, in one write with the groups.
  const bool character = characterStyle();
  (void)character;
  // Column names and values are only collected here. typedColumns later matches them to the table,
  // so naming a column that some table lacks does no harm.
  std::vector<std::pair<std::string, rt::Value>> columns;
  auto col = [&](const char* field, rt::Value v) { columns.emplace_back(field, std::move(v)); };
  col("rq_name", t(requestName));
  col("rq_jnstyle", value("JoinStyle"));
  col("rq_advsql", value("AdvancedSQL"));
  col("rq_modjoin", b(modifiedJoins));
  col("oj_1no2", value("OJ_AllTable1"));
  col("out_repeat", value("HideRepeatedCols"));
  col("rq_group", value("RequestGroup"));
  col("oj_2no1", value("OJ_AllTable2"));
  col("oj_leftout", value("OJ_Lookup"));
  col("out_b4gen", value("RunBeforeGen"));
  col("out_b4sql", value("RunBeforeSQL"));
  col("out_aftsql", value("RunAfterSQL"));
  col("out_aftout", value("RunAfterOutput"));
  col("out_colspc", value("ColumnSpacing"));
  const bool crossTab = beginsWith(text("RequestType"), "Cross");
  // A cross tab stores the fixed text "NO ZERO" in this column; for other requests the HideDetail
  // flag chooses between the two words.
  col("out_detsum", t(crossTab ? "NO ZERO" : flag("HideDetail") ? "Summary" : "Detail"));
  col("out_eject", value("PageEject"));
  col("out_file", value("OutputFile"));
  col("out_fldhdr", b(text("ExportFieldNames") == "Yes"));
  col("out_fit2pg", value("FitToPage"));
  col("out_fltb4j", value("SQLFilterPlacement"));
  col("out_fltdsp", t(showFilters()));
  col("out_frx", value("Layout"));
  col("out_gstyle", value("Style"));
  col("out_label", value("LabelType"));
  col("out_lines", value("LineSpacing"));
  col("out_printr", value("PrinterStatus"));
  col("out_sendto", value("SendTo"));
  col("out_sql", value("SQL"));
  col("out_tmargn", value("TopMargin"));
  col("out_type", value("OutputType"));
  col("out_union", value("Union"));
  col("out_udupes", value("UnionDuplicates"));
  col("out_wdftpr", value("DefaultPrinter"));
  col("out_width", value("CrossTabWidth"));
  col("out_wprnam", value("PrinterName"));
  col("out_wpaper", value("PaperSize"));
  col("out_worien", value("Orientation"));
  col("out_wtag", value("WInternalCode1"));
  col("out_wtag2", value("WInternalCode2"));
  // The row gets the time of this save, not the Date property. The message about another user's
  // save reads this column back.
  col("rq_date", rt::Value::date(rt::julianOf(rt::current().clock().now())));
  col("rq_dept", value("Department"));
  col("rq_user", value("User"));
  col("rq_desc", value("Description"));
  col("out_prndlg", value("PrinterDialog"));
  col("top_no", value("TopNRecords"));
  col("top_srtkey", value("TopNKey"));
  col("rq_usetopn", value("UseTopN"));
  col("rq_isfiltr", value("Filtered"));
  col("rq_isgroup", value("Grouped"));
  col("rq_issort", value("Sorted"));
  col("rq_lockfld", value("LockDataItems"));
  col("rq_lockflt", value("LockFilters"));
  col("rq_locksrt", value("LockSorts"));
  col("rq_lockout", value("LockOutput"));
  col("rq_misc", value("Misc"));
  col("rq_reqtype", value("RequestType"));
  col("rq_type", value("Type"));
  col("rq_view", value("View"));
  col("rq_notes", value("Notes"));
  col("out_askhdr", value("PromptHeader"));
  col("rq_percent", value("Percent"));
  col("rq_msgsvr", value("SMTPServer"));
  col("rq_mailfmt", value("MailFormat"));
  col("rq_msgnote", value("MsgNote"));
  col("rq_msgusr", value("MsgLogin"));
  col("rq_msgsdr", value("MsgFromEmail"));
  col("rq_email", value("MsgSendTo"));
  col("rq_msgsubj", value("MsgSubject"));
  col("rq_msgfm", value("MsgFromName"));
  col("out_vsre", value("UseVistrel"));
  // The flag travels as a suffix on the text: "Top" with the first-page flag set is stored as
  // "Top-1", without it as "Top".
  col("rq_snotes", t(std::string(rt::chars::trim(text("ShowComments"))) + (flag("ShowCommentsOnFirstPage") ? "-1" : "")));
  const std::string align = text("CommentsAlign");
  col("rq_cmtalgn", t(align == "Center" ? "C" : align == "Right" ? "R" : "L"));
  col("out_bmargn", value("BottomMargin"));
  col("out_cmpres", value("CompressOutput"));
  col("out_face", value("ScreenFont"));
  col("out_height", value("OutputHeight"));
  col("out_lndscp", n(flag("AutoLandscape") ? 3 : 0));
  col("out_offset", value("PaperOffset"));
  col("out_pgsize", value("PaperSize"));
  col("rq_forcepl", value("ForcePL"));
  col("rq_wthties", value("WithTies"));
  col("top_srtago", value("TopNCalc"));
  // The groups join the same list as the plain columns, so one replace writes them together.
  for (const auto& [field, memo] : pending_) columns.emplace_back(field, rt::Value::memo(memo));

  const rt::Table& table = area->table();
  std::vector<std::pair<int, rt::Value>> values = typedColumns(table, columns);

  // The row lock first: the editor's own alias lets go of it, then this object takes it.
  const uint32_t target = adding ? 0 : nRec();
  if (rt::WorkArea* editor = s.find("RPT_RQST"); editor && editor->used() && target && editor->isRLocked(target))
    editor->unlock(target);
  s.select(area->number());
  uint32_t row = target;
  if (adding) {
    // The append hands back the new row's number, and 0 means that it failed. No area is passed to
    // it, so the request area is selected just before.
    row = shell::vxnetapn();
    if (row == 0) {
      cErrorMsg = "Major Problems with locking";
      return refused(-1);
    }
  } else {
    area->goTo(target);
    if (!area->rlock()) {
      cErrorMsg = "Major Problems with locking";
      return refused(-1);
    }
    // Under the lock: a row that another user saved since this object loaded it is not written over.
    if (target == loadedRow_ && rowDigest(*area) != loadedDigest_) {
      // The user and date are read while the lock is still held, since they go into the message
      // after it is released.
      const std::string who = trimmedRight(textValue(area->get("rq_user")));
      const rt::Value saved = area->get("rq_date");
      // refused does not release locks, so the row must be unlocked here before returning.
      area->unlock();
      std::string when;
      // The date is added only if it is a real one; an empty or null date leaves that part out of
      // the message.
      if (saved.type() == rt::Type::Date && !saved.isNull() && saved.julianDay() > 0) {
        const rt::Ymd d = rt::ymdFromJulian(saved.julianDay());
        char buf[32];
        std::snprintf(buf, sizeof buf, " on %04d-%02d-%02d", d.year, d.month, d.day);
        when = buf;
      }
      cErrorMsg = "The request " + requestName + " was saved by another user" + when +
                  (who.empty() ? std::string() : " (the request of " + who + ")") +
                  " since it was loaded; nothing was written. Load it again to see that change.";
      return refused(-1);
    }
  }
  try {
    area->goTo(row);
    // The mail password is kept sealed, as the mail sender reads it, never in clear; an unchanged one
    // keeps its sealed value.
    if (const int pwd = table.fieldIndex("rq_msgpwd"); pwd >= 0) {
      // A freshly appended row has no earlier password, so there is no sealed value to keep.
      const std::string previous = adding ? std::string() : trimmedRight(textValue(area->get(pwd)));
      values.emplace_back(pwd, t(sealedPassword(text("MsgPassword"), previous)));
    }
    area->replace(values);
  } catch (const rt::Error& e) {
    // A failed add deletes the row that was just appended, so no half-filled request stays in the
    // table. A failed change of an existing row only gives up the lock.
    if (adding) area->deleteRecord();
    area->unlock();
    cErrorMsg = "The request could not be written: " + e.message();
    return refused(-1);
  }
  area->unlock();
  if (adding) {
    // The object now stands for the new row, so the next save changes it instead of adding
    // another. The editor's area follows only if its own record count already reaches that row.
    setRec(row);
    if (rt::WorkArea* editor = s.find("RPT_RQST"); editor && editor->used() && row <= editor->table().recordCount())
      editor->goTo(row);
  }
  setAdding(false);
  pending_.clear();
  s.select(area->number());
  // Reloading takes the properties from the row as stored, which can differ from what was set, for
  // example where typedColumns dropped a value.
  area->goTo(row);
  loadrequest();
  return 0;
}

// Digest of the record the area stands on, so the caller has to go to the row first. update
// compares it with the digest of the loaded row to notice a save made in between.
uint64_t rowDigest(rt::WorkArea& area) {
  // FNV-1a over each column's type letter and text.
  uint64_t h = 1469598103934665603ull;
  auto feed = [&](std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;  // a column's end, so that "ab","c" is not "a","bc"
  };
  // The row's bytes as the table holds them, then the contents of its memos (a memo rewritten in place
  // keeps its block number).
  rt::Table& table = area.table();
  feed(std::string_view(table.record(area.recno(), false), static_cast<size_t>(table.recordLength())));
  for (size_t i = 0; i < table.fields().size(); ++i) {
    const char type = table.fields()[i].type;
    // Other column types are fully covered by the record bytes above. For these two the content
    // lies outside the record and has to be read separately.
    if (type != 'M' && type != 'G') continue;
    const rt::Value v = area.get(static_cast<int>(i));
    // A null memo is fed as empty text. Its end mark still goes in, so the following memos keep
    // their place in the digest.
    feed(v.isNull() ? std::string_view() : std::string_view(v.asString()));
  }
  return h;
}

// ---- the editor's row write --------------------------------------------------------------------------

int writeRequestRow(rt::WorkArea& area, std::string& message) {
  // Writes the row from the current runtime names and not from a request object. The caller must
  // stand on the row and already hold its lock; this function neither takes nor releases it, on
  // success or failure.
  message.clear();
  if (!area.used() || area.eof()) {
    message = "The request table is not open on a request.";
    return kNotOpen;
  }
  rt::Names& current = names();
  // Arrays are turned away because a column takes a single value. The result false means "no
  // value", which leaves the column unchanged.
  auto valueOf = [&](std::string_view name, rt::Value& out) {
    const rt::Variable* v = current.find(name);
    if (!v || v->isArray()) return false;
    out = v->value;
    return true;
  };
  const uint32_t row = area.recno();
  rt::Value name;
  const std::string requestName =
      valueOf("rq_name", name) && name.isText() && !name.isNull() ? trimmedRight(name.asString()) : std::string();
  if (rt::chars::trim(requestName).empty()) {
    message = "Request Name is empty - that's a no-no!";
    return kNoName;
  }
  // The row's own number is passed so that saving under an unchanged name does not collide with
  // itself.
  if (rowNamed(area, requestName, row) != 0) {
    message = "A request named " + upper(rt::chars::trim(requestName)) + " already exists";
    return kNameTaken;
  }
  if (!area.isRLocked(row)) {
    message = "The request is not locked for this editing; nothing was written.";
    return -1;
  }

  // The six groups as the families hold them, each checked before anything is written.
  std::vector<std::pair<std::string, rt::Value>> columns;
  auto isGroupField = [](std::string_view field) {
    for (const RequestGroup& g : requestGroups())
      if (upper(field) == upper(g.field)) return true;
    return false;
  };
  for (const RequestGroup& g : requestGroups()) {
    // The groups are captured straight from the names by prefix, so the families must be complete
    // before this function is called.
    std::string memo = current.saveGroup(std::string(g.family) + "*");
    const std::vector<std::string> faults = checkGroup(memo);
    // Unlike update, this message also carries the first fault that checkGroup reports.
    if (!faults.empty()) {
      message = "The request's " + std::string(g.field) + " could not be written: " + faults.front();
      return -1;
    }
    columns.emplace_back(g.field, rt::Value::memo(std::move(memo)));
  }
  // Every other column from the current value of its name; a column without a value keeps its own.
  const rt::Table& table = area.table();
  const int pwd = table.fieldIndex("rq_msgpwd");
  for (const rt::FieldDef& f : table.fields()) {
    rt::Value v;
    // The group columns are in the list already, and the password is left out so that it cannot
    // reach the table unsealed; it is handled below.
    if (isGroupField(f.name) || upper(f.name) == "RQ_MSGPWD" || !valueOf(f.name, v)) continue;
    columns.emplace_back(f.name, std::move(v));
  }
  std::vector<std::pair<int, rt::Value>> values = typedColumns(table, columns);
  try {
    area.goTo(row);
    rt::Value typed;
    if (pwd >= 0 && valueOf("rq_msgpwd", typed) && typed.isText() && !typed.isNull()) {
      const std::string previous = trimmedRight(textValue(area.get(pwd)));
      const std::string now = trimmedRight(typed.asString());
      // If the variable still holds the stored sealed text, it is kept as it is, since sealing it
      // again would treat the sealed form as the password. Any other text is taken as a newly
      // typed password.
      values.emplace_back(pwd, t(now == previous ? previous : sealedPassword(now, previous)));
    }
    area.replace(values);
  } catch (const rt::Error& e) {
    message = "The request could not be written: " + e.message();
    return -1;
  }
  return 0;
}

}  // namespace model
