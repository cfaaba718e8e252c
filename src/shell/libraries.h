#pragma once
// Class libraries and native libraries. The program's classes are compiled in and registered under their
// class library's name; a site's replacements come as plug-ins: shared libraries in the program's own
// plugins folder, loaded by name from there only. Code is never written out of a table and run.
// Libraries the caller had loaded before the program started are never released by it.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// "ADD", "VERIFY" or "RELEASE" of a class library; true when the library is (or was) available.
// `atStart`: the libraries loaded when the program started.
bool vxsetcls(std::string_view function, std::string_view library, const std::vector<std::string>& atStart = {},
              std::string_view applicationFile = {});
// The same for a native library (a plug-in of services such as keyboard or printer helpers).
bool vxsetlib(std::string_view function, std::string_view library, const std::vector<std::string>& atStart = {});

std::vector<std::string> loadedNativeLibraries();
// Releases every class and native library loaded since the program started.
void releaseLibrariesNotAtStart(const std::vector<std::string>& classes, const std::vector<std::string>& natives);

// Where plug-ins are looked for: the plugins folder beside the program (a component of the runtime; tests
// point it elsewhere).
struct PluginFolder {
  std::string path;
};
std::string pluginFolder();

}  // namespace shell
