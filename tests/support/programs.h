#pragma once
// The one way a test starts an outside program. Every program a test runs is named in the table below
// with the Debian package that provides it; a program that is missing fails the test with a message that
// says which package to add to scripts/install-deps, instead of a confusing assertion further on. A ctest
// case checks the table against the packages that scripts/install-deps installs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvtest {

struct OutsideProgram {
  const char* name;     // as a test asks for it
  const char* package;  // the Debian package that installs it
  const char* dir;      // where it lives when it is not on PATH ("" for PATH)
};

// Every outside program the tests run. Keep it beside the helper: the package check reads it.
inline const std::vector<OutsideProgram>& outsidePrograms() {
  static const std::vector<OutsideProgram> table = {
      {"pdftotext", "poppler-utils", ""},
      {"pdfinfo", "poppler-utils", ""},
      {"pdfimages", "poppler-utils", ""},
      {"pdftoppm", "poppler-utils", ""},
      {"pdffonts", "poppler-utils", ""},
      {"qpdf", "qpdf", ""},
      {"unrtf", "unrtf", ""},
      {"ssconvert", "gnumeric", ""},
      {"xsltproc", "xsltproc", ""},
      {"openssl", "openssl", ""},
      {"python3", "python3", ""},
      {"sqlite3", "sqlite3", ""},
      {"odbcinst", "odbcinst", ""},
      {"cupsd", "cups-daemon", "/usr/sbin"},
      {"lp", "cups-client", ""},
      {"lpstat", "cups-client", ""},
      {"lpadmin", "cups-client", "/usr/sbin"},
      {"gs", "ghostscript", ""},
      {"fc-list", "fontconfig", ""},
      {"initdb", "postgresql-15", "/usr/lib/postgresql/15/bin"},
      {"pg_ctl", "postgresql-15", "/usr/lib/postgresql/15/bin"},
      {"Xvfb", "xvfb", ""},
      {"xvfb-run", "xvfb", ""},
      {"xdotool", "xdotool", ""},
      {"openbox", "openbox", ""},
      {"xprop", "x11-utils", ""},
      {"xwininfo", "x11-utils", ""},
  };
  return table;
}

// The row of NAME in the table, or nullptr.
inline const OutsideProgram* outsideProgram(const std::string& name) {
  for (const auto& p : outsidePrograms())
    if (name == p.name) return &p;
  return nullptr;
}

// Where NAME is installed: its own folder of the table, else the first folder of PATH that holds it; empty
// when it is nowhere.
inline std::string locateProgram(const std::string& name) {
  auto executable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
  if (const OutsideProgram* p = outsideProgram(name); p && *p->dir) {
    std::string path = std::string(p->dir) + "/" + name;
    if (executable(path)) return path;
  }
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty() && executable(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return {};
}

// The message a test fails with when NAME is missing.
inline std::string notInstalledMessage(const std::string& name) {
  return name + " is not installed: add its package to scripts/install-deps";
}

// The full path of NAME, or empty after failing the current test with the "is not installed" message (or,
// for a program the table does not name, with a message that asks for its row).
inline std::string requireProgram(const std::string& name) {
  if (!outsideProgram(name)) {
    ADD_FAILURE() << name << " is not in the outside-program table of tests/support/programs.h: add it "
                  << "with its Debian package, and the package to scripts/install-deps";
    return {};
  }
  std::string path = locateProgram(name);
  if (path.empty()) ADD_FAILURE() << notInstalledMessage(name);
  return path;
}

// One argument quoted for /bin/sh.
inline std::string shellQuote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

struct ProgramRun {
  bool found = false;  // the program was installed and started
  int status = -1;     // its exit status (-1 when it did not run or was killed)
  std::string output;  // what it wrote to stdout and stderr
  bool ok() const { return found && status == 0; }
};

// Runs the command line LINE, whose first word is the program NAME (the rest quoted by the caller, pipes and
// redirections allowed), through /bin/sh, and gives back its exit status and what it printed (stderr
// included unless the line redirects it). ENV holds "NAME=value" settings for the program alone.
inline ProgramRun runCommandLine(const std::string& name, const std::string& rest,
                                 const std::vector<std::string>& env = {}) {
  ProgramRun r;
  std::string path = requireProgram(name);
  if (path.empty()) {
    r.output = notInstalledMessage(name);
    return r;
  }
  r.found = true;
  std::string line;
  for (const auto& e : env) {
    size_t eq = e.find('=');
    line += e.substr(0, eq + 1) + shellQuote(eq == std::string::npos ? "" : e.substr(eq + 1)) + " ";
  }
  line += shellQuote(path) + (rest.empty() ? "" : " " + rest) + " 2>&1";
  FILE* p = popen(line.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs NAME with ARGS, each passed as one argument.
inline ProgramRun runProgram(const std::string& name, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {}) {
  std::string rest;
  for (const auto& a : args) rest += (rest.empty() ? "" : " ") + shellQuote(a);
  return runCommandLine(name, rest, env);
}

// What NAME with ARGS prints.
inline std::string programOutput(const std::string& name, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env = {}) {
  return runProgram(name, args, env).output;
}

}  // namespace kvtest
