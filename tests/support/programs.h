#pragma once
// The one way a test starts an outside program. Every program a test runs is named in the table below
// with the Debian package that provides it; a program that is missing fails the test with a message that
// says which package to add to scripts/install-deps, instead of a confusing assertion further on. A ctest
// case (tests/layering/programs_test.cpp) checks the table against the packages that scripts/install-deps
// installs, and that no test starts a program any other way.
//
//   std::string text = kvtest::runProgram("pdftotext", {"-layout", pdf, "-"}).output;
//   kvtest::ProgramRun r = kvtest::runPython(kvtest::fixture("rows.py"), {file});
//   kvtest::ProgramRun k = kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", {"eval", "1+1"});

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

struct OutsideProgram {
  const char* name;     // as a test asks for it
  const char* package;  // the Debian package that installs it
  const char* dir;      // where it is taken from before PATH ("" for PATH alone)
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
      // The system's interpreter, where the Debian packages of the modules below install them (a python3
      // of the user's own earlier on PATH does not see them).
      {"python3", "python3", "/usr/bin"},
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
      {"runuser", "util-linux", "/usr/sbin"},
      {"dpkg-query", "dpkg", "/usr/bin"},
      {"chattr", "e2fsprogs", "/usr/bin"},
      {"Xvfb", "xvfb", ""},
      {"xvfb-run", "xvfb", ""},
      {"xdotool", "xdotool", ""},
      {"openbox", "openbox", ""},
      {"xprop", "x11-utils", ""},
      {"xwininfo", "x11-utils", ""},
      // A private session bus for the service's tests, and a caller on it.
      {"dbus-daemon", "dbus-daemon", ""},
      {"gdbus", "libglib2.0-bin", ""},
      {"chromium", "chromium", ""},
  };
  return table;
}

struct PythonModule {
  const char* name;     // as a script imports it
  const char* package;  // the Debian package that installs it for the system's python3
};

// Every Python module that the tests' scripts import and the standard library does not hold.
inline const std::vector<PythonModule>& pythonModules() {
  static const std::vector<PythonModule> table = {
      {"dbf", "python3-dbf"},           {"dbfread", "python3-dbfread"}, {"openpyxl", "python3-openpyxl"},
      {"aiosmtpd", "python3-aiosmtpd"}, {"reportlab", "python3-reportlab"}, {"pypdf", "python3-pypdf"},
      {"PIL", "python3-pil"},           {"dbus", "python3-dbus"},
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

// How a program is run.
struct RunOptions {
  std::vector<std::string> env;    // "NAME=value" settings for the program alone
  std::vector<std::string> unset;  // variables of the test's environment the program does not see
  std::string dir;                 // its working folder ("" for the test's own)
  bool errors = true;              // its standard error goes into `output` too (else into `errors`)
  std::string log;                 // when set, everything it prints is appended to this file instead
};

struct ProgramRun {
  bool found = false;  // the program was installed and started
  int status = -1;     // its exit status (-1 when it did not run or was killed)
  std::string output;  // what it wrote to stdout (and to stderr, unless RunOptions::errors is false)
  std::string errors;  // what it wrote to stderr when RunOptions::errors is false
  bool ok() const { return found && status == 0; }
};

namespace detail {

inline std::string readFd(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
      out.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  return out;
}

// The environment of the test with OPTIONS' settings and removals.
inline std::vector<std::string> environmentFor(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    std::string s = *e;
    vars[s.substr(0, s.find('='))] = s;
  }
  for (const auto& name : options.unset) vars.erase(name);
  for (const auto& s : options.env) vars[s.substr(0, s.find('='))] = s;
  std::vector<std::string> out;
  for (auto& [name, s] : vars) out.push_back(s);
  return out;
}

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A started process whose standard output (and error) go to a pipe, or to a log file; stdin is /dev/null.
struct Spawned {
  pid_t pid = -1;
  int out = -1;          // the read end of its output pipe (-1 with a log)
  std::string errFile;   // where its stderr went when it is kept apart
};

inline Spawned spawn(const std::string& path, std::vector<std::string> argv, const RunOptions& options) {
  Spawned s;
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (!options.log.empty()) {
    posix_spawn_file_actions_addopen(&fa, 1, options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  } else {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&fa);
      return s;
    }
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    if (options.errors) {
      posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
    } else {
      char name[] = "/tmp/kvtest-stderr-XXXXXX";
      int fd = mkstemp(name);
      if (fd >= 0) {
        close(fd);
        s.errFile = name;
        posix_spawn_file_actions_addopen(&fa, 2, name, O_WRONLY | O_TRUNC, 0600);
      }
    }
  }
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.dir.c_str());
  std::vector<std::string> env = environmentFor(options);
  std::vector<char*> args = pointers(argv), envp = pointers(env);
  int rc = posix_spawn(&s.pid, path.c_str(), &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (rc != 0) {
    s.pid = -1;
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    return s;
  }
  s.out = pipeFds[0];
  return s;
}

inline int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs PATH with ARGV (ARGV[0] included) to its end.
inline ProgramRun run(const std::string& path, std::vector<std::string> argv, const RunOptions& options) {
  ProgramRun r;
  Spawned s = spawn(path, std::move(argv), options);
  if (s.pid < 0) {
    r.output = "cannot start " + path + ": " + std::strerror(errno);
    return r;
  }
  r.found = true;
  if (s.out >= 0) {
    r.output = readFd(s.out);
    close(s.out);
  }
  r.status = waitFor(s.pid);
  if (!s.errFile.empty()) {
    FILE* f = std::fopen(s.errFile.c_str(), "rb");
    if (f) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.errors.append(buf, n);
      std::fclose(f);
    }
    std::remove(s.errFile.c_str());
  }
  return r;
}

// After a Python run: a module the script imports and that is not installed fails the test with the
// package to add (a module of the table), instead of a traceback further on.
inline void checkPythonModules(const ProgramRun& r) {
  static const std::string marker = "ModuleNotFoundError: No module named '";
  for (const std::string* text : {&r.output, &r.errors}) {
    size_t at = text->find(marker);
    if (at == std::string::npos) continue;
    std::string module = text->substr(at + marker.size());
    module = module.substr(0, module.find_first_of("'."));
    std::string package;
    for (const auto& m : pythonModules())
      if (module == m.name) package = m.package;
    ADD_FAILURE() << "the Python module " << module << " is not installed: add its package"
                  << (package.empty() ? " (and a row of pythonModules() in tests/support/programs.h)"
                                      : " " + package)
                  << " to scripts/install-deps";
  }
}

inline ProgramRun missing(const std::string& name) {
  ProgramRun r;
  r.output = notInstalledMessage(name);
  return r;
}

}  // namespace detail

// Runs the program NAME of the table with ARGS, each passed as one argument (no shell).
inline ProgramRun runProgram(const std::string& name, const std::vector<std::string>& args,
                             const RunOptions& options = {}) {
  std::string path = requireProgram(name);
  if (path.empty()) return detail::missing(name);
  std::vector<std::string> argv{name};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramRun r = detail::run(path, std::move(argv), options);
  if (name == "python3") detail::checkPythonModules(r);
  return r;
}

inline ProgramRun runProgram(const std::string& name, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  RunOptions options;
  options.env = env;
  return runProgram(name, args, options);
}

// Runs the command line whose first word is the program NAME of the table and REST the rest (quoted by the
// caller; pipes into programs of the shell's own package and redirections allowed) through /bin/sh.
inline ProgramRun runCommandLine(const std::string& name, const std::string& rest, const RunOptions& options = {}) {
  std::string path = requireProgram(name);
  if (path.empty()) return detail::missing(name);
  std::string line = shellQuote(path) + (rest.empty() ? "" : " " + rest);
  ProgramRun r = detail::run("/bin/sh", {"sh", "-c", line}, options);
  if (name == "python3") detail::checkPythonModules(r);
  return r;
}

inline ProgramRun runCommandLine(const std::string& name, const std::string& rest,
                                 const std::vector<std::string>& env) {
  RunOptions options;
  options.env = env;
  return runCommandLine(name, rest, options);
}

// What NAME with ARGS prints.
inline std::string programOutput(const std::string& name, const std::vector<std::string>& args,
                                 const RunOptions& options = {}) {
  return runProgram(name, args, options).output;
}

// What the command line of NAME and REST (as runCommandLine takes them) prints, its errors included.
inline std::string commandOutput(const std::string& name, const std::string& rest) {
  return runCommandLine(name, rest).output;
}

// What the command line of NAME and REST prints on its standard output alone.
inline std::string commandStdout(const std::string& name, const std::string& rest) {
  RunOptions apart;
  apart.errors = false;
  return runCommandLine(name, rest, apart).output;
}

// Fails the current test unless the system's python3 imports MODULE, a module of the table; true when it does.
inline bool requirePythonModule(const std::string& module) {
  static std::set<std::string> known;
  if (known.count(module)) return true;
  const char* package = nullptr;
  for (const auto& m : pythonModules())
    if (module == m.name) package = m.package;
  if (!package) {
    ADD_FAILURE() << "the Python module " << module << " is not in pythonModules() of tests/support/programs.h: "
                  << "add it with its Debian package, and the package to scripts/install-deps";
    return false;
  }
  ProgramRun r = runProgram("python3", {"-c", "import " + module});
  if (!r.found) return false;
  if (r.status != 0) {
    if (r.output.find("ModuleNotFoundError") == std::string::npos)
      ADD_FAILURE() << "the Python module " << module << " does not load:\n" << r.output;
    return false;
  }
  known.insert(module);
  return true;
}

// Runs the Python program file SCRIPT with ARGS on the system's interpreter.
inline ProgramRun runPython(const std::string& script, const std::vector<std::string>& args = {},
                            const RunOptions& options = {}) {
  std::vector<std::string> all{script};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram("python3", all, options);
}

// Runs the Python program text CODE with ARGS (its sys.argv[1:]) on the system's interpreter.
inline ProgramRun runPythonCode(const std::string& code, const std::vector<std::string>& args = {},
                                const RunOptions& options = {}) {
  std::vector<std::string> all{"-c", code};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram("python3", all, options);
}

// Writes the Python program text PROGRAM to DIR/script.py and runs it there (DIR its working folder).
inline ProgramRun runPythonIn(const std::string& dir, const std::string& program, const RunOptions& options = {}) {
  const std::string script = dir + "/script.py";
  if (FILE* f = std::fopen(script.c_str(), "wb")) {
    std::fwrite(program.data(), 1, program.size(), f);
    std::fclose(f);
  }
  RunOptions in = options;
  in.dir = dir;
  return runPython(script, {}, in);
}

// Runs a program of this build (kvsh, kelvane, kvinstall) at PATH with ARGS: the build makes it, so it is in
// no package table.
inline ProgramRun runBuilt(const std::string& path, const std::vector<std::string>& args,
                           const RunOptions& options = {}) {
  if (access(path.c_str(), X_OK) != 0) {
    ADD_FAILURE() << path << " is not built";
    return detail::missing(path);
  }
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  return detail::run(path, std::move(argv), options);
}

// Starts a program of this build at PATH with ARGS beside the test (what it prints goes to OPTIONS' log,
// which should be set); its process id, or -1 when it could not be started. The caller waits for it with
// waitBuilt (or waitpid).
inline pid_t startBuilt(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
  if (access(path.c_str(), X_OK) != 0) {
    ADD_FAILURE() << path << " is not built";
    return -1;
  }
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  const detail::Spawned s = detail::spawn(path, std::move(argv), options);
  if (s.out >= 0) close(s.out);
  return s.pid;
}
// Waits for a program started with startBuilt; its exit status (-1 when it was killed).
inline int waitBuilt(pid_t pid) { return detail::waitFor(pid); }

// Runs a program of this build at PATH with the rest of its command line REST (quoted by the caller)
// through /bin/sh.
inline ProgramRun runBuiltCommandLine(const std::string& path, const std::string& rest,
                                      const RunOptions& options = {}) {
  if (access(path.c_str(), X_OK) != 0) {
    ADD_FAILURE() << path << " is not built";
    return detail::missing(path);
  }
  return detail::run("/bin/sh", {"sh", "-c", shellQuote(path) + (rest.empty() ? "" : " " + rest)}, options);
}

// A program of this build started by BackgroundProgram (it is in no package table).
struct BuiltProgram {
  std::string path;
};

// A program of the table (or of this build) that runs beside the test (a server, the program under test)
// and is stopped with SIGTERM when the object goes; one that does not end on it within a few seconds is
// killed. readLine() reads what it prints, a line at a time; ended() tells whether it ended by itself.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& name, const std::vector<std::string>& args, const RunOptions& options = {}) {
    std::string path = requireProgram(name);
    if (path.empty()) {
      problem_ = notInstalledMessage(name);
      return;
    }
    start(path, name, args, options);
  }
  BackgroundProgram(const BuiltProgram& built, const std::vector<std::string>& args, const RunOptions& options = {}) {
    if (access(built.path.c_str(), X_OK) != 0) {
      problem_ = built.path + " is not built";
      return;
    }
    start(built.path, built.path, args, options);
  }
  ~BackgroundProgram() { stop(); }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return pid_ > 0 || endedBy_ != 0; }
  const std::string& problem() const { return problem_; }  // why it did not start
  pid_t pid() const { return pid_; }

  // True once the program has ended by itself (it is reaped then); `how()` says how it ended.
  bool ended() {
    if (pid_ <= 0) return endedBy_ != 0;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r != pid_) return false;
    reaped(status);
    return true;
  }
  // "exit status N" or "signal N (name)" once it has ended; empty while it runs.
  std::string how() const {
    if (endedBy_ == 1) return "exit status " + std::to_string(exitStatus_);
    if (endedBy_ == 2) return "signal " + std::to_string(signal_) + " (" + strsignal(signal_) + ")";
    return {};
  }
  int exitStatus() const { return endedBy_ == 1 ? exitStatus_ : -1; }
  int signal() const { return endedBy_ == 2 ? signal_ : 0; }

  // Waits up to MS milliseconds for the program to end; true when it has.
  bool waitEnd(int ms) {
    if (ended()) return true;
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (fd < 0) return ended();
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
    }
    close(fd);
    return ended();
  }

  // The next line it printed (without its line end); empty at the end of its output.
  std::string readLine() {
    std::string line;
    char c;
    while (out_ >= 0 && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // Stops it (SIGTERM, SIGKILL when it is still there five seconds later) and waits for it; its exit
  // status, or -1.
  int stop() {
    if (out_ >= 0) close(out_);
    out_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      if (!waitEnd(5000)) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped(status);
      }
    }
    if (!errFile_.empty()) std::remove(errFile_.c_str());
    errFile_.clear();
    return exitStatus();
  }

 private:
  void start(const std::string& path, const std::string& name, const std::vector<std::string>& args,
             const RunOptions& options) {
    std::vector<std::string> argv{name};
    argv.insert(argv.end(), args.begin(), args.end());
    detail::Spawned s = detail::spawn(path, std::move(argv), options);
    if (s.pid < 0) {
      problem_ = name + " could not be started";
      return;
    }
    pid_ = s.pid;
    out_ = s.out;
    errFile_ = s.errFile;
  }
  void reaped(int status) {
    if (WIFSIGNALED(status)) {
      endedBy_ = 2;
      signal_ = WTERMSIG(status);
    } else {
      endedBy_ = 1;
      exitStatus_ = WEXITSTATUS(status);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int endedBy_ = 0;  // 1 exited, 2 killed by a signal
  int exitStatus_ = -1;
  int signal_ = 0;
  std::string errFile_;
  std::string problem_;
};

}  // namespace kvtest
