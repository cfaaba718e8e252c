#pragma once
// Another user of a shared table: a child process that holds the table, or its first record, until told
// to let go.

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "runtime/table/dbf.h"

namespace shell::testing {

class OtherUser {
 public:
  enum Hold { Exclusive, Record1 };
  OtherUser(const std::string& path, Hold hold) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      char c = 'x';
      {
        rt::OpenOptions o;
        o.exclusive = hold == Exclusive;
        auto t = rt::Table::open(path, o);
        if (hold == Record1) t->lockRecord(1);
        c = 'r';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);
      }
      c = 'c';
      (void)!write(toParent[1], &c, 1);
      _exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    out_ = toChild[1];
    in_ = toParent[0];
    char c = 0;
    (void)!read(in_, &c, 1);
    ready_ = c == 'r';
  }
  bool ready() const { return ready_; }
  // Tells the other user to close the table and waits until it has.
  void letGo() {
    if (done_) return;
    done_ = true;
    char c = 'g';
    (void)!write(out_, &c, 1);
    (void)!read(in_, &c, 1);
  }
  ~OtherUser() {
    letGo();
    close(out_);
    close(in_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  bool ready_ = false, done_ = false;
};

}  // namespace shell::testing
