#include "shell/libraries.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "runtime/host/host.h"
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

// Whether code may be loaded from a file or folder: it belongs to this user or to the administrator, and
// nobody else can write it (a folder or library that other users can change would let them run their code
// in this program).
bool trusted(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void refused(const std::filesystem::path& path) {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return;
  rt::MessageRequest box;
  box.text = "The plug-in " + path.string() + " is not loaded: other users can change it.";
  box.title = run.host().screen().caption();
  box.icon = rt::Icon::Warning;
  run.host().messageBox(box);
}

// A plug-in of that name in the plugins folder, opened; false when there is none, it does not load, or the
// folder or the file can be changed by other users. Only the plugins folder itself is looked in: a file
// that a link there points to elsewhere is not taken.
bool openPlugin(const std::string& key, void** handle) {
  namespace fs = std::filesystem;
  std::string folderName = pluginFolder();
  if (folderName.empty()) return false;
  std::error_code ec;
  fs::path folder = fs::canonical(folderName, ec);
  if (ec || !fs::is_directory(folder, ec)) return false;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string stem = upper(entry.path().stem().string());
    if (stem.rfind("LIB", 0) == 0 && stem.size() > 3 && stem.substr(3) == key) stem = key;
    if (stem != key || entry.path().extension() != ".so") continue;
    fs::path file = fs::canonical(entry.path(), ec);
    if (ec || file.parent_path() != folder || !fs::is_regular_file(file, ec)) return false;
    if (!trusted(folder) || !trusted(file)) {
      refused(file);
      return false;
    }
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);  // a second open of one file shares the first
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
  // A plug-in of the library's name adds its classes to it, replacing the program's own of the same names.
  void* handle = nullptr;
  openPlugin(key, &handle);
  bool available = builtInClassLibrary(key) || classes().holdsLibrary(key);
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
