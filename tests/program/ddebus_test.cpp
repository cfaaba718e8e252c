// The service other programs talk to, over a real session bus of the test's own: the program's entry call
// installs it after the start-up when the site's configuration program sets pg_ddesrv, and while the
// request manager's window is open a caller lists the requests and runs one into a file. A conversation
// belongs to one bus connection, and each gdbus call is a process of its own that leaves the bus when it
// ends (which ends its conversation), so the conversation is held by a caller connection of the test's
// own in another thread; gdbus makes the single calls from another process, and the documented Python
// example (docs/dde-example.py) holds a conversation of its own.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QEventLoop>
#include <QMetaObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "../ui/uitest.h"
#include "exchange/ddeservice.h"
#include "program/vxkelvane.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"
#include "ui/showmodal.h"

namespace program {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// A session bus of the test's own, the process's session bus while the object lives.
class PrivateBus {
 public:
  PrivateBus() : daemon_("dbus-daemon", {"--session", "--nofork", "--print-address"}) {
    if (daemon_.started()) address_ = daemon_.readLine();
    const char* former = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    hadFormer_ = former != nullptr;
    if (former) former_ = former;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateBus() {
    if (hadFormer_) ::setenv("DBUS_SESSION_BUS_ADDRESS", former_.c_str(), 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool ready() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  kvtest::BackgroundProgram daemon_;
  std::string address_, former_;
  bool hadFormer_ = false;
};

class ServiceOnTheBus : public ::testing::Test {
 protected:
  ServiceOnTheBus() : home(dir) {
    ui::testing::offscreenApp();
    dir.write("KELVANE.CFG", "TrustedLogon=ON\n");  // the command row's user logs on by id
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    // The site's configuration program turns the service on, or leaves it off.
    dir.write("siteon.prg", "PARAMETERS lcEvent\nIF lcEvent == \"STARTUP\"\n  pg_ddesrv = .T.\nENDIF\n");
    dir.write("siteoff.prg", "PARAMETERS lcEvent\nRETURN\n");
    rt::scriptState().programPath = {dir.file("")};
    savedUid = exchange::ddeOwnUid();
  }
  ~ServiceOnTheBus() override { exchange::ddeOwnUid() = savedUid; }

  // Runs the program on a command table with one request-manager row; `whileOpen` runs while the
  // manager's window is open.
  bool runProgram(const char* config, const std::function<void()>& whileOpen) {
    rt::Session& s = rt::session();
    rt::WorkArea& b = s.createTable(dir.file("callers.dbf"), shell::batchFields());
    b.appendBlank();
    b.replace("action", Value::text("REQUEST MANAGER"));
    b.replace("user_id", Value::text("ADMIN"));
    b.replace("config", Value::text(config));
    s.close(b.number());
    rt::UseOptions o;
    o.alias = "VX_Batch";
    o.area = 0;
    s.use(dir.file("callers.dbf"), o);
    // The first form the manager's window is: the forms before it (none, as a rule) pass.
    std::function<void(QDialog&)> step = [&](QDialog& form) {
      if (form.objectName() != "rmxreqmgr") return ui::queueFormStep(step);
      whileOpen();
    };
    ui::queueFormStep(step);
    EntryParameters p;
    p.userId = Value::text("admin");
    p.function = Value::text("REQUEST");
    p.config = Value::text(config);  // the row may name only the program the call is configured with
    return vxkelvane(p);
  }

  // A caller in another process: gdbus, run beside the program's event loop, which serves it.
  std::vector<kvtest::ProgramRun> callInTurn(const std::vector<std::vector<std::string>>& calls) {
    std::vector<kvtest::ProgramRun> runs;
    QEventLoop loop;
    std::thread caller([&] {
      for (const auto& args : calls) runs.push_back(kvtest::runProgram("gdbus", args));
      QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    caller.join();
    return runs;
  }
  // A caller with one bus connection of its own, in another thread: its calls make one conversation.
  // Each answer as text, or "error", the error's name and its message.
  std::vector<std::string> converse(const std::vector<std::pair<const char*, QVariantList>>& calls) {
    std::vector<std::string> answers;
    QEventLoop loop;
    std::thread caller([&] {
      {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "kvtest-caller");
        for (const auto& [name, args] : calls) {
          QDBusMessage call = QDBusMessage::createMethodCall("org.kelvane.KELVANE", "/KELVANE", "org.kelvane.DDE", name);
          call.setArguments(args);
          const QDBusMessage reply = bus.call(call, QDBus::Block, 120000);
          answers.push_back(reply.type() == QDBusMessage::ErrorMessage
                                ? "error " + (reply.errorName() + ": " + reply.errorMessage()).toStdString()
                                : reply.arguments().value(0).toString().toStdString());
        }
      }
      QDBusConnection::disconnectFromBus("kvtest-caller");
      QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    caller.join();
    return answers;
  }
  static QVariant channel(uint n) { return QVariant::fromValue(n); }

  static std::vector<std::string> nameHasOwner() {
    return {"call",     "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
            "--method", "org.freedesktop.DBus.NameHasOwner", "org.kelvane.KELVANE"};
  }
  static std::vector<std::string> method(const std::string& name, std::vector<std::string> args) {
    std::vector<std::string> all = {"call",          "--session",  "--dest",   "org.kelvane.KELVANE", "--object-path",
                                    "/KELVANE",      "--method",   "org.kelvane.DDE." + name};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  // What the program showed, and its problem log.
  std::string shownText() {
    std::string out;
    for (const auto& s : host->shown()) out += rt::describe(s) + "\n";
    std::ifstream log(dir.file("VXERROR.LOG"));
    return out + std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }

  shell::testing::TempDir dir;
  shell::testing::InstallationHome home;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  std::function<uint32_t()> savedUid;
};

TEST_F(ServiceOnTheBus, ACallerListsTheRequestsAndRunsOneIntoAFile) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  std::vector<std::string> talk;
  std::vector<kvtest::ProgramRun> single, stranger, example;
  ASSERT_TRUE(kvtest::requirePythonModule("dbus"));
  ASSERT_TRUE(runProgram("siteon", [&] {
    talk = converse({{"Initiate", {"#LISTS"}},
                     {"Request", {channel(1), "#REQUESTS", "CF_TEXT"}},
                     {"Terminate", {channel(1)}},
                     {"Initiate", {"#SERVER"}},
                     {"Request", {channel(2), "SELLERS SDF,DBF,sellers.dbf", ""}},
                     {"Request", {channel(2), "SELLERS SDF,DBF,../sellers.dbf", ""}},
                     {"Terminate", {channel(2)}}});
    single = callInTurn({method("Initiate", {"SYSTEM"}), nameHasOwner()});
    // The documented example, run as it stands (one bus per test process: Qt keeps its first one).
    QEventLoop loop;
    std::thread caller([&] {
      for (const char* item : {"SELLERS SDF,CSV,sellers.csv", "SELLERS SDF,XLS,sellers.xls"})
        example.push_back(kvtest::runPython(KV_SOURCE_DIR "/docs/dde-example.py", {item}));
      QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    caller.join();
    // A caller of another user (the check's own user id changed, since the test runs as one user).
    exchange::ddeOwnUid() = [] { return 4242u; };
    stranger = callInTurn({method("Initiate", {"SYSTEM"})});
  })) << shownText();

  ASSERT_EQ(7u, talk.size()) << shownText();
  EXPECT_EQ("1", talk[0]) << shownText();
  EXPECT_NE(std::string::npos, talk[1].find("SELLER MONTHS  \tSELLERS SDF    \r\n")) << talk[1];
  EXPECT_NE(std::string::npos, talk[1].find("SALES BY MAKE")) << talk[1];
  EXPECT_EQ("true", talk[2]);
  EXPECT_EQ("2", talk[3]);
  // The answer is the file the run wrote in the output folder; a file outside it is refused.
  const fs::path file = talk[4];
  EXPECT_TRUE(file.is_absolute()) << talk[4];
  EXPECT_EQ("sellers.dbf", file.filename()) << talk[4];
  EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_GT(fs::file_size(file), 0u);
  EXPECT_EQ("error org.kelvane.DDE.Refused: The DDE file must be a plain file name!", talk[5]);
  EXPECT_FALSE(fs::exists(file.parent_path().parent_path() / "sellers.dbf"));
  EXPECT_EQ("true", talk[6]);

  // The example lists the requests and prints the absolute path of the file each run wrote; asked for an
  // .xls file, the run writes the .xlsx and answers that.
  ASSERT_EQ(2u, example.size());
  const char* extensions[] = {".csv", ".xlsx"};
  for (size_t i = 0; i < example.size(); ++i) {
    const kvtest::ProgramRun& r = example[i];
    SCOPED_TRACE(r.output);
    ASSERT_TRUE(r.ok()) << shownText();
    EXPECT_NE(std::string::npos, r.output.find("SALES BY MAKE"));
    std::string last = r.output.substr(0, r.output.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_TRUE(fs::path(last).is_absolute());
    EXPECT_TRUE(fs::is_regular_file(last));
    EXPECT_EQ(fs::path(last).filename().string(), std::string("sellers") + extensions[i]);
  }

  ASSERT_EQ(2u, single.size());
  EXPECT_EQ("(uint32 3,)\n", single[0].output);
  EXPECT_EQ("(true,)\n", single[1].output);
  ASSERT_EQ(1u, stranger.size());
  EXPECT_FALSE(stranger[0].ok());
  EXPECT_NE(std::string::npos, stranger[0].output.find("org.kelvane.DDE.Refused: Refused a caller of another user"))
      << stranger[0].output;
  EXPECT_TRUE(fs::exists(dir.file(exchange::kDdeErrorLog)));
  // The shut-down gave the name back.
  EXPECT_EQ("(false,)\n", kvtest::runProgram("gdbus", nameHasOwner()).output);
}

TEST_F(ServiceOnTheBus, WithoutTheSiteTurningItOnNoNameIsOwned) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ready());
  std::vector<kvtest::ProgramRun> runs;
  ASSERT_TRUE(runProgram("siteoff", [&] {
    runs = callInTurn({nameHasOwner()});
  })) << shownText();
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ("(false,)\n", runs[0].output);
}

}  // namespace
}  // namespace program
