#pragma once
// The tests' mail server: fixtures/smtpsink.py started on a free port of the loopback and stopped with
// the test, keeping what it receives in a folder of its own; and the parts of a received message as
// Python's email package reads them.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../runtime/table/tempdir.h"
#include "platformtesting.h"

extern char** environ;

namespace plat::testing {

class SmtpSink {
 public:
  // mode: plain, starttls, tls or silent; with a user, the login is required.
  explicit SmtpSink(const std::string& mode, const std::string& user = "", const std::string& password = "",
                    const std::string& cert = "", const std::string& key = "") {
    std::vector<std::string> args{"/usr/bin/python3", fixture("smtpsink.py"), dir_.path(), mode, user, password,
                                  cert, key};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) throw std::runtime_error("the mail sink cannot be started");
    // The sink prints its port once it listens.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the mail sink did not start");
  }
  ~SmtpSink() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return port_; }
  // The n-th message received (from 1), as it came, and its envelope (sender, then recipients).
  std::string message(int n) const { return readAll(dir_.file(std::to_string(n) + ".eml")); }
  std::string envelope(int n) const { return readAll(dir_.file(std::to_string(n) + ".env")); }
  std::string messageFile(int n) const { return dir_.file(std::to_string(n) + ".eml"); }
  bool received(int n) const { return std::filesystem::exists(messageFile(n)); }

 private:
  rt::testing::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// One item of a message as fixtures/mailparts.py reads it.
struct MailPart {
  std::string kind;  // subject, from, to, cc, bcc, text, html, attachment
  std::string value;
  std::string type;  // attachment: its content type
  std::string data;  // attachment: its bytes
};

inline std::vector<MailPart> readParts(const std::string& emlFile) {
  std::vector<MailPart> parts;
  std::istringstream lines(python("mailparts.py", "'" + emlFile + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    MailPart part;
    std::string value, data;
    words >> part.kind >> value;
    part.value = unhex(value);
    if (part.kind == "attachment") {
      words >> part.type >> data;
      part.data = unhex(data);
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace plat::testing
