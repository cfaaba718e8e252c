/*
 * Looks up index tags and turns their key expressions into filter expressions qualified with the
 * table's alias. vxtagexp searches up to two tables for a tag, and can offer the tags it met as a
 * list when none fits; vxaddali does the qualifying for the table in the selected area. vxgentag
 * runs this lookup for every data item that names a tag, and stores the fresh expression or clears
 * the tag when nothing is found. Because vxaddali reads the selected area, searchTable selects the
 * table first and reselects the former one before it returns.
 */
#include "maintenance/tags.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "maintenance/common.h"
#include "runtime/host/host.h"
#include "runtime/index/tableindexes.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/value/array.h"
#include "shell/charwin.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace maintenance {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// The cast matters: isalpha is undefined for negative values, which a plain char above 127 can
// have.
bool identStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string properCase(std::string_view name) {
  std::string s = rt::chars::lower(name);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// The position after a qualifier mark (".", "->") at `i`, or npos when there is none.
size_t afterQualifier(std::string_view s, size_t i) {
  // A point followed by a digit belongs to a number and is no qualifier mark.
  if (i < s.size() && s[i] == '.' &&
      (i + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i + 1]))))
    return i + 1;
  if (i + 1 < s.size() && s[i] == '-' && s[i + 1] == '>') return i + 2;
  return std::string_view::npos;
}

// Whether the last character written before a "[" makes it a subscript rather than a text constant.
bool subscriptBefore(const std::string& out) {
  // Blanks before the bracket are ignored: in "arr [1]" it follows a name and is a subscript,
  // while in "+[abc]" it opens a text constant.
  size_t j = out.find_last_not_of(" \t");
  return j != std::string::npos && (identChar(out[j]) || out[j] == ')' || out[j] == ']');
}

// The tag list of one table: a header line, then one line per tag.
struct TagSearch {
  // Compared letter by letter with the tag names; vxtagexp fills it trimmed and in upper case.
  std::string wanted;
  bool noAlias = false;
  // Collected over both tables, so the list offered to the user can show the tags of each under
  // its own header.
  std::vector<std::string> lines;
};

// Searches the tags of the table open under `alias`, opening `file` a second time under it when it is not
// open. The selected table is reselected.
std::string searchTable(TagSearch& search, const std::string& alias, const std::string& file) {
  rt::Session& s = rt::session();
  const int remembered = s.selected();
  bool openedHere = false;
  rt::WorkArea* area = s.find(alias);
  if (!area) {
    std::string path = shell::vxlocfil(file, "DBF", "Where is " + file);
    bool opened = false;
    if (!path.empty()) {
      s.select(0);
      shell::NetUseOptions o;
      o.alias = alias;
      // Allows the file to be opened here although it may already be in use under another alias.
      o.again = true;
      o.wait = shell::waitCount();
      opened = shell::vxnetuse(path, o);
    }
    if (!opened) {
      shell::msgsvcverify("Cannot open  %C1%  file!", "OK", "Cannot open  %C1%  file!");
      shell::msgsvc(rt::Value::text("Cannot open  %C1%  file!"), rt::Value::text(alias));
      // select(0) above moved to a free area, so the caller's selection has to come back on this
      // path too.
      s.select(remembered);
      return {};
    }
    openedHere = true;
    area = &s.current();
  } else {
    // vxaddali takes its alias and field names from the selected area.
    s.select(area->number());
  }
  // The leading backslash marks a header, which vxtagexp refuses as a choice. For the alias Orders
  // the text is 13 characters long and 9 line signs fill it up to 22; the count is in characters
  // because the sign may take several bytes.
  std::string header = "\\" + alias + " File ";
  while (shell::text::charCount(header) < 22) header += "\u2550";  // the double horizontal line
  search.lines.push_back(header);

  std::string result;
  for (rt::CdxOrder* order : rt::TableIndexes::of(area->table()).liveOrders()) {
    const std::string name = order->name();
    const std::string& key = order->info().keyExpr;
    // The search ends at the wanted tag and leaves the list incomplete, which does no harm since
    // the list is shown only when no expression was found.
    if (name == search.wanted) {
      result = search.noAlias ? key : vxaddali(key);
      break;
    }
    // The name takes exactly 11 places, so the expression starts at position 11, where vxtagexp
    // cuts it out again.
    search.lines.push_back(shell::text::padRight(name, 11) + vxaddali(key));
  }
  // A table that was already open stays open.
  if (openedHere) s.close(area->number());
  s.select(remembered);
  return result;
}

std::string underscored(std::string_view alias) {
  std::string a(trimAll(alias));
  std::replace(a.begin(), a.end(), ' ', '_');
  return a;
}

}  // namespace

// Copies the key from left to right and puts the alias in front of the table's own fields. With
// the alias ORDERS and the fields CUST and DATE, "UPPER(cust)+DTOS(orders.date)" becomes
// "UPPER(Orders.Cust)+DTOS(Orders.Date)". Without a table in the selected area the key comes back
// unchanged.
std::string vxaddali(std::string_view key) {
  rt::WorkArea& area = rt::session().current();
  if (!area.used()) return std::string(key);
  const std::string alias = upper(trimAll(area.alias()));
  std::vector<std::string> fields;
  for (const rt::FieldDef& f : area.table().fields()) fields.push_back(upper(f.name));
  const std::string qualifier = properCase(alias) + ".";

  std::string out;
  size_t i = 0;
  bool ownQualifier = false;  // the last name was the table's own alias, dropped with its mark
  while (i < key.size()) {
    char c = key[i];
    if (c == '"' || c == '\'' || (c == '[' && !subscriptBefore(out))) {
      // A text constant is copied as it stands.
      char close = c == '[' ? ']' : c;
      // A constant without its closing mark runs to the end of the key.
      size_t end = key.find(close, i + 1);
      end = end == std::string_view::npos ? key.size() : end + 1;
      out.append(key.substr(i, end - i));
      i = end;
      continue;
    }
    // A letter straight after a digit is part of a number: the E in 1E5 must not be taken for a
    // field named E.
    if (!identStart(c) || (i > 0 && identChar(key[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < key.size() && identChar(key[end])) ++end;
    std::string word(key.substr(i, end - i));
    std::string name = upper(word);
    // The table's own alias in front of a name is dropped; the name is then qualified again below.
    if (name == alias) {
      // Without a qualifier mark behind it, a word equal to the alias is treated like any other
      // name and may be a field.
      if (size_t next = afterQualifier(key, end); next != std::string_view::npos) {
        i = next;
        ownQualifier = true;
        continue;
      }
    }
    // Names behind another alias are left alone, as are the letters in .T. or .AND. because of the
    // point before them. After the table's own alias the mark still stands in the key, so
    // ownQualifier makes the exception.
    bool qualifiedElsewhere = !ownQualifier && ((i >= 1 && key[i - 1] == '.') ||
                                                (i >= 2 && key[i - 2] == '-' && key[i - 1] == '>'));
    ownQualifier = false;
    size_t after = key.find_first_not_of(" \t", end);
    // A name followed by a parenthesis is a function even when a field shares it, so DATE() stays
    // as it is beside a field DATE.
    bool call = after != std::string_view::npos && key[after] == '(';
    if (!qualifiedElsewhere && !call && std::find(fields.begin(), fields.end(), name) != fields.end())
      out += qualifier + properCase(name);
    else
      out += word;
    i = end;
  }
  return out;
}

std::string vxtagexp(std::string_view tag, std::string_view alias1, std::string_view file1,
                     std::string_view alias2, std::string_view file2, bool ask, bool noAlias) {
  TagSearch search;
  search.wanted = upper(trimAll(tag));
  search.noAlias = noAlias;
  const std::string first = underscored(alias1), second = underscored(alias2);
  std::string result = searchTable(search, first, std::string(trimAll(file1)));
  // The second table is tried only when the first gave nothing and both its alias and its file are
  // known.
  if (result.empty() && !second.empty() && !trimAll(file2).empty())
    result = searchTable(search, second, std::string(trimAll(file2)));
  if (result.empty() && ask && !search.lines.empty()) {
    rt::Array list(search.lines.size(), 0);
    for (size_t n = 0; n < search.lines.size(); ++n) list.at(n + 1) = rt::Value::text(search.lines[n]);
    rt::Value current = rt::Value::text("");
    rt::Value picked = shell::vxpoplst(list, current, 3, 45, " Available Tags for Optimization ");
    // Nothing picked, or a header line picked, leaves the result empty.
    if (picked.isText() && !picked.asString().empty() && picked.asString()[0] != '\\') {
      std::string line = picked.asString();
      // "CUSTNO" and five blanks fill the first 11 places; what follows is the expression.
      result = line.size() > 11 ? line.substr(11) : std::string();
    }
  }
  return result;
}

// Works on a second opening of the items table under its own alias, so a copy open elsewhere keeps
// its row. Each item is locked, updated and unlocked in turn, and what was stored before an abort
// stays.
void vxgentag() {
  rt::Session& s = rt::session();
  KeepPlace keep;
  std::string file(trimAll(shell::textSetting("pf_ditemfl")));
  s.select(0);
  shell::NetUseOptions o;
  o.alias = "Tmp_Ditem";
  o.again = true;
  o.wait = shell::waitCount();
  // No file name, or a table that cannot be opened, ends the run without changing anything.
  if (file.empty() || !shell::vxnetuse(file, o)) return;
  rt::WorkArea& items = s.current();
  const int itemsArea = items.number();
  rt::Host& host = rt::current().host();
  shell::msgsvcverify("Working on Data Item:  %C1% ", "WORKING", "Working on Data Item:  %C1% ");
  shell::msgsvcverify(
      "Tag:  %C1%  on Data Item:  %C2", "OK",
      "Tag:  %C1%  on Data Item:  %C2% was not found: the item's filters no longer use an index.");
  shell::vxmessag(rt::Value::text("Re-generating all Tag Expressions in Data Items Table..."));
  bool aborted = false;
  for (items.goTop(); !items.eof(); items.skip()) {
    if (host.escapePressed() && shell::vxescape(true, "Abort Tag Regeneration?")) {
      aborted = true;
      break;
    }
    const std::string tag(trimAll(items.get("rdi_tag").asString()));
    if (tag.empty()) continue;
    const std::string name(trimAll(items.get("rdi_name").asString()));
    shell::msgsvc(rt::Value::text("Working on Data Item:  %C1% "), rt::Value::text(name));
    // An item whose lock cannot be had is skipped and keeps its old expression.
    if (!items.rlock() && !shell::vxnetrlk(shell::waitCount())) continue;
    std::string key = vxtagexp(tag, items.get("rdi_alias1").asString(), items.get("rdi_file1").asString(),
                               items.get("rdi_alias2").asString(), items.get("rdi_file2").asString());
    // The search works in other areas; the items table must be the selected one again before its
    // fields are replaced.
    s.select(itemsArea);
    if (key.empty()) {
      // The tag is gone: the filters keep the item, only without the index.
      shell::msgsvc(rt::Value::text("Tag:  %C1%  on Data Item:  %C2"), rt::Value::text(tag + "~" + name));
      s.select(itemsArea);
      items.replace("rdi_tag", rt::Value::text(""));
      items.replace("rdi_optimz", rt::Value::logical(false));
    } else {
      // The key replaces the item's filter expression, while rdi_tag and rdi_optimz stay as they
      // were.
      items.replace("rdi_whrexp", rt::Value::memo(key));
    }
    items.unlock(items.recno());
  }
  // An aborted run resets the message display and does not go through finishPass.
  if (!aborted)
    finishPass();
  else
    shell::vxmessag(rt::Value::text("#RESET"));
  s.close(itemsArea);
}

}  // namespace maintenance
