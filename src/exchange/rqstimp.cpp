#include "exchange/rqstimp.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "exchange/exchangefile.h"
#include "model/groups.h"
#include "model/object.h"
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

// The working files a load made, deleted when the next load (or the end of the run) closes them.
struct WorkingFiles {
  std::vector<std::string> files;
  ~WorkingFiles() {
    for (const std::string& f : files)
      for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
        std::error_code ec;
        fs::remove(fs::path(f).replace_extension(ext), ec);
      }
  }
};

void forget(const std::string& file) {
  std::error_code ec;
  if (fs::exists(file, ec)) shell::vxfiler("DELETE", file);
}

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
// is stored at all (C, M, N, L, D); the column's own type says how the text is read.
void storeByType(rt::WorkArea& area, std::string_view name, std::string_view type, const std::string& value,
                 bool datesToo = true) {
  const int field = area.table().fieldIndex(std::string(trimAll(name)));
  if (field < 0) return;
  const char fileType = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(trimAll(type).empty() ? ' ' : trimAll(type)[0])));
  if (std::string_view("CMNLD").find(fileType) == std::string_view::npos) return;
  if (fileType == 'D' && !datesToo) return;
  const rt::FieldDef& def = area.table().fields()[static_cast<size_t>(field)];
  rt::Value v;
  switch (def.type) {
    case 'C':
    case 'M':
    case 'V':
    case 'W':
    case 'Q': v = def.type == 'M' ? rt::Value::memo(value) : rt::Value::text(value); break;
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
  } catch (const rt::Error&) {
    // a value the column cannot hold is passed over, as a column the table lacks is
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

std::string columnsGroup(pugi::xml_node fv, bool crossTab, bool labels, const ReadRules& r) {
  Members m(fv, "FLD_CNT");
  GroupWriter g;
  const double cnt = numberOf(m.text("fld_cnt", 1));
  g.scalar("fld_cnt", rt::Value::number(cnt));
  const char* scalars[] = {"fld_lblals", "fld_indent", "fld_agtype"};
  for (size_t k = 0; k < 3; ++k) {
    std::string t = r.byName ? nodeText(m.named(scalars[k])) : m.text(scalars[k], k + 2);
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
  if (r.headings && n >= 1) {
    g.list("fld_hdr1", n, rt::Value::text(""), Kind::Text, m.named("fld_hdr1"));
    g.list("fld_hdr2", n, rt::Value::text(""), Kind::Text, m.named("fld_hdr2"));
    g.list("fld_wid", n, rt::Value::number(0), Kind::Number, m.named("fld_wid"));
    g.list("fld_cuscal", n, rt::Value::number(0), Kind::Number, m.named("fld_cuscal"));
  }
  const size_t linePos = crossTab ? 16 : 14;
  pugi::xml_node lines = m.get("fld_line", linePos);
  const bool readLines = (r.allLines || labels) && lines;
  g.list("fld_line", n, rt::Value::number(1), Kind::Number, lines, readLines);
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
  g.scalar("cal_formcn", rt::Value::number(numberOf(m.text("cal_formcn", 2))));
  g.scalar("cal_pckfrm", rt::Value::number(numberOf(m.text("cal_pckfrm", 3))));
  g.scalar("cal_addto", rt::Value::number(numberOf(m.text("cal_addto", 4))));
  g.scalar("cal_any", rt::Value::text(m.text("cal_any", 5)));
  g.scalar("cal_opt", rt::Value::number(numberOf(m.text("cal_opt", 6))));
  const size_t c = countOf(cnt);
  const rt::Value empty = rt::Value::text("");
  const char* texts[] = {"cal_key", "cal_cagop", "cal_weight", "cal_ord", "cal_name"};
  for (size_t k = 0; k < 5; ++k) g.list(texts[k], c, empty, Kind::Text, m.get(texts[k], k + 7));
  g.list("cal_form", c, empty, Kind::Text, m.get("cal_form", 12), true,
         [](std::string t) { return markToLt(t); });
  g.list("cal_lines", c, rt::Value::number(-1), Kind::Number, m.get("cal_lines", 13));
  g.list("cal_fagop", c, empty, Kind::Text, m.get("cal_fagop", 14));
  return g.save("cal_");
}

std::string joinsGroup(pugi::xml_node fv, const ReadRules& r) {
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
      if (l.kind == Kind::Text && r.unescapeJoins) t = xmltostr(t);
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

std::string groupOptionsGroup() {
  GroupWriter g;
  g.scalar("grp_count", rt::Value::number(0));
  g.list("grp_key", 0, rt::Value::text(""), Kind::Text, {}, false);
  return g.save("grp_");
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

// Creates a working table in the current folder from the stored structure of `objClass` (the program's
// own description of the table when the system-object table has none) and opens it exclusively.
void workingTable(const char* alias, char tableLetter, char structureLetter, std::string_view objClass,
                  const systables::TableDef& fallback) {
  rt::Session& s = session();
  closeAlias(alias);
  const std::string table = (fs::current_path() / (std::string(1, tableLetter) + uniqueName() + ".DBF")).string();
  const std::string stored = storedStructure(objClass);
  s.select(0);
  if (!stored.empty()) {
    const std::string structure =
        (fs::current_path() / (std::string(1, structureLetter) + uniqueName() + ".DBF")).string();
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
  rt::current().get<WorkingFiles>().files.push_back(table);
  s.select(0);
  shell::NetUseOptions o;
  o.exclusive = true;
  o.alias = alias;
  o.wait = 1;
  if (!shell::vxnetuse(table, o)) throw rt::Error(rt::err::FileNotFound, table);
}

void relationshipWorkTable() {
  rt::Session& s = session();
  closeAlias(kJoinWork);
  const std::string work = (fs::current_path() / "VXJNTEMP.DBF").string();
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
  forget(work);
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
  workingTable(kImportList, 'A', 'B', "REQUEST STRUCTURE", systables::requestTable());
  workingTable(kImportItems, 'C', 'D', "DATAITEM STRUCTURE", systables::dataItemTable());
  closeAlias(kIncluded);
  rt::FieldDef rq, item;
  rq.name = "RQ_NAME", rq.type = 'C', rq.width = 15;  // the whole request name (an older file's 8 characters)
  item.name = "RDI_NAME", item.type = 'C', item.width = 28;
  session().createCursor(kIncluded, {rq, item});
  relationshipWorkTable();
}

// ---- records ----------------------------------------------------------------------------------------

void readRequest(pugi::xml_node record, rt::WorkArea& list, const ReadRules& rules) {
  std::vector<pugi::xml_node> fields = elements(record);
  std::string type;
  for (pugi::xml_node f : fields)
    if (sameName(trimAll(nodeText(elementAt(f, 1))), "rq_reqtype")) type = nodeText(elementAt(f, 5));
  list.appendBlank();
  for (pugi::xml_node f : fields) {
    if (!elementAt(f, 1)) continue;
    FieldParts p = partsOf(f);
    if (isValueGroupColumn(p.name)) {
      storeByType(list, p.name, "M", rebuildGroup(p.name, elementAt(f, 5), type, rules));
      continue;
    }
    if (sameName(p.name, "rq_name")) shell::vxmessag(rt::Value::text("Loading Request " + p.value));
    if (sameName(p.name, "rq_reqtype")) type = p.value;
    storeByType(list, p.name, p.type, p.value);
  }
}

void readDataItem(pugi::xml_node record, rt::WorkArea& items, rt::WorkArea& included) {
  std::vector<pugi::xml_node> kids = elements(record);
  if (kids.empty()) return;
  items.appendBlank();
  for (size_t k = 1; k < kids.size(); ++k) {
    if (elementCount(kids[k]) < 2) continue;
    FieldParts p = partsOf(kids[k]);
    if (sameName(p.name, "rdi_name")) shell::vxmessag(rt::Value::text("Loading Data Item " + p.value));
    const std::string t = upper(p.type);
    if ((t == "C" || t == "M") && isLtColumn(p.name)) p.value = markToLt(p.value);
    storeByType(items, p.name, p.type, p.value);
  }
  included.appendBlank();
  included.replace("rq_name", rt::Value::text(nodeText(kids[0])));
  included.replace("rdi_name", rt::Value::text(kids.size() > 1 ? nodeText(elementAt(kids[1], 5)) : std::string()));
}

void readJoin(pugi::xml_node record, rt::WorkArea& joins) {
  joins.appendBlank();
  for (pugi::xml_node f : elements(record)) {
    if (elementCount(f) < 2) continue;
    FieldParts p = partsOf(f);
    storeByType(joins, p.name, p.type, p.value, /*datesToo=*/false);
  }
}

int liveRows(rt::WorkArea& a) {
  int n = 0;
  for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
    a.goTo(r);
    n += !a.deleted();
  }
  return n;
}

// The line of an offset into a text, counted from 1.
int lineOf(const std::string& text, ptrdiff_t offset) {
  offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

struct Parse {
  pugi::xml_parse_result result;
  int line = 0;
  bool olderForm = false;
};

// Parses the file's bytes in the encoding they are in. Line ends inside values are kept as they are.
Parse parseBytes(pugi::xml_document& doc, const std::string& bytes) {
  const FileText text = readFileText(bytes);
  const std::string& utf8 = text.utf8;
  Parse p;
  p.olderForm = text.olderForm;
  const unsigned options = (pugi::parse_default | pugi::parse_cdata) & ~pugi::parse_eol;
  p.result = doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  if (!p.result) p.line = lineOf(utf8, p.result.offset);
  return p;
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

// Appends to `target` a row with the values of `source`'s current row, column by column of the same name.
void appendCopy(rt::WorkArea& target, rt::WorkArea& source) {
  target.appendBlank();
  const auto& fields = target.table().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const int from = source.table().fieldIndex(fields[i].name);
    if (from < 0) continue;
    try {
      target.replace(static_cast<int>(i), source.get(from));
    } catch (const rt::Error&) {
    }
  }
}

// Deletes every row of `area` whose `field`, trimmed and upper-cased, is `name`.
bool deleteNamed(rt::WorkArea& area, const char* field, const std::string& name) {
  bool any = false;
  for (uint32_t r = 1; r <= area.table().recordCount(); ++r) {
    area.goTo(r);
    if (!area.deleted() && key(area.get(field).asString()) == name) {
      area.deleteRecord();
      any = true;
    }
  }
  return any;
}

bool holdsNamed(rt::WorkArea& area, const char* field, const std::string& name) {
  for (uint32_t r = 1; r <= area.table().recordCount(); ++r) {
    area.goTo(r);
    if (!area.deleted() && key(area.get(field).asString()) == name) return true;
  }
  return false;
}

std::string prefix8(std::string_view name) {
  return upper(cutOrPad(name, 8));
}

// How a recorded request name is matched to an imported request.
std::string recordedKey(const XmlDocument& doc, std::string_view name) {
  return doc.olderForm ? prefix8(name) : key(name);
}

// Folders: each distinct folder text of the import list becomes the key of the folder of that key or
// name, or of a new top-level folder of that name.
void mapFolders(rt::WorkArea& list, const std::set<std::string>* chosen) {
  std::shared_ptr<model::vogroups> groups = folderCollection();
  std::map<std::string, std::string> keys;  // upper-cased folder text -> key
  bool added = false;
  for (uint32_t r = 1; r <= list.table().recordCount(); ++r) {
    list.goTo(r);
    if (list.deleted()) continue;
    if (chosen && !chosen->count(key(list.get("rq_name").asString()))) continue;
    const std::string folder(trimAll(list.get("rq_group").asString()));
    if (folder.empty()) continue;
    auto known = keys.find(upper(folder));
    if (known == keys.end()) {
      std::string k;
      if (groups && groups->Find(folder)) {
        k = std::string(trimRight(groups->SelectedKey().asString()));
      } else if (groups) {
        rt::Value made = groups->AddItem(folder, "");
        if (auto g = std::dynamic_pointer_cast<model::ogroup>(made.asObject())) {
          // An underscore and a unique name, within the width of the folder table's key.
          g->GroupKey = "_" + uniqueName();
          g->GroupName = folder;
          g->update();
          k = g->GroupKey;
          added = true;
        }
      }
      // Without the folder collection the request goes to the root rather than to a key no folder has.
      known = keys.emplace(upper(folder), k).first;
    }
    list.replace("rq_group", rt::Value::text(known->second));
  }
  if (added && groups) groups->loadgroups();
}

void importLayouts(const XmlDocument& doc, const std::set<std::string>& imported) {
  std::set<std::string> prefixes;
  for (const std::string& n : imported) prefixes.insert(recordedKey(doc, n));
  const std::string frxdir(trimAll(shell::textSetting("pf_frxdir")));
  rt::Session& s = session();
  for (pugi::xml_node e : elements(doc.doc.document_element())) {
    if (!sameName(e.name(), kFrx)) continue;
    const std::string request = nodeText(elementAt(e, 1));
    const std::string layout(trimAll(nodeText(elementAt(e, 2))));
    if (!prefixes.count(recordedKey(doc, request)) || !safeLayoutName(layout)) continue;
    std::vector<rt::FieldDef> fields;
    bool sound = true;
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
      if (!plain || std::string_view("CMNLDIFBYTG").find(d.type) == std::string_view::npos) sound = false;
      if (d.type == 'M' || d.type == 'G') d.width = 4, d.decimals = 0;
      if (d.type == 'L') d.width = 1, d.decimals = 0;
      if (d.type == 'D' || d.type == 'T') d.width = 8, d.decimals = 0;
      fields.push_back(d);
    }
    if (!sound || fields.empty()) continue;
    const std::string work = (fs::path(tempFolder()) / (uniqueName() + ".FRX")).string();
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
          storeByType(t, fields[c].name, p.type, p.value);
        }
      }
      s.close(t.number());
    } catch (const rt::Error&) {
      // A layout whose columns the table engine refuses (a width no column may have, a name twice) is
      // not written; the rest of the import goes on.
      if (rt::WorkArea* w = s.find(fs::path(work).stem().string())) s.close(w->number());
      forget(work);
      s.select(former);
      continue;
    }
    const std::string target = (fs::path(frxdir) / layout).string();
    shell::vxfiler("COPY", work, target);
    forget(work);
    s.select(former);
  }
}

}  // namespace

// ---- public helpers ---------------------------------------------------------------------------------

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

std::string rebuildGroup(std::string_view column, pugi::xml_node fldvalue, std::string_view requestType,
                         const ReadRules& rules) {
  const std::string type = upper(trimAll(requestType));
  const std::string crossWord = upper(shell::textSetting("lb_xtab", "Cross-Tab"));
  const std::string labelWord = upper(shell::textSetting("lb_labels", "Labels"));
  const bool crossTab = !crossWord.empty() && type.rfind(crossWord, 0) == 0;
  const bool labels = !labelWord.empty() && type.rfind(labelWord, 0) == 0;
  const std::string c = rt::chars::lower(column);
  if (c == "rq_fldvars") return columnsGroup(fldvalue, crossTab, labels, rules);
  if (c == "rq_fltvars") return filtersGroup(fldvalue);
  if (c == "rq_srtvars") return sortsGroup(fldvalue, crossTab);
  if (c == "rq_calvars") return calculationsGroup(fldvalue);
  if (c == "rq_joins") return joinsGroup(fldvalue, rules);
  return groupOptionsGroup();
}

bool safeLayoutName(std::string_view name) {
  const std::string n(trimAll(name));
  if (n.empty() || n == "." || n == "..") return false;
  // No folder part of either kind of separator, no drive and no parent step.
  return n.find_first_of("/\\:") == std::string::npos && n.find('\0') == std::string::npos;
}

void closeWorkingTables() {
  for (const char* alias : {kImportList, kImportItems, kIncluded, kJoinWork, "tmpjoins"}) closeAlias(alias);
  auto& files = rt::current().get<WorkingFiles>().files;
  for (const std::string& f : files) {
    try {
      forget(f);
    } catch (const rt::Error&) {
    }
  }
  files.clear();
}

LoadOutcome loadExchangeFile(const std::string& file, XmlDocument& doc, const ReadRules& rules) {
  LoadOutcome out;
  rt::Session& s = session();
  const int former = s.selected();
  const std::string raw = readBytes(file);
  Parse p = parseBytes(doc.doc, raw);
  doc.olderForm = p.olderForm;  // a mended parse below does not change which form the file is
  if (!p.result && rules.retries) {
    // A memo that begins with the three marker bytes may hold bytes the parser refuses: the text after
    // the marker up to the next "]" is taken out wherever it stands.
    bool mended = false;
    static const std::string marker = "<![CDATA[\xFE\xF2\xFF";
    if (size_t at = raw.find(marker); at != std::string::npos) {
      const size_t from = at + marker.size();
      const size_t to = raw.find(']', from);
      const std::string junk = raw.substr(from, (to == std::string::npos ? raw.size() : to) - from);
      if (!junk.empty()) {
        Parse again = parseBytes(doc.doc, replaceAll(raw, junk, ""));
        if (again.result) p = again, mended = true;
      }
    }
    if (!mended) {
      std::string first = raw.substr(0, raw.find('\n'));
      if (!first.empty() && first.back() == '\r') first.pop_back();
      p = parseBytes(doc.doc, first.empty() ? raw : replaceAll(raw, first, "<?xml version=\"1.0\"?>"));
    }
  }
  if (!p.result) {
    std::string reason(trimRight(p.result.description()));
    out.message = "the file was not a valid Kelvane! import file - the XML Engine returned the following message " +
                  reason + " on line " + std::to_string(p.line) + ". You may need to edit this file before importing";
    return out;
  }
  if (!systemObjects()) {
    shell::setSetting("vx_done", rt::Value::logical(true), false);
    shell::setSetting("rq_done", rt::Value::logical(true), false);
    out.message = " the system object table could not be opened";
    s.select(former);
    return out;
  }
  shell::vxsetdb("");
  makeWorkingTables();
  rt::WorkArea& list = s.byAlias(kImportList);
  rt::WorkArea& items = s.byAlias(kImportItems);
  rt::WorkArea& included = s.byAlias(kIncluded);
  rt::WorkArea& joins = s.byAlias(kJoinWork);
  for (pugi::xml_node e : elements(doc.doc.document_element())) {
    if (sameName(e.name(), kRequestRecord)) readRequest(e, list, rules);
    else if (sameName(e.name(), kDataItemRecord)) readDataItem(e, items, included);
    else if (sameName(e.name(), kJoinRecord)) readJoin(e, joins);
  }
  out.requests = liveRows(list);
  out.joins = liveRows(joins);
  out.dataItems = liveRows(included);
  list.goTop();
  out.loaded = true;
  s.select(former);
  return out;
}

std::set<std::string> mergeLoaded(const XmlDocument& doc, MergeOptions options) {
  rt::Session& s = session();
  const int former = s.selected();
  rt::WorkArea* list = s.find(kImportList);
  rt::WorkArea* requestTable = s.find("Rpt_Rqst");
  rt::WorkArea* itemTable = s.find("_VXITEMS");
  if (!s.find("rqstcur") && !requestTable) throw rt::Error(rt::err::AliasNotFound, "Rpt_Rqst");
  if (!s.find("itemscur") && !itemTable) throw rt::Error(rt::err::AliasNotFound, "_VXITEMS");
  rt::WorkArea& requests = s.find("rqstcur") ? s.byAlias("rqstcur") : openAgain(requestTable->table().path(), "rqstcur");
  rt::WorkArea& items = s.find("itemscur") ? s.byAlias("itemscur") : openAgain(itemTable->table().path(), "itemscur");
  std::set<std::string>* chosen = options.chosen;

  // Requests that exist already: asked about one by one, unless a standing answer covers them.
  int standing = 0;
  bool dropped = false;
  for (uint32_t r = 1; list && r <= list->table().recordCount(); ++r) {
    list->goTo(r);
    if (list->deleted()) continue;
    const std::string raw(trimRight(list->get("rq_name").asString()));
    const std::string name = key(raw);
    if (chosen && !chosen->count(name)) continue;
    if (!holdsNamed(requests, "rq_name", name)) continue;
    shell::vxmessag(rt::Value::text("Importing Request " + raw));
    if (standing != 2 && standing != -1)
      standing = askOverwrite("Request " + raw + " already exists in the current request file.");
    if (standing == 1 || standing == 2) {
      deleteNamed(requests, "rq_name", name);
    } else if (chosen) {
      chosen->erase(name);
    } else {
      list->goTo(r);
      list->deleteRecord();
      dropped = true;
    }
  }
  if (dropped) list->pack();

  std::set<std::string> imported;
  if (list) {
    mapFolders(*list, chosen);
    for (uint32_t r = 1; r <= list->table().recordCount(); ++r) {
      list->goTo(r);
      if (list->deleted()) continue;
      const std::string name = key(list->get("rq_name").asString());
      if (chosen && !chosen->count(name)) continue;
      appendCopy(requests, *list);
      imported.insert(name);
    }
  }

  // Data items recorded with an imported request (by its whole name; in an older file by the first eight
  // characters of it).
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
  if (rt::WorkArea* fromFile = s.find(kImportItems)) {
    std::set<std::string> taken;
    std::vector<uint32_t> rows;
    for (uint32_t r = 1; r <= fromFile->table().recordCount(); ++r) {
      fromFile->goTo(r);
      const std::string name = key(fromFile->get("rdi_name").asString());
      if (fromFile->deleted() || !wanted.count(name) || !taken.insert(name).second) continue;
      shell::vxmessag(rt::Value::text("Importing Data Item " + std::string(trimRight(fromFile->get("rdi_name").asString()))));
      deleteNamed(items, "rdi_name", name);
      rows.push_back(r);
    }
    for (uint32_t r : rows) {
      fromFile->goTo(r);
      appendCopy(items, *fromFile);
    }
  }

  importLayouts(doc, imported);

  // Relationships: the file's rows replace the whole relationship table when it has any.
  if (rt::WorkArea* joins = s.find(kJoinWork)) {
    if (liveRows(*joins) > 0) {
      const std::string joinFile(trimAll(shell::textSetting("pf_joinfl")));
      rt::WorkArea& target = openAgain(joinFile, "tmpjoins");
      for (uint32_t r = 1; r <= target.table().recordCount(); ++r) {
        target.goTo(r);
        if (!target.deleted()) target.deleteRecord();
      }
      for (uint32_t r = 1; r <= joins->table().recordCount(); ++r) {
        joins->goTo(r);
        if (!joins->deleted()) appendCopy(target, *joins);
      }
      closeAlias("tmpjoins");
    }
    const std::string work = joins->table().path();
    closeAlias(kJoinWork);
    forget(work);
  }

  if (!options.keepTargets) {
    closeAlias("rqstcur");
    closeAlias("itemscur");
  }
  if (list) list->goTop();
  s.select(former);
  return imported;
}

// ---- cImpRqst ---------------------------------------------------------------------------------------

cImpRqst::cImpRqst() = default;

cImpRqst::~cImpRqst() = default;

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
    o = loadExchangeFile(name, *doc, ReadRules::importer());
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
  nReqs = o.requests;
  nJoins = o.joins;
  nDataItems = o.dataItems;
  return true;
}

void cImpRqst::Import() {
  if (!oXML || !session().find(kImportList)) return;
  mergeLoaded(*oXML);
  nJoins = nReqs = nDataItems = 0;
}

void cImpRqst::LogImport() {
  const fs::path folder = fs::current_path() / std::string(kImportedFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string file(trimAll(cImportFile));
  if (upper(file).find("IMPORTED\\") == std::string::npos && upper(file).find("IMPORTED/") == std::string::npos &&
      fileThere(file))
    shell::vxfiler("COPY", file, (folder / fs::path(file).filename()).string());
  if (lRemove && fileThere(file)) fs::remove(file, ec);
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
    Import();
    result = rt::Value::logical(true);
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
