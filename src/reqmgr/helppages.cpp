/*
 * Finds, fills and writes the HTML help pages and decides what a clicked link does. chooseHelpPage
 * and guideMePage pick a page, and helpFile locates it in the Help folder. Two pages are made from
 * templates at run time: the suggestions page, built from what analyzedataitems finds and kept in
 * the Help folder, and the request details page, kept in a private temporary folder. decideLink
 * relies on both folders to tell the program's own pages from others, and on the task table for
 * links that name a command.
 */
#include "reqmgr/helppages.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/site.h"
#include "shell/text.h"

namespace reqmgr {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool writeAll(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // The flush brings buffered text out now, so a write that fails there is reported as false and
  // not lost when the stream closes.
  return f && (f << text) && f.flush();
}

std::string field(rt::WorkArea& a, const char* name) {
  // Trimmed and in capitals, so that groups and aliases compare equal whatever their case or
  // padding.
  return upper(trimAll(a.get(name).asString()));
}

// Walks every visible row of a table, its record pointer put back afterwards.
template <class F>
void eachRow(rt::WorkArea& a, F&& row) {
  const bool wasEof = a.eof();
  const uint32_t at = a.recno();
  for (a.goTop(); !a.eof(); a.skip()) row();
  // A pointer that stood past the last row goes back there through the last row and one skip; an
  // empty table is already at its end.
  if (!wasEof && at >= 1) {
    a.goTo(at);
  } else {
    a.goBottom();
    if (!a.eof()) a.skip();
  }
}

// The path's parts below `folder`, or nothing when it is not inside it.
bool inside(const fs::path& path, const std::string& folder) {
  if (folder.empty()) return false;
  const fs::path base = fs::path(folder).lexically_normal();
  const fs::path p = path.lexically_normal();
  auto b = base.begin(), q = p.begin();
  // Compares whole path parts, not characters, so "/a/Help2/x.htm" is not inside "/a/Help". The
  // empty last part that a trailing slash leaves in the folder ends the loop early.
  for (; b != base.end() && !b->empty(); ++b, ++q)
    if (q == p.end() || *q != *b) return false;
  // The folder itself is not inside itself: at least one part must remain.
  return q != p.end();
}

std::string html(std::string_view s) { return shell::escapeHtml(s); }

std::string listItems(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "<li>" + html(trimAll(l)) + "</li>\n";
  return out;
}

// Percent-decoding of a file address's path.
std::string decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must be there and be hexadecimal: "a%20b" becomes "a b", while "100%" and "%4"
    // are kept as they stand.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string helpFolder() {
  std::error_code ec;
  const fs::path work = fs::current_path(ec);
  // Falls back to "Help" under the working directory, which need not exist, so callers must be
  // ready for a path with nothing behind it.
  if (std::optional<std::string> found = shell::findFile("Help"))
    return fs::absolute(*found, ec).lexically_normal().string();
  return (work / "Help").string();
}

std::optional<std::string> helpFile(std::string_view name) {
  // Takes a bare file name only. A name with a separator is refused, so the result lies directly
  // in the Help folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return std::nullopt;
  const fs::path folder = helpFolder();
  std::error_code ec;
  // The exact spelling wins; only then is the folder searched without regard to case, as
  // "REQDET.HTM" may be stored in small letters. A folder that cannot be read yields no entries
  // and so nullopt.
  if (fs::is_regular_file(folder / std::string(name), ec)) return (folder / std::string(name)).string();
  const std::string wanted = upper(name);
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (upper(e.path().filename().string()) == wanted && e.is_regular_file(ec)) return e.path().string();
  return std::nullopt;
}

// ---- suggestions

std::string analyzedataitems() {
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("_VXITEMS");
  if (!items) return {};
  std::set<std::string> joined;
  // Without a join table the set stays empty, and each pair below then counts as unjoined.
  if (rt::WorkArea* joins = s.find("_VXJOINS"))
    eachRow(*joins, [&] {
      joined.insert(field(*joins, "alias1"));
      joined.insert(field(*joins, "alias2"));
    });
  // The groups under review: each distinct pair of group and table, so a group over two tables counts
  // once per table; the one-item check counts the groups themselves.
  std::set<std::pair<std::string, std::string>> groups;
  std::map<std::string, int> itemsPerGroup;
  eachRow(*items, [&] {
    const std::string group = field(*items, "rdi_group");
    groups.insert({group, field(*items, "rdi_alias1")});
    ++itemsPerGroup[group];
  });
  // For example, group SALES with one item from table SALES and one from CUST makes two pairs. The
  // first adds to named, each pair whose table has no join adds to unjoined, and single stays
  // unchanged because the group has two items.
  int named = 0, unjoined = 0, single = 0;
  for (const auto& [group, alias] : groups) {
    if (group == alias) ++named;
    if (!joined.count(alias)) ++unjoined;
  }
  for (const auto& [group, count] : itemsPerGroup)
    if (count == 1) ++single;

  std::string text;
  if (named)
    text += "Data Item Groups should be renamed to be something other their table name to make it easier to "
            "understand: " + std::to_string(named) + "\r\n";
  if (unjoined)
    text += "There are " + std::to_string(unjoined) +
            " Data Item Groups where the tables aren't involved in any joins. These should likely be sorted near "
            "the bottom or possibly even removed unless they provide vital data.\r\n";
  if (single)
    text += "There are " + std::to_string(single) +
            " Data Item Groups that only have one data item. Consider combining these into a single group.\r\n";
  if (text.empty()) return {};
  // The heading is added only after the test for findings, because callers take an empty result to
  // mean there is nothing to suggest.
  text = "<h2>Suggestions</h2>" + text;
  std::string out;
  // Each line end becomes a paragraph break: "A\r\nB\r\n" turns into "A</p><p>B</p><p>". The step
  // of 2 passes over the line end, and the template supplies the outer opening and closing tags.
  for (size_t at = 0, next; at < text.size(); at = next + 2) {
    next = text.find("\r\n", at);
    if (next == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, next - at) + "</p><p>";
  }
  return out;
}

// ---- pages

std::optional<std::string> chooseHelpPage(std::string_view type, std::string_view setName, bool hasRequests) {
  const std::string page(trimRight(type));
  // The introduction prefers a page named after the report set. A set name that helpFile refuses
  // or cannot find falls through to the general pages.
  if (upper(page) == "INTRO") {
    const std::string set(trimRight(setName));
    if (!set.empty())
      if (auto own = helpFile(set + ".htm")) return own;
    return helpFile(hasRequests ? "Sample.htm" : "newset.htm");
  }
  // An unknown page name ends at Sample.htm, so nullopt means that this one is absent too.
  if (auto named = helpFile(page + ".htm")) return named;
  return helpFile("Sample.htm");
}

std::string guideMePage(bool batchPanelShown, std::string_view setName, bool hasRequests) {
  if (batchPanelShown) return "Batch";
  // Matches the beginning only, so a longer set name that starts this way counts as well.
  if (setName.rfind("Sample Data Set", 0) == 0) return "Sample";
  const std::string suggestions = analyzedataitems();
  // Writing comes last in the condition, so the file is touched only when there are suggestions
  // and no requests. If it cannot be written, the introduction is shown instead.
  if (!suggestions.empty() && !hasRequests && writeSuggestionsPage(suggestions)) return "SuggestChanges";
  return "Intro";
}

std::string defaultSuggestionsTemplate() {
  return "<html>\n<head>\n<style>\n"
         "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; background-color: #f4f8fc; }\n"
         "</style>\n</head>\n<body>\n"
         "<h1>Welcome to Kelvane!</h1>\n"
         "<p>This report set has no requests yet. Some areas of its data dictionary were found that should be "
         "addressed before the product is distributed.</p>\n<p>\n"
         "*CHANGES*\n"
         "</p>\n<ul>\n"
         "<li>Learn how to create detailed lists</li>\n"
         "<li>Learn how to build summary reports</li>\n"
         "<li>Use Cross-tabs to make sense of your data</li>\n"
         "</ul>\n</body>\n</html>\n";
}

std::optional<std::string> writeSuggestionsPage(const std::string& suggestions) {
  const fs::path folder = helpFolder();
  std::optional<std::string> templ = helpFile("_suggestchanges.htm");
  // A missing template is created once from the built-in text and found by helpFile afterwards, so
  // changes made to that file are kept.
  if (!templ) {
    const std::string made = (folder / "_suggestchanges.htm").string();
    if (!writeAll(made, defaultSuggestionsTemplate())) return std::nullopt;
    templ = made;
  }
  std::string text = readAll(*templ);
  // The search goes on behind the inserted text, so a marker inside the suggestions is not
  // replaced again and cannot keep the loop running. The 9 is the length of the marker.
  for (size_t at = text.find("*CHANGES*"); at != std::string::npos; at = text.find("*CHANGES*", at + suggestions.size()))
    text.replace(at, 9, suggestions);
  // An existing page is overwritten under its own spelling, so no second file differing only in
  // case appears.
  const std::string page = helpFile("SuggestChanges.htm").value_or((folder / "SuggestChanges.htm").string());
  if (!writeAll(page, text)) return std::nullopt;
  return page;
}

// ---- the details page

std::string mergeDetails(std::string_view templ, const RequestDetails& d) {
  // Values are escaped here, before the merge, so request text shows as text and not as markup;
  // listItems does the same for each line and adds its own tags.
  const std::map<std::string, std::string> fields = {
      {"NAME", html(trimAll(d.name))},   {"TITLE", html(trimAll(d.title))},     {"TYPE", html(trimAll(d.type))},
      {"SENDTO", html(trimAll(d.sendTo))}, {"OWNER", html(trimAll(d.owner))},   {"DATE", html(trimAll(d.date))},
      {"NOTES", html(trimAll(d.notes))}, {"DATAITEMS", listItems(d.dataItems)}, {"SORTS", listItems(d.sorts)},
      {"FILTERS", listItems(d.filters)},
  };
  std::string out;
  size_t at = 0;
  // In "A<<name>>B" with the name Q1, open is 1 and close is 7. The key "name" is put in capitals
  // and found, at moves to 9, and the result is "AQ1B". Output goes to a separate string, so a
  // value that contains "<<" is not merged again.
  while (at < templ.size()) {
    const size_t open = templ.find("<<", at);
    if (open == std::string_view::npos) break;
    const size_t close = templ.find(">>", open + 2);
    if (close == std::string_view::npos) break;
    out.append(templ.substr(at, open - at));
    auto known = fields.find(upper(trimAll(templ.substr(open + 2, close - open - 2))));
    if (known != fields.end())
      out += known->second;
    else
      out.append(templ.substr(open, close + 2 - open));  // not ours: left as it stands
    at = close + 2;
  }
  // Copies what follows the last field, including an opening mark that has no closing one.
  out.append(templ.substr(std::min(at, templ.size())));
  return out;
}

std::string privatePageFolder() {
  // Made once per run, on the first call. A failure is remembered as an empty string, for which
  // inside returns false and writeDetailsPage gives up.
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvane-help-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable copy that ends in a
    // null byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());  // mode 0700
    return made ? std::string(made) : std::string();
  }();
  return folder;
}

std::string safePageName(std::string_view requestName) {
  std::string out;
  // The name becomes a single path part: "Sales 2/Q1" gives "Sales_2_Q1". A blank name gives "_",
  // so the file name is not just the extension.
  for (char c : trimAll(requestName))
    out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "_" : out;
}

std::optional<std::string> writeDetailsPage(const RequestDetails& details) {
  std::optional<std::string> templ = helpFile("REQDET.HTM");
  const std::string folder = privatePageFolder();
  // Nothing is written unless both the template and the folder are there; the caller then keeps
  // its present page.
  if (!templ || folder.empty()) return std::nullopt;
  const std::string page = (fs::path(folder) / (safePageName(details.name) + ".htm")).string();
  if (!writeAll(page, mergeDetails(readAll(*templ), details))) return std::nullopt;
  return page;
}

// ---- links

const std::vector<TaskLink>& taskLinks() {
  // Each row holds the task name, the window method and its argument. Names must be in capitals,
  // because findTask compares them with a capitalised name. The table is static, so the pointers
  // findTask returns stay valid.
  static const std::vector<TaskLink> table = {
      {"CLOSEWINDOW", "CLOSEWINDOW", ""},      {"RUN", "run", ""},
      {"PREVIEW", "preview", ""},              {"EDITREQUEST", "editrequest", ""},
      {"NEWREQUEST", "newthings", "NEW..."},   {"NEWDETAIL", "newthings", "NEWDETAIL"},
      {"NEWSUMMARY", "newthings", "NEWSUMMARY"}, {"NEWCROSSTAB", "newthings", "NEWCROSSTAB"},
      {"NEWLABEL", "newthings", "NEWLABEL"},   {"FINDREQUESTS", "findrequests", ""},
      {"BATCH", "viewlists", "BATCH"},         {"DASHBOARD", "viewlists", "DASHBOARD"},
      {"EXPORT", "viewlists", "EXPORT"},       {"IMPORT", "viewlists", "IMPORT"},
  };
  return table;
}

const TaskLink* findTask(std::string_view name) {
  const std::string wanted = upper(trimAll(name));
  for (const TaskLink& t : taskLinks())
    if (wanted == t.name) return &t;
  return nullptr;
}

LinkDecision decideLink(std::string_view address, std::string_view fromPage) {
  std::string a(trimAll(address));
  // The scheme: letters before a colon (two at least, so that no drive letter counts).
  std::string scheme;
  // A colon at position 1, as in "C:\x", is a drive letter, so the address is treated as a path.
  const size_t colon = a.find(':');
  if (colon != std::string::npos && colon >= 2) {
    bool letters = true;
    for (size_t i = 0; i < colon; ++i) letters = letters && std::isalpha(static_cast<unsigned char>(a[i]));
    if (letters) scheme = upper(a.substr(0, colon));
  }
  // Handed out unchanged; the folder rules below apply to local paths only.
  if (scheme == "HTTP" || scheme == "HTTPS" || scheme == "MAILTO") return {LinkAction::OpenOutside, a};
  std::string path;
  if (scheme == "FILE") {
    path = a.substr(colon + 1);
    if (path.rfind("//", 0) == 0) {
      const size_t slash = path.find('/', 2);
      path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    path = decoded(path);
  } else if (scheme.empty()) {
    // The query and fragment are cut before decoding, so that an encoded "%23" stays part of the
    // file name.
    path = decoded(a.substr(0, a.find_first_of("?#")));
  } else {
    return {};  // no other kind of address is followed or run
  }
  // "**" marks a link that would hand over a form's values; the pane has no live form, so it goes.
  for (const char* mark : {"**/", "**\\", "**"})
    for (size_t at; (at = path.find(mark)) != std::string::npos;) path.erase(at, std::string_view(mark).size());
  if (path.empty()) return {};
  const std::string help = helpFolder(), mine = privatePageFolder();
  const fs::path page = fs::path(std::string(fromPage)).lexically_normal();
  // Relative links start from the current page only when it is one of the program's own; otherwise
  // they start from the Help folder. Task links depend on this too.
  const bool ownPage = !fromPage.empty() && (inside(page, help) || inside(page, mine));
  fs::path target = fs::path(path);
  if (target.is_relative()) target = (ownPage ? page.parent_path() : fs::path(help)) / target;
  // Normalised before the folder tests, so that ".." parts are resolved first and the tests see
  // where the path really leads.
  target = target.lexically_normal();
  // A page written into the private folder links to the Help folder's pages by their names.
  if (inside(target, mine) && target.parent_path() == fs::path(mine).lexically_normal()) {
    std::error_code ec;
    if (!fs::is_regular_file(target, ec)) target = fs::path(help) / target.filename();
  }
  // Only files directly in the Help folder count, not those in folders below it, because helpFile
  // looks up bare names.
  const bool inHelp = inside(target, help) && target.parent_path() == fs::path(help).lexically_normal();
  const bool inMine = inside(target, mine);
  const std::string ext = upper(target.extension().string());
  if (ext == ".HTM" || ext == ".HTML") {
    if (inMine) return {LinkAction::Follow, target.string()};
    if (!inHelp) return {};
    // Looked up again by name, so a link whose case differs from the stored file still opens it.
    std::optional<std::string> found = helpFile(target.filename().string());
    return found ? LinkDecision{LinkAction::Follow, *found} : LinkDecision{};
  }
  // A task link: its last part names the task.
  if (!ownPage || !(inHelp || inMine)) return {};
  const std::string name = upper(target.filename().string());
  if (!findTask(name)) return {};
  return {LinkAction::Task, name};
}

}  // namespace reqmgr
