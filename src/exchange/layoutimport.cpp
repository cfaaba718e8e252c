/*
 * Turns a report layout into a stored request in three passes. The first only reads: it checks the
 * name and the field records. The second builds the request and its data items through the
 * application object, and the third edits a copy of the layout and saves the request. Record
 * numbers link the passes, so the copy must keep the source's numbering until its expressions are
 * replaced. A refused save is undone by deleting the created item records and the copy.
 */
#include "exchange/layoutimport.h"

#include <filesystem>
#include <map>

#include "editor/vxvalnam.h"
#include "exchange/rqstimp.h"
#include "model/orequest.h"
#include "model/sitem.h"
#include "model/object.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/filer.h"
#include "shell/text.h"
#include "shell/validate.h"
#include "shell/values.h"

namespace exchange {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

constexpr double kFieldObject = 8;
constexpr double kDroppedObject = 26;
// The width of a data item's name.
constexpr size_t kItemNameWidth = 28;

// A missing owner, a missing property and a value that is not an object all give null, so lookups
// can be chained and tested once at the end.
rt::ObjectRef objectOf(const rt::ObjectRef& owner, const char* property) {
  rt::Value v;
  if (!owner || !owner->getProperty(property, v) || v.type() != rt::Type::Object) return nullptr;
  return v.asObject();
}

std::string textOf(const rt::ObjectRef& owner, const char* property) {
  rt::Value v;
  if (!owner || !owner->getProperty(property, v) || !v.isText()) return {};
  return v.asString();
}

// A null object gives an empty value instead of an error, so callers must test the type of what
// they get back.
rt::Value call(const rt::ObjectRef& o, const char* method, const std::vector<rt::Value>& args = {}) {
  rt::Value result;
  if (o) o->callMethod(method, args, result);
  return result;
}

// Each word's first letter in upper case, the rest in lower case.
std::string properCase(std::string_view s) {
  std::string out;
  bool start = true;
  size_t i = 0;
  while (i < s.size()) {
    size_t len = 1;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of a UTF-8 character, so a letter of two or more bytes is
    // cased whole. Only a space starts a new word: "CUSTOMER NAME" becomes "Customer Name".
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string_view ch = s.substr(i, len);
    out += start ? rt::chars::upper(ch) : rt::chars::lower(ch);
    start = ch == " ";
    i += len;
  }
  return out;
}

// A field record of the layout and what it becomes.
struct FieldRecord {
  // The record number in the source layout, counted from 1; the copy is edited by the same number.
  uint32_t record = 0;
  std::string expr, name, type;
  rt::ObjectRef known;  // the data item it names, when there is one
};

void tell(const std::string& text) {
  rt::MessageRequest m;
  m.title = shell::textSetting("vx_title", "Kelvane!");
  m.text = text;
  m.icon = rt::Icon::Information;
  rt::current().host().messageBox(m);
}

// Whether a request of that name is stored.
bool requestNamed(const std::string& name) {
  // The caller must pass the name trimmed and in capitals, because only the stored side is
  // converted here. The search moves the request table's record pointer, and a request table that
  // is not open counts as no match.
  rt::WorkArea* reqs = rt::session().find(model::kRequestAlias);
  if (!reqs) return false;
  for (uint32_t r = 1; r <= reqs->table().recordCount(); ++r) {
    reqs->goTo(r);
    if (!reqs->deleted() && upper(trimAll(reqs->get("rq_name").asString())) == name) return true;
  }
  return false;
}

// A copy's place in `folder`: the file's own name, or NAME_2.FRX, NAME_3.FRX, ... when that is taken
// (by the layout or its memo file).
fs::path freePlace(const fs::path& folder, const std::string& fileName) {
  const fs::path file(fileName);
  auto taken = [&](const fs::path& p) {
    std::error_code ec;
    if (fs::exists(p, ec)) return true;
    for (const std::string& c : shell::companionFiles(p.string()))
      if (fs::exists(c, ec)) return true;
    return false;
  };
  // With SALES.FRX and SALES_2.FRX in the folder, the loop stops at SALES_3.FRX.
  fs::path place = folder / file;
  for (int n = 2; taken(place); ++n)
    place = folder / (file.stem().string() + "_" + std::to_string(n) + file.extension().string());
  return place;
}

}  // namespace

// Refusals of the name, a field or the save are told in a message and end in a normal return. A
// missing application object, or an AddItem that yields no request, throws.
void importfrx(const std::string& tcfrx) {
  rt::ObjectRef app = applicationObject();
  if (!app) throw rt::Error(rt::err::AliasNotFound, "loVX");
  rt::ObjectRef requests = objectOf(app, "Requests");
  rt::ObjectRef items = objectOf(app, "DataItems");
  const std::string path(trimAll(tcfrx));
  const std::string fileName = fs::path(path).filename().string();
  // Capitals come first so that the ending is found in any case: "reports/sales.frx" gives
  // "SALES".
  const std::string requestName = replaceAll(upper(fileName), ".FRX", "");
  const std::string refused = "The layout " + path + " was not imported: ";

  // The request's name: the request-name rules, the width of the name, and no other request of it.
  if (shell::text::charCount(requestName) > editor::requestNameWidth()) {
    tell(refused + "the request name " + requestName + " is longer than " + std::to_string(editor::requestNameWidth()) +
         " characters.");
    return;
  }
  std::string checked = requestName;
  if (!editor::validStoredName(checked)) {
    tell(refused + "the request name rules refuse the name " + requestName + ".");
    return;
  }
  if (requestNamed(requestName)) {
    tell(refused + "a request named " + requestName + " exists already.");
    return;
  }

  // The field records, each checked before anything is made: an expression that is not pure, or a new
  // item's alias that the alias rule refuses, refuses the layout.
  rt::Session& s = rt::session();
  const int former = s.selected();
  // A table left open under this alias would block the open below.
  if (rt::WorkArea* old = s.find("repfile")) s.close(old->number());
  s.select(0);
  rt::UseOptions u;
  u.alias = "repfile";
  u.again = true;
  u.readOnly = true;
  u.area = 0;
  rt::WorkArea& layout = s.use(path, u);
  std::vector<FieldRecord> records;
  std::string why;
  // The first refused record fills `why` and ends the loop. The layout is closed and the former
  // area selected again before the message, on both outcomes.
  for (uint32_t r = 1; r <= layout.table().recordCount() && why.empty(); ++r) {
    layout.goTo(r);
    if (layout.deleted() || layout.get("objtype").asNumber() != kFieldObject) continue;
    FieldRecord f;
    f.record = r;
    f.expr = upper(trimRight(layout.get("expr").asString()));
    f.name = upper(trimRight(layout.get("name").asString()));
    f.type = std::string(trimAll(layout.get("fillchar").asString()));
    try {
      // compilePure is used for its exception only; the compiled result is dropped. An empty
      // expression skips this test.
      if (!f.expr.empty()) rt::Expr::compilePure(f.expr);
    } catch (const rt::Error& e) {
      why = "its field expression " + f.expr + " is refused: " + e.message();
      break;
    }
    // Find also sets the collection's selected item, so SelectedItem must be read before the next
    // Find.
    if (call(items, "Find", {rt::Value::text(f.expr)}).asLogical()) {
      f.known = objectOf(items, "SelectedItem");
    } else if (size_t dot = f.expr.find('.'); dot != std::string::npos) {
      // For "CUST.NAME" the part tested is "CUST"; an expression without a dot has no alias to
      // test. An empty answer means the alias is accepted.
      if (std::string alias = shell::aliasRefusal(f.expr.substr(0, dot)); !alias.empty())
        why = "the alias of its field expression " + f.expr + " is refused: " + alias;
    }
    records.push_back(f);
  }
  s.close(layout.number());
  s.select(former);
  if (!why.empty()) {
    tell(refused + why);
    return;
  }

  rt::Value made = call(requests, "AddItem", {rt::Value::text("Detail")});
  rt::ObjectRef request = made.type() == rt::Type::Object ? made.asObject() : nullptr;
  if (!request) throw rt::Error(rt::err::InvalidArgument, "Detail");
  // The request's own update waits until its columns and layout path are set.
  request->setProperty("RequestName", rt::Value::text(requestName));
  request->setProperty("Description", rt::Value::text("Request Imported from " + tcfrx));
  rt::ObjectRef columns = objectOf(request, "DataItems");
  std::map<uint32_t, std::string> newExpressions;  // record -> the item's field name
  std::vector<std::shared_ptr<model::sitem>> created;
  std::vector<std::string> notMade;
  for (const FieldRecord& f : records) {
    // Only a known item adds a column and an entry in newExpressions. The column goes by the
    // item's name, the layout by its field name. Records of new items keep their expression in the
    // copy.
    if (f.known) {
      call(columns, "additem", {rt::Value::text(std::string(trimRight(textOf(f.known, "DataItemName"))))});
      newExpressions[f.record] = std::string(trimRight(textOf(f.known, "FieldName")));
      continue;
    }
    rt::Value added = call(items, "AddItem");
    auto item = std::dynamic_pointer_cast<model::sitem>(added.type() == rt::Type::Object ? added.asObject() : nullptr);
    if (!item) continue;
    // A data item's name holds 28 characters.
    const std::string itemName(rt::chars::slice(properCase(replaceAll(f.expr, ".", " ")), 0, kItemNameWidth));
    // "CUST.NAME" gives the item name "Cust Name".
    item->setProperty("DataItemName", rt::Value::text(itemName));
    item->setProperty("FieldName", rt::Value::text(f.name));
    item->setProperty("ReportExpression", rt::Value::text(f.expr));
    if (size_t dot = f.expr.find('.'); dot != std::string::npos) {
      // The part before the dot serves as both alias and file, so "CUST.NAME" sets both to "CUST".
      item->setProperty("Alias1", rt::Value::text(f.expr.substr(0, dot)));
      item->setProperty("File1", rt::Value::text(f.expr.substr(0, dot)));
    }
    item->setProperty("LayoutExpression", rt::Value::text(f.name));
    item->setProperty("FieldType", rt::Value::text(f.type));
    // Zero means the item was stored, and it is remembered for the undo. Any other result only
    // puts the expression on the list for the closing message; the import goes on.
    const rt::Value code = call(item, "update");
    if (code.isNumeric() && code.asNumber() == 0) created.push_back(item);
    else notMade.push_back(f.expr + (f.name.empty() ? " (no field name)" : " (" + itemName + ")"));
  }

  // The request's own copy of the layout, under a name no other file of "REPORTS" has.
  const fs::path reports = fs::current_path() / "REPORTS";
  std::error_code ec;
  fs::create_directories(reports, ec);
  const std::string copy = freePlace(reports, fileName).string();
  shell::vxfiler("COPY", path, copy);
  s.select(0);
  rt::UseOptions x;
  x.alias = "repcopy";
  x.exclusive = true;
  x.area = 0;
  rt::WorkArea& target = s.use(copy, x);
  // The copy is not packed yet, so its record numbers still equal those found in the source.
  for (uint32_t r = 1; r <= target.table().recordCount(); ++r) {
    target.goTo(r);
    if (auto e = newExpressions.find(r); e != newExpressions.end()) target.replace("expr", rt::Value::memo(e->second));
    if (target.get("objtype").asNumber() == kDroppedObject) target.deleteRecord();
  }
  // Packing removes the marked records and renumbers those after them, so it must follow the last
  // lookup by number. It also needs the exclusive open above.
  target.pack();
  s.close(target.number());
  s.select(former);

  request->setProperty("Layout", rt::Value::text(copy));
  const rt::Value saved = call(request, "update");
  // A result that is not a number counts as a refusal, like any code other than zero.
  if (!saved.isNumeric() || saved.asNumber() != 0) {
    // The request is refused: what this import made goes again.
    for (const auto& item : created)
      if (rt::WorkArea* t = s.find(item->cAlias()); t && item->nRec() >= 1 && item->nRec() <= t->table().recordCount()) {
        // Only items this run stored are in `created`, so items known before are left alone. The
        // range test ahead of this keeps goTo on an existing record.
        t->goTo(item->nRec());
        t->deleteRecord();
      }
    shell::vxfiler("DELETE", copy);
    s.select(former);
    std::string reason(trimAll(textOf(request, "cErrorMsg")));
    if (reason.empty()) reason = "the request could not be saved (" + std::to_string(static_cast<int>(saved.asNumber())) + ")";
    tell(refused + reason + ".");
    return;
  }
  // The request is already saved at this point; this message reports the gaps and undoes nothing.
  if (!notMade.empty()) {
    std::string list;
    for (const std::string& n : notMade) list += (list.empty() ? "" : ", ") + n;
    tell("The request " + requestName + " was imported; these field expressions gave no data item: " + list + ".");
  }
}

namespace {
// An argument that is not text becomes an empty path. The function returns true after a refusal
// too, since importfrx reports refusals only by message.
const rt::FunctionRegistrar registerImportFrx{{"IMPORTFRX", 1, 1, [](std::vector<rt::CallArg>& args) {
                                                 importfrx(args[0].value.isText() ? args[0].value.asString() : "");
                                                 return rt::Value::logical(true);
                                               }}};
}  // namespace

}  // namespace exchange
