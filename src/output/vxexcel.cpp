/*
 * Writes the current work area to a workbook file as a plain sheet, a pivot table or a chart, and
 * opens the result. vxexcel picks the function by name; launch, pivot and chart each hand their
 * own work to run, which checks the file, shows the status, turns exceptions into a message and
 * opens what was written. The three share writeData for the data sheet, which takes its fields
 * from copy_flds and its headings from a tab-separated list. Further options come from named
 * run-time variables, and a chart leaves a description of itself in the public variable gochart.
 * The program search functions at the end report that they are not available.
 */
#include "output/vxexcel.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/areasheet.h"
#include "platform/workbook.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// `key` names the message and `text` is its wording; tell() needs both.
struct Failure {
  const char* key;
  const char* text;
};
constexpr Failure kLaunchError{"Excel Columns Error",
                               "There was a problem communicating with Excel to populate the report columns. Please "
                               "ensure Excel is running and if there are any dialogs that require attention and try again."};
constexpr Failure kPivotError{"Excel PivotWizard Error",
                              "There was a problem communicating with Excel's PivotTable Wizard. Please try exporting "
                              "the request to a regular spreadsheet and try again."};
constexpr Failure kChartError{"Excel Chart Error",
                              "There was a problem communicating with the Excel Chart Wizard. Please ensure Excel is "
                              "running and if there are any dialogs that require attention and try again."};
constexpr const char* kRowLimit = "Chart exceeds the 255 row limit.  Please narrow your results.";

// The wording is handed over under the key before the message is shown by that key. Without values
// an empty Value is passed instead of an empty text.
void tell(std::string_view key, std::string_view text, const std::string& values = {}) {
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(Value::text(std::string(key)), values.empty() ? Value() : Value::text(values));
}

// Positions count from after the function name, which the registered entry takes off, and one past
// the end gives nullptr. The two readers below build on this, so short argument lists need no
// checks of their own.
const rt::CallArg* arg(const std::vector<rt::CallArg>& args, size_t i) { return i < args.size() ? &args[i] : nullptr; }
// A missing argument, an array and a value that is not text all read as an empty string.
std::string textArg(const std::vector<rt::CallArg>& args, size_t i) {
  const rt::CallArg* a = arg(args, i);
  return a && !a->isArray() && a->value.isText() ? a->value.asString() : std::string();
}
// Anything that is not a plain number reads as 0, and a fraction is cut off: 3.9 gives 3.
int numberArg(const std::vector<rt::CallArg>& args, size_t i) {
  const rt::CallArg* a = arg(args, i);
  return a && !a->isArray() && a->value.isNumeric() && !a->value.isNull() ? static_cast<int>(a->value.asNumber()) : 0;
}

// Tells a variable that does not exist from one that holds an empty value.
std::optional<Value> named(std::string_view name) {
  const rt::Names& names = rt::current().names();
  if (!names.exists(name)) return std::nullopt;
  return names.value(name);
}
std::string namedText(std::string_view name) {
  auto v = named(name);
  return v && v->isText() ? v->asString() : std::string();
}

// The fields of the copy: `copy_flds` holds its field clause ("FIELDS a, b" or "a, b"); empty: every field.
std::vector<std::string> copyFields() {
  std::string clause(trimAll(namedText("copy_flds")));
  // For "FIELDS a, b" the first seven characters go, leaving "a, b"; the loop then cuts at the
  // comma and trims, giving "a" and "b". Empty pieces are dropped.
  if (upper(clause.substr(0, 7)) == "FIELDS ") clause = clause.substr(7);
  std::vector<std::string> fields;
  size_t from = 0;
  while (from <= clause.size() && !clause.empty()) {
    size_t comma = clause.find(',', from);
    std::string f(trimAll(std::string_view(clause).substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
    if (!f.empty()) fields.push_back(f);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return fields;
}

// The frame every function shares: the file checked, the status line, the error trap and the opening of
// the written file. `work` writes the workbook to the file; it answers false when it has said why itself.
Value run(const std::string& file, const char* status, const Failure& failure,
          const std::function<bool(const std::string&)>& work) {
  // The workbook is opened afterwards unless plshowexcel exists and is logical false; a missing
  // variable or one of another type counts as yes.
  auto showVal = named("plshowexcel");
  const bool show = !showVal || !(showVal->type() == rt::Type::Logical) || showVal->asLogical();
  // The file must exist already: the caller has written its copy there before the workbook takes
  // its place.
  if (file.empty() || !fs::is_regular_file(file)) {
    tell("Unable to open ", "Unable to open %C%", file);
    return Value::logical(false);
  }
  shell::vxmessag(Value::text(status));
  bool written = false;
  bool failed = false;
  try {
    written = work(file);
  } catch (const std::exception&) {
    auto debug = named("vx_debug");
    if (debug && (debug->type() == rt::Type::Logical) && debug->asLogical()) {
      // The status line is cleared before the error leaves, since the clearing further down is
      // then not reached.
      shell::vxmessag(Value::text("#RESET"));
      throw;  // to the program's error handler
    }
    // Only noted here, so that the message appears after the status line has been reset.
    failed = true;
  }
  shell::vxmessag(Value::text("#RESET"));
  if (failed) {
    tell(failure.key, failure.text);
    return Value::logical(false);
  }
  // When `work` answers false it has told the user itself, so nothing is opened and no second
  // message appears. The absolute path keeps the opening independent of the current folder.
  if (written && show) rt::current().host().openDocument(fs::absolute(file).string());
  return Value::logical(written);
}

// The sheet is called after the file without folder and extension, so "out/sales.xls" starts from
// "sales". The chart uses the same function to refer to the sheet that writeData adds.
std::string dataSheetName(const std::string& file) { return plat::legalSheetName(fs::path(file).stem().string()); }

// The data sheet as the caller's copy wrote it, with the headings of the list over its columns.
// `sheetName` gets the name the sheet has in the workbook.
plat::SheetBlock writeData(plat::Workbook& book, const std::string& file, const std::string& headingList, int columns,
                           bool autoFilter, std::string* sheetName = nullptr) {
  plat::DataSheetOptions data;
  data.fields = copyFields();
  data.headings = excelHeadings(headingList, columns);
  data.autoFilter = autoFilter;
  plat::Worksheet& sheet = book.addWorksheet(dataSheetName(file));
  // Read back from the sheet, because the pivot table has to refer to the name the workbook really
  // gave it.
  if (sheetName) *sheetName = sheet.name();
  return plat::writeDataSheet(sheet, rt::session().current(), data);
}

// Uses argument 0 as the file, 1 as the heading list and 4 as the number of columns.
Value launch(const std::vector<rt::CallArg>& args) {
  const std::string file = textArg(args, 0);
  return run(file, "Creating Excel Spreadsheet...", kLaunchError, [&](const std::string& path) {
    plat::Workbook book(path);
    writeData(book, path, textArg(args, 1), numberArg(args, 4), /*autoFilter=*/true);
    book.save();
    return true;
  });
}

// Accepts an array or a single text. Array items that are not text are left out, and any other
// value gives no names.
std::vector<std::string> dataFieldNames(const rt::CallArg* a) {
  std::vector<std::string> names;
  if (!a) return names;
  if (a->isArray()) {
    for (const Value& v : a->array->items())
      if (v.isText()) names.push_back(v.asString());
  } else if (a->value.isText()) {
    names.push_back(a->value.asString());
  }
  return names;
}

// Uses argument 1 as the number of columns, 2 as the file, 3 as the row fields, 4 as the data
// fields and 5 as the heading list.
Value pivot(const std::vector<rt::CallArg>& args) {
  const std::string file = textArg(args, 2);
  return run(file, "Creating Pivot Table...", kPivotError, [&](const std::string& path) {
    const int columns = numberArg(args, 1);
    plat::PivotSpec pivot;
    pivot.headings = excelHeadings(textArg(args, 5), columns);
    // The row fields: quoted names parted by commas (a comma inside a name parts it too).
    std::string list = textArg(args, 3);
    size_t from = 0;
    for (;;) {
      size_t comma = list.find(',', from);
      std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      // All double quotes are removed after the cut, so "Region","Year" in quotes becomes Region
      // and Year.
      std::erase(name, '"');
      pivot.rowFields.push_back(name);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    // A column of the result's own totals keeps its function ("AVG of Amount" is averaged, not summed); a
    // count of items is summed up. Its caption is its name with a blank after it: a pivot table's data
    // field may not be named as a field of its source, and a reader sees the name as it is.
    struct Aggregate {
      const char* prefix;
      plat::PivotFunction function;
    };
    constexpr Aggregate kAggregates[] = {{"SUM OF", plat::PivotFunction::Sum},
                                         {"AVG OF", plat::PivotFunction::Average},
                                         {"MIN OF", plat::PivotFunction::Min},
                                         {"MAX OF", plat::PivotFunction::Max},
                                         {"ITEM COUNT", plat::PivotFunction::Sum}};
    for (const std::string& name : dataFieldNames(arg(args, 4))) {
      // Compared in upper case and trimmed: "Avg of Amount" matches "AVG OF" and gets Average with
      // the caption "Avg of Amount ". A name without a known prefix keeps Sum and an empty
      // caption.
      std::string u = upper(trimAll(name));
      plat::PivotDataField field{name, std::string(), plat::PivotFunction::Sum};
      for (const Aggregate& a : kAggregates)
        if (u.starts_with(a.prefix)) field.caption = name + " ", field.function = a.function;
      pivot.dataFields.push_back(field);
    }
    rt::WorkArea& area = rt::session().current();
    // The order matters: the pivot sheet is added first and so comes first in the workbook, and
    // the data sheet must exist before writePivotTable, which needs its name.
    plat::Workbook book(path);
    plat::writePivotSheet(book.addWorksheet("Pivot Table"), area, pivot);
    std::string dataSheet;
    writeData(book, path, textArg(args, 5), columns, /*autoFilter=*/false, &dataSheet);
    // Beside the totals the program computed, a pivot table the spreadsheet program rearranges.
    plat::writePivotTable(book, "PivotTable", dataSheet, area, pivot, copyFields());
    book.save();
    return true;
  });
}

struct KindOf {
  int code;
  plat::ChartKind kind;
};
constexpr KindOf kChartKinds[] = {
    {1, plat::ChartKind::Line},    {2, plat::ChartKind::Bar},    {3, plat::ChartKind::Area},
    {4, plat::ChartKind::Pie},     {5, plat::ChartKind::Scatter}, {6, plat::ChartKind::Line3D},
    {7, plat::ChartKind::Area3D},  {8, plat::ChartKind::Bar3D},   {9, plat::ChartKind::Pie3D},
    {10, plat::ChartKind::Column}, {11, plat::ChartKind::Column3D}};

plat::ChartKind chartKind(int code) {
  for (const KindOf& k : kChartKinds)
    if (k.code == code) return k.kind;
  // A code outside the table, including the 0 of a missing argument, gives a column chart.
  return plat::ChartKind::Column;
}

std::string replaceAll(std::string s, std::string_view what, std::string_view with) {
  // The search goes on behind the inserted text, so a replacement that itself contains the pattern
  // is not replaced again.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
  return s;
}

// The chart options of the request's column values; the defaults when `fld_grfPlot` is not a number.
void chartOptions(plat::WorkbookChart& c) {
  auto plot = named("fld_grfPlot");
  if (!plot || !plot->isNumeric() || plot->isNull()) return;  // series in columns, legend, no titles or trend
  // Only the value 1 puts the series in rows; other numbers leave them in columns.
  c.seriesInRows = static_cast<int>(plot->asNumber()) == 1;
  c.categoryTitle = std::string(trimAll(namedText("fld_grfCTitle")));
  c.valueTitle = std::string(trimAll(namedText("fld_grfVTitle")));
  std::string extra(trimAll(namedText("fld_grfETitle")));
  // "Region: %FILTER%" with flt_display "North" gives "Region: North". The outer trim removes the
  // blank that an empty filter text would leave at the end.
  c.subtitle = std::string(trimAll(replaceAll(extra, "%FILTER%", trimAll(namedText("flt_display")))));
  auto legend = named("fld_grfLegend");
  // The legend goes away on an explicit logical false; a missing variable keeps it.
  if (legend && (legend->type() == rt::Type::Logical) && !legend->asLogical()) c.legend = plat::LegendPosition::None;
  auto trend = named("fld_grfTrend");
  if (trend && trend->isNumeric() && !trend->isNull()) {
    int t = static_cast<int>(trend->asNumber());
    // The range is tested before the cast, so a number outside 1 to 6 leaves the trend setting
    // untouched.
    if (t >= 1 && t <= 6) c.trend = static_cast<plat::TrendLine>(t);
  }
}

Value chart(const std::vector<rt::CallArg>& args) {
  const int rows = numberArg(args, 0);
  // Tested before run, so too many rows lead to this message without the file being checked or a
  // status shown.
  if (rows > 255) {
    tell(kRowLimit, kRowLimit);
    return Value::logical(false);
  }
  const std::string file = textArg(args, 2);
  return run(file, "Creating Chart...", kChartError, [&](const std::string& path) {
    const int columns = numberArg(args, 1);
    // Thrown inside run, so the user gets the chart error message, or the program's error handler
    // gets the exception when vx_debug is on. It also keeps the subtractions below from going
    // under zero.
    if (rows < 1 || columns < 1) throw rt::Error::withMessage(rt::err::InvalidArgument, "The chart has no cells");
    plat::WorkbookChart c;
    const int code = numberArg(args, 3);
    c.kind = chartKind(code);
    c.sheet = dataSheetName(path);
    // Zero-based and inclusive: 10 rows and 3 columns give last row 9 and last column 2.
    c.block = {0, 0, static_cast<uint32_t>(rows - 1), static_cast<uint32_t>(columns - 1)};
    c.title = std::string(trimAll(textArg(args, 4)));
    chartOptions(c);
    // A pie has no axes to carry these titles, so any that were set are dropped.
    if (plat::isPieKind(plat::flatKind(c.kind))) c.categoryTitle.clear(), c.valueTitle.clear();
    plat::Workbook book(path);
    // The data sheet becomes the second; the chart sheet is named apart from it.
    book.addChartSheet(upper(c.sheet) == "CHART1" ? "Chart2" : "Chart1", c);
    writeData(book, path, textArg(args, 5), columns, /*autoFilter=*/true);
    book.save();
    // Built after save(), so gochart keeps its former value when the writing fails.
    auto described = std::make_shared<ExcelChart>();
    described->code = code;
    described->type = std::string(plat::chartKindName(plat::flatKind(c.kind)));
    described->title = c.subtitle.empty() ? c.title : c.title + "\r\n" + c.subtitle;
    // Sheet "sales" with 10 rows and 3 columns gives 'sales'!A1:C10.
    described->range = "'" + c.sheet + "'!A1:" + plat::columnLetters(c.block.lastColumn) + std::to_string(rows);
    rt::Names& names = rt::current().names();
    // Public, so that the variable outlives this call; it is declared once and assigned anew for
    // later charts.
    if (!names.exists("gochart")) names.declarePublic("gochart");
    names.assign("gochart", Value::object(described));
    return true;
  });
}

// Answers where the bare name begins: 7 for "C:\out\a.txt". A colon counts when there is no slash
// of either kind, so "C:a.txt" gives 2.
size_t nameStart(std::string_view name) {
  size_t sep = name.find_last_of("\\/");
  if (sep == std::string_view::npos) sep = name.rfind(':');
  return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

bool ExcelChart::getProperty(std::string_view name, Value& out) const {
  std::string n = upper(name);
  if (n == "CODE") out = Value::number(code);
  else if (n == "TYPE") out = Value::text(type);
  else if (n == "TITLE") out = Value::text(title);
  else if (n == "RANGE") out = Value::text(range);
  else return false;
  return true;
}

std::vector<std::string> excelHeadings(std::string_view list, int columns) {
  std::vector<std::string> headings;
  // A single column takes the whole list as its heading, tabs included and untrimmed; zero or
  // fewer columns give no headings.
  if (columns <= 1) {
    if (columns == 1) headings.emplace_back(list);
    return headings;
  }
  size_t from = 0;
  for (int i = 0; i < columns; ++i) {
    // The last column does not look for a tab and takes all that remains. With two columns, "A",
    // tab, "B", tab, "C" gives "A" and then "B", tab, "C".
    size_t tab = i + 1 < columns ? list.find('\t', from) : std::string_view::npos;
    std::string_view part = from <= list.size() ? list.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)
                                                : std::string_view();
    headings.emplace_back(i == 0 ? part : trimAll(part));
    // One past the end marks the list as used up, so the remaining columns get empty headings and
    // the result has exactly `columns` entries.
    from = tab == std::string_view::npos ? list.size() + 1 : tab + 1;
  }
  return headings;
}

Value vxexcel(std::string_view function, const std::vector<rt::CallArg>& args) {
  std::string f = upper(trimAll(function));
  // Answers true without looking for a spreadsheet program, as the workbook is written here
  // directly. An unknown function name answers false.
  if (f == "EXIST") return Value::logical(true);
  if (f == "LAUNCH") return launch(args);
  if (f == "PIVOT") return pivot(args);
  if (f == "CHART") return chart(args);
  return Value::logical(false);
}

std::string justname(std::string_view name) { return std::string(name.substr(nameStart(name))); }

std::string justext(std::string_view name) {
  std::string_view n = name.substr(nameStart(name));
  size_t dot = n.find('.');
  if (dot == std::string_view::npos) return {};
  // At most three characters after the first dot of the bare name, in upper case: "data.xlsx"
  // gives "XLS". A dot in a folder name does not count.
  return upper(n.substr(dot + 1, 3));
}

namespace {
void notAvailable(std::string_view application) {
  tell("Program search not available", "%C%: not available on this platform", std::string(trimAll(application)));
}
}  // namespace

std::string g_getpth(std::string_view application) {
  notAvailable(application);
  // The empty path stands for "not found", after the user has been told.
  return {};
}

int g_runapp(std::string_view application) {
  notAvailable(application);
  // No program is started; -1 goes back after the message.
  return -1;
}

// ---- in the function registry, for the output loop and user code: VXEXCEL(function, ...) ----

namespace {

const rt::FunctionRegistrar registrar{
    {"VXEXCEL", 1, 11,
     [](std::vector<rt::CallArg>& a) {
       const std::string function = a[0].value.isText() ? a[0].value.asString() : std::string();
       // At least one argument is required by the registration, so a[0] exists. Dropping it makes
       // position 0 the first argument after the function name, as the readers above expect.
       return vxexcel(function, std::vector<rt::CallArg>(a.begin() + 1, a.end()));
     }},
};

}  // namespace

}  // namespace output
