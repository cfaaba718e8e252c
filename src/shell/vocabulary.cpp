/*
 * Turns the program's fixed English words into the words of the interface language. Two built-in
 * key lists form one table, and the texts loaded for each language are kept in the current run's
 * Vocabulary, filled from a table file or one text at a time. vxmemloc and vxtranslate read the
 * language at each call, let "Original" and "Test" bypass the vocabulary, and otherwise search the
 * keys. Whatever has no loaded text comes out in English, so calls made before a load still work.
 */
#include "shell/vocabulary.h"

#include <set>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"
#include "shell/filecase.h"
#include "shell/outputtypes.h"
#include "shell/text.h"
#include "shell/registry.h"

namespace shell {

namespace {

// Keys that must equal the word exactly, case included. The data formats come from
// dataTableFormat, so these keys follow its wording.
std::vector<std::string> wholeWords() {
  return {
    // Filter operators and their negation
    "Is", "Is Not", "In the List:", "Between", "Like", "Empty", "Exactly Like", "Null", "Equal to", "Blank",
    "Zero", "More Than", "After", "Less Than", "Before", "More or = to", "On or After", "= or After",
    "Less or = to", "On or Before", "Before or =", "Contains",
    // Aggregates, short forms
    "Count", "Min", "Max", "Avg", "Sum",
    // Dictionary words
    "DataItem", "Data Items", "Relationship", "System", "User", "Automatic",
    // Answers
    "Yes", "No", "Only",
    // Group options
    "New page", "Reset page #", "No group header", "No group footer", "Repeat hdr if grp continues",
    "New pg if < # lines for grp",
    // Request types
    "Summary", "Detail", "Cross-Tab", "Labels",
    // Run-queue statuses
    "Done", "Pending", "Unsuccessful", "In Process", "Hold",
    // Short output codes
    "Brw", "XLS", "DBF", "Rpt", "Lab", "MMW", "DOC", "MMG", "SDF", "ASC", "Cur", "Ary",
    // Report and label sub-options
    "Columns", "Form", "Report-Columns", "Master/Detail-Group Headings", "Master/Detail-Page Headings",
    "Predefined...", "One Across", "Two Across", "Three Across",
    // Spreadsheet and word-processor sub-options (the two Lotus keys stand twice; the first counts)
    "Lotus (WKS)", "Lotus (WK1)", "Excel (XLS)", "Lotus (WKS)", "Lotus (WK1)", "Microsoft Word",
    "WordPerfect 5.x", "Generic", "Custom",
    // Text-file sub-options
    "SDF (fixed length)", "DELIMITED (standard)", "DELIMITED (custom)",
    // Data sub-options
    std::string(dataTableFormat(kDataDbfCurrent)), std::string(dataTableFormat(kDataDbfOlder)),
    std::string(dataTableFormat(kDataDbfDbase3)), "Cursor", "Array",
    // Graph and spreadsheet sub-options
    "Generic (GENGRAPH)", "Excel Chart -- 3D Pie", "Excel Chart -- 3D Column", "Excel Chart -- 3D Bar",
    "Excel Chart -- 3D Line", "Excel Chart -- Pie", "Excel Chart -- Column", "Excel Chart -- Bar",
    "Excel Chart -- Line", "Excel (XLS) -- File Only", "Excel (XLS) -- Launch",
    "Excel (XLS) -- Launch Pivot Table",
    // Aggregates, long forms
    "Average", "Minimum", "Maximum",
    // Destinations
    "File...", "Screen", "Printer", "File",
    // Field types
    "Numeric", "Character", "DateTime", "Date", "Logical", "Memo", "General",
    // Main output types
    "Browse", "Report", "Graph", "Spreadsheet", "Mail Merge", "ASCII", "Data", "Graph-Generic (GENGRAPH)",
  };
}

// Keys that match the start of a word. The first fitting key in this order wins, so a key that
// begins with another key has to stand before it. Short keys reach far: "of" also fits any word
// that starts with those two letters.
std::vector<std::string> leadingParts() {
  return {
    "Labels-", "Spreadsheet-Excel (XLS) -- File Only", "Generic Wordprocessor",
    "Spreadsheet-Excel (XLS) -- Launch", "Report-Form", "Report-Master/Detail-Group Headings",
    "Report-Master/Detail-Page Headings", "Graph-Excel Chart -- 3D Pie", "Graph-Excel Chart -- 3D Column",
    "Graph-Excel Chart -- 3D Bar", "Graph-Excel Chart -- 3D Line", "Graph-Excel Chart -- Pie",
    "Graph-Excel Chart -- Column", "Graph-Excel Chart -- Bar", "Graph-Excel Chart -- Line",
    "Spreadsheet-Lotus (WKS)", "Spreadsheet-Lotus (WK1)", "Mail Merge-Microsoft Word",
    "Mail Merge-WordPerfect 5.x", "Mail Merge-Generic Wordprocessor", "ASCII-SDF (fixed length)",
    "ASCII-DELIMITED (Standard)",
    std::string(kDataDbfCurrent), std::string(kDataDbfDbase3),
    "Data-Cursor", "Data-Array", "Reports", "Output", "Job Queue", "of", "Rows", "[Read Only]",
  };
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && text::upper(s.substr(0, prefix.size())) == text::upper(prefix);
}

// A missing or non-text `_intllang` counts as "Original", which leaves words untranslated.
std::string interfaceLanguage() {
  rt::Names& names = rt::current().names();
  if (!names.exists("_intllang")) return "Original";
  const rt::Value& v = names.value("_intllang");
  return v.isText() ? v.asString() : std::string("Original");
}

// The display text of a word without its disabled marker; the word itself when no entry matches.
std::string lookUp(std::string_view language, std::string_view word, bool report = true) {
  if (word.empty()) return {};
  // "or" in any case, with or without blanks around it, answers "OR" before the vocabulary is
  // consulted, so a loaded text cannot change it.
  if (text::upper(text::trimAll(word)) == "OR") return "OR";
  const auto& vocabulary = rt::current().get<Vocabulary>();
  const auto& entries = Vocabulary::entries();
  // This pass finishes before the leading parts are tried, so an exact entry wins over one that
  // only fits the beginning.
  for (const auto& e : entries)
    if (e.match == Vocabulary::Match::WholeWord && word == e.key) return vocabulary.display(language, e);
  // Only the matched part is translated and the rest is appended as it stands: "Labels-Two Across"
  // gives the text for "Labels-" followed by "Two Across", although "Two Across" is an entry of
  // its own.
  for (const auto& e : entries)
    if (e.match == Vocabulary::Match::LeadingPart && word.substr(0, e.key.size()) == e.key)
      return vocabulary.display(language, e) + std::string(word.substr(e.key.size()));
  // A word outside the vocabulary is a word the program forgot to list: tell the developer.
  rt::Names& names = rt::current().names();
  // The developer's notice is an effect; a pure evaluation only answers the word.
  if (report && !rt::inPureMode() && names.exists("vx_debug") && names.value("vx_debug").asLogical()) {
    rt::MessageRequest notice;
    notice.text = "VXMEMLOC does not have a case for " + std::string(word);
    notice.icon = rt::Icon::Warning;
    rt::current().host().messageBox(notice);
  }
  return std::string(word);
}

}  // namespace

// Built once, on the first call, and unchanged afterwards, so references to its entries stay
// valid. Repeated keys are harmless, because texts are stored by key and both entries show the
// same one.
const std::vector<Vocabulary::Entry>& Vocabulary::entries() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> out;
    for (auto& key : wholeWords()) out.push_back({std::move(key), Match::WholeWord});
    for (auto& key : leadingParts()) out.push_back({std::move(key), Match::LeadingPart});
    return out;
  }();
  return table;
}

namespace {
// A plain DBF field name has at most ten characters, which leaves nine for the language after the
// leading C. Cutting the setting likewise lets "Portuguese" meet the column CPORTUGUES: both
// become PORTUGUES. Upper case and trimming remove the other differences.
std::string languageKey(std::string_view language) {
  std::string_view l = text::trimAll(language);
  return text::upper(l.substr(0, text::byteOffsetOf(l, 9)));
}
}  // namespace

// A second text for the same language and key replaces the first.
void Vocabulary::translate(std::string_view language, std::string_view key, std::string text) {
  texts_[languageKey(language)][std::string(key)] = std::move(text);
}

// Adds to the texts already held and clears none. The errors for a missing file or a missing CKEY
// field are raised before any text is stored.
void Vocabulary::load(std::string_view tableFile) {
  auto path = findFile(tableFile);
  if (!path) throw rt::Error(rt::err::FileNotFound, text::trimAll(tableFile));
  auto table = rt::Table::open(*path, {.exclusive = false, .readOnly = true});
  int keyField = table->fieldIndex("CKEY");
  if (keyField < 0) throw rt::Error::withMessage(rt::err::InvalidArgument, "'" + table->name() + "' has no field CKEY.");
  std::vector<std::pair<int, std::string>> languages;  // field, language
  for (int i = 0; i < table->fieldCount(); ++i) {
    const std::string& name = table->fields()[static_cast<size_t>(i)].name;
    // A language column is a character field whose name starts with C and has more behind it; that
    // remainder names the language. CKEY fits the pattern too, so it is excluded by its position.
    if (i != keyField && name.size() > 1 && (name[0] == 'C' || name[0] == 'c') && table->fields()[i].type == 'C')
      languages.emplace_back(i, name.substr(1));
  }
  std::set<std::string> keys;
  for (const auto& e : entries()) keys.insert(e.key);
  for (uint32_t r = 1, n = table->recordCount(); r <= n; ++r) {
    const char* rec = table->record(r);
    if (rt::Table::deleted(rec)) continue;
    std::string key(text::trimRight(table->get(rec, keyField).asString()));
    // Keys compare with their case, as in the lookup; a record whose key is no entry is skipped,
    // since no lookup would ask for it.
    if (!keys.count(key)) continue;
    for (const auto& [field, language] : languages) {
      std::string shown(text::trimRight(table->get(rec, field).asString()));
      // A blank cell stores nothing, so display falls back to the English key, or to a text loaded
      // earlier, instead of showing an empty word.
      if (!shown.empty()) translate(language, key, std::move(shown));
    }
  }
}

// Answers the key itself when the language is unknown or has no text for this entry.
std::string Vocabulary::display(std::string_view language, const Entry& entry) const {
  auto lang = texts_.find(languageKey(language));
  if (lang != texts_.end()) {
    auto it = lang->second.find(entry.key);
    if (it != lang->second.end()) return it->second;
  }
  return entry.key;
}

std::string vxmemloc(std::string_view word) {
  std::string_view w = text::trimRight(word);
  std::string language = interfaceLanguage();
  // Comparing only the beginning lets a setting padded with trailing blanks still count.
  if (startsWithNoCase(language, "Original")) return std::string(w);
  if (startsWithNoCase(language, "Test")) return "i" + std::string(w) + "i";
  // The leading backslash would keep the word from matching any key, so it is taken off for the
  // lookup and put back: "\Yes" becomes a backslash and the text for "Yes".
  if (!w.empty() && w.front() == '\\') return "\\" + lookUp(language, w.substr(1));
  return lookUp(language, w);
}

// Unlike vxmemloc, takes the text as it is: trailing blanks and a leading backslash stay and can
// prevent a match, so "Yes " comes back unchanged. An unknown text raises no developer notice.
std::string vxtranslate(std::string_view text) {
  std::string language = interfaceLanguage();
  if (startsWithNoCase(language, "Original")) return std::string(text);
  if (startsWithNoCase(language, "Test")) return "i" + std::string(text) + "i";
  return lookUp(language, text, /*report=*/false);
}

namespace {
// Makes vxmemloc callable by name from evaluated expressions as a pure function; the pure-mode
// test in lookUp keeps the notice from appearing there.
const rt::PureFunctionRegistrar registrar{
    {"vxmemloc", 1, 1,
     [](std::vector<rt::CallArg>& args) { return rt::Value::text(vxmemloc(textArg(args, 0))); }},
};
}  // namespace

}  // namespace shell
