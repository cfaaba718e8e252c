// The problem-report dialog: its log entry and the masked listing, the request definition, the modes and
// choices the error handler acts on, the time-out, and the report mailed to a local mail sink.
#include "ui/errorreport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>

#include "../shell/tempdir.h"
#include "platform/secrets.h"
#include "platform/sendmail.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/value/array.h"
#include "shell/handlers.h"
#include "shell/help.h"
#include "shell/runlog.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/frmvxerroru.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "uitest.h"

// The mail sink and the message reader of the platform tests, with their fixtures.
#undef KV_TEST_DIR
// The included header finds its files through this macro, so the new value has to stand before the
// include. The #undef comes first because a macro may not simply be defined again with another
// value.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"

namespace ui {
namespace {

using rt::Value;

// A run-time object with properties and an Items method, as the object model's request and collections are.
struct Fake : rt::Object {
  std::string className() const override { return "fake"; }
  // Names are compared exactly, including case. An unknown name returns false and leaves out as it
  // was.
  bool getProperty(std::string_view name, Value& out) const override {
    auto it = props.find(std::string(name));
    if (it == props.end()) return false;
    out = it->second;
    return true;
  }
  bool setProperty(std::string_view name, const Value& v) override {
    props[std::string(name)] = v;
    return true;
  }
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    // The call is noted before it is looked at, so calls that are refused or that throw appear in
    // the list too.
    calls.push_back(std::string(name));
    if (name == "Items" && !args.empty()) {
      size_t i = static_cast<size_t>(args[0].asNumber());
      // Items counts from 1, as the runtime's collections do: 1 gives items[0], and with two items
      // both 0 and 3 are refused.
      if (i < 1 || i > items.size()) return false;
      result = items[i - 1];
      return true;
    }
    if (name == "getusersetting") {
      if (failing) throw std::runtime_error("broken application object");
      // Asking for a setting that was never stored gives empty text, because the map adds an empty
      // entry for a new key.
      result = Value::text(settings[args.at(0).asString()]);
      return true;
    }
    if (name == "setusersetting") {
      settings[args.at(0).asString()] = args.at(1).asString();
      result = Value::logical(true);
      return true;
    }
    return false;
  }
  std::map<std::string, Value> props;
  std::vector<Value> items;
  std::map<std::string, std::string> settings;
  std::vector<std::string> calls;
  // Turns getusersetting into a call that throws, to imitate a fault in the application object
  // while the dialog is using it.
  bool failing = false;
};

std::shared_ptr<Fake> collection(std::vector<Value> items) {
  auto c = std::make_shared<Fake>();
  c->items = std::move(items);
  // The count is read from the stored list, since the parameter has been moved from and no longer
  // holds the items.
  c->props["Count"] = Value::number(static_cast<double>(c->items.size()));
  return c;
}
Value captioned(const char* caption) {
  auto line = std::make_shared<Fake>();
  line->props["Caption"] = Value::text(caption);
  return Value::object(line);
}

// Sets the variables that describe an error, and links a user object to an application object.
// That application is not published until a test calls withApplication, so the dialog can also be
// tested without one.
class ErrorReportTest : public ::testing::Test {
 protected:
  ErrorReportTest() {
    testing::offscreenApp();
    t->setHost(host);
    set("vx_errlog", Value::text(dir.file("VXERROR.LOG")));
    set("err_text", Value::text("An unrecoverable error just occurred (Variable 'X' is not found.) in /data. Please "
                                "report this problem so it may be resolved."));
    set("err_program", Value::text("RUNQUERY"));
    set("err_lineno", Value::number(42));
    set("err_stack", Value::text("MAINLOOP\nVXREQMGR\n"));
    // The application holds the same user object as the fixture, so a later change of
    // Administrator on user is seen through the application as well.
    app->props["User"] = Value::object(user);
    user->props["Administrator"] = Value::logical(false);
  }
  void set(const char* name, Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  void withApplication() { set("loVX", Value::object(app)); }
  std::string log() const { return dir.read("VXERROR.LOG"); }

  // Declared first and so destroyed last: the runtime that works with files in this directory is
  // gone before the directory is.
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<Fake> app = std::make_shared<Fake>();
  std::shared_ptr<Fake> user = std::make_shared<Fake>();
};

TEST_F(ErrorReportTest, TheLogEntryIsExactAndTheListingMasksEveryCredential) {
  set("lg_passwrd", Value::text("hunter2-stored"));
  set("pf_rmpwd", Value::text("remote-secret"));
  set("pg_msgpwd", Value::text("mail-secret"));
  set("vx_password", Value::text("typed-secret"));
  set("cSource", Value::text("DSN=x;PWD=y"));
  set("rq_name", Value::text("SALES"));
  t->names().declarePublic("aLogins");
  // aLogins tests masking by content: its first element is hidden for its PWD= part, while "plain"
  // in the same array must stay readable. aPasswords tests masking by name, as its value has
  // nothing suspicious in it.
  rt::Array& logins = t->names().dimension("aLogins", 2);
  logins.at(1) = Value::text("DSN=cars;PWD=array-secret");
  logins.at(2) = Value::text("plain");
  t->names().declarePublic("aPasswords");
  t->names().dimension("aPasswords", 1).at(1) = Value::text("array-named-secret");

  ErrorReport r;
  r.Init({});
  // The stamp is read after Init has written its own, so the comparison needs both to show the
  // same time. A lone carriage return ends the error text, where the other lines end with a
  // carriage return and a line feed.
  const std::string entry = "\r\nTimestamp: " + shell::logStamp() +
                            "\r\nError: An unrecoverable error just occurred (Variable 'X' is not found.) in "
                            "/data. Please report this problem so it may be resolved.\rProgram: RUNQUERY\r\nLine: "
                            "42\r\n";
  EXPECT_EQ(r.cErrorMsg, entry);
  std::string written = log();
  // The start of the file is compared, because the listing of the variables follows the entry. It
  // is an ASSERT since the checks below make no sense without a proper entry.
  ASSERT_EQ(written.substr(0, entry.size()), entry);
  for (const char* secret : {"hunter2-stored", "remote-secret", "mail-secret", "typed-secret", "PWD=y", "array-secret",
                             "array-named-secret"})
    EXPECT_EQ(written.find(secret), std::string::npos) << secret;
  // An ordinary variable must stay in the listing, with its name in capitals and its text in
  // quotes. A listing that masked everything would pass the checks above.
  EXPECT_NE(written.find("RQ_NAME"), std::string::npos);
  EXPECT_NE(written.find("\"SALES\""), std::string::npos);
  EXPECT_NE(written.find("\"plain\""), std::string::npos);
  EXPECT_NE(written.find("********"), std::string::npos);
  EXPECT_NE(written.find("variables defined"), std::string::npos);
  // Without an active form the comments stay empty; the entry is still written.
  EXPECT_EQ(r.comments, "");
  EXPECT_TRUE(r.showRequestBox);
  // A second opening appends.
  ErrorReport().Init({});
  // The first report must still stand unchanged at the start of the file, so opening the log must
  // not empty it.
  EXPECT_EQ(log().substr(0, written.size()), written);
  EXPECT_GT(log().size(), written.size());
}

TEST_F(ErrorReportTest, RequestDefinition) {
  struct Case {
    const char* name;
    std::vector<Value> items, sorts, filters, groupFilters;
    bool hide;
    const char* expected;
  };
  // Entries that are not objects are neither listed nor counted: the second case holds two items
  // but reports a total of 1, and its filters 'One', 3, 'Two' give two lines. The Group Filters
  // line appears when there are any, while the other headings stay even when empty.
  const Case cases[] = {
      {"no sort lines",
       {captioned("Customer  "), captioned("Amount")},
       {},
       {captioned("State = 'CA'")},
       {},
       false,
       "Summary Request Output to Screen\rTotal Data Items: 2\rData Items: Customer,Amount\rSort/Group:\r"
       "Filters : State = 'CA'\r"},
      {"group filters, hidden detail and entries that are not objects",
       {captioned("Customer"), Value::text("not an object")},
       {captioned("Customer"), captioned("Year")},
       {captioned("One"), Value::number(3), captioned("Two")},
       {captioned("Total > 10"), captioned("Count < 3")},
       true,
       "Summary Request Output to Screen\rNot showing Detail\rTotal Data Items: 1\rData Items: Customer\r"
       "Sort/Group: Customer,Year\rFilters : One\rTwo\rGroup Filters : Total > 10\rCount < 3\r"},
      {"nothing at all", {}, {}, {}, {}, false,
       "Summary Request Output to Screen\rTotal Data Items: 0\rData Items:\rSort/Group:\rFilters :\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = std::make_shared<Fake>();
    request->props["RequestType"] = Value::text("Summary");
    request->props["SendTo"] = Value::text("Screen");
    request->props["HideDetail"] = Value::logical(c.hide);
    request->props["DataItems"] = Value::object(collection(c.items));
    request->props["Sorts"] = Value::object(collection(c.sorts));
    request->props["Filters"] = Value::object(collection(c.filters));
    request->props["GroupFilters"] = Value::object(collection(c.groupFilters));
    EXPECT_EQ(ErrorReport::getreqdef(Value::object(request)), c.expected);
  }
  // A value that is not an object gives an empty definition instead of an error.
  EXPECT_EQ(ErrorReport::getreqdef(Value::text("SALES")), "");
}

TEST_F(ErrorReportTest, CommentsOfTheActiveFormAndItsRequest) {
  auto request = std::make_shared<Fake>();
  request->props["RequestType"] = Value::text("Detail");
  request->props["SendTo"] = Value::text("Printer");
  // The workbench window that was active, holding the request in a panel.
  vxform workbench;
  workbench.setCaption("Workbench");
  auto* panel = new cntobjcontainer(&workbench);
  panel->Requery(request);
  workbench.show();
  // The window service is filled by hand with the caption of the form shown above, so the form and
  // the service agree on "Workbench".
  auto& active = t->get<shell::ActiveWindow>();
  active.exists = true;
  active.caption = "Workbench";
  rt::Session& s = rt::session();
  rt::WorkArea& requests = s.createTable(dir.file("REQ.DBF"), {{"RQ_NAME", 'C', 15}}, {});
  requests.appendBlank();
  requests.replace("rq_name", Value::text("SALES"));
  // The table is closed and opened again so that it can be given the alias Rpt_Rqst, which the
  // comments report in capitals. Its current record supplies the name SALES.
  s.close(requests.number());
  rt::UseOptions o;
  o.alias = "Rpt_Rqst";
  s.use(dir.file("REQ.DBF"), o);

  ErrorReport r;
  r.Init(activeForm());
  std::string def = ErrorReport::getreqdef(Value::object(request));
  // The parts come in a fixed order: request, alias, screen, a rule of 30 dashes, the request
  // definition and last the call stack from err_stack.
  EXPECT_EQ(r.comments, "SALES (Report Set: Unknown)\r\nCurrent Alias RPT_RQST\r\nCurrently in Workbench screen\r\n\r\n" +
                            std::string(30, '-') + "\r\n" + def + "\r\nMAINLOOP\nVXREQMGR\n");
  // A cleared "Include request definition" box leaves the definition out of the report.
  r.includeRequest = false;
  // Clearing the flag affects the note at once. Setting it again brings the definition back, so it
  // is left out and not thrown away.
  EXPECT_EQ(r.note().find("Request Output to"), std::string::npos);
  r.includeRequest = true;
  EXPECT_NE(r.note().find("Detail Request Output to Printer"), std::string::npos);
  // The tables are closed while their directory still exists, since it is removed with the
  // fixture.
  s.closeAll();
}

TEST_F(ErrorReportTest, ModesAndRights) {
  struct Case {
    const char* name;
    const char* program;
    bool application, admin;
    bool continueShown;
    int pages;
    const char* exitCaption;
  };
  // The administrator's right is read through the application object, so without one Continue
  // stays hidden even though admin is true. The program name VXER makes it a suggestion, which has
  // a single page and calls its button Continue.
  const Case cases[] = {
      {"an error for a user", "RUNQUERY", true, false, false, 2, "&Exit Report Writer"},
      {"an error for an administrator", "RUNQUERY", true, true, true, 2, "&Exit Report Writer"},
      {"an error without an application object", "RUNQUERY", false, true, false, 2, "&Exit Report Writer"},
      {"a suggestion", "VXER", true, true, false, 1, "&Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("err_program", Value::text(c.program));
    set("loVX", c.application ? Value::object(app) : Value::logical(false));
    user->props["Administrator"] = Value::logical(c.admin);
    app->settings["DefaultUserEmail"] = "ann@example.test";
    // The form is built after the variables are set, because the checks look at what it shows
    // straight after construction.
    frmvxerroru form;
    EXPECT_EQ(form.cmdContinue->isVisibleTo(&form), c.continueShown);
    EXPECT_FALSE(form.cmdSuspend->isVisibleTo(&form));
    EXPECT_EQ(form.PageFrame->count(), c.pages);
    EXPECT_EQ(form.PageFrame->tabBar()->isVisibleTo(&form), c.pages == 2);
    EXPECT_EQ(form.cmdCancel->text().toStdString(), c.exitCaption);
    EXPECT_EQ(form.txtName->text().toStdString(), ErrorReport::machineUser());
    // The address is the stored DefaultUserEmail, which is asked from the application, so without
    // an application the box is empty.
    EXPECT_EQ(form.txtEmail->text().toStdString(), c.application ? "ann@example.test" : "");
    EXPECT_EQ(form.txtProg->text().toStdString(), c.program);
    testing::shoot(form, (std::string("frmvxerroru-") + c.name).c_str());
  }
}

// What the handler does after each way of closing the dialog.
TEST_F(ErrorReportTest, TheHandlerActsOnTheDialogsChoice) {
  withApplication();
  // A run that may not go on leaves the handler through RunInterrupted, so goesOn is false exactly
  // where that exception is expected.
  struct Case {
    const char* name;
    const char* routine;
    const char* seclvl;
    bool admin;
    std::function<void(frmvxerroru&)> act;
    bool goesOn;
  };
  // cmdCancel is the Exit button for an error but reads Continue for a suggestion. That is why the
  // same press ends the run in the first case and lets it go on in the fifth.
  auto exitButton = [](frmvxerroru& f) { f.cmdCancel->click(); };
  auto closeBox = [](frmvxerroru& f) { f.close(); };
  const Case cases[] = {
      {"Exit", "RUNQUERY", "user", false, exitButton, false},
      {"Continue of an administrator", "RUNQUERY", "*", true, [](frmvxerroru& f) { f.cmdContinue->click(); }, true},
      {"the close box of a user", "RUNQUERY", "user", false, closeBox, false},
      {"the close box of an administrator", "RUNQUERY", "*", true, closeBox, true},
      {"a suggestion's Continue", "VXER", "user", false, exitButton, true},
      {"a suggestion's close box", "VXER", "user", false, closeBox, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("vx_seclvl", Value::text(c.seclvl));
    user->props["Administrator"] = Value::logical(c.admin);
    // The handler waits for its dialog to close, so the step is queued before the call.
    queueFormStep([&](QDialog& d) { c.act(dynamic_cast<frmvxerroru&>(d)); });
    bool wentOn = true;
    try {
      shell::vxerroru(12, "Variable 'X' is not found.", c.routine, 42);
    } catch (const shell::RunInterrupted&) {
      wentOn = false;
    }
    EXPECT_EQ(wentOn, c.goesOn);
    // A step still waiting here would mean that the handler never opened the dialog, and the
    // result above would prove nothing.
    EXPECT_EQ(pendingFormSteps(), 0u);
  }
}

TEST_F(ErrorReportTest, AnErrorInsideTheDialogEndsTheRunEvenForASuggestion) {
  withApplication();
  // The dialog asks the application for the user's address, and that call now throws. A suggestion
  // normally lets the run go on, so the interruption below comes from the failure alone.
  app->failing = true;
  set("err_program", Value::text("VXER"));
  EXPECT_THROW(shell::vxerroru(0, "", "VXER", 0), shell::RunInterrupted);
  auto messages = host->texts(rt::Shown::Kind::Message);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), frmvxerroru::kFailed);
}

TEST_F(ErrorReportTest, TheTimeOutActsAsContinueAlsoWhenContinueIsHidden) {
  auto qt = std::make_shared<QtHost>();
  std::vector<std::pair<int64_t, std::function<void()>>> due;
  // The scheduler keeps the delay and the function instead of starting a timer, so the test can
  // read the delay and let the time run out by hand.
  qt->setScheduler([&](int64_t ms, QObject*, std::function<void()> fire) { due.emplace_back(ms, std::move(fire)); });
  t->setHost(qt);
  withApplication();
  set("vx_timeout", Value::number(30));
  frmvxerroru form;
  EXPECT_FALSE(form.cmdContinue->isVisibleTo(&form));
  ASSERT_EQ(due.size(), 1u);
  // vx_timeout is in seconds and the scheduler takes milliseconds: 30 becomes 30000.
  EXPECT_EQ(due[0].first, 30000);
  form.show();
  due[0].second();
  EXPECT_FALSE(form.isVisible());
  // The time-out gives the same answer as Continue, although this user is not offered that button.
  EXPECT_EQ(t->names().value("err_opt").asString(), "IGNORE");
}

TEST_F(ErrorReportTest, AnUnattendedDialogWithATimeOutGoesOnForAUser) {
  withApplication();
  set("vx_seclvl", Value::text("user"));
  set("vx_timeout", Value::number(30));
  EXPECT_NO_THROW(shell::vxerroru(12, "Variable 'X' is not found.", "RUNQUERY", 42));  // nobody answers
  set("vx_timeout", Value::number(0));
  // A time-out of 0 means none. Nobody presses anything here either, so the dialog ends as closed
  // by a user, and that interrupts the run.
  EXPECT_THROW(shell::vxerroru(12, "Variable 'X' is not found.", "RUNQUERY", 42), shell::RunInterrupted);
}

TEST_F(ErrorReportTest, ViewOpensTheLogWithoutWaiting) {
  frmvxerroru form;
  form.cmdView->click();
  // The host records the request to open a file instead of starting a viewer. The path must be
  // absolute, so that it does not depend on the working directory of the program that opens it.
  auto opened = host->texts(rt::Shown::Kind::Open);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::filesystem::absolute(dir.file("VXERROR.LOG")).string());
}

// Moves the process into the temporary directory for the length of a test, so that the key file
// and the unsent messages end up there and vanish with it.
class ErrorReportMailTest : public ErrorReportTest {
 protected:
  // former_ is filled before the body changes the directory, so it holds the path to go back to.
  ErrorReportMailTest() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.file(""));  // the secret store of the installation
    // The key file has to exist before a test stores a mail password, so it is made here, after
    // the move to the new directory.
    plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
    set("pf_outdir", Value::text(dir.file("")));  // where a message that cannot be sent is kept
    withApplication();
  }
  // This body runs before the base class removes the temporary directory. A process still standing
  // in that directory could keep it from being removed.
  ~ErrorReportMailTest() override { std::filesystem::current_path(former_); }
  std::filesystem::path former_;
};

// The sink's login and the searches for a leak use the same constant, so the test looks for the
// very password that was sent.
constexpr const char* kMailPassword = "mail-login-secret";

TEST_F(ErrorReportMailTest, SendMailsTheReportThenAUserExitsAndAnAdministratorGoesOn) {
  plat::testing::SmtpSink sink("plain", "mailer", kMailPassword);
  set("pg_msgsvr", Value::text("smtp://127.0.0.1:" + std::to_string(sink.port())));
  set("pg_msgusr", Value::text("mailer"));
  set("pg_msgpwd", Value::text(plat::keepMailPassword(kMailPassword)));
  set("pg_msgsdr", Value::text("kelvane@example.test"));
  set("vx_supportemail", Value::text("help@example.test"));
  set("vx_password", Value::text("typed-logon-secret"));
  set("vx_version", Value::text("1.0.6"));
  // One sink serves both rounds, so the user's report is message 1 and the administrator's is
  // message 2.
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "administrator" : "user");
    set("vx_seclvl", Value::text(admin ? "*" : "user"));
    user->props["Administrator"] = Value::logical(admin);
    queueFormStep([](QDialog& d) {
      auto& f = dynamic_cast<frmvxerroru&>(d);
      // The blanks around the name are there on purpose: the subject below must begin with the
      // bare name.
      f.txtName->setText(" Ann Smith ");
      f.txtEmail->setText("ann@example.test");
      f.txtComments->setValue("I pressed Run.");
      f.cmdSend->click();
    });
    bool wentOn = true;
    try {
      shell::vxerroru(12, "Variable 'X' is not found.", "RUNQUERY", 42);
    } catch (const shell::RunInterrupted&) {
      wentOn = false;
    }
    // Sending does not decide whether the run goes on: after the same report the user is sent out
    // and the administrator may continue.
    EXPECT_EQ(wentOn, admin);
    int n = admin ? 2 : 1;
    ASSERT_TRUE(sink.received(n));
    std::string raw = sink.message(n);
    std::map<std::string, std::string> parts;
    // Parts of the same kind are joined into one text, and an attachment is written as name=data,
    // so one search covers both the file's name and its contents.
    for (const plat::testing::MailPart& p : plat::testing::readParts(sink.messageFile(n)))
      parts[p.kind] += p.value + (p.kind == "attachment" ? "=" + p.data : "");
    EXPECT_EQ(parts["subject"], "Ann Smith - Kelvane! User Problem");
    EXPECT_NE(parts["to"].find("help@example.test"), std::string::npos);
    // The mail's text arrives with the line ends of mail.
    EXPECT_NE(parts["text"].find("Error Report: \nVersion : 1.0.6\n"), std::string::npos) << parts["text"];
    EXPECT_NE(parts["text"].find("\n Ann Smith ann@example.test\n<p>\nRUNQUERY ( 42)<p>\nI pressed Run."),
              std::string::npos)
        << parts["text"];
    EXPECT_NE(parts["text"].find("Line: 42\n"), std::string::npos);
    EXPECT_NE(parts["attachment"].find("VXERROR.LOG="), std::string::npos);
    // Mail may carry its parts in an encoded form, where a plain search of the raw message finds
    // nothing. The decoded attachment and text are therefore searched as well.
    for (const std::string& whole : {raw, parts["attachment"], parts["text"]}) {
      EXPECT_EQ(whole.find(kMailPassword), std::string::npos);
      EXPECT_EQ(whole.find("typed-logon-secret"), std::string::npos);
    }
    // The address typed into the dialog is stored as the user's setting, so the next dialog can
    // offer it.
    EXPECT_EQ(app->settings["DefaultUserEmail"], "ann@example.test");
    auto messages = host->texts(rt::Shown::Kind::Message);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Thank you for submitting your report."), messages.end());
  }
  EXPECT_EQ(log().find(kMailPassword), std::string::npos);
}

TEST_F(ErrorReportMailTest, WithoutAMailServerTheDialogSaysSoAndActsAsAfterAFailedSend) {
  set("vx_seclvl", Value::text("user"));
  set("pg_reportemail", Value::text("reports@example.test"));
  // No mail server has been set in this test, so pressing Send has to fail. The run must then end
  // just as it does for a user after a report that was sent.
  queueFormStep([](QDialog& d) { dynamic_cast<frmvxerroru&>(d).cmdSend->click(); });
  EXPECT_THROW(shell::vxerroru(12, "Variable 'X' is not found.", "RUNQUERY", 42), shell::RunInterrupted);
  // The texts are joined because the messages come in different kinds, and the test asks whether
  // they were shown, not how or in which order.
  std::string all;
  for (const rt::Shown& s : host->shown()) all += s.text + "\n";
  // The sender said why (through the message service) and kept the message as a draft.
  bool draft = false;
  // pf_outdir points to this directory, so a file ending in .eml here is the message that was
  // kept.
  for (const auto& f : std::filesystem::directory_iterator(dir.file("")))
    draft = draft || f.path().extension() == ".eml";
  EXPECT_TRUE(draft);
  EXPECT_NE(all.find("There was a problem communicating with the server. Please try again later or email "
                     "reports@example.test with the details."),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("Sending error report to support..."), std::string::npos);
}

}  // namespace
}  // namespace ui
