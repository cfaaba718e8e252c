// The print options of a request with a scripted print options window over fake printers: what OK and
// Cancel leave in the request, the default printer shown as the preference's while the window is open,
// and a run without the printer services.

#include "output/vxrpgprt.h"

#include <gtest/gtest.h>

#include <functional>

#include "../shell/shellfixture.h"
#include "layout/printertags.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace output {
namespace {

using rt::Answer;
using rt::Value;
using shell::testing::field;

// What the scripted window does when it is shown, with what it saw.
struct Script {
  // Runs in place of the user's clicks and may be empty, in which case the window closes without
  // touching the options.
  std::function<void(PrintOptions&)> act;
  int shown = 0;
  std::string preferencePrinter;  // pf_wprnam while the window was open
  // Copied from the options when the window opens; it follows pg_loadlibs.
  bool libraries = false;
};
// Kept outside the fixture because the window is built by a registered class function that knows
// nothing of the running test.
Script script;

class ScriptedWindow : public shell::ShellForm {
 public:
  explicit ScriptedWindow(std::shared_ptr<PrintOptions> o) : o_(std::move(o)) {}
  // Returns as soon as the script has run, so vxrpgprt goes on as if the window had been closed.
  // What the window saw is noted before act is called, so it shows the state at opening and not
  // the script's changes.
  void showModal() override {
    ++script.shown;
    script.preferencePrinter = shell::textSetting("pf_wprnam");
    script.libraries = o_->libraries;
    if (script.act) script.act(*o_);
  }

 private:
  std::shared_ptr<PrintOptions> o_;
};

// Registered under the class name that vxrpgprt asks for, with the options taken from the call's
// arguments. Arguments without PrintOptions give no window.
const shell::ClassRegistrar window("vxrpgprt_rdf", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  auto logic = shell::formLogic<PrintOptions>(args);
  return logic ? std::make_shared<ScriptedWindow>(logic) : nullptr;
});

// "Modify..." as the window does it: the printer dialog on the request's pair, then its names.
void modify(PrintOptions& o) {
  // The dialog rewrites the pair in place, so it works on copies. When it is refused the function
  // returns before any option is touched, and changed stays as it was.
  Value d = Value::text(o.tag), m = Value::text(o.tag2);
  if (!layout::vxwinprn(layout::k_modprinter, d, m).asLogical()) return;
  o.tag = d.asString(), o.tag2 = m.asString();
  // The name is put together from the new tag in the form the request uses, "Plotter on " and then
  // the connection. Paper and orientation come from the second tag, so the options can't disagree
  // with the pair.
  o.printerName = plat::vxqdevname(o.tag, 2) + " on " + plat::vxqdevname(o.tag, 3);
  o.orientation = plat::vxqdevmode(o.tag2, 7), o.paper = plat::vxqdevmode(o.tag2, 8);
  // Choosing a printer ends the use of the default one, and changed is what vxrpgprt later returns
  // on OK.
  o.useDefault = false, o.changed = true;
}

class PrintOptionsTest : public shell::testing::ShellFixture {
 protected:
  PrintOptionsTest() {
    // The script outlives each test, so the former test's action and counts are cleared here.
    script = {};
    printers = std::make_shared<plat::FakePrinters>(
        std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {9, 1}), plat::fakePrinter("Plotter", {8, 9})}, "Office");
    use = std::make_unique<plat::UsePrinters>(printers);
    set("pg_loadlibs", Value::logical(true));
    set("vx_wait", Value::number(1));
    // The request starts on the default printer, Office, with the real pair for it. The pair is
    // remembered so that a test can tell whether it came back unchanged.
    std::string d, m;
    plat::vxdefprint(d, m);
    officeTag = d, officeMode = m;
    set("out_wtag", Value::text(d));
    set("out_wtag2", Value::text(m));
    set("out_wprnam", Value::text("Office on ipp://office"));
    set("out_worien", Value::number(1));
    set("out_wpaper", Value::number(9));
    set("out_wdftpr", Value::logical(false));
    set("out_prndlg", Value::logical(true));
    // The preference and the lg_ values start empty, so the request's own values are the only
    // printer choice in play.
    for (const char* n : {"pf_wtag", "pf_wtag2", "pf_wprnam", "lg_wprnam"}) set(n, Value::text(""));
    for (const char* n : {"pf_worien", "pf_wpaper"}) set(n, Value::number(0));
    set("pf_name", Value::text("REPORT SET"));
    set("lg_ovrprn", Value::logical(false));
  }
  std::string text(const char* n) { return t->names().value(n).asString(); }
  double number(const char* n) { return t->names().value(n).asNumber(); }
  bool flag(const char* n) { return t->names().value(n).asLogical(); }
  // Compares with what the constructor set, so it fits only tests that don't change these values
  // themselves before the call.
  void expectRequestAsBefore() {
    EXPECT_EQ(text("out_wtag"), officeTag);
    EXPECT_EQ(text("out_wtag2"), officeMode);
    EXPECT_EQ(text("out_wprnam"), "Office on ipp://office");
    EXPECT_EQ(number("out_worien"), 1);
    EXPECT_EQ(number("out_wpaper"), 9);
    EXPECT_FALSE(flag("out_wdftpr"));
    EXPECT_TRUE(flag("out_prndlg"));
  }

  // Declared before use, so that use is destroyed first and the fake printers are still there when
  // it lets go of them.
  std::shared_ptr<plat::FakePrinters> printers;
  std::unique_ptr<plat::UsePrinters> use;
  std::string officeTag, officeMode;
};

// Differs from the request in printer, paper (8 against 9) and orientation (2 against 1), so a
// value that wasn't carried over or put back can be seen.
plat::PrinterSetup plotter() {
  plat::PrinterSetup s;
  s.printer = "Plotter", s.paperCode = 8, s.orientation = 2;
  return s;
}

TEST_F(PrintOptionsTest, CancelAfterModifyPutsTheRequestBack) {
  host->queue(Answer::printerChoice(plotter()));
  script.act = [](PrintOptions& o) {
    modify(o);
    // Shows that the options had really changed before Cancel; without this the restored request
    // would prove nothing.
    EXPECT_EQ(o.paper, 8) << "the dialog chose the plotter";
    o.okcan = "Cancel";
  };
  bool changed = false;
  EXPECT_FALSE(vxrpgprt(changed));
  EXPECT_EQ(script.shown, 1);
  EXPECT_FALSE(changed);
  expectRequestAsBefore();
}

TEST_F(PrintOptionsTest, OkTakesTheWindowsChoice) {
  host->queue(Answer::printerChoice(plotter()));
  script.act = [](PrintOptions& o) {
    modify(o);
    o.prompt = false;
    o.okcan = "OK";
  };
  bool changed = false;
  EXPECT_TRUE(vxrpgprt(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(plat::vxqdevname(text("out_wtag"), 2), "Plotter");
  EXPECT_EQ(number("out_wpaper"), 8);
  EXPECT_EQ(number("out_worien"), 2);
  // Only the beginning is compared, as the part after " on " depends on the fake printer's
  // connection.
  EXPECT_EQ(text("out_wprnam").rfind("Plotter on ", 0), 0u);
  EXPECT_FALSE(flag("out_prndlg"));
  EXPECT_FALSE(flag("out_wdftpr"));

  // OK with nothing changed: the flags from the window, the result its changed flag.
  script.act = [](PrintOptions& o) {
    o.useDefault = true, o.prompt = true;
    o.okcan = "OK";
  };
  changed = false;
  // OK was pressed, yet the result is false: it reports a changed printer, not the button. The two
  // flags are taken over all the same.
  EXPECT_FALSE(vxrpgprt(changed));
  EXPECT_TRUE(flag("out_wdftpr"));
  EXPECT_TRUE(flag("out_prndlg"));
}

TEST_F(PrintOptionsTest, TheDefaultPrinterStandsInForAnEmptyPreferenceWhileTheWindowIsOpen) {
  set("out_wdftpr", Value::logical(true));
  // The preference set's row as stored.
  rt::Session& s = rt::session();
  s.select(0);
  // The row carries the name in pf_name and has no printer stored. Reading it back after the
  // window closes therefore gives empty texts and 0, which can be told from the Office values
  // shown meanwhile.
  rt::WorkArea& prefer = s.createTable(dir.file("VXPREFER.DBF"),
                                       {field("PF_NAME", 'C', 20), field("PF_WTAG", 'M'), field("PF_WTAG2", 'M'),
                                        field("PF_WPRNAM", 'M'), field("PF_WPAPER", 'N', 2), field("PF_WORIEN", 'N', 2)});
  prefer.appendBlank();
  prefer.replace("pf_name", Value::text("REPORT SET"));
  script.act = [](PrintOptions& o) { o.okcan = "OK"; };
  bool changed = false;
  vxrpgprt(changed);
  // The window saw a printer although pf_wprnam was empty before the call, so vxrpgprt must have
  // filled it in before showing the window.
  EXPECT_EQ(script.preferencePrinter.rfind("Office on ", 0), 0u) << "shown as the preference's printer";
  EXPECT_EQ(text("pf_wprnam"), "") << "read back from the preference set afterwards";
  EXPECT_EQ(text("pf_wtag"), "");
  EXPECT_EQ(number("pf_wpaper"), 0);

  // Without any printer the window is not shown.
  plat::UsePrinters none(std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{}, ""));
  // The window was already shown once above, so the count has to start again.
  script.shown = 0;
  EXPECT_FALSE(vxrpgprt(changed));
  EXPECT_EQ(script.shown, 0);
  EXPECT_EQ(lastMessage(), "There Are no printers installed.");
}

TEST_F(PrintOptionsTest, WithoutThePrinterServicesNothingOfTheRequestChanges) {
  set("pg_loadlibs", Value::logical(false));
  script.act = [](PrintOptions& o) {
    // Changes several options and presses OK, the strongest case for taking them over. The request
    // must still keep its values, and changed must stay false, because pg_loadlibs is off.
    o.tag = "other", o.paper = 1, o.prompt = false, o.changed = true;
    o.okcan = "OK";
  };
  bool changed = false;
  EXPECT_FALSE(vxrpgprt(changed));
  EXPECT_EQ(script.shown, 1) << "the window shows the paper table's row";
  EXPECT_FALSE(script.libraries);
  EXPECT_FALSE(changed);
  expectRequestAsBefore();
}

}  // namespace
}  // namespace output
