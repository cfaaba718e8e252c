/*
 * Sends mails through the program's calls to a local SMTP sink and compares what arrived, or what
 * the person was shown, with the settings in force. The fixture moves the process into a temporary
 * installation folder with its own key file, and settings are run-wide variables set before a
 * send. The sink stores messages under running numbers, so a test can also prove that nothing was
 * delivered. A scripted host records the messages and supplies queued answers where a recipient is
 * asked for.
 */
#include "platform/sendmail.h"

#include <gtest/gtest.h>

#include "platform/secrets.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "smtpsink.h"

namespace plat {
namespace {

using rt::Value;
using testing::MailPart;
using testing::readParts;
using testing::SmtpSink;

// It is searched for in the kept reference and in the messages shown, so it has to be a text that
// does not turn up there by chance.
const std::string kPassword = "Sm7p-Pa55word!";

// A run in an installation folder of its own (its key file and secret store), with the preference set's
// mail settings pointing at a sink, and a scripted person.
class SendMailTest : public ::testing::Test {
 protected:
  // The former folder is noted before the change. The key file is created by a relative name, so
  // the change of folder has to come first.
  SendMailTest() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    Secrets::createKeyFile(Secrets::kKeyFileName);
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    std::ofstream(dir.file("Sales.pdf"), std::ios::binary) << "%PDF-1.4 sales";
  }
  // The working folder belongs to the whole process. This body runs before the members are
  // destroyed, so the process has left the temporary folder by the time that is removed.
  ~SendMailTest() override { std::filesystem::current_path(former_); }

  // A name is declared on its first use and just assigned afterwards, so a test may call this
  // again to change a setting between two sends.
  void set(const char* name, const std::string& value) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, Value::text(value));
  }
  void preferenceSet(int port, const std::string& password) {
    set("pf_msgsvr", "smtp://127.0.0.1:" + std::to_string(port));
    set("pf_msgfm", "Kelvane! Reports");
    set("pf_msgsdr", "reports@kelvane.test");
    set("pf_msgusr", "mailer");
    // The password is sealed with the key file of the working folder; the variable receives the
    // short reference, not the clear text.
    std::string kept = keepMailPassword(password);  // as the column keeps it
    EXPECT_LE(kept.size(), 50u);
    // An empty password would be found in any string, so it is exempt from the check.
    EXPECT_TRUE(password.empty() || kept.find(password) == std::string::npos);
    set("pf_msgpwd", kept);
  }
  std::string shownText() const {
    std::string all;
    for (const rt::Shown& s : host->shown()) all += s.title + "|" + s.text + "|" + s.answer + "\n";
    return all;
  }

  rt::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;

 private:
  std::filesystem::path former_;
};

TEST_F(SendMailTest, AFileGoesToTheRecipientWithTheRequestsSubjectAndNote) {
  SmtpSink sink("plain", "mailer", kPassword);
  preferenceSet(sink.port(), kPassword);
  set("rq_msgsubj", "Sales for März");
  set("rq_msgnote", "The figures are attached.");
  EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test; bjorn@example.test"));
  EXPECT_TRUE(host->shown().empty()) << shownText();
  // The recipient list is split at the semicolon and the blank after it dropped: two addresses in
  // one argument become two envelope lines after the sender.
  EXPECT_EQ(sink.envelope(1), "reports@kelvane.test\nanna@example.test\nbjorn@example.test\n");
  std::vector<MailPart> parts = readParts(sink.messageFile(1));
  std::map<std::string, std::string> got;
  // Values of the same kind are joined, so a second subject or text part would show up as a longer
  // string. An attachment reads as name=bytes.
  for (const MailPart& p : parts) got[p.kind] += p.value + (p.kind == "attachment" ? "=" + p.data : "");
  EXPECT_EQ(got["subject"], "Sales for März");
  EXPECT_EQ(got["from"], "Kelvane! Reports<reports@kelvane.test>");
  EXPECT_EQ(got["text"], "The figures are attached.");
  EXPECT_EQ(got["attachment"], "Sales.pdf=%PDF-1.4 sales");

  // The caller's own subject and note win, and the request's own server wins over the preference set's.
  SmtpSink own("plain");
  set("rq_mailfmt", "S");
  set("rq_msgsvr", "smtp://127.0.0.1:" + std::to_string(own.port()));
  set("rq_msgsdr", "owner@kelvane.test");
  EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), "carl@example.test", "Batch export", "Requests"));
  EXPECT_EQ(own.envelope(1), "owner@kelvane.test\ncarl@example.test\n");
  // The first sink still has just its one message, which shows that the second mail did not go to
  // both servers.
  EXPECT_FALSE(sink.received(2));
}

TEST_F(SendMailTest, FailuresSayWhyWithServerAndUserButNeverThePassword) {
  SmtpSink sink("plain", "mailer", kPassword);
  struct Case {
    std::function<void()> arrange;
    std::string recipient, file;
    std::string shown;  // in the message
  } cases[] = {
      {[&] { preferenceSet(sink.port(), "wrong" + kPassword); }, "anna@example.test", "Sales.pdf", "535"},
      {[&] { preferenceSet(sink.port(), kPassword); }, "not an address", "Sales.pdf", "is not a mail address"},
      {[&] { preferenceSet(sink.port(), kPassword); }, "anna@example.test", "Missing.pdf", "cannot be read"},
      {[&] {
         preferenceSet(sink.port(), kPassword);
         // The variable holds the reference; what follows its first five characters is the name of
         // the file in SECRETS that has the sealed value.
         std::string kept = rt::current().names().find("pf_msgpwd")->value.asString();
         std::filesystem::path f = std::filesystem::path(dir.path()) / "SECRETS" / kept.substr(5);
         std::string sealed = testing::readAll(f.string());
         // Flipping the lowest bit changes one character and keeps the length, so the file still
         // exists and reads but no longer opens.
         sealed[sealed.size() - 5] ^= 1;
         std::ofstream(f, std::ios::binary) << sealed;
       },
       "anna@example.test", "Sales.pdf", "damaged"},
  };
  // Each case starts with cleared messages and sets its own preferences, so a text left by the
  // case before cannot satisfy the checks.
  for (const Case& c : cases) {
    host->clearShown();
    c.arrange();
    EXPECT_FALSE(vxsendemail(dir.file(c.file), c.recipient)) << c.shown;
    std::string shown = shownText();
    EXPECT_NE(shown.find("The mail was not sent"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    // The rejected password of the first case, "wrong" plus the real one, contains the real one,
    // so showing it would fail here too.
    EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
  }
  EXPECT_NE(shownText().find("as mailer"), std::string::npos);  // the last one names server and login
  // The cases fail before a message is accepted, the first one at the login, so the sink has not
  // stored even message 1.
  EXPECT_FALSE(sink.received(1));
}

TEST_F(SendMailTest, WithoutAServerTheMessageIsKeptAsAFileInTheOutputFolder) {
  set("pg_msgfm", "Kelvane!");
  set("pg_msgsdr", "Kelvane!");  // the program's default sender, which is no address
  // The answer is false although a file is written: the message was kept, not sent.
  EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "anna@example.test", "See the file."));
  std::string shown = shownText();
  EXPECT_NE(shown.find("no mail server is set up"), std::string::npos) << shown;
  std::string eml = dir.file("Sales.eml");
  ASSERT_TRUE(std::filesystem::exists(eml)) << shown;
  EXPECT_NE(shown.find(eml), std::string::npos) << shown;
  std::map<std::string, std::string> got;
  for (const MailPart& p : readParts(eml)) got[p.kind] += p.value + (p.kind == "attachment" ? "=" + p.data : "");
  EXPECT_EQ(got["to"], "<anna@example.test>");
  EXPECT_EQ(got["text"], "See the file.");
  EXPECT_EQ(got["attachment"], "Sales.pdf=%PDF-1.4 sales");

  // A second one does not replace the first.
  vxsendemail(dir.file("Sales.pdf"), "anna@example.test");
  // The name comes from the attachment: Sales.pdf gives Sales.eml, and with that taken,
  // Sales-2.eml.
  EXPECT_TRUE(std::filesystem::exists(dir.file("Sales-2.eml")));
}

TEST_F(SendMailTest, ARecipientToAskForIsTypedOrTheSendEnds) {
  SmtpSink sink("plain");
  preferenceSet(sink.port(), "");
  set("pf_msgusr", "");
  // Answers are used up in order: the address goes to the first send, the cancel to the second.
  host->queue({rt::Answer::input("dora@example.test"), rt::Answer::cancel()});
  EXPECT_TRUE(vxsendemail(dir.file("Sales.pdf"), "PROMPT"));
  EXPECT_EQ(sink.envelope(1), "reports@kelvane.test\ndora@example.test\n");
  EXPECT_FALSE(vxsendemail(dir.file("Sales.pdf"), "Recipient"));
  EXPECT_NE(shownText().find("no recipient was given"), std::string::npos);
  EXPECT_FALSE(sink.received(2));

  // "NO RESULTS" sends only the note.
  EXPECT_TRUE(vxsendemail("NO RESULTS", "erik@example.test", "The request found no records."));
  // The cancelled send reached no server and used up no number, so this mail is the sink's second.
  std::vector<MailPart> parts = readParts(sink.messageFile(2));
  EXPECT_EQ(std::count_if(parts.begin(), parts.end(), [](const MailPart& p) { return p.kind == "attachment"; }), 0);
}

TEST_F(SendMailTest, AProblemReportUsesTheSettingsOfItsCall) {
  SmtpSink sink("plain", "support", kPassword);
  set("pcMServer", "smtp://127.0.0.1:" + std::to_string(sink.port()));
  set("pcMFrom", "Kelvane!");
  set("pcMSender", "user@site.test");
  set("pcMUser", "support");
  set("pcMPwd", kPassword);  // a run-wide value in clear, as an older setting holds it
  // The stream is a temporary that closes at the end of the statement, so the log is complete on
  // disk before it is attached.
  std::ofstream(dir.file("VXERROR.LOG")) << "Error: x\n";
  EXPECT_TRUE(vxSendReport("help@vendor.test", "Anna - Kelvane! User Problem", "Error Report:", dir.file("VXERROR.LOG")));
  EXPECT_EQ(sink.envelope(1), "user@site.test\nhelp@vendor.test\n");
  set("pcMPwd", "wrong");
  // The settings are read again at the call: after the change of pcMPwd the same server refuses
  // the login with 535.
  EXPECT_FALSE(vxSendReport("help@vendor.test", "s", "n", ""));
  EXPECT_NE(shownText().find("535"), std::string::npos);
}

}  // namespace
}  // namespace plat
