// File name functions and FILE(). Names are split on "/" (and "\" as written by other platforms' files).

#include <algorithm>
#include <ctime>

#include <sys/stat.h>
#include <filesystem>
#include <system_error>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/names/names.h"
#include "runtime/value/date.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;
namespace fs = std::filesystem;

bool isSep(char c) {
  return c == '/' || c == '\\';
}

size_t lastSep(std::string_view s) {
  for (size_t i = s.size(); i > 0; --i)
    if (isSep(s[i - 1]) || (i == 2 && s[1] == ':')) return i - 1;
  return std::string_view::npos;
}

std::string_view fileNameOf(std::string_view s) {
  size_t p = lastSep(s);
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

std::string_view pathOf(std::string_view s) {
  size_t p = lastSep(s);
  if (p == std::string_view::npos) return {};
  if (p == 0) return s.substr(0, 1);  // the root
  if (s[p] == ':') return s.substr(0, p + 1);
  return s.substr(0, p);
}

// The extension's dot in a file name, or npos.
size_t extDot(std::string_view name) {
  size_t d = name.rfind('.');
  return d == std::string_view::npos || d == 0 ? std::string_view::npos : d;
}

Value nullText() {
  return Value::null(Type::Text);
}

Value fnJustpath(Args& a) {
  if (args::anyNull(a)) return nullText();
  return Value::text(std::string(pathOf(chars::trimRight(args::text(a, 0)))));
}

Value fnJustfname(Args& a) {
  if (args::anyNull(a)) return nullText();
  return Value::text(std::string(fileNameOf(chars::trimRight(args::text(a, 0)))));
}

Value fnJuststem(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string_view n = fileNameOf(chars::trimRight(args::text(a, 0)));
  size_t d = extDot(n);
  return Value::text(std::string(d == std::string_view::npos ? n : n.substr(0, d)));
}

Value fnJustext(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string_view n = fileNameOf(chars::trimRight(args::text(a, 0)));
  size_t d = extDot(n);
  return Value::text(d == std::string_view::npos ? std::string() : std::string(n.substr(d + 1)));
}

Value fnJustdrive(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  return Value::text(s.size() >= 2 && s[1] == ':' ? s.substr(0, 2) : std::string());
}

// FORCEEXT(name, ext): the name with its extension replaced (or added).
Value fnForceext(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string s(chars::trimRight(args::text(a, 0)));
  std::string ext = args::text(a, 1);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  std::string_view n = fileNameOf(s);
  size_t d = extDot(n);
  std::string base = d == std::string_view::npos ? s : s.substr(0, s.size() - n.size() + d);
  return Value::text(ext.empty() ? base : base + "." + ext);
}

// ADDBS(path): the path with a final separator.
std::string addbs(std::string_view p) {
  std::string s(chars::trim(p));
  if (!s.empty() && !isSep(s.back()) && s.back() != ':') s += '/';
  return s;
}

Value fnAddbs(Args& a) {
  if (args::anyNull(a)) return nullText();
  return Value::text(addbs(args::text(a, 0)));
}

// FORCEPATH(name, path): the file name of `name` in the folder `path`.
Value fnForcepath(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string_view n = fileNameOf(chars::trimRight(args::text(a, 0)));
  std::string dir = args::text(a, 1);
  return Value::text((chars::trim(dir).empty() ? std::string() : addbs(dir)) + std::string(n));
}

Value fnFile(Args& a) {
  if (args::anyNull(a)) return Value::logical(false);
  std::string name(chars::trim(args::text(a, 0)));
  if (name.empty()) return Value::logical(false);
  std::error_code ec;
  try {
    name = resolveFileCase(name);
  } catch (const Error&) {
    return Value::logical(true);  // several files have the name in some letter case
  }
  return Value::logical(fs::is_regular_file(fs::path(name), ec));
}

Value fnDirectory(Args& a) {
  if (args::anyNull(a)) return Value::logical(false);
  std::string name(chars::trim(args::text(a, 0)));
  std::error_code ec;
  return Value::logical(!name.empty() && fs::is_directory(fs::path(name), ec));
}

// FULLPATH(name): the absolute, normalised form of a name relative to the current folder.
Value fnFullpath(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string name(chars::trim(args::text(a, 0)));
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(name), ec);
  if (ec) return Value::text(name);
  std::string out = p.lexically_normal().string();
  if (name.empty() || isSep(name.back())) out = addbs(out);
  return Value::text(out);
}

// ADIR(array, pattern): one row per file of the pattern's folder whose name matches (* and ?, without
// regard to case): name, size, date, time ("hh:mm:ss") and attributes; folders are left out. Answers
// the number of files; with none the array is left as it was.
Value fnAdir(Args& a) {
  Array& arr = args::array(a, 0);
  std::string pattern = a.size() > 1 ? std::string(chars::trim(args::text(a, 1))) : std::string("*");
  std::string dir(pathOf(pattern));
  std::string mask(fileNameOf(pattern));
  if (mask.empty()) mask = "*";
  std::error_code ec;
  std::vector<std::vector<Value>> rows;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    std::string name = it->path().filename().string();
    if (!Names::like(mask, name)) continue;
    auto size = it->file_size(fe);
    struct stat st {};
    std::time_t t = ::stat(it->path().c_str(), &st) == 0 ? st.st_mtime : 0;
    std::tm local{};
    localtime_r(&t, &local);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    rows.push_back({Value::text(name), Value::number(static_cast<double>(size), -1, 0),
                    Value::date(julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)),
                    Value::text(hms), Value::text("A....")});
  }
  if (rows.empty()) return Value::number(0, -1, 0);
  std::sort(rows.begin(), rows.end(),
            [](const auto& x, const auto& y) { return x[0].asString() < y[0].asString(); });
  arr.redimension(rows.size(), 5);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < 5; ++c) arr.at(r + 1, c + 1) = rows[r][c];
  return Value::number(static_cast<double>(rows.size()), -1, 0);
}

FunctionInfo withArray(FunctionInfo f) {
  f.arrayArgs = 1;
  return f;
}

const PureFunctionRegistrar pureFns{
    {"JUSTPATH", 1, 1, fnJustpath},   {"JUSTFNAME", 1, 1, fnJustfname}, {"JUSTSTEM", 1, 1, fnJuststem},
    {"JUSTEXT", 1, 1, fnJustext},     {"JUSTDRIVE", 1, 1, fnJustdrive}, {"FORCEEXT", 2, 2, fnForceext},
    {"FORCEPATH", 2, 2, fnForcepath}, {"ADDBS", 1, 1, fnAddbs},         {"FILE", 1, 2, fnFile},
    {"DIRECTORY", 1, 2, fnDirectory}, {"FULLPATH", 1, 2, fnFullpath},
};
// ADIR fills the array it is given.
const FunctionRegistrar registrar{withArray({"ADIR", 1, 3, fnAdir})};

}  // namespace

}  // namespace rt
