#include "exchange/rqstexp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include <stdlib.h>

#include "exchange/exchangefile.h"
#include "exchange/rqstimp.h"
#include "model/crqstcalcs.h"
#include "model/requestgroups.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/filecase.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"
#include "runtime/xml/cursorxml.h"
#include "runtime/besidefile.h"
#include "shell/handlers.h"
#include "shell/newobj.h"

namespace exchange {

namespace {

namespace fs = std::filesystem;

constexpr int kProgramError = 1098;  // an error the program raises with its own text
constexpr const char* kListAlias = "RQSTOUT";
constexpr const char* kRequestAlias = "Rpt_Rqst";
constexpr const char* kItemAlias = "Rpt_Ditem";

const shell::ClassRegistrar registerExporter("cRqstExport", "vxrqstexp", [](shell::ObjectArgs&) -> rt::ObjectRef {
  return std::make_shared<cRqstExport>();
});

// Whether the run that made an export list is still there (its sessions go with it).
struct ExportLife {
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  ~ExportLife() { *alive = false; }
};

using rt::chars::lower;
using rt::chars::upper;
std::string trimRight(std::string_view s) {
  return std::string(rt::chars::trimRight(s));
}
std::string trimAll(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
// Names compared without regard to case and trailing blanks.
bool sameName(std::string_view a, std::string_view b) {
  return upper(trimRight(a)) == upper(trimRight(b));
}
// Cut or padded with blanks to `width` bytes.
std::string fitted(std::string_view s, size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

rt::Session& session() {
  return rt::session();
}

// A named value of the run, or undefined.
rt::Value setting(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : rt::Value();
}
std::string textSetting(std::string_view name) {
  rt::Value v = setting(name);
  return v.isText() ? v.asString() : std::string();
}

// An alias that no area of the session uses.
std::string freeAlias(const std::string& base) {
  for (int i = 1;; ++i) {
    std::string alias = base + std::to_string(i);
    if (!session().find(alias)) return alias;
  }
}

// Restores the selected work area when it goes.
class KeepSelected {
 public:
  KeepSelected() : area_(session().selected()) {}
  ~KeepSelected() { session().select(area_); }
  KeepSelected(const KeepSelected&) = delete;
  KeepSelected& operator=(const KeepSelected&) = delete;

 private:
  int area_;
};

// Date text in the date format in force, with a four-digit year.
std::string dateText(int32_t jd) {
  rt::Settings s = rt::current().sets();
  s.century = true;
  return rt::dtoc(jd, s);
}

// A column's date as yyyy-mm-dd, whatever date format is in force.
std::string isoDate(int32_t jd) {
  const rt::Ymd d = rt::ymdFromJulian(jd);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// A whole number without blanks.
std::string wholeNumber(double v) {
  return rt::fixedText(std::round(v), 0);
}

// A group value converted by its type: a number as a whole number, a logical as "1" or empty text, a date
// as date text, text unchanged; anything else as empty text.
std::string entryText(const rt::Value& v) {
  if (v.isNull()) return {};
  if (v.isText()) return v.asString();
  if (v.isNumeric()) return wholeNumber(v.asNumber());
  if (v.type() == rt::Type::Logical) return v.asLogical() ? "1" : "";
  if (v.type() == rt::Type::Date) return v.julianDay() ? dateText(v.julianDay()) : std::string();
  return {};
}

// The column value rules: ten blanks for a null or empty value; otherwise text and memo as stored, a date
// with a four-digit year, a logical "1", a number formatted to the column's width and decimals and
// trimmed; other types empty text.
std::string columnText(const rt::Value& v, const rt::FieldDef& f) {
  if (v.isNull() || v.isUndefined() || v.isEmptyValue()) return std::string(kEmptyValue);
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo: return v.asString();
    case rt::Type::Date: return isoDate(v.julianDay());
    case rt::Type::Logical: return "1";
    case rt::Type::Number:
    case rt::Type::Float: return trimAll(rt::strNumber(v.asNumber(), f.width, f.decimals));
    default: return {};
  }
}

// A character the file's encoding cannot hold: the export stops and writes nothing.
struct CannotEncode : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file text is built as bytes of the file: structure in ASCII, values in the current code page, and
// binary values as they are.
class XmlText {
 public:
  XmlText() = default;
  explicit XmlText(const FileEncoder* encoder) : encoder_(encoder) {}
  // What is being written, for the message when a character does not fit the encoding.
  std::string where;

  void line(int depth, std::string_view ascii) {
    out_.append(static_cast<size_t>(depth), '\t');
    out_.append(ascii);
    out_.append(kLineEnd);
  }
  // <tag>value</tag> on one line; `value` is already in its written form (CDATA or escaped), UTF-8.
  // `attribute` is written into the opening tag as it is (name="value").
  void element(int depth, std::string_view tag, std::string_view value, std::string_view attribute = {}) {
    out_.append(static_cast<size_t>(depth), '\t');
    out_ += '<';
    out_.append(tag);
    if (!attribute.empty()) {
      out_ += ' ';
      out_.append(attribute);
    }
    out_ += '>';
    out_.append(encoded(value));
    out_ += "</";
    out_.append(tag);
    out_ += '>';
    out_.append(kLineEnd);
  }
  void open(int depth, std::string_view tag) { line(depth, "<" + std::string(tag) + ">"); }
  void close(int depth, std::string_view tag) { line(depth, "</" + std::string(tag) + ">"); }
  // Lines that are bytes of the file already.
  void append(std::string_view bytes) { out_.append(bytes); }
  const std::string& bytes() const noexcept { return out_; }

 private:
  std::string encoded(std::string_view value) const {
    if (!encoder_) return encodeFileText(value);
    std::optional<std::string> bytes = encoder_->encode(value);
    if (!bytes)
      throw CannotEncode("The encoding " + encoder_->name() + " cannot hold a character of " +
                         (where.empty() ? std::string("the file") : where) + ".");
    return *bytes;
  }

 public:
  // An empty text of the same encoding, for a part written whole or not at all.
  XmlText sibling() const { return XmlText(encoder_); }

 private:
  const FileEncoder* encoder_ = nullptr;
  std::string out_;
};

// ---- value groups ----------------------------------------------------------------------------------

// How a member's values are written.
enum class Kind {
  Number,   // a whole number
  Flag,     // "1" or empty text
  Text,     // unchanged
  Cdata,    // by the CDATA rule
  Escaped,  // by strtoxml
  Any,      // converted by its type (a column list written by VarsToXML)
};

// A member's value when the group lacks it or holds it with another type.
enum class Fallback { None, Blank, Empty, One, A };

std::string fallbackText(Fallback f) {
  switch (f) {
    case Fallback::Blank: return " ";
    case Fallback::One: return "1";
    case Fallback::A: return "A";
    default: return {};
  }
}

// One value as its kind writes it; nullopt when the value does not have the kind's type.
std::optional<std::string> kindText(const rt::Value& v, Kind kind) {
  switch (kind) {
    case Kind::Number:
      if (!v.isNumeric() || v.isNull()) return std::nullopt;
      return wholeNumber(v.asNumber());
    case Kind::Flag:
      if (v.type() != rt::Type::Logical) return std::nullopt;
      return std::string(v.asLogical() ? "1" : "");
    case Kind::Text:
    case Kind::Cdata:
    case Kind::Escaped:
      if (!v.isText()) return std::nullopt;
      return v.asString();
    case Kind::Any: return entryText(v);
  }
  return std::nullopt;
}

// The written form of a value of a kind.
std::string written(std::string_view text, Kind kind) {
  switch (kind) {
    case Kind::Cdata: return cdataRule(text);
    case Kind::Escaped: return strtoxml(text);
    default: return plainValue(text);
  }
}

// The saved values of one request, read from its six memo columns alone.
class Group {
 public:
  void restore(const std::string& memo) {
    if (!memo.empty()) names_.restoreGroup(memo);
  }
  const rt::Variable* find(std::string_view name) const { return names_.find(name); }
  const rt::Value* scalar(std::string_view name) const {
    const rt::Variable* v = find(name);
    return v && !v->isArray() ? &v->value : nullptr;
  }
  const rt::Array* list(std::string_view name) const {
    const rt::Variable* v = find(name);
    return v && v->isArray() ? v->array.get() : nullptr;
  }
  // The count a member's list is sized by: a number value, 0 when missing.
  size_t count(std::string_view name) const {
    const rt::Value* v = scalar(name);
    if (!v || !v->isNumeric() || v->isNull()) return 0;
    const double n = std::round(v->asNumber());
    return n > 0 ? static_cast<size_t>(std::min(n, 100000.0)) : 0;
  }
  // Whether the group holds a list of that name whose first entry has the type.
  bool holdsList(std::string_view name, rt::Type type) const {
    const rt::Array* a = list(name);
    if (!a || a->size() == 0) return false;
    const rt::Value& first = a->at(1);
    if (type == rt::Type::Text) return first.isText();
    if (type == rt::Type::Number) return first.isNumeric();
    return first.type() == type;
  }

 private:
  rt::Names names_;
};

// Writes the members of one value group.
class GroupWriter {
 public:
  GroupWriter(XmlText& out, const Group& group) : out_(out), group_(group) {}

  // A scalar member from the value of the same name (lower case).
  void scalar(std::string_view member, Kind kind, Fallback fallback) {
    scalarFrom(member, lower(member), kind, fallback);
  }
  void scalarFrom(std::string_view member, std::string_view name, Kind kind, Fallback fallback) {
    std::string text;
    const rt::Value* v = group_.scalar(name);
    std::optional<std::string> t = v ? kindText(*v, kind) : std::nullopt;
    if (t) text = written(*t, kind);
    else text = written(fallbackText(fallback), kind);
    out_.element(kMember, member, text);
  }
  // A list member of `entries` entries from the list of the same name (lower case).
  void list(std::string_view member, std::string_view item, size_t entries, Kind kind, Fallback fallback) {
    listFrom(member, lower(member), item, entries, kind, fallback);
  }
  void listFrom(std::string_view member, std::string_view name, std::string_view item, size_t entries, Kind kind,
                Fallback fallback) {
    const rt::Array* a = group_.list(name);
    // A single value saved where a list stands counts as a list of one.
    const rt::Value* single = a ? nullptr : group_.scalar(name);
    out_.open(kMember, member);
    for (size_t i = 1; i <= entries; ++i) {
      const rt::Value* v = a ? (i <= a->size() ? &a->at(i) : nullptr) : (i == 1 ? single : nullptr);
      std::optional<std::string> t = v ? kindText(*v, kind) : std::nullopt;
      out_.element(kMember + 1, item, written(t ? *t : fallbackText(fallback), kind));
    }
    out_.close(kMember, member);
  }
  static constexpr int kMember = 4;

 private:
  XmlText& out_;
  const Group& group_;
};

bool isCrossTab(const rt::Value& type) {
  std::string word = textSetting("lb_xtab");
  if (word.empty()) word = "Cross-Tab";
  return type.isText() && sameName(trimAll(type.asString()), trimAll(word));
}

// Data-item names that a request uses, in the order met.
struct RequestKeys {
  std::vector<std::string> names;
  void add(const rt::Value& v) {
    if (!v.isText()) return;
    std::string name = trimAll(v.asString());
    if (!name.empty()) names.push_back(name);
  }
  void addList(const rt::Array* a, size_t entries) {
    if (!a) return;
    for (size_t i = 1; i <= std::min(entries, a->size()); ++i) add(a->at(i));
  }
};

void writeFldvars(XmlText& out, const Group& g, bool crossTab, RequestKeys& keys) {
  GroupWriter w(out, g);
  const size_t cnt = g.count("fld_cnt");
  const size_t n = crossTab ? 3 : cnt;
  w.scalar("FLD_CNT", Kind::Number, Fallback::None);
  w.scalar("FLD_LBLALS", Kind::Text, Fallback::Blank);
  w.scalar("FLD_INDENT", Kind::Number, Fallback::Empty);
  w.scalar("FLD_AGTYPE", Kind::Text, Fallback::Blank);
  w.scalar("FLD_TOTWID", Kind::Number, Fallback::None);
  w.scalar("FLD_TOTWD2", Kind::Number, Fallback::None);
  w.scalar("FLD_XTOT", Kind::Number, Fallback::Empty);
  w.scalar("FLD_TOTROW", Kind::Number, Fallback::Empty);
  w.scalar("FLD_TOTCOL", Kind::Number, Fallback::Empty);
  w.list("FLD_NAME", "NAME", n, Kind::Text, Fallback::None);
  w.list("FLD_RPT", "RPT", n, Kind::Flag, Fallback::None);
  w.list("FLD_KEY", "KEY", n, Kind::Cdata, Fallback::None);
  keys.addList(g.list("fld_key"), n);
  w.list("fld_agop", "agop", n, Kind::Text, Fallback::Blank);
  if (crossTab) {
    w.list("fld_sampx", "sampx", 3, Kind::Text, Fallback::Blank);
    w.list("fld_sampy", "sampy", 3, Kind::Text, Fallback::Blank);
  }
  w.list("fld_line", "line", cnt, Kind::Number, Fallback::Empty);
  const std::pair<const char*, const char*> lists[] = {
      {"FLD_HDR1", "HDR"}, {"FLD_HDR2", "HDR"}, {"FLD_WID", "width"}, {"FLD_CUSCAL", "cuscal"}};
  for (const auto& [member, item] : lists) {
    const rt::Variable* v = g.find(lower(member));
    out.append(VarsToXML(member, v && v->isArray() ? v : nullptr, item, n));
  }
}

void writeFltvars(XmlText& out, const Group& g, RequestKeys& keys) {
  GroupWriter w(out, g);
  const size_t m = g.count("flt_cnt");
  w.scalar("flt_cnt", Kind::Number, Fallback::None);
  w.scalar("flt_distin", Kind::Flag, Fallback::Empty);
  w.scalar("flt_advaar", Kind::Flag, Fallback::Empty);
  w.scalar("flt_advadd", Kind::Flag, Fallback::Empty);
  w.scalar("flt_advdel", Kind::Flag, Fallback::Empty);
  w.scalar("flt_advspi", Kind::Text, Fallback::Blank);
  w.scalar("flt_advmsg", Kind::Text, Fallback::Blank);
  w.list("FLT_NOT", "NOT", m, Kind::Text, Fallback::None);
  w.list("flt_opr", "opr", m, Kind::Text, Fallback::None);
  w.list("FLT_KEY", "KEY", m, Kind::Cdata, Fallback::None);
  keys.addList(g.list("flt_key"), m);
  w.list("flt_val", "val", m, Kind::Any, Fallback::None);
  w.list("flt_vop", "vop", m, Kind::Text, Fallback::Blank);
  w.list("flt_mod", "mod", m, Kind::Text, Fallback::None);
  w.list("flt_rqd", "rqd", m, Kind::Flag, Fallback::None);
  w.list("flt_agop", "agop", m, Kind::Text, Fallback::Blank);
  w.list("flt_ask", "ask", m, Kind::Flag, Fallback::None);
  if (g.holdsList("flt_pmt", rt::Type::Logical)) w.list("flt_pmt", "pmt", m, Kind::Flag, Fallback::None);
  w.list("flt_dval", "dval", m, Kind::Any, Fallback::Blank);
}

void writeSrtvars(XmlText& out, const Group& g, bool crossTab, RequestKeys& keys) {
  GroupWriter w(out, g);
  const size_t cnt = g.count("srt_cnt");
  const size_t s = crossTab ? 2 : cnt;
  const rt::Array* avl = g.list("srt_avlkey");
  const size_t a = crossTab ? 2 : (avl ? avl->size() : 0);
  w.scalar("srt_cnt", Kind::Number, Fallback::None);
  w.scalar("srt_pckfrm", Kind::Number, Fallback::Empty);
  w.scalar("srt_avlcnt", Kind::Number, Fallback::Empty);
  // A cross-tab's sort levels are its first two columns.
  w.listFrom("srt_key", crossTab ? "fld_key" : "srt_key", "key", s, Kind::Cdata, Fallback::None);
  keys.addList(g.list(crossTab ? "fld_key" : "srt_key"), s);
  w.list("srt_avlkey", "avlkey", a, Kind::Cdata, Fallback::None);
  w.list("srt_avlago", "avlago", a, Kind::Text, Fallback::Blank);
  w.list("srt_ord", "ord", s, Kind::Text, Fallback::A);
  w.list("srt_grp", "grp", s, Kind::Flag, Fallback::Empty);
  w.list("srt_agop", "agop", s, Kind::Text, Fallback::Blank);
  w.listFrom("srt_name", crossTab ? "fld_name" : "srt_name", "name", s, Kind::Text, Fallback::None);
  w.list("srt_opt", "opt", crossTab ? 3 : cnt + 1, Kind::Text, Fallback::Blank);
}

void writeCalvars(XmlText& out, const Group& g, RequestKeys& keys) {
  GroupWriter w(out, g);
  const size_t c = g.count("cal_cnt");
  w.scalar("cal_cnt", Kind::Number, Fallback::None);
  w.scalar("cal_formcn", Kind::Number, Fallback::One);
  // The formula count as written at position 2.
  const rt::Value* fv = g.scalar("cal_formcn");
  const size_t f = fv && fv->isNumeric() && !fv->isNull() ? g.count("cal_formcn") : 1;
  w.scalar("cal_pckfrm", Kind::Number, Fallback::One);
  w.scalar("cal_addto", Kind::Number, Fallback::One);
  w.scalar("cal_any", Kind::Text, Fallback::Blank);
  w.scalar("cal_opt", Kind::Number, Fallback::One);
  w.list("cal_key", "key", c, Kind::Cdata, Fallback::None);
  keys.addList(g.list("cal_key"), c);
  w.list("cal_cagop", "cagop", c, Kind::Text, Fallback::None);
  // An empty weighting entry is written as empty text.
  {
    const rt::Array* a = g.list("cal_weight");
    out.open(GroupWriter::kMember, "cal_weight");
    for (size_t i = 1; i <= c; ++i) {
      std::string t = a && i <= a->size() ? entryText(a->at(i)) : std::string();
      if (trimAll(t).empty()) t.clear();
      out.element(GroupWriter::kMember + 1, "weight", plainValue(t));
    }
    out.close(GroupWriter::kMember, "cal_weight");
  }
  w.list("cal_ord", "ord", c, Kind::Text, Fallback::Blank);
  w.list("cal_name", "name", c, Kind::Text, Fallback::Blank);
  if (f == 0) {
    out.open(GroupWriter::kMember, "cal_form");
    out.element(GroupWriter::kMember + 1, "form", "");
    out.close(GroupWriter::kMember, "cal_form");
  } else {
    w.list("cal_form", "form", f, Kind::Cdata, Fallback::Blank);
  }
  // The line counts belong to the format rows: one for each of them, so that a reader gets every
  // row's count back (the grand totals' row at the end of the format rows among them).
  w.list("cal_lines", "lines", f == 0 ? c : f, Kind::Number, Fallback::Empty);
  w.list("cal_fagop", "fagop", c, Kind::Text, Fallback::Blank);
}

void writeJoins(XmlText& out, const Group& g) {
  GroupWriter w(out, g);
  if (!g.scalar("join_count")) {
    out.element(GroupWriter::kMember, "join_count", "0");
    return;
  }
  const size_t j = g.count("join_count");
  w.scalar("join_count", Kind::Number, Fallback::None);
  w.list("join_cond", "cond", j, Kind::Escaped, Fallback::None);
  w.list("join_where", "where", j, Kind::Escaped, Fallback::None);
  // The level is a number, escaped like the rest of the list.
  {
    const rt::Array* a = g.list("join_level");
    out.open(GroupWriter::kMember, "join_level");
    for (size_t i = 1; i <= j; ++i)
      out.element(GroupWriter::kMember + 1, "level", strtoxml(a && i <= a->size() ? entryText(a->at(i)) : ""));
    out.close(GroupWriter::kMember, "join_level");
  }
  struct Optional {
    const char* member;
    const char* item;
    rt::Type type;
    Kind kind;
  };
  static constexpr Optional optional[] = {
      {"join_a1", "a1", rt::Type::Text, Kind::Escaped},         {"join_a2", "a2", rt::Type::Text, Kind::Escaped},
      {"join_f1", "f1", rt::Type::Text, Kind::Text},            {"join_f2", "f2", rt::Type::Text, Kind::Text},
      {"join_akey1", "akey1", rt::Type::Text, Kind::Text},      {"join_akey2", "akey2", rt::Type::Text, Kind::Text},
      {"join_sibord", "sibord", rt::Type::Number, Kind::Number}, {"join_a1oj", "a1oj", rt::Type::Logical, Kind::Flag},
      {"join_a2oj", "a2oj", rt::Type::Logical, Kind::Flag},     {"join_opernd", "opernd", rt::Type::Text, Kind::Text},
      {"join_concat", "concat", rt::Type::Text, Kind::Text},
  };
  for (const Optional& o : optional)
    if (g.holdsList(o.member, o.type)) w.list(o.member, o.item, j, o.kind, Fallback::Empty);
  w.list("join_tlevel", "tlevel", j, Kind::Number, Fallback::Empty);
}

// Every member of the column's group that the group holds, whole, after the positional ones
// (exchangefile.h): the names come from the description of the groups.
void writeMembers(XmlText& out, const Group& g, std::string_view column) {
  const model::RequestGroup* family = nullptr;
  for (const model::RequestGroup& rg : model::requestGroups())
    if (sameName(rg.field, column)) family = &rg;
  if (!family) return;
  const std::string prefix = upper(family->family);
  const int depth = GroupWriter::kMember;
  out.open(depth, kGroupMembers);
  for (const model::GroupName& n : model::groupNames()) {
    if (upper(n.name).rfind(prefix, 0) != 0) continue;
    const rt::Variable* v = g.find(n.name);
    if (!v) continue;
    if (!v->isArray()) {
      const MemberText t = memberText(v->value);
      out.element(depth + 1, n.name, t.content, t.attributes.substr(1));
      continue;
    }
    const rt::Array& a = *v->array;
    out.line(depth + 1, "<" + std::string(n.name) + " rows=\"" + std::to_string(a.rows()) + "\" cols=\"" +
                            std::to_string(a.cols()) + "\">");
    for (const rt::Value& item : a.items()) {
      const MemberText t = memberText(item);
      out.element(depth + 2, kGroupEntry, t.content, t.attributes.substr(1));
    }
    out.close(depth + 1, n.name);
  }
  out.close(depth, kGroupMembers);
}

void writeGrpvars(XmlText& out, const Group& g) {
  GroupWriter w(out, g);
  w.scalarFrom("grp_cnt", "grp_count", Kind::Number, Fallback::None);
  w.list("grp_key", "key", g.count("grp_count"), Kind::Text, Fallback::None);
}

// ---- records ---------------------------------------------------------------------------------------

// The five description lines of a FIELD and its opening; the value follows.
void fieldHead(XmlText& out, int depth, const rt::FieldDef& f, bool upperName) {
  out.open(depth, kField);
  out.element(depth + 1, kFldName, upperName ? upper(f.name) : lower(f.name));
  out.element(depth + 1, kDataType, std::string(1, f.type));
  out.element(depth + 1, kDataWidth, std::to_string(f.width));
  out.element(depth + 1, kDataDecimals, std::to_string(f.decimals));
}

// A FIELD whose value follows the column value rules and the CDATA rule.
void plainField(XmlText& out, int depth, const rt::FieldDef& f, const rt::Value& v, bool upperName,
                bool ltMark = false) {
  fieldHead(out, depth, f, upperName);
  std::string text = columnText(v, f);
  if (ltMark && text != kEmptyValue) text = ltToMark(text);
  const bool memo = f.type == 'M' || f.type == 'G' || f.type == 'W' || v.type() == rt::Type::Memo ||
                    v.type() == rt::Type::Blob;
  // Bytes XML cannot carry (control bytes, a binary memo) travel in base64 and read back the same.
  if (memo && text != kEmptyValue && needsBase64(text))
    out.element(depth + 1, kFldValue, rt::base64(text),
                std::string(kEncodingAttribute) + "=\"" + std::string(kBase64) + "\"");
  else
    out.element(depth + 1, kFldValue, cdataRule(text));
  out.close(depth, kField);
}

// A FIELD whose value is written as given (already in its written form).
void givenField(XmlText& out, int depth, const rt::FieldDef& f, const std::string& value, bool upperName) {
  fieldHead(out, depth, f, upperName);
  out.element(depth + 1, kFldValue, value);
  out.close(depth, kField);
}

void showProgress(const std::string& text) {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return;
  rt::WaitRequest request;
  request.text = text;
  request.wait = false;
  run.host().waitWindow(request);
}

// The folder name a request's folder key selects in the application object's Groups.
std::optional<std::string> folderName(const std::string& key) {
  rt::Runtime& run = rt::current();
  rt::ObjectRef app;
  rt::Value v;
  if (run.hasHost() && run.host().screen().getProperty("oVX", v) && v.type() == rt::Type::Object) app = v.asObject();
  if (!app) {
    const rt::Variable* lo = run.names().find("loVX");
    if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object) app = lo->value.asObject();
  }
  rt::Value groups;
  if (!app || !app->getProperty("Groups", groups) || groups.type() != rt::Type::Object || !groups.asObject())
    return std::nullopt;
  rt::Value item;
  if (!groups.asObject()->callMethod("items", {rt::Value::text(key)}, item) || item.type() != rt::Type::Object ||
      item.isNull() || !item.asObject())
    return std::nullopt;
  rt::Value name;
  if (!item.asObject()->getProperty("GroupName", name) || !name.isText()) return std::nullopt;
  return name.asString();
}

struct UsedItem {
  std::string name;     // as met, trimmed
  std::string request;  // the first exported request that uses it, its whole trimmed name
};
struct UsedLayout {
  std::string file;     // trimmed
  std::string request;  // the whole trimmed name
};

class ExportWriter {
 public:
  ExportWriter(const cRqstExport& exporter, XmlText& out) : exp_(exporter), out_(out) {}

  void request(rt::WorkArea& rq) {
    const rt::Table& t = rq.table();
    const std::string name = trimRight(rq.get("rq_name").asString());
    const std::string shortName = trimAll(name);
    Group group;
    for (std::string_view c : kValueGroupColumns) {
      const int at = t.fieldIndex(c);
      if (at < 0) continue;
      rt::Value memo = rq.get(at);
      if (memo.isText()) group.restore(memo.asString());
    }
    const int typeAt = t.fieldIndex("rq_reqtype");
    const bool crossTab = typeAt >= 0 && isCrossTab(rq.get(typeAt));
    RequestKeys keys;

    out_.open(1, kRequestRecord);
    for (int i = 0; i < t.fieldCount(); ++i) {
      const rt::FieldDef& f = t.fields()[static_cast<size_t>(i)];
      const std::string col = lower(f.name);
      const rt::Value v = rq.get(i);
      out_.where = "request " + trimAll(name) + ", column " + col;
      if (col == "rq_name") showProgress("Exporting Request " + trimAll(name) + " Field: " + std::to_string(i + 1));
      if (isValueGroupColumn(col)) {
        fieldHead(out_, 2, f, false);
        out_.open(3, kFldValue);
        if (col == "rq_fldvars") writeFldvars(out_, group, crossTab, keys);
        else if (col == "rq_fltvars") writeFltvars(out_, group, keys);
        else if (col == "rq_srtvars") writeSrtvars(out_, group, crossTab, keys);
        else if (col == "rq_calvars") writeCalvars(out_, group, keys);
        else if (col == "rq_joins") writeJoins(out_, group);
        else writeGrpvars(out_, group);
        writeMembers(out_, group, col);
        out_.close(3, kFldValue);
        out_.close(2, kField);
      } else if (col == "out_frx") {
        std::string frx = v.isText() ? fitted(v.asString(), static_cast<size_t>(f.width)) : std::string();
        if (f.type == 'M' && v.isText()) frx = v.asString();
        givenField(out_, 2, f, plainValue(frx), false);
        if (v.isText() && !trimAll(v.asString()).empty()) layouts_.push_back({trimAll(v.asString()), shortName});
      } else if (col == "out_wtag" || col == "out_wtag2") {
        givenField(out_, 2, f, " ", false);
      } else if (col == "rq_group") {
        std::string folder;
        if (exp_.IncludeFolder) {
          const std::string key = v.isText() ? trimAll(v.asString()) : std::string();
          std::optional<std::string> found = key.empty() ? std::nullopt : folderName(key);
          folder = found ? *found : std::string(kEmptyValue);
        }
        givenField(out_, 2, f, plainValue(folder), false);
      } else if (col == "rq_msgpwd") {
        givenField(out_, 2, f, std::string(kEmptyValue), false);  // the password never travels
      } else {
        plainField(out_, 2, f, v, false);
      }
    }
    out_.close(1, kRequestRecord);

    for (const std::string& key : keys.names) {
      bool known = false;
      for (const UsedItem& u : items_)
        if (sameName(u.name, key)) known = true;
      if (!known) items_.push_back({key, shortName});
    }
  }

  void dataItems() {
    rt::WorkArea* di = session().find(kItemAlias);
    if (!di || !di->used()) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const UsedItem& a, const UsedItem& b) { return upper(a.name) < upper(b.name); });
    // The dictionary by upper-cased name: the first row of each name.
    std::map<std::string, uint32_t> byName;
    rt::Table& t = di->table();
    const int nameAt = t.fieldIndex("rdi_name");
    if (nameAt < 0) return;
    const uint32_t former = di->recno();
    const uint32_t count = t.recordCount();
    for (uint32_t r = 1; r <= count; ++r) {
      di->goTo(r);
      if (di->deleted()) continue;
      rt::Value n = di->get(nameAt);
      if (n.isText()) byName.emplace(upper(trimAll(n.asString())), r);
    }
    for (const UsedItem& u : items_) {
      auto hit = byName.find(upper(u.name));
      if (hit == byName.end()) {  // a key that is no data item of the dictionary
        // The grand-total row of the calculations names no data item: nothing of it is left out.
        if (!sameName(u.name, model::kGrandTotals)) omitted_.push_back("data item " + u.name + " (not in the dictionary)");
        continue;
      }
      di->goTo(hit->second);
      out_.open(1, kDataItemRecord);
      out_.element(2, kRqName, plainValue(u.request));
      for (int i = 0; i < t.fieldCount(); ++i) {
        const rt::FieldDef& f = t.fields()[static_cast<size_t>(i)];
        if (i == nameAt)
          showProgress("Exporting Data Item " + trimAll(u.name) + " Field: " + std::to_string(i + 1));
        out_.where = "data item " + u.name + ", column " + lower(f.name);
        plainField(out_, 2, f, di->get(i), false, isLtColumn(f.name));
      }
      out_.close(1, kDataItemRecord);
    }
    if (former >= 1 && former <= count) di->goTo(former);
    else if (count > 0) di->goBottom(), di->skip();
  }

  void layouts() {
    std::string folder = textSetting("pf_frxdir");
    folder = trimAll(folder);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    for (const UsedLayout& l : layouts_) {
      // Only a plain file name inside the layout folder is read, as only such a name is ever written.
      if (!safeLayoutName(l.file)) {
        omitted_.push_back("layout " + l.file + " (not a plain file name)");
        continue;
      }
      std::string path = rt::resolveFileCase(folder + l.file);
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) {
        omitted_.push_back("layout " + l.file + " (not found)");
        continue;
      }
      // The layout is read whole first, so an unreadable one leaves nothing half written.
      XmlText part = out_.sibling();
      try {
        layout(part, path, l);
      } catch (const rt::Error& e) {  // a file that is no table, or one another holds
        omitted_.push_back("layout " + l.file + " (" + e.message() + ")");
        continue;
      }
      out_.append(part.bytes());
    }
  }

  void layout(XmlText& out, const std::string& path, const UsedLayout& l) {
    {
      KeepSelected keep;
      rt::UseOptions o;
      o.alias = freeAlias("VXEXPFRX");
      o.readOnly = true;
      o.again = true;
      o.area = 0;
      rt::WorkArea& a = session().use(path, o);
      const int area = a.number();
      try {
        rt::Table& t = a.table();
        out.open(1, kFrx);
        out.element(2, kRqName, plainValue(l.request));
        out.element(2, kOutFrx, plainValue(fitted(l.file, 50)));
        const uint32_t count = t.recordCount();
        for (uint32_t r = 1; r <= count; ++r) {
          a.goTo(r);
          if (a.deleted()) continue;
          showProgress("Exporting Report Layout " + l.file + " Field: " + std::to_string(r));
          out.open(2, kLayoutRecord);
          for (int i = 0; i < t.fieldCount(); ++i) {
            const rt::FieldDef& f = t.fields()[static_cast<size_t>(i)];
            const std::string col = upper(f.name);
            if (r == 1 && (col == "TAG" || col == "TAG2")) givenField(out, 3, f, " ", true);
            else plainField(out, 3, f, a.get(i), true);
          }
          out.close(2, kLayoutRecord);
        }
        out.close(1, kFrx);
      } catch (...) {
        session().close(area);
        throw;
      }
      session().close(area);
    }
  }

  void joins() {
    std::string file = trimAll(textSetting("pf_joinfl"));
    if (file.empty()) return;
    KeepSelected keep;
    rt::UseOptions o;
    o.alias = freeAlias("VXEXPJOIN");
    o.again = true;
    o.area = 0;
    rt::WorkArea& a = session().use(rt::resolveFileCase(file, ".dbf"), o);
    const int area = a.number();
    try {
      rt::Table& t = a.table();
      const uint32_t count = t.recordCount();
      for (uint32_t r = 1; r <= count; ++r) {
        a.goTo(r);
        if (a.deleted()) continue;  // a deleted row would come back in the importing installation
        out_.open(1, kJoinRecord);
        for (int i = 0; i < t.fieldCount(); ++i) plainField(out_, 2, t.fields()[static_cast<size_t>(i)], a.get(i), true);
        out_.close(1, kJoinRecord);
      }
    } catch (...) {
      session().close(area);
      throw;
    }
    session().close(area);
  }

 private:
  const cRqstExport& exp_;
  XmlText& out_;
  std::vector<UsedItem> items_;
  std::vector<UsedLayout> layouts_;

 public:
  // What was left out: data items missing from the dictionary, layouts missing, unreadable or refused.
  std::vector<std::string> omitted_;
};

// The list under RQSTOUT when it is the exporter's own (it has the column rq_exp).
rt::WorkArea* ownList() {
  rt::WorkArea* a = session().find(kListAlias);
  if (!a || !a->used()) return nullptr;
  return a->table().fieldIndex("rq_exp") >= 0 ? a : nullptr;
}

std::string tempFolder() {
  std::string dir = trimAll(textSetting("vx_tempdir"));
  if (dir.empty()) {
    std::error_code ec;
    dir = fs::temp_directory_path(ec).string();
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string VarsToXML(std::string_view member, const rt::Variable* list, std::string_view itemTag, size_t entries) {
  XmlText out;
  out.open(GroupWriter::kMember, upper(member));
  for (size_t i = 1; i <= entries; ++i) {
    std::string text;
    if (list && list->isArray() && i <= list->array->size()) text = entryText(list->array->at(i));
    out.element(GroupWriter::kMember + 1, itemTag, plainValue(text));
  }
  out.close(GroupWriter::kMember, upper(member));
  return out.bytes();
}

cRqstExport::cRqstExport() : alive_(rt::current().get<ExportLife>().alive) {
  Init();
}

cRqstExport::~cRqstExport() {
  if (!*alive_) {  // the run's sessions are gone; the list's folder is not
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
    return;
  }
  try {
    Destroy();
  } catch (...) {
  }
}

void cRqstExport::Init() {
  KeepSelected keep;
  if (rt::WorkArea* a = session().find(kListAlias)) session().close(a->number());
  // "X" and the last seven characters of a name unique to the run.
  const rt::Value unique = rt::Expr::compile("SYS(3)").eval();
  const std::string u = unique.isText() ? unique.asString() : std::string("0000000");
  // The list lives in a folder only this process may enter (mkdtemp makes it with mode 0700).
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec)) {
    std::string pattern = tempFolder() + "kvexport-XXXXXX";
    if (!mkdtemp(pattern.data())) throw rt::Error::withMessage(kProgramError, "The export list cannot be made in " + tempFolder());
    folder_ = pattern + "/";
  }
  listFile_ = folder_ + "X" + u.substr(u.size() > 7 ? u.size() - 7 : 0) + ".DBF";
  std::vector<rt::FieldDef> fields(5);
  const auto def = [&](size_t i, const char* name, char type, int width) {
    fields[i].name = name;
    fields[i].type = type;
    fields[i].width = width;
  };
  def(0, "RQ_NAME", 'C', 15);
  def(1, "RQ_DESC", 'C', 75);
  def(2, "RQ_DATE", 'D', 8);
  def(3, "RQ_USER", 'C', 10);
  def(4, "RQ_EXP", 'C', 12);
  rt::WorkArea& made = session().createTable(listFile_, fields);
  session().close(made.number());
  rt::UseOptions o;
  o.alias = kListAlias;
  o.exclusive = true;
  o.area = 0;
  rt::WorkArea& list = session().use(listFile_, o);
  rt::IndexOnOptions io;
  io.tag = "rq_name";
  rt::indexOn(list, "UPPER(rq_name)", io);
}

void cRqstExport::Destroy() {
  if (rt::WorkArea* a = session().find(kListAlias)) session().close(a->number());
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

void cRqstExport::AddRequest(const std::string& name, const std::string& exportMark) {
  const std::string mark = trimAll(exportMark).empty() ? std::string("NEW") : exportMark;
  if (!ownList()) Init();
  rt::WorkArea* rq = session().find(kRequestAlias);
  if (!rq || !rq->used()) throw rt::Error::withMessage(kProgramError, "Request File Not Open");
  rt::Table& t = rq->table();
  const uint32_t former = rq->recno();
  const bool formerEof = rq->eof();
  std::optional<uint32_t> found;
  const uint32_t count = t.recordCount();
  for (uint32_t r = 1; r <= count && !found; ++r) {
    rq->goTo(r);
    if (rq->deleted()) continue;
    const rt::Value n = rq->get("rq_name");
    if (n.isText() && sameName(n.asString(), name)) found = r;
  }
  struct Row {
    rt::Value name, desc, date, user;
  } row;
  if (found) {
    row = {rq->get("rq_name"), rq->get("rq_desc"), rq->get("rq_date"), rq->get("rq_user")};
  }
  if (former >= 1 && former <= count && !formerEof) rq->goTo(former);
  else if (count > 0) rq->goBottom(), rq->skip();
  if (!found) throw rt::Error::withMessage(kProgramError, "Request " + name + " not found");

  rt::WorkArea& list = *ownList();
  const uint32_t rows = list.table().recordCount();
  for (uint32_t r = 1; r <= rows; ++r) {
    list.goTo(r);
    if (list.deleted()) continue;
    if (sameName(list.get("rq_name").asString(), row.name.asString())) return;
  }
  list.appendBlank();
  list.replace("rq_name", row.name);
  if (row.desc.isText()) list.replace("rq_desc", row.desc);
  if (row.date.type() == rt::Type::Date) list.replace("rq_date", row.date);
  if (row.user.isText()) list.replace("rq_user", rt::Value::text(fitted(trimRight(row.user.asString()), 10)));
  list.replace("rq_exp", rt::Value::text(mark));
}

void cRqstExport::RemRequest(const std::string& name) {
  if (trimAll(name).empty()) return;
  rt::WorkArea* list = session().find(kListAlias);
  if (!list || !list->used()) return;
  const uint32_t rows = list->table().recordCount();
  for (uint32_t r = 1; r <= rows; ++r) {
    list->goTo(r);
    if (!list->deleted() && sameName(list->get("rq_name").asString(), name)) list->deleteRecord();
  }
}

bool cRqstExport::RunExport() {
  rt::Runtime& run = rt::current();
  // 1. The file: asked for in the output folder when none is set.
  if (trimAll(cExpFile).empty()) {
    const rt::Value own = setting("lg_ovrpath");
    std::string folder = own.type() == rt::Type::Logical && own.asLogical() ? textSetting("lg_outdir")
                                                                              : textSetting("pf_outdir");
    const rt::Ymd today = rt::ymdFromJulian(rt::julianOf(run.clock().now()));
    char proposed[32];
    std::snprintf(proposed, sizeof proposed, "rq%02d%02d%02d.vxx", today.year % 100, today.month, today.day);
    rt::FileRequest request;
    request.title = "Req. File";
    request.folder = trimAll(folder);
    request.fileName = proposed;
    request.extensions = {std::string(kExtension)};
    std::optional<std::string> chosen = run.hasHost() ? run.host().putFile(request) : std::nullopt;
    if (!chosen || trimAll(*chosen).empty()) return false;
    cExpFile = *chosen;
  }

  // 2. The listed requests: the rows marked "NEW" of the exporter's list, or every row of the importer's.
  rt::WorkArea* list = session().find(kListAlias);
  rt::WorkArea* rq = session().find(kRequestAlias);
  std::vector<std::string> wanted;
  if (list && list->used()) {
    const bool own = list->table().fieldIndex("rq_exp") >= 0;
    const uint32_t former = list->recno();
    const uint32_t rows = list->table().recordCount();
    for (uint32_t r = 1; r <= rows; ++r) {
      list->goTo(r);
      if (list->deleted()) continue;
      if (own && upper(trimAll(list->get("rq_exp").asString())) != "NEW") continue;
      const rt::Value n = list->get("rq_name");
      if (n.isText()) wanted.push_back(upper(trimRight(n.asString())));
    }
    if (former >= 1 && former <= rows) list->goTo(former);
  }
  std::vector<std::pair<std::string, uint32_t>> selected;  // upper-cased name, record
  if (rq && rq->used() && !wanted.empty()) {
    const uint32_t count = rq->table().recordCount();
    const uint32_t former = rq->recno();
    const bool formerEof = rq->eof();
    for (uint32_t r = 1; r <= count; ++r) {
      rq->goTo(r);
      if (rq->deleted()) continue;
      const rt::Value n = rq->get("rq_name");
      if (!n.isText()) continue;
      const std::string key = upper(trimRight(n.asString()));
      if (std::find(wanted.begin(), wanted.end(), key) != wanted.end()) selected.emplace_back(key, r);
    }
    if (former >= 1 && former <= count && !formerEof) rq->goTo(former);
  }
  if (selected.empty()) {
    if (run.hasHost()) {
      rt::MessageRequest m;
      m.text = "You must select at least one Request to Export";
      m.title = "Warning";
      m.buttons = rt::Buttons::Ok;
      run.host().messageBox(m);
    }
    return false;
  }
  // 3. In order of the upper-cased name.
  std::stable_sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // 4. The path; the encoding setting made when missing (empty: the current code page). The file keeps the
  // letter case of the chosen name: on a file system that tells cases apart, the caller (which mails and
  // copies the file) finds it only there.
  const fs::path target(trimAll(cExpFile));
  rt::Names& names = run.names();
  if (!names.exists("pg_exportencoding")) {
    names.declarePublic("pg_exportencoding");
    names.assign("pg_exportencoding", rt::Value::text(""));
  }
  auto refuse = [&](const std::string& why) {
    if (run.hasHost()) {
      run.host().clearWait();
      rt::MessageRequest m;
      m.text = "The export file " + target.string() + " was not written: " + why;
      m.title = "Export";
      m.buttons = rt::Buttons::Ok;
      m.icon = rt::Icon::Stop;
      run.host().messageBox(m);
    }
    return false;
  };
  const FileEncoder encoder(exportEncoding());
  if (!encoder.known()) return refuse("the encoding " + encoder.name() + " is not known.");

  // 5.-10. The whole text.
  XmlText out(&encoder);
  out.line(0, declarationLine(encoder.name()));
  const std::string root = rootElementName(target.string());
  out.line(0, "<" + root + ">");
  ExportWriter writer(*this, out);
  try {
    const uint32_t former = rq->recno();
    const bool formerEof = rq->eof();
    for (const auto& [key, record] : selected) {
      rq->goTo(record);
      writer.request(*rq);
    }
    if (former >= 1 && former <= rq->table().recordCount() && !formerEof) rq->goTo(former);
    if (IncludeDataitems) writer.dataItems();
    if (IncludeLayouts) writer.layouts();
    out.where.clear();
    if (IncludeJoins) writer.joins();
  } catch (const CannotEncode& e) {
    return refuse(e.what());
  }
  out.line(0, "</" + root + ">");

  // 11. Written beside the target and renamed over it once every byte is on the disk; a file of the name
  // in another letter case goes only then.
  try {
    rt::BesideFile file(target);
    file.write(out.bytes());
    file.commit();
  } catch (const rt::Error& e) {
    return refuse(e.message());
  }
  std::error_code ec;
  if (const std::string other = rt::resolveFileCase(target.string()); other != target.string()) fs::remove(other, ec);
  if (run.hasHost()) run.host().clearWait();

  // 12. The list emptied and the file forgotten.
  if (list && list->used()) {
    const uint32_t rows = list->table().recordCount();
    for (uint32_t r = 1; r <= rows; ++r) {
      list->goTo(r);
      if (!list->deleted()) list->deleteRecord();
    }
  }
  cExpFile.clear();
  // What was left out is said once; the export itself succeeded.
  if (!writer.omitted_.empty() && run.hasHost()) {
    std::string text = "These were left out of the export:";
    for (const std::string& o : writer.omitted_) text += "\n" + o;
    rt::MessageRequest m;
    m.text = text;
    m.title = "Warning";
    m.buttons = rt::Buttons::Ok;
    run.host().messageBox(m);
  }
  return true;
}

bool cRqstExport::getProperty(std::string_view name, rt::Value& out) const {
  if (model::isName(name, "cExpFile")) out = rt::Value::text(cExpFile);
  else if (model::isName(name, "IncludeDataitems")) out = rt::Value::logical(IncludeDataitems);
  else if (model::isName(name, "IncludeLayouts")) out = rt::Value::logical(IncludeLayouts);
  else if (model::isName(name, "IncludeJoins")) out = rt::Value::logical(IncludeJoins);
  else if (model::isName(name, "IncludeFolder")) out = rt::Value::logical(IncludeFolder);
  else return DynamicObject::getProperty(name, out);
  return true;
}

bool cRqstExport::setProperty(std::string_view name, const rt::Value& v) {
  const auto flag = [&](bool& target) {
    if (v.type() != rt::Type::Logical) throw rt::Error(rt::err::DataTypeMismatch);
    target = v.asLogical();
    return true;
  };
  if (model::isName(name, "cExpFile")) {
    if (!v.isText()) throw rt::Error(rt::err::DataTypeMismatch);
    cExpFile = v.asString();
    return true;
  }
  if (model::isName(name, "IncludeDataitems")) return flag(IncludeDataitems);
  if (model::isName(name, "IncludeLayouts")) return flag(IncludeLayouts);
  if (model::isName(name, "IncludeJoins")) return flag(IncludeJoins);
  if (model::isName(name, "IncludeFolder")) return flag(IncludeFolder);
  return DynamicObject::setProperty(name, v);
}

bool cRqstExport::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  // An error of the exporter goes to the program's error handler, as one raised by a program line would.
  const auto guarded = [&](const char* routine, const auto& call) {
    try {
      call();
    } catch (const rt::Error& e) {
      shell::vxerroru(e.number(), e.message(), routine, 0);
    }
    result = rt::Value::logical(true);
    return true;
  };
  if (model::isName(name, "AddRequest"))
    return guarded("ADDREQUEST", [&] { AddRequest(model::textArg(args, 0), model::textArg(args, 1)); });
  if (model::isName(name, "RunExport")) {
    bool written = false;
    guarded("RUNEXPORT", [&] { written = RunExport(); });
    result = rt::Value::logical(written);
    return true;
  }
  if (model::isName(name, "RemRequest")) {
    RemRequest(model::textArg(args, 0));
    result = rt::Value::logical(true);
    return true;
  }
  if (model::isName(name, "Init")) {
    Init();
    result = rt::Value::logical(true);
    return true;
  }
  if (model::isName(name, "Destroy")) {
    Destroy();
    result = rt::Value::logical(true);
    return true;
  }
  if (model::isName(name, "VarsToXML")) {
    // (member name, list name, item tag): the list is the visible array of that name.
    const std::string listName = model::textArg(args, 1);
    const rt::Variable* list = listName.empty() ? nullptr : rt::current().names().find(listName);
    const rt::Value cnt = setting("fld_cnt");
    const rt::Value type = setting("rq_reqtype");
    size_t entries = cnt.isNumeric() && cnt.asNumber() > 0 ? static_cast<size_t>(std::round(cnt.asNumber())) : 0;
    if (isCrossTab(type)) entries = 3;
    result = rt::Value::text(decodeFileText(VarsToXML(model::textArg(args, 0), list, model::textArg(args, 2), entries)));
    return true;
  }
  return DynamicObject::callMethod(name, args, result);
}

}  // namespace exchange
