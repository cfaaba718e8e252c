/*
 * Writes desktop entry files that start a program, and reads such entries back. writeShortcut
 * checks the name, builds one text and puts it into the desktop and the applications folder, each
 * file under a temporary name first. Values pass through two layers of quoting, one for the
 * arguments of a command and one for strings of the file, so a reader must undo them in reverse:
 * readDesktopEntry first, then splitExec on the Exec value.
 */
#include "platform/shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace plat {
namespace {

// A value as a desktop entry's string type writes it.
std::string escapeValue(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeValue(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A single backslash at the end has nothing to escape and is kept.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    // Besides the escapes that escapeValue writes, "\s" is read as a space. Any other escaped
    // character stands for itself, which also covers the double backslash.
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// One argument of an Exec line: in double quotes when it holds a reserved character, "%" doubled so it
// is no field code.
std::string execArgument(std::string_view arg) {
  static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string body;
  // An empty argument needs its quotes, or it would vanish between the spaces of the line.
  bool quote = arg.empty();
  for (char c : arg) {
    if (reserved.find(c) != std::string_view::npos) quote = true;
    if (c == '%') {
      body += "%%";
      continue;
    }
    // These four need a backslash even inside quotes. All of them are in the reserved set too, so
    // the quotes are sure to be added.
    if (c == '"' || c == '`' || c == '$' || c == '\\') body += '\\';
    body += c;
  }
  if (!quote) return std::string(arg);
  return "\"" + body + "\"";
}

void checkName(std::string_view name) {
  // The name becomes a file name. 200 bytes leave room for ".desktop" and ".new", 212 in all,
  // under the usual limit of 255.
  bool ok = !name.empty() && name != "." && name != ".." && name.size() <= 200;
  // Read as unsigned, so the bytes of UTF-8 letters lie above the control characters and pass.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') ok = false;
  if (!ok) throw ShortcutError("\"" + std::string(name) + "\" cannot be the name of a shortcut");
}

void writeFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
  std::filesystem::path tmp = file;
  tmp += ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The final mode is set on the open file before the rename, so the shortcut appears under its
  // name complete and with its permissions.
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fchmod(fd, mode) == 0;
  // Saved before close can change errno.
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    throw ShortcutError("The shortcut " + file.string() + " cannot be written: " + std::strerror(err));
  }
}

std::filesystem::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::filesystem::path(h) : std::filesystem::current_path();
}

std::filesystem::path envFolder(const char* name, const std::filesystem::path& fallback) {
  const char* v = std::getenv(name);
  // Only an absolute path counts; a relative, empty or missing value gives the fallback.
  return v && *v == '/' ? std::filesystem::path(v) : fallback;
}

// XDG_DESKTOP_DIR of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
std::filesystem::path desktopFolder() {
  std::ifstream in(envFolder("XDG_CONFIG_HOME", home() / ".config") / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    static constexpr std::string_view key = "XDG_DESKTOP_DIR=\"";
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // The slash after $HOME is skipped too, because joining a path with an absolute one would drop
    // the home folder: "$HOME/Desktop" leaves "Desktop". For "$HOME" alone the rest is empty.
    if (value.compare(0, 5, "$HOME") == 0) return home() / value.substr(value.size() > 5 ? 6 : 5);
    if (!value.empty() && value[0] == '/') return value;
  }
  // Reached when the file is missing or no line gives a usable folder.
  return home() / "Desktop";
}

}  // namespace

ShortcutFolders ShortcutFolders::ofUser() {
  return {desktopFolder(), envFolder("XDG_DATA_HOME", home() / ".local" / "share") / "applications"};
}

std::string desktopEntry(const Shortcut& s) {
  std::string exec = execArgument(s.target.string());
  for (const std::string& a : s.arguments) exec += " " + execArgument(a);
  std::string out = "[Desktop Entry]\nType=Application\nVersion=1.5\n";
  out += "Name=" + escapeValue(s.name) + "\n";
  // The command is already quoted for Exec and is now escaped as a string value. One backslash in
  // an argument becomes two in execArgument and four in the file.
  out += "Exec=" + escapeValue(exec) + "\n";
  if (!s.workingFolder.empty()) out += "Path=" + escapeValue(s.workingFolder.string()) + "\n";
  out += "Terminal=false\n";
  return out;
}

std::vector<std::filesystem::path> writeShortcut(const Shortcut& s, const ShortcutFolders& folders) {
  // Checked before a folder or file is made, so a refused name leaves nothing behind.
  checkName(s.name);
  std::string text = desktopEntry(s);
  std::vector<std::filesystem::path> written;
  for (const std::filesystem::path& folder : {folders.desktop, folders.applications}) {
    std::error_code ec;
    // An error here is not reported by itself; if the folder is missing, writeFile fails and
    // throws.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path file = folder / (s.name + ".desktop");
    // A desktop starts only the entries on it that may be run.
    writeFile(file, text, folder == folders.desktop ? 0755 : 0644);
    written.push_back(file);
  }
  return written;
}

// Collects the keys of the "[Desktop Entry]" group and skips all other groups, whatever their
// lines hold. When a key comes twice, the later value wins.
std::map<std::string, std::string> readDesktopEntry(std::string_view text) {
  std::map<std::string, std::string> keys;
  bool inGroup = false, seen = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // A last line without a newline is still read, and the loop ends after it.
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw ShortcutError("A desktop entry line has no \"=\": " + std::string(line));
    // Split at the first "=", so a value may hold more of them. Spaces around the sign are cut:
    // "Name = A" gives "Name" and "A".
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    keys[std::string(key)] = unescapeValue(value);
  }
  // A group without keys is accepted and gives an empty map; only a missing group is an error.
  if (!seen) throw ShortcutError("The text is not a desktop entry");
  return keys;
}

// Expects the value with its string escapes already undone. For example, /bin/app "a b" c%% gives
// three arguments: /bin/app, a b and c%.
std::vector<std::string> splitExec(std::string_view exec) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (exec[i] == '"') {
      for (++i;; ++i) {
        if (i >= exec.size()) throw ShortcutError("An Exec value has an unclosed quote");
        if (exec[i] == '"') break;
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the argument.
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        arg += exec[i];
      }
      // Steps over the closing quote. An empty pair of quotes still adds an empty argument below.
      ++i;
    } else {
      for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        arg += exec[i];
      }
    }
    out.push_back(arg);
  }
  return out;
}

}  // namespace plat
