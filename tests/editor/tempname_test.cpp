// The temporary output name prompt with the request-name check of the editor: the check when the box is
// left, OK only for a name the check takes, and the time-out and an unattended run taking a proposal
// only as OK would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "../ui/uitest.h"
#include "editingfixture.h"
#include "reqmgr/freename.h"
#include "reqmgr/freenamewindow.h"
#include "shell/text.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::text;

class TempNameTest : public EditingFixture {
 protected:
  TempNameTest() {
    stored({{{"rq_name", text("SALES")}, {"rq_desc", text("Sales by month")}}, {{"rq_name", text("OTHER")}}});
    set("vx_title", Value::text("Kelvane!"));
  }
  std::string message() {
    const auto shown = host->texts(rt::Shown::Kind::Message);
    return shown.empty() ? std::string() : shown.back();
  }
};

TEST_F(TempNameTest, TheNameIsCheckedWhenLeftAndAtOK) {
  struct Case {
    const char* typed;
    bool left;          // leaving the box passes
    bool ok;            // OK closes the prompt
    const char* name;   // lcOutput afterwards
    const char* shown;  // part of the message shown at OK, "" for none
  } cases[] = {
      {"my name", true, true, "MY_NAME", ""},
      {"SALES1", true, true, "SALES1", ""},
      {"1ABC", false, false, "1ABC", "must start with a letter"},
      {"other", false, false, "OTHER", "There is already a Request named OTHER"},
      {"A\\B", false, false, "A\\B", "may only contain"},
      {"", true, false, "", "temporary name"},
      {"abcdefghijklmnopqrst", true, true, "ABCDEFGHIJKLMNO", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host->clearShown();
    reqmgr::FreeNameForm form("This Request is in use.", "SALES1");
    form.edit(c.typed);
    EXPECT_EQ(form.leave(), c.left);
    EXPECT_EQ(form.ok(), c.ok);
    EXPECT_EQ(form.answer(), c.ok ? "OK" : "Cancel") << "a refused name never comes back with OK";
    EXPECT_EQ(shell::text::trimAll(form.name()), c.name);
    EXPECT_EQ(shell::text::trimAll(shell::textSetting("lcOutput")), c.name);
    if (*c.shown)
      EXPECT_NE(message().find(c.shown), std::string::npos) << message();
    else
      EXPECT_EQ(message(), "");
  }
}

TEST_F(TempNameTest, ATimeOutOrAnUnattendedRunTakesOnlyANameThatPasses) {
  struct Case {
    const char* proposal;
    bool taken;
  } cases[] = {{"SALES1", true}, {"1SALES", false}, {"OTHER", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposal);
    reqmgr::FreeNameForm form("In use.", c.proposal);
    form.timedOut();
    EXPECT_EQ(form.answer(), c.taken ? "OK" : "Cancel");
    EXPECT_EQ(shell::textSetting("gcMM"), form.answer());

    // No window to show: the same verdict, and the proposal comes back only when taken.
    std::string proposal = c.proposal;
    EXPECT_EQ(reqmgr::showFreeName("In use.", proposal), c.taken);
    EXPECT_EQ(proposal, c.proposal);
  }
}

TEST_F(TempNameTest, LeavingTheBoxWithARefusedNameKeepsTheFocusThere) {
  ui::testing::offscreenApp();
  struct Case {
    const char* typed;
    bool kept;
  } cases[] = {{"1abc", true}, {"mine", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host->clearShown();
    auto logic = std::make_shared<reqmgr::FreeNameForm>("In use.", "SALES1");
    shell::ObjectArgs none;
    reqmgr::windows::vxreqofl w(logic, none);
    w.show();
    QApplication::setActiveWindow(&w);
    w.nameBox()->setFocus();
    w.nameBox()->setText(c.typed);
    emit w.nameBox()->textEdited(c.typed);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w.nameBox(), &tab);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.nameBox()->hasFocus(), c.kept);
    EXPECT_EQ(message().find("must start with a letter") != std::string::npos, c.kept) << message();
  }
}

}  // namespace
}  // namespace editor
