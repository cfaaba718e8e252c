#pragma once
// A table held open (shared) by another process while a test runs: a child opens it, tells the parent,
// and closes it when the holder goes out of scope.

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/table/dbf.h"

namespace kvtest {

class HeldByOtherProcess {
 public:
  explicit HeldByOtherProcess(const std::string& path) {
    if (pipe(toParent_) != 0 || pipe(toChild_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      char c = 'x';
      {
        auto t = rt::Table::open(path);
        c = 'r';
        (void)!write(toParent_[1], &c, 1);
        (void)!read(toChild_[0], &c, 1);
      }
      _exit(0);
    }
    char c = 0;
    held_ = read(toParent_[0], &c, 1) == 1 && c == 'r';
  }
  ~HeldByOtherProcess() {
    if (pid_ <= 0) return;
    char c = 'q';
    (void)!write(toChild_[1], &c, 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) close(fd);
  }
  HeldByOtherProcess(const HeldByOtherProcess&) = delete;
  HeldByOtherProcess& operator=(const HeldByOtherProcess&) = delete;
  // Whether the other process has the table open.
  bool held() const { return held_; }

 private:
  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace kvtest
