#pragma once
// Other processes on a table while a test runs: one that holds it open (shared) until the holder goes out
// of scope, and one that changes a field of a record and ends.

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

// Another user who changes one field of a record of a shared table, in a process of its own, and is
// gone: true when the change was written.
inline bool changeInOtherProcess(const std::string& path, uint32_t recno, const char* field, const rt::Value& value) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int status = 1;
    try {
      auto table = rt::Table::open(path);
      if (table->lockRecord(recno)) {
        std::string rec(table->record(recno), static_cast<size_t>(table->recordLength()));
        table->put(rec, table->fieldIndex(field), value);
        table->writeRecord(recno, rec);
        table->unlockRecord(recno);
        status = 0;
      }
    } catch (...) {
    }
    _exit(status);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kvtest
