// The connection manager's scripts, server tables and data-source lists (see sqlconmgr.h).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "runtime/error.h"
#include "runtime/names/names.h"
#include "runtime/expr/chars.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/sqlconmgr.h"
#include "shell/values.h"

namespace shell {

namespace {

using rt::Value;
using rt::chars::upper;

constexpr size_t kScriptLineWidth = 1024;
constexpr const char* kCrLf = "\r\n";

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

std::string rtrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

size_t occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A database, owner or table name: a letter, "_", "#" or "@" first, then letters, digits and "_#@$".
// Anything else (";", quotes, brackets, blanks, control characters, dots) refuses the name.
bool identifier(std::string_view part) {
  if (part.empty() || part.size() > 128) return false;
  auto first = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == '#' || c == '@'; };
  auto next = [&](unsigned char c) { return first(c) || std::isdigit(c) || c == '$'; };
  if (!first(static_cast<unsigned char>(part.front()))) return false;
  return std::all_of(part.begin() + 1, part.end(), [&](char c) { return next(static_cast<unsigned char>(c)); });
}

struct TableName {
  std::string database;  // empty: the current one
  std::string owner;     // empty: the default owner
  std::string table;
};

// db.owner.table, db..table, owner.table or table, every part checked.
std::optional<TableName> parseTableName(std::string_view text) {
  std::string name = trimmed(text);
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = name.find('.', from)) != std::string::npos; from = dot + 1)
    parts.push_back(name.substr(from, dot - from));
  parts.push_back(name.substr(from));
  TableName t;
  if (parts.size() == 3) {
    t = {parts[0], parts[1], parts[2]};
    if (!identifier(t.database) || (!t.owner.empty() && !identifier(t.owner))) return std::nullopt;
  } else if (parts.size() == 2) {
    t = {{}, parts[0], parts[1]};
    if (!identifier(t.owner)) return std::nullopt;
  } else if (parts.size() == 1) {
    t.table = parts[0];
  } else {
    return std::nullopt;
  }
  if (!identifier(t.table)) return std::nullopt;
  return t;
}


std::string objectName(const TableName& t, std::string_view type) {
  return t.owner.empty() ? quotedIdentifier(t.table, type)
                         : quotedIdentifier(t.owner, type) + "." + quotedIdentifier(t.table, type);
}

// "X" and seven characters that no other cursor of this run has.
std::string workCursorName() {
  static uint64_t serial = 0;
  uint64_t n = static_cast<uint64_t>(rt::current().clock().now()) * 131 + ++serial;
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out = "X";
  for (int i = 0; i < 7; ++i, n /= 36) out += digits[n % 36];
  return out;
}

void closeCursor(const std::string& alias) {
  rt::Session& session = rt::session();
  if (rt::WorkArea* area = session.find(alias)) session.close(area->number());
  rt::current().get<rt::ResultCursors>().byAlias.erase(rt::upperName(alias));
}

// Selects the area that was current when it was made, when it goes.
struct KeepArea {
  KeepArea() : area(rt::session().selected()) {}
  ~KeepArea() {
    try {
      rt::session().select(area);
    } catch (const rt::Error&) {
      // The area may have been closed meanwhile; the selection then stays where it is.
    }
  }
  int area;
};

std::string columnType(const rt::FieldDef& f) {
  const std::string w = std::to_string(f.width), d = std::to_string(f.decimals);
  switch (f.type) {
    case 'C': return "char(" + w + ") null";
    case 'L': return "bit null";
    case 'N': return "numeric(" + w + "," + d + ") null";
    case 'I': return "int null";
    case 'Y': return "money null";
    case 'F':
    case 'B': return "float null";
    case 'D':
    case 'T': return "datetime null";
    case 'M': return "text null";
    case 'G': return "image null";
    default: return "";
  }
}

}  // namespace

std::string quotedIdentifier(std::string_view name, std::string_view serverType) {
  std::string type = upper(serverType);
  bool brackets = type.empty() || type.find("SQL SERVER") != std::string::npos ||
                  type.find("SYBASE") != std::string::npos || type.find("ACCESS") != std::string::npos;
  char open = brackets ? '[' : '"', close = brackets ? ']' : '"';
  std::string out(1, open);
  for (char c : name) {
    out += c;
    if (c == close) out += c;
  }
  return out + close;
}

std::string serverTypeOf(std::string_view driver) {
  std::string up = upper(driver);
  if (up.find("SQL SERVER") != std::string::npos) return "SQL SERVER";
  if (up.find("ACCESS") != std::string::npos) return "ACCESS";
  if (up.find("SYBASE") != std::string::npos) return "SYBASE ASE";
  if (driver.find("SQL Anywhere") != std::string_view::npos) return "SQL ANYWHERE";
  if (up.find("ORACLE") != std::string::npos) return "ORACLE";
  // A driver of no known kind keeps a type of its own, which no dialect test takes for another server.
  return trimmed(up);
}

bool knownDriver(std::string_view driver) {
  std::string up = upper(driver);
  for (const char* kind : {"SQL SERVER", "SYBASE", "ACCESS", "ORACLE"})
    if (up.find(kind) != std::string::npos) return true;
  return driver.find("SQL Anywhere") != std::string_view::npos;
}

std::string istableStatement(std::string_view name, std::string_view serverType) {
  std::optional<TableName> t = parseTableName(name);
  if (!t) return {};
  std::string db = t->database.empty() ? std::string() : quotedIdentifier(t->database, serverType) + "..";
  // The procedure takes the object's name as one argument: the checked parts joined in one pair of quotes.
  std::string object = t->owner.empty() ? t->table : t->owner + "." + t->table;
  return "EXEC " + db + "sp_spaceused " + quotedIdentifier(object, serverType);
}

std::vector<std::string> droptableStatements(std::string_view name, std::string_view serverType,
                                             std::string_view currentDb) {
  std::optional<TableName> t = parseTableName(name);
  if (!t) return {};
  std::vector<std::string> out;
  if (!t->database.empty()) out.push_back("USE " + quotedIdentifier(t->database, serverType));
  out.push_back("DROP TABLE " + objectName(*t, serverType));
  if (!currentDb.empty()) out.push_back("USE " + quotedIdentifier(currentDb, serverType));
  return out;
}

bool vxsqlconmgr::execfile(const std::string& path) {
  if (nConnection() <= 0) return false;
  std::optional<std::string> file = findFile(path);
  if (!file) return false;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return false;
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();

  // The file's lines, wrapped at 1024 characters.
  std::vector<std::string> lines;
  std::istringstream reader(text);
  for (std::string line; std::getline(reader, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    do {
      lines.push_back(line.substr(0, kScriptLineWidth));
      line = line.size() > kScriptLineWidth ? line.substr(kScriptLineWidth) : std::string();
    } while (!line.empty());
  }

  std::string batch;
  bool halt = false, sent = false, result = false;
  // Sends the batch when it holds more than blanks and line breaks; false when it failed.
  auto send = [&] {
    bool blank = batch.find_first_not_of(" \t\r\n") == std::string::npos;
    bool ok = true;
    if (!blank) {
      ok = exec(batch, halt);
      sent = true;
      result = ok;
    }
    batch.clear();
    halt = false;
    return ok;
  };
  long depth = 0;
  for (const std::string& line : lines) {
    depth += static_cast<long>(occurrences(line, "/*")) - static_cast<long>(occurrences(line, "*/"));
    std::string bare = line;
    bare.erase(std::remove(bare.begin(), bare.end(), '\t'), bare.end());
    std::string word = upper(trimmed(bare));
    if (word == "GO" && depth == 0) {
      if (!send()) return false;
    } else if (word.rfind("HALT", 0) == 0) {
      halt = true;
    } else {
      batch += kCrLf + line;
    }
  }
  if (!send()) return false;
  return sent && result;
}

bool vxsqlconmgr::istable(const std::string& name) {
  if (nConnection() <= 0 || trimmed(name).empty()) return false;
  std::string statement = istableStatement(name, textSetting("pf_rmdtype", "SQL Server"));
  if (statement.empty()) return false;
  KeepArea keep;
  rt::session().select(0);
  std::string cursor = workCursorName();
  if (!getrs(statement, cursor)) return false;
  const rt::ResultSet* rs = rt::findCursor(cursor);
  bool found = rs && !rs->rows.empty();
  if (rs) closeCursor(cursor);
  checkodbcerrors("IsTable", statement);
  return found;
}

bool vxsqlconmgr::droptable(const std::string& name) {
  if (nConnection() <= 0) return true;
  const std::string type = textSetting("pf_rmdtype", "SQL Server");
  if (istableStatement(name, type).empty()) return false;
  if (!istable(name)) return true;
  std::vector<std::string> statements = droptableStatements(name, type, getdbname());
  bool switches = statements.size() > 1 && statements.front().rfind("USE ", 0) == 0;
  size_t drop = switches ? 1 : 0;
  if (switches) exec(statements.front());
  bool ok = exec(statements[drop]);
  for (size_t i = drop + 1; i < statements.size(); ++i) exec(statements[i]);
  return ok;
}

std::string vxsqlconmgr::getdbname() {
  if (nConnection() <= 0) return {};
  KeepArea keep;
  rt::session().select(0);
  std::string cursor = workCursorName();
  getrs("SELECT db_name() AS db", cursor);
  const rt::ResultSet* rs = rt::findCursor(cursor);
  if (!rs) return {};
  std::string name;
  if (!rs->rows.empty() && !rs->rows.front().empty() && rs->rows.front().front().isText())
    name = rtrimmed(rs->rows.front().front().asString());
  closeCursor(cursor);
  return name;
}

std::string vxsqlconmgr::tablestructure(const std::string& tableArg, bool selectList, const std::string& columns) {
  rt::Session& s = rt::session();
  KeepArea keep;
  std::string table = trimmed(tableArg);
  if (table.empty() && s.selected() > 0 && s.areas().count(s.selected())) table = s.current().alias();
  // Path and name: the name is what follows the last "\" or "/".
  size_t cut = table.find_last_of("\\/");
  std::string path = cut == std::string::npos ? std::string() : table.substr(0, cut + 1);
  std::string name = upper(cut == std::string::npos ? table : table.substr(cut + 1));
  if (name.size() > 4 && name.substr(name.size() - 4) == ".DBF") name.resize(name.size() - 4);
  if (name.empty()) return {};

  rt::WorkArea* area = s.find(name);
  int opened = 0;
  if (!area) {
    std::string base = path + (cut == std::string::npos ? table : table.substr(cut + 1));
    std::optional<std::string> file = findFile(base);
    if (!file) file = findFile(base + ".dbf");
    if (!file) return {};
    try {
      rt::UseOptions o;
      o.alias = name;
      o.area = 0;
      o.readOnly = true;
      o.again = true;
      area = &s.use(*file, o);
      opened = area->number();
    } catch (const rt::Error&) {
      return {};
    }
  }

  std::string list = columns;
  list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
  list = "," + upper(list) + ",";
  std::string out;
  const std::vector<rt::FieldDef>& fields = area->table().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const rt::FieldDef& f = fields[i];
    if (!columns.empty() && list.find("," + std::to_string(i + 1) + ",") == std::string::npos &&
        list.find("," + upper(f.name) + ",") == std::string::npos)
      continue;
    out += rt::chars::lower(f.name);
    if (!selectList) out += " " + columnType(f);
    out += std::string(", ") + kCrLf;
  }
  if (opened) s.close(opened);
  if (out.size() >= 4) out.resize(out.size() - 4);
  return selectList ? out : "(" + out + ")";
}

int vxsqlconmgr::getconnectionlist(rt::Array& out) {
  std::vector<rt::DataSourceInfo> sources;
  try {
    sources = rt::odbc().dataSources();
  } catch (const rt::Error&) {
    msgsvc(Value::text("ODBC.INI couldn't be found"));
    return -1;
  }
  const bool all = flagSetting("pg_allodbc", true);
  std::vector<const rt::DataSourceInfo*> taken;
  for (const rt::DataSourceInfo& d : sources)
    if (!trimmed(d.name).empty() && (all || knownDriver(d.description))) taken.push_back(&d);
  if (taken.empty()) {
    out = rt::Array(1, 4);
    for (int c = 1; c <= 3; ++c) out.at(1, c) = Value::text("");
    out.at(1, 4) = Value::logical(false);
    return 1;
  }
  out = rt::Array(taken.size(), 4);
  for (size_t r = 0; r < taken.size(); ++r) {
    out.at(r + 1, 1) = Value::text(taken[r]->name + ", " + taken[r]->description);
    out.at(r + 1, 2) = Value::text(taken[r]->name);
    out.at(r + 1, 3) = Value::text(serverTypeOf(taken[r]->description));
    out.at(r + 1, 4) = Value::logical(true);  // every source here is a 32-bit one
  }
  return 1;
}

bool vxsqlconmgr::getconnectiontype(rt::Array& out) {
  static const char* const rows[][3] = {{"MS Access", "ACCESS", "ACCESS"},
                                        {"MS SQL Server", "SQL SERVER", "SQL SERVER"},
                                        {"Oracle", "ORACLE", "ORACLE"},
                                        {"Sybase", "SYBASE", "SYBASE ASE"},
                                        {"SQL Anywhere", "SQL ANYWHERE", "SQL ANYWHERE"}};
  out = rt::Array(5, 3);
  for (size_t r = 0; r < 5; ++r)
    for (size_t c = 0; c < 3; ++c) out.at(r + 1, c + 1) = Value::text(rows[r][c]);
  return true;
}

bool vxsqlconmgr::getconnectionoptions(rt::Array& out) {
  static const char* const rows[][2] = {{"Only when processing Requests", "Request"},
                                        {"Whenever Kelvane! is open", "Kelvane"},
                                        {"As Required, leave open", "As Required"},
                                        {"Externally Controlled", "External"}};
  out = rt::Array(4, 2);
  for (size_t r = 0; r < 4; ++r)
    for (size_t c = 0; c < 2; ++c) out.at(r + 1, c + 1) = Value::text(rows[r][c]);
  return true;
}

}  // namespace shell
