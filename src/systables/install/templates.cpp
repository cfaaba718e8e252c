#include "systables/install/templates.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "systables/install/csv.h"

namespace systables::install {

namespace {

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::string unescape(std::string_view v, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\') {
      out += v[i];
      continue;
    }
    char n = i + 1 < v.size() ? v[++i] : '\0';
    if (n == 'r') out += '\r';
    else if (n == 'n') out += '\n';
    else if (n == '\\') out += '\\';
    else throw std::runtime_error(where + ": unknown escape in a value");
  }
  return out;
}

const rpt::LayoutColumn* columnNamed(std::string_view name) {
  for (const rpt::LayoutColumn& c : rpt::layoutColumns())
    if (std::string_view(c.name).size() == name.size() && strncasecmp(c.name, name.data(), name.size()) == 0) return &c;
  return nullptr;
}

rt::Value valueOf(const rpt::LayoutColumn& c, const std::string& text, const std::string& where) {
  switch (c.type) {
    case 'N': {
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0') throw std::runtime_error(where + ": " + c.name + " needs a number");
      return rt::Value::number(d, c.width, c.decimals);
    }
    case 'L':
      if (text == ".T." || text == ".F.") return rt::Value::logical(text == ".T.");
      throw std::runtime_error(where + ": " + c.name + " needs .T. or .F.");
    case 'M':
      return rt::Value::memo(text);
    default:
      return rt::Value::text(text);
  }
}

std::string slurp(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  if (!in) throw std::runtime_error(f.string() + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

rpt::Layout readTemplateSource(std::string_view text, const std::string& source, rpt::Layout::Kind kind) {
  rpt::Layout layout;
  layout.setKind(kind);
  auto& records = layout.records();
  bool open = false;
  size_t lineNo = 0;
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    std::string where = source + ":" + std::to_string(lineNo);
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("record", 0) == 0 && (line.size() == 6 || line[6] == ' ' || line[6] == '#')) {
      if (!trim(line.substr(6)).empty() && trim(line.substr(6))[0] != '#')
        throw std::runtime_error(where + ": text after \"record\"");
      records.emplace_back();
      open = true;
      continue;
    }
    size_t eq = line.find('=');
    if (!open || eq == std::string::npos) throw std::runtime_error(where + ": expected \"record\" or \"column = value\"");
    std::string name = trim(line.substr(0, eq));
    const rpt::LayoutColumn* column = columnNamed(name);
    if (!column) throw std::runtime_error(where + ": the layout table has no column " + name);
    std::string value = unescape(trim(line.substr(eq + 1)), where);
    rpt::setColumn(records.back(), column->name, valueOf(*column, value, where));
  }
  if (records.empty()) throw std::runtime_error(source + ": no records");
  return layout;
}

std::vector<TemplateFile> readTemplates(const std::filesystem::path& dir, const std::string& folder) {
  std::vector<TemplateFile> out;
  CsvTable list = CsvTable::read(dir / "templates.csv");
  for (size_t i = 0; i < list.size(); ++i) {
    std::string file = list.at(i, "file");
    std::string ext = file.size() > 4 ? file.substr(file.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".FRX" && ext != ".LBX") throw std::runtime_error(list.source() + ": " + file + " is no layout file");
    rpt::Layout::Kind kind = ext == ".LBX" ? rpt::Layout::Kind::Label : rpt::Layout::Kind::Report;
    std::filesystem::path source = dir / (file + ".txt");
    TemplateFile t{folder + file, readTemplateSource(slurp(source), source.filename().string(), kind),
                   list.at(i, "obj_class"), list.at(i, "obj_key"), list.at(i, "obj_desc")};
    out.push_back(std::move(t));
  }
  return out;
}

std::string templateObjType(const TemplateFile& t, bool memo) {
  std::string ext = t.file.substr(t.file.size() - 3);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (memo) ext.back() = 'T';
  return t.objKey + ext;
}

}  // namespace systables::install
