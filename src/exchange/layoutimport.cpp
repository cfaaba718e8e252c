#include "exchange/layoutimport.h"

#include <filesystem>
#include <map>

#include "exchange/rqstimp.h"
#include "model/object.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/filer.h"
#include "shell/text.h"

namespace exchange {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

constexpr double kFieldObject = 8;
constexpr double kDroppedObject = 26;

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

}  // namespace

void importfrx(const std::string& tcfrx) {
  rt::ObjectRef app = applicationObject();
  if (!app) throw rt::Error(rt::err::AliasNotFound, "loVX");
  rt::ObjectRef requests = objectOf(app, "Requests");
  rt::ObjectRef items = objectOf(app, "DataItems");
  rt::Value made = call(requests, "AddItem", {rt::Value::text("Detail")});
  rt::ObjectRef request = made.type() == rt::Type::Object ? made.asObject() : nullptr;
  if (!request) throw rt::Error(rt::err::InvalidArgument, "Detail");
  const std::string fileName = fs::path(std::string(trimAll(tcfrx))).filename().string();
  request->setProperty("RequestName", rt::Value::text(replaceAll(upper(fileName), ".FRX", "")));
  request->setProperty("Description", rt::Value::text("Request Imported from " + tcfrx));

  rt::Session& s = rt::session();
  const int former = s.selected();
  if (rt::WorkArea* old = s.find("repfile")) s.close(old->number());
  s.select(0);
  rt::UseOptions u;
  u.alias = "repfile";
  u.again = true;
  u.readOnly = true;
  u.area = 0;
  rt::WorkArea& layout = s.use(std::string(trimAll(tcfrx)), u);
  rt::ObjectRef columns = objectOf(request, "DataItems");
  std::map<uint32_t, std::string> newExpressions;  // record -> the item's field name
  for (uint32_t r = 1; r <= layout.table().recordCount(); ++r) {
    layout.goTo(r);
    if (layout.deleted() || layout.get("objtype").asNumber() != kFieldObject) continue;
    const std::string expr = upper(trimRight(layout.get("expr").asString()));
    if (call(items, "Find", {rt::Value::text(expr)}).asLogical()) {
      rt::ObjectRef item = objectOf(items, "SelectedItem");
      call(columns, "additem", {rt::Value::text(std::string(trimRight(textOf(item, "DataItemName"))))});
      newExpressions[r] = std::string(trimRight(textOf(item, "FieldName")));
      continue;
    }
    rt::Value added = call(items, "AddItem");
    rt::ObjectRef item = added.type() == rt::Type::Object ? added.asObject() : nullptr;
    if (!item) continue;
    const std::string field = upper(trimRight(layout.get("name").asString()));
    item->setProperty("DataItemName", rt::Value::text(properCase(replaceAll(expr, ".", " "))));
    item->setProperty("FieldName", rt::Value::text(field));
    item->setProperty("ReportExpression", rt::Value::text(expr));
    if (size_t dot = expr.find('.'); dot != std::string::npos) {
      item->setProperty("Alias1", rt::Value::text(expr.substr(0, dot)));
      item->setProperty("File1", rt::Value::text(expr.substr(0, dot)));
    }
    item->setProperty("LayoutExpression", rt::Value::text(field));
    item->setProperty("FieldType", rt::Value::text(std::string(trimAll(layout.get("fillchar").asString()))));
    call(item, "update");  // an item the dictionary refuses is simply not made
  }
  s.close(layout.number());

  // The request's own copy of the layout.
  const std::string copy = (fs::current_path() / "REPORTS" / fileName).string();
  shell::vxfiler("COPY", std::string(trimAll(tcfrx)), copy);
  s.select(0);
  rt::UseOptions x;
  x.alias = "repcopy";
  x.exclusive = true;
  x.area = 0;
  rt::WorkArea& target = s.use(copy, x);
  for (uint32_t r = 1; r <= target.table().recordCount(); ++r) {
    target.goTo(r);
    if (auto e = newExpressions.find(r); e != newExpressions.end()) target.replace("expr", rt::Value::memo(e->second));
    if (target.get("objtype").asNumber() == kDroppedObject) target.deleteRecord();
  }
  target.pack();
  s.close(target.number());
  s.select(former);

  request->setProperty("Layout", rt::Value::text(copy));
  call(request, "update");  // a request without columns is refused and not saved
}

namespace {
const rt::FunctionRegistrar registerImportFrx{{"IMPORTFRX", 1, 1, [](std::vector<rt::CallArg>& args) {
                                                 importfrx(args[0].value.isText() ? args[0].value.asString() : "");
                                                 return rt::Value::logical(true);
                                               }}};
}  // namespace

}  // namespace exchange
