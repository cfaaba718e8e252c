// The print options of a request over two fake printers: what is shown and usable on the defaults, after
// "Modify...", on the default options again, when saving them as the default (with another process
// holding the preference row), without the printer services and under another user's output lock; and
// the window offscreen, and Cancel through the real call.

#include "editor/printoptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "editor/printoptionswindow.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using rt::Answer;
using rt::Value;

// The fixture puts two fake printers and a small preference table behind the settings a request's
// print options read. Tests build an options object with request(), hand it to a PrintOptionsForm
// or the real window, queue the host's answer before the step that asks for it, and then compare
// the options object, the out_ settings and the display. The pf_ settings describe the default
// printer and the out_ settings the request's own one, so a test tells the two apart by the names
// Office and Plotter.
class PrintOptions : public shell::testing::ShellFixture {
 protected:
  PrintOptions() {
    // Office is the default printer. Plotter's list holds 8, the paper code that plotter() picks,
    // and Office's does not.
    printers = std::make_shared<plat::FakePrinters>(
        std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {9, 1}), plat::fakePrinter("Plotter", {8, 9})}, "Office");
    // This comes before vxdefprint below, so the default printer's tags are taken from the fakes
    // and not from the machine.
    use = std::make_unique<plat::UsePrinters>(printers);
    set("pg_loadlibs", Value::logical(true));
    set("vx_wait", Value::number(1));
    set("vx_seclvl", Value::text("*"));
    set("pf_prtrdef", Value::logical(true));
    set("lg_ovrprn", Value::logical(false));
    set("pf_name", Value::text("MAIN"));
    set("pf_user", Value::text("ANN"));
    set("rq_name", Value::text("SALES"));
    set("rq_user", Value::text("ANN"));
    set("rq_lockout", Value::logical(false));
    std::string d, m;
    plat::vxdefprint(d, m);
    // Both tags are kept because tests later compare pf_wtag and the request's tag with them after
    // the settings may have changed.
    office = {d, m};
    set("pf_wtag", Value::text(d));
    set("pf_wtag2", Value::text(m));
    set("pf_wprnam", Value::text("Office on fake:/Office"));
    set("pf_worien", Value::number(1));
    set("pf_wpaper", Value::number(9));
    // Blank texts and zeros mean that the request has no printer of its own yet.
    for (const char* n : {"out_wtag", "out_wtag2", "out_wprnam"}) set(n, Value::text(""));
    for (const char* n : {"out_worien", "out_wpaper"}) set(n, Value::number(0));
    preferences = dir.file("VXPREFER.DBF");
    // MAIN equals pf_name and is record 1, the row that saving as the default writes and that the
    // other process locks.
    model::testing::makeTable(preferences, "VXPREFER", model::testing::fieldsOf(systables::preferenceTable()),
                              {{{"pf_name", Value::text("MAIN")}}, {{"pf_name", Value::text("OTHER")}}});
  }
  // A request on the default options, or on its own.
  std::shared_ptr<output::PrintOptions> request(bool onDefaults) {
    // The libraries flag is copied at this moment, so a test that changes pg_loadlibs has to do so
    // before it calls request().
    auto o = std::make_shared<output::PrintOptions>();
    o->libraries = shell::flagSetting("pg_loadlibs");
    o->useDefault = onDefaults;
    return o;
  }
  // Orientation 2 and paper 8 must both turn up in the options once this choice is accepted.
  static plat::PrinterSetup plotter() {
    plat::PrinterSetup s;
    s.printer = "Plotter", s.paperCode = 8, s.orientation = 2;
    return s;
  }

  std::shared_ptr<plat::FakePrinters> printers;
  // Declared after printers and therefore destroyed before it, so the fakes outlive the object
  // that puts them in use.
  std::unique_ptr<plat::UsePrinters> use;
  std::pair<std::string, std::string> office;
  std::string preferences;
};

TEST_F(PrintOptions, DefaultsModifyAndBackToTheDefaults) {
  auto o = request(true);
  PrintOptionsForm form(o);
  EXPECT_EQ(form.display().printer, "Office on fake:/Office");
  EXPECT_TRUE(form.display().defaultShown);
  // A request on the defaults has nothing to switch back to and nothing of its own to save, so
  // both controls are off while Modify stays usable.
  EXPECT_FALSE(form.display().defaultEnabled);
  EXPECT_FALSE(form.display().saveEnabled);
  EXPECT_TRUE(form.display().modifyEnabled);

  host->queue(Answer::printerChoice(plotter()));
  form.modify();
  // Accepting a printer takes the request off the defaults without a separate call to
  // setUseDefault.
  EXPECT_FALSE(o->useDefault);
  EXPECT_TRUE(o->changed);
  EXPECT_EQ(shell::textSetting("out_wprnam"), "Plotter on fake:/Plotter");
  EXPECT_EQ(o->orientation, 2);
  EXPECT_EQ(o->paper, 8);
  EXPECT_EQ(form.display().printer, "Plotter on fake:/Plotter");
  EXPECT_TRUE(form.display().defaultEnabled);
  EXPECT_TRUE(form.display().saveEnabled);

  // Going back clears the request's own choice: the tag becomes empty, out_wpaper drops from 8 to
  // 0, and the name shown comes from pf_wprnam again.
  form.setUseDefault(true);
  EXPECT_TRUE(o->useDefault);
  EXPECT_EQ(o->tag, "");
  EXPECT_EQ(shell::textSetting("out_wtag"), "");
  EXPECT_EQ(shell::numberSetting("out_wpaper"), 0);
  EXPECT_EQ(form.display().printer, "Office on fake:/Office");
  EXPECT_FALSE(form.display().defaultEnabled);
}

TEST_F(PrintOptions, ModifyWithoutAChangeLeavesNoTags) {
  auto o = request(false);
  PrintOptionsForm form(o);
  host->queue(Answer::cancel());
  form.modify();
  // The count shows that the dialog really opened, so the empty tags result from its Cancel and
  // not from a modify() that did nothing.
  EXPECT_EQ(host->texts(rt::Shown::Kind::PrinterDialog).size(), 1u);
  EXPECT_EQ(o->tag, "");
  EXPECT_EQ(o->tag2, "");
  EXPECT_FALSE(o->changed);
}

TEST_F(PrintOptions, SavingAsTheDefault) {
  auto o = request(false);
  PrintOptionsForm form(o);
  host->queue(Answer::printerChoice(plotter()));
  form.modify();
  // Copied now because a successful save empties o->tag, and the preference values still have to
  // be compared with it.
  const std::string plotterTag = o->tag;
  {
    // The lock lasts for this block only; leaving it ends the other user's hold and lets the
    // second save through.
    shell::testing::OtherUser other(preferences, shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    // The first answer lets the wait for the row run out, and the second declines to go on, which
    // makes saveAsDefault return false.
    host->queue({Answer::timeOut(), Answer::caption("No")});
    EXPECT_FALSE(form.saveAsDefault());
    EXPECT_TRUE(lastMessage().starts_with("Could not update Preference fi")) << lastMessage();
    // A failed save must leave the request's choice and the old default alone, so the same form
    // can simply try again.
    EXPECT_EQ(o->tag, plotterTag);
    EXPECT_FALSE(o->useDefault);
    EXPECT_EQ(shell::textSetting("pf_wtag"), office.first);
  }
  EXPECT_TRUE(form.saveAsDefault());
  EXPECT_EQ(shell::textSetting("pf_wtag"), plotterTag);
  EXPECT_EQ(shell::textSetting("pf_wprnam"), "Plotter on fake:/Plotter");
  // The default lives in two places, the pf_ settings and the table row, and both must carry the
  // new tag.
  rt::WorkArea& prefer = rt::session().byAlias("VXPREFER");
  prefer.goTo(1);
  EXPECT_EQ(prefer.get("pf_wtag").asString(), plotterTag);
  EXPECT_FALSE(prefer.isRLocked(1));  // released at once
  // The saved choice is now the default, so the request goes over to it and drops its own copy.
  EXPECT_TRUE(o->useDefault);
  EXPECT_EQ(o->tag, "");
  EXPECT_FALSE(form.display().saveEnabled);
}

TEST_F(PrintOptions, WithoutThePrinterServices) {
  set("pg_loadlibs", Value::logical(false));
  rt::session().createCursor("VXPAPER", {{"printernam", 'C', 30, 0}, {"papername", 'C', 30, 0}, {"width", 'N', 8, 0},
                                         {"height", 'N', 8, 0}});
  rt::WorkArea& paper = rt::session().byAlias("VXPAPER");
  paper.appendBlank();
  paper.replace("printernam", Value::text("Line Printer"));
  paper.replace("papername", Value::text("Fanfold"));
  // The width of 148000 exceeds the height of 110000, which is why Landscape is expected below.
  paper.replace("width", Value::number(148000));
  paper.replace("height", Value::number(110000));
  auto o = request(false);
  PrintOptionsForm form(o);
  const PrintOptionsForm::Display& d = form.display();
  EXPECT_EQ(d.printer, "Line Printer");
  EXPECT_EQ(d.paper, "Fanfold");
  EXPECT_EQ(d.orientation, "Landscape");
  // This request is not on the defaults, yet the controls for choosing a printer are still hidden:
  // without the libraries there is nothing to choose with.
  EXPECT_FALSE(d.defaultShown || d.modifyShown || d.saveShown || d.cancelEnabled);
  EXPECT_TRUE(d.promptEnabled && d.noteShown);
  EXPECT_EQ(d.note, "(Print Support libraries not installed)");
  // The services are also left unloaded when no printer is installed: the note says that instead.
  o->printers = false;
  // The flag was set directly on the options, so the form has to work out its display again.
  form.refresh();
  EXPECT_EQ(form.display().note, "(No printer is installed)");
  form.setPrompt(true);
  EXPECT_TRUE(o->prompt);
  form.ok();
  EXPECT_EQ(o->okcan, "OK");
}

TEST_F(PrintOptions, AnotherUsersOutputLock) {
  set("vx_seclvl", Value::text(""));
  set("rq_lockout", Value::logical(true));
  set("rq_user", Value::text("BOB"));
  set("out_wtag", Value::text(office.first));
  auto o = request(false);
  // The request gets a printer of its own so that a setUseDefault(true) that slipped through would
  // visibly clear it.
  o->tag = office.first, o->tag2 = office.second, o->printerName = "Office on fake:/Office";
  PrintOptionsForm form(o);
  EXPECT_TRUE(form.readOnly());
  EXPECT_FALSE(form.display().modifyEnabled || form.display().defaultEnabled || form.display().saveEnabled ||
               form.display().promptEnabled);
  // The operations are called directly, past the disabled controls, because each must refuse by
  // itself. No answer is queued, as no dialog may open.
  form.modify();
  form.setUseDefault(true);
  form.setPrompt(true);
  EXPECT_FALSE(form.saveAsDefault());
  form.ok();
  EXPECT_TRUE(host->texts(rt::Shown::Kind::PrinterDialog).empty());
  EXPECT_EQ(o->tag, office.first);
  EXPECT_FALSE(o->prompt || o->changed);
  EXPECT_EQ(o->okcan, "Cancel");  // so nothing is stored
}

TEST_F(PrintOptions, CancelThroughTheCallRestoresTheRequest) {
  set("out_wtag", Value::text(office.first));
  set("out_wtag2", Value::text(office.second));
  set("out_wprnam", Value::text("Office on fake:/Office"));
  set("out_wdftpr", Value::logical(false));
  set("out_prndlg", Value::logical(false));
  // A window that presses "Modify..." (choosing the plotter) and then Cancel.
  shell::classes().add("vxrpgprt_rdf", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
    struct Script : shell::ShellForm {
      std::shared_ptr<output::PrintOptions> options;
      void showModal() override {
        PrintOptionsForm form(options);
        form.modify();
        // The plotter has already reached the out_ settings here, so finding Office after the call
        // proves a restore and not just a missing write.
        EXPECT_EQ(shell::textSetting("out_wprnam"), "Plotter on fake:/Plotter");
        form.cancel();
      }
    };
    auto s = std::make_shared<Script>();
    s->options = shell::formLogic<output::PrintOptions>(args);
    return s;
  });
  host->queue(Answer::printerChoice(plotter()));
  bool changed = false;
  EXPECT_FALSE(output::vxrpgprt(changed));
  EXPECT_EQ(shell::textSetting("out_wtag"), office.first);
  EXPECT_EQ(shell::textSetting("out_wprnam"), "Office on fake:/Office");
  // Registering the name again replaces the script, whose expectations would otherwise run for a
  // later user of the class.
  shell::classes().add("vxrpgprt_rdf", "", [](shell::ObjectArgs&) -> rt::ObjectRef { return nullptr; });
}

TEST_F(PrintOptions, WindowOffscreen) {
  ui::testing::offscreenApp();
  shell::ObjectArgs none;
  auto o = request(true);
  windows::vxrpgprt w(o, none);
  EXPECT_EQ(w.windowTitle(), PrintOptionsForm::kCaption);
  EXPECT_EQ(w.printerLabel()->text(), "Office on fake:/Office");
  EXPECT_TRUE(w.useDefaultBox()->isChecked());
  EXPECT_FALSE(w.useDefaultBox()->isEnabled());
  EXPECT_FALSE(w.saveButton()->isEnabled());
  host->queue(Answer::printerChoice(plotter()));
  // The click has to go through the same form logic and then refresh the widgets, which the next
  // three checks read back.
  w.modifyButton()->click();
  EXPECT_FALSE(w.useDefaultBox()->isChecked());
  EXPECT_TRUE(w.saveButton()->isEnabled());
  EXPECT_EQ(w.printerLabel()->text(), "Plotter on fake:/Plotter");
  w.show();
  // With the libraries loaded and printers present there is nothing to explain. Qt reports
  // isHidden for a child only when it was hidden explicitly, so this does not depend on the
  // parent.
  EXPECT_TRUE(w.note()->isHidden());
  ui::testing::shoot(w, "print-options");
  w.okButton()->click();
  EXPECT_EQ(o->okcan, "OK");
}

}  // namespace
}  // namespace editor
