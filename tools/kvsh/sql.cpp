// kvsh sql 'STATEMENT' --dir FOLDER [--set 'NAME VALUE']...: runs a statement over the DBF files of a
// folder. A SELECT prints its result as CSV with a header line (text without trailing blanks, numbers as
// STR shows them trimmed, dates YYYY-MM-DD, logicals T or F, nulls as empty fields); any other statement
// prints the number of rows it changed.
#include <cstdio>
#include <strings.h>

#include <filesystem>
#include <string>

#include "commands.h"
#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/sql/sql.h"

namespace {

std::string cell(const rt::Value& v, const rt::ResultColumn& c) {
  if (v.isNull()) return {};
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo: {
      std::string s = v.asString();
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
    case rt::Type::Logical: return v.asLogical() ? "T" : "F";
    case rt::Type::Integer: return std::to_string(v.asInteger());
    case rt::Type::Number:
    case rt::Type::Float:
    case rt::Type::Double:
    case rt::Type::Currency: {
      int dec = v.type() == rt::Type::Currency ? 4 : c.decimals;
      std::string s = rt::strNumber(v.asNumber(), 30, dec);
      return s.substr(s.find_first_not_of(' '));
    }
    default: return rt::plainText(v);
  }
}

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

int sqlCommand(std::vector<std::string>& args) {
  if (!kvsh::applySetOptions(args)) return kvsh::kFailed;
  std::string statement, dir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
    else if (statement.empty()) statement = args[i];
    else statement.clear(), i = args.size();
  }
  if (statement.empty() || dir.empty()) {
    std::fprintf(stderr, "usage: kvsh sql 'STATEMENT' --dir FOLDER [--set 'NAME VALUE']...\n");
    return kvsh::kUsage;
  }
  try {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) throw rt::Error(rt::err::InvalidPath);
    std::string out;
    std::string_view first = statement;
    first.remove_prefix(std::min(first.find_first_not_of(" \t\r\n"), first.size()));
    bool select = first.size() >= 6 && strncasecmp(first.data(), "SELECT", 6) == 0;
    if (!select) {
      out = std::to_string(rt::Sql::execute(statement)) + "\n";
    } else {
      rt::ResultSet rs = rt::Sql::query(statement);
      for (size_t c = 0; c < rs.columns.size(); ++c) out += (c ? "," : "") + csvField(rs.columns[c].name);
      out += '\n';
      for (const auto& row : rs.rows) {
        for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + csvField(cell(row[c], rs.columns[c]));
        out += '\n';
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "Error %d: %s\n", e.number(), e.message().c_str());
    return kvsh::kFailed;
  }
}

const kvsh::Command command{"sql", "'STATEMENT' --dir FOLDER [--set 'NAME VALUE']...", sqlCommand};

}  // namespace
