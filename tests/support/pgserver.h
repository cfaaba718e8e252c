#pragma once
// A PostgreSQL server that a test program starts for itself: a new cluster in a temporary folder,
// listening on a free loopback port, stopped when the object goes. The server refuses to run as root, so
// under root it runs as the `postgres` system user.
//
//   kvtest::pg::Server server;
//   std::string why;
//   if (!server.start(why)) FAIL() << why;
//   ... SQLSTRINGCONNECT(server.connectionString()) ...

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../shell/tempdir.h"

namespace kvtest::pg {

const char* const kBin = "/usr/lib/postgresql/15/bin/";
const char* const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
const char* const kUser = "kvtest";
const char* const kPassword = "Pg-Test-Secret";

// Runs a program (no shell) with its output appended to `log`; its exit status, or -1.
inline int run(std::vector<std::string> argv, const std::string& log) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port that nothing listens on at the moment.
inline int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

class Server {
 public:
  // On a free port, or on `port` when one is given (a data source that names it was written first).
  bool start(std::string& why, int port = 0) {
    std::vector<std::string> as;  // how to run the server's programs
    if (geteuid() == 0) {
      passwd* pw = getpwnam("postgres");
      if (!pw) {
        why = "running as root and there is no postgres user to run the server as";
        return false;
      }
      if (chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        why = "cannot hand the server's folder to the postgres user";
        return false;
      }
      as = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    }
    auto cmd = [&](std::vector<std::string> args) {
      std::vector<std::string> all = as;
      all.insert(all.end(), args.begin(), args.end());
      return run(all, log_);
    };
    {
      std::ofstream pw(dir_.file("pw"));
      pw << kPassword << "\n";
    }
    if (geteuid() == 0) {
      passwd* pw = getpwnam("postgres");
      if (chown(dir_.file("pw").c_str(), pw->pw_uid, pw->pw_gid) != 0) return false;
    }
    log_ = dir_.file("server.log");
    if (cmd({std::string(kBin) + "initdb", "-D", dir_.file("data"), "-U", kUser, "--auth=md5",
             "--pwfile=" + dir_.file("pw"), "-E", "UTF8", "--locale=C", "-N"}) != 0) {
      why = "initdb failed: see " + log_;
      return false;
    }
    // Another program may take the port between the probe and the start: try a few.
    for (int attempt = 0; attempt < (port > 0 ? 1 : 5); ++attempt) {
      port_ = port > 0 ? port : freePort();
      // TCP on the loopback only: no socket file, whose path could be too long in a deep temporary folder.
      std::string opts = "-p " + std::to_string(port_) +
                         " -c listen_addresses=127.0.0.1 -c unix_socket_directories='' -c fsync=off";
      if (cmd({std::string(kBin) + "pg_ctl", "-D", dir_.file("data"), "-l", dir_.file("pg.log"), "-w", "-t",
               "60", "-o", opts, "start"}) == 0) {
        started_ = true;
        return true;
      }
    }
    why = "the server did not start: see " + dir_.file("pg.log");
    return false;
  }
  ~Server() {
    if (!started_) return;
    std::vector<std::string> argv = {
        std::string(kBin) + "pg_ctl", "-D", dir_.file("data"), "-m", "immediate", "-w", "stop"};
    if (geteuid() == 0) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    run(argv, log_);
  }
  int port() const { return port_; }
  std::string connectionString(const std::string& password = kPassword) const {
    return std::string("DRIVER=") + kDriver + ";Server=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=postgres;UID=" + kUser + ";PWD=" + password + ";BoolsAsChar=0";
  }

 private:
  shell::testing::TempDir dir_;
  std::string log_ = "/dev/null";
  int port_ = 0;
  bool started_ = false;
};

}  // namespace kvtest::pg
