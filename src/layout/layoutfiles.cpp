// The newer-format test of table files and the property-line setter.

#include "layout/layoutfiles.h"

#include <strings.h>

#include <fstream>

#include "shell/filecase.h"
#include "shell/text.h"

namespace layout {

namespace {

// Byte offset of `needle` in `hay`, ignoring case; npos when absent.
size_t findNoCase(std::string_view hay, std::string_view needle) {
  // An empty needle counts as absent, where std::string_view::find would report a match at 0.
  if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (strncasecmp(hay.data() + i, needle.data(), needle.size()) == 0) return i;
  return std::string_view::npos;
}

// Judges by the first byte of the file alone. A name without a dot gets .DBF, and a file that is
// missing or empty counts as not newer.
bool newerFormat(std::string name) {
  if (name.find('.') == std::string::npos) name += ".DBF";
  std::optional<std::string> found = shell::findFile(name);
  if (!found) return false;
  std::ifstream in(*found, std::ios::binary);
  char first = 0;
  if (!in.get(first)) return false;
  return static_cast<unsigned char>(first) == 0x30;
}

}  // namespace

bool vxnrtdbf(std::string_view file) { return newerFormat(std::string(shell::text::trimAll(file))); }

// One newer file is enough, and the search stops there; an empty list gives false.
bool vxnrtdbf(const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (vxnrtdbf(f)) return true;
  return false;
}

// Returns a new list and leaves the given one alone. An absent property is added at the end, and a
// line already present, ignoring case, changes nothing.
std::string vxsetprp(std::string_view list, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + " = " + std::string(value);
  size_t at = findNoCase(list, name);
  if (at == std::string_view::npos) return std::string(list) + "\r" + line + "\r\n";
  if (findNoCase(list, line) != std::string_view::npos) return std::string(list);
  // Only the text up to the carriage return is replaced, so the line's ending and the lines after
  // it stay.
  size_t end = list.find('\r', at);
  if (end == std::string_view::npos) end = list.size();
  return std::string(list.substr(0, at)) + line + std::string(list.substr(end));
}

}  // namespace layout
