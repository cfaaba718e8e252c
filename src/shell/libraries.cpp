#include "shell/libraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/text.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

// The class libraries the program itself consists of: always there to be added.
bool builtInClassLibrary(const std::string& key) {
  static const char* const own[] = {"VXBASECTRLS", "VXRDFCTRLS",  "VXCUSTCTRLS",  "VXRDFCUSTCTRLS", "VXFORMS",
                                    "VXFORMSRDF",  "VXUTILMGRS",  "VXCTLADR",     "VXAARCTRLS",     "UTILITY",
                                    "VXHELP",      "VKELVANE",    "VXLIVEDESIGN", "VX80BASE",       "VXWORKBENCH",
                                    "VXUI",        "RMXLIB"};
  return std::find(std::begin(own), std::end(own), key) != std::end(own);
}

// Native services the program carries within itself (the keyboard and printer helpers).
bool builtInNativeLibrary(const std::string& key) { return key == "JKEY" || key == "VXWINPRN"; }

struct NativeLibraries {
  std::vector<std::string> loaded;        // upper-case stems, in load order
  std::map<std::string, void*> handles;   // plug-ins opened with dlopen
};

bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// A plug-in of that name in the plugins folder, opened; false when there is none or it does not load.
bool openPlugin(const std::string& key, void** handle) {
  std::string folder = pluginFolder();
  if (folder.empty()) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string stem = upper(entry.path().stem().string());
    if (stem.rfind("LIB", 0) == 0 && stem.size() > 3 && stem.substr(3) == key) stem = key;
    if (stem != key || entry.path().extension() != ".so") continue;
    void* h = ::dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    *handle = h;
    return true;
  }
  return false;
}

}  // namespace

std::string pluginFolder() {
  auto& f = rt::current().get<PluginFolder>();
  if (!f.path.empty()) return f.path;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return (std::filesystem::path(buf).parent_path() / "plugins").string();
}

bool vxsetcls(std::string_view functionArg, std::string_view library, const std::vector<std::string>& atStart,
              std::string_view applicationFile) {
  (void)applicationFile;  // the program's libraries are inside the program itself
  std::string function = upper(trimAll(functionArg));
  std::string key = libraryKey(trimAll(library));
  auto& loaded = rt::current().get<LoadedLibraries>();
  if (loaded.isLoaded(key)) {
    if (function == "RELEASE" && !contains(atStart, key)) loaded.release(key);
    return true;
  }
  if (function == "RELEASE") return true;
  bool available = builtInClassLibrary(key) || classes().holdsLibrary(key);
  if (!available) {
    void* handle = nullptr;
    available = openPlugin(key, &handle) && classes().holdsLibrary(key);
  }
  if (!available) return false;
  if (function == "ADD") loaded.load(key);
  return true;
}

bool vxsetlib(std::string_view functionArg, std::string_view library, const std::vector<std::string>& atStart) {
  const rt::Variable* loadLibs = rt::current().names().find("pg_loadlibs");
  if (!loadLibs || loadLibs->isArray() || loadLibs->value.type() != rt::Type::Logical || !loadLibs->value.asLogical())
    return true;
  std::string function = upper(trimAll(functionArg));
  std::string key = upper(std::filesystem::path(std::string(trimAll(library))).stem().string());
  auto& natives = rt::current().get<NativeLibraries>();
  if (contains(natives.loaded, key)) {
    if (function == "RELEASE" && !contains(atStart, key)) {
      std::erase(natives.loaded, key);
      if (auto it = natives.handles.find(key); it != natives.handles.end()) {
        ::dlclose(it->second);
        natives.handles.erase(it);
      }
    }
    return true;
  }
  if (function == "RELEASE") return true;
  void* handle = nullptr;
  bool ok = builtInNativeLibrary(key) || openPlugin(key, &handle);
  if (!ok) {
    msgsvc(rt::Value::text("Error encountered when loading library"), rt::Value::text(std::string(library)));
    return false;
  }
  if (function == "VERIFY") {
    if (handle) ::dlclose(handle);
    return true;
  }
  natives.loaded.push_back(key);
  if (handle) natives.handles[key] = handle;
  return true;
}

std::vector<std::string> loadedNativeLibraries() { return rt::current().get<NativeLibraries>().loaded; }

void releaseLibrariesNotAtStart(const std::vector<std::string>& classList, const std::vector<std::string>& natives) {
  for (const std::string& lib : std::vector<std::string>(rt::current().get<LoadedLibraries>().list()))
    vxsetcls("RELEASE", lib, classList);
  auto& n = rt::current().get<NativeLibraries>();
  for (const std::string& lib : std::vector<std::string>(n.loaded)) {
    if (contains(natives, lib)) continue;
    std::erase(n.loaded, lib);
    if (auto it = n.handles.find(lib); it != n.handles.end()) {
      ::dlclose(it->second);
      n.handles.erase(it);
    }
  }
}

}  // namespace shell
