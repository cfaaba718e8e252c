#include "shell/validate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/paths.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

bool refuse(const ShippedMessage& message, std::string_view values = {}) {
  showShipped(message, values);
  return false;
}

bool asciiLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digitOrUnderscore(uint32_t c) { return (c >= '0' && c <= '9') || c == '_'; }

template <class F>
void eachCodePoint(std::string_view s, F&& f) {
  rt::chars::forEach(s, [&](std::string_view ch) { f(rt::chars::decode(ch), ch); });
}

uint32_t firstCodePoint(std::string_view s) { return s.empty() ? 0 : rt::chars::decode(s.substr(0, text::byteOffsetOf(s, 1))); }

constexpr ShippedMessage kAliasFirst{"Aliases names must start with ", "Aliases names must start with a letter."};
constexpr ShippedMessage kAliasBlank{"Embedded spaces are NOT allowe", "Embedded spaces are NOT allowed in alias names."};
constexpr ShippedMessage kAliasChar{"You may not use this Character", "You may not use this Character in an alias name: %C1%"};
constexpr ShippedMessage kAliasChars{"You may not use these Characte",
                                     "You may not use these Characters in an alias name: %C1%"};
constexpr ShippedMessage kBadExtension{"Invalid Extention ( %C1% ).", "Invalid Extention ( %C1% )."};
constexpr ShippedMessage kBadFile{"Invalid filename ( %C1% ).", "Invalid filename ( %C1% )."};
constexpr ShippedMessage kFieldEmpty{"This field may not be empty.", "This field may not be empty."};
constexpr ShippedMessage kFieldFirst{"Field names must start with a ", "Field names must start with a letter."};
constexpr ShippedMessage kFieldBlank{"Embedded spaces are NOT allow2", "Embedded spaces are NOT allowed in field names."};
constexpr ShippedMessage kFieldChar{"You may not use this Characte2", "You may not use this Character in a field name: %C1%"};
constexpr ShippedMessage kFieldChars{"You may not use these Charact2",
                                     "You may not use these Characters in a field name: %C1%"};
constexpr ShippedMessage kFieldSql{"Field names may not match SQL ", "Field names may not match SQL words."};
constexpr ShippedMessage kFieldCount{"ITEM_COUNT is a reserved field",
                                     "ITEM_COUNT is a reserved field name: the reports count items under it."};

// Words a field name may not begin with (once it has four characters), and words it may not be.
constexpr std::array<std::string_view, 17> kLeadingWords = {
    "SELECT", "DISTINCT", "FROM",  "INTO",  "FILE",  "PRINTER", "SCREEN", "PREFERENCE", "NOCONSOLE",
    "PLAIN",  "NOWAIT",   "WHERE", "GROUP", "HAVING", "UNION",  "ORDER",  "DESC"};
constexpr std::array<std::string_view, 8> kWholeWords = {"ALL", "AS", "TO", "AND", "OR", "BY", "ASC", "DESC"};

}  // namespace

bool internationalLetter(uint32_t c) {
  return c == 0x160 || c == 0x152 || c == 0x161 || c == 0x153 || c == 0x178 || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
}

bool sqlWord(std::string_view name) {
  for (std::string_view w : kWholeWords)
    if (name == w) return true;
  if (name.size() < 4) return false;
  for (std::string_view w : kLeadingWords)
    if (w.substr(0, name.size()) == name) return true;
  return false;
}

namespace {

// Why an alias is refused: the message and its value; no message when the alias is accepted.
struct AliasRefusal {
  const ShippedMessage* message = nullptr;
  std::string values;
};

AliasRefusal aliasCheck(std::string_view aliasArg) {
  std::string_view alias = trimAll(aliasArg);
  if (!asciiLetter(firstCodePoint(alias))) return {&kAliasFirst, {}};
  if (alias.find(' ') != std::string_view::npos) return {&kAliasBlank, {}};
  const bool dotOk = upper(textSetting("pf_rmdtype")).find("ORACLE") != std::string::npos;
  // Each character once, in the order in which it first occurs.
  std::vector<std::string> seen;
  eachCodePoint(alias, [&](uint32_t c, std::string_view ch) {
    if (asciiLetter(c) || digitOrUnderscore(c) || (dotOk && c == '.')) return;
    if (std::find(seen.begin(), seen.end(), ch) == seen.end()) seen.emplace_back(ch);
  });
  std::string listed;
  for (const std::string& ch : seen) listed += (listed.empty() ? "" : ",") + ch;
  if (seen.size() == 1) return {&kAliasChar, listed};
  if (seen.size() > 1) return {&kAliasChars, listed};
  return {};
}

}  // namespace

bool vxvalali(std::string_view alias) {
  const AliasRefusal r = aliasCheck(alias);
  return r.message ? refuse(*r.message, r.values) : true;
}

std::string aliasRefusal(std::string_view alias) {
  const AliasRefusal r = aliasCheck(alias);
  if (!r.message) return {};
  std::string text(r.message->text);
  if (size_t at = text.find("%C1%"); at != std::string::npos) text.replace(at, 4, r.values);
  return text;
}

bool vxvalfil(std::string_view nameArg, std::string_view forbiddenArg) {
  std::string name(trimAll(nameArg));
  std::string file = Strippath(name);
  if (file.empty()) return true;
  if (size_t dot = file.rfind('.'); dot != std::string::npos) {
    std::string extension = file.substr(dot + 1, 3);
    std::string forbidden(trimAll(forbiddenArg));
    if (!forbidden.empty() && upper(extension) == upper(forbidden)) return refuse(kBadExtension, extension);
  }
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) return true;
  // A file made only for this test, never one that someone else made in the meantime.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return refuse(kBadFile, std::filesystem::absolute(name, ec).string());
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

bool vxvalfnm(std::string_view nameArg, std::string_view emptyOk, std::string_view anyFirst) {
  if (trimAll(nameArg).empty()) return upper(trimAll(emptyOk)) == "Y" ? true : refuse(kFieldEmpty);
  const std::string name = upper(trimAll(nameArg));
  const bool international = flagSetting("pg_intlnames");
  auto letter = [&](uint32_t c) { return asciiLetter(c) || (international && internationalLetter(c)); };
  if (upper(trimAll(anyFirst)) != "Y" && !letter(firstCodePoint(name))) return refuse(kFieldFirst);
  if (name.find(' ') != std::string::npos) return refuse(kFieldBlank);

  // The name with every allowed character blanked out shows the others where they stand.
  std::string others;
  int count = 0;
  eachCodePoint(name, [&](uint32_t c, std::string_view ch) {
    if (letter(c) || digitOrUnderscore(c)) {
      others += ' ';
    } else {
      others += ch;
      ++count;
    }
  });
  if (count == 1) return refuse(kFieldChar, trimAll(others));
  if (count > 1) return refuse(kFieldChars, trimAll(others));
  if (sqlWord(name)) return refuse(kFieldSql);
  if (name.rfind("ITEM_COUNT", 0) == 0) return refuse(kFieldCount);
  return true;
}

}  // namespace shell
