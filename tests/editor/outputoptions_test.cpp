// The output options dialog's decisions over a stored request being edited, opened by its real driver:
// what each type does to the destination and the buttons, the character-style and cross-tab printer rules,
// naming the output file, the endings and what Cancel puts back, the recipient check, the locks and the
// printer set-up.

#include "editor/outputoptions.h"

#include <gtest/gtest.h>

#include <filesystem>


#include "savefixture.h"
#include "dialogsupport.h"
#include "shell/forms.h"
#include "shell/recipients.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace editor::testing;
using rt::Answer;
using Shown = OutputOptions::Shown;

// Checks what the output options dialog shows, accepts and stores, with the window opened by its
// real driver. dialog() builds the options over the driver's own type logic, runs Init() and
// show_it(), lets the script press things and then calls unload(). show_it() returns a Shown, a
// copy of the control states that outlives the dialog, so most tests fill one in the script and
// compare it later. Unlike a fixed ending, the result here is whatever ok(), cancel() or unload()
// leaves in ot_opt.
class OutputOptionsTest : public SaveFixture {
 protected:
  OutputOptionsTest() {
    set("lg_ovrpath", Value::logical(false));
    set("vx_excel", Value::logical(false));
    set("pf_execute", Value::logical(false));
    set("fen_labels", Value::logical(true));
    set("rq_reqmgr", Value::logical(false));
    stored({request("SALES"), request("OTHER")});
    edit(1);
    v().setText("out_style", "");
    v().setText("ed_optbtn", "OUTPUT");
  }

  // The dialog opened by its driver over the request's values; `script` runs while it is open and ends it
  // (its ending is what the script left in ot_opt, "Cancel" when it left none); the window goes away.
  void dialog(std::function<void(OutputOptions&)> script) {
    shell::classes().add("vxrptype_rdf", "vxformsrdf", [this, script](shell::ObjectArgs& args) -> rt::ObjectRef {
      // The driver passes its type logic in the arguments; the dialog must work on that same
      // object, or its choices would not reach the driver.
      auto handed = shell::formLogic<output::OutputTypes>(args);
      return std::make_shared<ScriptedDialog>([this, script, handed] {
        // Queued only once the window is open, so that a question from the driver before that
        // cannot use up an answer.
        for (const Answer& a : pending) host->queue(a);
        pending.clear();
        OutputOptions o(handed);
        o.choice().pickLabel = [](const std::string& current) { return current; };
        o.Init();
        o.show_it();
        script(o);
        // Runs after every script, even one that has already called ok() or cancel(), so it must
        // leave their ending alone and supply "Cancel" only when there is none.
        o.unload();
      });
    });
    output::vxrptype();
  }
  static std::string ot(const char* name) { return std::string(rt::chars::trim(shell::textSetting(name))); }

  std::vector<Answer> pending;  // answers queued when the dialog opens
  ScopedClass dialogClass{"vxrptype_rdf"}, fileNameClass{"vxputfil_rdf"};
};

TEST_F(OutputOptionsTest, TheTypeDecidesTheDestinationAndTheButtons) {
  struct Case {
    const char* type;
    const char* sendTo;  // as stored
    OutputOptions::SendTo shown;
    // Each case starts with an empty file name, so a name here was made by the dialog from the
    // request's name and the type's extension, as in SALES.SDF.
    const char* file;  // the file box
    bool printer, screen, fileButton, saveAs, chooseLayout, edit, autoFormat, printerList, setup, printOptions,
        reportOptions;
  };
  using O = OutputOptions;
  // A stored destination that the type cannot use is replaced: Browse turns Printer into Screen,
  // an Excel chart turns Screen into File, and Data-Cursor ends with none. Report-Columns has no
  // printer list or set-up here because the fixture clears the style.
  const Case cases[] = {
      {"Report-Columns", "Printer", O::Printer, "", true, true, true, true, true, true, false, false, false, true, true},
      {"Browse", "Printer", O::Screen, "", false, false, false, false, false, false, false, false, false, false, false},
      {"XML-Use Default Stylesheet", "Printer", O::Screen, "", false, true, true, false, false, true, true, false, false,
       false, false},
      {"Graph-Excel Chart -- Pie", "Screen", O::File, "SALES.xlsx", false, false, false, false, false, false, false,
       false, false, false, false},
      {"Graph-Generic (GENGRAPH)", "File...", O::Screen, "", false, false, false, false, false, false, false, false,
       false, false, false},
      {"Data-Cursor", "Screen", O::None, "", false, false, false, false, false, false, false, false, false, false,
       false},
      {"ASCII-SDF (fixed length)", "Printer", O::File, "SALES.SDF", false, false, true, false, false, false, false,
       false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    v().setText("out_type", c.type);
    v().setText("out_sendto", c.sendTo);
    v().setText("out_file", "");
    Shown s;
    // The state is copied out because the options object is gone when dialog() returns.
    dialog([&](OutputOptions& o) { s = o.show_it(); });
    EXPECT_EQ(s.sendTo, c.shown);
    EXPECT_EQ(s.file, c.file);
    EXPECT_EQ((std::vector<bool>{s.printerButton, s.screenButton, s.fileButton}),
              (std::vector<bool>{c.printer, c.screen, c.fileButton}));
    EXPECT_EQ((std::vector<bool>{s.saveAs, s.chooseLayout, s.edit, s.autoFormat}),
              (std::vector<bool>{c.saveAs, c.chooseLayout, c.edit, c.autoFormat}));
    EXPECT_EQ((std::vector<bool>{s.printerList, s.setup, s.printOptions}),
              (std::vector<bool>{c.printerList, c.setup, c.printOptions}));
    EXPECT_EQ(s.reportOptions, c.reportOptions);
    // OK stays available in every case, even for Data-Cursor, which has no destination at all.
    EXPECT_TRUE(s.ok);
  }
}

// A report (as labels) may be sent to a PDF file, as on every other way of choosing the output; the file is
// named after the request unless a PDF file is named already, and OK stores the destination.
TEST_F(OutputOptionsTest, ReportsAndLabelsMayGoToAPdfFile) {
  struct Case {
    const char* type;
    const char* file;       // the file named before
    bool offered;
    // SALES.TXT is not a PDF name and gives way to SALES.PDF, while BIG.pdf is kept, so the
    // extension is recognised in lower case too.
    const char* fileAfter;  // the file named after PDF was pressed
  } cases[] = {
      {"Report-Columns", "", true, "SALES.PDF"},
      {"Report-Columns", "SALES.TXT", true, "SALES.PDF"},
      {"Report-Columns", "BIG.pdf", true, "BIG.pdf"},
      {"ASCII-SDF (fixed length)", "", false, ""},
  };
  v().setText("rq_name", "SALES");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.file);
    v().setText("out_type", c.type);
    v().setText("out_sendto", "Screen");
    v().setText("out_file", c.file);
    dialog([&](OutputOptions& o) {
      Shown s = o.show_it();
      EXPECT_EQ(s.pdfButton, c.offered);
      // Leaves only the script; no button was pressed, so the dialog ends as Cancel.
      if (!c.offered) return;
      // The press changes the destination, and show_it() then works out the controls again; the
      // file name is read after both.
      o.pressSendTo(OutputOptions::Pdf);
      s = o.show_it();
      EXPECT_EQ(s.sendTo, OutputOptions::Pdf);
      EXPECT_EQ(ot("ot_file"), c.fileAfter);
      EXPECT_TRUE(o.ok());
    });
    if (c.offered) {
      EXPECT_EQ(v().text("out_sendto"), "PDF");
    }
  }
  // A stored PDF destination reads back as PDF; an XML output cannot take it and shows on the screen.
  v().setText("out_type", "Report-Columns");
  v().setText("out_sendto", "PDF");
  dialog([&](OutputOptions& o) { EXPECT_EQ(o.show_it().sendTo, OutputOptions::Pdf); });
  v().setText("out_type", "XML-Use Default Stylesheet");
  // The dialog before this one ended as Cancel, so the stored destination is still PDF, and it is
  // the XML type alone that turns it into Screen.
  dialog([&](OutputOptions& o) { EXPECT_EQ(o.show_it().sendTo, OutputOptions::Screen); });
}

TEST_F(OutputOptionsTest, CharacterStylesAndCrossTabsDecideThePrinterList) {
  styleTable();
  struct Case {
    const char* name;
    const char* reqtype;
    bool english;
    const char* sendTo;
    OutputOptions::SendTo shown;
    bool printerButton, printerList, setup, printOptions;
  };
  using O = OutputOptions;
  // All cases use the DOS style. With vx_english off, the stored Printer is shown as Screen and
  // the printer button goes off as well. A cross-tab has its list enabled even when the output
  // goes to the screen.
  const Case cases[] = {
      {"english, to the printer", "Detail", true, "Printer", O::Printer, true, true, true, true},
      {"not english: printer turns into screen", "Detail", false, "Printer", O::Screen, false, false, false, false},
      {"to the screen", "Detail", true, "Screen", O::Screen, true, false, false, false},
      {"a cross-tab keeps its blank list enabled", "Cross-Tab", true, "Screen", O::Screen, true, true, false, false},
  };
  v().setArray("rq_ptrarry", {Value::text("\\Default (Not Defined)"), Value::text("LaserJet")});
  v().setText("out_printr", "LaserJet");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v().setText("rq_reqtype", c.reqtype);
    v().setText("out_style", "DOS");
    v().setText("out_sendto", c.sendTo);
    set("vx_english", Value::logical(c.english));
    Shown s;
    dialog([&](OutputOptions& o) { s = o.show_it(); });
    EXPECT_EQ(s.sendTo, c.shown);
    EXPECT_EQ(s.printerButton, c.printerButton);
    EXPECT_EQ(s.printerList, c.printerList);
    // A printer is named only when the list is enabled and the output goes to the printer. The
    // cross-tab case meets the first condition but not the second, so its enabled list is blank.
    EXPECT_EQ(s.printerValue.empty(), !c.printerList || c.shown != O::Printer);
    EXPECT_EQ(s.setup, c.setup);
    EXPECT_EQ(s.printOptions, c.printOptions);
  }
}

TEST_F(OutputOptionsTest, NamingTheOutputFile) {
  set("vx_seclvl", Value::text("A"));
  // The working folder belongs to the whole process, so a dialog that changes it while asking for
  // a name must put it back, or later relative paths would go astray.
  const fs::path before = fs::current_path();
  struct Case {
    const char* name;
    bool chgdir;
    // An empty optional stands for Cancel in the save dialog; it goes unused in the case without
    // the folder right, where that dialog is not opened.
    std::optional<std::string> answer;  // the save dialog's answer (with the folder right)
    const char* sendTo;
    const char* file;
    bool untitledMessage;
  };
  const std::string out = dir.path() + "/";
  // A missing extension is marked by a final dot, so REPORT is stored as REPORT. and the file
  // stays without one. Untitled and no name both fall back to the screen, but only the first
  // brings a message.
  const Case cases[] = {
      {"a name without a dot gets one", true, out + "REPORT", "File...", "REPORT.", false},
      {"a name in the output folder is stored bare", true, out + "SALES.TXT", "File...", "SALES.TXT", false},
      {"an untitled name returns to the screen", true, out + "untitled.txt", "Screen", "", true},
      {"no name returns to the screen", true, std::nullopt, "Screen", "", false},
      {"without the folder right the name is asked in the output folder", false, std::nullopt, "File...", "NAMED.",
       false},
  };
  std::string askedIn;
  // Takes the place of the plain name form used when the folder right is missing. It notes the
  // working folder at the moment of asking and answers NAMED, which must come back as "NAMED."
  // like any name without a dot.
  shell::classes().add("vxputfil_rdf", "", [&](shell::ObjectArgs&) -> rt::ObjectRef {
    return std::make_shared<ScriptedDialog>([&] {
      askedIn = fs::current_path().string();
      shell::setSetting("put_name", Value::text("NAMED"));
    });
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("pf_chgdir", Value::logical(c.chgdir));
    v().setText("out_sendto", "Screen");
    v().setText("out_file", "");
    host->clearShown();
    // An answer is queued only when the save dialog will ask for it; without the folder right it
    // would be left over for a later question.
    if (c.chgdir) pending.push_back(c.answer ? Answer::path(*c.answer) : Answer::cancel());
    askedIn.clear();
    std::string file;
    dialog([&](OutputOptions& o) {
      o.pressSendTo(OutputOptions::File);
      o.show_it();
      file = ot("ot_file");
      EXPECT_EQ(ot("ot_sendto"), c.sendTo);
      EXPECT_EQ(fs::current_path(), before) << "the working folder is put back";
    });
    // After a fall back to the screen only the destination is checked, not what remains in the
    // file name.
    if (std::string(c.sendTo) != "Screen") {
      EXPECT_EQ(file, c.file);
    }
    EXPECT_EQ(shown("Untitled is not a valid"), c.untitledMessage);
    if (!c.chgdir) {
      EXPECT_EQ(fs::path(askedIn), fs::path(dir.path()));
    }
  }
}

TEST_F(OutputOptionsTest, EndingsAndWhatCancelPutsBack) {
  struct Case {
    const char* name;
    bool reqmgr;
    // An empty function is the close box: nothing is pressed, and unload() has to treat that as
    // Cancel.
    std::function<void(OutputOptions&)> end;
    const char* opt;
  };
  const Case cases[] = {
      {"OK", false, [](OutputOptions& o) { EXPECT_TRUE(o.ok()); }, "OK"},
      {"Cancel", false, [](OutputOptions& o) { o.cancel(); }, "Cancel"},
      {"the close box", false, [](OutputOptions&) {}, "Cancel"},
      {"OK from the manager", true, [](OutputOptions& o) { EXPECT_TRUE(o.ok()); }, "OK"},
      {"Cancel from the manager", true, [](OutputOptions& o) { o.cancel(); }, "Cancel"},
      {"the close box from the manager", true, [](OutputOptions&) {}, "Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("rq_reqmgr", Value::logical(c.reqmgr));
    v().setText("ed_optbtn", "OUTPUT");
    v().setText("out_sendto", "File...");
    v().setText("out_file", "SALES.TXT");
    v().setText("rq_email", "ann@example.com");
    // Cleared first, so that the flag afterwards shows whether this dialog marked the request as
    // changed.
    v().setFlag("ed_change", false);
    std::string opt;
    dialog([&](OutputOptions& o) {
      // File then Screen empties the recipients.
      o.pressSendTo(OutputOptions::Screen);
      o.show_it();
      // The recipients are emptied in the request itself while the dialog is still open, so Cancel
      // has to restore them from a kept copy and cannot just drop the working values.
      EXPECT_EQ(ot("rq_email"), "");
      c.end(o);
    });
    opt = ot("ot_opt");
    const bool kept = std::string(c.opt) == "OK";
    EXPECT_EQ(ot("rq_email"), kept ? "" : "ann@example.com");
    EXPECT_EQ(ot("out_sendto"), kept ? "Screen" : "File...");
    EXPECT_EQ(v().flag("ed_change"), kept);
    // Opened from the manager, the dialog leaves REQMGR here whichever way it ends, including
    // Cancel and the close box; otherwise OUTPUT stays.
    EXPECT_EQ(ot("ed_optbtn"), c.reqmgr ? "REQMGR" : "OUTPUT");
  }
}

TEST_F(OutputOptionsTest, OkIsRefusedOrOff) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* recipients;
    // Two separate things: whether the OK button is enabled, and whether ok() goes through. Bad
    // recipients leave the button on and are refused only when it is pressed.
    bool okShown, accepted;
  };
  const Case cases[] = {
      {"addresses", [] {}, "ann@example.com; bob@example.org", true, true},
      {"a line break in the recipients", [] {}, "a@b.example\nBcc: c@d", true, false},
      {"an address that does not parse", [] {}, "ann at example", true, false},
      {"without the editor's lock", [this] { v().setFlag("ed_locked", false); }, "", false, false},
      {"a Labels type without a format", [this] { v().setText("out_type", "Labels-"); }, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ordinary values go in before arrange(), which then spoils one of them; the other way
    // round they would wipe out the case's change. They also undo what the case before did.
    v().setFlag("ed_locked", true);
    v().setText("out_type", "Report-Columns");
    v().setText("out_sendto", "File...");
    v().setText("out_file", "SALES.TXT");
    c.arrange();
    v().setText("rq_email", c.recipients);
    host->clearShown();
    bool okShown = false, accepted = false;
    dialog([&](OutputOptions& o) {
      okShown = o.shown().ok;
      // Called even when the button is off, since ok() must refuse by itself and leave ot_opt
      // empty.
      accepted = o.ok();
      EXPECT_EQ(ot("ot_opt"), accepted ? "OK" : "") << "a refused OK keeps the dialog open";
    });
    EXPECT_EQ(okShown, c.okShown);
    EXPECT_EQ(accepted, c.accepted);
    // The message belongs to a refusal over recipients only; a dialog whose OK is off refuses
    // without it.
    EXPECT_EQ(shown("e-mail recipient"), c.okShown && !c.accepted);
  }
}

TEST_F(OutputOptionsTest, TheRecipientCheck) {
  struct Case {
    const char* list;
    // An empty optional means the whole list is refused, while an empty vector is a valid list
    // with nobody in it.
    std::optional<std::vector<std::string>> addresses;
  };
  // Commas and semicolons both separate, blanks around an address are dropped, and a separator at
  // the end adds no empty entry. A line break spoils the whole list even when a good address
  // stands before it, and a display name with angle brackets is not accepted.
  const Case cases[] = {
      {"", std::vector<std::string>{}},
      {" ann@example.com ,bob@example.org;", std::vector<std::string>{"ann@example.com", "bob@example.org"}},
      {"ann@example.com\r\nBcc: eve@example.net", std::nullopt},
      {"Ann <ann@example.com>", std::nullopt},
      {"ann@", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(shell::recipientAddresses(c.list), c.addresses);
  }
}

TEST_F(OutputOptionsTest, AnotherUsersOutputLockTurnsEveryChangingControlOff) {
  // The stored request is BOB's and its output locked; ANN is not an administrator.
  v().setText("rq_user", "BOB");
  // The lock counts because rq_user is not the user at work; both values are needed for the
  // controls to go off.
  v().setFlag("rq_lockout", true);
  set("vx_seclvl", Value::text("A"));
  v().setText("out_sendto", "File...");
  v().setText("out_file", "SALES.TXT");
  Shown s;
  dialog([&](OutputOptions& o) {
    s = o.show_it();
    // Calls the methods behind the disabled controls directly: they must refuse by themselves and
    // leave the type and the destination as they were.
    o.chooseType(2);
    o.pressSendTo(OutputOptions::Screen);
    EXPECT_EQ(ot("ot_type"), "Report-Columns");
    EXPECT_EQ(ot("ot_sendto"), "File...");
  });
  for (bool on : {s.typeList, s.subList, s.style, s.printerButton, s.screenButton, s.fileButton, s.saveAs,
                  s.chooseLayout, s.edit, s.autoFormat, s.printerList, s.setup, s.printOptions, s.reportOptions,
                  s.customProcessing, s.emailCheck, s.ok})
    EXPECT_FALSE(on);
  // The one flag here that goes the other way: under the lock it has to be on.
  EXPECT_TRUE(s.emailLocked);
}

TEST_F(OutputOptionsTest, SetupRunsThePrinterManager) {
  struct Case {
    const char* name;
    const char* choice;
    // What the printer manager returns, that is, whether it reports a change.
    bool reports;
    const char* printer;
    bool changed;
  };
  const Case cases[] = {
      {"New reporting a new default printer", "New", true, "Default (P)", true},
      {"Esc on the menu", "", true, "Default (Not Defined)", false},
      {"a manager that reports no change", "New", false, "Default (Not Defined)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ran;
    bool changed = false;
    std::string printer, list;
    dialog([&](OutputOptions& o) {
      // Sets a new default printer even when it reports no change, so the third case proves that
      // the printer and default flag it hands back are then ignored.
      o.printerManager = [&](const std::string& option, std::string& p, bool& isDefault) {
        ran.push_back(option + ":" + p);
        p = "P";
        isDefault = true;
        return c.reports;
      };
      // A marker in the list's first entry: if it is still there after the call, the printers were
      // not loaded again.
      v().setArray("rq_ptrarry", {Value::text("before")});
      o.fnsetupprinter(c.choice);
      changed = v().flag("ot_change");
      printer = ot("ot_printr");
      // An entry that is not text reads as empty, which differs from the marker and so counts as a
      // reloaded list.
      list = v().element("rq_ptrarry", 1).isText() ? v().element("rq_ptrarry", 1).asString() : "";
    });
    // The manager gets an empty name while the default printer is selected, hence "New:" with
    // nothing after the colon. An empty menu choice must not run it at all.
    EXPECT_EQ(ran, std::string(c.choice).empty() ? std::vector<std::string>{} : std::vector<std::string>{"New:"});
    EXPECT_EQ(printer, c.printer);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(list != "before", c.changed) << "the printer list is loaded again";
  }
}

}  // namespace
}  // namespace editor
