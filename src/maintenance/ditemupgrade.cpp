/*
 * Brings the data item table and the relationship table of an older installation to the current
 * structure and fills the columns that are new. For each table the path is the same: settle the
 * file name, open the table, edit its field list, rebuild it, convert its rows, then re-index. The
 * edit functions change only the list and record in a marks structure which columns were added or
 * retyped; the row pass reads those marks to decide what to fill. A table that converted() accepts
 * goes straight to the re-index. The text helpers at the top split join conditions and extend pick
 * list calls for the row passes.
 */
#include "maintenance/ditemupgrade.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "maintenance/conversions.h"
#include "maintenance/reindex.h"
#include "maintenance/requpgrade.h"
#include "maintenance/structedit.h"
#include "query/dialect.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "shell/forms.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace maintenance {

namespace {

using rt::Value;
using systables::FieldList;

std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// Where a separator first stands outside quotes and brackets (compared in upper case); npos when nowhere.
size_t findOutside(std::string_view text, std::string_view separator) {
  // The search runs on an upper-case copy, but callers cut the original text at the offset
  // returned, so both must have the same byte length. For "A.ID = B.ID" and "=" the answer is 5.
  const std::string up = upper(text), sep = upper(separator);
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < up.size(); ++i) {
    const char c = up[i];
    // Inside a quoted part nothing counts but its closing character. A quote that is never closed
    // hides the rest of the text, and the answer is npos.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[' && depth == 0) {
      // A bracket opens a quoted text only outside parentheses, and its closing character differs
      // from its opening one.
      quote = ']';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Held at 0, because a stray ")" would otherwise leave the depth negative and no later
      // separator could match.
      depth = std::max(0, depth - 1);
    } else if (depth == 0 && up.compare(i, sep.size(), sep) == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// Splits the extra condition off a key; false when the key holds no separator.
bool splitExtra(std::string& key, std::string& extra) {
  // The two separators cannot be confused: in " .AND. " a dot, not a blank, stands before the
  // word. Only the first one found splits, so "B.ID AND B.X=1 AND B.Y=2" gives the key "B.ID" and
  // the extra "B.X=1 AND B.Y=2".
  for (std::string_view sep : {" AND ", " .AND. "}) {
    const size_t at = findOutside(key, sep);
    if (at == std::string::npos) continue;
    // Taken before the key is cut, since both parts come from the same string.
    extra = trimmed(key.substr(at + sep.size()));
    key = trimmed(key.substr(0, at));
    return true;
  }
  return false;
}

void appendLog(const std::string& line) {
  // Opened anew for every line, so each entry is on disk before the next step; binary mode keeps
  // the line end exactly as written here. If the file cannot be opened, the line is dropped and
  // the upgrade goes on.
  std::ofstream log("UPD.LOG", std::ios::app | std::ios::binary);
  log << line << "\r\n";
}

std::string properCase(std::string_view text) {
  std::string out = rt::chars::lower(text);
  bool start = true;
  for (char& c : out) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A digit continues a word, any other character that is not a letter ends it: "ORDER_LINE2A"
    // becomes "Order_Line2a".
    start = !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
  }
  return out;
}

// The position comes before the decimals here but after them in addDescribed, so the two are
// swapped in the call.
bool addD(FieldList& f, std::string_view name, char type, int width, std::string_view after = {}, int decimals = 0) {
  return addDescribed(systables::dataItemTable(), f, name, type, width, decimals, after);
}
bool modD(FieldList& f, std::string_view name, char type, int width) {
  return modDescribed(systables::dataItemTable(), f, name, type, width);
}
bool addJ(FieldList& f, std::string_view name, char type, int width, std::string_view after = {}) {
  return addDescribed(systables::relationshipTable(), f, name, type, width, 0, after);
}
bool modJ(FieldList& f, std::string_view name, char type, int width) {
  return modDescribed(systables::relationshipTable(), f, name, type, width);
}

// An absent field, a null and a value that is not text all give empty text, so the row passes can
// name columns that an older table may lack.
std::string textOf(rt::WorkArea& a, std::string_view field) {
  if (a.table().fieldIndex(field) < 0) return {};
  Value v = a.get(field);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
bool flagOf(rt::WorkArea& a, std::string_view field) {
  if (a.table().fieldIndex(field) < 0) return false;
  Value v = a.get(field);
  return v.type() == rt::Type::Logical && v.asLogical();
}
// Queues a value for the current row and drops it when the table has no such field. A second value
// for the same field takes the place of the first, so a later rule wins and no field is listed
// twice.
void setIf(rt::WorkArea& a, std::vector<std::pair<int, Value>>& values, std::string_view field, Value v) {
  const int i = a.table().fieldIndex(field);
  if (i < 0) return;
  for (auto& [f, old] : values)
    if (f == i) {
      old = std::move(v);
      return;
    }
  values.emplace_back(i, std::move(v));
}

}  // namespace

// ---- the join split -----------------------------------------------------------------------------------------

void vxspltjn(std::string_view condition, std::string_view alias1, std::string_view /*alias2*/, std::string& key1,
              std::string& key2, std::string& extra) {
  // With alias1 "CUST", the condition "CUST.ID = ORD.CID AND ORD.X=1" is cut at the first "="
  // outside quotes and parentheses. That gives key1 "CUST.ID", key2 "ORD.CID" and extra "ORD.X=1".
  // Without an extra condition, extra keeps what the caller passed in.
  const std::string text(condition);
  const size_t eq = findOutside(text, "=");
  std::string left = eq == std::string::npos ? text : text.substr(0, eq);
  std::string right = eq == std::string::npos ? std::string() : trimmed(text.substr(eq + 1));
  const std::string first = upper(trimmed(alias1));
  const std::string leftUp = upper(left);
  const bool leftIsFirst = !first.empty() && (leftUp.find(first + ".") != std::string::npos ||
                                              leftUp.find(first + "->") != std::string::npos);
  // When the left side does not name alias1, the sides are taken as reversed: "ORD.CID = CUST.ID"
  // still gives key1 "CUST.ID". A condition without "=" leaves one of the keys empty.
  key1 = trimmed(leftIsFirst ? left : right);
  key2 = trimmed(leftIsFirst ? right : left);
  // The extra condition comes off whichever key holds it.
  if (!splitExtra(key2, extra)) splitExtra(key1, extra);
}

// Uses the first kind of quote that the text does not contain, so 5" disk becomes '5" disk'. Empty
// text gives a pair of quotes; an empty result therefore means that no kind of quote fits.
std::string textLiteral(std::string_view text) {
  const std::string t(text);
  if (t.find('"') == std::string::npos) return "\"" + t + "\"";
  if (t.find('\'') == std::string::npos) return "'" + t + "'";
  if (t.find(']') == std::string::npos) return "[" + t + "]";
  return {};
}

std::string withPickListFile(std::string_view valid, std::string_view file) {
  const std::string v(valid);
  // Ten commas mean eleven arguments. The call gains one more comma with the file name, so a
  // second run finds eleven and leaves it alone.
  if (std::count(v.begin(), v.end(), ',') != 10) return v;
  const size_t close = v.rfind(')');
  const std::string literal = textLiteral(trimmed(file));
  if (close == std::string::npos || literal.empty()) return v;
  return v.substr(0, close) + "," + literal + v.substr(close);
}

MiscQuestion& miscQuestion() {
  // The default answers no. The reference lets a caller put a real question in its place, which
  // has to happen before upgradeDataItemTable runs.
  static MiscQuestion ask = [](const std::string&, const std::string&) { return false; };
  return ask;
}

// ---- data items ---------------------------------------------------------------------------------------------

bool editDataItemFields(FieldList& f, DataItemMarks& m) {
  // The edits run in order, and many name the field they follow, so a field has to be added before
  // another is placed after it. Results go through mark or added so that edits.changed() can tell
  // the caller whether a rebuild is needed.
  FieldEdits edits(systables::dataItemTable(), f);
  auto mark = [&edits](bool edited) { return edits.mark(edited); };
  auto added = [&edits](std::string_view name, char type, int width, std::string_view after = {}, int decimals = 0) {
    return edits.added(name, type, width, after, decimals);
  };
  // The first field stands for its whole group: the others are added only when this one was. The
  // later groups with an inner list work the same way.
  if (mark(addD(f, "RDI_SUMNAM", 'C', 7, "RDI_SUBTOT"))) {  // 1
    addD(f, "RDI_SUMEXP", 'M', 4, "RDI_SUMNAM");
    addD(f, "RDI_SUMLBL", 'C', 50, "RDI_SUMEXP");
    addD(f, "RDI_SUMINI", 'M', 4, "RDI_SUMLBL");
    addD(f, "RDI_SUMREL", 'L', 1, "RDI_SUMINI");
    addD(f, "RDI_SUMCAL", 'N', 1, "RDI_SUMREL");
    addD(f, "RDI_SUMLOC", 'N', 1, "RDI_SUMINI");  // after the initial value's memo (the field that exists)
    addD(f, "RDI_SUMWID", 'N', 3, "RDI_SUMLOC");
    addD(f, "RDI_SUMPIC", 'C', 50, "RDI_SUMWID");
  }
  mark(addD(f, "RDI_CTLADR", 'C', 30));
  mark(addD(f, "RDI_CONTRL", 'C', 30));
  mark(addD(f, "RDI_CPROPS", 'M', 4));
  m.inform = added("RDI_INFORM", 'M', 4);
  mark(addD(f, "RDI_SPTRIM", 'L', 1));
  m.fltval = added("RDI_FLTVAL", 'L', 1);
  m.noagg = added("RDI_NOAGG", 'L', 1);
  m.ovrsub = added("RDI_OVRSUB", 'L', 1);
  mark(addD(f, "RDI_SUMNAM", 'C', 7));
  m.frxexp = added("RDI_FRXEXP", 'M', 4, "RDI_DEC");
  mark(addD(f, "RDI_CONCAT", 'L', 1, "RDI_TAG"));
  // The row pass trims these same six fields when the mark is set, so a field added to this list
  // belongs in that one too.
  if ((m.memoTrim1 = mark(modD(f, "RDI_RPTEXP", 'M', 4))))  // 13
    for (const char* n : {"RDI_VALID", "RDI_WHREXP", "RDI_SRTEXP", "RDI_VIEWS", "RDI_ADD2WH"}) modD(f, n, 'M', 4);
  mark(addD(f, "RDI_SUMWGT", 'C', 28, "RDI_SUMPIC"));
  mark(addD(f, "RDI_WHEN", 'M', 4, "RDI_VALID"));
  mark(addD(f, "RDI_FRXWHN", 'M', 4, "RDI_FRXEXP"));
  if (mark(addD(f, "RDI_ISBMP", 'L', 1))) {  // 17
    addD(f, "RDI_FRAMEH", 'N', 7, "RDI_ISBMP", 4);
    addD(f, "RDI_FRAMEW", 'N', 7, "RDI_FRAMEH", 4);
    addD(f, "RDI_FITBMP", 'N', 1, "RDI_FRAMEW");
  }
  if ((m.memoTrim2 = mark(modD(f, "RDI_DESC", 'M', 4)))) modD(f, "RDI_TRANSF", 'M', 4);
  mark(addD(f, "RDI_INCM", 'N', 1, "RDI_FRAMEW"));
  mark(modD(f, "RDI_EMPTY", 'L', 1));
  if (mark(modD(f, "RDI_UDF", 'L', 1)))
    for (const char* n : {"RDI_CONCAT", "RDI_OPTIMZ", "RDI_SUBFIL"}) modD(f, n, 'L', 1);
  mark(modD(f, "RDI_DEC", 'N', 2));
  mark(addD(f, "RDI_COMMEN", 'M', 4));
  mark(addD(f, "RDI_SUBQRY", 'L', 1, "RDI_CONCAT"));
  if (mark(modD(f, "RDI_INPICT", 'M', 4))) modD(f, "RDI_OTPICT", 'M', 4);
  if ((m.crossTab = added("RDI_XTAXIS", 'L', 1, "RDI_EMPTY"))) addD(f, "RDI_XTCALC", 'L', 1, "RDI_XTAXIS");
  mark(addD(f, "RDI_DFTVAL", 'L', 1, "RDI_EMPTY"));
  mark(addD(f, "RDI_JUST", 'C', 1, "RDI_EMPTY"));
  // The mark hangs on RDI_SAMPLE, but what the row pass fills because of it is RDI_HDJUST, added
  // together with it.
  if ((m.hdjust = added("RDI_SAMPLE", 'M', 4, "RDI_OTPICT"))) addD(f, "RDI_HDJUST", 'C', 1, "RDI_SAMPLE");
  mark(addD(f, "RDI_VALLST", 'L', 1, "RDI_DFTVAL"));
  m.xtsamp = added("RDI_XTSAMP", 'L', 1, "RDI_XTCALC");
  mark(addD(f, "RDI_SYSTEM", 'C', 10));
  mark(addD(f, "IVC_MISC1", 'M', 4));
  mark(addD(f, "IVC_MISC2", 'M', 4));
  mark(addD(f, "RDI_LINE2", 'L', 1, "RDI_FRXWHN"));
  // A new RDI_WINST2 is created with its final width of 10; where the group already exists, the
  // field is only brought to that width.
  if (mark(addD(f, "RDI_WINFN2", 'C', 20, "RDI_LINE2"))) {  // 36
    addD(f, "RDI_WINSZ2", 'N', 2, "RDI_WINFN2");
    addD(f, "RDI_WINST2", 'C', 10, "RDI_WINSZ2");
  } else {
    mark(modD(f, "RDI_WINST2", 'C', 10));
  }
  for (const char* n : {"RDI_MACFN2", "RDI_MACSZ2", "RDI_MACST2"}) mark(drop_field(f, n));
  if (mark(drop_field(f, "RDI_WINFON2")))
    for (const char* n : {"RDI_WINSIZ", "RDI_WINSTY", "RDI_MACFON", "RDI_MACSIZ", "RDI_MACSTY"}) drop_field(f, n);
  if (mark(addD(f, "RDI_NRT", 'L', 1))) addD(f, "RDI_NULLOK", 'L', 1, "RDI_NRT");
  if (mark(modD(f, "RDI_FILE1", 'M', 4))) {
    modD(f, "RDI_FILE2", 'M', 4);
    modD(f, "RDI_ALIAS1", 'C', 48);
    modD(f, "RDI_ALIAS2", 'C', 48);
  }
  mark(modD(f, "RDI_FLDNAM", 'C', 48));
  if (mark(addD(f, "RDI_CMTFLD", 'M', 4))) {
    addD(f, "RDI_CMTLBL", 'M', 4);
    addD(f, "RDI_CMTCAL", 'M', 4);
  }
  mark(addD(f, "IID", 'N', 10, "RDI_NAME"));
  m.group = added("RDI_GROUP", 'C', 50);
  mark(drop_field(f, "RDI_DBCXID"));
  // False means the table already had this structure, and the caller then skips both the rebuild
  // and the row pass.
  return edits.changed();
}

bool upgradeDataItemTable() {
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find("Rpt_Ditem")) s.close(a->number());
  std::string file = trimmed(shell::textSetting("pf_ditemfl"));
  const std::string fallback = eightCharacterFallback(file);
  if (fallback != file) {
    file = fallback;
    // Stored back, so that whatever reads pf_ditemfl later gets the name used here.
    shell::setSetting("pf_ditemfl", Value::text(file));
  }
  if (!converted(file)) {
    if (!openForUpgrade(file, "Rpt_Ditem", "Find the Data Item file:", "Could not open Data Item file ")) return false;
    FieldList fields = FieldList::fromListing(rt::fieldListing(s.byAlias("Rpt_Ditem").table()));
    DataItemMarks m;
    const bool changed = editDataItemFields(fields, m);
    if (m.fltval) appendLog("Adding RDI_FLTVAL to table " + s.byAlias("Rpt_Ditem").table().path());
    // The row pass depends on a successful rebuild, because the new columns do not exist before
    // it.
    if (changed && rebuild("RPT_DITEM", fields, {}, "Data Item")) {
      rt::WorkArea& a = s.byAlias("Rpt_Ditem");
      s.select(a.number());
      for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
        a.goTo(r);
        // Changes are collected here and written by one replace at the end of the row. Until then
        // textOf and flagOf still see the stored values, not the queued ones.
        std::vector<std::pair<int, Value>> v;
        auto trim = [&](const char* field) { setIf(a, v, field, Value::memo(trimmed(textOf(a, field)))); };
        if (m.memoTrim1)
          for (const char* n : {"rdi_rptexp", "rdi_valid", "rdi_whrexp", "rdi_srtexp", "rdi_add2wh", "rdi_views"}) trim(n);
        if (m.memoTrim2)
          for (const char* n : {"rdi_desc", "rdi_transf"}) trim(n);
        // The new expression starts out as the item's field name.
        if (m.frxexp) setIf(a, v, "rdi_frxexp", Value::memo(trimmed(textOf(a, "rdi_fldnam"))));
        const std::string type = upper(trimmed(textOf(a, "rdi_fldtyp")));
        const bool aggregate = flagOf(a, "rdi_aggreg");
        if (m.crossTab) {
          // An item of type "N" with a sort expression and no aggregate can be both calculated and
          // an axis; one of type "C" can only be an axis.
          setIf(a, v, "rdi_xtcalc", Value::logical((type == "N" || type == "F") && !aggregate));
          const bool axis = (type == "C" || type == "D" || type == "T" || type == "N" || type == "F") &&
                            !trimmed(textOf(a, "rdi_srtexp")).empty() && !aggregate;
          setIf(a, v, "rdi_xtaxis", Value::logical(axis));
        }
        if (m.xtsamp) setIf(a, v, "rdi_xtsamp", Value::logical(true));
        // A new column is filled in every row, an existing one only where it is blank.
        if (m.hdjust || trimmed(textOf(a, "rdi_hdjust")).empty())
          setIf(a, v, "rdi_hdjust", Value::text(type == "N" ? "R" : "L"));
        if (type == "C" && a.table().fieldIndex("rdi_datwid") >= 0 && a.get("rdi_datwid").asNumber() == 0)
          setIf(a, v, "rdi_datwid", a.get("rdi_rptwid"));
        if (trimmed(textOf(a, "rdi_srttyp")).empty()) setIf(a, v, "rdi_srttyp", Value::text(textOf(a, "rdi_fldtyp")));
        const bool noValid = trimmed(textOf(a, "rdi_valid")).empty();
        // The flag survives only on a "C" item whose rdi_valid is not empty. Otherwise both are
        // cleared, and the empty text replaces a trimmed rdi_valid queued above.
        if (flagOf(a, "rdi_dftval") && (type != "C" || noValid)) {
          setIf(a, v, "rdi_dftval", Value::logical(false));
          setIf(a, v, "rdi_valid", Value::memo(""));
        }
        if (type != "C") setIf(a, v, "rdi_vallst", Value::logical(false));
        appendLog("UPdating " + textOf(a, "rdi_name"));
        // When the column is new, every row gets true; otherwise only rows whose stored rdi_valid
        // is not empty.
        if (m.fltval || !noValid) {
          appendLog("Should be set to True");
          setIf(a, v, "rdi_fltval", Value::logical(true));
        }
        if (m.noagg) setIf(a, v, "rdi_noagg", Value::logical(false));
        if (m.ovrsub) setIf(a, v, "rdi_ovrsub", Value::logical(false));
        if (m.inform) {
          const std::string picture = trimmed(textOf(a, "rdi_inpict"));
          const std::string clause = fnExtractPict(picture);
          // "@K 999" is divided into rdi_inform "@K" and rdi_inpict "999". A picture without a
          // clause, such as "999", stays where it is and rdi_inform is empty.
          setIf(a, v, "rdi_inform", Value::memo(clause));
          if (!clause.empty()) setIf(a, v, "rdi_inpict", Value::memo(trimmed(picture.substr(clause.size()))));
        }
        if (!v.empty()) a.replace(v);
      }
      // Group IDs of the older version sat in rdi_misc.
      if (m.group) {
        // Records that there were IDs to ask about, not what was answered. After a no, rdi_misc
        // keeps its values and the fill from the alias below is skipped as well.
        bool asked = false;
        if (shell::flagSetting("ploldversionisv6") && a.table().recordCount() > 0) {
          std::vector<std::string> distinct;
          for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
            a.goTo(r);
            const std::string misc = trimmed(textOf(a, "rdi_misc"));
            // Each ID is listed once, in the order of its first row.
            if (!misc.empty() && std::find(distinct.begin(), distinct.end(), misc) == distinct.end())
              distinct.push_back(misc);
          }
          std::string values;
          for (const std::string& d : distinct) values += d + "\r\n";
          if (!distinct.empty()) {
            asked = true;
            // The function is tested before the call, since calling an empty std::function throws.
            if (miscQuestion() && miscQuestion()(values, trimmed(shell::textSetting("pf_name"))))
              for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
                a.goTo(r);
                // The old rdi_misc is read while the list is built, before the replace blanks it.
                a.replace({{a.table().fieldIndex("rdi_group"), a.get("rdi_misc")}, {a.table().fieldIndex("rdi_misc"), Value::text("")}});
              }
          }
        }
        if (!asked)
          for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
            a.goTo(r);
            // Only rows without a group are filled, so alias "ORDERS" gives the group "Orders".
            if (trimmed(textOf(a, "rdi_group")).empty())
              a.replace("rdi_group", Value::text(properCase(trimmed(textOf(a, "rdi_alias1")))));
          }
      }
    }
    // The value pick list receives the item's file as its twelfth argument.
    rt::WorkArea& a = s.byAlias("Rpt_Ditem");
    // This pass runs even when no field changed, and after the row pass, so it sees the rdi_dftval
    // flags as they were left there.
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      if (!flagOf(a, "rdi_dftval")) continue;
      const std::string alias = upper(trimmed(textOf(a, "rdi_alias1"))), file1 = trimmed(textOf(a, "rdi_file1"));
      // An item whose alias is the same as its file name needs no extra argument.
      if (alias == upper(file1)) continue;
      const std::string valid = textOf(a, "rdi_valid");
      const std::string changedValid = withPickListFile(valid, file1);
      if (changedValid != valid) a.replace("rdi_valid", Value::memo(changedValid));
    }
  }
  openToReindex("Rpt_Ditem", file);
  // The area may not be there after the open, so the message falls back to the file name.
  rt::WorkArea* a = s.find("Rpt_Ditem");
  upgradeProgress("Re-indexing Data Item file (" + (a ? a->table().path() : file) + ")...");
  upgradeReindex("Rpt_Ditem");
  return true;
}

// ---- relationships ------------------------------------------------------------------------------------------

bool editRelationshipFields(FieldList& f, JoinMarks& m) {
  // Follows the pattern of editDataItemFields: the list is edited in order and the marks tell the
  // row pass what to fill.
  FieldEdits edits(systables::relationshipTable(), f);
  auto mark = [&edits](bool edited) { return edits.mark(edited); };
  auto added = [&edits](std::string_view name, char type, int width, std::string_view after = {}, int decimals = 0) {
    return edits.added(name, type, width, after, decimals);
  };
  if ((m.memoTrim = mark(modJ(f, "JOIN_COND", 'M', 4)))) modJ(f, "JOIN_VIEWS", 'M', 4);
  mark(addJ(f, "JOIN_NOTES", 'M', 4, "MISC"));
  mark(addJ(f, "TREELEVEL", 'N', 2));
  mark(addJ(f, "LEFTJOIN", 'L', 1));
  mark(addJ(f, "RIGHTJOIN", 'L', 1));
  mark(addJ(f, "JOINCONCAT", 'C', 4));
  mark(addJ(f, "JOINOPRND", 'C', 10));
  mark(addJ(f, "JOINDIODE", 'L', 1));
  mark(addJ(f, "JOIN_WHERE", 'M', 4));
  // Needs the aliases of all rows, so it is filled by JOIN_INIT after the row pass and not row by
  // row.
  m.levels = added("JOINLEVEL", 'N', 2);
  m.weight = added("WEIGHT", 'N', 2);
  mark(addJ(f, "SIBLINGORD", 'N', 2));
  if ((m.outerJoin = added("ALIAS1LONG", 'M', 4, "ALIAS2FILE"))) {
    addJ(f, "ALIAS2LONG", 'M', 4, "ALIAS1LONG");
    addJ(f, "ALIAS1DESC", 'M', 4, "ALIAS2LONG");
    addJ(f, "ALIAS2DESC", 'M', 4, "ALIAS1DESC");
    addJ(f, "OJ_1NO2", 'L', 1, "ALIAS2DESC");
    addJ(f, "OJ_2NO1", 'L', 1, "OJ_1NO2");
  }
  // Either a missing ALIAS1KEY or a missing ALIAS2WHER sets the split mark. The row pass then
  // writes both keys and the extra condition again from join_cond, including keys that were
  // already there.
  if (added("ALIAS1KEY", 'M', 4, "JOIN_COND")) {
    m.split = true;
    addJ(f, "ALIAS2KEY", 'M', 4, "ALIAS1KEY");
  }
  if (added("ALIAS2WHER", 'M', 4, "ALIAS2KEY")) m.split = true;
  if (mark(modJ(f, "ALIAS1FILE", 'M', 4))) {
    modJ(f, "ALIAS2FILE", 'M', 4);
    modJ(f, "ALIAS1", 'C', 48);
    modJ(f, "ALIAS2", 'C', 48);
  }
  mark(addJ(f, "IID", 'N', 10));
  return edits.changed();
}

bool upgradeRelationshipTable() {
  rt::Session& s = rt::session();
  std::string file = trimmed(shell::textSetting("pf_joinfl"));
  const std::string fallback = eightCharacterFallback(file);
  if (fallback != file) {
    file = fallback;
    // As with the data items, the setting follows the name in use.
    shell::setSetting("pf_joinfl", Value::text(file));
  }
  if (!converted(file)) {
    if (!openForUpgrade(file, "Rpt_Join", "Find the Relationships (Joins) file:", "Could not open Relationship fi"))
      return false;
    FieldList fields = FieldList::fromListing(rt::fieldListing(s.byAlias("Rpt_Join").table()));
    JoinMarks m;
    // The field list must be edited before the rebuild reads it; if either answers false, the rows
    // are left as they are.
    if (editRelationshipFields(fields, m) && rebuild("Rpt_Join", fields, {}, "Relationships")) {
      rt::WorkArea& a = s.byAlias("Rpt_Join");
      // JOIN_INIT works on the selected area, so this selection has to hold until it is called
      // below.
      s.select(a.number());
      const bool native = query::dialectOf(shell::textSetting("pf_rmdtype")) == query::Dialect::Native;
      for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
        a.goTo(r);
        std::vector<std::pair<int, Value>> v;
        if (m.memoTrim)
          for (const char* n : {"join_cond", "join_views"}) setIf(a, v, n, Value::memo(trimmed(textOf(a, n))));
        std::string alias1 = trimmed(textOf(a, "alias1")), alias2 = trimmed(textOf(a, "alias2"));
        if (native) {
          // The local copies are changed too, so the descriptions and the key split below use the
          // upper-case aliases.
          alias1 = upper(alias1);
          alias2 = upper(alias2);
          setIf(a, v, "alias1", Value::text(alias1));
          setIf(a, v, "alias2", Value::text(alias2));
        }
        if (m.outerJoin) {
          // Both flags start as true for every existing relationship.
          setIf(a, v, "oj_1no2", Value::logical(true));
          setIf(a, v, "oj_2no1", Value::logical(true));
          setIf(a, v, "alias1desc", Value::memo(alias1));
          setIf(a, v, "alias2desc", Value::memo(alias2));
        }
        if (m.weight) setIf(a, v, "weight", Value::number(1));
        if (m.split) {
          std::string key1, key2, extra;
          // Three fresh strings per row, because vxspltjn leaves extra untouched when there is
          // nothing to split off.
          vxspltjn(trimmed(textOf(a, "join_cond")), alias1, alias2, key1, key2, extra);
          setIf(a, v, "alias1key", Value::memo(key1));
          setIf(a, v, "alias2key", Value::memo(key2));
          setIf(a, v, "alias2wher", Value::memo(extra));
        }
        if (!v.empty()) a.replace(v);
      }
      // Called after the loop because it compares each alias1 with the alias2 of every row, and
      // because it moves the record pointer.
      if (m.levels) JOIN_INIT();
    }
  }
  // Reached also when the table was already converted or its rebuild did not succeed; only a
  // failed open returns earlier.
  openToReindex("Rpt_Join", file);
  rt::WorkArea* a = s.find("Rpt_Join");
  upgradeProgress(a ? "Re-Indexing File Relationships file (" + a->table().path() + ")..."
                    : std::string("Re-Indexing File Relationships file..."));
  upgradeReindex("Rpt_Join");
  return true;
}

}  // namespace maintenance
