// The send-to panel and the e-mail options dialog: the entry a stored destination selects, the file
// names the destinations give, the reserved and refused file names, the recipients, the printer steps
// over the printer layer's fakes, the dialog's default settings, password and bursting, and the lock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "editorfixture.h"
#include "outputrequests.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "shell/handlers.h"
#include "ui/showmodal.h"
#include "workbench/cntoptsendto.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/emailoptions.h"
#include "workbench/frmemailoptions.h"
#include "workbench/frmvxreport.h"
#include "workbench/sendto.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using namespace workbench::testing;
using model::testing::Row;
using model::testing::text;

// A stored code is looked up first, and the output type decides only when destinationOf() returns
// a negative number. Several codes may share one entry: both TIF and JPG select "TIFF Picture".
// The lower-case "ascii-sdf" row pins down that the type is matched in that spelling too.
TEST(SendTo, TheEntryAStoredDestinationSelects) {
  const struct Case {
    const char* sendTo;
    const char* type;
    const char* entry;
  } cases[] = {
      {"File...", "Report-Columns", "File"},
      {"TIF", "Report-Columns", "TIFF Picture"},
      {"JPG", "Report-Columns", "TIFF Picture"},
      {"XLS", "Report-Columns", "Excel Formatted"},
      {"HTM", "Report-Columns", "HTML Document (Web)"},
      {"Printer", "Report-Columns", "Printer"},
      {"ZZZ", "Graph-Excel Chart", "File"},
      {"ZZZ", "ascii-sdf", "File"},
      {"ZZZ", "Browse", "Screen"},
      {"ZZZ", "Report-Columns", "Screen"},
  };
  for (const Case& c : cases) {
    // For "ZZZ" with "Browse" this gives a negative number, so the next line takes the entry from
    // the type, which is Screen. For "XLS" the type is not consulted.
    int entry = destinationOf(c.sendTo);
    if (entry < 0) entry = destinationOfType(c.type);
    // The cast would turn a negative entry into a huge index, so destinationOfType() has to give a
    // valid entry for types it has no special rule for, as "Report-Columns" falling to Screen
    // shows.
    EXPECT_STREQ(destinations()[static_cast<size_t>(entry)].caption, c.entry) << c.sendTo << " " << c.type;
  }
  // An extension already there is replaced, a missing one is appended, and the folder part stays
  // as it was.
  EXPECT_EQ(withExtension("SALES.PDF", "DOC"), "SALES.DOC");
  EXPECT_EQ(withExtension("OUT/SALES", "TIF"), "OUT/SALES.TIF");
}

TEST(SendTo, ReservedNamesWarnByTheirBeginning) {
  const std::vector<std::string> words = {"SELECT", "PREFERENCE", "FILE"};
  // The folder and extension are left out of the comparison and case is ignored. A name matches
  // when it is the beginning of a reserved word, so "pref" matches PREFERENCE.
  EXPECT_TRUE(reservedFileName("pref.txt", words));
  EXPECT_TRUE(reservedFileName("sel", words));
  EXPECT_TRUE(reservedFileName("/tmp/out/File.csv", words));
  // The match does not run the other way: "selection" begins with SELECT but is longer than it, so
  // it is no beginning of that word.
  EXPECT_FALSE(reservedFileName("selection", words));
  // An empty text is formally the beginning of any word and needs its own exclusion.
  EXPECT_FALSE(reservedFileName("", words));
}

// Runs the panel's logic without its widgets. The two hooks stand in for the option panel and the
// form, and the tests read results from the request itself as well as from state().
class SendToTest : public EditorTest {
 protected:
  SendToTest() {
    app->fillreserved();
    shell::setSetting("pf_outdir", Value::text(dir.file("")), false);
    // The hook reads ext when it is called, so a test can change the member after construction and
    // the next file name follows it.
    logic.optionExt = [this] { return ext; };
    logic.showChanges = [this](bool) { ++redraws; };
  }
  // The callback runs after the three output fields are set, so it can override them as well as
  // add other fields to the row.
  std::shared_ptr<model::orequest> request(const char* type, const char* sendTo, const char* file = "",
                                           const std::function<void(Row&)>& more = {}) {
    return sales([&](Row& row) {
      put(row, "out_type", text(type));
      put(row, "out_sendto", text(sendTo));
      put(row, "out_file", text(file));
      if (more) more(row);
    });
  }
  // The fixture and the logic hold the same request object, so out() sees what the logic writes
  // without saving first. Tests that open a dialog instead of calling load() must set loaded
  // themselves.
  void load(const std::shared_ptr<model::orequest>& r) {
    loaded = r;
    logic.Requery(r);
  }
  // Looking entries up by caption keeps the tests independent of the table's order. A caption that
  // is not in the table gives -1, which is no valid entry.
  int entry(const char* caption) const {
    for (size_t i = 0; i < kDestinations; ++i)
      if (std::string(destinations()[i].caption) == caption) return static_cast<int>(i);
    return -1;
  }
  // Trailing blanks are cut so that padded field values compare equal to plain literals.
  std::string out(const char* property) const { return model::trimmedRight(loaded->text(property)); }

  SendToLogic logic;
  std::shared_ptr<model::orequest> loaded;
  std::string ext = "TXT";
  int redraws = 0;
};

// The output type and the request type together decide how many destinations are listed, which one
// is selected and whether the user may change it. Cross-tab requests get 2 entries instead of 12,
// while file-producing types and Browse lock the choice.
TEST_F(SendToTest, WhatTheOutputTypeShows) {
  const struct Case {
    const char* type;
    const char* requestType;
    const char* sendTo;
    size_t entries;
    int selected;
    bool enabled;
  } cases[] = {
      {"Report-Columns", "Detail", "Screen", 12, kScreen, true},
      {"Report-Columns", "Cross-Tab", "Printer", 2, kPrinter, true},
      // A cross-tab report stored with another destination shows Screen and keeps what it stored.
      {"Report-Columns", "Cross-Tab", "PDF", 2, kScreen, true},
      {"Graph-Excel Chart", "Detail", "File", 12, kFile, false},
      {"Spreadsheet-Excel (XLS)", "Detail", "File", 12, kFile, false},
      {"ASCII-SDF", "Detail", "File", 12, kFile, false},
      {"Data-DBF/Current", "Detail", "File", 12, kFile, false},
      {"XML-No Stylesheet", "Detail", "File", 12, kFile, false},
      {"Browse", "Detail", "Screen", 12, kScreen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.requestType);
    load(request(c.type, c.sendTo, "", [&](Row& row) { put(row, "rq_reqtype", text(c.requestType)); }));
    EXPECT_EQ(logic.entryCount(), c.entries);
    EXPECT_EQ(logic.state().selected, c.selected);
    EXPECT_EQ(logic.state().destinationsEnabled, c.enabled);
    // Loading must not write to the request: a destination that cannot be shown would otherwise be
    // lost merely by opening the panel.
    EXPECT_EQ(out("SendTo"), c.sendTo);
  }
  // A new request: Screen, no file box, no e-mail.
  load(request("Report-Columns", "Screen"));
  EXPECT_FALSE(logic.state().fileVisible);
  EXPECT_FALSE(logic.state().nameVisible);
  EXPECT_FALSE(logic.state().emailEnabled);
}

// Follows OutputFile and SendTo through a series of choices on one request, then through typed
// names and the save-file dialog. The steps build on each other, since a choice starts from the
// name the previous one left.
TEST_F(SendToTest, EachDestinationNamesTheFile) {
  load(request("Report-Columns", "Screen"));
  // The box is empty here, so the logic makes up the name SALES.PDF. The next two choices keep
  // SALES and exchange the extension for DOC and then TIF.
  logic.choose(entry("PDF"));
  EXPECT_EQ(out("SendTo"), "PDF");
  EXPECT_EQ(out("OutputFile"), "SALES.PDF");
  logic.choose(entry("Word Document"));
  EXPECT_EQ(out("OutputFile"), "SALES.DOC");
  logic.choose(entry("TIFF Picture"));
  EXPECT_EQ(out("OutputFile"), "SALES.TIF");
  // The short code is stored, not the caption "TIFF Picture" that was chosen.
  EXPECT_EQ(out("SendTo"), "TIF");
  // The code the request keeps when it is saved and loaded again.
  ASSERT_EQ(loaded->update(), 0);
  EXPECT_EQ(stored("SendTo"), "TIF");
  // One redraw for each of the three choices so far. Loading and saving the request add none.
  EXPECT_EQ(redraws, 3);
  // Recipients are stored first so that the switch to Screen has something to clear along with the
  // file name.
  ASSERT_TRUE(logic.recipientsLeft("ann@example.com"));
  logic.choose(entry("Screen"));
  EXPECT_EQ(out("OutputFile"), "");
  EXPECT_EQ(out("MsgSendTo"), "");

  // File takes the option panel's extension for an empty box, and keeps a name already there.
  load(request("ASCII-Tab Delimited", "Screen"));
  logic.choose(kFile);
  EXPECT_EQ(out("OutputFile"), "SALES.TXT");
  load(request("ASCII-Tab Delimited", "Screen", "KEEP.CSV"));
  logic.choose(kFile);
  EXPECT_EQ(out("OutputFile"), "KEEP.CSV");
  load(request("ASCII-Tab Delimited", "File", "REPORT"));
  // A typed name is taken as it stands; no extension is added to REPORT2.
  EXPECT_TRUE(logic.fileLeft("REPORT2"));
  EXPECT_EQ(out("OutputFile"), "REPORT2");
  // "Browse..." takes the path chosen in the save-file dialog; cancelling it changes nothing.
  host->queue(rt::Answer::path(dir.file("picked.txt")));
  // The scripted host hands out queued answers, so the answer must be queued before the call that
  // opens the dialog.
  logic.browse();
  EXPECT_EQ(out("OutputFile"), dir.file("picked.txt"));
  host->queue(rt::Answer::cancel());
  logic.browse();
  EXPECT_EQ(out("OutputFile"), dir.file("picked.txt"));
}

// Separates two outcomes: a name resembling a reserved word gives a warning but is stored, while a
// refused name leaves the request alone and gives a different message.
TEST_F(SendToTest, ReservedNamesWarnAndRefusedNamesAreNotStored) {
  load(request("ASCII-Std. Delimited", "File", "OLD.CSV"));
  const struct Case {
    const char* name;
    bool warns;
    bool stored;
  } cases[] = {
      {"pref.txt", true, true},
      {"sel", true, true},
      {"selection", false, true},
      {"VXPREFER.DBF", false, false},
      {"vxprefer.fpt", false, false},
      {"out\tfile.csv", false, false},
      {"nofolder/x.csv", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case because accepted names pile up. By the time VXPREFER.DBF is tried,
    // the stored name is "selection", and that must survive the refusals that follow.
    const std::string before = out("OutputFile");
    // Without this, a warning shown for an earlier name would satisfy the check for the present
    // one.
    host->clearShown();
    EXPECT_EQ(logic.fileLeft(c.name), c.stored);
    EXPECT_EQ(said("may be a reserved name"), c.warns);
    EXPECT_EQ(out("OutputFile"), c.stored ? c.name : before);
    if (!c.stored) {
      EXPECT_EQ(logic.state().fileBox, before) << "the box shows the stored name again";
      EXPECT_FALSE(host->texts(rt::Shown::Kind::Message).empty()) << "the reason is shown";
    }
  }
}

// A printed request has no file to attach, so turning e-mail on changes the destination to File
// and fills in a name. Turning it off clears the recipients.
TEST_F(SendToTest, EmailToMovesAPrintedRequestToAFile) {
  load(request("Report-Columns", "Printer"));
  EXPECT_FALSE(logic.state().emailEnabled);
  logic.setEmail(true);
  EXPECT_EQ(logic.state().selected, kFile);
  EXPECT_EQ(out("SendTo"), "File");
  // SALES.TXT gets its extension from the optionExt hook, which returns the fixture's ext.
  EXPECT_EQ(out("OutputFile"), "SALES.TXT");
  ASSERT_TRUE(logic.recipientsLeft("ann@example.com; bob@example.com"));
  EXPECT_TRUE(logic.state().emailTicked);
  EXPECT_EQ(out("MsgSendTo"), "ann@example.com; bob@example.com");
  // A list the mail layer would refuse is not stored.
  EXPECT_FALSE(logic.recipientsLeft("ann@example.com\nBcc: eve@example.com"));
  // The refusal covers the whole text: the valid first address is not stored on its own, and the
  // earlier list stays.
  EXPECT_EQ(out("MsgSendTo"), "ann@example.com; bob@example.com");
  logic.setEmail(false);
  EXPECT_EQ(out("MsgSendTo"), "");
  // The panel's own copy is cleared too, so the box does not go on showing addresses the request
  // no longer has.
  EXPECT_EQ(logic.state().recipients, "");
}

// Choosing a printer writes several properties that belong together: the two WInternalCode texts,
// the name, the orientation, the paper and the default flag. A cancelled Setup must leave the set
// consistent.
TEST_F(SendToTest, ThePrinterComesFromTheDialogAndSetupPutsItBackWhenCancelled) {
  auto printers = std::make_shared<plat::FakePrinters>(
      std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {1, 9}), plat::fakePrinter("Plotter", {8, 9})}, "Office");
  // The fakes have to be in place before printerEntries() runs, or the list would not consist of
  // the two printers named above.
  plat::UsePrinters use(printers);
  shell::setSetting("pg_loadlibs", Value::logical(true), false);
  EXPECT_EQ(SendToLogic::printerEntries(), (std::vector<std::string>{"Office on fake:/Office", "Plotter on fake:/Plotter"}));
  load(request("Report-Columns", "Printer"));
  rt::PrinterSetup chosen;
  chosen.printer = "Plotter";
  chosen.port = "fake:/Plotter";
  chosen.paperCode = 8;
  chosen.orientation = 2;
  // The printer choice made in the dialog is queued ahead of printerChosen(), which picks it up
  // for orientation and paper.
  host->queue(rt::Answer::printerChoice(chosen));
  logic.printerChosen("Plotter on fake:/Plotter");
  // Both texts are kept for comparison after Setup, because restoring one without the other would
  // leave a mismatched pair.
  const std::string tag = out("WInternalCode1"), tag2 = out("WInternalCode2");
  ASSERT_FALSE(tag.empty());
  // PrinterName must agree with the stored tag: part 2 is the printer and part 3 the port, giving
  // "Plotter on fake:/Plotter".
  EXPECT_EQ(out("PrinterName"), plat::vxqdevname(tag, 2) + " on " + plat::vxqdevname(tag, 3));
  EXPECT_EQ(plat::vxqdevname(tag, 2), "Plotter");
  EXPECT_EQ(loaded->number("Orientation"), 2);
  EXPECT_EQ(loaded->number("PaperSize"), 8);
  // A printer picked by name is no longer the default printer, even though the request still goes
  // to a printer.
  EXPECT_FALSE(loaded->flag("DefaultPrinter"));

  // Setup... closed without a change: the pair, the name, the orientation and the paper come back.
  logic.setup();
  EXPECT_EQ(out("WInternalCode1"), tag);
  EXPECT_EQ(out("WInternalCode2"), tag2);
  EXPECT_EQ(out("PrinterName"), "Plotter on fake:/Plotter");
  EXPECT_EQ(loaded->number("Orientation"), 2);
  EXPECT_EQ(loaded->number("PaperSize"), 8);
}

// Adds the dialog to the send-to fixture. emailItems() must run before dialog(), as the dialog's
// burst list comes from the items loaded there.
class EmailTest : public SendToTest {
 protected:
  // The dictionary with an e-mail item (Email, field email) and, unless told, nothing else of the kind.
  void emailItems(bool withEmail = true) {
    // The alias _VXITEMS may still be open from the fixture's set-up and is closed before a new
    // table is opened under it.
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    auto item = [](const char* name, const char* field, const char* misc) {
      return Row{{"rdi_name", text(name)},  {"rdi_fldnam", text(field)}, {"rdi_rptexp", text(field)},
                 {"rdi_fldtyp", text("C")}, {"rdi_hdr1", text(name)},    {"rdi_rptwid", model::testing::num(20)},
                 {"rdi_alias1", text("SALES")}, {"ivc_misc1", Value::memo(misc)}};
    };
    std::vector<Row> rows = {item("Price", "price", ""), item("Region", "region", "")};
    // The text in ivc_misc1 is what marks an item as an e-mail address. Price and Region leave it
    // empty and so are not offered for bursting.
    if (withEmail) rows.push_back(item("Email", "email", "EMAIL DATA ITEM"));
    makeTable(dir.file("items2.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()), rows);
    app->loaditems();
  }
  // Opening another dialog destroys the previous one, so a reference returned earlier must not be
  // used after the next call. The request is shared, which lets tests check what a reopened dialog
  // makes of the stored values.
  frmemailoptions& dialog(const std::shared_ptr<model::orequest>& r) {
    form = std::make_unique<frmemailoptions>();
    // Whatever this machine's desktop has: a mail program only where a test says so.
    form->logic().mailClientInstalled = [this] { return mailClient; };
    // Init() comes after the mail-client hook is set, because the list of sending methods depends
    // on its answer.
    form->Init(r, nullptr);
    return *form;
  }
  std::unique_ptr<frmemailoptions> form;
  bool mailClient = false;
};

// An empty MailFormat means default settings, which hide the server fields. Unticking the default
// enlarges the dialog from 250 to 360 and makes OK store "S".
TEST_F(EmailTest, DefaultSettingsFollowTheStoredFormatAlone) {
  emailItems();
  auto r = request("Report-Columns", "PDF", "OUT/SALES.PDF", [](Row& row) { put(row, "rq_mailfmt", text("")); });
  loaded = r;
  frmemailoptions& d = dialog(r);
  EXPECT_EQ(d.windowTitle().toStdString(), "Email Options");
  EXPECT_TRUE(d.chkDefault->isChecked());
  EXPECT_EQ(d.height(), 250);
  EXPECT_TRUE(d.txtServer->isHidden());
  EXPECT_EQ(d.cboEmailOpts->count(), 1);
  // The subject uses the file name without its folder: OUT/SALES.PDF becomes SALES.PDF.
  EXPECT_EQ(d.txtSubject->text().toStdString(), "Results from Kelvane! :SALES.PDF");
  d.onOK();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(out("MailFormat"), "");
  EXPECT_EQ(out("MsgSubject"), "Results from Kelvane! :SALES.PDF");

  frmemailoptions& again = dialog(r);
  again.chkDefault->setChecked(false);
  EXPECT_EQ(again.height(), 360);
  EXPECT_FALSE(again.txtServer->isHidden());
  again.onOK();
  EXPECT_EQ(out("MailFormat"), "S");

  // "S" with the set's own server stays "S"; a stored "M" with a server of its own becomes "S" once confirmed.
  shell::setSetting("pf_msgsvr", text("smtp.example.com"), false);
  for (const char* format : {"S", "M"}) {
    auto s = request("Report-Columns", "PDF", "OUT/SALES.PDF", [&](Row& row) {
      put(row, "rq_mailfmt", text(format));
      put(row, "rq_msgsvr", text("smtp.example.com"));
    });
    loaded = s;
    frmemailoptions& kept = dialog(s);
    // A stored format, whichever letter it is, opens the dialog with the default unticked, even
    // when the server equals the set's own.
    EXPECT_FALSE(kept.chkDefault->isChecked()) << format;
    kept.onOK();
    EXPECT_EQ(out("MailFormat"), "S") << format;
  }
  // A sender or subject with a line break is refused, and nothing is written.
  frmemailoptions& broken = dialog(loaded);
  broken.txtSubject->setText("Sales\nBcc: eve@example.com");
  // The note is valid in itself and serves as a witness: if OK wrote fields one after another
  // before checking the subject, it would reach the request.
  broken.txtNotes->setValue("changed");
  host->clearShown();
  broken.onOK();
  EXPECT_NE(broken.result(), QDialog::Accepted);
  EXPECT_FALSE(host->texts(rt::Shown::Kind::Message).empty());
  EXPECT_NE(out("MsgNote"), "changed");
}

// The mail program is offered only when it is installed and neither pg_mailfmt nor pf_mailfmt
// names a format. Otherwise the list holds the server alone, and a stored "M" turns into "S" on
// OK.
TEST_F(EmailTest, TheDesktopMailProgramIsOfferedWhileNoFormatIsSet) {
  emailItems();
  const std::string client = EmailOptionsLogic::kMailClient, server = EmailOptionsLogic::kOtherServer;
  struct Case {
    const char* what;
    bool installed;
    const char *programFormat, *setFormat, *stored, *storedServer;
    std::vector<std::string> entries;
    int shown;      // the entry the list opens on
    int chosen;     // the entry the user picks before OK; -1 keeps what was shown
    const char* kept;  // MailFormat after OK
  } cases[] = {
      {"a stored M keeps the mail program", true, "", "", "M", "", {client, server}, 0, -1, "M"},
      {"a stored S keeps the server", true, "", "", "S", "", {client, server}, 1, -1, "S"},
      {"choosing the mail program stores M", true, "", "", "S", "", {client, server}, 1, 0, "M"},
      {"choosing the server stores S", true, "", "", "M", "", {client, server}, 0, 1, "S"},
      {"a server of its own chooses the server", true, "", "", "M", "smtp.example.com", {client, server}, 1, -1,
       "S"},
      {"no mail program", false, "", "", "M", "", {server}, 0, -1, "S"},
      {"the preference set names a format", true, "", "S", "M", "", {server}, 0, -1, "S"},
      {"the program names a format", true, "M", "", "M", "", {server}, 0, -1, "S"},
  };
  for (const Case& c : cases) {
    mailClient = c.installed;
    // Both settings are written for every case, empty ones included, so a format from the previous
    // case cannot carry over.
    shell::setSetting("pg_mailfmt", text(c.programFormat), false);
    shell::setSetting("pf_mailfmt", text(c.setFormat), false);
    auto r = request("Report-Columns", "PDF", "SALES.PDF", [&](Row& row) {
      put(row, "rq_mailfmt", text(c.stored));
      put(row, "rq_msgsvr", text(c.storedServer));
    });
    loaded = r;
    frmemailoptions& d = dialog(r);
    std::vector<std::string> entries;
    for (int i = 0; i < d.cboEmailOpts->count(); ++i)
      entries.push_back(d.cboEmailOpts->itemText(i).toStdString());
    EXPECT_EQ(entries, c.entries) << c.what;
    EXPECT_EQ(d.cboEmailOpts->currentIndex(), c.shown) << c.what;
    EXPECT_FALSE(d.chkDefault->isChecked()) << c.what;
    // Entry 0 is a real choice, hence -1 as the mark for leaving the list untouched.
    if (c.chosen >= 0) d.cboEmailOpts->setCurrentIndex(c.chosen);
    d.onOK();
    EXPECT_EQ(out("MailFormat"), c.kept) << c.what;
  }
  // The default settings win over the list, the mail program's entry included.
  shell::setSetting("pg_mailfmt", text(""), false);
  shell::setSetting("pf_mailfmt", text(""), false);
  mailClient = true;
  auto r = request("Report-Columns", "PDF", "SALES.PDF", [](Row& row) { put(row, "rq_mailfmt", text("M")); });
  loaded = r;
  frmemailoptions& d = dialog(r);
  d.chkDefault->setChecked(true);
  d.onOK();
  EXPECT_EQ(out("MailFormat"), "");
}

// The box opens empty although a password is stored, so an empty box cannot mean "delete it". The
// dialog must tell an untouched box from an edited one.
TEST_F(EmailTest, TheStoredPasswordIsNeverShown) {
  emailItems();
  auto r = request("Report-Columns", "PDF", "SALES.PDF", [](Row& row) { put(row, "rq_mailfmt", text("S")); });
  r->set("MsgPassword", Value::text("s3cret-pw"));
  loaded = r;
  frmemailoptions& d = dialog(r);
  EXPECT_EQ(d.txtPassword->text().toStdString(), "");
  EXPECT_FALSE(d.txtPassword->placeholderText().isEmpty());
  d.onOK();
  EXPECT_EQ(r->text("MsgPassword"), "s3cret-pw") << "kept without typing";

  // Shown under the scripted host, the record of the dialog holds no password.
  frmemailoptions& shown = dialog(r);
  ui::showModal(shown);
  // The search is for part of the password, so a cut or embedded copy would be found too.
  for (const rt::Shown& s : host->shown()) EXPECT_EQ(s.text.find("s3cret"), std::string::npos) << s.text;

  frmemailoptions& typed = dialog(r);
  typed.txtPassword->setText("new-one");
  // Qt emits textEdited only for typing by the user, not for setText(), so the test sends the
  // signal itself.
  emit typed.txtPassword->textEdited("new-one");
  typed.onOK();
  EXPECT_EQ(r->text("MsgPassword"), "new-one");
}

// Bursting turns an e-mail item into the source of the recipients. On OK the request gets the
// marker BURST- plus the field name, a hidden column for the item and a first sort line without
// header and footer.
TEST_F(EmailTest, BurstingByAnEmailItem) {
  emailItems();
  auto r = request("Report-Columns", "PDF", "SALES.PDF");
  loaded = r;
  frmemailoptions& d = dialog(r);
  // Entry 0 is the prompt and entry 1 the Email item, so a real item's place in the list is one
  // higher than its place among the items.
  ASSERT_EQ(d.cboItems->count(), 2);
  EXPECT_EQ(d.cboItems->itemText(0).toStdString(), "Select email address");
  EXPECT_FALSE(d.cboItems->isEnabled());
  d.chkBurst->setChecked(true);
  EXPECT_TRUE(d.cboItems->isEnabled());
  d.cboItems->setCurrentIndex(1);
  d.onOK();
  EXPECT_EQ(out("MsgSendTo"), "BURST-email");
  auto columns = r->columns();
  ASSERT_EQ(columns->Count(), 2u);
  EXPECT_TRUE(columns->column(2)->flag("Hidden"));
  // The cast must succeed because NoHeader and NoFooter are read from the sort line's own type.
  // The break has to come first in the order so that the output splits by address.
  auto first = std::dynamic_pointer_cast<model::crqstsortline>(r->sorts()->line(1));
  ASSERT_NE(first, nullptr);
  Value v;
  ASSERT_TRUE(first->getProperty("NoHeader", v));
  EXPECT_TRUE(v.asLogical());
  ASSERT_TRUE(first->getProperty("NoFooter", v));
  EXPECT_TRUE(v.asLogical());

  // Now a column: only the recipients change.
  frmemailoptions& again = dialog(r);
  EXPECT_TRUE(again.chkBurst->isChecked());
  EXPECT_EQ(again.cboItems->currentIndex(), 1);
  again.onOK();
  // The counts stay at 2 and 1: confirming again must recognise the existing column and sort line
  // and not add a second pair.
  EXPECT_EQ(r->columns()->Count(), 2u);
  EXPECT_EQ(r->sorts()->Count(), 1u);

  // Unticking bursting takes the burst set-up away.
  frmemailoptions& off = dialog(r);
  off.chkBurst->setChecked(false);
  off.onOK();
  EXPECT_EQ(out("MsgSendTo"), "");

  // A caption nobody knows: the error, and nothing written.
  frmemailoptions& unknown = dialog(r);
  unknown.chkBurst->setChecked(true);
  // The item goes into the logic's list and the combo box alike, so that index 2 points to the
  // same entry in both. The dictionary does not know it, which makes the lookup on OK fail.
  unknown.logic().burstItems.push_back({"Gone Item", "gone"});
  unknown.cboItems->addItem("Gone Item");
  unknown.cboItems->setCurrentIndex(2);
  unknown.txtSubject->setText("Changed");
  // Errors are counted for the whole program run, so the test compares with the count just before
  // OK.
  const int errors = rt::current().get<shell::ErrorsReported>().count;
  unknown.onOK();
  EXPECT_EQ(rt::current().get<shell::ErrorsReported>().count, errors + 1);
  EXPECT_NE(shell::textSetting("err_text").find("Could not find definition for Gone Item"), std::string::npos);
  EXPECT_NE(unknown.result(), QDialog::Accepted);
  // The subject was valid, so its absence shows that the item is looked up before the first
  // property is written.
  EXPECT_NE(out("MsgSubject"), "Changed");
}

// The one entry is a notice and not an item, so both the tick box and the list are disabled to
// keep it from being chosen.
TEST_F(EmailTest, WithoutEmailItemsBurstingCannotBeTicked) {
  emailItems(false);
  auto r = request("Report-Columns", "PDF", "SALES.PDF");
  frmemailoptions& d = dialog(r);
  ASSERT_EQ(d.cboItems->count(), 1);
  EXPECT_EQ(d.cboItems->itemText(0).toStdString(), "No email address items found");
  EXPECT_FALSE(d.chkBurst->isEnabled());
  EXPECT_FALSE(d.cboItems->isEnabled());
}

// The request belongs to BOB and is locked. The panel must disable its inputs, and the dialog must
// refuse on OK as well as disable its button.
TEST_F(EmailTest, UnderAnotherUsersLockNothingCanBeChanged) {
  emailItems();
  auto r = request("Report-Columns", "PDF", "SALES.PDF", [](Row& row) {
    put(row, "rq_user", text("BOB"));
    put(row, "rq_lockout", model::testing::flag(true));
  });
  loaded = r;
  cntoptsendto panel;
  panel.Requery(r);
  for (QWidget* w : panel.findChildren<QWidget*>()) {
    // Checks buttons, combo boxes and text inputs only; labels and containers may stay enabled.
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w)) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  }
  const std::string format = out("MailFormat");
  frmemailoptions& d = dialog(r);
  EXPECT_FALSE(d.cmdOK->isEnabled());
  d.chkDefault->setChecked(!d.chkDefault->isChecked());
  // Calling onOK() directly bypasses the disabled button, so the unchanged format proves that the
  // handler checks the lock itself.
  d.onOK();
  EXPECT_EQ(out("MailFormat"), format);
}

TEST_F(EmailTest, TheDialogOpensBelowItsButtonInsideTheMainWindow) {
  emailItems();
  auto r = request("Report-Columns", "PDF", "SALES.PDF");
  const QPoint origin = mainOrigin();
  const WindowRect main = mainAreaOf();
  QWidget window;
  window.setGeometry(origin.x() + 40, origin.y() + 20, 300, 200);
  QPushButton button(&window);
  button.setGeometry(20, 30, 80, 22);
  window.show();
  frmemailoptions& d = dialog(r);
  d.Reposition(&button);
  // The dialog's corner lies 10 pixels left of and 50 below the button's lower left corner, in
  // screen coordinates.
  EXPECT_EQ(d.pos(), button.mapToGlobal(QPoint(0, button.height())) + QPoint(-10, 50));
  // Near the main window's bottom right corner it stays inside.
  window.move(origin + QPoint(main.width - 150, main.height - 60));
  d.Reposition(&button);
  // The button's window now starts 150 by 60 pixels from the corner, too little for a dialog at
  // least 250 high. It has to be pushed back, leaving 10 pixels at the right and 25 at the bottom.
  EXPECT_LE(d.x() - origin.x() + d.width(), main.width - 10);
  EXPECT_LE(d.y() - origin.y() + d.height(), main.height - 25);
}

TEST_F(EmailTest, TheDialogOverTheOutputTab) {
  emailItems();
  // The pictures are copied before the tab is built, so they are in place when its controls are
  // drawn.
  fs::copy(fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"), fs::copy_options::recursive);
  auto r = request("Report-Columns", "PDF", "SALES.PDF", [](Row& row) { put(row, "rq_mailfmt", text("S")); });
  QWidget holder;
  holder.resize(760, 420);
  cntoutputoptions tab(&holder);
  tab.setGeometry(0, 0, 760, 250);
  tab.Requery(r);
  auto* sendTo = dynamic_cast<cntoptsendto*>(tab.OptSend());
  ASSERT_NE(sendTo, nullptr);
  EXPECT_EQ(sendTo->cboSendTo->currentText().toStdString(), "PDF");
  EXPECT_EQ(sendTo->txtFile->text().toStdString(), "SALES.PDF");
  frmemailoptions& d = dialog(r);
  d.txtServer->setText("smtp.example.com");
  d.txtFromEmail->setText("reports@example.com");
  // The dialog drawn over the tab in a frame, as it opens below the panel's "Options..." button.
  QFrame border(&holder);
  border.setFrameShape(QFrame::Box);
  // The frame is 2 pixels larger each way, which leaves one pixel of border around the dialog once
  // it is moved to (1, 1).
  border.setGeometry(150, 30, d.width() + 2, d.height() + 2);
  // Qt::Widget turns the separate window into a plain child, so it is drawn as part of holder and
  // appears in the picture.
  d.setParent(&border, Qt::Widget);
  // A child widget does not paint its own background by default, and the tab beneath would show
  // through.
  d.setAutoFillBackground(true);
  // The form centres itself as it is shown; it is put back into its frame afterwards.
  holder.show();
  d.move(1, 1);
  ui::testing::shoot(holder, "email-options");
  // The dialog is owned by form. Left under border, it would be deleted with that frame at the end
  // of the test and then a second time by the fixture.
  d.setParent(nullptr);
}

}  // namespace
}  // namespace workbench
