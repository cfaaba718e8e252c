// The request object's join-path builder.

#include "model/cbuildjoins.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "query/cbuildj.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"

namespace model {

void appendCheckText(std::string_view text) {
  // Beside the tables when this user may write there, else in the user's own folder; a trace that cannot
  // be written is left out.
  std::optional<std::string> found = shell::findFile("CHECK.TXT");
  std::string file;
  // A file that is missing and one that is found but write-protected both take the other branch.
  if (found && ::access(found->c_str(), W_OK) == 0) {
    file = *found;
  } else {
    const std::string folder = shell::ownFilesFolder(std::filesystem::current_path().string());
    if (folder.empty()) return;
    file = shell::targetPath((std::filesystem::path(folder) / "CHECK.TXT").string());
  }
  // The file is opened and closed on each call and gets no line end of its own, so successive
  // traces run together on one line unless the text brings a break.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << text;
}

// The request's data sources as the builder's FROM list.
class cbuildjoins::Source : public query::JoinDataSource {
 public:
  // The owner holds this object through source_ and so outlives it, which keeps the reference
  // valid.
  explicit Source(cbuildjoins& owner) : owner_(owner) {}

  // Asks the owner afresh each time, so a changed RequestName takes effect between two calls. The
  // result is null when there is no request or it is not an orequest; the lists then read as empty
  // and addFromAlias does nothing.
  orequest* request() {
    return dynamic_cast<orequest*>(owner_.oCurrentRequest().get());
  }
  std::vector<std::string> fromAliases(int count) override {
    std::vector<std::string> out;
    if (orequest* r = request())
      for (int i = 0; i < count && i < static_cast<int>(r->aDataSources.size()); ++i)
        out.push_back(r->aDataSources[static_cast<size_t>(i)]);
    return out;
  }
  // The caller passes the alias already in the form pad48 gives; an unpadded one would not compare
  // equal to the padded entries.
  bool isFromAlias(std::string_view alias48) override {
    if (orequest* r = request())
      for (const std::string& a : r->aDataSources)
        if (query::pad48(a) == alias48) return true;
    return false;
  }
  std::string joinAlias() override { return owner_.cJoinAlias; }
  std::string weightAlias() override {
    rt::WorkArea* open = rt::session().find("Rpt_Join");
    return open && open->used() ? "Rpt_Join" : "_VXJOINS";
  }
  void addFromAlias(const std::string& alias, int fromCount, int appended) override {
    orequest* r = request();
    if (!r) return;
    // This is the new alias's place counted from 1: fromCount 3 and appended 1 give 4, so the
    // alias goes to element 3. The sum must be at least 1. A shorter list is first filled up with
    // empty names, and a name already at that place is replaced.
    const size_t index = static_cast<size_t>(fromCount + appended);
    if (r->aDataSources.size() < index) r->aDataSources.resize(index);
    r->aDataSources[index - 1] = alias;
    r->DataSourceCount += 1;
    rt::Names& names = rt::current().names();
    // The whole list is copied again, not just the new name, so that q_fromary has the same length
    // and order as aDataSources. Its elements count from 1.
    rt::Array& list = names.dimension("q_fromary", r->aDataSources.size());
    for (size_t i = 0; i < r->aDataSources.size(); ++i) list.at(i + 1) = rt::Value::text(r->aDataSources[i]);
  }
  void traceExtension(std::string_view alias) override { appendCheckText(std::string(alias) + "+"); }

 private:
  cbuildjoins& owner_;
};

// Source only stores the reference, so it can be given *this while request_ and app_, declared
// after source_, are not yet constructed.
cbuildjoins::cbuildjoins() : source_(std::make_unique<Source>(*this)) {}
// Defined here because Source is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
cbuildjoins::~cbuildjoins() = default;

// Each call gets a new builder; what one search leaves for the next lies in the request, the names
// and the tables.
std::string cbuildjoins::getjoinstring(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin, bool tlSilent) {
  query::cbuildj builder(*source_);
  return builder.GetJoinString(tlCreateJoinTable, tnFromCnt, tl_outjoin, tlSilent);
}

// RequestName and cJoinAlias stay, so a later call can look the request up again by name. The
// application object also stays on the screen if it was put there.
void cbuildjoins::release() {
  request_ = nullptr;
  app_ = nullptr;
  oCurrentPreference = nullptr;
}

// The held request is used only while its name still equals RequestName. When the lookup finds
// nothing, the held one is returned whatever its name, or null if there is none.
rt::ObjectRef cbuildjoins::oCurrentRequest() {
  if (request_ && sameName(textProperty(request_, "RequestName"), RequestName)) return request_;
  rt::ObjectRef requests = objectProperty(oKelvane(), "Requests");
  rt::Value found;
  if (requests && requests->callMethod("Items", {rt::Value::text(RequestName)}, found) &&
      found.type() == rt::Type::Object && found.asObject())
    request_ = found.asObject();
  return request_;
}

// Whichever source answers first is kept in app_, so the search runs once until release or a new
// assignment clears it. An object that did not come from the screen is put there as oVX, so that
// the next builder finds the same one instead of making another.
rt::ObjectRef cbuildjoins::oKelvane() {
  if (app_) return app_;
  rt::Runtime& run = rt::current();
  rt::Value v;
  if (run.hasHost() && run.host().screen().getProperty("oVX", v) && v.type() == rt::Type::Object && v.asObject())
    return app_ = v.asObject();
  rt::ObjectRef app;
  const rt::Variable* lo = run.names().find("loVX");
  if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object && lo->value.asObject()) {
    app = lo->value.asObject();
  } else {
    // The installation's home folder is the working folder of the program.
    auto made = std::make_shared<vxapplication>();
    // Init runs before the object is published on the screen, so code that finds it through oVX
    // gets it already set up.
    made->Init(std::filesystem::current_path().string());
    app = made;
  }
  if (run.hasHost()) run.host().screen().setProperty("oVX", rt::Value::object(app));
  return app_ = app;
}

bool cbuildjoins::getProperty(std::string_view name, rt::Value& out) const {
  // Reading oCurrentRequest or oKelvane can fetch and keep an object, and the latter can even
  // create the application object, so these reads need the non-const accessors.
  auto* self = const_cast<cbuildjoins*>(this);
  if (isName(name, "cJoinAlias"))
    out = rt::Value::text(cJoinAlias);
  else if (isName(name, "RequestName"))
    out = rt::Value::text(RequestName);
  else if (isName(name, "oCurrentRequest"))
    out = objectValue(self->oCurrentRequest());
  else if (isName(name, "oKelvane"))
    out = objectValue(self->oKelvane());
  else if (isName(name, "oCurrentPreference"))
    out = objectValue(oCurrentPreference);
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

// Setting RequestName leaves the held request alone; the next oCurrentRequest notices the
// different name and looks it up. Setting oCurrentRequest does not change RequestName, so a
// request of another name is held only until a lookup succeeds.
bool cbuildjoins::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "cJoinAlias"))
    cJoinAlias = textValue(v);
  else if (isName(name, "RequestName"))
    RequestName = textValue(v);
  else if (isName(name, "oCurrentRequest"))
    request_ = objectOf(v);
  else if (isName(name, "oKelvane"))
    app_ = objectOf(v);
  else if (isName(name, "oCurrentPreference"))
    oCurrentPreference = objectOf(v);
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

bool cbuildjoins::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (!isName(name, "getjoinstring")) return DynamicObject::callMethod(name, args, result);
  result = rt::Value::text(getjoinstring(isTrue(argAt(args, 0)), static_cast<int>(numberArg(args, 1)),
                                         isTrue(argAt(args, 2)), isTrue(argAt(args, 3))));
  return true;
}

}  // namespace model
