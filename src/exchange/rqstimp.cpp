#include "exchange/rqstimp.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdlib.h>
#include <unistd.h>
#include <sstream>

#include "exchange/exchangefile.h"
#include "exchange/recordsplit.h"
#include "exchange/rqstimpcheck.h"
#include "exchange/rqstimpundo.h"
#include "model/crqstcalcs.h"
#include "model/groups.h"
#include "model/object.h"
#include "model/requestgroups.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"
#include "runtime/xml/cursorxml.h"
#include "shell/environment.h"
#include "shell/filer.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/openfl.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/structure.h"
#include "shell/text.h"
#include "shell/values.h"
#include "reqmgr/importlist.h"
#include "systables/tabledef.h"

namespace exchange {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// The working tables.
constexpr const char* kImportList = "RQSTOUT";
constexpr const char* kImportItems = "rqstoutitems";
constexpr const char* kIncluded = "includeditems";
constexpr const char* kJoinWork = "VXJNTEMP";

bool sameName(std::string_view a, std::string_view b) {
  return upper(a) == upper(b);
}

std::string key(std::string_view s) {
  return upper(trimAll(s));
}

// The first n characters (by character), padded with blanks.
std::string cutOrPad(std::string_view s, size_t n) {
  std::string out(s.substr(0, shell::text::byteOffsetOf(s, n)));
  size_t have = shell::text::charCount(out);
  if (have < n) out.append(n - have, ' ');
  return out;
}

std::vector<pugi::xml_node> elements(pugi::xml_node node) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

// The k-th child element (from 1), or an empty node.
pugi::xml_node elementAt(pugi::xml_node node, size_t k) {
  size_t i = 0;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && ++i == k) return c;
  return {};
}

size_t elementCount(pugi::xml_node node) {
  size_t n = 0;
  for (pugi::xml_node c : node.children()) n += c.type() == pugi::node_element;
  return n;
}

double numberOf(std::string_view text) {
  return rt::valOf(text, rt::current().sets()).asNumber();
}

rt::Session& session() {
  return rt::session();
}

std::string uniqueName() {
  return rt::Expr::compile("SYS(3)").eval().asString();
}

std::string tempFolder() {
  std::string t(trimAll(shell::textSetting("vx_tempdir")));
  if (t.empty()) t = fs::temp_directory_path().string();
  return t;
}

// The private folder of a load: the working tables and their structure files lie there, out of reach of
// other users and of other copies of the program; the next load (or the end of the run) removes it whole.
struct WorkingFolder {
  std::string path;
  pid_t maker = 0;              // the process that made it: a child of a fork leaves its parent's folder alone
  const void* owner = nullptr;  // the importer that loaded last, when one did
  void remove() {
    if (path.empty()) return;
    std::error_code ec;
    if (maker == getpid()) fs::remove_all(path, ec);
    path.clear();
    owner = nullptr;
  }
  ~WorkingFolder() { remove(); }
};

WorkingFolder& workingFolder() {
  return rt::current().get<WorkingFolder>();
}

// Makes the private folder of a new load (mode 0700, a name nobody can take first).
std::string makeWorkingFolder() {
  WorkingFolder& w = workingFolder();
  w.remove();
  std::string pattern = (fs::path(tempFolder()) / "kvimpXXXXXX").string();
  if (!mkdtemp(pattern.data())) throw rt::Error(rt::err::AccessDenied, pattern);
  w.path = pattern;
  w.maker = getpid();
  return w.path;
}

void forget(const std::string& file) {
  std::error_code ec;
  if (fs::exists(file, ec)) shell::vxfiler("DELETE", file);
}

// A refusal of the load: the reason, naming the record and the column.
struct Refused {
  std::string reason;
};

// The record being read, for the reasons of a refusal.
struct RecordPlace {
  std::string what;  // "request record 2 (CARS SOLD)"
};

// ---- storing values -------------------------------------------------------------------------------

// A date of the file: yyyy-mm-dd as this program writes it; in a file of the older form, the date
// format in force.
int32_t fileDate(std::string_view text) {
  const bool iso = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                   std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); });
  if (!iso) return rt::ctod(text, rt::current().sets());
  const int year = std::stoi(std::string(text.substr(0, 4))), month = std::stoi(std::string(text.substr(5, 2))),
            day = std::stoi(std::string(text.substr(8, 2)));
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return rt::julianFromYmd(year, month, day);
}

// Stores a value read from the file into the column `name` of `area`, when the table has such a column
// (compared without regard to case; the name is never evaluated). The file's type says whether the value
// is stored at all (C, M, N, L, D); the column's own type says how the text is read. A value that does not
// fit its column refuses the load: a text wider than the column, a number the column cannot hold.
void storeByType(rt::WorkArea& area, std::string_view name, std::string_view type, const std::string& value,
                 const RecordPlace& place, bool datesToo = true) {
  const int field = area.table().fieldIndex(std::string(trimAll(name)));
  if (field < 0) return;
  const std::string_view t = trimAll(type);
  const char fileType = t.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (std::string_view("CMNLD").find(fileType) == std::string_view::npos) return;
  if (fileType == 'D' && !datesToo) return;
  const rt::FieldDef& def = area.table().fields()[static_cast<size_t>(field)];
  const std::string column = rt::chars::lower(def.name);
  rt::Value v;
  switch (def.type) {
    case 'C':
    case 'V':
    case 'W':
    case 'Q':
      if (shell::text::charCount(trimRight(value)) > static_cast<size_t>(def.width))
        throw Refused{place.what + ", column " + column + ": the value is wider than the column's " +
                      std::to_string(def.width) + " characters"};
      v = rt::Value::text(value);
      break;
    case 'M': v = rt::Value::memo(value); break;
    case 'N':
    case 'F': v = rt::Value::number(numberOf(value), def.width, def.decimals); break;
    case 'I': v = rt::Value::integer(static_cast<int64_t>(numberOf(value))); break;
    case 'Y': v = rt::Value::currencyFrom(numberOf(value)); break;
    case 'B': v = rt::Value::doubleNumber(numberOf(value), def.decimals); break;
    case 'L': v = rt::Value::logical(trimAll(value) == "1"); break;
    case 'D': v = rt::Value::date(fileDate(trimAll(value))); break;
    case 'T': v = rt::Value::dateTime(rt::ctot(trimAll(value), rt::current().sets())); break;
    default: return;
  }
  try {
    area.replace(field, v);
  } catch (const rt::Error& e) {
    throw Refused{place.what + ", column " + column + ": " + e.message()};
  }
}

// A FIELD's name, type and value: the texts of its first, second and fifth child.
struct FieldParts {
  std::string name, type, value;
};
FieldParts partsOf(pugi::xml_node field) {
  const pugi::xml_node value = elementAt(field, 5);
  std::string text = nodeText(value);
  // A memo whose bytes XML cannot carry travels in base64.
  if (sameName(value.attribute(std::string(kEncodingAttribute).c_str()).value(), kBase64)) text = rt::unbase64(text);
  return {std::string(trimAll(nodeText(elementAt(field, 1)))), std::string(trimAll(nodeText(elementAt(field, 2)))),
          text};
}

// ---- value groups ---------------------------------------------------------------------------------

enum class Kind { Text, Number, Flag };

rt::Value valueOf(Kind kind, const std::string& text) {
  switch (kind) {
    case Kind::Number: return rt::Value::number(numberOf(text));
    case Kind::Flag: return rt::Value::logical(readLogical(text));
    default: return rt::Value::text(text);
  }
}

// The members of a group's fldvalue. A file whose members carry the writer's names is read by name, so
// a member that the writer leaves out does not shift the ones after it; otherwise by position.
class Members {
 public:
  Members(pugi::xml_node fldvalue, std::string_view firstName) : kids_(elements(fldvalue)) {
    byName_ = !kids_.empty() && sameName(kids_.front().name(), firstName);
  }
  pugi::xml_node get(std::string_view name, size_t position) const {
    if (byName_) {
      for (pugi::xml_node k : kids_)
        if (sameName(k.name(), name)) return k;
      return {};
    }
    return position >= 1 && position <= kids_.size() ? kids_[position - 1] : pugi::xml_node();
  }
  // A member looked up by name only (the writer's name or its upper-case form).
  pugi::xml_node named(std::string_view name) const {
    for (pugi::xml_node k : kids_)
      if (sameName(k.name(), name)) return k;
    return {};
  }
  std::string text(std::string_view name, size_t position) const { return nodeText(get(name, position)); }
  size_t size() const { return kids_.size(); }

 private:
  std::vector<pugi::xml_node> kids_;
  bool byName_ = false;
};

class GroupWriter {
 public:
  void scalar(const std::string& name, rt::Value v) { names_.assign(name, std::move(v)); }
  // A list of max(1, count) entries: the first starts as `start`, the others as false; entries 1 to
  // `count` are then read from `list` when `read` (an entry the file lacks reads as empty).
  void list(const std::string& name, size_t count, rt::Value start, Kind kind, pugi::xml_node list, bool read = true,
            const std::function<std::string(std::string)>& adjust = {}) {
    rt::Array& a = names_.dimension(name, std::max<size_t>(count, 1));
    a.at(1) = std::move(start);
    if (!read) return;
    for (size_t i = 1; i <= count; ++i) {
      std::string t = nodeText(elementAt(list, i));
      if (adjust) t = adjust(std::move(t));
      a.at(i) = valueOf(kind, t);
    }
  }
  std::string save(const char* family) const { return names_.saveGroup(std::string(family) + "*"); }

 private:
  rt::Names names_;
};

size_t countOf(double v) {
  return v > 0 ? static_cast<size_t>(v + 0.5) : 0;
}

std::string columnsGroup(pugi::xml_node fv, bool crossTab) {
  Members m(fv, "FLD_CNT");
  GroupWriter g;
  const double cnt = numberOf(m.text("fld_cnt", 1));
  g.scalar("fld_cnt", rt::Value::number(cnt));
  const char* scalars[] = {"fld_lblals", "fld_indent", "fld_agtype"};
  for (size_t k = 0; k < 3; ++k) {
    std::string t = nodeText(m.named(scalars[k]));
    g.scalar(scalars[k], k == 1 ? rt::Value::number(numberOf(t)) : rt::Value::text(t));
  }
  const char* totals[] = {"fld_totwid", "fld_totwd2", "fld_xtot", "fld_totrow", "fld_totcol"};
  for (size_t k = 0; k < 5; ++k) g.scalar(totals[k], rt::Value::number(numberOf(m.text(totals[k], k + 5))));
  const size_t n = crossTab ? 3 : countOf(cnt);
  g.list("fld_name", n, rt::Value::text(""), Kind::Text, m.get("fld_name", 10));
  g.list("fld_rpt", n, rt::Value::logical(false), Kind::Flag, m.get("fld_rpt", 11));
  g.list("fld_key", n, rt::Value::text(""), Kind::Text, m.get("fld_key", 12));
  g.list("fld_agop", n, rt::Value::text(""), Kind::Text, m.get("fld_agop", 13));
  g.list("fld_sampx", n, rt::Value::text(""), Kind::Text, m.get("fld_sampx", 14), crossTab);
  g.list("fld_sampy", n, rt::Value::text(""), Kind::Text, m.get("fld_sampy", 15), crossTab);
  if (n >= 1) {
    g.list("fld_hdr1", n, rt::Value::text(""), Kind::Text, m.named("fld_hdr1"));
    g.list("fld_hdr2", n, rt::Value::text(""), Kind::Text, m.named("fld_hdr2"));
    g.list("fld_wid", n, rt::Value::number(0), Kind::Number, m.named("fld_wid"));
    g.list("fld_cuscal", n, rt::Value::number(0), Kind::Number, m.named("fld_cuscal"));
  }
  const size_t linePos = crossTab ? 16 : 14;
  pugi::xml_node lines = m.get("fld_line", linePos);
  g.list("fld_line", n, rt::Value::number(1), Kind::Number, lines, bool(lines));
  return g.save("fld_");
}

std::string filtersGroup(pugi::xml_node fv) {
  Members m(fv, "flt_cnt");
  GroupWriter g;
  const double cnt = numberOf(m.text("flt_cnt", 1));
  g.scalar("flt_cnt", rt::Value::number(cnt));
  const char* flags[] = {"flt_distin", "flt_advaar", "flt_advadd", "flt_advdel"};
  for (size_t k = 0; k < 4; ++k) g.scalar(flags[k], valueOf(Kind::Flag, m.text(flags[k], k + 2)));
  g.scalar("flt_advspi", rt::Value::text(m.text("flt_advspi", 6)));
  g.scalar("flt_advmsg", rt::Value::text(m.text("flt_advmsg", 7)));
  const size_t n = countOf(cnt);
  struct L {
    const char* name;
    size_t pos;
    Kind kind;
  };
  const L lists[] = {{"flt_not", 8, Kind::Text},  {"flt_opr", 9, Kind::Text},  {"flt_key", 10, Kind::Text},
                     {"flt_val", 11, Kind::Text}, {"flt_vop", 12, Kind::Text}, {"flt_mod", 13, Kind::Text},
                     {"flt_rqd", 14, Kind::Flag}, {"flt_agop", 15, Kind::Text}, {"flt_ask", 16, Kind::Flag},
                     {"flt_pmt", 17, Kind::Flag}, {"flt_dval", 18, Kind::Text}};
  for (const L& l : lists)
    g.list(l.name, n, l.kind == Kind::Flag ? rt::Value::logical(false) : rt::Value::text(""), l.kind, m.get(l.name, l.pos));
  return g.save("flt_");
}

std::string sortsGroup(pugi::xml_node fv, bool crossTab) {
  Members m(fv, "srt_cnt");
  GroupWriter g;
  const double cnt = numberOf(m.text("srt_cnt", 1));
  g.scalar("srt_cnt", rt::Value::number(cnt));
  g.scalar("srt_pckfrm", rt::Value::number(numberOf(m.text("srt_pckfrm", 2))));
  g.scalar("srt_avlcnt", rt::Value::number(numberOf(m.text("srt_avlcnt", 3))));
  const size_t s = crossTab ? 2 : countOf(cnt);
  const rt::Value empty = rt::Value::text("");
  g.list("srt_key", s, empty, Kind::Text, m.get("srt_key", 4));
  g.list("srt_ord", s, empty, Kind::Text, m.get("srt_ord", 7));
  g.list("srt_grp", s, rt::Value::logical(false), Kind::Flag, m.get("srt_grp", 8));
  g.list("srt_agop", s, empty, Kind::Text, m.get("srt_agop", 9));
  g.list("srt_name", s, empty, Kind::Text, m.get("srt_name", 10));
  pugi::xml_node avl = m.get("srt_avlkey", 5);
  const size_t a = crossTab ? 2 : elementCount(avl);
  g.list("srt_avlkey", a, empty, Kind::Text, avl);
  g.list("srt_avlago", a, empty, Kind::Text, m.get("srt_avlago", 6));
  g.list("srt_opt", crossTab ? 3 : countOf(cnt) + 1, empty, Kind::Text, m.get("srt_opt", 11));
  return g.save("srt_");
}

std::string calculationsGroup(pugi::xml_node fv) {
  Members m(fv, "cal_cnt");
  GroupWriter g;
  const double cnt = numberOf(m.text("cal_cnt", 1));
  g.scalar("cal_cnt", rt::Value::number(cnt));
  const double formats = numberOf(m.text("cal_formcn", 2));
  g.scalar("cal_formcn", rt::Value::number(formats));
  g.scalar("cal_pckfrm", rt::Value::number(numberOf(m.text("cal_pckfrm", 3))));
  g.scalar("cal_addto", rt::Value::number(numberOf(m.text("cal_addto", 4))));
  g.scalar("cal_any", rt::Value::text(m.text("cal_any", 5)));
  g.scalar("cal_opt", rt::Value::number(numberOf(m.text("cal_opt", 6))));
  const size_t c = countOf(cnt);
  const rt::Value empty = rt::Value::text("");
  const char* texts[] = {"cal_key", "cal_cagop", "cal_weight", "cal_ord", "cal_name"};
  for (size_t k = 0; k < 5; ++k) g.list(texts[k], c, empty, Kind::Text, m.get(texts[k], k + 7));
  // The group format rows are a list of their own, cal_formcn long (a file without the count: cal_cnt),
  // so that the grand totals' row at its end is not lost when there are more format rows than
  // calculation rows; their line counts with them.
  const size_t f = formats > 0 ? countOf(formats) : c;
  g.list("cal_form", f, empty, Kind::Text, m.get("cal_form", 12));
  g.list("cal_lines", f, rt::Value::number(-1), Kind::Number, m.get("cal_lines", 13));
  g.list("cal_fagop", c, empty, Kind::Text, m.get("cal_fagop", 14));
  return g.save("cal_");
}

std::string joinsGroup(pugi::xml_node fv) {
  Members m(fv, "join_count");
  GroupWriter g;
  const double cnt = numberOf(m.text("join_count", 1));
  g.scalar("join_count", rt::Value::number(cnt));
  const size_t j = countOf(cnt);
  struct L {
    const char* name;
    size_t pos;
    Kind kind;
  };
  const L lists[] = {{"join_cond", 2, Kind::Text},    {"join_where", 3, Kind::Text},   {"join_level", 4, Kind::Number},
                     {"join_a1", 5, Kind::Text},      {"join_a2", 6, Kind::Text},      {"join_f1", 7, Kind::Text},
                     {"join_f2", 8, Kind::Text},      {"join_akey1", 9, Kind::Text},   {"join_akey2", 10, Kind::Text},
                     {"join_sibord", 11, Kind::Number}, {"join_a1oj", 12, Kind::Flag}, {"join_a2oj", 13, Kind::Flag},
                     {"join_opernd", 14, Kind::Text}, {"join_concat", 15, Kind::Text}, {"join_tlevel", 16, Kind::Number}};
  for (const L& l : lists) {
    const bool alias = sameName(l.name, "join_a1") || sameName(l.name, "join_a2");
    auto adjust = [&](std::string t) {
      if (alias) t = cutOrPad(t, std::max<size_t>(48, shell::text::charCount(t)));
      return t;
    };
    rt::Value start = l.kind == Kind::Number ? rt::Value::number(0)
                      : l.kind == Kind::Flag ? rt::Value::logical(false)
                                             : rt::Value::text("");
    g.list(l.name, j, start, l.kind, m.get(l.name, l.pos), true, adjust);
  }
  return g.save("join_");
}

// The group options: the count as the file's grp_cnt, the keys from grp_key.
std::string groupOptionsGroup(pugi::xml_node fv) {
  Members m(fv, "grp_cnt");
  GroupWriter g;
  const double cnt = numberOf(m.text("grp_cnt", 1));
  g.scalar("grp_count", rt::Value::number(cnt));
  g.list("grp_key", countOf(cnt), rt::Value::text(""), Kind::Text, m.get("grp_key", 2));
  return g.save("grp_");
}

// The text of an element as it stands: its text and CDATA children, blanks kept.
std::string rawText(pugi::xml_node node) {
  std::string out;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

// The group a fldvalue carries whole (exchangefile.h), or nullopt for a file without it. A member that
// the description of the column's family does not name, or a value the description does not allow,
// refuses the load.
std::optional<std::string> wholeGroup(std::string_view column, pugi::xml_node fldvalue, const RecordPlace& place) {
  pugi::xml_node members;
  for (pugi::xml_node k : elements(fldvalue))
    if (sameName(k.name(), kGroupMembers)) members = k;
  if (!members) return std::nullopt;
  if (elements(members).empty()) return std::string();  // the request kept no value of the group
  std::string family;
  for (const model::RequestGroup& g : model::requestGroups())
    if (sameName(g.field, column)) family = upper(g.family);
  const std::string where = place.what + ", column " + rt::chars::lower(column);
  rt::Names names;
  auto valueOf = [&](pugi::xml_node e, const std::string& member) {
    MemberAttributes a{e.attribute("t").value(), e.attribute("w").value(), e.attribute("d").value(),
                       e.attribute("null").value(), e.attribute(std::string(kEncodingAttribute).c_str()).value()};
    std::string fault;
    std::optional<rt::Value> v = memberValue(a, rawText(e), fault);
    if (!v) throw Refused{where + ", member " + member + ": " + fault};
    return *v;
  };
  for (pugi::xml_node m : elements(members)) {
    const model::GroupName* g = model::describedName(m.name());
    const std::string member = m.name();
    if (!g || family.empty() || upper(g->name).rfind(family, 0) != 0)
      throw Refused{where + ": \"" + member + "\" is no member of the group"};
    if (!m.attribute("rows")) {
      names.assign(g->name, valueOf(m, member));
      continue;
    }
    const long long rows = m.attribute("rows").as_llong(-1), cols = m.attribute("cols").as_llong(-1);
    const std::vector<pugi::xml_node> entries = elements(m);
    if (rows < 1 || rows > 65000 || cols < 0 || cols > 65000 ||
        entries.size() != static_cast<size_t>(rows * std::max(cols, 1LL)))
      throw Refused{where + ", member " + member + ": its rows, columns and entries do not agree"};
    rt::Array& a = names.dimension(g->name, static_cast<size_t>(rows), static_cast<size_t>(cols));
    for (size_t i = 0; i < entries.size(); ++i) a.items()[i] = valueOf(entries[i], member);
  }
  std::string memo = names.saveGroup(family + "*");
  if (const std::vector<std::string> faults = model::checkGroup(memo); !faults.empty())
    throw Refused{where + ": " + faults.front()};
  return memo;
}

// ---- working tables -------------------------------------------------------------------------------

// Opens the system-object table when it is not open; false when it cannot be.
bool systemObjects() {
  if (session().find("VXSYSOBJ")) return true;
  const std::string filter = shell::textSetting("pg_fltsys");
  shell::OpenFlOptions o;
  o.filter = filter;
  o.order = "VXSYSOBJ";
  return shell::vxopenfl("System Object", "VXSYSOBJ", shell::textSetting("pg_sysobj"), o);
}

// The structure file stored for a class of the system-object table, or empty text without one.
std::string storedStructure(std::string_view objClass) {
  rt::WorkArea* sys = session().find("VXSYSOBJ");
  if (!sys || sys->table().fieldIndex("obj_memo") < 0) return {};
  for (uint32_t r = 1; r <= sys->table().recordCount(); ++r) {
    sys->goTo(r);
    if (sys->deleted()) continue;
    if (key(sys->get("obj_class").asString()) == objClass && key(sys->get("obj_type").asString()) == "STRUCTURE EXTENDED")
      return sys->get("obj_memo").asString();
  }
  return {};
}

std::vector<rt::FieldDef> fieldsOf(const systables::TableDef& def) {
  std::vector<rt::FieldDef> out;
  for (const systables::FieldDef& f : def.fields) {
    rt::FieldDef d;
    d.name = upper(f.name);
    d.type = f.type;
    d.width = f.width;
    d.decimals = f.decimals;
    d.nullable = f.nullable;
    d.binary = f.binary;
    out.push_back(d);
  }
  return out;
}

// Creates a working table in the load's private folder from the stored structure of `objClass` (the
// program's own description of the table when the system-object table has none) and opens it exclusively.
void workingTable(const std::string& folder, const char* alias, char tableLetter, char structureLetter,
                  std::string_view objClass, const systables::TableDef& fallback) {
  rt::Session& s = session();
  closeAlias(alias);
  const std::string table = (fs::path(folder) / (std::string(1, tableLetter) + uniqueName() + ".DBF")).string();
  const std::string stored = storedStructure(objClass);
  s.select(0);
  if (!stored.empty()) {
    const std::string structure =
        (fs::path(folder) / (std::string(1, structureLetter) + uniqueName() + ".DBF")).string();
    {
      std::ofstream out(structure, std::ios::binary);
      out.write(stored.data(), static_cast<std::streamsize>(stored.size()));
    }
    bool made = true;
    try {
      shell::CreateFrom(table, structure);
    } catch (const rt::Error&) {
      made = false;  // a stored structure that is no structure file: the program's own description
    }
    forget(structure);
    if (!made) s.createTable(table, fieldsOf(fallback));
  } else {
    s.createTable(table, fieldsOf(fallback));
  }
  s.close(s.selected());
  s.select(0);
  shell::NetUseOptions o;
  o.exclusive = true;
  o.alias = alias;
  o.wait = 1;
  if (!shell::vxnetuse(table, o)) throw rt::Error(rt::err::FileNotFound, table);
}

void relationshipWorkTable(const std::string& folder) {
  rt::Session& s = session();
  closeAlias(kJoinWork);
  const std::string work = (fs::path(folder) / "VXJNTEMP.DBF").string();
  const std::string joins(trimAll(shell::textSetting("pf_joinfl")));
  std::vector<rt::FieldDef> fields;
  std::error_code ec;
  if (!joins.empty() && fs::exists(joins, ec)) {
    s.select(0);
    rt::UseOptions u;
    u.alias = "tmpjoins";
    u.again = true;
    u.area = 0;
    rt::WorkArea& j = s.use(joins, u);
    for (rt::FieldDef f : j.table().fields()) {
      f.offset = 0, f.nullBit = -1, f.autoNext = 0, f.autoStep = 0;
      fields.push_back(f);
    }
    s.close(j.number());
  } else {
    fields = fieldsOf(systables::relationshipTable());
  }
  s.select(0);
  s.createTable(work, fields);
  s.close(s.selected());
  s.select(0);
  rt::UseOptions u;
  u.alias = kJoinWork;
  u.area = 0;
  s.use(work, u);
}

void makeWorkingTables() {
  const std::string folder = makeWorkingFolder();
  workingTable(folder, kImportList, 'A', 'B', "REQUEST STRUCTURE", systables::requestTable());
  workingTable(folder, kImportItems, 'C', 'D', "DATAITEM STRUCTURE", systables::dataItemTable());
  closeAlias(kIncluded);
  rt::FieldDef rq, item;
  rq.name = "RQ_NAME", rq.type = 'C', rq.width = 15;  // the whole request name (an older file's 8 characters)
  item.name = "RDI_NAME", item.type = 'C', item.width = 28;
  session().createCursor(kIncluded, {rq, item});
  relationshipWorkTable(folder);
}

// ---- records ----------------------------------------------------------------------------------------

void readRequest(pugi::xml_node record, rt::WorkArea& list, int number) {
  std::vector<pugi::xml_node> fields = elements(record);
  std::string type, name;
  for (pugi::xml_node f : fields) {
    const std::string column(trimAll(nodeText(elementAt(f, 1))));
    if (sameName(column, "rq_reqtype")) type = nodeText(elementAt(f, 5));
    if (sameName(column, "rq_name")) name = trimAll(nodeText(elementAt(f, 5)));
  }
  const RecordPlace place{"request record " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")")};
  list.appendBlank();
  for (pugi::xml_node f : fields) {
    if (!elementAt(f, 1)) continue;
    FieldParts p = partsOf(f);
    if (isValueGroupColumn(p.name)) {
      const std::optional<std::string> whole = wholeGroup(p.name, elementAt(f, 5), place);
      storeByType(list, p.name, "M", whole ? *whole : rebuildGroup(p.name, elementAt(f, 5), type), place);
      continue;
    }
    if (sameName(p.name, "rq_name")) shell::vxmessag(rt::Value::text("Loading Request " + p.value));
    if (sameName(p.name, "rq_reqtype")) type = p.value;
    storeByType(list, p.name, p.type, p.value, place);
  }
}

void readDataItem(pugi::xml_node record, rt::WorkArea& items, rt::WorkArea& included, int number) {
  std::vector<pugi::xml_node> kids = elements(record);
  if (kids.empty()) return;
  const std::string name(kids.size() > 1 ? trimAll(nodeText(elementAt(kids[1], 5))) : std::string_view());
  const RecordPlace place{"data item record " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")")};
  items.appendBlank();
  for (size_t k = 1; k < kids.size(); ++k) {
    if (elementCount(kids[k]) < 2) continue;
    FieldParts p = partsOf(kids[k]);
    if (sameName(p.name, "rdi_name")) shell::vxmessag(rt::Value::text("Loading Data Item " + p.value));
    const std::string t = upper(p.type);
    if ((t == "C" || t == "M") && isLtColumn(p.name)) p.value = markToLt(p.value);
    storeByType(items, p.name, p.type, p.value, place);
  }
  included.appendBlank();
  const RecordPlace recorded{place.what + ", its request name"};
  storeByType(included, "rq_name", "C", nodeText(kids[0]), recorded);
  included.replace("rdi_name", rt::Value::text(kids.size() > 1 ? nodeText(elementAt(kids[1], 5)) : std::string()));
}

void readJoin(pugi::xml_node record, rt::WorkArea& joins, int number) {
  const RecordPlace place{"relationship record " + std::to_string(number)};
  joins.appendBlank();
  for (pugi::xml_node f : elements(record)) {
    if (elementCount(f) < 2) continue;
    FieldParts p = partsOf(f);
    storeByType(joins, p.name, p.type, p.value, place, /*datesToo=*/false);
  }
}

// The line of an offset into a text, counted from 1.
int lineOf(const std::string& text, ptrdiff_t offset) {
  offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Parses one record of the file (UTF-8). Line ends inside values are kept as they are.
pugi::xml_parse_result parseRecord(pugi::xml_document& doc, const std::string& utf8) {
  const unsigned options = (pugi::parse_default | pugi::parse_cdata) & ~pugi::parse_eol;
  return doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
}

// The message of a file that does not parse, at a line of the file.
std::string notValid(std::string_view reason, int line) {
  return "the file was not a valid Kelvane! import file - the XML Engine returned the following message " +
         std::string(trimRight(reason)) + " on line " + std::to_string(line) +
         ". You may need to edit this file before importing";
}

// The file's size and time of change, to see at the merge that it is the file that was loaded.
std::string fileStamp(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto time = fs::last_write_time(file, ec);
  return std::to_string(size) + "/" + std::to_string(time.time_since_epoch().count());
}

std::string readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool fileThere(const std::string& file) {
  std::error_code ec;
  return !file.empty() && fs::is_regular_file(file, ec);
}

// The application object's folder collection, when there is one.
std::shared_ptr<model::vogroups> folderCollection() {
  rt::ObjectRef app = applicationObject();
  rt::Value groups;
  if (!app || !app->getProperty("Groups", groups) || groups.type() != rt::Type::Object) return nullptr;
  return std::dynamic_pointer_cast<model::vogroups>(groups.asObject());
}

rt::WorkArea& openAgain(const std::string& file, const char* alias) {
  rt::Session& s = session();
  if (rt::WorkArea* a = s.find(alias)) return *a;
  s.select(0);
  rt::UseOptions u;
  u.alias = alias;
  u.again = true;
  u.area = 0;
  return s.use(file, u);
}

// Copies the values of `source`'s current row into `target`'s current row, column by column of the same
// name.
void copyRow(rt::WorkArea& target, rt::WorkArea& source) {
  const auto& fields = target.table().fields();
  std::vector<std::pair<int, rt::Value>> values;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int from = source.table().fieldIndex(fields[i].name);
    if (from >= 0) values.emplace_back(static_cast<int>(i), source.get(from));
  }
  target.replace(values);
}

// The live rows of `area` whose `field`, trimmed and upper-cased, is `name`.
std::vector<uint32_t> rowsNamed(rt::WorkArea& area, const char* field, const std::string& name) {
  std::vector<uint32_t> out;
  for (uint32_t r = 1; r <= area.table().recordCount(); ++r) {
    area.goTo(r);
    if (!area.deleted() && key(area.get(field).asString()) == name) out.push_back(r);
  }
  return out;
}

bool holdsNamed(rt::WorkArea& area, const char* field, const std::string& name) {
  return !rowsNamed(area, field, name).empty();
}

std::string prefix8(std::string_view name) {
  return upper(cutOrPad(name, 8));
}

// How a recorded request name is matched to an imported request.
std::string recordedKey(const XmlDocument& doc, std::string_view name) {
  return doc.olderForm ? prefix8(name) : key(name);
}

// The data-item names a request row uses in its column, filter, sort and calculation lists. Empty
// entries and the keys the request object writes itself ("Choose a Value", keys beginning with "*", the
// grand totals, the group-break rows of the calculations) are no data items.
std::vector<std::string> itemKeys(rt::WorkArea& row) {
  std::vector<std::string> out;
  auto add = [&](std::string_view k) {
    const std::string t(trimAll(k));
    if (t.empty() || t == "Choose a Value" || t[0] == '*' || t == model::kGrandTotals) return;
    out.push_back(t);
  };
  auto groupOf = [&](const char* column) {
    rt::Names g;
    if (row.table().fieldIndex(column) >= 0) {
      const std::string memo = row.get(column).asString();
      if (!trimAll(memo).empty()) g.restoreGroup(memo);
    }
    return g;
  };
  rt::Names fld = groupOf("rq_fldvars");
  for (const std::string& k : textEntries(fld, "fld_key")) add(k);
  rt::Names flt = groupOf("rq_fltvars");
  const std::vector<std::string> fltKeys = textEntries(flt, "flt_key"), values = textEntries(flt, "flt_val"),
                                 valueKinds = textEntries(flt, "flt_vop");
  for (size_t i = 0; i < fltKeys.size(); ++i) {
    add(fltKeys[i]);
    if (i < values.size() && i < valueKinds.size() && trimAll(valueKinds[i]) == "Data_Item") add(values[i]);
  }
  rt::Names srt = groupOf("rq_srtvars");
  for (const std::string& k : textEntries(srt, "srt_key")) add(k);
  rt::Names cal = groupOf("rq_calvars");
  const std::vector<std::string> calKeys = textEntries(cal, "cal_key"), kinds = textEntries(cal, "cal_cagop");
  for (size_t i = 0; i < calKeys.size(); ++i)
    if (i >= kinds.size() || upper(trimAll(kinds[i])).rfind(upper(model::kGroupBreak), 0) != 0) add(calKeys[i]);
  return out;
}

// The logged-on user's import right: AllowImport of the application object's user.
bool userMayImport() {
  rt::ObjectRef app = applicationObject();
  rt::Value user, allowed;
  if (!app || !app->getProperty("User", user) || user.type() != rt::Type::Object || !user.asObject()) return false;
  return user.asObject()->getProperty("AllowImport", allowed) && allowed.type() == rt::Type::Logical &&
         !allowed.isNull() && allowed.asLogical();
}

// The folders of the imported requests: each distinct folder text becomes the key of the folder of that
// key or name, or of a new top-level folder of that name. Nothing is added here; a name the folder object
// refuses is the reason.
struct FolderPlan {
  std::map<std::string, std::string> keys;  // upper-cased folder text -> key; empty for one still to add
  std::vector<std::string> added;           // the texts of the new folders, in order
  std::string refusal;
};
FolderPlan planFolders(const std::vector<std::pair<std::string, std::string>>& requestFolders) {
  FolderPlan plan;
  std::shared_ptr<model::vogroups> groups = folderCollection();
  for (const auto& [request, folderText] : requestFolders) {
    const std::string folder(trimAll(folderText));
    if (folder.empty() || plan.keys.count(upper(folder))) continue;
    std::string k;
    if (groups && groups->Find(folder)) {
      k = std::string(trimRight(groups->SelectedKey().asString()));
    } else if (groups) {
      if (upper(folder).rfind("NEW GROUP", 0) == 0) {
        plan.refusal = "the folder name \"" + folder + "\" of the request " + request + " is refused";
        return plan;
      }
      plan.added.push_back(folder);
    }
    // Without the folder collection the request goes to the root rather than to a key no folder has.
    plan.keys.emplace(upper(folder), k);
  }
  return plan;
}

// Adds the planned folders at the top level, each with a new key, through the journal.
void addFolders(FolderPlan& plan, MergeJournal& journal) {
  std::shared_ptr<model::vogroups> groups = folderCollection();
  if (!groups || plan.added.empty()) return;
  for (const std::string& folder : plan.added) {
    rt::Value made = groups->AddItem(folder, "");
    auto g = std::dynamic_pointer_cast<model::ogroup>(made.type() == rt::Type::Object ? made.asObject() : nullptr);
    if (!g) throw rt::Error::withMessage(rt::err::InvalidArgument, "The folder " + folder + " could not be added.");
    // An underscore and a unique name, within the width of the folder table's key.
    g->GroupKey = "_" + uniqueName();
    g->GroupName = folder;
    if (const int code = g->update(); code != 0)
      throw rt::Error::withMessage(rt::err::InvalidArgument,
                                   "The folder " + folder + " could not be added (" + std::to_string(code) + ").");
    journal.addedFolder(g->GroupKey);
    plan.keys[upper(folder)] = g->GroupKey;
  }
  groups->loadgroups();
}

// A layout of the file made ready as a table in the private folder, for writing into the layout folder.
struct PreparedLayout {
  std::string work;    // the working table
  std::string target;  // its place in the layout folder
};

// Builds the working layout table of an FRX element: its columns from the second layout record, every
// column allowing null values; a layout the table engine refuses refuses the import.
PreparedLayout prepareLayout(pugi::xml_node e, const std::string& layout, const std::string& folder) {
  const RecordPlace place{"the layout " + layout};
  std::vector<rt::FieldDef> fields;
  for (pugi::xml_node f : elements(elementAt(e, 4))) {
    FieldParts p = partsOf(f);
    rt::FieldDef d;
    d.name = upper(p.name);
    d.type = p.type.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(p.type[0])));
    d.width = static_cast<int>(numberOf(nodeText(elementAt(f, 3))));
    d.decimals = static_cast<int>(numberOf(nodeText(elementAt(f, 4))));
    d.nullable = true;
    // A column of the new table is named from the file: only a plain field name is taken.
    const bool plain = !d.name.empty() && d.name.size() <= 10 &&
                       std::all_of(d.name.begin(), d.name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }) &&
                       !std::isdigit(static_cast<unsigned char>(d.name[0]));
    if (!plain || std::string_view("CMNLDIFBYTG").find(d.type) == std::string_view::npos)
      throw Refused{place.what + ": the column \"" + p.name + "\" of type \"" + p.type + "\" cannot be a layout column"};
    if (d.type == 'M' || d.type == 'G') d.width = 4, d.decimals = 0;
    if (d.type == 'L') d.width = 1, d.decimals = 0;
    if (d.type == 'D' || d.type == 'T') d.width = 8, d.decimals = 0;
    fields.push_back(d);
  }
  if (fields.empty()) throw Refused{place.what + ": it has no layout records"};
  const std::string work = (fs::path(folder) / (uniqueName() + ".FRX")).string();
  rt::Session& s = session();
  const int former = s.selected();
  try {
    s.select(0);
    rt::WorkArea& t = s.createTable(work, fields);
    std::vector<pugi::xml_node> kids = elements(e);
    for (size_t k = 2; k < kids.size(); ++k) {
      shell::vxmessag(rt::Value::text("Importing Report Layout " + layout + " Record " + std::to_string(k - 2)));
      t.appendBlank();
      std::vector<pugi::xml_node> cols = elements(kids[k]);
      for (size_t c = 0; c < cols.size() && c < fields.size(); ++c) {
        FieldParts p = partsOf(cols[c]);
        const std::string type = upper(p.type);
        if (type == "N" && trimAll(p.value).empty()) continue;
        if (type == "L" && trimAll(p.value) != "1") continue;
        storeByType(t, fields[c].name, p.type, p.value, place);
      }
    }
    s.close(t.number());
  } catch (const rt::Error& err) {
    if (rt::WorkArea* w = s.find(fs::path(work).stem().string())) s.close(w->number());
    s.select(former);
    throw Refused{place.what + ": " + err.message()};
  } catch (...) {
    if (rt::WorkArea* w = s.find(fs::path(work).stem().string())) s.close(w->number());
    s.select(former);
    throw;
  }
  s.select(former);
  const std::string frxdir(trimAll(shell::textSetting("pf_frxdir")));
  return {work, (fs::path(frxdir) / layout).string()};
}

// The file lock of a shared table, tried once a second for vx_wait seconds.
bool lockInRounds(rt::WorkArea& area) {
  const int rounds = std::max(1, shell::waitCount());
  for (int i = 0; i < rounds; ++i) {
    if (area.flock()) return true;
    if (i + 1 < rounds) rt::current().clock().sleep(1000);
  }
  return false;
}

// The closing message of a merge that left out the hook code of requests.
void tellHooksLeftOut(const std::vector<std::string>& requests) {
  if (requests.empty() || !rt::current().hasHost()) return;
  std::string names;
  for (const std::string& r : requests) names += (names.empty() ? "" : ", ") + r;
  rt::MessageRequest m;
  m.title = shell::textSetting("vx_title", "Kelvane!");
  m.text = "The custom processing code of " + std::string(requests.size() == 1 ? "the request " : "the requests ") +
           names + " was not imported: only a user with full access, in a preference set that allows custom "
           "processing, may import it.";
  m.icon = rt::Icon::Information;
  rt::current().host().messageBox(m);
}

}  // namespace

// ---- public helpers ---------------------------------------------------------------------------------

int liveRows(rt::WorkArea& a) {
  int n = 0;
  for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
    a.goTo(r);
    n += !a.deleted();
  }
  return n;
}

void closeAlias(std::string_view alias) {
  if (rt::WorkArea* a = session().find(alias)) session().close(a->number());
}

rt::ObjectRef applicationObject() {
  rt::Runtime& run = rt::current();
  rt::Value app;
  if (run.hasHost() && run.host().screen().getProperty("oVX", app) && app.type() == rt::Type::Object && app.asObject())
    return app.asObject();
  const rt::Variable* lo = run.names().find("loVX");
  if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object) return lo->value.asObject();
  return nullptr;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

bool XmlDocument::getProperty(std::string_view name, rt::Value& out) const {
  if (model::isName(name, "documentElement")) {
    out = rt::Value::object(std::make_shared<XmlElement>(shared_from_this(), doc.document_element()));
    return true;
  }
  return DynamicObject::getProperty(name, out);
}

std::string nodeText(pugi::xml_node node) {
  std::string out;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return readValue(out);
}

std::string GetNodeValue(pugi::xml_node element, std::string_view name, int row) {
  pugi::xml_node child;
  for (pugi::xml_node c : element.children())
    if (c.type() == pugi::node_element && std::string_view(c.name()) == name) {
      child = c;
      break;
    }
  if (!child) {
    const std::string up = upper(name);
    for (pugi::xml_node c : element.children())
      if (c.type() == pugi::node_element && std::string_view(c.name()) == up) {
        child = c;
        break;
      }
  }
  if (!child) return {};
  if (row <= 0) return nodeText(child);
  if (static_cast<size_t>(row) > elementCount(child)) return {};
  return nodeText(elementAt(child, static_cast<size_t>(row)));
}

std::string xmltostr(std::string_view text) {
  std::string s(text);
  s = replaceAll(std::move(s), "&lt;", "<");
  s = replaceAll(std::move(s), "&gt;", ">");
  s = replaceAll(std::move(s), "&quot;", "\"");
  s = replaceAll(std::move(s), "&apos;", "'");
  s = replaceAll(std::move(s), "&amp;", "&");
  return s;
}

std::string rebuildGroup(std::string_view column, pugi::xml_node fldvalue, std::string_view requestType) {
  const std::string type = upper(trimAll(requestType));
  const std::string crossWord = upper(shell::textSetting("lb_xtab", "Cross-Tab"));
  const bool crossTab = !crossWord.empty() && type.rfind(crossWord, 0) == 0;
  const std::string c = rt::chars::lower(column);
  if (c == "rq_fldvars") return columnsGroup(fldvalue, crossTab);
  if (c == "rq_fltvars") return filtersGroup(fldvalue);
  if (c == "rq_srtvars") return sortsGroup(fldvalue, crossTab);
  if (c == "rq_calvars") return calculationsGroup(fldvalue);
  if (c == "rq_joins") return joinsGroup(fldvalue);
  return groupOptionsGroup(fldvalue);
}

bool safeLayoutName(std::string_view name) {
  const std::string n(trimAll(name));
  if (n.empty() || n == "." || n == "..") return false;
  // No folder part of either kind of separator, no drive and no parent step.
  return n.find_first_of("/\\:") == std::string::npos && n.find('\0') == std::string::npos;
}

void closeWorkingTables() {
  for (const char* alias : {kImportList, kImportItems, kIncluded, kJoinWork, "tmpjoins"}) closeAlias(alias);
  workingFolder().remove();
}

LoadOutcome loadExchangeFile(const std::string& file, XmlDocument& doc) {
  LoadOutcome out;
  rt::Session& s = session();
  const int former = s.selected();
  // The file is read a record at a time; the document keeps its root alone.
  std::ifstream in(file, std::ios::binary);
  RecordSplitter records(in);
  doc.olderForm = records.encoding().olderForm;
  doc.file = file;
  doc.encoding = records.encoding();
  doc.stamp = fileStamp(file);
  doc.layouts.clear();
  doc.doc.reset();
  if (!records.fault().empty()) {
    // Before its root, where nothing is read yet: the parser's own word on the whole file.
    const FileText text = readFileText(readBytes(file));
    pugi::xml_document whole;
    const pugi::xml_parse_result r = parseRecord(whole, text.utf8);
    out.message = r ? notValid(records.fault(), records.faultLine())
                    : notValid(r.description(), lineOf(text.utf8, r.offset));
    return out;
  }
  doc.doc.append_child(records.rootName().c_str());
  if (!systemObjects()) {
    out.message = " the system object table could not be opened";
    s.select(former);
    return out;
  }
  shell::vxsetdb("");
  try {
    makeWorkingTables();
    rt::WorkArea& list = s.byAlias(kImportList);
    rt::WorkArea& items = s.byAlias(kImportItems);
    rt::WorkArea& included = s.byAlias(kIncluded);
    rt::WorkArea& joins = s.byAlias(kJoinWork);
    int requests = 0, dataItems = 0, relationships = 0;
    RecordSpan where;
    while (std::optional<std::string> text = records.next(where)) {
      pugi::xml_document piece;
      if (const pugi::xml_parse_result r = parseRecord(piece, *text); !r)
        throw Refused{notValid(r.description(), where.line + lineOf(*text, r.offset) - 1)};
      const pugi::xml_node e = piece.document_element();
      if (sameName(e.name(), kRequestRecord)) readRequest(e, list, ++requests);
      else if (sameName(e.name(), kDataItemRecord)) readDataItem(e, items, included, ++dataItems);
      else if (sameName(e.name(), kJoinRecord)) readJoin(e, joins, ++relationships);
      else if (sameName(e.name(), kFrx)) doc.layouts.push_back(where);  // read again by the merge
    }
    if (records.secondRoot()) throw Refused{records.fault()};
    if (!records.fault().empty()) throw Refused{notValid(records.fault(), records.faultLine())};
    if (std::string why = checkLoaded(); !why.empty()) throw Refused{why};
    out.requests = liveRows(list);
    out.joins = liveRows(joins);
    out.dataItems = liveRows(included);
    list.goTop();
  } catch (const Refused& r) {
    closeWorkingTables();
    out.message = r.reason;
    s.select(former);
    return out;
  } catch (...) {
    closeWorkingTables();
    s.select(former);
    throw;
  }
  out.loaded = true;
  s.select(former);
  return out;
}

MergeOutcome mergeLoaded(const XmlDocument& doc, MergeOptions options) {
  rt::Session& s = session();
  const int former = s.selected();
  MergeOutcome out;
  rt::WorkArea* list = s.find(kImportList);
  rt::WorkArea* requestTable = s.find("Rpt_Rqst");
  rt::WorkArea* itemTable = s.find("_VXITEMS");
  if (!s.find("rqstcur") && !requestTable) throw rt::Error(rt::err::AliasNotFound, "Rpt_Rqst");
  if (!s.find("itemscur") && !itemTable) throw rt::Error(rt::err::AliasNotFound, "_VXITEMS");
  rt::WorkArea& requests = s.find("rqstcur") ? s.byAlias("rqstcur") : openAgain(requestTable->table().path(), "rqstcur");
  rt::WorkArea& items = s.find("itemscur") ? s.byAlias("itemscur") : openAgain(itemTable->table().path(), "itemscur");
  std::set<std::string>* chosen = options.chosen;
  std::vector<rt::WorkArea*> locked;
  auto finish = [&] {
    for (rt::WorkArea* a : locked) a->unlock();
    closeAlias("tmpjoins");
    if (!options.keepTargets) {
      closeAlias("rqstcur");
      closeAlias("itemscur");
    }
    if (rt::WorkArea* l = s.find(kImportList)) l->goTop();
    s.select(former);
  };
  auto refuse = [&](std::string why) {
    out.reason = std::move(why);
    finish();
    return out;
  };

  // Rights: importing at all, then what only full access may replace.
  const bool full = shell::fullAccessLevel();
  if (!full && !userMayImport()) return refuse("you do not have the right to import requests");
  const bool mayReplace = reqmgr::importlist::mayImportRelationships();

  // The request and data-item tables are locked before a request is looked for and stay locked until
  // the new rows are in: two imports at once never both find a request missing and both add it.
  for (auto [area, what] : {std::pair{&requests, "request"}, std::pair{&items, "data item"}}) {
    if (area->isFLocked()) continue;
    if (!lockInRounds(*area)) return refuse("the " + std::string(what) + " table is in use by another user");
    locked.push_back(area);
  }

  // Requests that exist already: asked about one by one, unless a standing answer covers them. Nothing
  // changes yet: the answers only decide which rows are taken.
  int standing = 0;
  std::vector<uint32_t> taken, answeredNo;
  std::set<std::string> replaced;
  for (uint32_t r = 1; list && r <= list->table().recordCount(); ++r) {
    list->goTo(r);
    if (list->deleted()) continue;
    const std::string raw(trimRight(list->get("rq_name").asString()));
    const std::string name = key(raw);
    if (chosen && !chosen->count(name)) continue;
    if (holdsNamed(requests, "rq_name", name)) {
      shell::vxmessag(rt::Value::text("Importing Request " + raw));
      if (standing != 2 && standing != -1)
        standing = askOverwrite("Request " + raw + " already exists in the current request file.");
      if (standing != 1 && standing != 2) {
        answeredNo.push_back(r);
        out.notImported.push_back(raw + " (it exists already and was not overwritten)");
        continue;
      }
      replaced.insert(name);
      out.replaced.push_back("request " + raw);
    }
    taken.push_back(r);
  }
  std::set<std::string> imported;
  for (uint32_t r : taken) {
    list->goTo(r);
    imported.insert(key(list->get("rq_name").asString()));
  }

  // Data items recorded with an imported request (by its whole name; in an older file by the first eight
  // characters of it), each once.
  std::set<std::string> prefixes;
  for (const std::string& n : imported) prefixes.insert(recordedKey(doc, n));
  std::set<std::string> wanted;
  if (rt::WorkArea* inc = s.find(kIncluded)) {
    for (uint32_t r = 1; r <= inc->table().recordCount(); ++r) {
      inc->goTo(r);
      if (!inc->deleted() && prefixes.count(recordedKey(doc, inc->get("rq_name").asString())))
        wanted.insert(key(inc->get("rdi_name").asString()));
    }
  }
  rt::WorkArea* fromFile = s.find(kImportItems);
  std::vector<uint32_t> itemRows;
  std::set<std::string> dictionary, takenItems;
  for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
    items.goTo(r);
    if (!items.deleted()) dictionary.insert(key(items.get("rdi_name").asString()));
  }
  for (uint32_t r = 1; fromFile && r <= fromFile->table().recordCount(); ++r) {
    fromFile->goTo(r);
    const std::string name = key(fromFile->get("rdi_name").asString());
    if (fromFile->deleted() || !wanted.count(name) || !takenItems.insert(name).second) continue;
    if (dictionary.count(name) && !mayReplace)
      return refuse("only a user with full access may replace the data item " +
                    std::string(trimRight(fromFile->get("rdi_name").asString())) + " of the dictionary");
    itemRows.push_back(r);
    if (dictionary.count(name)) out.replaced.push_back("data item " + std::string(trimAll(fromFile->get("rdi_name").asString())));
  }
  out.dataItems = static_cast<int>(itemRows.size());
  dictionary.insert(takenItems.begin(), takenItems.end());
  // The file's relationships come with its requests, or alone from a file of relationships only; a file
  // whose every request was answered No brings none of them.
  rt::WorkArea* joins = s.find(kJoinWork);
  const bool withJoins = joins && liveRows(*joins) > 0 && (!taken.empty() || answeredNo.empty());
  if (withJoins && !mayReplace) return refuse("only a user with full access may replace the relationships of the dictionary");

  // Every data item an imported request names is in the dictionary after the import.
  std::vector<std::pair<std::string, std::string>> requestFolders;
  for (uint32_t r : taken) {
    list->goTo(r);
    const std::string name(trimAll(list->get("rq_name").asString()));
    for (const std::string& k : itemKeys(*list))
      if (!dictionary.count(upper(k)))
        return refuse("the request " + name + " names the data item " + k + ", which neither the file nor the dictionary holds");
    requestFolders.emplace_back(name, list->get("rq_group").asString());
  }
  FolderPlan folders = planFolders(requestFolders);
  if (!folders.refusal.empty()) return refuse(folders.refusal);

  // The layouts, made ready before anything changes.
  std::vector<PreparedLayout> layouts;
  try {
    std::string folder = workingFolder().path;
    if (folder.empty()) folder = makeWorkingFolder();
    if (!doc.layouts.empty() && fileStamp(doc.file) != doc.stamp)
      throw Refused{"the file " + doc.file + " has changed since it was loaded"};
    for (const RecordSpan& where : doc.layouts) {
      pugi::xml_document piece;
      const std::optional<std::string> text = RecordSplitter::readAgain(doc.file, doc.encoding, where);
      if (!text || !parseRecord(piece, *text)) throw Refused{"the layouts of the file " + doc.file + " cannot be read again"};
      const pugi::xml_node e = piece.document_element();
      const std::string request = nodeText(elementAt(e, 1));
      const std::string layout(trimAll(nodeText(elementAt(e, 2))));
      if (!prefixes.count(recordedKey(doc, request)) || !safeLayoutName(layout)) continue;
      layouts.push_back(prepareLayout(e, layout, folder));
    }
  } catch (const Refused& r) {
    return refuse(r.reason);
  }

  // The relationship table's file lock too; another user's lock refuses the import.
  const std::string joinFile(trimAll(shell::textSetting("pf_joinfl")));
  rt::WorkArea* joinTable = withJoins ? &openAgain(joinFile, "tmpjoins") : nullptr;
  if (joinTable && !joinTable->isFLocked()) {
    if (!lockInRounds(*joinTable)) return refuse("the relationship table is in use by another user");
    locked.push_back(joinTable);
  }

  // The changes: new rows first, then the rows they replace marked deleted; any error undoes them all.
  const bool keepHooks = full && shell::flagSetting("pf_execute");
  const std::string user(trimAll(shell::textSetting("pf_user")));
  MergeJournal journal(workingFolder().path);
  std::vector<std::string> hooksLeftOut;
  try {
    addFolders(folders, journal);
    std::set<uint32_t> appended;
    for (uint32_t r : taken) {
      list->goTo(r);
      journal.append(requests);
      appended.insert(requests.recno());
      copyRow(requests, *list);
      std::vector<std::pair<int, rt::Value>> own;
      const std::string folder(trimAll(list->get("rq_group").asString()));
      if (!folder.empty()) own.emplace_back(requests.table().fieldIndex("rq_group"), rt::Value::text(folders.keys[upper(folder)]));
      if (!full && requests.table().fieldIndex("rq_user") >= 0)
        own.emplace_back(requests.table().fieldIndex("rq_user"), rt::Value::text(user));
      bool hooks = false;
      for (std::string_view hook : kHookColumns) {
        const int f = requests.table().fieldIndex(std::string(hook));
        if (f < 0 || trimAll(requests.get(f).asString()).empty() || keepHooks) continue;
        own.emplace_back(f, rt::Value::memo(""));
        hooks = true;
      }
      if (hooks) hooksLeftOut.push_back(std::string(trimAll(list->get("rq_name").asString())));
      if (!own.empty()) requests.replace(own);
    }
    for (const std::string& name : replaced)
      for (uint32_t r : rowsNamed(requests, "rq_name", name))
        if (!appended.count(r)) {
          requests.goTo(r);
          journal.remove(requests);
        }

    appended.clear();
    for (uint32_t r : itemRows) {
      fromFile->goTo(r);
      shell::vxmessag(rt::Value::text("Importing Data Item " + std::string(trimRight(fromFile->get("rdi_name").asString()))));
      journal.append(items);
      appended.insert(items.recno());
      copyRow(items, *fromFile);
    }
    for (const std::string& name : takenItems)
      for (uint32_t r : rowsNamed(items, "rdi_name", name))
        if (!appended.count(r)) {
          items.goTo(r);
          journal.remove(items);
        }

    for (const PreparedLayout& l : layouts) journal.replaceFile(l.work, l.target);

    // Relationships: the file's rows replace the whole relationship table.
    if (joinTable) {
      const uint32_t before = joinTable->table().recordCount();
      out.replaced.push_back("the relationships (" + std::to_string(liveRows(*joinTable)) + " rows, now the file's " +
                             std::to_string(liveRows(*joins)) + ")");
      out.relationships = true;
      for (uint32_t r = 1; r <= joins->table().recordCount(); ++r) {
        joins->goTo(r);
        if (joins->deleted()) continue;
        journal.append(*joinTable);
        copyRow(*joinTable, *joins);
      }
      for (uint32_t r = 1; r <= before; ++r) {
        joinTable->goTo(r);
        if (!joinTable->deleted()) journal.remove(*joinTable);
      }
    }
  } catch (const rt::Error& e) {
    journal.undo();
    if (auto groups = folderCollection()) groups->loadgroups();
    return refuse("the report set could not be changed, and nothing was imported: " + e.message());
  }
  journal.commit();

  // The rows answered No leave the import list (or the chosen names).
  for (uint32_t r : answeredNo) {
    list->goTo(r);
    if (chosen) chosen->erase(key(list->get("rq_name").asString()));
    else list->deleteRecord();
  }
  if (!chosen && !answeredNo.empty()) list->pack();
  if (joins) {
    const std::string work = joins->table().path();
    closeAlias(kJoinWork);
    forget(work);
  }
  out.merged = true;
  out.imported = std::move(imported);
  out.hooksLeftOut = hooksLeftOut;
  finish();
  tellHooksLeftOut(hooksLeftOut);
  return out;
}

std::string mergeSummary(const MergeOutcome& outcome) {
  auto list = [](const auto& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  std::string out;
  if (!outcome.imported.empty())
    out += "Imported " + std::string(outcome.imported.size() == 1 ? "the request " : "the requests ") + list(outcome.imported) + ".";
  else if (outcome.anything())
    out += "Imported no request.";
  else
    out += "Nothing was imported.";
  if (outcome.dataItems > 0)
    out += " " + std::to_string(outcome.dataItems) + (outcome.dataItems == 1 ? " data item" : " data items") + " imported.";
  if (!outcome.replaced.empty()) out += " Replaced: " + list(outcome.replaced) + ".";
  if (!outcome.notImported.empty()) out += " Not imported: " + list(outcome.notImported) + ".";
  return out;
}

// ---- cImpRqst ---------------------------------------------------------------------------------------

cImpRqst::cImpRqst() = default;

cImpRqst::~cImpRqst() {
  // The working tables of this importer's load go with it, and their private folder.
  try {
    if (workingFolder().owner == this) closeWorkingTables();
  } catch (const rt::Error&) {
  }
}

bool cImpRqst::ImpFile(const std::string& file) {
  const std::string name(trimAll(file));
  if (!fileThere(name)) {
    cMsg = "no file was specified";
    return false;
  }
  cImportFile = file;
  closeAlias(kImportList);
  closeAlias("tmpjoins");
  auto doc = std::make_shared<XmlDocument>();
  LoadOutcome o;
  try {
    closeWorkingTables();
    o = loadExchangeFile(name, *doc);
  } catch (const rt::Error&) {
    closeWorkingTables();
    throw;
  }
  if (!o.loaded) {
    closeWorkingTables();
    cMsg = o.message;
    return false;
  }
  oXML = doc;
  workingFolder().owner = this;
  nReqs = o.requests;
  nJoins = o.joins;
  nDataItems = o.dataItems;
  return true;
}

bool cImpRqst::Import() {
  merged = false;
  if (!oXML || !session().find(kImportList)) {
    cMsg = "no file was loaded";
    return false;
  }
  const MergeOutcome o = mergeLoaded(*oXML);
  if (!o.merged) {
    cMsg = o.reason;
    return false;
  }
  nJoins = nReqs = nDataItems = 0;
  merged = true;
  return true;
}

void cImpRqst::LogImport() {
  const std::string file(trimAll(cImportFile));
  if (merged && fileThere(file))
    reqmgr::importlist::keepImportedFile(file, reqmgr::action::importedFolder(), lRemove);
  merged = false;
  if (rt::WorkArea* list = session().find(kImportList)) list->zap();
}

bool cImpRqst::getProperty(std::string_view name, rt::Value& out) const {
  using model::isName;
  if (isName(name, "cImportFile")) out = rt::Value::text(cImportFile);
  else if (isName(name, "cMsg")) out = rt::Value::text(cMsg);
  else if (isName(name, "oXML")) out = oXML ? rt::Value::object(oXML) : model::nullObject();
  else if (isName(name, "nReqs")) out = model::numberValue(nReqs);
  else if (isName(name, "nJoins")) out = model::numberValue(nJoins);
  else if (isName(name, "nDataItems")) out = model::numberValue(nDataItems);
  else if (isName(name, "lRemove")) out = rt::Value::logical(lRemove);
  else return DynamicObject::getProperty(name, out);
  return true;
}

bool cImpRqst::setProperty(std::string_view name, const rt::Value& v) {
  using model::isName;
  if (isName(name, "cImportFile")) cImportFile = v.isText() ? v.asString() : "";
  else if (isName(name, "cMsg")) cMsg = v.isText() ? v.asString() : "";
  else if (isName(name, "nReqs")) nReqs = v.asNumber();
  else if (isName(name, "nJoins")) nJoins = v.asNumber();
  else if (isName(name, "nDataItems")) nDataItems = v.asNumber();
  else if (isName(name, "lRemove")) lRemove = v.type() == rt::Type::Logical && v.asLogical();
  else if (isName(name, "oXML")) oXML = std::dynamic_pointer_cast<XmlDocument>(v.type() == rt::Type::Object ? v.asObject() : nullptr);
  else return DynamicObject::setProperty(name, v);
  return true;
}

bool cImpRqst::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  using model::isName;
  if (isName(name, "ImpFile")) {
    result = rt::Value::logical(ImpFile(model::textArg(args, 0)));
  } else if (isName(name, "Import")) {
    result = rt::Value::logical(Import());
  } else if (isName(name, "LogImport")) {
    LogImport();
    result = rt::Value::logical(true);
  } else if (isName(name, "GetNodeValue")) {
    const rt::Value& e = model::argAt(args, 0);
    auto* element = e.type() == rt::Type::Object ? dynamic_cast<XmlElement*>(e.asObject().get()) : nullptr;
    result = rt::Value::text(element ? GetNodeValue(element->node(), model::textArg(args, 1),
                                                    static_cast<int>(model::numberArg(args, 2)))
                                     : std::string());
  } else {
    return false;
  }
  return true;
}

namespace {
const shell::ClassRegistrar registerImporter("cImpRqst", "vxrqstimp", [](shell::ObjectArgs&) -> rt::ObjectRef {
  return std::make_shared<cImpRqst>();
});
}  // namespace

}  // namespace exchange
