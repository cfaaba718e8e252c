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
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../shell/tempdir.h"
#include "programs.h"

namespace kvtest::pg {

const char* const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
const char* const kUser = "kvtest";
const char* const kPassword = "Pg-Test-Secret";

// Runs the server's program NAME with ARGS, its output appended to LOG; under root as the postgres user.
// Its exit status, or -1.
inline int run(const std::string& name, std::vector<std::string> args, const std::string& log) {
  RunOptions options;
  options.log = log;
  if (geteuid() != 0) return runProgram(name, args, options).status;
  std::string path = requireProgram(name);
  if (path.empty()) return -1;
  args.insert(args.begin(), {"-u", "postgres", "--", path});
  return runProgram("runuser", args, options).status;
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
    }
    {
      std::ofstream pw(dir_.file("pw"));
      pw << kPassword << "\n";
    }
    if (geteuid() == 0) {
      passwd* pw = getpwnam("postgres");
      if (chown(dir_.file("pw").c_str(), pw->pw_uid, pw->pw_gid) != 0) return false;
    }
    log_ = dir_.file("server.log");
    if (run("initdb", {"-D", dir_.file("data"), "-U", kUser, "--auth=md5",
             "--pwfile=" + dir_.file("pw"), "-E", "UTF8", "--locale=C", "-N"},
            log_) != 0) {
      why = "initdb failed: see " + log_;
      return false;
    }
    // Another program may take the port between the probe and the start: try a few.
    for (int attempt = 0; attempt < (port > 0 ? 1 : 5); ++attempt) {
      port_ = port > 0 ? port : freePort();
      // TCP on the loopback only: no socket file, whose path could be too long in a deep temporary folder.
      std::string opts = "-p " + std::to_string(port_) +
                         " -c listen_addresses=127.0.0.1 -c unix_socket_directories='' -c fsync=off";
      if (run("pg_ctl", {"-D", dir_.file("data"), "-l", dir_.file("pg.log"), "-w", "-t", "60", "-o", opts, "start"},
              log_) == 0) {
        started_ = true;
        return true;
      }
    }
    why = "the server did not start: see " + dir_.file("pg.log");
    return false;
  }
  ~Server() {
    if (!started_) return;
    run("pg_ctl", {"-D", dir_.file("data"), "-m", "immediate", "-w", "stop"}, log_);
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
