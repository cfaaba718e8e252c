// The output dialog's driver: the type lists it offers, the printer entry both ways, the width and group
// warnings, and what reaches the request's values on OK, on Cancel and without a dialog.

#include "output/vxrptype.h"

#include <gtest/gtest.h>

#include "optionsfixture.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"

namespace output {
namespace {

using namespace output::testing;
using rt::Value;

// Each test sets request values through this fixture, registers a script for the open dialog,
// calls output::vxrptype() and compares the values afterwards. The script is the stand for the
// user: it reads the working values (ot_ and ty_ names) and writes ot_opt to say how the dialog
// ends.
class OutputDialog : public OptionsFixture {
 protected:
  // The starting request is a plain column report in detail to the screen, so a test sets just
  // what it varies. The first pair is written as std::pair because a braced list needs one typed
  // element to fix its type; the others then convert to it.
  OutputDialog() {
    for (auto [n, v] : {std::pair{"out_type", "Report-Columns"}, {"out_detsum", "Detail"}, {"out_sendto", "Screen"},
                        {"out_file", ""}, {"out_style", "Default"}, {"out_frx", ""}, {"out_b4gen", ""},
                        {"out_b4sql", ""}, {"out_aftsql", ""}, {"out_aftout", ""}, {"out_fltdsp", "None"},
                        {"out_sql", ""}, {"out_label", ""}, {"out_printr", ""}, {"out_gstyle", "Default"},
                        {"fld_dispcnt", ""}, {"fld_lblcnt", "Count"}, {"fld_lbltot", "Total"}, {"rq_name", "SALES"},
                        {"rq_desc", ""}, {"rq_reqtype", "Report"}, {"ed_optbtn", "OUTPUT"}, {"pf_userprn", ""}})
      set(n, v);
    for (const char* f : {"out_fit2pg", "out_fltb4j", "out_askhdr", "ed_change", "vx_excel", "pf_execute"})
      set(f, false);
    set("out_repeat", 0.0);
    set("out_lines", 1.0);
    set("out_colspc", 1.0);
    set("fld_cnt", 0.0);
  }

  // The dialog: `script` runs while it is open, with its logic.
  void dialog(std::function<void(OutputTypes&)> script) {
    // The script is copied into the registered form because it runs later, inside vxrptype().
    // Whatever a test's own script captures by reference must therefore still be alive at that
    // call. The form logic is dereferenced without a check, so the form has to be opened with
    // OutputTypes as its logic.
    form("vxrptype_rdf", [script](shell::ObjectArgs& args) { script(*shell::formLogic<OutputTypes>(args)); });
  }
  // Column i of the request: key, width of its data item, aggregate.
  void columns(int count, int width, const char* agop = "") {
    // The three public arrays run in step, and each key has a row in Rpt_Ditem whose rdi_name is
    // the same text, for example SALES.F1. fld_cnt is set last to the number of entries. Creating
    // the cursor again needs the former one closed, which the width test does per case.
    rt::Names& n = rt::current().names();
    n.declarePublic("fld_key");
    n.declarePublic("fld_rpt");
    n.declarePublic("fld_agop");
    rt::Array& keys = n.dimension("fld_key", static_cast<size_t>(count));
    rt::Array& shown = n.dimension("fld_rpt", static_cast<size_t>(count));
    rt::Array& agops = n.dimension("fld_agop", static_cast<size_t>(count));
    rt::WorkArea& items = rt::session().createCursor(
        "Rpt_Ditem", {shell::testing::field("rdi_name", 'C', 30), shell::testing::field("rdi_rptwid", 'N', 4),
                      shell::testing::field("rdi_line2", 'L')});
    for (int i = 1; i <= count; ++i) {
      const std::string key = "SALES.F" + std::to_string(i);
      keys.at(static_cast<size_t>(i)) = Value::text(key);
      shown.at(static_cast<size_t>(i)) = Value::logical(true);
      agops.at(static_cast<size_t>(i)) = Value::text(agop);
      items.appendBlank();
      items.replace("rdi_name", Value::text(key));
      items.replace("rdi_rptwid", Value::number(width));
    }
    set("fld_cnt", static_cast<double>(count));
  }
  void grouped() {
    // One sort key that is also a group, on SALES.F1, the first key that columns() makes. The
    // names stay public until they are released.
    rt::Names& n = rt::current().names();
    n.declarePublic("srt_key");
    n.declarePublic("srt_grp");
    n.dimension("srt_key", 1).at(1) = Value::text("SALES.F1");
    n.dimension("srt_grp", 1).at(1) = Value::logical(true);
  }
  // The index counts from 1, as in the runtime's arrays.
  static std::string entry(const char* array, size_t i) { return rt::current().names().array(array).at(i).asString(); }
};

// The Labels entry names the request's label format as the label service shows it, reached by name.
TEST_F(OutputDialog, TheLabelsEntryShowsTheFormatsText) {
  rt::Session& s = rt::session();
  // One label row is enough: its NAME is what ot_label is set to below, and the other fields
  // supply the pieces of the expected text. The table is closed again before its path goes into
  // pg_labelfl.
  s.createTable(dir.file("VXLABELS.DBF"),
                {shell::testing::field("NAME", 'C', 30), shell::testing::field("AVERY", 'L', 1),
                 shell::testing::field("COLUMNS", 'C', 5), shell::testing::field("DSPHEIGHT", 'C', 10),
                 shell::testing::field("DSPWIDTH", 'C', 10)});
  rt::WorkArea& l = s.current();
  l.appendBlank();
  l.replace("NAME", Value::text("5160"));
  l.replace("AVERY", Value::logical(true));
  l.replace("COLUMNS", Value::text("3"));
  l.replace("DSPHEIGHT", Value::text("1\""));
  l.replace("DSPWIDTH", Value::text("2 5/8\""));
  s.close(l.number());
  set("pg_labelfl", dir.file("VXLABELS.DBF").c_str());
  // The text is fetched by function name, so an unregistered FNLBLPROMPT would make the comparison
  // below fail for a misleading reason; the assertion ends the test first.
  ASSERT_NE(rt::functions().find("FNLBLPROMPT"), nullptr);
  set("ot_label", "5160");
  // Traced from the row: COLUMNS 3 gives "3 across", then DSPHEIGHT 1" comes before DSPWIDTH 2
  // 5/8".
  EXPECT_EQ(subOptions(3), std::vector<std::string>{"5160: 3 across, 1\" x 2 5/8\""});
}

// Each case opens the dialog on a stored type, notes the main list and the entry it opened at,
// then chooses a main type and notes the sub-options. A leading backslash marks an entry as
// disabled.
TEST_F(OutputDialog, TheTypeListsFollowTheRequestAndTheSwitches) {
  struct Case {
    const char* name;
    const char* reqtype;
    bool excel, execute;
    const char* type;
    int main;                         // the main type chosen in the dialog
    std::vector<std::string> disabled;  // main-type entries shown disabled
    // subCount is the length of the whole sub-list, while subs may hold just its beginning: the
    // graph case expects nine entries and compares two. Without run rights the data list has three
    // entries, with them five.
    int openedAt, subCount, subChosen;
    std::vector<std::string> subs;  // the first sub-options, as stored
  } cases[] = {
      {"cross-tab", "Cross-Tab", false, false, "Report-Columns", 1, {"\\Labels", "\\Graph", "\\Mail Merge"}, 1, 4, 1,
       {"Columns", "\\Form", "\\Master/Detail-Group Headings", "\\Master/Detail-Page Headings"}},
      {"graph with excel", "Report", true, false, "Graph-Excel Chart -- Pie", 4, {}, 4, 9, 6,
       {"Generic (GENGRAPH)", "Excel Chart -- 3D Pie"}},
      {"page headings", "Report", false, false, "Report-Master/Detail-Page Headings", 1, {"\\Graph"}, 1, 4, 4,
       {"Columns", "Form"}},
      {"data for a user", "Report", false, false, "Data-DBF/Current", 8, {"\\Graph"}, 8, 3, 1, {"DBF/Current"}},
      {"data with run rights", "Report", false, true, "Data-Cursor", 8, {"\\Graph"}, 8, 5, 4,
       {"DBF/Current", "DBF/Older", "DBF/dBase III", "Cursor", "Array"}},
  };
  for (const Case& c : cases) {
    set("rq_reqtype", c.reqtype);
    set("vx_excel", c.excel);
    set("pf_execute", c.execute);
    set("out_type", c.type);
    set("out_detsum", "NO ZERO");
    std::vector<std::string> disabled, subs;
    // Zeros and empty lists to begin with, so a dialog that never opened fails the comparisons
    // instead of passing on the values of the former case.
    int openedAt = 0, count = 0, chosen = 0;
    bool summary = false;
    dialog([&](OutputTypes& logic) {
      for (size_t i = 1; i <= 9; ++i)
        if (entry("ty_aopt", i)[0] == '\\') disabled.push_back(entry("ty_aopt", i));
      // Read before chooseMain, since this is to show where the stored type led and not where the
      // script went.
      openedAt = static_cast<int>(value("ty_nopt").asNumber());
      summary = value("ot_summary").asLogical();
      logic.chooseMain(c.main);
      count = static_cast<int>(value("ty_nsubcnt").asNumber());
      chosen = static_cast<int>(value("ty_nsubopt").asNumber());
      // Entries are compared with their backslash, so a sub-option that is wrongly enabled fails
      // as well as one that is missing.
      for (size_t i = 1; i <= c.subs.size(); ++i) subs.push_back(entry("ty_asubopt", i));
      set("ot_opt", "Cancel");
    });
    output::vxrptype();
    EXPECT_EQ(disabled, c.disabled) << c.name;
    EXPECT_EQ(openedAt, c.openedAt) << c.name;
    EXPECT_EQ(count, c.subCount) << c.name;
    EXPECT_EQ(chosen, c.subChosen) << c.name;
    EXPECT_EQ(subs, c.subs) << c.name;
    EXPECT_EQ(summary, std::string(c.reqtype) == "Cross-Tab") << c.name << ": NO ZERO is the cross-tab's summary";
  }
}

// The stored printer, the text shown and the text written back differ, so each case follows one
// value through the dialog. "Gone" is not among the three entries, so the first one is shown,
// "Default (Laser)", and "<Default Printer>" is written back. Without a user printer the default
// comes back as an empty text.
TEST_F(OutputDialog, ThePrinterEntryGoesInAndComesBack) {
  struct Case {
    const char* userPrinter;
    const char* stored;
    const char* entry;     // what the dialog shows
    const char* writtenBack;
  } cases[] = {
      {"Laser", "<Default Printer>", "Default (Laser)", "<Default Printer>"},
      {"", "<Default Printer>", "Default (Not Defined)", ""},
      {"Laser", "Matrix", "Matrix", "Matrix"},
      {"Laser", "Gone", "Default (Laser)", "<Default Printer>"},  // no longer installed
  };
  for (const Case& c : cases) {
    rt::Names& n = rt::current().names();
    n.declarePublic("rq_ptrarry");
    rt::Array& list = n.dimension("rq_ptrarry", 3);
    // The first entry is the default one and carries the user's printer in brackets; the two after
    // it are real printer names.
    list.at(1) = Value::text(std::string(c.userPrinter).empty() ? "Default (Not Defined)" : "Default (Laser)");
    list.at(2) = Value::text("Matrix");
    list.at(3) = Value::text("Laser");
    set("pf_userprn", c.userPrinter);
    set("out_printr", c.stored);
    std::string shown;
    dialog([&](OutputTypes&) {
      shown = text("ot_printr");
      set("ot_change", true);  // forces the copy-back
      set("ot_opt", "OK");
    });
    output::vxrptype();
    EXPECT_EQ(shown, c.entry) << c.stored;
    EXPECT_EQ(text("out_printr"), c.writtenBack) << c.stored;
  }
}

// The expected 300 equals 30 columns of width 9 plus one space each. In the Count case 26 columns
// are expected to give 260, ten for each, although their data items are 30 wide: the item's own
// width does not count there.
TEST_F(OutputDialog, WidthAndGroupsWarnButKeepTheChanges) {
  struct Case {
    const char* name;
    int count, width;
    const char* agop;
    bool withGroup;
    const char* sendTo;
    const char* newType;
    int main;
    std::string warning;  // a part of the one message expected, or "" for none
  } cases[] = {
      {"too wide", 30, 9, "", false, "Printer", "Report-Master/Detail-Group Headings", 1, "300"},
      {"to the screen", 30, 9, "", false, "Screen", "Report-Master/Detail-Group Headings", 1, ""},
      {"counts", 26, 30, "Count", false, "Printer", "Report-Master/Detail-Group Headings", 1, "260"},
      {"grouped to browse", 2, 9, "", true, "Screen", "Browse", 2, "Browse"},
  };
  for (const Case& c : cases) {
    // Closes the former case's Rpt_Ditem before columns() makes it again with other widths.
    rt::session().closeAll();
    columns(c.count, c.width, c.agop);
    if (c.withGroup) grouped();
    set("out_sendto", c.sendTo);
    // Messages of an earlier case would otherwise be counted as this one's.
    host->clearShown();
    dialog([&](OutputTypes& logic) {
      // The main type is chosen first and the exact type written afterwards, so ot_type holds the
      // case's text when OK is taken.
      logic.chooseMain(c.main);
      set("ot_type", c.newType);
      set("ot_opt", "OK");
    });
    output::vxrptype();
    std::vector<std::string> shown;  // the width and group warnings (no printer table is at hand here)
    // Other messages may appear in such a run, so the two warnings are picked out by how they
    // begin.
    for (const std::string& m : messages())
      if (m.rfind("Selected fields", 0) == 0 || m.rfind("WARNING", 0) == 0) shown.push_back(m);
    if (c.warning.empty()) {
      EXPECT_TRUE(shown.empty()) << c.name;
    } else {
      // Asserted, because the next line reads the first message.
      ASSERT_EQ(shown.size(), 1u) << c.name << ": " << ::testing::PrintToString(shown);
      EXPECT_NE(shown[0].find(c.warning), std::string::npos) << c.name << ": " << shown[0];
    }
    EXPECT_EQ(text("out_type"), c.newType) << c.name << ": a warning keeps the change";
    set("out_type", "Report-Columns");
    // Without this a case added after a grouped one would inherit its group.
    rt::current().names().release("srt_grp");
    rt::current().names().release("srt_key");
  }
}

// The edits run while the dialog is open. An empty ot_opt together with another ed_optbtn stands
// for leaving to a different page, and that copies back just as OK does.
TEST_F(OutputDialog, OkCopiesWhatChangedAndCancelLeavesEverything) {
  struct Case {
    const char* name;
    const char* opt;
    std::function<void()> edit;
    bool changed;
  } cases[] = {
      {"a count caption alone", "OK", [] { set("fld_lbltot", "Sum"); }, true},
      {"nothing", "OK", [] {}, false},
      {"cancel", "Cancel", [] { set("ot_type", "Browse"), set("ot_fltdsp", "All"), set("ot_sql", "SELECT 1"); }, false},
      {"another page", "", [] { set("ot_fltdsp", "Ask-at-Runtime"), set("ed_optbtn", "SORT"); }, true},
  };
  for (const Case& c : cases) {
    set("ed_change", false);
    set("ed_optbtn", "OUTPUT");
    set("fld_lbltot", "Total");
    dialog([&](OutputTypes&) {
      c.edit();
      set("ot_opt", c.opt);
    });
    output::vxrptype();
    EXPECT_EQ(value("ed_change").asLogical(), c.changed) << c.name;
    EXPECT_EQ(text("out_type"), "Report-Columns") << c.name;
    EXPECT_EQ(text("out_sql"), "") << c.name;
    EXPECT_FALSE(value("rq_noclose").asLogical()) << c.name;
  }
  // Holds because the page change is the last case: it set "Ask-at-Runtime" and the stored value
  // is "Ask". The cases before it leave the filter display alone or cancel.
  EXPECT_EQ(text("out_fltdsp"), "Ask") << "the filter display is stored in its word";
}

TEST_F(OutputDialog, WithoutADialogNothingIsCopiedBack) {
  output::vxrptype();  // no vxrptype_rdf is registered
  // out_gstyle still has the fixture's value and ed_change is still false, so neither a copy-back
  // nor a change mark happened.
  EXPECT_FALSE(value("ed_change").asLogical());
  EXPECT_EQ(text("out_gstyle"), "Default");
  EXPECT_FALSE(rt::current().names().exists("ot_type")) << "the working copies end with the dialog";
}

TEST_F(OutputDialog, TheCaptionNamesTheRequest) {
  set("rq_desc", "Monthly sales");
  std::string caption;
  // The title is read inside the script because the working copies are gone once vxrptype()
  // returns.
  dialog([&](OutputTypes&) { caption = text("ot_title"); });
  output::vxrptype();
  EXPECT_NE(caption.find("SALES"), std::string::npos) << caption;
  EXPECT_NE(caption.find(" - Monthly sales"), std::string::npos) << caption;
  // The caption is expected to end in a blank, even with a description at its end.
  EXPECT_EQ(caption.back(), ' ');
}

}  // namespace
}  // namespace output
