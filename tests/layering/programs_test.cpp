// The outside programs of the tests: every program and Python module the test helper
// (tests/support/programs.h) is asked for comes from a package that scripts/install-deps installs, directly
// or as a dependency; a missing one fails a test with the package to add; and no test starts a program
// another way, so an omission cannot come back unseen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/programs.h"

namespace layering {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The packages of the `packages=( ... )` list of scripts/install-deps.
std::set<std::string> installDepsPackages() {
  const std::string text = slurp(fs::path(KV_SOURCE_DIR) / "scripts" / "install-deps");
  std::set<std::string> out;
  size_t start = text.find("packages=(");
  if (start == std::string::npos) return out;
  std::istringstream lines(text.substr(start + 10, text.find(')', start) - start - 10));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string w; words >> w;) out.insert(w);
  }
  return out;
}

// What dpkg knows of the installed packages: the essential ones (always there on Debian), what each
// depends on (every alternative) and the virtual names each provides.
struct InstalledPackages {
  std::set<std::string> installed, essential;
  std::map<std::string, std::vector<std::string>> depends;  // package -> names it depends on
  std::map<std::string, std::vector<std::string>> providers;  // virtual name -> packages

  // The package names of a Depends field: alternatives and versions dropped, architecture qualifiers too.
  static std::vector<std::string> names(const std::string& field) {
    std::vector<std::string> out;
    static const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]*))");
    for (auto it = std::sregex_iterator(field.begin(), field.end(), name); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1].str());
    return out;
  }

  static InstalledPackages read() {
    InstalledPackages p;
    const kvtest::ProgramRun r = kvtest::runProgram(
        "dpkg-query",
        {"-W", "-f=${Package}\\t${db:Status-Abbrev}\\t${Essential}\\t${Provides}\\t${Pre-Depends}, ${Depends}\\n"});
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream cols(line);
      for (std::string c; std::getline(cols, c, '\t');) f.push_back(c);
      if (f.size() < 5 || f[1].rfind("ii", 0) != 0) continue;
      p.installed.insert(f[0]);
      if (f[2] == "yes") p.essential.insert(f[0]);
      for (const std::string& v : names(f[3])) p.providers[v].push_back(f[0]);
      for (const std::string& d : names(f[4])) p.depends[f[0]].push_back(d);
    }
    return p;
  }

  // Every installed package that ROOTS bring in, themselves included.
  std::set<std::string> closure(const std::set<std::string>& roots) const {
    std::set<std::string> seen;
    std::vector<std::string> todo(roots.begin(), roots.end());
    while (!todo.empty()) {
      std::string n = todo.back();
      todo.pop_back();
      std::vector<std::string> real;
      if (installed.count(n)) real.push_back(n);
      if (auto v = providers.find(n); v != providers.end()) real.insert(real.end(), v->second.begin(), v->second.end());
      for (const std::string& r : real) {
        if (!seen.insert(r).second) continue;
        if (auto d = depends.find(r); d != depends.end()) todo.insert(todo.end(), d->second.begin(), d->second.end());
      }
    }
    return seen;
  }
};

// The package that installed FILE, as `dpkg -S` names it (the file as given, with its links resolved, and
// as a merged-/usr system registers it, without /usr); empty when none did.
std::string ownerOf(const std::string& file) {
  std::vector<std::string> tries{file};
  std::error_code ec;
  const std::string real = fs::canonical(file, ec).string();
  if (!ec) tries.push_back(real);
  for (size_t i = 0, n = tries.size(); i < n; ++i)
    if (tries[i].rfind("/usr/", 0) == 0) tries.push_back(tries[i].substr(4));
  for (const std::string& t : tries) {
    kvtest::RunOptions apart;
    apart.errors = false;
    const kvtest::ProgramRun r = kvtest::runProgram("dpkg-query", {"-S", t}, apart);
    if (r.status != 0) continue;
    std::string line = r.output.substr(0, r.output.find('\n'));
    std::string package = line.substr(0, line.find(':'));  // "pkg: /path" or "pkg:arch: /path"
    if (!package.empty() && package.find(',') == std::string::npos) return package;
  }
  return {};
}

class PackageCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    packages_ = new InstalledPackages(InstalledPackages::read());
    listed_ = new std::set<std::string>(installDepsPackages());
    std::set<std::string> roots = *listed_;
    roots.insert(packages_->essential.begin(), packages_->essential.end());
    provided_ = new std::set<std::string>(packages_->closure(roots));
  }
  static void TearDownTestSuite() {
    delete packages_;
    delete listed_;
    delete provided_;
  }

  // Complaints about one row: FILE (the program or the module's file) and the PACKAGE its row names.
  static std::vector<std::string> check(const std::string& what, const std::string& file, const std::string& package) {
    std::vector<std::string> complaints;
    const std::string owner = ownerOf(file);
    if (owner.empty()) {
      complaints.push_back(what + ": " + file + " belongs to no Debian package");
      return complaints;
    }
    if (!provided_->count(owner))
      complaints.push_back(what + ": its package " + owner + " is not installed by scripts/install-deps");
    if (!provided_->count(package))
      complaints.push_back(what + ": the package of its row, " + package + ", is not installed by scripts/install-deps");
    if (owner != package && !packages_->closure({package}).count(owner))
      complaints.push_back(what + ": its row names " + package + ", but " + file + " comes from " + owner +
                           ", which " + package + " does not bring in");
    return complaints;
  }

  static InstalledPackages* packages_;
  static std::set<std::string>* listed_;
  static std::set<std::string>* provided_;
};

InstalledPackages* PackageCheck::packages_ = nullptr;
std::set<std::string>* PackageCheck::listed_ = nullptr;
std::set<std::string>* PackageCheck::provided_ = nullptr;

TEST_F(PackageCheck, EveryProgramOfTheTableComesFromAPackageThatInstallDepsInstalls) {
  ASSERT_FALSE(listed_->empty()) << "no packages=( ... ) list in scripts/install-deps";
  ASSERT_FALSE(packages_->installed.empty()) << "dpkg-query listed no installed package";
  std::vector<std::string> complaints;
  for (const kvtest::OutsideProgram& p : kvtest::outsidePrograms()) {
    const std::string path = kvtest::locateProgram(p.name);
    if (path.empty()) {
      complaints.push_back(kvtest::notInstalledMessage(p.name) + " (" + p.package + ")");
      continue;
    }
    for (std::string& c : check(p.name, path, p.package)) complaints.push_back(std::move(c));
  }
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

TEST_F(PackageCheck, EveryPythonModuleOfTheTableComesFromAPackageThatInstallDepsInstalls) {
  std::vector<std::string> complaints;
  for (const kvtest::PythonModule& m : kvtest::pythonModules()) {
    const kvtest::ProgramRun r = kvtest::runPythonCode("import sys, " + std::string(m.name) + " as m; print(m.__file__)");
    if (r.status != 0) {
      complaints.push_back(std::string("the Python module ") + m.name + " is not installed (" + m.package + ")");
      continue;
    }
    std::string file = r.output.substr(0, r.output.find('\n'));
    for (std::string& c : check(std::string("Python module ") + m.name, file, m.package))
      complaints.push_back(std::move(c));
  }
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

// The tests' Python scripts: a module outside the standard library that one imports has a row, and so does
// a program that one starts (their callers require it first).
TEST_F(PackageCheck, WhatAScriptImportsOrStartsHasARow) {
  // The standard library of the system's interpreter, which needs no row.
  const kvtest::ProgramRun r = kvtest::runPythonCode("import sys; print('\\n'.join(sorted(sys.stdlib_module_names)))");
  ASSERT_TRUE(r.ok()) << r.output;
  std::set<std::string> known;
  std::istringstream lines(r.output);
  for (std::string l; std::getline(lines, l);) known.insert(l);
  for (const kvtest::PythonModule& m : kvtest::pythonModules()) known.insert(m.name);
  static const std::regex import(R"(^\s*(?:import\s+|from\s+(?=[A-Za-z0-9_.]+\s+import\b))([A-Za-z_][A-Za-z0-9_]*))");
  static const std::regex started(R"(subprocess\.\w+\(\s*\[\s*["']([^"']+)["'])");
  std::vector<std::string> complaints;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "tests")) {
    if (!e.is_regular_file() || e.path().extension() != ".py") continue;
    for (const fs::directory_entry& s : fs::directory_iterator(e.path().parent_path()))  // its neighbours
      if (s.path().extension() == ".py") known.insert(s.path().stem().string());
    std::istringstream text(slurp(e.path()));
    int number = 0;
    bool inString = false;  // inside a triple-quoted text (a docstring)
    for (std::string line; std::getline(text, line);) {
      ++number;
      const bool wasInString = inString;
      for (size_t at = line.find("\"\"\""); at != std::string::npos; at = line.find("\"\"\"", at + 3)) inString = !inString;
      if (wasInString || inString) continue;
      std::smatch m;
      if (std::regex_search(line, m, import) && !known.count(m[1].str()))
        complaints.push_back(fs::relative(e.path(), KV_SOURCE_DIR).string() + ":" + std::to_string(number) +
                             ": imports " + m[1].str() + ", which has no row in pythonModules()");
      if (std::regex_search(line, m, started) && !kvtest::outsideProgram(m[1].str()))
        complaints.push_back(fs::relative(e.path(), KV_SOURCE_DIR).string() + ":" + std::to_string(number) +
                             ": starts " + m[1].str() + ", which has no row in outsidePrograms()");
    }
  }
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

TEST(OutsidePrograms, AMissingOneFailsTheTestWithThePackageToAdd) {
  // The program hidden from PATH, a program the table does not name, and a Python module that is nowhere.
  const fs::path empty = fs::temp_directory_path() / "kv-empty-path";
  fs::create_directories(empty);
  const std::string former = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", empty.c_str(), 1);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(kvtest::runProgram("qpdf", {"--version"}).found),
                          "qpdf is not installed: add its package to scripts/install-deps");
  setenv("PATH", former.c_str(), 1);
  EXPECT_NONFATAL_FAILURE(kvtest::runProgram("nosuchprogram", {}), "is not in the outside-program table");
  EXPECT_NONFATAL_FAILURE(kvtest::runPythonCode("import kv_no_such_module"),
                          "the Python module kv_no_such_module is not installed");
  EXPECT_NONFATAL_FAILURE(kvtest::requirePythonModule("kv_no_such_module"), "is not in pythonModules()");
}

TEST(OutsidePrograms, ARunGetsItsArgumentsEnvironmentFolderAndOutputsAsAsked) {
  const fs::path dir = fs::temp_directory_path() / "kv-program-run";
  fs::create_directories(dir);
  setenv("KV_PROGRAMS_TEST_GONE", "here", 1);
  kvtest::RunOptions o;
  o.env = {"KV_PROGRAMS_TEST=it's set"};
  o.unset = {"KV_PROGRAMS_TEST_GONE"};
  o.dir = dir.string();
  o.errors = false;
  const char* code =
      "import os, sys\n"
      "print(sys.argv[1:], os.environ.get('KV_PROGRAMS_TEST'), os.environ.get('KV_PROGRAMS_TEST_GONE'))\n"
      "print(os.getcwd())\n"
      "sys.stderr.write('to stderr\\n')\n"
      "sys.exit(3)\n";
  kvtest::ProgramRun r = kvtest::runPythonCode(code, {"a b", "'q'", "$HOME"}, o);
  unsetenv("KV_PROGRAMS_TEST_GONE");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "['a b', \"'q'\", '$HOME'] it's set None\n" + fs::canonical(dir).string() + "\n");
  EXPECT_EQ(r.errors, "to stderr\n");
  // Merged, the way most tests read a program, and through the shell with a quoted argument.
  r = kvtest::runCommandLine("python3", "-c 'import sys; print(sys.argv[1]); sys.stderr.write(\"e\\n\")' " +
                                            kvtest::shellQuote("it's"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, "it's\ne\n");
  fs::remove_all(dir);
}

// What one test file does to start a program other than through tests/support/programs.h: a line
// "file:line: ..." each. Comments do not count.
std::vector<std::string> startsOutsideTheHelper(const std::string& file, std::istream& text) {
  static const std::regex start(
      R"((?:^|[^A-Za-z0-9_.>])(popen|system|execl|execlp|execle|execv|execvp|execvpe|execve|fexecve|posix_spawnp?|QProcess)\b\s*[(:<]?)");
  std::vector<std::string> complaints;
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    std::string code = line.substr(0, line.find("//"));
    std::smatch m;
    if (!std::regex_search(code, m, start)) continue;
    const std::string word = m[1].str();
    // A call, or Qt's process class; the words alone (in a name, a text) start nothing.
    if (m[0].str().back() != '(' && word != "QProcess") continue;
    complaints.push_back(file + ":" + std::to_string(number) + ": starts a program with " + word +
                         " instead of kvtest::runProgram (tests/support/programs.h)");
  }
  return complaints;
}

TEST(OutsidePrograms, NoTestStartsAProgramButThroughTheHelper) {
  const fs::path tests = fs::path(KV_SOURCE_DIR) / "tests";
  std::vector<std::string> complaints;
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(tests)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".hpp") continue;
    const std::string rel = fs::relative(e.path(), KV_SOURCE_DIR).string();
    if (rel.rfind("tests/support/", 0) == 0 || rel.rfind("tests/layering/", 0) == 0) continue;
    ++files;
    std::ifstream in(e.path());
    for (std::string& c : startsOutsideTheHelper(rel, in)) complaints.push_back(std::move(c));
  }
  EXPECT_GT(files, 0) << "no test sources under " << tests;
  EXPECT_TRUE(complaints.empty()) << ::testing::PrintToString(complaints);
}

TEST(OutsidePrograms, AStartOutsideTheHelperIsNamedWithItsLine) {
  std::istringstream text(
      "FILE* p = popen(cmd.c_str(), \"r\");\n"          // 1
      "ASSERT_EQ(std::system(cmd.c_str()), 0);\n"       // 2
      "// popen(...) would be wrong here\n"             // 3: a comment
      "std::string ecosystem(\"x\");\n"                 // 4: a longer word
      "execv(args[0], args.data());\n"                  // 5
      "kvtest::runProgram(\"qpdf\", {\"--json\"});\n"   // 6: the helper
      "int rc = posix_spawn(&pid, exe, 0, 0, a, e);\n"  // 7
      "set(\"pg_system\", Value::text(\"x\"));\n"       // 8: a name in a text
      "QProcess p;\n");                                 // 9
  std::vector<std::string> got = startsOutsideTheHelper("tests/x/y_test.cpp", text);
  std::vector<std::string> lines;
  for (const std::string& c : got) lines.push_back(c.substr(0, c.find(": starts")));
  EXPECT_EQ(lines, (std::vector<std::string>{"tests/x/y_test.cpp:1", "tests/x/y_test.cpp:2", "tests/x/y_test.cpp:5",
                                             "tests/x/y_test.cpp:7", "tests/x/y_test.cpp:9"}));
  EXPECT_NE(got.at(0).find("with popen instead of kvtest::runProgram"), std::string::npos) << got.at(0);
}

}  // namespace
}  // namespace layering
