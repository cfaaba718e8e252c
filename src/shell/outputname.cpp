#include "shell/outputname.h"

#include <array>
#include <initializer_list>

#include "shell/text.h"

namespace shell {

namespace {

struct Family {
  std::initializer_list<const char*> own;  // the format's extensions, the usual one first
};

// The extensions of the output types, by the format each writes, with the default names the request
// manager gives them (".RPT" for a report sent to a file, ".MMW" for a WordPerfect merge). The text family
// is every delimited and fixed-length text output, whose users name their files as the program that reads
// them wants.
const std::array<Family, 21>& families() {
  static const std::array<Family, 21> list = {{
      {{"PDF"}},
      {{"XLSX", "XLS"}},
      {{"HTM", "HTML"}},
      {{"XML"}},
      {{"DOC", "RTF"}},
      {{"RTF"}},
      {{"ODT"}},
      {{"ODS"}},
      {{"TIF", "TIFF"}},
      {{"JPG", "JPEG"}},
      {{"DBF"}},
      {{"TXT", "ASC", "CDL", "SDF", "CSV", "TAB", "PRN"}},
      {{"WKS"}},
      {{"WK1"}},
      {{"WP5"}},
      {{"MMG"}},
      {{"MMC"}},
      {{"MMW"}},
      {{"RPT"}},
      {{"LAB"}},
      {{"BRW"}},
  }};
  return list;
}

std::string bare(std::string_view ext) {
  while (!ext.empty() && (ext.front() == '.' || ext.front() == ' ' || ext.front() == '*')) ext.remove_prefix(1);
  return text::upper(text::trimAll(ext));
}

const Family* familyOf(const std::string& ext) {
  for (const Family& f : families())
    if (std::string_view(*f.own.begin()) == ext) return &f;
  for (const Family& f : families())
    for (const char* e : f.own)
      if (ext == e) return &f;
  return nullptr;
}

}  // namespace

bool outputTypeExtension(std::string_view ext) {
  const std::string e = bare(ext);
  return !e.empty() && familyOf(e) != nullptr;
}

std::string outputFileName(std::string_view file, std::string_view ext) {
  const std::string name(text::trimAll(file));
  const std::string want = bare(ext);
  if (name.empty() || want.empty()) return name;
  // The extension is what follows the last dot of the file name; a dot in a folder name is none.
  const size_t slash = name.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find_last_of('.');
  const bool hasExt = dot != std::string::npos && dot > start && dot + 1 < name.size();
  const std::string stem = hasExt ? name.substr(0, dot) : name;
  const std::string has = hasExt ? text::upper(name.substr(dot + 1)) : std::string();
  std::string spelled(text::trimAll(ext));
  while (!spelled.empty() && spelled.front() == '.') spelled.erase(0, 1);
  if (want == "XLSX") return has == "XLSX" ? name : stem + "." + spelled;
  if (hasExt) {
    if (const Family* own = familyOf(want))
      for (const char* e : own->own)
        if (has == e) return name;
    if (has == want || !outputTypeExtension(has)) return name;
  }
  return stem + "." + spelled;
}

}  // namespace shell
