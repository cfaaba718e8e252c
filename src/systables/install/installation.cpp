#include "systables/install/installation.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "runtime/besidefile.h"
#include "systables/install/csv.h"

namespace systables::install {
namespace {

using rt::Value;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The installation keeps folder names with "/" whatever a source writes.
std::string portable(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string text(const TableData& t, const Row& r, std::string_view field) {
  return t.get(r, field).asString();
}

void addMessages(TableData& t, const CsvTable& csv) {
  // As the message service adds a row for a key it does not know: yes/no questions answer with a logical
  // and show the question mark; every row closes by itself after the run's time-out.
  for (size_t i = 0; i < csv.size(); ++i) {
    Row& r = t.addRow();
    std::string fn = csv.at(i, "cfunction");
    bool yesNo = fn.rfind("YN", 0) == 0 && fn.rfind("YNC", 0) != 0;
    t.set(r, "ckey", Value::text(csv.at(i, "ckey")));
    t.set(r, "cfunction", Value::text(fn));
    t.set(r, "coriginal", Value::memo(csv.at(i, "coriginal")));
    t.set(r, "ctimeout", Value::text("vx_timeout"));
    t.set(r, "cscheme", Value::text("Dialog"));
    t.set(r, "cguivisual", Value::text(yesNo ? "qmark.bmp" : csv.at(i, "cguivisual")));
    t.set(r, "crettype", Value::text(yesNo ? "L" : ""));
  }
}

void addPreferenceSet(TableData& t, const CsvTable& csv) {
  Row& r = t.addRow();
  for (size_t i = 0; i < csv.size(); ++i) {
    const std::string& name = csv.at(i, "field");
    int f = t.field(name);
    if (f < 0) throw std::runtime_error(csv.source() + ": VXPREFER has no field " + name);
    t.set(r, name, valueFromText(t.fields[static_cast<size_t>(f)], csv.at(i, "value")));
  }
}

void addAdministrator(TableData& t, const std::string& hash) {
  Row& r = t.addRow();
  for (const FieldSpec& f : t.fields)
    if (f.type == 'L') t.set(r, f.name, Value::logical(true));
  // An administrator who also designs requests: the logon opens the request manager, not only utilities.
  t.set(r, "lg_userid", Value::text("ADMIN"));
  t.set(r, "lg_passwrd", Value::text(hash));
  for (const char* off : {"lg_runtime", "lg_passthr", "lg_ovrpriv", "lg_ovrprn", "lg_ovrpath"})
    t.set(r, off, Value::logical(false));
  // The request manager opens with the folder tree, the description bars and the details of the list.
  t.set(r, "lg_reqtree", Value::memo(".T."));
  for (const char* on : {"lg_dbar", "lg_btnstyl", "lg_cappos"}) t.set(r, on, Value::number(1));
  t.set(r, "lg_lstview", Value::number(3));
}

void addDataItems(TableData& t, const CsvTable& csv) {
  size_t first = t.rows.size();
  appendCsvRows(t, csv);
  for (size_t i = first; i < t.rows.size(); ++i) {
    Row& r = t.rows[i];
    std::string a1 = trimmed(text(t, r, "rdi_alias1")), a2 = trimmed(text(t, r, "rdi_alias2"));
    const Value& expr = t.get(r, "rdi_rptexp");
    std::string type = text(t, r, "rdi_fldtyp");
    t.set(r, "iid", Value::number(static_cast<double>(i + 1)));
    t.set(r, "rdi_sysusr", Value::text("S"));
    t.set(r, "rdi_file1", Value::memo(a1 + ".DBF"));
    t.set(r, "rdi_file2", Value::memo(a2.empty() ? "" : a2 + ".DBF"));
    t.set(r, "rdi_datwid", t.get(r, "rdi_rptwid"));
    t.set(r, "rdi_whrexp", expr);
    t.set(r, "rdi_srtexp", expr);
    t.set(r, "rdi_srttyp", Value::text(type));
    t.set(r, "rdi_srtwid", t.get(r, "rdi_rptwid"));
    t.set(r, "rdi_xtaxis", Value::logical(type == "C" || type == "D" || type == "L"));
    // An axis item shows its first values as samples in the designer's cross-tab band.
    t.set(r, "rdi_xtsamp", Value::logical(type == "C" || type == "D" || type == "L"));
    t.set(r, "rdi_xtcalc", Value::logical(type == "N"));
    // What a generated layout prints: the result field, headings aligned as the values are.
    if (trimmed(t.get(r, "rdi_frxexp").asString()).empty()) t.set(r, "rdi_frxexp", Value::memo(trimmed(text(t, r, "rdi_fldnam"))));
    if (trimmed(text(t, r, "rdi_hdjust")).empty()) t.set(r, "rdi_hdjust", Value::text(type == "N" ? "R" : "L"));
    // Flags are lines, each ended by a carriage return and line feed.
    if (std::string flags = t.get(r, "ivc_misc1").asString(); !flags.empty() && !flags.ends_with("\r\n"))
      t.set(r, "ivc_misc1", Value::memo(flags + "\r\n"));
  }
}

void addRelationships(TableData& t, const CsvTable& csv) {
  size_t first = t.rows.size();
  appendCsvRows(t, csv);
  for (size_t i = first; i < t.rows.size(); ++i) {
    Row& r = t.rows[i];
    std::string a1 = trimmed(text(t, r, "alias1")), a2 = trimmed(text(t, r, "alias2"));
    t.set(r, "alias1file", Value::memo(a1 + ".DBF"));
    t.set(r, "alias2file", Value::memo(a2 + ".DBF"));
    t.set(r, "join_cond", Value::memo(text(t, r, "alias1key") + " = " + text(t, r, "alias2key")));
    t.set(r, "alias1long", t.get(r, "alias1desc"));
    t.set(r, "alias2long", t.get(r, "alias2desc"));
    t.set(r, "siblingord", Value::number(static_cast<double>(i - first + 1)));
    t.set(r, "iid", Value::number(static_cast<double>(i + 1)));
  }
}

// Keys of a table that must not repeat, compared as the tags compare them.
void checkUnique(const TableData& t, std::vector<std::string> fields, bool caseless,
                 std::vector<std::string>& out) {
  std::set<std::string> seen;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    std::string key;
    for (const std::string& f : fields) key += trimmed(t.get(t.rows[i], f).asString()) + '\x1f';
    if (caseless) key = upper(key);
    if (!seen.insert(key).second)
      out.push_back(t.file + " row " + std::to_string(i + 1) + ": duplicate key " + key);
  }
}

// Every alias.field of the expression belongs to one of the tables and exists there.
void checkFields(const Installation& inst, const std::string& where, std::string_view expr,
                 const std::vector<std::string>& aliases, std::vector<std::string>& out) {
  for (const FieldRef& ref : qualifiedFields(expr)) {
    bool allowed = false;
    for (const std::string& a : aliases) allowed |= upper(a) == upper(ref.alias);
    const TableData* t = inst.find(ref.alias);
    if (!allowed)
      out.push_back(where + ": " + ref.alias + "." + ref.field + " is not of its tables");
    else if (!t)
      out.push_back(where + ": no table " + ref.alias);
    else if (t->field(ref.field) < 0)
      out.push_back(where + ": " + ref.alias + " has no field " + ref.field);
  }
}

}  // namespace

const TableData* Installation::find(std::string_view alias) const {
  for (const TableData& t : tables)
    if (sameName(t.alias, alias)) return &t;
  return nullptr;
}

const TableData& Installation::table(std::string_view alias) const {
  const TableData* t = find(alias);
  if (!t) throw std::runtime_error("the installation has no table " + std::string(alias));
  return *t;
}

TableData& Installation::table(std::string_view alias) {
  return const_cast<TableData&>(static_cast<const Installation&>(*this).table(alias));
}

Installation buildInstallation(const BuildOptions& o) {
  std::filesystem::path sys = o.dataDir / "system", sample = o.dataDir / "sample";
  Installation inst;
  auto add = [&](const TableDef& def, std::string file) -> TableData& {
    inst.tables.push_back(TableData::of(def, std::move(file)));
    return inst.tables.back();
  };

  // The report set's own tables live where its row says. (References into the table list do not outlive
  // the next table added.)
  std::map<std::string, std::string> setFiles;
  {
    TableData& prefer = add(preferenceTable(), "VXPREFER.DBF");
    addPreferenceSet(prefer, CsvTable::read(sys / "prefset.csv"));
    for (const char* f : {"pf_stylfl", "pf_rqstfl", "pf_groupfl", "pf_ditemfl", "pf_joinfl", "pf_frxdir"})
      setFiles[f] = portable(trimmed(prefer.get(prefer.rows.front(), f).asString()));
    std::string out = portable(trimmed(prefer.get(prefer.rows.front(), "pf_outdir").asString()));
    if (!out.empty()) inst.folders.push_back(out);
  }
  auto fileOf = [&](const char* field) { return setFiles.at(field); };
  addAdministrator(add(userTable(), "VXUSERTB.DBF"), o.adminPasswordHash);
  add(queueTable(), "VXQUEUE.DBF");
  addMessages(add(messageTable(), "DBFS/VXMSGSVC.DBF"), CsvTable::read(sys / "messages.csv"));
  appendCsvRows(add(helpTable(), "DBFS/VXMSGHLP.DBF"), CsvTable::read(sys / "help.csv"));
  appendCsvRows(add(labelTable(), "DBFS/VXLABELS.DBF"), CsvTable::read(sys / "labels.csv"));
  add(printerTable(), "DBFS/VXPRINTF.DBF");
  appendCsvRows(add(paperTable(), "DBFS/VXPAPER.DBF"), CsvTable::read(sys / "paper.csv"));

  TableData& sysobj = add(systemObjectTable(), "DBFS/VXSYSOBJ.DBF");
  CsvTable objs = CsvTable::read(sys / "sysobj.csv");
  for (size_t i = 0; i < objs.size(); ++i) {
    if (objs.at(i, "structure").empty()) {
      // A new-request sample: the picture file its memo names.
      Row& r = sysobj.addRow();
      for (const char* f : {"obj_class", "obj_type", "obj_desc"}) sysobj.set(r, f, Value::text(objs.at(i, f)));
      sysobj.set(r, "obj_memo", Value::memo(objs.at(i, "obj_memo")));
      for (const char* flag : {"obj_win", "obj_unix", "obj_6x"}) sysobj.set(r, flag, Value::logical(true));
      continue;
    }
    const TableDef* described = findTable(objs.at(i, "structure"));
    if (!described) throw std::runtime_error(objs.source() + ": no table " + objs.at(i, "structure"));
    Row& r = sysobj.addRow();
    sysobj.set(r, "obj_class", Value::text(objs.at(i, "obj_class")));
    sysobj.set(r, "obj_type", Value::text(objs.at(i, "obj_type")));
    sysobj.set(r, "obj_desc", Value::text(objs.at(i, "obj_desc")));
    // The program's own rows serve the current engine generation on every platform it runs on.
    for (const char* flag : {"obj_win", "obj_unix", "obj_6x"}) sysobj.set(r, flag, Value::logical(true));
    inst.structureRows.push_back({sysobj.rows.size() - 1, described});
  }
  // The layout templates, in the report set's layout folder; those with a class are stored in VXSYSOBJ.
  if (std::filesystem::is_directory(o.dataDir / "templates")) {
    inst.templates = readTemplates(o.dataDir / "templates", setFiles.at("pf_frxdir"));
    for (size_t t = 0; t < inst.templates.size(); ++t) {
      const TemplateFile& tf = inst.templates[t];
      if (tf.objClass.empty()) continue;
      for (bool memo : {false, true}) {
        TableData& objects = inst.table("VXSYSOBJ");
        Row& r = objects.addRow();
        objects.set(r, "obj_class", Value::text(tf.objClass));
        objects.set(r, "obj_type", Value::text(templateObjType(tf, memo)));
        objects.set(r, "obj_file", Value::text(tf.file.substr(tf.file.rfind('/') + 1)));
        objects.set(r, "obj_desc", Value::text(tf.objDesc));
        for (const char* flag : {"obj_win", "obj_unix", "obj_3x", "obj_6x"}) objects.set(r, flag, Value::logical(true));
        inst.templateRows.push_back({objects.rows.size() - 1, t, memo});
      }
    }
  }

  appendCsvRows(add(styleTable(), fileOf("pf_stylfl")), CsvTable::read(sys / "styles.csv"));
  add(requestTable(), fileOf("pf_rqstfl"));
  add(folderTable(), fileOf("pf_groupfl"));
  addDataItems(add(dataItemTable(), fileOf("pf_ditemfl")), CsvTable::read(sample / "ditems.csv"));
  addRelationships(add(relationshipTable(), fileOf("pf_joinfl")), CsvTable::read(sample / "joins.csv"));

  for (TableData& t : makeSampleTables(sample, o.seed, o.sizes)) inst.tables.push_back(std::move(t));
  return inst;
}

std::vector<FieldRef> qualifiedFields(std::string_view e) {
  std::vector<FieldRef> out;
  auto ident = [&](size_t i) {
    size_t j = i;
    while (j < e.size() && (std::isalnum(static_cast<unsigned char>(e[j])) || e[j] == '_')) ++j;
    return j;
  };
  for (size_t i = 0; i < e.size();) {
    char c = e[i];
    if (c == '"' || c == '\'' || c == '[') {
      size_t end = e.find(c == '[' ? ']' : c, i + 1);
      i = end == std::string_view::npos ? e.size() : end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = ident(i);
      size_t k =
          j < e.size() && e[j] == '.' ? j + 1 : (e.substr(j, 2) == "->" ? j + 2 : std::string_view::npos);
      if (k != std::string_view::npos && k < e.size() &&
          (std::isalpha(static_cast<unsigned char>(e[k])) || e[k] == '_')) {
        size_t m = ident(k);
        out.push_back({std::string(e.substr(i, j - i)), std::string(e.substr(k, m - k))});
        j = m;
      }
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string> checkInstallation(const Installation& inst) {
  std::vector<std::string> out;
  for (const TableData& t : inst.tables)
    for (std::string& p : checkRows(t)) out.push_back(std::move(p));

  if (const TableData* p = inst.find("VXPREFER")) checkUnique(*p, {"pf_name"}, true, out);
  if (const TableData* u = inst.find("VX_USER")) checkUnique(*u, {"lg_userid"}, true, out);
  if (const TableData* m = inst.find("VXMSGSVC")) checkUnique(*m, {"ckey"}, true, out);
  if (const TableData* s = inst.find("Rpt_Style")) checkUnique(*s, {"style_name"}, true, out);

  const TableData& joins = inst.table("Rpt_Join");
  checkUnique(joins, {"alias1", "alias2"}, false, out);
  for (size_t i = 0; i < joins.rows.size(); ++i) {
    const Row& r = joins.rows[i];
    std::string a1 = trimmed(text(joins, r, "alias1")), a2 = trimmed(text(joins, r, "alias2"));
    std::string where = joins.file + " " + a1 + "-" + a2;
    if (a1.empty() || a2.empty() || upper(a1) == upper(a2))
      out.push_back(where + ": the two aliases must differ");
    for (const std::string& a : {a1, a2})
      if (!a.empty() && !inst.find(a)) out.push_back(where + ": no table " + a);
    for (const auto& [alias, key] : {std::pair{a1, "alias1key"}, std::pair{a2, "alias2key"}}) {
      std::string k = text(joins, r, key);
      if (qualifiedFields(k).empty()) out.push_back(where + ": " + key + " names no field");
      checkFields(inst, where + " " + key, k, {alias}, out);
    }
    checkFields(inst, where + " join_cond", text(joins, r, "join_cond"), {a1, a2}, out);
  }

  // Every table a data item uses can be joined to every other one through the relationships.
  std::map<std::string, std::string> group;  // alias -> a representative of its connected group
  auto root = [&](std::string a) {
    while (group.count(a) && group[a] != a) a = group[a];
    return a;
  };
  for (const Row& r : joins.rows) {
    std::string a1 = upper(trimmed(text(joins, r, "alias1"))), a2 = upper(trimmed(text(joins, r, "alias2")));
    if (!group.count(a1)) group[a1] = a1;
    if (!group.count(a2)) group[a2] = a2;
    group[root(a1)] = root(a2);
  }

  const TableData& items = inst.table("Rpt_Ditem");
  checkUnique(items, {"rdi_name"}, true, out);
  std::set<std::string> itemGroups;
  for (const Row& r : items.rows)
    for (const char* f : {"rdi_alias1", "rdi_alias2"})
      if (std::string a = upper(trimmed(text(items, r, f))); !a.empty()) itemGroups.insert(root(a));
  if (itemGroups.size() > 1)
    out.push_back(items.file + ": its tables cannot all be joined through " + joins.file);
  for (const Row& r : items.rows) {
    std::string where = items.file + " " + trimmed(text(items, r, "rdi_name"));
    std::vector<std::string> aliases;
    for (const char* f : {"rdi_alias1", "rdi_alias2"}) {
      std::string a = trimmed(text(items, r, f));
      if (a.empty()) continue;
      if (!inst.find(a)) out.push_back(where + ": no table " + a);
      aliases.push_back(a);
    }
    for (const char* f : {"rdi_rptexp", "rdi_whrexp", "rdi_srtexp"}) {
      if (qualifiedFields(text(items, r, f)).empty() && f == std::string_view("rdi_rptexp"))
        out.push_back(where + ": the expression reads no field");
      checkFields(inst, where + " " + f, text(items, r, f), aliases, out);
    }
  }
  return out;
}

std::string digest(const TableData& t) {
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES);
  auto feed = [&](std::string_view s) {
    std::string len = std::to_string(s.size()) + ':';
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(len.data()), len.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  feed(t.file);
  for (const FieldSpec& f : t.fields)
    feed(f.name + ' ' + f.type + ' ' + std::to_string(f.width) + ' ' + std::to_string(f.decimals));
  for (const TagSpec& g : t.tags)
    feed(g.name + '\x1f' + g.key + '\x1f' + g.forExpr + '\x1f' + std::to_string(g.flags));
  for (size_t r = 0; r < t.rows.size(); ++r) {
    for (size_t i = 0; i < t.fields.size(); ++i) {
      const Value& v = t.rows[r][i];
      std::string s(1, v.typeLetter());
      if (v.isText()) {
        s += v.asString();
      } else if (v.isNumeric()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", t.fields[i].decimals, v.asNumber());
        s += buf;
      } else if (v.type() == rt::Type::Date) {
        s += std::to_string(v.julianDay());
      } else if (v.type() == rt::Type::DateTime) {
        s += std::to_string(v.millis());
      } else if (v.type() == rt::Type::Logical) {
        s += v.asLogical() ? 'T' : 'F';
      } else {
        s += v.asString();
      }
      feed(s);
    }
  }
  unsigned char out[crypto_generichash_BYTES];
  crypto_generichash_final(&st, out, sizeof out);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

void ManifestWriter::write(const std::filesystem::path& root, const Installation& inst) {
  std::filesystem::create_directories(root);
  std::ostringstream out;
  for (const TableData& t : inst.tables) {
    out << t.file << " fields=" << t.fields.size() << " rows=" << t.rows.size()
        << " digest=" << (sameName(t.alias, "VX_USER") ? std::string("salted") : digest(t)) << '\n';
  }
  rt::writeFileBeside(root / "MANIFEST.txt", out.str());
}

}  // namespace systables::install
