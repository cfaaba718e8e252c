#include "shell/newobj.h"

#include <algorithm>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/paths.h"
#include "shell/text.h"

namespace shell {

namespace {

constexpr size_t kMaxArgs = 17;
constexpr size_t kMaxPlainArgs = 8;

// Releases, when it ends, the library that a creation loaded for itself.
class TemporaryLoad {
 public:
  TemporaryLoad(LoadedLibraries& libs, std::string library) : libs_(libs), library_(std::move(library)) {
    if (!library_.empty()) libs_.load(library_);
  }
  ~TemporaryLoad() {
    if (!library_.empty() && libs_.isLoaded(library_)) libs_.release(library_);
  }
  TemporaryLoad(const TemporaryLoad&) = delete;
  TemporaryLoad& operator=(const TemporaryLoad&) = delete;

 private:
  LoadedLibraries& libs_;
  std::string library_;
};

// The classes whose initialisation takes the filter prompt's full set of arguments.
bool takesAllArguments(const ObjectArgs& args) {
  if (args.empty() || !args.front().isText()) return false;
  const std::string& first = args.front().asString();
  return first.find("askfilters") != std::string::npos || first.find("fltval") != std::string::npos;
}

}  // namespace

std::string libraryKey(std::string_view file) { return text::upper(stripext(Strippath(text::trimAll(file)))); }

void ClassRegistry::add(std::string_view className, std::string_view library, ClassFactory factory) {
  std::string key = text::upper(className);
  Entry entry{std::string(className), libraryKey(library), std::move(factory)};
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.library == entry.library && text::upper(e.className) == key;
  });
  if (it != entries_.end())
    *it = std::move(entry);
  else
    entries_.push_back(std::move(entry));
}

const ClassRegistry::Entry* ClassRegistry::find(std::string_view className,
                                                const std::vector<std::string>& openOrder) const {
  std::string key = text::upper(text::trimAll(className));
  const Entry* own = nullptr;
  const Entry* closed = nullptr;
  size_t best = openOrder.size();
  const Entry* opened = nullptr;
  for (const auto& e : entries_) {
    if (text::upper(e.className) != key) continue;
    if (e.library.empty()) {
      if (!own) own = &e;
      continue;
    }
    size_t at = static_cast<size_t>(std::find(openOrder.begin(), openOrder.end(), e.library) - openOrder.begin());
    if (at < best) {
      best = at;
      opened = &e;
    } else if (at == openOrder.size() && !closed) {
      closed = &e;
    }
  }
  return opened ? opened : own ? own : closed;
}

const ClassRegistry::Entry* ClassRegistry::find(std::string_view className) const {
  return find(className, rt::current().get<LoadedLibraries>().list());
}

const ClassRegistry::Entry* ClassRegistry::findIn(std::string_view className, std::string_view library) const {
  std::string key = text::upper(text::trimAll(className));
  std::string lib = libraryKey(library);
  for (const auto& e : entries_)
    if (e.library == lib && text::upper(e.className) == key) return &e;
  return nullptr;
}

void ClassRegistry::remove(std::string_view className) {
  std::string key = text::upper(text::trimAll(className));
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return text::upper(e.className) == key; }),
                 entries_.end());
}

bool ClassRegistry::holdsLibrary(std::string_view library) const {
  std::string key = libraryKey(library);
  return !key.empty() && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.library == key; });
}

ClassRegistry& classes() {
  static ClassRegistry registry;
  return registry;
}

ClassRegistrar::ClassRegistrar(std::string_view className, std::string_view library, ClassFactory factory) {
  classes().add(className, library, std::move(factory));
}

bool LoadedLibraries::isLoaded(std::string_view library) const {
  std::string key = libraryKey(library);
  return std::find(loaded_.begin(), loaded_.end(), key) != loaded_.end();
}

void LoadedLibraries::load(std::string_view library) {
  if (!isLoaded(library)) loaded_.push_back(libraryKey(library));
}

void LoadedLibraries::release(std::string_view library) {
  std::string key = libraryKey(library);
  loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), key), loaded_.end());
}

rt::Value vxnewobj(std::string_view className, const rt::Value& library, ObjectArgs& args) {
  if (args.size() > kMaxArgs) throw rt::Error(rt::err::InvalidArgument);
  LoadedLibraries& libs = rt::current().get<LoadedLibraries>();
  ClassRegistry& registry = classes();

  // The library part before "|"; the application file after it only says where the library lives, and
  // every registered library is at hand wherever it was packed.
  std::string named;
  if (library.isText()) {
    std::string_view lib = library.asString();
    named = libraryKey(text::trimAll(lib.substr(0, lib.find('|'))));
  }
  std::string toLoad = !named.empty() && !libs.isLoaded(named) && registry.holdsLibrary(named) ? named : "";
  TemporaryLoad loaded(libs, toLoad);

  // The named library's own class when it holds one; else the first open library's.
  const ClassRegistry::Entry* entry = named.empty() ? nullptr : registry.findIn(className, named);
  if (!entry) entry = registry.find(className, libs.list());
  if (!entry || !(entry->library.empty() || libs.isLoaded(entry->library)))
    throw rt::Error(rt::err::ClassNotFound, text::trimAll(className));

  rt::ObjectRef object;
  if (takesAllArguments(args)) {
    ObjectArgs all = args;
    all.resize(kMaxArgs, rt::Value::logical(false));
    object = entry->factory(all);
    std::copy_n(all.begin(), args.size(), args.begin());
  } else if (args.size() <= kMaxPlainArgs) {
    object = entry->factory(args);
  }
  if (!object) return rt::Value::logical(false);
  return rt::Value::object(std::move(object));
}

rt::Value vxnewobj(std::string_view className, const rt::Value& library) {
  ObjectArgs none;
  return vxnewobj(className, library, none);
}

}  // namespace shell
