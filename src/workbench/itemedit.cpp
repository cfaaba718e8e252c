/*
 * Holds the state and rules of the data item dialog apart from its widgets. create sets the mode
 * and calls Requery, which empties the fields and loads the item; the methods for leaving, typing
 * and pressing then change those fields and derive others from them. cmdApply checks them, stores
 * a new item if needed, writes the fields onto the dictionary item and passes them on to the
 * request. Duplicate checks, editors, the font dialog and the administration program are reached
 * through function members, several of which may be empty. The methods share oVX for the
 * dictionary, oRequest and oForm for the design being edited, and lAdding for the mode.
 */
#include "workbench/itemedit.h"

#include <algorithm>

#include "maintenance/duplicates.h"
#include "maintenance/valexpr.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "platform/adminprogram.h"
#include "query/dialect.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "shell/forms.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/sqlconmgr.h"
#include "workbench/additem.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

using model::beginsWith;
using model::sameName;
using model::textProperty;
using model::trimmedRight;
using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
Value t(const std::string& s) { return Value::text(s); }

constexpr size_t kNameLength = 28;
constexpr size_t kFieldLength = 15;
constexpr const char* kNumberPicture = "999,999.99";

// The messages, with the texts the message table gets when it lacks them.
struct Message {
  const char* key;
  const char* buttons;
  const char* text;
  const char* icon;
};
constexpr Message kNotInDictionary{"Cannot Edit An Aggregate Field", "OK",
                                   "You cannot modify an aggregate field that is not based on an existing data item.", ""};
constexpr Message kNoName{"Must Fill In Item Name", "OK",
                          "You must enter a data item name to save this new item in the dictionary.", ""};
constexpr Message kNoExpression{"Must Fill In Data Item", "OK",
                                "You must include an expression to save this new item in the dictionary.", ""};
constexpr Message kZeroWidth{"Zero Width Not Recommended", "YN",
                             "It is not recommended to set the width of a data item to zero. Are you sure this is "
                             "what you want?",
                             "qmark.bmp"};
constexpr Message kNoGroup{"Cannot Choose Default Item Group", "OK",
                           "You cannot choose the default Item Group. Select a group from the list or choose "
                           "(ungrouped).",
                           ""};
constexpr Message kExpressionError{"ExpressionError", "YN",
                                   "The current expression %C1% could not be evaluated and has generated the "
                                   "following error: | %C2%. | Do you wish to accept this expression?",
                                   ""};
constexpr Message kAggregate{"Cannot Add Aggregate To Detail", "OK",
                             "The new data item contains an aggregating function such as minimum or maximum. It may "
                             "not be added to a Detail request.",
                             "info.bmp"};
// Ours: a text that is no expression, or that asks for an effect, is never accepted.
constexpr Message kNotAnExpression{"Expression Cannot Be Used", "OK",
                                   "The expression %C1% cannot be used: | %C2%.", ""};
// Ours: the dictionary refused to store the item.
constexpr Message kNotStored{"Data Item Not Stored", "OK", "The data item could not be stored: %C1%.", ""};

// Registers the default texts under the key before showing the message by that key. The values for
// %C1% and %C2% travel in one string parted by a tilde, such as expression + "~" + error.
Value ask(const Message& m, const std::string& values = {}) {
  shell::msgsvcverify(m.key, m.buttons, m.text, m.icon);
  return shell::msgsvc(t(m.key), values.empty() ? Value() : t(values));
}

// The answer may come as a logical, a number or a text. Whatever is not true, 1, 6 or a text
// starting with Y counts as no.
bool yes(const Value& answer) {
  if (answer.type() == rt::Type::Logical) return answer.asLogical();
  if (answer.isNumeric()) return answer.asNumber() == 1 || answer.asNumber() == 6;
  return answer.isText() && beginsWith(upper(trimmed(answer.asString())), "Y");
}

// The expression as the checks read it: without its line breaks.
std::string oneLine(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
  return s;
}

// The type word of the Type list for a stored or returned type.
std::string typeWord(const std::string& type) {
  // The words are matched whole and without regard to case, the two older names by their
  // beginning: "date" gives Date and "Numeric(8,2)" gives Number. An unknown type gives an empty
  // word, which callers take as a reason to leave the chosen type alone.
  const std::string t0 = trimmed(type);
  if (t0.empty()) return {};
  for (const char* word : {"Character", "Number", "Logical", "Memo", "Date"})
    if (upper(t0) == upper(word)) return word;
  if (beginsWith(upper(t0), "NUMERIC") || beginsWith(upper(t0), "INTEGER")) return "Number";
  return {};
}

// Decides whether loadFrom offers the summary list: numbers and dates can be summarised, other
// types cannot.
bool summarisedType(const std::string& type) {
  for (const char* word : {"Numeric", "Integer", "Number", "Date"})
    if (upper(trimmed(type)) == upper(word)) return true;
  return false;
}

size_t charCount(std::string_view s) { return rt::chars::count(s); }
std::string firstChars(std::string_view s, size_t n) { return std::string(rt::chars::slice(s, 0, n)); }

// Compiles without running. An empty answer means that the expression compiles; otherwise it is
// the error's text, ready to be the second value of a message.
std::string compileError(const std::string& expression) {
  try {
    (void)rt::Expr::compilePure(expression);
  } catch (const rt::Error& e) {
    return e.what();
  }
  return {};
}

// What the expression editor fills in when the user confirms a field.
struct ReturnObject : model::DynamicObject {
  std::string className() const override { return "empty"; }
};

// The default expression editor: the program's "vxedtexp_rdf" on a private value, with a return object
// that the editor fills when the user confirms.
EditedExpression runExpressionEditor(const std::string& expression, const std::string& title, const std::string& type) {
  EditedExpression out;
  rt::Names& names = rt::current().names();
  // Held in a local for the whole function, because the two privates are declared under it and
  // read back after the form has closed.
  auto frame = names.pushFrame();
  names.declarePrivate("lc_itemexp");
  names.assign("lc_itemexp", t(expression));
  names.declarePrivate("rdi_rptTyp");
  names.assign("rdi_rptTyp", t(""));
  auto ret = std::make_shared<ReturnObject>();
  // The first argument is the name of the private, not the expression: the editor works on the
  // variable, and the result is read from it below.
  shell::ObjectArgs args{t("lc_itemexp"), t(title), Value::logical(false), t(type), Value(),
                         Value::logical(false), Value::object(ret)};
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxedtexp_rdf", "vxformsrdf", args);
  if (!form) return out;
  form->showModal();
  Value ok;
  // Only the text OK in edt_ok confirms. In every other case the answer goes back unconfirmed and
  // the privates are not read.
  if (!form->getProperty("edt_ok", ok) || !ok.isText() || ok.asString() != "OK") return out;
  out.confirmed = true;
  // The editor could have left an array or another type in the variable, so its kind is tested
  // before the text is taken.
  if (const rt::Variable* v = names.find("lc_itemexp"); v && !v->isArray() && v->value.isText())
    out.expression = v->value.asString();
  if (const rt::Variable* v = names.find("rdi_rptTyp"); v && !v->isArray() && v->value.isText())
    out.type = trimmed(v->value.asString());
  out.alias = trimmed(textProperty(ret, "Alias1"));
  out.file = trimmed(textProperty(ret, "File1"));
  out.sample = textProperty(ret, "Sample");
  out.fieldType = trimmed(textProperty(ret, "FieldType"));
  out.length = model::numberProperty(ret, "Length");
  return out;
}

}  // namespace

// ---- the helpers of the derivations

ItemAlign itemAlignOf(const std::string& stored) {
  // Looks at the beginning of the word only. An empty or unknown word means Left, the same default
  // that itemAlignWord writes back.
  const std::string s = trimmed(stored);
  if (beginsWith(s, "Right")) return ItemAlign::Right;
  if (beginsWith(s, "Center")) return ItemAlign::Center;
  return ItemAlign::Left;
}

const char* itemAlignWord(ItemAlign align) {
  switch (align) {
    case ItemAlign::Right: return "Right";
    case ItemAlign::Center: return "Center";
    case ItemAlign::Left: break;
  }
  return "Left";
}

// Blanks go, and in strict mode the operator, quote and bracket characters too, before the name is
// cut to 15. "Net Price (USD)" gives NETPRICEUSD when strict and NETPRICE(USD) when not; "Customer
// Order Number" gives CUSTOMERORDERNU.
std::string fieldNameFromItemName(const std::string& name, bool strict) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    if (strict && std::string_view("/+(\"')*-").find(c) != std::string_view::npos) continue;
    out += c;
  }
  return firstChars(upper(out), kFieldLength);
}

// Joins an underscore, up to 7 characters of the name without blanks and the last 5 of the unique
// text, so at most 13 characters, within the limit of 15. "Net Price" with "_6XK0ABCDE" gives
// "_NetPricABCDE".
std::string generatedFieldName(const std::string& name, const std::string& unique) {
  std::string compact;
  for (char c : name)
    if (c != ' ') compact += c;
  const size_t n = charCount(unique);
  return "_" + firstChars(compact, 7) + std::string(rt::chars::slice(unique, n > 5 ? n - 5 : 0, 5));
}

// Takes the text between the first dot and the nearest opening bracket before it:
// "SUM(orders.amount)" gives "orders". The result need not be an alias, as "2 * orders.qty" gives
// "2 * orders", so the caller has to compare it with the known ones.
std::string aliasOfExpression(const std::string& expression) {
  const size_t dot = expression.find('.');
  if (dot == std::string::npos) return {};
  const size_t paren = expression.rfind('(', dot);
  const size_t start = paren == std::string::npos ? 0 : paren + 1;
  return trimmed(expression.substr(start, dot - start));
}

// Tries the name itself, then appends 1, 2 and so on, shortening the name to make room for the
// digits. If CUSTOMERORDERNU is taken, the next candidate is CUSTOMERORDERN1, still 15 long. The
// loop ends because the list of taken names is finite.
std::string uniqueFieldName(const std::string& name, const std::vector<std::string>& taken) {
  auto used = [&](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& f) { return sameName(f, candidate); });
  };
  const std::string base = firstChars(trimmed(name), kFieldLength);
  if (!used(base)) return base;
  for (int n = 1;; ++n) {
    const std::string digits = std::to_string(n);
    const std::string candidate = firstChars(base, kFieldLength - digits.size()) + digits;
    if (!used(candidate)) return candidate;
  }
}

// Searches through the collection's own Find and then reads its selected item, so the two calls
// belong together with nothing between them. A missing dictionary, a blank name and a failed
// search all give null.
rt::ObjectRef dictionaryItem(const rt::ObjectRef& app, const std::string& name) {
  auto items = std::dynamic_pointer_cast<model::vodataitems>(model::objectProperty(app, "DataItems"));
  if (!items || trimmed(name).empty() || !items->Find(trimmed(name))) return nullptr;
  // Find also matches the other columns of its list: only the item of that very name counts.
  const rt::ObjectRef& item = items->SelectedItem();
  return item && sameName(trimmed(textProperty(item, "DataItemName")), trimmed(name)) ? item : nullptr;
}

bool zeroWidthAccepted() { return yes(ask(kZeroWidth)); }

void reportNotStored(int code) { ask(kNotStored, model::vxapplication::errorinfo(code)); }

// ---- the dialog

ItemEditLogic::ItemEditLogic()
    : dupItem([](const rt::ObjectRef& app, const std::string& name, const std::string& expression,
                 const std::string& kind) { return maintenance::vxdupitem(app, name, expression, kind); }),
      checkExpression([](const std::string& expression, const std::string& alias, const std::string& file) {
        // Without a connection manager the expression is checked with connection number 0.
        shell::vxsqlconmgr* manager = shell::sqlManager();
        return maintenance::valexpr(expression, alias, {}, file, {}, manager ? manager->nConnection() : 0);
      }),
      expressionEditor(runExpressionEditor),
      nativeEngine(query::nativeDialect),
      adminAvailable(plat::adminProgramAvailable),
      runAdmin([](const std::vector<Value>& args) { return plat::runAdminProgram(args); }),
      uniqueName([] {
        // An answer that is no text becomes an empty string. generatedFieldName then adds no
        // unique ending, and uniqueFieldName alone keeps the names apart.
        const Value v = rt::evaluate("SYS(2015)");
        return v.isText() ? v.asString() : std::string();
      }) {}

std::shared_ptr<model::vodataitems> ItemEditLogic::dictionary() const {
  return std::dynamic_pointer_cast<model::vodataitems>(model::objectProperty(oVX, "DataItems"));
}

rt::ObjectRef ItemEditLogic::findItem(const std::string& name) const { return dictionaryItem(oVX, name); }

// Without a request nothing counts as locked; the methods that write to the request test for a
// missing one themselves.
bool ItemEditLogic::requestReadOnly() const { return oRequest && model::partLocked(*oRequest, "LockDataItems"); }

// The mode has to be set before Requery, which reads it to decide whether an unknown name is an
// error or the start of a new item. The answer is Requery's.
bool ItemEditLogic::create(const std::string& name, const rt::ObjectRef& app, bool adding) {
  oVX = app;
  lAdding = adding;
  caption = adding ? "Create New Data Item" : "Edit Data Item Details";
  typeEnabled = adding;
  editFullVisible = false;
  return Requery(name, app);
}

void ItemEditLogic::fillLists() {
  aliasList.clear();
  groupList = {kChooseGroup, kUngrouped};
  auto items = dictionary();
  if (!items) return;
  std::vector<std::string> groups;
  // The cells follow the order of the names asked for, alias first and group second, and the rows
  // count from 1.
  const int n = items->GetList("rdi_alias1, rdi_group");
  for (int row = 1; row <= n; ++row) {
    const std::string alias = trimmed(model::listCell(items->aRetList(), static_cast<size_t>(row), 1));
    const std::string group = trimmed(model::listCell(items->aRetList(), static_cast<size_t>(row), 2));
    if (!alias.empty()) aliasList.push_back(alias);
    // The ungrouped entry already stands among the fixed ones at the head of the list, so a stored
    // one is not added again.
    if (!group.empty() && group != kUngrouped) groups.push_back(group);
  }
  // std::unique removes equal neighbours only, so the sort must come first: B, A, B becomes A, B,
  // B and then A, B.
  for (auto* list : {&aliasList, &groups}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  groupList.insert(groupList.end(), groups.begin(), groups.end());
}

bool ItemEditLogic::Requery(const std::string& name, const rt::ObjectRef& app) {
  DataItem = trimmedRight(name);
  oVX = app;
  // Whatever another item left in the boxes goes: a new item starts from the empty dialog.
  txtName = txtDesc = txtExpression = txtHdr1 = txtHdr2 = txtPrefix = txtPicture = txtSample = {};
  txtAlias = txtField = txtFile = txtGroup = cboType = cOldExpression = {};
  txtWidth = 10;
  cboSummary = SummaryEntry::None;
  summaryEnabled = true;
  cboFilter = "Yes";
  optAlign = optHeaderAlign = ItemAlign::Left;
  cDataType = "Character";
  // Must run before loadFrom, which accepts a group only if it is in the list filled here.
  fillLists();
  if (rt::ObjectRef item = findItem(DataItem)) {
    loadFrom(item);
  } else {
    // When editing, the item has to exist. The user is told, and false is returned with the fields
    // already emptied.
    if (!lAdding) {
      ask(kNotInDictionary);
      return false;
    }
    if (txtGroup.empty()) txtGroup = kChooseGroup;
    DisplayFont(nullptr);
  }
  if (lAdding) {
    nameEnabled = true;
    // Applies even if the name was found in the dictionary: a new item takes over neither the
    // filter nor the summary of the item loaded. A summary switched off by the type stays without
    // a choice.
    cboFilter = "Yes";
    if (summaryEnabled) cboSummary = SummaryEntry::None;
  } else {
    nameEnabled = false;
  }
  editFullVisible = !lAdding && adminAvailable && adminAvailable();
  return true;
}

// Copies the item into the fields. Stored values that the dialog cannot show are replaced: a
// negative width becomes 0, and a filter other than No or Only becomes Yes.
void ItemEditLogic::loadFrom(const rt::ObjectRef& item) {
  txtName = trimmedRight(textProperty(item, "DataItemName"));
  txtDesc = trimmedRight(textProperty(item, "Description"));
  txtExpression = trimmedRight(textProperty(item, "ReportExpression"));
  txtHdr1 = trimmedRight(textProperty(item, "Header1"));
  txtHdr2 = trimmedRight(textProperty(item, "Header2"));
  txtPrefix = trimmedRight(textProperty(item, "SortPrefix"));
  txtWidth = std::max(0, static_cast<int>(model::numberProperty(item, "ReportWidth")));
  txtPicture = trimmedRight(textProperty(item, "ItemPicture"));
  txtSample = trimmedRight(textProperty(item, "Sample"));
  const std::string filter = trimmed(textProperty(item, "Filter"));
  cboFilter = filter == "No" || filter == "Only" ? filter : "Yes";
  optAlign = itemAlignOf(textProperty(item, "Justification"));
  optHeaderAlign = itemAlignOf(textProperty(item, "HeaderJustification"));
  txtAlias = trimmed(textProperty(item, "Alias1"));
  txtField = trimmed(textProperty(item, "FieldName"));
  txtFile = trimmed(textProperty(item, "File1"));
  const std::string group = trimmed(textProperty(item, "DataGroup"));
  txtGroup = std::find(groupList.begin(), groupList.end(), group) != groupList.end() ? group : std::string();
  // Kept as the text that leaveExpression puts back when the user rejects a faulty expression.
  cOldExpression = txtExpression;
  // cDataType keeps the type as stored, while cboType holds the matching word of the list, which
  // is empty if there is none.
  cDataType = trimmed(textProperty(item, "FieldType"));
  cboType = typeWord(cDataType);
  summaryEnabled = summarisedType(cDataType);
  // No value at all marks a type that cannot be summarised, which differs from the entry None.
  // writeOnto then clears the calculation and label and does not touch SubTotal.
  cboSummary = summaryEnabled ? entryOfItem(textProperty(item, "SubTotal"), model::numberProperty(item, "SummaryCalculation"))
                              : std::nullopt;
  DisplayFont(item);
}

// ---- the name

void ItemEditLogic::leaveName() {
  // The name can be changed only while an item is being created; for an existing one there is
  // nothing to check.
  if (!nameEnabled) return;
  txtName = trimmedRight(firstChars(txtName, kNameLength));
  if (!trimmed(txtName).empty()) {
    const std::string padded = model::padRight(txtName, kNameLength);
    // The answer is a new name, optionally followed by a tilde and the item to copy: "Net
    // Total~Total" names the item Net Total and copies Total. An empty answer or CANCEL keeps the
    // name as typed.
    std::optional<std::string> answer;
    if (findItem(txtName) && dupItem) answer = dupItem(oVX, padded, txtExpression, "NAME");
    if (answer) {
      const std::string a = trimmedRight(*answer);
      if (sameName(a, txtName)) {
        txtName.clear();  // the user cancelled
      } else if (!trimmed(a).empty() && upper(trimmed(a)) != "CANCEL") {
        const size_t tilde = a.find('~');
        txtName = trimmedRight(firstChars(tilde == std::string::npos ? a : a.substr(0, tilde), kNameLength));
        if (tilde != std::string::npos) CopyExistingItem(findItem(trimmed(a.substr(tilde + 1))));
      }
    }
  }
  // Comes last so that it sees the final name and any headers a copy has brought. The name fills
  // the second header line only when both lines are blank.
  if (trimmed(txtHdr1).empty() && trimmed(txtHdr2).empty() && !trimmed(txtName).empty()) txtHdr2 = trimmed(txtName);
}

// Overwrites the description, headers, prefix, sample, width and picture, but keeps an expression
// already entered and a type already chosen. Name, alias, field name, alignment and font are not
// copied. A null item changes nothing, so callers may pass a failed search straight in.
void ItemEditLogic::CopyExistingItem(const rt::ObjectRef& item) {
  if (!item) return;
  txtDesc = trimmedRight(textProperty(item, "Description"));
  if (trimmed(txtExpression).empty()) txtExpression = trimmedRight(textProperty(item, "ReportExpression"));
  const std::string group = trimmed(textProperty(item, "DataGroup"));
  if (std::find(groupList.begin(), groupList.end(), group) != groupList.end()) txtGroup = group;
  txtPrefix = trimmedRight(textProperty(item, "SortPrefix"));
  txtHdr1 = trimmedRight(textProperty(item, "Header1"));
  txtHdr2 = trimmedRight(textProperty(item, "Header2"));
  txtSample = trimmedRight(textProperty(item, "Sample"));
  txtWidth = std::max(0, static_cast<int>(model::numberProperty(item, "ReportWidth")));
  txtPicture = trimmedRight(textProperty(item, "ItemPicture"));
  if (cboType.empty())
    if (std::string word = typeWord(textProperty(item, "FieldType")); !word.empty()) chooseType(word);
}

// ---- the expression

void ItemEditLogic::deriveFromExpression(bool strict) {
  // Fills only what is still empty, so an alias or field name set earlier survives later changes
  // of the expression. The alias is taken in the dictionary's spelling, not in the typed one.
  if (txtAlias.empty() && txtExpression.find('.') != std::string::npos) {
    // Only an alias the dictionary knows is kept; any other is left for the expression check to report.
    const std::string alias = aliasOfExpression(txtExpression);
    for (const std::string& known : aliasList)
      if (sameName(known, alias)) txtAlias = known;
  }
  // The field name comes from the item's name, not from the expression.
  if (txtField.empty()) txtField = fieldNameFromItemName(txtName, strict);
}

// Marks the expression as changed, without which leaveExpression would let it pass unchecked.
void ItemEditLogic::typeExpression(const std::string& text) {
  txtExpression = text;
  lExpChanged = true;
  deriveFromExpression(false);
}

// An engine that is not native gets the plain text editor, the native one the expression editor. A
// cancelled or unchanged edit does not reach typeExpression, so it does not trigger a check.
void ItemEditLogic::editWith(const std::string& before) {
  std::optional<std::string> edited;
  if (nativeEngine && !nativeEngine()) {
    if (zoomEditor) edited = zoomEditor(before, "Data Item Expression");
  } else if (expressionEditor) {
    EditedExpression e = expressionEditor(before, txtName, "");
    if (e.confirmed) edited = e.expression;
  }
  if (edited && *edited != before) typeExpression(*edited);
}

void ItemEditLogic::pressF2(const std::string& before) { editWith(before); }

ItemControl ItemEditLogic::pressEdit() {
  if (nativeEngine && !nativeEngine()) {
    if (zoomEditor)
      if (std::optional<std::string> edited = zoomEditor(txtExpression, "Data Item Expression")) txtExpression = *edited;
    return ItemControl::None;
  }
  if (!expressionEditor) return ItemControl::None;
  const std::string previous = txtExpression;
  EditedExpression e = expressionEditor(txtExpression, txtName, firstChars(cboType, 1));
  // A cancelled edit goes on with the earlier text, which the comparison below then recognises as
  // unchanged.
  if (!e.confirmed) e.expression = previous;
  txtExpression = e.expression;
  // Case and trailing blanks do not count as a change. If the expression was blank before, the
  // derivations below run in any case.
  if (upper(trimmedRight(e.expression)) == upper(trimmedRight(previous)) && !trimmed(previous).empty())
    return ItemControl::None;
  lExpChanged = true;
  // The type the editor returns for the expression is used only while no alias is known.
  if (txtAlias.empty()) {
    if (std::string word = typeWord(e.type); !word.empty()) chooseType(word);
    // A number gets the default picture, a sample of 5 and a sum, each only where nothing was
    // chosen. A summary without a value is not equal to None and so stays off.
    if (beginsWith(upper(e.type), "N")) {
      if (trimmed(txtPicture).empty()) txtPicture = kNumberPicture;
      if (trimmed(txtSample).empty()) txtSample = "5";
      if (cboSummary == SummaryEntry::None) cboSummary = SummaryEntry::Sum;
    }
    deriveFromExpression(true);
  }
  if (txtField.empty()) txtField = fieldNameFromItemName(txtName, true);
  // A field picked in the editor replaces file and alias, and its type overrides the one set
  // above. The width only grows: with a width of 10, a length of 25 gives 25, while a length of 5
  // leaves 10.
  if (!e.alias.empty()) {
    txtFile = e.file;
    txtAlias = e.alias;
    if (e.length > txtWidth) txtWidth = static_cast<int>(e.length);
    if (trimmed(txtSample).empty()) txtSample = e.sample;
    if (std::string word = typeWord(e.fieldType); !word.empty()) chooseType(word);
  }
  return ItemControl::Sample;
}

bool ItemEditLogic::leaveExpression() {
  // True lets the user go on. A blank expression may be left too; checks stops it when OK is
  // pressed.
  if (!lExpChanged || trimmed(txtExpression).empty()) return true;
  const std::string expression = oneLine(txtExpression);
  // What does not compile, or asks for an effect, is never accepted and never run.
  if (std::string why = compileError(expression); !why.empty()) {
    ask(kNotAnExpression, expression + "~" + why);
    return false;
  }
  // Looks for the same expression in the dictionary, ignoring case and trailing blanks, and asks
  // about duplicates only if there is one.
  if (auto items = dictionary(); items && dupItem) {
    const std::string wanted = upper(trimmedRight(expression));
    bool same = false;
    const int n = items->GetList("rdi_rptexp");
    for (int row = 1; row <= n && !same; ++row) {
      const std::string stored = trimmedRight(model::listCell(items->aRetList(), static_cast<size_t>(row), 1));
      same = !trimmed(stored).empty() && upper(stored) == wanted;
    }
    if (same)
      if (std::optional<std::string> answer = dupItem(oVX, txtName, expression, "EXPRESSION")) {
        // An answer without a tilde changes nothing. With one, the part before it becomes the name
        // and the part after it is the item to copy; the expression just entered stays, since
        // CopyExistingItem fills only a blank one.
        if (const size_t tilde = answer->find('~'); tilde != std::string::npos) {
          txtName = trimmedRight(firstChars(answer->substr(0, tilde), kNameLength));
          CopyExistingItem(findItem(trimmed(answer->substr(tilde + 1))));
        }
      }
  }
  if (!checkExpression) return true;
  const std::string error = checkExpression(expression, txtAlias, txtFile);
  if (error.empty()) return true;
  // The user may keep an expression that compiles but fails this check, unlike one that does not
  // compile.
  if (yes(ask(kExpressionError, expression + "~" + error))) return true;
  // Goes back to the text loaded with the item, which is empty for a new one.
  txtExpression = cOldExpression;
  return false;
}

// Sets the word shown and the type kept for storing together. Only storeNew writes the type, so
// the choice has no effect on an item already in the dictionary.
void ItemEditLogic::chooseType(const std::string& word) {
  cboType = word;
  cDataType = word;
  if (word == "Number" && trimmed(txtPicture).empty()) txtPicture = kNumberPicture;
}

// The width follows the length of the picture: "999,999.99" gives 10. An empty picture leaves the
// width as it is.
void ItemEditLogic::leavePicture() {
  const std::string picture = trimmed(txtPicture);
  if (!picture.empty()) txtWidth = static_cast<int>(charCount(picture));
}

bool ItemEditLogic::typeWidth(const std::string& text) {
  const std::string s = trimmed(text);
  // At most nine digits are accepted, so the largest value, 999999999, fits an int and std::stoi
  // cannot overflow. Signs, decimal points and an empty text are refused and the width stays.
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  txtWidth = std::stoi(s);
  return true;
}

// ---- the font

void ItemEditLogic::DisplayFont(const rt::ObjectRef& item) {
  // An item without a font name, like no item at all, shows the default font of the request. The
  // other font properties are then not read.
  const std::string name = item ? trimmed(textProperty(item, "FontName")) : std::string();
  if (name.empty()) {
    lDefaultFont = true;
    fontCaption = defaultFontDescription(oRequest.get());
    sampleFont = WorkingFont{};
    return;
  }
  lDefaultFont = false;
  sampleFont = WorkingFont{};
  sampleFont.name = name;
  const double size = model::numberProperty(item, "FontSize");
  sampleFont.size = size > 0 ? size : 8;
  // A property that cannot be read counts as false.
  auto flag = [&](const char* property) {
    Value v;
    return item->getProperty(property, v) && model::isTrue(v);
  };
  sampleFont.bold = flag("FontBold");
  sampleFont.italic = flag("FontItalic");
  sampleFont.underline = flag("FontUnderline");
  sampleFont.strikeout = flag("FontStrikeThru");
  sampleFont.color = static_cast<int>(model::numberProperty(item, "FontColor", 0));
  fontCaption = name + ", " + sizeText(sampleFont.size);
}

void ItemEditLogic::GetFont() {
  if (!fontDialog) return;
  // A colour of -1 is passed when the request offers no choice of colour.
  const double color = colourChoiceOffered(oRequest.get()) ? sampleFont.color : -1;
  const FontAnswer answer = parseFontAnswer(
      fontDialog(lDefaultFont ? std::string("Default") : sampleFont.name, sampleFont.size, sampleFont.letters(), color));
  switch (answer.kind) {
    // Cancel leaves font, caption and the default mark as they were; the other two answers set all
    // three together.
    case FontAnswer::Kind::Cancel: return;
    case FontAnswer::Kind::Default:
      lDefaultFont = true;
      sampleFont = WorkingFont{};
      fontCaption = "Default";
      return;
    case FontAnswer::Kind::Font:
      lDefaultFont = false;
      sampleFont = answer.font;
      fontCaption = BuildFontCaption(sampleFont);
      return;
  }
}

// ---- OK

ItemControl ItemEditLogic::checks() {
  // The checks run in a fixed order and stop at the first failure, whose control is returned; None
  // means that all have passed.
  if (trimmed(txtName).empty()) {
    ask(kNoName);
    return ItemControl::Name;
  }
  if (trimmed(txtExpression).empty()) {
    ask(kNoExpression);
    return ItemControl::Expression;
  }
  // Compiled again here because the expression can be set without passing through leaveExpression,
  // for example when CopyExistingItem fills it.
  const std::string expression = oneLine(txtExpression);
  if (std::string why = compileError(expression); !why.empty()) {
    ask(kNotAnExpression, expression + "~" + why);
    return ItemControl::Expression;
  }
  // A width of zero is allowed once the user has confirmed it.
  if (txtWidth == 0 && !zeroWidthAccepted()) return ItemControl::Width;
  if (txtGroup.empty() || txtGroup == kChooseGroup) {
    ask(kNoGroup);
    return ItemControl::Group;
  }
  return ItemControl::None;
}

std::vector<std::string> ItemEditLogic::takenFieldNames() const {
  std::vector<std::string> out;
  auto items = dictionary();
  if (!items) return out;
  const int n = items->GetList("rdi_fldnam");
  for (int row = 1; row <= n; ++row)
    out.push_back(trimmed(model::listCell(items->aRetList(), static_cast<size_t>(row), 1)));
  return out;
}

// Stores the basic properties of the new item, after which cmdApply writes the rest onto it as for
// an existing one. False means that nothing was stored, and the mode stays unchanged so that the
// user can try again.
bool ItemEditLogic::storeNew() {
  auto items = dictionary();
  if (!items) return false;
  // The fresh item the caller made, else one asked for now.
  auto item = std::dynamic_pointer_cast<model::odataitem>(freshItem);
  if (!item) item = std::dynamic_pointer_cast<model::odataitem>(model::objectOf(items->AddItem()));
  if (!item) return false;
  const std::string name = trimmedRight(firstChars(txtName, kNameLength));
  // A missing field name is generated first and then made unique, so a generated name is compared
  // with the taken ones as well.
  if (txtField.empty()) txtField = generatedFieldName(name, uniqueName ? uniqueName() : std::string());
  txtField = uniqueFieldName(txtField, takenFieldNames());
  item->setProperty("DataItemName", t(name));
  item->setProperty("Alias1", t(txtAlias));
  item->setProperty("FieldName", t(txtField));
  item->setProperty("ReportExpression", t(txtExpression));
  // Starts as the same text as the report expression, which lets writeOnto recognise it as derived
  // when the expression changes later.
  item->setProperty("SortExpression", t(txtExpression));
  item->setProperty("DataGroup", t(txtGroup == kUngrouped ? std::string() : txtGroup));
  item->setProperty("FieldType", t(typeWord(cDataType).empty() ? "Character" : typeWord(cDataType)));
  item->setProperty("Access", t("User"));
  if (const int code = item->update(); code != 0) {
    reportNotStored(code);
    return false;
  }
  // The dictionary is reloaded so that cmdApply can find the new item by its name.
  if (auto app = std::dynamic_pointer_cast<model::vxapplication>(oVX)) app->loaditems();
  DataItem = name;
  txtName = name;
  return true;
}

// Sets properties only; the caller has to call update on the item to store them.
void ItemEditLogic::writeOnto(const std::shared_ptr<model::odataitem>& item) {
  auto set = [&](const char* property, Value v) { item->setProperty(property, std::move(v)); };
  set("Header1", t(trimmedRight(txtHdr1)));
  set("Header2", t(trimmedRight(txtHdr2)));
  set("Description", t(trimmedRight(txtDesc)));
  set("Sample", t(trimmedRight(txtSample)));
  set("ReportWidth", Value::number(txtWidth));
  set("SortPrefix", t(txtPrefix));
  set("Filter", t(cboFilter));
  // A file already on the item is kept. A blank one gets the file of the dialog or, without that,
  // the alias.
  if (trimmed(textProperty(item, "File1")).empty()) set("File1", t(txtFile.empty() ? txtAlias : txtFile));
  set("Alias1", t(txtAlias));
  // A changed expression also replaces the sort, layout and filter expressions that were the same text.
  const std::string old = trimmedRight(textProperty(item, "ReportExpression"));
  // Has to happen before ReportExpression is replaced below, since the old text is what shows an
  // expression to be derived. If report and sort expression are both "price" and the new text is
  // "price*2", both change; a sort expression of "UPPER(name)" stays.
  if (old != trimmedRight(txtExpression))
    for (const char* derived : {"SortExpression", "LayoutExpression", "FilterWhere"})
      if (trimmedRight(textProperty(item, derived)) == old) set(derived, t(txtExpression));
  set("ReportExpression", t(txtExpression));
  set("FieldName", t(txtField));
  set("DataGroup", t(txtGroup == kUngrouped ? std::string() : txtGroup));
  set("ItemPicture", t(txtPicture));
  if (cboSummary) {
    const SummaryRow& row = summaryRow(*cboSummary);
    set("SubTotal", t(itemSubTotalCode(row.subTotal)));
    set("SummaryCalculation", Value::number(row.code));
    set("SummaryLabel", t(row.itemLabel));
  } else {
    set("SummaryCalculation", Value::number(0));
    set("SummaryLabel", t(""));
  }
  set("Justification", t(itemAlignWord(optAlign)));
  set("HeaderJustification", t(itemAlignWord(optHeaderAlign)));
  if (lDefaultFont) {
    // The default font: the item keeps no font of its own.
    set("FontName", t(""));
    set("FontSize", Value::number(0));
    set("WindowsStyle", t(""));
  } else {
    set("FontName", t(sampleFont.name));
    set("FontSize", Value::number(sampleFont.size));
    set("FontBold", Value::logical(sampleFont.bold));
    set("FontItalic", Value::logical(sampleFont.italic));
    set("FontUnderline", Value::logical(sampleFont.underline));
    set("FontStrikeThru", Value::logical(sampleFont.strikeout));
  }
}

// None means that everything is stored and the dialog is closed; any other answer names the
// control where the user has to go on.
ItemControl ItemEditLogic::cmdApply() {
  if (ItemControl stop = checks(); stop != ItemControl::None) return stop;
  // Remembered because lAdding is reset before the method ends.
  const bool creating = lAdding;
  // newStored_ covers a second try: if the item was stored but the later update failed, the next
  // OK skips storeNew and does not create the item twice.
  if (creating && !newStored_ && !storeNew()) return ItemControl::Name;
  if (creating) newStored_ = true;
  // Fetched by name in both modes, so a new item is taken from the dictionary that storeNew has
  // just reloaded.
  auto item = std::dynamic_pointer_cast<model::odataitem>(findItem(DataItem));
  if (!item) {
    shell::vxerroru(rt::err::InvalidArgument, "Could not find new item", "CMDAPPLY", 0);
    return ItemControl::Name;
  }
  writeOnto(item);
  if (const int code = item->update(); code != 0) {
    reportNotStored(code);
    return ItemControl::Expression;
  }
  // Under the request's data-items lock only the dictionary changes.
  const bool readOnly = requestReadOnly();
  // Runs for a new item too, in case the request already has a column of that name; addToRequest
  // follows.
  if (!readOnly) UpdateCurrentRequest();
  if (creating) {
    if (!readOnly) addToRequest();
    lAdding = false;
    newStored_ = false;
  }
  // Comes last because it makes the form read the request again, which by now must hold the
  // changes.
  finish();
  return ItemControl::None;
}

void ItemEditLogic::UpdateCurrentRequest() {
  if (!oForm || !oRequest) return;
  auto columns = oRequest->columns();
  if (!columns) return;
  std::shared_ptr<model::crqstitem> column;
  // Columns count from 1, and the search ends at the first one with the item's name.
  for (size_t n = 1; n <= columns->Count() && !column; ++n)
    if (auto c = columns->column(n); c && sameName(c->text("DataItemName"), DataItem)) column = c;
  if (!column) return;
  auto set = [&](const char* property, Value v) { column->setProperty(property, std::move(v)); };
  set("Header1", t(trimmedRight(txtHdr1)));
  set("Header2", t(trimmedRight(txtHdr2)));
  set("Sample", t(trimmedRight(txtSample)));
  set("ReportWidth", Value::number(txtWidth));
  // The column records only whether it is summed, while the item also stores the kind of summary.
  // No value and None both give No.
  const bool summed = cboSummary && *cboSummary != SummaryEntry::None;
  set("Subtotal", t(columnSubtotalText(summed ? ColumnSubtotal::Yes : ColumnSubtotal::No)));
  set("SummaryLabel", t(cboSummary ? summaryRow(*cboSummary).text : ""));
  set("Justification", t(itemAlignWord(optAlign)));
  set("HeaderJustification", t(itemAlignWord(optHeaderAlign)));
  set("FontName", t(lDefaultFont ? std::string() : sampleFont.name));
  set("FontSize", Value::number(lDefaultFont ? 0 : sampleFont.size));
  set("FontStyle", t(lDefaultFont ? std::string() : sampleFont.letters()));
  set("FontColor", Value::number(lDefaultFont ? 0 : sampleFont.color));
}

void ItemEditLogic::addToRequest() {
  if (!oRequest) return;
  auto item = findItem(DataItem);
  Value aggregate;
  if (item && item->getProperty("Aggregate", aggregate) && model::isTrue(aggregate) &&
      beginsWith(trimmed(oRequest->text("RequestType")), "Detail")) {
    // An aggregate is kept out of a Detail request, but the item itself remains in the dictionary.
    ask(kAggregate);
    return;
  }
  // Without a form the flag starts as false and is not kept after the call.
  bool second = oForm && oForm->AutoSecondLine();
  addDataItem(*oRequest, second, DataItem);
  if (oForm) oForm->setAutoSecondLine(second);
}

void ItemEditLogic::finish() {
  closed = true;
  if (PanelHost* form = oForm) {
    // Cleared before the call, so that a cancel arriving during the form's Requery no longer
    // reaches the form.
    oForm = nullptr;
    form->Requery(0);
  }
}

void ItemEditLogic::editFull() {
  // Not offered for a new item, which the dictionary may not hold yet.
  if (lAdding || !adminAvailable || !adminAvailable() || !runAdmin) return;
  const std::string name = trimmed(DataItem);
  // What the program reads of the request goes with the call: the one name, its count and the current item.
  runAdmin({t("REQUEST DATA ITEMS"), Value::logical(true), t(name), Value::number(1), t(name), t(name)});
  // The program may have changed the item: show what the dictionary now holds.
  if (auto app = std::dynamic_pointer_cast<model::vxapplication>(oVX)) app->loaditems();
  // Replaces all fields with the stored values, so edits in the dialog that were not applied are
  // lost.
  Requery(DataItem, oVX);
}

// Writes nothing to the item or the request. Only closing by the close box also clears the
// highlight in the preview.
void ItemEditLogic::cancel(bool closeBox) {
  closed = true;
  if (closeBox && oForm)
    if (RequestPreview* preview = oForm->Preview()) preview->clearHighlight();
  oForm = nullptr;
}

namespace {
constexpr int kLabelLeftShift = 10;  // how far left of a preview label its dialog starts
}  // namespace

// On a screen from 0 to 1920, a dialog 600 wide wanted at 1500 moves to 1320. One 2000 wide would
// get -80 from the right limit, and the left limit brings it back to 0.
PlacePoint pulledOnScreen(PlacePoint wanted, int dialogWidth, int dialogHeight, const PlaceRect& screen) {
  // The right and bottom limits first, so a dialog larger than the screen keeps its top left corner in view.
  wanted.x = std::max(screen.x, std::min(wanted.x, screen.x + screen.width - dialogWidth));
  wanted.y = std::max(screen.y, std::min(wanted.y, screen.y + screen.height - dialogHeight));
  return wanted;
}

// A control has the dialog at its lower right corner, a band at its upper right corner, and a
// preview label has it above. A control at 100, 200 of size 80 by 20 gives 180, 220; a label at
// 100, 500 with a dialog 300 high gives 90, 200. The screen limits are applied afterwards, so near
// an edge the dialog may cover its caller.
PlacePoint placeBesideCaller(const PlaceRect& caller, CallerKind kind, int dialogWidth, int dialogHeight,
                             const PlaceRect& screen) {
  PlacePoint at;
  switch (kind) {
    case CallerKind::PreviewLabel:
      at = {caller.x - kLabelLeftShift, caller.y - dialogHeight};
      break;
    case CallerKind::Band:
      at = {caller.x + caller.width, caller.y};
      break;
    case CallerKind::Control:
      at = {caller.x + caller.width, caller.y + caller.height};
      break;
  }
  return pulledOnScreen(at, dialogWidth, dialogHeight, screen);
}

}  // namespace workbench
