// The command state as tables: the flags after the set-up and after a refresh for each kind of user,
// request and report set, with the rights the two share.

#include "reqmgr/commandstate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "runtime/session/session.h"
#include "systables/tabledef.h"
#include "shell/values.h"

namespace reqmgr::testing {
namespace {

// The flags a case looks at, as "name=1" or "name=0" (lmenu_ and the ending spelled out).
using Expect = std::map<std::string, bool>;

// The starting point of the table cases: ANN has one of her own report requests selected in a list
// of three. Rights keep the defaults of CommandInput, so cases about ownership or locks first
// switch fullAccess off.
CommandInput selected() {
  CommandInput in;
  in.atEnd = false;
  in.user = "ANN";
  in.owner = "ANN";
  in.reqType = "Detail";
  in.outType = "Report-Columns";
  in.listCount = 3;
  in.listSelected = true;
  return in;
}

class CommandStateTest : public shell::testing::ShellFixture {
 protected:
  // Compares just the flags that the case names; the others are not judged. The key goes between
  // lmenu_ and nothing else, so run_enabled stands for lmenu_run_enabled.
  void check(const char* name, const WindowProperties& f, const Expect& expect) {
    for (const auto& [flag, value] : expect)
      EXPECT_EQ(f.flag("lmenu_" + flag), value) << name << ": " << flag;
  }
};

TEST_F(CommandStateTest, TheRefreshFollowsTheSelectedRequest) {
  struct Case {
    const char* name;
    // Changes the input from selected() in place, so a case states no more than its difference
    // from one's own report.
    std::function<void(CommandInput&)> change;
    Expect expect;
  } cases[] = {
      {"a report of one's own", [](CommandInput&) {},
       {{"run_enabled", true}, {"preview_enabled", true}, {"design_enabled", true}, {"delete_enabled", true},
        {"count_enabled", true}, {"dataitems_enabled", true}, {"sortgroup_visible", true}, {"saveas_visible", true}}},
      {"a label request previews", [](CommandInput& in) { in.outType = "Label-Avery"; }, {{"preview_enabled", true}}},
      {"a data cursor does not", [](CommandInput& in) { in.outType = "Data-Cursor"; }, {{"preview_enabled", false}}},
      {"an empty list", [](CommandInput& in) { in.listCount = 0; in.listSelected = false; in.atEnd = true; },
       {{"run_enabled", false}, {"preview_enabled", false}, {"design_enabled", false}, {"count_enabled", false},
        {"delete_enabled", false}, {"new_enabled", true}}},
      {"no data items", [](CommandInput& in) { in.noDataItems = true; },
       {{"new_enabled", false}, {"run_enabled", false}, {"design_enabled", false}, {"delete_enabled", true}}},
      {"another user's request with two parts locked", [](CommandInput& in) {
         // Two of the four parts are locked, and the owner is someone else. Data items and output
         // close, filters and sorting stay open, and running is still allowed: a part lock
         // restricts editing and not use.
         in.fullAccess = false; in.owner = "BOB"; in.fldLocked = true; in.outLocked = true;
       },
       {{"delete_enabled", false}, {"dataitems_enabled", false}, {"filters_enabled", true},
        {"sortgroup_enabled", true}, {"output_enabled", false}, {"run_enabled", true}}},
      {"one's own request", [](CommandInput& in) { in.fullAccess = false; },
       {{"dataitems_enabled", true}, {"delete_enabled", true}}},
      {"delete locked by the set", [](CommandInput& in) { in.fullAccess = false; in.lockDel = true; },
       {{"delete_enabled", false}}},
      {"a logged-on user without designer rights", [](CommandInput& in) {
         // Missing designer rights hide the editing commands instead of greying them, while Run
         // stays enabled.
         in.fullAccess = false; in.useLogin = true; in.lgDesign = false;
       },
       {{"design_visible", false}, {"saveas_visible", false}, {"delete_visible", false}, {"dataitems_visible", false},
        {"filters_visible", false}, {"sortgroup_visible", false}, {"output_visible", false},
        {"viewbatchlist_visible", false}, {"run_enabled", true}}},
      {"a cross-tab keeps data items", [](CommandInput& in) { in.reqType = "Cross-Tab"; },
       {{"sortgroup_visible", false}, {"dataitems_visible", true}}},
      {"modifications locked", [](CommandInput& in) { in.fullAccess = false; in.lockMod = true; },
       // New is the lock on new requests' business, not this one's.
       {{"design_visible", false}, {"design_enabled", false}, {"saveas_enabled", false}, {"new_visible", true},
        {"new_enabled", true}}},
  };
  for (const Case& c : cases) {
    // The properties are taken from a new window for each case, so no flag set by an earlier case
    // can make a later one pass.
    WindowProperties f = ReqMgrWindow().props();
    CommandInput in = selected();
    c.change(in);
    menusetup(f, in);
    // The refresh runs on the same properties after the set-up. The expectations therefore
    // describe the two together, with visible flags and enabled flags in one table.
    rq_readwhen(f, in);
    check(c.name, f, c.expect);
  }
}

// The four part buttons follow the part lock rule over the selected row: only a set flag on another
// user's request closes a part, and not for a user of level "*"; names match trimmed, in any case.
TEST_F(CommandStateTest, ThePartButtonsFollowTheLockRuleOverTheRow) {
  // Pairs each lock field of the request table with the button it closes, so one loop can set a
  // single lock and look at all four buttons.
  const std::pair<const char*, const char*> parts[] = {
      {"rq_lockfld", "dataitems"}, {"rq_lockflt", "filters"}, {"rq_locksrt", "sortgroup"}, {"rq_lockout", "output"}};
  struct Case {
    const char* name;
    bool flag;
    const char* owner;
    const char* user;
    const char* level;
    // Tells whether the button of the set flag closes. ANNE against ANN must close it, so the
    // names are compared whole and not by their beginning, while blanks and case make no
    // difference.
    bool closed;
  } cases[] = {
      {"another user's locked part", true, "BOB", "ANN", "5", true},
      {"not locked", false, "BOB", "ANN", "5", false},
      {"one's own", true, "ANN", "ANN", "5", false},
      {"one's own in another case and with blanks", true, " ann  ", "Ann", "5", false},
      {"the administrator level", true, "BOB", "ANN", " * ", false},
      {"an owner that begins with the user", true, "ANNE", "ANN", "5", true},
  };
  for (const Case& c : cases) {
    // Each case runs once per lock field, 6 times 4 rounds in all, with one lock field given a
    // value per round.
    for (const auto& [flag, button] : parts) {
      SCOPED_TRACE(std::string(c.name) + " / " + button);
      set("vx_seclvl", rt::Value::text(c.level));
      set("pf_user", rt::Value::text(c.user));
      const std::string path = dir.file("REQS.DBF");
      // The table of the round before is still open under Rpt_Rqst. It is closed before the same
      // file is made again.
      rt::session().closeAll();
      model::testing::makeSystemTable(
          path, systables::requestTable(),
          {{{"rq_name", rt::Value::text("A")}, {"rq_user", rt::Value::text(c.owner)},
            {"rq_reqtype", rt::Value::text("Detail")}, {flag, rt::Value::logical(c.flag)}}});
      rt::UseOptions o;
      o.alias = "Rpt_Rqst";
      // The request must be the current row, since the input is gathered from it.
      rt::session().use(path, o).goTop();
      WindowProperties f = ReqMgrWindow().props();
      // Here the input comes from the settings and the current row instead of being filled by
      // hand, so the test also covers how the level, the user, the owner and the lock are read.
      const CommandInput in = CommandInput::gather(1, true, 0);
      rq_readwhen(f, in);
      for (const auto& [other, otherButton] : parts) {
        // A lock must close its own button and no other. With rq_lockflt set on BOB's request,
        // filters is disabled for ANN while the other three stay enabled.
        const bool closed = c.closed && std::string_view(other) == flag;
        EXPECT_EQ(f.flag("lmenu_" + std::string(otherButton) + "_enabled"), !closed) << otherButton;
      }
    }
  }
}

TEST_F(CommandStateTest, TheSetUpAndTheRefreshShareTheRights) {
  struct Case {
    const char* name;
    std::function<void(CommandInput&)> change;
    Expect expect;  // after the set-up, and still after the refresh
  } cases[] = {
      {"no logon, no administrator program", [](CommandInput&) {},
       {{"viewbatchlist_visible", true}, {"sysadmin_visible", false}, {"datadict_visible", false},
        {"upgrade_visible", false}, {"setupwizard_visible", false}, {"new_visible", true}}},
      {"no logon, the administrator program here", [](CommandInput& in) { in.adminProgram = true; },
       {{"viewbatchlist_visible", true}, {"sysadmin_visible", true}, {"datadict_visible", true},
        {"datadict_enabled", true}, {"upgrade_visible", true}, {"setupwizard_visible", false}}},
      {"an administrator with the wizard", [](CommandInput& in) {
         // All the conditions for the administrator entries are met together. The designer in the
         // next case has the administrator program too but is no administrator, and those entries
         // stay hidden.
         in.fullAccess = false; in.useLogin = true; in.lgDesign = true; in.lgAdmin = true; in.adminUser = true;
         in.adminProgram = true; in.allowSetupWizard = true; in.accessDataItems = true;
       },
       {{"sysadmin_visible", true}, {"setupwizard_visible", true}, {"datadict_visible", true}}},
      {"a designer who is no administrator", [](CommandInput& in) {
         in.fullAccess = false; in.useLogin = true; in.lgDesign = true; in.adminProgram = true; in.allowBatchBuilder = true;
       },
       {{"sysadmin_visible", false}, {"datadict_visible", false}, {"datadict_enabled", false},
        {"viewbatchlist_visible", true}, {"new_visible", true}}},
      {"new requests locked", [](CommandInput& in) { in.fullAccess = false; in.lockNew = true; },
       {{"new_visible", false}, {"new_enabled", false}, {"design_visible", true}}},
      {"import and export by privilege", [](CommandInput& in) {
         // Just the import privilege is granted, so the export entry must stay hidden: the two are
         // judged apart.
         in.fullAccess = false; in.overridePrivileges = true; in.allowImport = true;
       },
       {{"viewimportlist_visible", true}, {"viewexportlist_visible", false}}},
      {"comments only by the preference", [](CommandInput& in) { in.allowEditComments = false; },
       {{"comments_visible", false}}},
      {"no about entries", [](CommandInput& in) { in.aboutVx = false; },
       {{"help_visible", false}, {"web_visible", false}, {"about_visible", false}}},
  };
  for (const Case& c : cases) {
    WindowProperties f = ReqMgrWindow().props();
    CommandInput in = selected();
    c.change(in);
    menusetup(f, in);
    check(c.name, f, c.expect);
    rq_readwhen(f, in);
    // The same expectations are checked again after the refresh. Were the two functions to work
    // the rights out differently, a command hidden by the set-up could come back with the next
    // refresh.
    check(c.name, f, c.expect);
  }
  // A user who may not edit runs on a double click.
  WindowProperties f = ReqMgrWindow().props();
  CommandInput in = selected();
  in.fullAccess = false;
  in.lockMod = true;
  // Besides the flags, the set-up stores a setting: with modifications locked and no full access,
  // pf_run_mod becomes RUN.
  menusetup(f, in);
  EXPECT_EQ(shell::textSetting("pf_run_mod"), "RUN");
  // The rights can be asked for directly from the input, without a window or its properties.
  EXPECT_FALSE(commandRights(in).repair) << "repair and re-index are for full access";
}

}  // namespace
}  // namespace reqmgr::testing
