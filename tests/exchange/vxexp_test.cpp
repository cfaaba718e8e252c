// The export dialog: the caller's values and mail settings it edits, its three heights, the mail-server
// choice, the refused leading digit, and the window opened through the request manager's exchange table.

#include "exchange/vxexp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "../model/fixtures.h"
#include "../shell/systemtables.h"
#include "exchange/vxexpform.h"
#include "reqmgr/exchangeservices.h"
#include "runtime/host/scriptedhost.h"
#include "ui/showmodal.h"
#include "../ui/uitest.h"

namespace exchange {
namespace {

using namespace model::testing;


// The application object as the dialog asks it: the preference set's server and the user's settings.
class Application : public PlainObject {
 public:
  // Open to the tests, which preset a setting here and look at it again after the dialog has run.
  std::map<std::string, std::string> userSettings;
  // The return value says whether the method is known, and the answer itself goes into result. A
  // missing argument throws from at() instead of passing as an empty name.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (model::isName(name, "getusersetting")) {
      auto hit = userSettings.find(args.at(0).asString());
      // A setting that was never stored reads as empty text, not as an error.
      result = rt::Value::text(hit == userSettings.end() ? "" : hit->second);
      return true;
    }
    if (model::isName(name, "setusersetting")) {
      userSettings[args.at(0).asString()] = args.at(1).asString();
      result = rt::Value::logical(true);
      return true;
    }
    return false;
  }
};

class ExportDialogTest : public ::testing::Test {
 protected:
  // The working folder is made from dir, so dir has to be declared before it. Host and application
  // are built by their own initialisers before this body runs, so it can already use them.
  ExportDialogTest() : working(dir.path()) {
    run->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    rt::Names& n = run->names();
    // Points the message lookup at the table just made; the refusal test compares a message's full
    // wording.
    n.declarePublic("vx_msgfl");
    n.assign("vx_msgfl", text(dir.file("VXMSGSVC.DBF").c_str()));
    // The caller's values, as the request manager's export command declares them.
    for (const char* name : {"plDefs", "plFolder", "plEmail", "pcMailTo", "pf_msgsvr", "pf_msgfm", "pf_msgsdr",
                             "pf_msgusr", "pf_msgpwd", "pf_mailfmt", "pg_mailfmt"})
      n.declarePublic(name);
    // Only the folder box starts ticked, so the opening test can tell values that were read from
    // boxes that are merely all clear.
    n.assign("plDefs", flag(false));
    n.assign("plFolder", flag(true));
    n.assign("plEmail", flag(false));
    n.assign("pcMailTo", text(""));
    // Starts each test without a mail format or server, so the default settings count as undefined
    // until a test assigns them.
    for (const char* name : {"pf_msgsvr", "pf_msgfm", "pf_msgsdr", "pf_msgusr", "pf_msgpwd", "pf_mailfmt", "pg_mailfmt"})
      n.assign(name, text(""));
    auto pref = std::make_shared<PlainObject>();
    // The tests that expect the default box to be ticked assign this same server to pf_msgsvr.
    pref->addProperty("pf_msgsvr", text("smtp.example.com"));
    application->addProperty("Preference", rt::Value::object(pref));
    host->screen().setProperty("oVX", rt::Value::object(application));
  }

  ExportDialog dialog(bool client = false) {
    ExportDialog d;
    // Replaces the check for an installed mail program, so the choices do not depend on the
    // machine. The flag is captured by value because the function outlives this call.
    d.mailClientInstalled = [client] { return client; };
    return d;
  }
  // Reads the public variable and not the dialog's copy, which is how the tests see whether OK has
  // written anything back.
  bool value(const char* name) { return run->names().value(name).asLogical(); }
  std::string textOf(const char* name) { return run->names().value(name).asString(); }

  TempDir dir;
  // Declared after dir and so destroyed before it, while the folder still exists.
  WorkingFolder working;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<Application> application = std::make_shared<Application>();
};

TEST_F(ExportDialogTest, OpensWithTheCallersValuesAndTheSmallHeight) {
  ExportDialog d = dialog();
  d.Init(dir.file("sub/../export.vxx"));
  // The detour through sub/.. is folded away, so the dialog holds the plain path.
  EXPECT_EQ(d.filePath, dir.file("export.vxx"));
  EXPECT_FALSE(d.exportDefs);
  EXPECT_TRUE(d.folder);
  EXPECT_FALSE(d.email);
  EXPECT_EQ(d.height, ExportDialog::MinHeight);
  EXPECT_FALSE(d.formatVisible);
  EXPECT_FALSE(d.serverFieldsVisible);
  // The boxes edit copies: OK writes them back.
  d.setExportDefs(true);
  d.setFolder(false);
  // The box was ticked above, but the caller still sees the old value until OK.
  EXPECT_FALSE(value("plDefs"));
  ASSERT_TRUE(d.OK());
  EXPECT_TRUE(value("plDefs"));
  EXPECT_FALSE(value("plFolder"));
}

TEST_F(ExportDialogTest, CancelLeavesEveryValueAsItWas) {
  // A server that is not empty lets the test tell a value left alone from one that was cleared.
  run->names().assign("pf_msgsvr", text("old.example.org"));
  ExportDialog d = dialog();
  d.Init(dir.file("export.vxx"));
  d.setExportDefs(true);
  d.setEmail(true);
  d.setMailSetting("pf_msgsvr", "new.example.org");
  d.setPassword("secret");
  // Four edits of different kinds are pending here, two boxes, a server and a password, and none
  // may reach the public variables.
  d.Cancel();
  EXPECT_FALSE(value("plDefs"));
  EXPECT_FALSE(value("plEmail"));
  EXPECT_EQ(textOf("pf_msgsvr"), "old.example.org");
  EXPECT_EQ(textOf("pf_msgpwd"), "");
}

TEST_F(ExportDialogTest, TheRecipientIsOneMailAddressAskedAgainUntilItIs) {
  struct Case {
    std::vector<const char*> refused;  // each is said to be no address, then asked again
    const char* last;                  // nullptr: the box is cancelled
    const char* taken;
  } cases[] = {
      {{}, "ann@example.org", "ann@example.org"},
      {{"ann", "a b@c.org", "a@b.org, c@d.org", "a@b"}, "ann@example.org", "ann@example.org"},
      {{"<ann@example.org>"}, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The messages are counted for each case, so those of the case before have to go first.
    host->clearShown();
    ExportDialog d = dialog();
    d.Init(dir.file("a.vxx"));
    d.setEmail(true);
    // Each refused entry uses up two answers: the typed text, then the button that closes the
    // message. The second case thus queues eight answers before the good address and expects four
    // messages.
    for (const char* typed : c.refused) host->queue({rt::Answer::input(typed), rt::Answer::button(1)});
    host->queue(c.last ? rt::Answer::input(c.last) : rt::Answer::cancel());
    // Cancelling the recipient box does not cancel the export: OK still succeeds and the recipient
    // stays empty.
    ASSERT_TRUE(d.OK());
    EXPECT_EQ(textOf("pcMailTo"), c.taken);
    EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), c.refused.size()) << c.taken;
  }
}

TEST_F(ExportDialogTest, DefaultSettingsBoxFollowsThePreferenceSetsMailFormat) {
  ExportDialog none = dialog();
  none.Init("");
  EXPECT_EQ(none.defaultCaption, "No default email settings have been defined.");
  EXPECT_FALSE(none.defaultEnabled);
  // Ticking a disabled box has no effect, as the next line checks.
  none.setUseDefault(true);
  EXPECT_FALSE(none.useDefault);

  run->names().assign("pf_mailfmt", text("S"));
  // The trailing blanks must not keep the server from counting as defined.
  run->names().assign("pf_msgsvr", text("smtp.example.com  "));
  ExportDialog d = dialog();
  d.Init("");
  EXPECT_TRUE(d.useDefault);
  // Ticking the mail box, clearing it and ticking it again: the ending once; 170 high while clear.
  d.setEmail(true);
  EXPECT_EQ(d.height, ExportDialog::nUseDefaultHeight);
  d.setEmail(false);
  // Clearing the mail box goes back to the smallest height although the default box was ticked.
  EXPECT_EQ(d.height, ExportDialog::MinHeight);
  d.setEmail(true);
  // Checked after the second tick, because an ending added on every tick would by now read "(SMTP)
  // (SMTP)".
  EXPECT_EQ(d.defaultCaption, "Use default email settings (SMTP)");
  EXPECT_TRUE(d.email);
  EXPECT_EQ(d.serverDefault, "(SMTP)");
}

TEST_F(ExportDialogTest, MailServerChoiceDecidesTheServerFieldsAndTheHeight) {
  struct Case {
    bool client;
    std::string server;  // pf_msgsvr
    std::vector<std::string> entries;
    // A zero-based position in entries, so 0 is the other server in the first case but the mail
    // program in the second.
    int chosen;
  } cases[] = {
      // Without a mail program only the other-server entry is offered, and chosen.
      {false, "", {ExportDialog::kServerEntry}, 0},
      // With one, both; the first is chosen unless a server is set.
      {true, "", {ExportDialog::kClientEntry, ExportDialog::kServerEntry}, 0},
      {true, "mail.site", {ExportDialog::kClientEntry, ExportDialog::kServerEntry}, 1},
  };
  for (const Case& c : cases) {
    run->names().assign("pf_msgsvr", text(c.server.c_str()));
    ExportDialog d = dialog(c.client);
    d.Init("");
    d.setEmail(true);
    EXPECT_EQ(d.servers, c.entries) << c.client << c.server;
    EXPECT_EQ(d.chosenServer, c.chosen) << c.client << c.server;
    // The other-server entry is last in both lists. With one entry, position 0 is the last; with
    // two, 0 is the mail program and 1 the server.
    const bool other = c.chosen == static_cast<int>(c.entries.size()) - 1;
    EXPECT_EQ(d.serverFieldsEnabled, other);
    EXPECT_EQ(d.serverFieldsVisible, other);  // the default box is clear (no mail format)
    // The mail box is ticked in every case, so the height never falls back to the smallest one.
    EXPECT_EQ(d.height, other ? ExportDialog::MaxHeight : ExportDialog::nUseDefaultHeight);
  }
}

TEST_F(ExportDialogTest, ClearingTheDefaultBoxShowsTheServerFields) {
  run->names().assign("pf_mailfmt", text("S"));
  run->names().assign("pf_msgsvr", text("smtp.example.com"));
  // Reports a mail program as installed, so the list has two entries and the choice can be
  // switched to 0 below.
  ExportDialog d = dialog(true);
  d.Init("");
  d.setEmail(true);
  ASSERT_TRUE(d.useDefault);
  EXPECT_EQ(d.chosenServer, 1);
  // The server entry is chosen, yet its fields stay hidden as long as the default box is ticked.
  EXPECT_FALSE(d.serverFieldsVisible);
  d.setUseDefault(false);
  EXPECT_EQ(d.height, ExportDialog::MaxHeight);
  EXPECT_TRUE(d.serverFieldsVisible);
  EXPECT_TRUE(d.serverFieldsEnabled);
  d.chooseServer(0);  // the mail program: no server fields
  // The middle height and not the smallest, because the mail box is still ticked.
  EXPECT_EQ(d.height, ExportDialog::nUseDefaultHeight);
}

TEST_F(ExportDialogTest, AFileNameStartingWithADigitIsRefused) {
  ExportDialog d = dialog();
  // Stands in for the file picker and has to be set before Browse is called; an optional without a
  // value would mean that no file was picked.
  d.browseFile = [&](const std::string&) { return std::optional<std::string>(dir.file("2006sales.vxx")); };
  d.Init(dir.file("export.vxx"));
  d.Browse();
  // Browsing accepts the name as it is; the leading digit is refused only when OK is pressed.
  EXPECT_EQ(d.filePath, dir.file("2006sales.vxx"));
  EXPECT_FALSE(d.OK());
  EXPECT_EQ(d.cRetVal, "");
  // Stops the test when no message was shown, since back() on an empty list is undefined.
  ASSERT_FALSE(host->texts(rt::Shown::Kind::Message).empty());
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).back(), "Export files must start with a character, not a number.");
  // A folder whose name begins with a digit is no matter.
  d.setFilePath(dir.file("2006/sales.vxx") + "  ");
  EXPECT_TRUE(d.OK());
  // The two trailing blanks are gone from the returned path, and only the last part of the path
  // was tested for a digit.
  EXPECT_EQ(d.cRetVal, dir.file("2006/sales.vxx"));
}

TEST_F(ExportDialogTest, OkSetsTheMailFormatAndAsksForTheRecipient) {
  // Without the mail box nothing of the mail changes.
  ExportDialog plain = dialog(true);
  plain.Init(dir.file("a.vxx"));
  ASSERT_TRUE(plain.OK());
  EXPECT_EQ(textOf("pf_mailfmt"), "");
  // Indexing the map adds a missing key with empty text, so this holds whether the setting is
  // absent or empty.
  EXPECT_EQ(application->userSettings["EMAIL FORMAT"], "");
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Input).empty());

  application->userSettings["EMAIL FORMAT"] = "S";
  ExportDialog mail = dialog(true);
  mail.Init(dir.file("a.vxx"));
  mail.setEmail(true);
  // No server is set, so the first of the two entries is chosen.
  ASSERT_EQ(mail.chosenServer, 0);  // the mail program
  host->queue(rt::Answer::input("boss@example.com"));
  ASSERT_TRUE(mail.OK());
  // Choosing the mail program sets the format to M for this export only; the user's stored S is
  // left alone, as checked next.
  EXPECT_EQ(textOf("pf_mailfmt"), "M");
  EXPECT_EQ(application->userSettings["EMAIL FORMAT"], "S");  // a stored setting stays
  EXPECT_EQ(textOf("pcMailTo"), "boss@example.com");
  EXPECT_EQ(host->shown().back().title, "Export");
}

TEST_F(ExportDialogTest, WindowShowsTheStateAndIsReachedThroughTheExchangeTable) {
  // Widgets can be created only once an application object exists.
  ui::testing::offscreenApp();
  run->names().assign("pf_msgsvr", text("mail.site"));
  {
    // The inner block destroys this window before the modal ones further down are opened.
    frmExpReq form(dir.file("export.vxx"));
    EXPECT_EQ(form.txtFile->text().toStdString(), dir.file("export.vxx"));
    EXPECT_EQ(form.height(), ExportDialog::MinHeight);
    // When the environment variable holds a path, the window is saved there as a picture;
    // otherwise it is never shown.
    if (const char* shot = std::getenv("KV_SHOT_VXEXP_SMALL")) {
      form.show();
      form.grab().save(shot);
    }
    form.chkEmail->setChecked(true);
    // The mail-program check is not replaced here, but the height is the same either way: with a
    // server set, the other-server entry is chosen whether or not a mail program is listed.
    EXPECT_EQ(form.height(), ExportDialog::MaxHeight);
    EXPECT_TRUE(form.txtServer->isEnabled());
    EXPECT_EQ(form.txtServer->text().toStdString(), "mail.site");
    // QRect's bottom() is one less than top plus height, so 1 is added to get the real edge, 4
    // pixels above the window's end.
    EXPECT_EQ(form.cmdOK->geometry().bottom() + 1, ExportDialog::MaxHeight - 4);
    form.txtServer->setText("smtp.other");
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the test sends
    // the signal itself.
    emit form.txtServer->textEdited("smtp.other");
    EXPECT_EQ(textOf("pf_msgsvr"), "mail.site") << "the box edits a copy until OK";
    EXPECT_EQ(form.txtServer->text().toStdString(), "smtp.other");
    if (const char* shot = std::getenv("KV_SHOT_VXEXP")) {
      form.show();
      form.grab().save(shot);
    }
  }
  ASSERT_TRUE(reqmgr::exchangeServices().vxexp);
  // The step must be queued before the call, because the modal window returns only after something
  // closes it. The cast to a reference throws if a different form is opened.
  ui::queueFormStep([](QDialog& form) {
    auto& f = dynamic_cast<frmExpReq&>(form);
    f.cmdOK->click();
  });
  EXPECT_EQ(reqmgr::exchangeServices().vxexp(dir.file("chosen.vxx")), dir.file("chosen.vxx"));
  ui::queueFormStep([](QDialog& form) { dynamic_cast<frmExpReq&>(form).cmdCancel->click(); });
  // An empty path is how the caller learns that the dialog was cancelled.
  EXPECT_EQ(reqmgr::exchangeServices().vxexp(dir.file("chosen.vxx")), "");
}

}  // namespace
}  // namespace exchange
