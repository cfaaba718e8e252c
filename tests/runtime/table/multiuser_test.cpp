// Two processes on one table: opens, record locks, concurrent appends and a process killed while
// appending. Each child is a fork() of the test program with its own open of the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "tempdir.h"

namespace rt {
namespace {

using testing::errorOf;
using testing::TempDir;
using testing::fieldDef;

// A one-byte message between the processes.
struct Pipe {
  int fd[2];
  Pipe() {
    if (pipe(fd) != 0) std::abort();
  }
  ~Pipe() { close(fd[0]), close(fd[1]); }
  void send(char c = '.') { (void)!write(fd[1], &c, 1); }
  char wait() {
    char c = 0;
    return read(fd[0], &c, 1) == 1 ? c : 0;
  }
};

// Runs `body` in a child process; answers its pid. The child never returns into the test.
pid_t child(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      TestRuntime t;
      body();
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  return pid;
}

int exitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void makeTable(const std::string& path, int rows) {
  auto t = Table::create(path, {fieldDef("ID", 'I'), fieldDef("NAME", 'C', 20), fieldDef("NOTE", 'M')});
  for (int i = 1; i <= rows; ++i) {
    std::string rec = t->blankRecord();
    t->put(rec, 0, Value::integer(i));
    t->append(rec);
  }
}

TEST(MultiUser, OpensAndRecordLocksExcludeTheOtherProcess) {
  TestRuntime t;
  TempDir dir;
  std::string path = dir.file("shared.dbf");
  makeTable(path, 3);
  Pipe toParent, toChild;
  pid_t pid = child([&] {
    auto tab = Table::open(path);
    if (!tab->lockRecord(2)) _exit(2);
    toParent.send();  // holding record 2
    toChild.wait();
    tab->unlockAll();
    toParent.send();  // released
    toChild.wait();
    if (!tab->lockFile()) _exit(2);
    toParent.send();  // holding the file lock
    toChild.wait();
  });
  ASSERT_EQ(toParent.wait(), '.');

  Session& s = session();
  UseOptions shared;
  WorkArea& a = s.use(path, shared);
  EXPECT_EQ(errorOf([&] { Table::open(path, {.exclusive = true, .readOnly = false}); }), err::FileInUse)
      << "exclusive while another has it open";
  a.goTo(2);
  EXPECT_FALSE(a.rlock());
  t->sets().reprocess = 3;
  int64_t before = t.nowMillis();
  EXPECT_EQ(errorOf([&] { a.replace("NAME", Value::text("mine")); }), err::RecordInUseByOther);
  EXPECT_GT(t.nowMillis(), before) << "the retries waited on the run's clock";
  EXPECT_FALSE(a.rlock(std::vector<uint32_t>{1, 2}));
  EXPECT_FALSE(a.isRLocked(1)) << "a list is locked all or nothing";
  a.goTo(3);
  a.replace("NAME", Value::text("other record"));
  EXPECT_FALSE(a.flock()) << "the file lock waits for every record lock";

  toChild.send();
  ASSERT_EQ(toParent.wait(), '.');
  a.goTo(2);
  EXPECT_TRUE(a.rlock());
  a.replace("NAME", Value::text("mine"));
  a.unlock();
  toChild.send();
  ASSERT_EQ(toParent.wait(), '.');
  EXPECT_EQ(errorOf([&] { a.appendBlank(); }), err::FileInUseByOther) << "the other's file lock keeps appends out";
  a.goTo(1);
  EXPECT_FALSE(a.rlock());
  toChild.send();
  EXPECT_EQ(exitCode(pid), 0);
  a.appendBlank();
  EXPECT_EQ(a.table().recordCount(), 4u);

  // An exclusive open here keeps the other process out.
  s.closeAll();
  UseOptions excl;
  excl.exclusive = true;
  s.use(path, excl);
  pid = child([&] {
    int e = errorOf([&] { Table::open(path); });
    _exit(e == err::AccessDenied ? 0 : 3);
  });
  EXPECT_EQ(exitCode(pid), 0);
}

TEST(MultiUser, TwoProcessesAppendingLoseNothing) {
  TestRuntime t;
  TempDir dir;
  std::string path = dir.file("app.dbf");
  makeTable(path, 0);
  constexpr int kEach = 10000;
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    kids.push_back(child([&, k] {
      auto tab = Table::open(path);
      for (int i = 0; i < kEach; ++i) {
        std::string rec = tab->blankRecord();
        tab->put(rec, 0, Value::integer(k * kEach + i));
        tab->put(rec, 1, Value::text("from " + std::to_string(k)));
        if (i % 100 == 0) tab->put(rec, 2, Value::memo("memo " + std::to_string(k * kEach + i)));
        tab->append(rec);
      }
    }));
  }
  for (pid_t p : kids) EXPECT_EQ(exitCode(p), 0);
  auto tab = Table::open(path);
  ASSERT_EQ(tab->recordCount(), 2u * kEach);
  std::set<int64_t> ids;
  for (uint32_t r = 1; r <= tab->recordCount(); ++r) {
    const char* rec = tab->record(r);
    int64_t id = tab->get(rec, 0).asInteger();
    ids.insert(id);
    if (id % 100 == 0) {
      EXPECT_EQ(tab->get(rec, 2).asString(), "memo " + std::to_string(id));
    }
  }
  EXPECT_EQ(ids.size(), 2u * kEach);
}

TEST(MultiUser, AProcessKilledWhileAppendingLeavesATableThatOpens) {
  TestRuntime t;
  TempDir dir;
  // Shared opens write the count after every record; exclusive ones write it in batches through a mapping.
  for (bool exclusive : {false, true}) {
    std::string path = dir.file(exclusive ? "killx.dbf" : "kill.dbf");
    makeTable(path, 0);
    Pipe started;
    pid_t pid = child([&] {
      auto tab = Table::open(path, {.exclusive = exclusive, .readOnly = false});
      for (int i = 1;; ++i) {
        std::string rec = tab->blankRecord();
        tab->put(rec, 0, Value::integer(i));
        tab->put(rec, 1, Value::text("row " + std::to_string(i)));
        if (i % 10 == 0) tab->put(rec, 2, Value::memo(std::string(static_cast<size_t>(i % 700), 'x')));
        tab->append(rec);
        if (i == 10000) started.send();
      }
    });
    ASSERT_EQ(started.wait(), '.');
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    auto tab = Table::open(path);
    uint32_t n = tab->recordCount();
    EXPECT_GE(n, exclusive ? 1u : 10000u);
    for (uint32_t r = 1; r <= n; ++r) {
      const char* rec = tab->record(r);
      ASSERT_EQ(tab->get(rec, 0).asInteger(), r) << "every counted record is whole";
      ASSERT_EQ(tab->get(rec, 1).asString().substr(0, 4 + std::to_string(r).size()), "row " + std::to_string(r));
      if (r % 10 == 0) {
        ASSERT_EQ(tab->get(rec, 2).asString().size(), r % 700);
      }
    }
    // And the table takes appends again where the count says.
    std::string rec = tab->blankRecord();
    tab->put(rec, 0, Value::integer(n + 1));
    tab->put(rec, 2, Value::memo("after"));
    EXPECT_EQ(tab->append(rec), n + 1);
    EXPECT_EQ(tab->get(tab->record(n + 1), 2).asString(), "after");
    uint32_t last = n / 10 * 10;
    if (last) {
      EXPECT_EQ(tab->get(tab->record(last), 2).asString(), std::string(last % 700, 'x')) << "the new memo went past the old ones";
    }
  }
}

}  // namespace
}  // namespace rt
