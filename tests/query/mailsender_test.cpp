/*
 * Drives vxsendemail end to end against a local SMTP sink and, for the mail format "M", against a
 * scripted desktop mail command. A test sets mail variables by name, with the prefix rq_ for the
 * request and pf_ for the report set, makes the call, then compares what the sink received, what
 * the scripted host was shown and what the error log holds. The sink numbers its messages from 1,
 * so a test that expects no mail asks for the next number. The working folder and environment
 * belong to the whole process, so the fixture's destructor has to put both back.
 */
#include "query/mailsender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "joinfixture.h"
#include "platform/secrets.h"
#include "platform/sendmail.h"

// The mail sink and the message reader of the platform tests, with their fixtures.
#undef KV_TEST_DIR
// Has to stand before the include below, and stays in force for the rest of this translation unit.
// The #undef above allows the new value when a definition already came from elsewhere.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"

namespace query {
namespace {

using plat::testing::MailPart;
using plat::testing::SmtpSink;

// Shares a fragment with the wrong password tried further down, so one search over the visible
// variables catches either. Change the two together.
constexpr const char* kPassword = "s3cret-Pa55";

// A person at the screen: keys can come, so the sender may ask for an address.
class AttendedHost : public rt::ScriptedHost {
 public:
  // Reads the field at each call, so a test can switch between attended and unattended halfway
  // through.
  bool keysCanArrive() const override { return attended; }
  bool attended = true;
};

// A run in a folder of its own (key file, secret store, problem log), with a request whose mail settings
// point at a sink on the loopback.
class MailSenderTest : public ::testing::Test, public testing::JoinTest {
 protected:
  // former_ is taken in the initialiser list, before the body changes folder. Read any later, it
  // would hold the temporary folder and the destructor could not go back.
  MailSenderTest() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    // The desktop's own programs stay out of it: no mail program is registered unless a test adds one.
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"})
      saved_.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    // This folder stays absent until desktopWithMailProgram creates it, and the "none" folder of
    // the next line is never created here, so a lookup of mail programs finds nothing by default.
    setenv("XDG_DATA_HOME", dir.file("share").c_str(), 1);
    setenv("XDG_DATA_DIRS", dir.file("none").c_str(), 1);
    plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
    // person and host are one object. person keeps the derived type, through which tests reach
    // `attended`.
    person = std::make_shared<AttendedHost>();
    host = person;
    t->setHost(person);
    set("vx_errlog", dir.file("VXERROR.LOG"));
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test mails it. The attachment checks compare these exact bytes.
    std::ofstream(dir.file("Sales.pdf"), std::ios::binary) << "%PDF-1.4 sales";
  }
  // The body runs before the base classes are destroyed, so the process has left the temporary
  // folder by then.
  ~MailSenderTest() override {
    std::filesystem::current_path(former_);
    // A variable that was unset at the start is removed again rather than set to an empty string,
    // which programs may treat differently.
    for (const auto& [name, value] : saved_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
  }

  // A desktop with a mail program whose command (a stand-in for xdg-email, first on PATH) writes each
  // argument it gets on a line of its own to `log`.
  void desktopWithMailProgram(const std::string& log) {
    // The constructor pointed XDG_DATA_HOME at "share", so this is the user's own applications
    // folder, where the MimeType line below offers the entry for mailto links.
    std::filesystem::create_directories(dir.file("share/applications"));
    std::ofstream(dir.file("share/applications/mail.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\nMimeType=x-scheme-handler/mailto;\n";
    std::filesystem::create_directories(dir.file("bin"));
    // The redirection truncates the log, so it holds the arguments of the latest call alone. The
    // path stands in single quotes and must not contain one itself.
    std::ofstream(dir.file("bin/xdg-email")) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log << "'\n";
    // A file made by ofstream has no execute permission, and without it the command could not be
    // started from PATH.
    std::filesystem::permissions(dir.file("bin/xdg-email"), std::filesystem::perms::owner_all);
    setenv("PATH", (dir.file("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
  }

  // Declares a name on first use and from then on just assigns, so a test can change a setting as
  // often as it likes.
  void set(const std::string& name, const std::string& value) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, rt::Value::text(value));
  }
  // Fills in the request's complete mail setup. The password goes through keepMailPassword first,
  // so the variable gets that function's result, which the password search below relies on.
  void request(int port) {
    set("rq_msgsvr", "smtp://127.0.0.1:" + std::to_string(port));
    set("rq_msgusr", "mailer");
    set("rq_msgpwd", plat::keepMailPassword(kPassword));
    set("rq_msgfm", "Weekly Sales");
    set("rq_msgsdr", "sales@kelvane.test");
    set("rq_msgsubj", "Sales this week");
    set("rq_msgnote", "The figures are attached.");
  }
  // Gathers a message by kind of part. An attachment becomes name=data, such as
  // "Sales.pdf=%PDF-1.4 sales". Parts of the same kind are joined, so an unexpected second one
  // spoils the comparison instead of going unnoticed.
  std::map<std::string, std::string> parts(const SmtpSink& sink, int n) {
    std::map<std::string, std::string> got;
    for (const MailPart& p : plat::testing::readParts(sink.messageFile(n)))
      got[p.kind] += p.value + (p.kind == "attachment" ? "=" + p.data : "");
    return got;
  }
  // Includes the answers as well as titles and texts, so the password search covers what was typed
  // back too.
  std::string everythingShown() const {
    std::string all;
    for (const rt::Shown& s : person->shown()) all += s.title + "|" + s.text + "|" + s.answer + "\n";
    return all;
  }
  std::string errorLog() const { return plat::testing::readAll(dir.file("VXERROR.LOG")); }

  std::shared_ptr<AttendedHost> person;

 private:
  std::filesystem::path former_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The arguments are the file, the recipient, the text and the subject. An empty text or subject
// falls back to rq_msgnote or rq_msgsubj, "NO RESULTS" in place of a file sends no attachment,
// spaces around an address are dropped, and an empty address is asked for.
TEST_F(MailSenderTest, EachCallersArgumentsMakeTheirMessage) {
  SmtpSink sink("plain", "mailer", kPassword);
  request(sink.port());
  const std::string pdf = dir.file("Sales.pdf");
  struct Case {
    const char* caller;
    std::vector<std::string> args;
    std::string to, subject, text, attachment;
  };
  const Case cases[] = {
      {"request run", {pdf, "anna@example.test"}, "anna@example.test", "Sales this week",
       "The figures are attached.", "Sales.pdf=%PDF-1.4 sales"},
      {"no results", {"NO RESULTS", "anna@example.test", "Nothing was sold this week."}, "anna@example.test",
       "Sales this week", "Nothing was sold this week.", ""},
      {"burst output", {pdf, "bjorn@example.test"}, "bjorn@example.test", "Sales this week",
       "The figures are attached.", "Sales.pdf=%PDF-1.4 sales"},
      {"output stage", {pdf, " carla@example.test "}, "carla@example.test", "Sales this week",
       "The figures are attached.", "Sales.pdf=%PDF-1.4 sales"},
      {"batch export", {pdf, "", "Batch finished.", "Night batch"}, "typed@example.test", "Night batch",
       "Batch finished.", "Sales.pdf=%PDF-1.4 sales"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    // The answer must be queued before the call, because the scripted host replies while
    // vxsendemail is still running.
    if (c.args[1].empty()) person->queue(rt::Answer::input("typed@example.test"));
    std::vector<std::string> a = c.args;
    // Pads the shorter lists with empty strings, so that a[2] and a[3] exist for each case.
    a.resize(4);
    EXPECT_TRUE(vxsendemail(a[0], a[1], a[2], a[3])) << everythingShown();
    // Stops the test on failure: the checks below read message n, and one missing message would
    // shift the numbers of all later cases.
    ASSERT_TRUE(sink.received(++n));
    // The envelope is the sender's line followed by one line for each recipient, so an extra
    // recipient would show here even if the headers hid it.
    EXPECT_EQ(sink.envelope(n), "sales@kelvane.test\n" + c.to + "\n");
    std::map<std::string, std::string> got = parts(sink, n);
    EXPECT_EQ(got["to"], "<" + c.to + ">");
    EXPECT_EQ(got["from"], "Weekly Sales<sales@kelvane.test>");
    EXPECT_EQ(got["subject"], c.subject);
    if (got["text"].ends_with("\n")) got["text"].pop_back();  // a body without attachment ends its line
    EXPECT_EQ(got["text"], c.text);
    // Looking up a kind the message lacks gives an empty string, while a real attachment has at
    // least the "=", so "" proves that there was none.
    EXPECT_EQ(got["attachment"], c.attachment);
  }
  EXPECT_TRUE(person->texts(rt::Shown::Kind::Message).empty()) << everythingShown();
}

TEST_F(MailSenderTest, PromptAsksAPersonAndIsRefusedUnattended) {
  SmtpSink sink("plain", "mailer", kPassword);
  request(sink.port());
  // Both words stand for "ask for the address". Shown items are cleared at the end of each round,
  // so the count of one input applies to that round alone.
  for (const char* word : {"PROMPT", "Recipient"}) {
    SCOPED_TRACE(word);
    person->attended = true;
    person->queue(rt::Answer::input("dora@example.test"));
    EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), word));
    EXPECT_EQ(person->texts(rt::Shown::Kind::Input).size(), 1u);
    person->clearShown();
  }
  // Message 2 is the one sent for "Recipient", which shows that the typed address was used and not
  // the word.
  EXPECT_EQ(parts(sink, 2)["to"], "<dora@example.test>");

  // With nobody to answer, the call must fail without opening an input, say why in one message,
  // and send nothing. Two messages went out above, hence the check for a third.
  person->attended = false;
  EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "PROMPT"));
  EXPECT_TRUE(person->texts(rt::Shown::Kind::Input).empty());
  ASSERT_EQ(person->texts(rt::Shown::Kind::Message).size(), 1u);
  EXPECT_NE(person->texts(rt::Shown::Kind::Message)[0].find("unattended"), std::string::npos);
  EXPECT_FALSE(sink.received(3));
}

TEST_F(MailSenderTest, RefusalsAndFailuresAreShownAndLoggedWithoutThePassword) {
  SmtpSink sink("plain", "mailer", kPassword);
  request(sink.port());
  struct Case {
    const char* what;
    std::string file, recipient;
    const char* said;  // a part of the message shown and logged
  };
  const Case cases[] = {
      {"a recipient holding CR LF", dir.file("Sales.pdf"), "anna@example.test\r\nBcc: eve@example.test",
       "is not one mail address"},
      {"two recipients", dir.file("Sales.pdf"), "anna@example.test, eve@example.test", "is not one mail address"},
      {"a missing attachment", dir.file("Gone.pdf"), "anna@example.test", "does not exist"},
      {"a folder as attachment", dir.path(), "anna@example.test", "does not exist"},
      {"a wrong password", dir.file("Sales.pdf"), "anna@example.test", "535"},
  };
  // The password case has to stay last, because the setting it changes remains in force for
  // whatever follows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    person->clearShown();
    // 535 is the SMTP reply for failed authentication. It serves here both as the expected text
    // and as the mark of the case that needs the wrong password.
    if (std::string(c.said) == "535") set("rq_msgpwd", plat::keepMailPassword("wrong-Pa55"));
    EXPECT_FALSE(vxsendemail(c.file, c.recipient));
    std::vector<std::string> shown = person->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(shown.size(), 1u) << everythingShown();
    EXPECT_NE(shown[0].find(c.said), std::string::npos) << shown[0];
    // The recipient with CR LF must not carry its line break into the message.
    EXPECT_EQ(shown[0].find('\n'), std::string::npos);
    EXPECT_NE(errorLog().find(c.said), std::string::npos) << errorLog();
  }
  // Covers all the cases at once: even the one that gets as far as logging in is turned away
  // before a message is accepted.
  EXPECT_FALSE(sink.received(1)) << "nothing reached the server";
  for (const std::string& text : {everythingShown(), errorLog()}) {
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find("wrong-Pa55"), std::string::npos);
  }
  // Looks at single text values alone. Searching for the fragment common to both passwords finds
  // the right and the wrong one, including in the variable that holds the kept password.
  for (const std::string& name : t->names().visible()) {
    const rt::Variable* v = t->names().find(name);
    if (v && !v->isArray() && v->value.isText()) {
      EXPECT_EQ(v->value.asString().find("Pa55"), std::string::npos) << name;
    }
  }
}

// request() is not called, so the server can come from the pf_ settings alone. The host is
// attended, but no mail program is registered.
TEST_F(MailSenderTest, WithoutAServerTheMailClientFormatIsNotAvailable) {
  set("rq_msgsdr", "sales@kelvane.test");
  set("pf_msgsvr", "");
  for (const char* format : {"M", "S"}) {
    SCOPED_TRACE(format);
    person->clearShown();
    set("pf_mailfmt", format);
    EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test"));
    std::vector<std::string> shown = person->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    // Compares two truth values: for "M" both phrases must be in the message, while for "S" they
    // must not both be there.
    EXPECT_EQ(shown[0].find("no mail server is set up") != std::string::npos && shown[0].find("person at the screen") != std::string::npos,
              std::string(format) == "M")
        << shown[0];
  }

  // With the report set's server, an "M" set mails by SMTP.
  SmtpSink sink("plain", "mailer", kPassword);
  set("pf_mailfmt", "M");
  set("pf_msgsvr", "smtp://127.0.0.1:" + std::to_string(sink.port()));
  set("pf_msgusr", "mailer");
  set("pf_msgpwd", plat::keepMailPassword(kPassword));
  EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test")) << everythingShown();
  EXPECT_TRUE(sink.received(1));
}

// The mail format "M" with a person at the screen and a desktop mail program: a compose window with the file
// attached, each address one argument whatever it holds. Unattended, or on a desktop without one, "M" goes
// by SMTP when a server is set up, and says why nothing was sent when none is.
TEST_F(MailSenderTest, TheMailClientFormatOpensTheDesktopsComposeWindow) {
  SmtpSink sink("plain", "mailer", kPassword);
  // A working server is set up on purpose: if the sink stays empty, the compose window was chosen
  // over SMTP and not merely used for want of a server.
  request(sink.port());
  set("rq_mailfmt", "M");
  const std::string log = dir.file("xdg-email.args");
  desktopWithMailProgram(log);
  const std::string attached = std::filesystem::absolute(dir.file("Sales.pdf")).string();
  struct Case {
    const char* recipient;
    std::vector<std::string> to;
  } cases[] = {
      {"anna@example.test", {"anna@example.test"}},
      {"\"Anna; Bob\" <a@x.test>; rm -rf ~", {"\"Anna; Bob\" <a@x.test>; rm -rf ~"}},
      {"PROMPT", {}},  // the person types the address into the compose window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipient);
    // Without this, a call that never started the command could pass on the arguments left by the
    // case before.
    std::filesystem::remove(log);
    ASSERT_TRUE(vxsendemail(dir.file("Sales.pdf"), c.recipient)) << everythingShown();
    // The options come first and the addresses last. For PROMPT the list ends after the body text.
    std::vector<std::string> want{"--attach", attached, "--subject", "Sales this week", "--body", "The figures are attached."};
    want.insert(want.end(), c.to.begin(), c.to.end());
    std::vector<std::string> got;
    std::istringstream in(plat::testing::readAll(log));
    for (std::string line; std::getline(in, line);) got.push_back(line);
    EXPECT_EQ(got, want);
  }
  EXPECT_FALSE(sink.received(1)) << "nothing went by SMTP";

  // Unattended: by the request's server.
  std::filesystem::remove(log);
  person->attended = false;
  EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test")) << everythingShown();
  EXPECT_TRUE(sink.received(1));
  EXPECT_FALSE(std::filesystem::exists(log));
  // Unattended without any server: the message says why, and nothing is sent.
  person->clearShown();
  set("rq_msgsvr", "");
  set("pf_msgsvr", "");
  EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test"));
  // Both servers were emptied above, since a pf_ server could otherwise take the place of the
  // request's.
  ASSERT_EQ(person->texts(rt::Shown::Kind::Message).size(), 1u);
  EXPECT_NE(person->texts(rt::Shown::Kind::Message)[0].find("no mail server is set up"), std::string::npos);
  EXPECT_FALSE(sink.received(2));
  EXPECT_FALSE(std::filesystem::exists(log));
  // A mail command that fails is reported, not taken for sent.
  person->attended = true;
  // Rewriting an existing file keeps its permissions, so the script remains executable. No server
  // is set at this point, so SMTP cannot cover up the failure.
  std::ofstream(dir.file("bin/xdg-email")) << "#!/bin/sh\necho 'no mail program' >&2\nexit 3\n";
  person->clearShown();
  EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test"));
  ASSERT_EQ(person->texts(rt::Shown::Kind::Message).size(), 1u);
  EXPECT_NE(person->texts(rt::Shown::Kind::Message)[0].find("exit 3"), std::string::npos) << everythingShown();
}

}  // namespace
}  // namespace query
