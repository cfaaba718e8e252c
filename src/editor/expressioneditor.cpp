/*
 * Holds the logic of the expression dialog, apart from its window. The constructor reads the
 * expression from the variable named in edt_fld, fills the lists and sets the first view. A button
 * then goes through a type check where one is needed, appends its piece to the real expression in
 * model, records the step and writes the box text back to the variable. The real expression and
 * the box text differ in the plain language view, so code that needs the expression itself reads
 * it from model. ok checks the result and fills the result object, and cancel puts the original
 * text back. vxedtexp shows the dialog, for C++ callers and for scripts.
 */
#include "editor/expressioneditor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "maintenance/duplicates.h"
#include "maintenance/valexpr.h"
#include "model/object.h"
#include "model/syscollections.h"
#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using rt::Value;

constexpr const char* kQuestion = "Insert Text or Calculation?";
constexpr const char* kBracketEmpty = "Expression to bracket must not be empty";
constexpr const char* kBracketInvalid = "Expression to bracket must be valid";

std::string trimRight(const std::string& s) { return std::string(chars::trimRight(s)); }
std::string trimAll(const std::string& s) { return std::string(chars::trim(s)); }

// Types arrive as letters or as words, so they are compared by their first letter in upper case:
// "C", "c" and "Character" are alike, and an empty type is a blank.
char letter(const std::string& type) {
  return type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
}

// Goes on after the inserted text, so a replacement that itself holds the searched text is not
// replaced again. what must not be empty, or the search would not advance.
std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// A missing argument reads as an empty value; it is static so that the returned reference stays
// valid.
const Value& argAt(const shell::ObjectArgs& args, size_t i) {
  static const Value none;
  return i < args.size() ? args[i] : none;
}

std::string textArg(const shell::ObjectArgs& args, size_t i) {
  const Value& v = argAt(args, i);
  return v.isText() ? v.asString() : std::string();
}

// The one-row message box of the dialog's own errors: stop icon, the program's title.
void stopMessage(const std::string& text) {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return;
  rt::MessageRequest r;
  r.text = text;
  std::string title = trimAll(shell::textSetting("vx_title"));
  r.title = title.empty() ? "Kelvane!" : title;
  r.icon = rt::Icon::Stop;
  run.host().messageBox(r);
}

// The compile error of a text read without effects, or empty when it compiles.
std::string compileError(const std::string& text) {
  try {
    rt::Expr::compilePure(text);
    return {};
  } catch (const rt::Error& e) {
    return e.message();
  }
}

// Null when there is no application, no items object or one of another class. Callers then go
// without dictionary rows or the duplicate search.
model::vodataitems* dictionary() {
  model::vxapplication* app = model::runApplication();
  if (!app) return nullptr;
  Value items = app->getitems();
  if (items.type() != rt::Type::Object || !items.asObject()) return nullptr;
  return dynamic_cast<model::vodataitems*>(items.asObject().get());
}

// Sets a property of the result object, adding it when the object lacks it.
void putResult(const rt::ObjectRef& object, const char* name, const Value& v) {
  // The property can be added to a DynamicObject alone; on another class a property that cannot be
  // set is left out.
  if (object->setProperty(name, v)) return;
  if (auto* dynamic = dynamic_cast<model::DynamicObject*>(object.get())) dynamic->addProperty(name, v);
}

// A text as an expression's literal: in double quotes, or in the first delimiter the text does not hold.
std::string quoted(const std::string& text) {
  // He said "hi" goes into single quotes, and a text that holds both kinds of quotes goes into
  // square brackets.
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  return "[" + text + "]";
}

}  // namespace

const std::vector<std::string>& ExpressionEditorLogic::typeWords() {
  static const std::vector<std::string> words = {"Character", "Number", "Date", "Logical"};
  return words;
}

// An unknown or empty type counts as Character, and "Numeric" gives Number, since the first letter
// decides.
std::string ExpressionEditorLogic::typeWord(const std::string& type) {
  switch (letter(type)) {
    case 'N':
      return "Number";
    case 'D':
      return "Date";
    case 'L':
      return "Logical";
    default:
      return "Character";
  }
}

// Row 0 is the prompt and stands for no choice. InsertField replaces **item** and **nvalue** in
// the expression and in its plain wording, so both texts of a row need the same markers.
const std::vector<ExpressionFunction>& ExpressionEditorLogic::wordFunctions() {
  static const std::vector<ExpressionFunction> table = {
      {"Choose word function...", "", "", ""},
      {"Convert to upper case", "UPPER(**item**)", "**item** in upper case", ""},
      {"Convert to lower case", "LOWER(**item**)", "**item** in lower case", ""},
      {"Remove trailing spaces", "Trim(**item**)", "**item** with trailing spaces removed", ""},
      {"Remove leading spaces", "LTRIM(**item**)", "**item** with preceding spaces removed", ""},
      {"n leftmost characters", "LEFT(**item**,**nvalue**)", "First **nvalue** characters of **item**", ""},
      {"n rightmost characters", "RIGHT(**item**,**nvalue**)", "Last **nvalue** characters of **item**", ""},
      {"Add trailing spaces to the right", "PADR(**item**,**nvalue**)", "**item** padded with **nvalue** spaces", ""},
      {"Add leading spaces to the left", "PADL(**item**,**nvalue**)", "**item** padded with **nvalue** spaces", ""},
  };
  return table;
}

// The last column is the type of the function's result, which takes the place of the row's own
// type in the checks and conversions: MONTH on a date item is handled as a number.
const std::vector<ExpressionFunction>& ExpressionEditorLogic::dateFunctions() {
  static const std::vector<ExpressionFunction> table = {
      {"Choose date function...", "", "", ""},
      {"Today's Date", "DATE()", "Today's Date", "D"},
      {"Number of days since", "DATE()-**item**", "Number of days from today and **item**", "N"},
      {"Day of Week (name)", "CDOW(**item**)", "", "C"},
      {"Month name", "CMONTH(**item**)", "Month name of **item**", "C"},
      {"Month number", "MONTH(**item**)", "Month number of **item**", "N"},
      {"Calendar Quarter", "QUARTER(**item**)", "Calendar Quarter of **item**", "N"},
      {"Calendar Year", "Year(**item**)", "Year of **item**", "N"},
  };
  return table;
}

// The dates stay formulas over DATE(), so a saved expression moves on with the day it is run. On a
// Wednesday DOW gives 4, and DATE()-4+1 is the Sunday that begins the week.
const std::vector<std::pair<std::string, std::string>>& ExpressionEditorLogic::specialDates() {
  // In the quarter formulas the quarter times 3 is its last month. In May that is DATE(year,6,1);
  // GOMONTH by -2 gives April 1, and by 1 and less a day gives June 30. The IIF parts carry the
  // year across the first and fourth quarter.
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"Today", "DATE()"},
      {"Yesterday", "DATE()-1"},
      {"Tomorrow", "DATE()+1"},
      {"First day of this week", "DATE()-DOW(DATE())+1"},
      {"Last day of this week", "DATE()-DOW(DATE())+1 +6"},
      {"First day of last week", "DATE()-DOW(DATE())+1 -7"},
      {"Last day of last week", "DATE()-DOW(DATE())+1 -7+6"},
      {"First day of next week", "DATE()-DOW(DATE())+1 +7"},
      {"Last day of next week", "DATE()-DOW(DATE())+1 +7+6"},
      {"First day of the month", "DATE(YEAR(DATE()),MONTH(DATE()),1)"},
      {"Last day of the month", "DATE(YEAR(GOMONTH(DATE(),1)),MONTH(GOMONTH(DATE(),1)),1)-1"},
      {"First day of last month", "DATE(YEAR(GOMONTH(DATE(),-1)),MONTH(GOMONTH(DATE(),-1)),1)"},
      {"Last day of last month", "DATE(YEAR(DATE()),MONTH(DATE()),1)-1"},
      {"First day of next month", "DATE(YEAR(GOMONTH(DATE(),+1)),MONTH(GOMONTH(DATE(),+1)),1)"},
      {"Last day of next month", "DATE(YEAR(GOMONTH(DATE(),+2)),MONTH(GOMONTH(DATE(),+2)),1)-1"},
      {"First day of the quarter",
       "GOMONTH(DATE(YEAR(DATE()),(QUARTER(DATE())-QUARTER(DATE(),MONTH(DATE()))+1)*3,1),-2)"},
      {"Last day of the quarter",
       "GOMONTH(DATE(YEAR(DATE()),(QUARTER(DATE())-QUARTER(DATE(),MONTH(DATE()))+1)*3,1),1)-1"},
      {"First day of last quarter",
       "GOMONTH(DATE(IIF(QUARTER(DATE())=1,YEAR(DATE())-1,YEAR(DATE())),(IIF(QUARTER(DATE())=1,5,QUARTER(DATE()))-1)*"
       "3,1),-2)"},
      {"Last day of last quarter",
       "GOMONTH(DATE(IIF(QUARTER(DATE())=1,YEAR(DATE())-1,YEAR(DATE())),(IIF(QUARTER(DATE())=1,5,QUARTER(DATE()))-1)*"
       "3,1),1)-1"},
      {"First day of next quarter",
       "GOMONTH(DATE(IIF(QUARTER(DATE())=4,YEAR(DATE())+1,YEAR(DATE())),(IIF(QUARTER(DATE())=4,1,QUARTER(DATE())+1)*"
       "3),1),-2)"},
      {"Last day of next quarter",
       "GOMONTH(DATE(IIF(QUARTER(DATE())=4,YEAR(DATE())+1,YEAR(DATE())),(IIF(QUARTER(DATE())=4,1,QUARTER(DATE())+1))*"
       "3,1),1)-1"},
      {"First day of the year", "DATE(YEAR(DATE()),1,1)"},
      {"Last day of the year", "DATE(YEAR(DATE()),12,31)"},
      {"First day of last year", "DATE(YEAR(DATE())-1,1,1)"},
      {"Last day of last year", "DATE(YEAR(DATE())-1,12,31)"},
      {"First day of next year", "DATE(YEAR(DATE())+1,1,1)"},
      {"Last day of next year", "DATE(YEAR(DATE())+1,12,31)"},
  };
  return table;
}

// Takes by position the variable's name, the item name, the upper flag, the type, the calling
// control, the data view flag and the result object. Missing ones read as empty, except that
// without a readable text variable the constructor throws.
ExpressionEditorLogic::ExpressionEditorLogic(const shell::ObjectArgs& args) {
  edt_fld = textArg(args, 0);
  const std::string itemName = trimRight(textArg(args, 1));
  const Value& upper = argAt(args, 2);
  edt_upper = upper.type() == rt::Type::Logical && upper.asLogical();
  edt_type = trimAll(textArg(args, 3));
  if (edt_type.empty()) edt_type = "C";
  // Kept apart because model.DataType follows later conversions, while the advanced builder is
  // given the type the dialog was opened with.
  openingType_ = edt_type;
  hasControl = args.size() >= 5 && argAt(args, 4).type() == rt::Type::Object && argAt(args, 4).asObject();
  const bool dataView = args.size() >= 5 && argAt(args, 5).type() == rt::Type::Logical && argAt(args, 5).asLogical();
  // An item name that begins with "Filter" switches off the valexpr check and the search for
  // duplicates.
  lFilter = itemName.rfind("Filter", 0) == 0;
  if (args.size() >= 7 && argAt(args, 6).type() == rt::Type::Object) oRet = argAt(args, 6).asObject();
  instruction = "Use the controls below to enter the expression for item " + itemName +
                " here (you may overtype at any time)";

  rt::Names& names = rt::current().names();
  // Each step writes back to this variable, so it must exist, be no array and hold text before the
  // dialog opens.
  const rt::Variable* v = edt_fld.empty() ? nullptr : names.find(edt_fld);
  if (!v || v->isArray() || !v->value.isText()) throw rt::Error::withMessage(1098, "Cannot read expression");
  caption = itemName.empty() ? "Expression Editor for New Item" : "Expression Editor for " + itemName;

  // ok compares with this text to see whether anything changed, and cancel restores it.
  cOriginalExpression = v->value.asString();
  edt_savfld = cOriginalExpression;
  model.DataType = edt_type;
  model.GetExpression(cOriginalExpression);

  // The answer may come as a number or as the button's word; anything but Calculation or Text
  // counts as Cancel.
  askInsertAs = [] {
    shell::msgsvcverify(kQuestion, "Calculation;Text;Cancel",
                        "Do you want to include this item in the calculation or insert it as text?");
    Value answer = shell::msgsvc(Value::text(kQuestion));
    std::string a = answer.isText() ? chars::upper(trimAll(answer.asString())) : std::string();
    int n = answer.isNumeric() ? static_cast<int>(answer.asNumber()) : a == "CALCULATION" ? 1 : a == "TEXT" ? 2 : 3;
    return n == 1 ? InsertAs::Calculation : n == 2 ? InsertAs::Text : InsertAs::Cancel;
  };
  // Offers 3 as the start value. A cancelled box, or a run without a host, answers with an empty
  // text.
  askParameter = [] {
    rt::Runtime& run = rt::current();
    if (!run.hasHost()) return std::string();
    rt::InputRequest r;
    r.prompt = "Parameter:";
    r.title = "Required Parameter for function";
    r.text = "3";
    rt::InputAnswer a = run.host().inputBox(r);
    return a.ok ? trimAll(a.text) : std::string();
  };

  // The rows must be there before selectItem, which sets the controls from the type of row 0.
  Requery();
  selectItem(0);
  const bool itself = model.readsAsItself();
  // The view is set ahead of redraw, which writes the box text of that view to the bound variable.
  model.view = dataView || itself ? ExpressionView::ActualExpression : ExpressionView::PlainLanguage;
  redraw();
}

// ---------------------------------------------------------------------------------------------- lists

void ExpressionEditorLogic::Requery() {
  // Comes before the lists are read, for a session in which the _VXITEMS work area does not exist
  // yet.
  if (!rt::session().find("_VXITEMS"))
    if (model::vxapplication* app = model::runApplication()) app->showfiles();
  // The groups are read once; later calls keep them and the chosen group, and rebuild the items
  // alone.
  if (groups.empty()) PopulateGroups();
  items.clear();
  // Row 0 is the prompt, so an item index of 0 means that no data item is chosen. Its empty type
  // turns the type-dependent controls off.
  items.push_back({"Insert Function(s)...", "''", "", "", 0, "", ""});
  PopulateList();
  // The special dates are listed with all items and as a group of their own, which is known by
  // being the last.
  if (group == 0 || group + 1 == groups.size()) AddSpecialItems();
  const Value& show = rt::current().names().find("pf_lshowGroup") ? rt::current().names().value("pf_lshowGroup")
                                                                    : Value::logical(true);
  // The group list is hidden solely by a logical false; a missing setting or one of another type
  // shows it.
  groupVisible = !(show.type() == rt::Type::Logical && !show.asLogical());
}

// The fixed entries must stay first and last, because the other methods tell "All Item Groups" and
// the special dates by position and not by name.
void ExpressionEditorLogic::PopulateGroups() {
  groups = {"All Item Groups"};
  if (model::vodataitems* d = dictionary()) {
    int n = d->GetList("DISTINCT rdi_group", "1", "!EMPTY(rdi_group)");
    const rt::Array& list = d->aRetList();
    for (int r = 1; r <= n; ++r) {
      // The list may come back with one or two dimensions, so the cell is addressed by the shape
      // found.
      const Value& g = list.twoDimensional() ? list.at(static_cast<size_t>(r), 1) : list.at(static_cast<size_t>(r));
      if (!g.isText() || trimAll(g.asString()).empty()) continue;
      nGroupLength = static_cast<int>(chars::count(g.asString()));
      groups.push_back(trimRight(g.asString()));
    }
  }
  groups.push_back("Special Date Fields");
  group = 0;
}

void ExpressionEditorLogic::PopulateList() {
  model::vodataitems* d = dictionary();
  if (!d) return;
  if (groups.empty() || (group > 0 && group + 1 == groups.size())) return;  // the special dates alone
  rt::Names& names = rt::current().names();
  // The frame holds the private variable for the length of this call, so the name does not stay
  // behind for other code.
  auto frame = names.pushFrame();
  std::string filter = "rdi_filter <> 'O'";
  if (group > 0 && group < groups.size()) {
    names.declarePrivate("vx_edtgroup");
    // The group name reaches the filter through a variable and not as a literal, so quotes in a
    // name cannot break the filter text.
    names.assign("vx_edtgroup", Value::text(groups[group]));
    filter += " AND RTRIM(rdi_group) == RTRIM(m.vx_edtgroup)";
  }
  // The cells below are read by position, so this column list and the numbers 1 to 7 must change
  // together. srtkey is the eighth column and is not copied to the row.
  int n = d->GetList(
      "rdi_name, LEFT(rdi_rptexp,254) AS rdi_exp, LEFT(rdi_sample,254) AS rdi_smp, rdi_fldtyp, rdi_rptwid, "
      "LEFT(rdi_file1,254) AS rdi_fil, rdi_alias1, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey",
      "8", filter);
  const rt::Array& list = d->aRetList();
  for (int r = 1; r <= n; ++r) {
    auto cell = [&](size_t c) -> const Value& { return list.at(static_cast<size_t>(r), c); };
    auto text = [&](size_t c) { return cell(c).isText() ? trimRight(cell(c).asString()) : std::string(); };
    ExpressionItemRow row;
    row.caption = text(1);
    // A row without a name could not be shown in the list, so it is left out.
    if (row.caption.empty()) continue;
    row.expression = text(2);
    row.sample = text(3);
    row.type = text(4);
    row.width = cell(5).isNumeric() ? static_cast<int>(cell(5).asNumber()) : 0;
    row.file = trimAll(text(6));
    row.alias = trimAll(text(7));
    AddItem(std::move(row));
  }
}

void ExpressionEditorLogic::AddSpecialItems() {
  // These rows have no file and a width of 0, so inserting one changes neither the files nor the
  // length handed back.
  for (const auto& [name, expression] : specialDates()) AddItem({name, expression, "", "Date", 0, "", ""});
}

void ExpressionEditorLogic::AddItem(ExpressionItemRow row) {
  // Works out today's value for a row of type "Date" without a sample, which is how
  // AddSpecialItems hands its rows over. The evaluation is the one without effects, and a failure
  // leaves the sample blank.
  if (row.sample.empty() && row.type == "Date") {
    try {
      Value v = rt::evaluatePure(row.expression);
      if (v.isDateLike()) row.sample = rt::dtoc(static_cast<int32_t>(v.asNumber()), rt::current().sets());
    } catch (const rt::Error&) {
      row.sample.clear();
    }
  }
  items.push_back(std::move(row));
}

// ---------------------------------------------------------------------------------------------- states

void ExpressionEditorLogic::selectGroup(size_t index) {
  // The item list is rebuilt for the group, so the old item index would point at some other row;
  // the selection goes back to the prompt.
  if (index >= groups.size()) return;
  group = index;
  Requery();
  selectItem(0);
}

void ExpressionEditorLogic::selectItem(size_t index) {
  if (index >= items.size()) return;
  item = index;
  ShowType(items[index].type);
}

void ExpressionEditorLogic::selectWord(size_t index) {
  if (index >= wordFunctions().size()) return;
  word = index;
  // A word function needs something to work on: an expression already begun or a chosen item.
  controls.apply = index > 0 && (!model.cRealExpression().empty() || item > 0);
}

void ExpressionEditorLogic::selectDate(size_t index) {
  if (index >= dateFunctions().size()) return;
  date = index;
  controls.create = index > 0;
}

void ExpressionEditorLogic::setNumber(const std::string& text) {
  // Cuts the entry to its first 10 bytes.
  number = text.substr(0, std::min<size_t>(text.size(), 10));
}

// Sets the controls by the type of the chosen row, while ConvertType sets them by the type of the
// expression. The two share the same control fields, so the one that ran last decides.
void ExpressionEditorLogic::ShowType(const std::string& rowType) {
  ExpressionControls& c = controls;
  switch (letter(rowType)) {
    case 'D':
      c.plusMinus = true, c.times = false, c.divide = false, c.dateBox = true;
      c.wordBox = false, c.apply = false, c.space = false, c.textInsert = false;
      c.sampleLabel = "Sample";
      break;
    case 'C':
      c.plusMinus = false, c.times = false, c.divide = false, c.dateBox = false, c.create = false;
      c.wordBox = true, c.space = true;
      c.sampleLabel = "Sample";
      break;
    case 'N':
      c.plusMinus = true, c.times = true, c.divide = true, c.dateBox = false, c.create = false;
      c.wordBox = false, c.apply = false, c.space = false, c.textInsert = false;
      c.sampleLabel = "Result Sample";
      break;
    default:
      c.plusMinus = false, c.times = false, c.divide = false, c.dateBox = false, c.create = false;
      c.wordBox = false, c.apply = false, c.space = false, c.textInsert = false;
      c.sampleLabel = "Sample";
  }
  // Choices made for the former row are dropped. Apply therefore stays off until a word function
  // is chosen again.
  word = 0;
  date = 0;
  text.clear();
  number.clear();
  if (letter(rowType) != 'D') c.create = false;
  c.apply = false;
}

// Changes the type of the whole expression. A number expression turned to text is wrapped in
// TRANSFORM, and a text turned to number in VAL: QTY*2 becomes TRANSFORM(QTY*2). The other changes
// of type leave the text as it is.
void ExpressionEditorLogic::ConvertType(const std::string& wordChosen) {
  const char to = letter(wordChosen);
  const std::string& e = model.cRealExpression();
  // Callers that have converted the expression themselves set DataType first, so that this part is
  // skipped and nothing is wrapped twice; the controls are still brought up to date.
  if (to != letter(model.DataType)) {
    const char from = letter(model.DataType);
    model.DataType = std::string(1, to == ' ' ? 'C' : to);
    if (!e.empty() && from == 'N' && to == 'C')
      setExpression("TRANSFORM(" + e + ")");
    else if (!e.empty() && from == 'C' && to == 'N')
      setExpression("VAL(" + e + ")");
  }
  ExpressionControls& c = controls;
  switch (to) {
    case 'D':
      c.plusMinus = true, c.times = false, c.divide = false, c.dateBox = true, c.create = true;
      c.rounding = false, c.sampleLabel = "Sample";
      break;
    case 'C':
      c.plusMinus = false, c.times = false, c.divide = false, c.dateBox = false, c.create = false;
      c.rounding = false, c.sampleLabel = "Sample";
      break;
    case 'N':
      c.plusMinus = true, c.times = true, c.divide = true, c.dateBox = false, c.create = false;
      c.rounding = true, c.sampleLabel = "Result Sample";
      break;
    default:
      c.plusMinus = false, c.times = false, c.divide = false, c.dateBox = false, c.create = false;
      c.rounding = false, c.sampleLabel = "Sample";
  }
  redraw();
}

bool ExpressionEditorLogic::applyEnabled() const {
  // Tests the expression and the item again, because either may have changed since selectWord set
  // the flag.
  return controls.apply && word > 0 && (!model.cRealExpression().empty() || item > 0);
}

// ---------------------------------------------------------------------------------------------- steps

void ExpressionEditorLogic::setExpression(std::string text) {
  // Takes the real expression, but binds the box text, which may be the plain language form or
  // carry the ROUND wrapper.
  model.setRealExpression(std::move(text));
  bind(model.boxText());
}

void ExpressionEditorLogic::redraw() {
  model.ShowExpression();
  bind(model.boxText());
}

void ExpressionEditorLogic::bind(const std::string& value) const {
  // A variable that has been released meanwhile is not created again.
  rt::Names& names = rt::current().names();
  if (!edt_fld.empty() && names.find(edt_fld)) names.assign(edt_fld, Value::text(value));
}

// The common end of the insert buttons. appended goes to the real expression, entry is its plain
// wording, and join asks for a + in between: NAME with a joined blank literal becomes NAME+" ".
// The expression is changed before the step is recorded, and the variable is written last.
void ExpressionEditorLogic::step(const std::string& appended, const std::string& entry,
                                 const std::string& samplePiece, bool hasSample, const std::string& sampleText,
                                 bool join) {
  std::string e = model.cRealExpression();
  model.setRealExpression(e + (join ? "+" : "") + appended);
  model.RecordStep(entry, samplePiece, hasSample, sampleText);
  bind(model.boxText());
}

// Makes the expression ready for a piece of the given type; false means that the user cancelled
// and nothing was changed. The question comes when a text expression meets another type, or a
// number expression meets text. With QTY as the expression and a text piece, Text gives
// LTRIM(STR(QTY)) while Calculation keeps QTY and leaves it to InsertField to wrap the piece in
// VAL.
bool ExpressionEditorLogic::CheckType(const std::string& pieceType) {
  const std::string& e = model.cRealExpression();
  if (e.empty()) return true;
  const char expr = letter(model.DataType), piece = letter(pieceType);
  if ((expr == 'C' && piece != 'C') || (expr == 'N' && piece == 'C')) {
    switch (askInsertAs ? askInsertAs() : InsertAs::Cancel) {
      case InsertAs::Text:
        if (expr == 'N') {
          // Set before ConvertType is called, which would otherwise wrap the expression a second
          // time.
          model.DataType = "C";
          setExpression("LTRIM(STR(" + e + "))");
          ConvertType("Character");
        }
        break;
      case InsertAs::Calculation:
        if (expr == 'C') {
          model.DataType = "N";
          setExpression("VAL(" + e + ")");
          ConvertType("Number");
        }
        break;
      case InsertAs::Cancel:
        return false;
    }
  }
  const char now = letter(model.DataType);
  // Numbers and dates are joined by a plus written here, while text pieces get theirs from the
  // join flag of the step.
  if ((now == 'N' || now == 'D') && !model.cRealExpression().empty()) plus();
  return true;
}

// Builds three texts side by side, the piece for the expression, its plain wording and its sample,
// and hands them to step. The type conflict must have been settled by CheckType before, except on
// the apply path, where the conversions below do the work alone.
void ExpressionEditorLogic::InsertField() {
  if (item >= items.size()) return;
  const ExpressionItemRow& row = items[item];
  // Both texts are kept as they stand before the step changes them.
  cLastString = model.boxText();
  cLastExpr = model.cRealExpression();
  const ExpressionFunction* dateFn = date > 0 ? &dateFunctions()[date] : nullptr;
  const ExpressionFunction* wordFn = word > 0 ? &wordFunctions()[word] : nullptr;
  // The first piece sets the type of the whole expression. DataType is assigned before
  // ConvertType, which then does no more than set the controls.
  if (model.cRealExpression().empty()) {
    std::string type = dateFn ? dateFn->resultType : row.type;
    model.DataType = std::string(1, letter(typeWord(type)) == 'N' ? 'N' : letter(typeWord(type)));
    ConvertType(typeWord(type));
  }
  const bool join = model.GetOperator();

  std::string piece = trimRight(row.expression);
  std::string plain = trimRight(row.caption);
  std::string sample = trimRight(row.sample);
  // The date function goes in first and the word function around it, so CMONTH with UPPER over
  // HIRED gives UPPER(CMONTH(HIRED)). The sample gets the same functions and so becomes an
  // expression over the sample value.
  if (dateFn) {
    piece = replaceAll(dateFn->expression, "**item**", piece);
    plain = replaceAll(dateFn->plain, "**item**", plain);
    sample = replaceAll(dateFn->expression, "**item**", sample);
  }
  if (wordFn) {
    piece = replaceAll(wordFn->expression, "**item**", piece);
    plain = replaceAll(wordFn->plain, "**item**", plain);
    sample = replaceAll(wordFn->expression, "**item**", sample);
    if (piece.find("**nvalue**") != std::string::npos) {
      std::string answer = askParameter ? askParameter() : std::string();
      if (!answer.empty()) piece = replaceAll(piece, "**nvalue**", answer);
      plain = replaceAll(plain, "**nvalue**", answer);
      sample = replaceAll(sample, "**nvalue**", answer);
    }
  }
  // The piece in the expression's type.
  const char from = letter(dateFn ? dateFn->resultType : row.type);
  // The piece is brought to the expression's type: a number put into a text becomes
  // LTRIM(STR(QTY)), a date goes through DTOC, and a text put into a number goes through VAL.
  // Other pairs go in unchanged.
  const char to = letter(model.DataType);
  if (from == 'D' && to == 'C')
    piece = "DTOC(" + piece + ")";
  else if (from == 'N' && to == 'C')
    piece = "LTRIM(STR(" + piece + "))";
  else if (from == 'C' && to == 'N')
    piece = "VAL(" + piece + ")";
  // Parentheses keep a compound piece whole after an operator: A-B after a times sign must stay
  // (A-B). A piece that ends in an operator is left open, as its right side is still to come.
  if (piece.find_first_of("+-(") != std::string::npos && !piece.empty() &&
      std::string("+-/*").find(piece.back()) == std::string::npos)
    piece = "(" + piece + ")";

  step(piece, plain, sample, true, sample, join);

  // The first file used fills the first pair, and a later piece from another file fills the
  // second. Yet another file replaces the second pair; pieces without a file do not count.
  if (cFile1.empty()) {
    cFile1 = row.file;
    cAlias1 = row.alias;
  } else if (!row.file.empty() && row.file != cFile1) {
    cFile2 = row.file;
    cAlias2 = row.alias;
  }
  // The widths add up to the Length that ok hands back.
  nLength += row.width;
  // A chosen function serves one insertion and must be chosen again for the next.
  word = 0;
  date = 0;
  controls.apply = false;
  controls.create = letter(model.DataType) == 'D' && controls.create;
}

void ExpressionEditorLogic::insert() {
  if (!insertEnabled()) return;
  // A cancelled question ends the step here, with the expression as it was.
  if (CheckType(items[item].type)) InsertField();
}

void ExpressionEditorLogic::create() {
  if (date == 0) return;
  // Checks the function's result type and not the item's, since the result is what joins the
  // expression.
  if (CheckType(dateFunctions()[date].resultType)) InsertField();
}

void ExpressionEditorLogic::apply() {
  if (!applyEnabled()) return;
  InsertField();
}

// An operator or bracket button: its symbol goes after the expression without its trailing blanks.
void ExpressionEditorLogic::operatorStep(const std::string& symbol, const std::string& words) {
  // The trailing blanks go before the symbol is added, so it stands directly after the last piece.
  // No join is asked for, as the symbol is itself the operator.
  cLastString = model.boxText(), cLastExpr = model.cRealExpression();
  model.setRealExpression(trimRight(model.cRealExpression()));
  step(symbol, words, "", false, symbol, false);
}

void ExpressionEditorLogic::plus() {
  std::string e = trimRight(model.cRealExpression());
  // Does nothing after a trailing plus or minus, so a call from CheckType does not double an
  // operator the user has just entered: QTY- stays as it is.
  if (!e.empty() && (e.back() == '+' || e.back() == '-')) return;
  operatorStep("+", " + ");
}

void ExpressionEditorLogic::minus() { operatorStep("-", " - "); }
void ExpressionEditorLogic::times() { operatorStep("*", " times "); }
void ExpressionEditorLogic::divide() { operatorStep("/", " divided by "); }
void ExpressionEditorLogic::openBracket() { operatorStep("(", " ( "); }
void ExpressionEditorLogic::closeBracket() { operatorStep(")", " ) "); }

void ExpressionEditorLogic::space() {
  model.lFirstTime = false;
  const bool join = model.GetOperator();
  // The blank is a text literal in the expression, a plain blank in the wording and in the sample.
  step("\" \"", " ", " ", true, "\" \"", join);
}

void ExpressionEditorLogic::insertText() {
  const std::string t = trimRight(text);
  if (!CheckType("C") || t.empty()) return;
  const bool join = model.GetOperator();
  // The text becomes a literal, so Dept goes in as "Dept"; its leading blanks are kept and its
  // trailing ones are not.
  step(quoted(t), quoted(t), t, true, quoted(t), join);
}

void ExpressionEditorLogic::insertNumber() {
  const std::string t = trimAll(number);
  if (t.empty()) return;
  const bool join = model.GetOperator();
  step(t, t, t, true, t, join);
}

void ExpressionEditorLogic::insertPercent() {
  if (number.empty()) return;
  const std::string t = trimAll(number);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", rt::valOf(t, rt::current().sets()).asNumber() / 100.0);
  // 15 goes into the expression as 0.15 and into the plain wording as 15%. There is no join, so it
  // follows whatever operator stands at the end, such as the times sign in QTY*.
  step(buf, t + "%", t, true, buf, false);
}

// Puts parentheses around the selected part of the box: with A+B*C and the first three characters
// selected the result is (A+B)*C. The selection must be an expression that compiles by itself, and
// outside a filter it must pass valexpr too. False means that nothing was changed.
bool ExpressionEditorLogic::bracket(const std::string& box, size_t start, size_t length) {
  if (!bracketEnabled()) return false;
  // A selection that reaches past the text is cut to it, since substr throws when the start lies
  // beyond the end.
  start = std::min(start, box.size());
  length = std::min(length, box.size() - start);
  const std::string selection = box.substr(start, length);
  if (trimAll(selection).empty()) {
    shell::msgsvcverify(kBracketEmpty, "OK", kBracketEmpty);
    shell::msgsvc(Value::text(kBracketEmpty));
    return false;
  }
  if (!compileError(selection).empty() || (!lFilter && !maintenance::valexpr(selection).empty())) {
    shell::msgsvcverify(kBracketInvalid, "OK", kBracketInvalid);
    shell::msgsvc(Value::text(kBracketInvalid));
    return false;
  }
  std::string whole = box.substr(0, start) + "(" + trimAll(selection) + ")" + box.substr(start + length);
  // Goes through typed because the box may show the ROUND wrapper, which must not end up in the
  // real expression.
  typed(whole);
  model.RecordStep("", "", true, "");
  bind(model.boxText());
  return true;
}

void ExpressionEditorLogic::undo() {
  model.Undo();
  bind(model.boxText());
}

void ExpressionEditorLogic::ClearValues() {
  model.ClearAll();
  // Comes after the clearing, because ConvertType would wrap an expression that is still there.
  ConvertType("Character");
  selectItem(0);
  nLength = 0;
  cFile1.clear(), cAlias1.clear(), cFile2.clear(), cAlias2.clear();
  redraw();
}

// The builder gets the real expression and the opening type and returns the new text. An unchanged
// answer just redraws, and without a builder nothing happens.
void ExpressionEditorLogic::advanced(const std::function<std::string(const std::string&, const std::string&)>& builder) {
  if (!builder) return;
  std::string built = builder(model.cRealExpression(), openingType_);
  if (built != model.cRealExpression())
    setExpression(built);
  else
    redraw();
}

// ---------------------------------------------------------------------------------------------- views

void ExpressionEditorLogic::setView(ExpressionView view) {
  model.view = view;
  redraw();
}

void ExpressionEditorLogic::setRound(bool round) {
  model.round = round;
  redraw();
}

void ExpressionEditorLogic::setDecimals(int decimals) {
  // A negative number of decimals becomes 0.
  model.decimals = std::max(0, decimals);
  redraw();
}

// Takes over the text of the box in the actual expression view; in the other view the box holds
// wording and not an expression, so it is ignored.
void ExpressionEditorLogic::typed(const std::string& box) {
  if (model.view != ExpressionView::ActualExpression) return;
  std::string e = box;
  const std::string tail = "," + std::to_string(model.decimals) + ")";
  // The real expression is kept without its ROUND, or returned would wrap it twice. With 2
  // decimals ROUND(QTY*1.5,2) loses the 6 characters in front and the 3 of ",2)", which leaves
  // QTY*1.5. A wrapper with another number of decimals stays as typed.
  if (model.round && e.rfind("ROUND(", 0) == 0 && e.size() >= 6 + tail.size() &&
      e.compare(e.size() - tail.size(), tail.size(), tail) == 0)
    e = e.substr(6, e.size() - 6 - tail.size());
  setExpression(e);
}

// ---------------------------------------------------------------------------------------------- closing

std::string ExpressionEditorLogic::returned() const {
  // The one place where the rounding is put around the expression; ok compiles and hands out this
  // form.
  const std::string& e = model.cRealExpression();
  return model.round ? "ROUND(" + e + "," + std::to_string(model.decimals) + ")" : e;
}

// Checks the expression and closes the dialog; false keeps it open. The order matters: an
// unchanged text is let through first, then come the compile check and the duplicate question,
// which can both refuse, and the variable and the result object are filled last.
bool ExpressionEditorLogic::ok() {
  const std::string& e = model.cRealExpression();
  // An unchanged expression is accepted without checks. oRet is dropped, so the caller's result
  // object is not filled, and edt_ok is not set.
  if (!trimRight(cOriginalExpression).empty() && trimRight(e) == trimRight(cOriginalExpression)) {
    model.view = ExpressionView::ActualExpression;
    oRet = nullptr;
    redraw();
    return true;
  }
  if (!trimAll(e).empty()) {
    // A text that does not compile without effects is never accepted: nothing the user typed is run.
    if (std::string why = compileError(returned()); !why.empty()) {
      stopMessage("Expression error: " + why);
      return false;
    }
    if (!lFilter) {
      if (model::vodataitems* d = dictionary()) {
        rt::Names& names = rt::current().names();
        // As in PopulateList, the text is compared through a private variable, so the quotes in an
        // expression do not disturb the filter.
        auto frame = names.pushFrame();
        names.declarePrivate("vx_edtexpr");
        names.assign("vx_edtexpr", Value::text(chars::upper(trimRight(e))));
        int n = d->GetList("rdi_name", "1",
                           "!EMPTY(rdi_rptexp) AND UPPER(RTRIM(rdi_rptexp)) == m.vx_edtexpr");
        if (n > 0) {
          model::vxapplication* app = model::runApplication();
          rt::ObjectRef appRef = app ? app->shared_from_this() : nullptr;
          std::optional<std::string> answer = maintenance::vxdupitem(appRef, "", e, "EXPRESSION");
          // CANCEL is the one answer that keeps the dialog open; with another answer, or none, the
          // closing goes on.
          if (answer && chars::upper(trimAll(*answer)) == "CANCEL") return false;
        }
      }
      // Unlike the compile check, this one shows its message and lets the closing go on.
      if (std::string why = maintenance::valexpr(e); !why.empty()) stopMessage("Expression error: " + why);
    }
  }
  rt::Names& names = rt::current().names();
  const std::string word = typeWord(model.DataType);
  // Assigned when the caller has such a variable; it is not created here.
  if (names.find("rdi_rptTyp")) names.assign("rdi_rptTyp", Value::text(word));
  const std::string result = returned();
  // The switch must come before redraw, which writes the box text to the variable; in the plain
  // language view that would be the wording instead of the expression.
  model.view = ExpressionView::ActualExpression;
  redraw();
  edt_ok = "OK";
  if (oRet) {
    putResult(oRet, "Alias1", Value::text(cAlias1));
    putResult(oRet, "Alias2", Value::text(cAlias2));
    putResult(oRet, "File1", Value::text(cFile1));
    putResult(oRet, "File2", Value::text(cFile2));
    putResult(oRet, "Expression", Value::text(result));
    putResult(oRet, "Length", Value::number(nLength));
    putResult(oRet, "Decimals", Value::number(model.decimals));
    // The result object is given "Numeric" where the dialog's own word is "Number".
    putResult(oRet, "FieldType", Value::text(word == "Number" ? "Numeric" : word));
    putResult(oRet, "Sample", Value::text(model.sampleText()));
  }
  return true;
}

void ExpressionEditorLogic::cancel() {
  model.view = ExpressionView::ActualExpression;
  edt_ok = "Cancel";
  model.ShowExpression();
  // Binding the original comes last, as the steps taken meanwhile have already written to the
  // variable.
  bind(cOriginalExpression);
}

// Places the dialog to the right of the control and below it, pulled back when it would leave the
// screen. A control ending at 350 gives a left of 360; a dialog 600 wide on a screen of 800 would
// then reach 960, so it goes to 800-600-10, which is 190. Without a placed container there is no
// answer.
std::optional<std::pair<int, int>> Reposition(const ControlPlace& c, int dialogWidth, int dialogHeight,
                                              int screenWidth, int screenHeight) {
  if (!c.containerPlaced) return std::nullopt;
  int left = c.containerLeft + c.left + c.width + 10;
  if (left + dialogWidth > screenWidth) left = screenWidth - dialogWidth - 10;
  int top = c.containerTop + c.top + 2 * c.height;
  if (top + dialogHeight > screenHeight) top = screenHeight - dialogHeight - 25;
  return std::make_pair(left, top);
}

bool vxedtexp(const std::string& name, std::string itemName, bool upper, const std::string& type) {
  if (trimAll(itemName).empty()) itemName = "Expression";
  // The order is that of the logic's constructor, whose first four arguments are the variable, the
  // item, the upper flag and the type.
  shell::ObjectArgs args{Value::text(name), Value::text(itemName), Value::logical(upper), Value::text(type)};
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxedtexp_rdf", "vxformsrdf", args);
  if (!form) return false;
  form->setProperty("Caption", Value::text(" Edit the " + trimRight(itemName) + " "));
  form->showModal();
  Value answer;
  // True needs the text "OK" in the form's edt_ok, so a cancelled dialog answers false, as does a
  // form that could not be made.
  return form->getProperty("edt_ok", answer) && answer.isText() && answer.asString() == "OK";
}

namespace {

// VXEDTEXP(name [, item [, upper [, type [, unused]]]]) from scripts and the other editors.
const rt::FunctionRegistrar registerFunctions{{"VXEDTEXP", 1, 5, [](std::vector<rt::CallArg>& a) {
  auto text = [&](size_t i) { return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string(); };
  bool upper = a.size() > 2 && a[2].value.type() == rt::Type::Logical && a[2].value.asLogical();
  return Value::logical(vxedtexp(text(0), text(1), upper, text(3)));
}}};

}  // namespace

}  // namespace editor
