// The Output tab's spreadsheet and layout panels: the spreadsheet types a choice stores, the layout panel's
// text and buttons under the rights, the types and the locks, editing a generated or custom layout with
// recording generators and designer over a temporary report folder, the values handed to the layout
// routines, a failed save or a missing style, Auto-Format and Choose with the guard before an old layout
// goes, and the tab of a report request as a person sees it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <map>
#include <filesystem>

#include "editorfixture.h"
#include "editor/filechoice.h"
#include "output/vxsavfrm.h"
#include "outputrequests.h"
#include "reports/layout.h"
#include "workbench/cntoptlayout.h"
#include "workbench/cntoptspreadsheet.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/cntreqtabs.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using namespace workbench::testing;
using model::testing::flag;
using model::testing::Row;
using model::testing::text;
using rt::Answer;

// The preference set's and the user's rights as plain properties.
struct Rights : model::DynamicObject {
  std::string className() const override { return "rights"; }
};

// Drives a real Output tab over temporary report and output folders. The generators and the
// designer are replaced by recorders that write real layout files, while saving under a name runs
// the real routine. A test loads a request, acts on the panel, then compares the recorded calls,
// the files on disk and the request's stored values.
class LayoutPanelTest : public EditorTest {
 protected:
  LayoutPanelTest() {
    fs::create_directories(dir.file("REPORTS"));
    fs::create_directories(dir.file("OUT"));
    shell::setSetting("pf_frxdir", Value::text(dir.file("REPORTS") + "/"), false);
    shell::setSetting("pf_outdir", Value::text(dir.file("OUT") + "/"), false);
    shell::setSetting("lg_ovrpath", Value::logical(false), false);
    shell::setSetting("pf_style", text("Presentation"), false);
    shell::setSetting("rq_name", text("SALES"), false);
    // Two styles are enough for both branches: Presentation is a Windows style and Draft a
    // character style. Any other name counts as missing from the table.
    makeTable(dir.file("rptstyle.dbf"), "Rpt_Style", fieldsOf(systables::styleTable()),
              {{{"style_name", text("Presentation")}, {"windows", flag(true)}, {"character", flag(false)}},
               {{"style_name", text("Draft")}, {"dos", flag(true)}, {"character", flag(true)}}});
    // Set before any request is loaded, because a layout panel that hid a button under narrower
    // rights does not show it again.
    rights(true, true);
    tab.setHost(&window);
    tab.resize(760, 250);
    fake(tab.layoutEditing());
  }

  // Recording generators and designer; the real layout saver.
  void fake(LayoutEditing& e) {
    const auto generator = [this](const char* what) {
      return [this, what](const std::string& file) {
        calls().push_back(std::string(what) + " " + fs::path(file).filename().string());
        generated.push_back(file);
        // The path is already noted but no file is written, so a test can still ask which file
        // must not be left behind.
        if (failGeneration) return false;
        rpt::Layout::create(rpt::Layout::Kind::Report).save(file);
        return true;
      };
    };
    e.generateReport = [report = generator("report")](const std::string& file, std::string&) { return report(file); };
    e.generateLabel = [label = generator("label")](const std::string& file, std::string&) { return label(file); };
    e.generateCrossTab = generator("crosstab");
    // With change set, a record is really appended, so the file on disk differs as it would after
    // a person's edit. The result tells the caller whether there is anything to keep.
    e.design = [this](const std::string& file) {
      calls().push_back("design");
      designed = file;
      if (change) {
        rpt::Layout l = rpt::Layout::open(file);
        l.records().push_back(rpt::LayoutRecord{});
        l.save(file);
      }
      return change;
    };
    e.keep = [](const std::string& file, const std::string& word) {
      calls().push_back("keep");
      return output::vxsavfrm(file, word, true);
    };
  }

  // The preference set's two layout rights, and the user's when it overrides them.
  void rights(bool modify, bool choose, bool overrides = false, bool userModify = false, bool userChoose = false) {
    // Builds both objects anew at each call, so no right of an earlier call lingers. The user's
    // two rights count only while OverridePrivileges is on.
    auto preference = std::make_shared<Rights>();
    preference->addProperty("ModifyReportLayout", Value::logical(modify));
    preference->addProperty("ChooseAlternateLayouts", Value::logical(choose));
    app->addProperty("Preference", Value::object(preference));
    auto user = std::make_shared<Rights>();
    user->addProperty("OverridePrivileges", Value::logical(overrides));
    user->addProperty("ModifyReportLayout", Value::logical(userModify));
    user->addProperty("ChooseAlternateLayouts", Value::logical(userChoose));
    app->addProperty("User", Value::object(user));
  }
  // The extra changes run last, so a test can also replace what is set here.
  std::shared_ptr<model::orequest> request(const char* type, const std::function<void(Row&)>& more = {}) {
    return sales([&](Row& row) {
      put(row, "out_type", text(type));
      if (more) more(row);
    });
  }
  void load(const std::shared_ptr<model::orequest>& r) {
    loaded = r;
    tab.Requery(r);
  }
  // Needs a loaded request whose tab has a layout panel, since the cast is dereferenced at once.
  // sheet() gives null instead, which a test can check.
  cntoptlayout& panel() const { return *dynamic_cast<cntoptlayout*>(tab.OptLayout()); }
  std::vector<QAbstractButton*> buttons() const { return {panel().cmdEdit, panel().cmdAutoFormat, panel().cmdSelect}; }
  cntoptspreadsheet* sheet() const { return dynamic_cast<cntoptspreadsheet*>(tab.grdOpts()); }
  std::string out(const char* property) const { return model::trimmedRight(loaded->text(property)); }
  // Qt emits activated only when a person picks a row, not on setCurrentIndex, so the signal is
  // sent by hand to reach the tab's handler.
  void pick(const std::string& caption) {
    const int row = tab.cboType->findText(QString::fromStdString(caption));
    ASSERT_GE(row, 0) << caption;
    tab.cboType->setCurrentIndex(row);
    emit tab.cboType->activated(row);
  }
  std::string report(const char* name) const { return dir.file(std::string("REPORTS/") + name); }
  // A layout and its companion that the user made, in the report folder.
  void ownLayout(const char* stem) {
    rpt::Layout::create(rpt::Layout::Kind::Report).save(report((std::string(stem) + ".FRX").c_str()));
  }
  // Binary mode keeps line-end bytes as they are, so two results are equal only if the files are.
  static std::string bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Whether anything the host was shown (a message, the error dialog) holds the text.
  bool shown(const std::string& part) const {
    for (const rt::Shown& s : host->shown())
      if (s.text.find(part) != std::string::npos) return true;
    return false;
  }
  // A layout is two files, so its FRT companion has to be gone as well.
  bool gone(const std::string& file) const {
    return !fs::exists(file) && !fs::exists(fs::path(file).replace_extension("FRT"));
  }

  // Declared before the tab that is given its address, so that it outlives the tab.
  CountingHost window;
  cntoutputoptions tab;
  std::shared_ptr<model::orequest> loaded;
  std::vector<std::string> generated;
  // Keeps the last path given to the designer. Clearing calls() does not reset it, so a later
  // check can see that no other file was opened.
  std::string designed;
  bool change = false, failGeneration = false;
};

TEST_F(LayoutPanelTest, TheSpreadsheetTypeEachChoiceStores) {
  enum Act { Load, Format, Launch, Unlaunch, PickType };
  const struct Case {
    const char* stored;
    Act act;
    // Row 0 is Excel, 1 is WK1 and 2 is WKS. Going from Excel with Launch to row 1 stores
    // "Spreadsheet-Lotus (WK1)", and the Launch box stays ticked but is disabled, as that type has
    // no launch part. Going from WK1 to row 0 leaves the box clear, so "File Only" is stored.
    int format;  // the row chosen for Format
    const char* shownFormat;
    bool launchTicked, boxesEnabled;
    const char* storedType;
    const char* ext;
  } cases[] = {
      {"Spreadsheet-Excel (XLS) -- Launch", Load, 0, "Excel", true, true, "Spreadsheet-Excel (XLS) -- Launch", "xlsx"},
      {"Spreadsheet-Excel (XLS) -- File Only", Launch, 0, "Excel", true, true, "Spreadsheet-Excel (XLS) -- Launch", "xlsx"},
      {"Spreadsheet-Excel (XLS) -- Launch", Unlaunch, 0, "Excel", false, true, "Spreadsheet-Excel (XLS) -- File Only",
       "xlsx"},
      {"Spreadsheet-Excel (XLS) -- Launch", Format, 1, "Lotus 1-2-3 (WK1)", true, false, "Spreadsheet-Lotus (WK1)", "WK1"},
      {"Spreadsheet-Excel (XLS) -- File Only", Format, 2, "Lotus 1-2-3 (WKS)", false, false, "Spreadsheet-Lotus (WKS)",
       "WKS"},
      {"Spreadsheet-Lotus (WKS)", Load, 0, "Lotus 1-2-3 (WKS)", false, false, "Spreadsheet-Lotus (WKS)", "WKS"},
      {"Spreadsheet-Lotus (WK1)", Format, 0, "Excel", false, true, "Spreadsheet-Excel (XLS) -- File Only", "xlsx"},
      // A type naming neither Lotus file opens on Excel.
      {"Report-Columns", PickType, 0, "Excel", false, true, "Spreadsheet-Excel (XLS) -- File Only", "xlsx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.act));
    // The request starts with Printer, so finding File at the end shows that the panel stored it,
    // even in the cases that merely load.
    load(request(c.stored, [](Row& row) { put(row, "out_sendto", text("Printer")); }));
    if (c.act == PickType) pick("Spreadsheet (non Excel)");
    cntoptspreadsheet* s = sheet();
    ASSERT_NE(s, nullptr);
    // Taken after loading and picking, so that just the redraw of the action itself is counted.
    const int redraws = window.redraws;
    if (c.act == Format) {
      s->cboFormat->setCurrentIndex(c.format);
      emit s->cboFormat->activated(c.format);
    }
    // A check box signals only a real change of state. The Launch case therefore starts from File
    // Only and the Unlaunch case from Launch, or no redraw would follow.
    if (c.act == Launch || c.act == Unlaunch) s->chkLaunch->setChecked(c.act == Launch);
    EXPECT_EQ(window.redraws, redraws + (c.act == Format || c.act == Launch || c.act == Unlaunch ? 1 : 0));
    EXPECT_EQ(s->cboFormat->currentText().toStdString(), c.shownFormat);
    EXPECT_EQ(s->chkLaunch->isChecked(), c.launchTicked);
    EXPECT_EQ(s->chkLaunch->isEnabled(), c.boxesEnabled);
    EXPECT_EQ(s->chkAutoFit->isEnabled(), c.boxesEnabled);
    EXPECT_EQ(out("OutputType"), c.storedType);
    EXPECT_EQ(out("SendTo"), "File");
    EXPECT_EQ(s->cFileExt, c.ext);
  }
  // AutoFit only redraws.
  load(request("Spreadsheet-Excel (XLS) -- File Only"));
  const int redraws = window.redraws;
  sheet()->chkAutoFit->setChecked(true);
  EXPECT_EQ(window.redraws, redraws + 1);
  EXPECT_EQ(out("OutputType"), "Spreadsheet-Excel (XLS) -- File Only");
}

TEST_F(LayoutPanelTest, TheButtonsFollowTheRightsAndTheType) {
  const struct Right {
    bool modify, choose, overrides, userModify, userChoose;
    bool editShown, chooseShown;
  } rightsCases[] = {
      {true, true, false, false, false, true, true},  {false, true, false, true, true, false, true},
      {true, false, false, true, true, true, false},  {true, true, true, false, true, false, true},
      {true, true, true, true, false, true, false},   {true, true, true, true, true, true, true},
  };
  for (const Right& c : rightsCases) {
    SCOPED_TRACE(::testing::Message() << c.modify << c.choose << c.overrides << c.userModify << c.userChoose);
    rights(c.modify, c.choose, c.overrides, c.userModify, c.userChoose);
    // Each case needs a tab of its own, because a button hidden by one case would stay hidden in
    // the next.
    cntoutputoptions fresh;
    fresh.Requery(request("Report-Columns"));
    auto& p = *dynamic_cast<cntoptlayout*>(fresh.OptLayout());
    // The tab is never put on the screen, so isVisible() would be false for each button.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_EQ(!p.cmdEdit->isHidden(), c.editShown);
    EXPECT_EQ(!p.cmdSelect->isHidden(), c.chooseShown);
    EXPECT_EQ(!p.cmdAutoFormat->isHidden(), c.chooseShown);
    // A hidden button stays hidden while the panel lives.
    rights(true, true);
    fresh.Requery(request("Report-Columns"));
    EXPECT_EQ(!p.cmdEdit->isHidden(), c.editShown);
    EXPECT_EQ(!p.cmdSelect->isHidden(), c.chooseShown);
  }
  const struct Type {
    const char* type;
    bool enabled;
  } types[] = {
      {"Report-Columns", true},
      {"Report-Form", true},
      {"Report-Master/Detail-Group Headings", true},
      {"Report-Master/Detail-Page Headings", true},
      {"Labels-Avery 5160", true},
      {"Browse", false},
      {"ASCII-Std. Delimited", false},
      {"Data-DBF/Current", false},
      {"XML-No Stylesheet", false},
      {"Spreadsheet-Excel (XLS) -- Launch", false},
      {"Spreadsheet-XLS-Pivot Table", false},
      {"Graph-Excel Chart", false},
  };
  for (const Type& c : types) {
    SCOPED_TRACE(c.type);
    // A label type belongs to a request of type Labels, so the row gets that type too. The other
    // types keep the one that sales() gives them.
    load(request(c.type, [&](Row& row) {
      if (std::string(c.type).rfind("Labels", 0) == 0) put(row, "rq_reqtype", text("Labels"));
    }));
    for (QAbstractButton* b : buttons()) EXPECT_EQ(b->isEnabled(), c.enabled) << b->objectName().toStdString();
  }
  EXPECT_EQ(layoutKindOf("Labels-Avery 5160").ext, "LBX");
  EXPECT_EQ(layoutKindOf("Report-Form").ext, "FRX");
  // The text.
  load(request("Report-Columns"));
  EXPECT_EQ(panel().txtLayout->text().toStdString(), "< Auto Format from Template >");
  load(request("Report-Columns", [](Row& row) { put(row, "out_frx", text("REPORTS/MINE.FRX")); }));
  EXPECT_EQ(panel().txtLayout->text().toStdString(), "Custom Layout: REPORTS/MINE.FRX");
  EXPECT_EQ(tab.Dsp_frx(""), "< Auto Format from Template >");
}

TEST_F(LayoutPanelTest, EditingAGeneratedLayout) {
  const struct Case {
    const char* name;
    bool change;
    bool ownLayoutThere;  // SALES.FRX of someone else in the report folder
    bool cancelName;      // the name asked for is cancelled (in the platform's save dialog)
    bool outputIsReportFolder;
    const char* requestType;
    const char* generator;
    const char* layout;  // stored afterwards
  } cases[] = {
      {"closed unchanged", false, false, false, false, "Detail", "report", ""},
      {"changed", true, false, false, false, "Detail", "report", "SALES.FRX"},
      {"changed, the name asked for cancelled", true, true, true, false, "Detail", "report", ""},
      {"the output folder is the report folder", false, true, false, true, "Detail", "report", ""},
      {"a cross-tab in the report folder", false, true, false, true, "Cross-Tab", "crosstab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties both folders, because the SALES.FRX kept by the "changed" case would otherwise lie
    // in the way of the cases after it.
    for (const auto& e : fs::directory_iterator(dir.file("REPORTS"))) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(dir.file("OUT"))) fs::remove(e.path());
    shell::setSetting("pf_outdir", Value::text(dir.file(c.outputIsReportFolder ? "REPORTS" : "OUT") + "/"), false);
    if (c.ownLayoutThere) ownLayout("SALES");
    const std::string before = c.ownLayoutThere ? bytes(report("SALES.FRX")) : "";
    // Sends the question for a name to the platform's save dialog. No path is queued for it, so it
    // comes back cancelled.
    shell::setSetting("pf_chgdir", Value::logical(c.cancelName), false);
    change = c.change;
    generated.clear();
    calls().clear();
    load(request("Report-Columns", [&](Row& row) {
      put(row, "rq_reqtype", text(c.requestType));
      // A cross-tab keeps its row, column and value items.
      put(row, "rq_fldvars",
          text(columnGroup({{"Region", "region", t("")}, {"Make", "make", t("")}, {"Price", "price", t("")}}).c_str()));
    }));
    const int redraws = window.redraws;
    panel().cmdEdit->click();
    EXPECT_EQ(window.redraws, redraws + 1);
    ASSERT_EQ(generated.size(), 1u);
    const fs::path file = generated.front();
    EXPECT_EQ(calls().front(), std::string(c.generator) + " " + file.filename().string());
    EXPECT_NE(std::find(calls().begin(), calls().end(), "design"), calls().end());
    EXPECT_EQ(designed, file.string());
    // Compared in upper case, because on a file system that ignores case sales.frx would be the
    // user's own file.
    EXPECT_NE(rt::chars::upper(file.filename().string()), "SALES.FRX") << "a file of its own";
    EXPECT_EQ(file.parent_path(), fs::path(dir.file(c.outputIsReportFolder ? "REPORTS" : "OUT")));
    // The layout is offered for keeping only after a change. When the name is then cancelled, keep
    // has still run once, but the request gets no layout.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "keep"), c.change ? 1 : 0);
    EXPECT_TRUE(gone(file.string())) << "the generated file never stays";
    EXPECT_EQ(out("Layout"), c.layout);
    // The name has to reach the working setting as well as the request, and both must agree, also
    // when nothing was kept.
    EXPECT_EQ(model::trimmedRight(shell::textSetting("out_frx")), c.layout);
    if (*c.layout) {
      EXPECT_TRUE(fs::exists(report(c.layout)));
    }
    if (c.ownLayoutThere) {
      EXPECT_EQ(bytes(report("SALES.FRX")), before) << "an existing layout is never touched";
    }
    EXPECT_EQ(panel().txtLayout->text().toStdString(), Dsp_frx(c.layout)) << "the tab is loaded again";
  }
}

TEST_F(LayoutPanelTest, EditingSavesFirstAndStopsWhenItCannot) {
  // A custom layout is edited where it lies, and the request is saved before the designer opens.
  ownLayout("MINE");
  auto r = request("Report-Columns", [](Row& row) { put(row, "out_frx", text("MINE.FRX")); });
  load(r);
  r->set("Description", text("Changed on the tab"));
  change = true;
  panel().edit();
  EXPECT_EQ(designed, report("MINE.FRX"));
  EXPECT_TRUE(generated.empty());
  // Reads the request table rather than the object in memory, which shows that the description was
  // saved by editing and not merely held.
  EXPECT_EQ(model::trimmedRight(rt::session().byAlias(model::kRequestAlias).get("rq_desc").asString()),
            "Changed on the tab");
  EXPECT_EQ(out("Layout"), "MINE.FRX");

  // A save that fails says why and opens nothing.
  calls().clear();
  host->clearShown();
  load(sales({}, /*withColumn=*/false));
  panel().edit();
  EXPECT_TRUE(calls().empty()) << ::testing::PrintToString(calls());
  EXPECT_TRUE(said("No Data Items in Request"));

  // A style that is not in the style table stops the editing.
  host->clearShown();
  load(request("Report-Columns"));
  // Set after loading, so the missing style comes up in edit() and not while the tab is filled.
  loaded->set("Style", text("Nonesuch"));
  panel().edit();
  EXPECT_TRUE(calls().empty()) << ::testing::PrintToString(calls());
  EXPECT_TRUE(shown("Report Style Not Found"));

  // A generator that fails: no designer, no file left, the request as it was.
  failGeneration = true;
  generated.clear();
  load(request("Report-Columns"));
  panel().edit();
  // The path was noted before the generator gave up, so exactly one entry shows that generation
  // was tried once.
  ASSERT_EQ(generated.size(), 1u);
  EXPECT_TRUE(gone(generated.front()));
  // Still the path from the first part of this test, so the designer was not called again.
  EXPECT_TRUE(designed == report("MINE.FRX")) << "no designer";
  EXPECT_EQ(out("Layout"), "");
  EXPECT_NE(rt::current().host().status().find("could not be generated"), std::string::npos);
}

TEST_F(LayoutPanelTest, TheFloatingWorkbenchStepsAsideWhileTheDesignerIsOpen) {
  setting("RequestWorkBenchState", "Show");
  ASSERT_NE(open(request("Report-Columns")), nullptr);
  ASSERT_TRUE(set->Form2()->isShown());
  auto* tabs = dynamic_cast<cntreqtabs*>(&set->Form2()->Tabs());
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(4);
  // The same page as index 4 above: the tab widget counts from zero, Interface() from one.
  auto* output = dynamic_cast<cntoutputoptions*>(tabs->Interface(5));
  ASSERT_NE(output, nullptr);
  fake(output->layoutEditing());
  LayoutEditing& e = output->layoutEditing();
  // Starts as true, so the check below also fails if the designer never runs.
  bool shownMeanwhile = true;
  const auto design = e.design;
  e.design = [&](const std::string& file) {
    shownMeanwhile = set->Form2()->isShown();
    return design(file);
  };
  auto* layout = dynamic_cast<cntoptlayout*>(output->OptLayout());
  ASSERT_NE(layout, nullptr);
  layout->edit();
  EXPECT_FALSE(shownMeanwhile);
  EXPECT_TRUE(set->Form2()->isShown());
  // Also after a generation that failed.
  failGeneration = true;
  calls().clear();
  layout->edit();
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "design"), 0);
  // No designer ran this time, so the form has to come back on the path of the failed generation
  // as well.
  EXPECT_TRUE(set->Form2()->isShown());
}

TEST_F(LayoutPanelTest, TheWorkingValuesReachTheLayoutRoutines) {
  // The default printer's entry is put together from these settings: "Default (" + "Laser" + ")"
  // gives "Default (Laser)". With that entry not installed, "Not Defined" takes the place of the
  // name.
  shell::setSetting("pf_userprn", text("Laser"), false);
  shell::setSetting("lb_sdefprn", text("Default ("), false);
  shell::setSetting("lb_edefprn", text(")"), false);
  shell::setSetting("lb_noprn", text("Not Defined"), false);
  shell::setSetting("lb_curprn", text("<Default Printer>"), false);
  rt::Names& names = rt::current().names();
  // Declares the public printer array on first use and sizes it anew for each case. Its elements
  // count from 1, hence i + 1.
  const auto printers = [&](std::vector<std::string> entries) {
    if (!names.exists("rq_ptrarry")) names.declarePublic("rq_ptrarry");
    rt::Array& a = names.dimension("rq_ptrarry", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) a.at(i + 1) = Value::text(entries[i]);
  };
  const struct Case {
    const char* printer;
    std::vector<std::string> installed;
    const char* entry;
    const char* stored;
  } cases[] = {
      {"", {"Default (Laser)", "Ink on LPT1"}, "Default (Laser)", "<Default Printer>"},
      {"<Default Printer>", {"Default (Laser)"}, "Default (Laser)", "<Default Printer>"},
      {"<Default Printer>", {"Ink on LPT1"}, "Default (Not Defined)", ""},
      {"Ink on LPT1", {"Default (Laser)", "Ink on LPT1"}, "Ink on LPT1", "Ink on LPT1"},
      {"Ink on LPT", {"Default (Laser)", "Ink on LPT1"}, "Default (Laser)", "<Default Printer>"},
  };
  auto r = request("Report-Columns", [](Row& row) { put(row, "out_aftsql", text("DO after")); });
  // A round trip: readWorking turns the stored printer into an entry of the list, and Load_Changes
  // turns that entry back into the value to store. "Ink on LPT" is merely the beginning of "Ink on
  // LPT1" and must not match it, so it falls back to the default printer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    printers(c.installed);
    shell::setSetting("out_printr", text(c.printer));
    LayoutEditing e;
    ASSERT_TRUE(e.readWorking(*r));
    EXPECT_EQ(e.working.printer, c.entry);
    e.Load_Changes();
    EXPECT_EQ(shell::textSetting("out_printr"), c.stored);
  }
  // The change flag is set only when a value differs; the filter display is compared by its beginning.
  printers({"Default (Laser)"});
  LayoutEditing e;
  shell::setSetting("out_fltdsp", text("Ask at runtime"));
  shell::setSetting("out_aftsql", text(""));
  // The flag is cleared first, so finding it set later can only come from Load_Changes.
  shell::setSetting("ed_change", Value::logical(false));
  ASSERT_TRUE(e.readWorking(*r));
  e.Load_Changes();
  EXPECT_TRUE(shell::flagSetting("ed_change"));
  EXPECT_EQ(shell::textSetting("out_aftsql"), "DO after");
  // The request's display text is "Ask". It is copied here because another value differed, which
  // brings the whole set across.
  EXPECT_EQ(shell::textSetting("out_fltdsp"), "Ask");
  EXPECT_EQ(shell::textSetting("out_frx"), "");
  EXPECT_EQ(shell::textSetting("fld_lblcnt"), "Count") << "made when missing";
  shell::setSetting("ed_change", Value::logical(false));
  shell::setSetting("out_fltdsp", text("Ask at runtime"));
  // Trailing blanks do not count as a difference, and "Ask at runtime" begins with "Ask", so none
  // of the values calls for a copy.
  shell::setSetting("out_aftsql", text("DO after   "));
  ASSERT_TRUE(e.readWorking(*r));
  e.Load_Changes();
  EXPECT_FALSE(shell::flagSetting("ed_change")) << "nothing differs";
  EXPECT_EQ(shell::textSetting("out_fltdsp"), "Ask at runtime") << "nothing is copied";
  r->set("RunAfterSQL", text("DO other"));
  ASSERT_TRUE(e.readWorking(*r));
  e.Load_Changes();
  EXPECT_TRUE(shell::flagSetting("ed_change"));
  EXPECT_EQ(shell::textSetting("out_aftsql"), "DO other");
  // A character style gives the character style too.
  r->set("Style", text("Draft"));
  ASSERT_TRUE(e.readWorking(*r));
  // Draft is marked as a character style in the style table that the fixture made.
  EXPECT_TRUE(e.working.characterStyle);
  e.Load_Changes();
  EXPECT_EQ(shell::textSetting("out_cstyle"), "Draft");
}

TEST_F(LayoutPanelTest, AutoFormatAndChooseDropTheOldLayoutOnlyWhenNothingElseNeedsIt) {
  const struct Case {
    const char* name;
    const char* layout;  // the request's layout
    bool otherUses;      // another request names it
    bool yes;
    bool deleted;
  } cases[] = {
      {"Yes", "MINE.FRX", false, true, true},
      {"No", "MINE.FRX", false, false, false},
      {"another request uses it", "MINE.FRX", true, true, false},
      {"outside the report folder", "", false, true, false},
  };
  for (const bool choose : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (choose ? " (Choose)" : " (Auto-Format)"));
      // Made again for each case, because a case that ends with Yes may have deleted MINE.FRX.
      ownLayout("MINE");
      ownLayout("OTHER");
      fs::create_directories(dir.file("ELSEWHERE"));
      const std::string elsewhere = dir.file("ELSEWHERE/MINE.FRX");
      rpt::Layout::create(rpt::Layout::Kind::Report).save(elsewhere);
      // An empty layout in the table stands for the file outside the report folder, whose path is
      // known only at run time.
      const std::string layout = *c.layout ? c.layout : elsewhere;
      Row mine = {{"rq_name", text("SALES")}, {"rq_desc", text("Monthly")}, {"rq_user", text("ANN")},
                  {"rq_reqtype", text("Detail")}, {"out_type", text("Report-Columns")}, {"out_frx", Value::text(layout)},
                  {"rq_fldvars", text(columnGroup({{"Price", "price", t("")}}).c_str())}};
      Row other = {{"rq_name", text("OTHER")}, {"out_frx", text(c.otherUses ? "MINE.FRX" : "")}};
      requests({mine, other});
      // The base class's load() opens the stored request. It must be named in full, because this
      // fixture's load(r) hides it.
      load(EditorTest::load());
      loaded->set("lIgnoreLayoutWarning", Value::logical(true));
      if (choose) {
        shell::setSetting("pf_chgdir", Value::logical(true), false);
        // Queued ahead of the Yes or No, since Choose asks for the new file before it asks about
        // the old one.
        host->queue(Answer::path(report("OTHER.FRX")));
      }
      // Button 1 is Yes and 2 is No.
      host->queue(Answer::button(c.yes ? 1 : 2));
      if (choose) {
        panel().choose();
        EXPECT_EQ(fs::path(out("Layout")).filename(), "OTHER.FRX");
      } else {
        panel().autoFormat();
        EXPECT_EQ(out("Layout"), "");
        EXPECT_FALSE(loaded->flag("lIgnoreLayoutWarning"));
      }
      const std::string file = *c.layout ? report(c.layout) : elsewhere;
      EXPECT_EQ(!fs::exists(file), c.deleted);
      EXPECT_EQ(panel().txtLayout->text().toStdString(), Dsp_frx(loaded->text("Layout")));
      // Someone who said Yes and still has the file is told so in the status line. After a No
      // there is nothing to explain.
      if (!c.deleted && c.yes) {
        EXPECT_NE(rt::current().host().status().find("kept"), std::string::npos);
      }
    }
}

TEST_F(LayoutPanelTest, ChooseOnANewRequestAndAFileThatIsNoLayout) {
  shell::setSetting("pf_chgdir", Value::logical(true), false);
  ownLayout("OTHER");
  // Set up as a new request instead of being read from the table, so Choose has to work without a
  // stored row.
  auto r = std::make_shared<model::orequest>();
  r->Init(true, app);
  r->set("OutputType", text("Report-Columns"));
  load(r);
  host->queue(Answer::path(report("OTHER.FRX")));
  panel().choose();
  EXPECT_EQ(fs::path(out("Layout")).filename(), "OTHER.FRX");
  // A file that is not a table of the layout structure is refused.
  const std::string notes = dir.write("REPORTS/NOTES.FRX", "just some text");
  host->queue(Answer::path(notes));
  host->clearShown();
  panel().choose();
  // The refused file must not disturb the layout chosen before it.
  EXPECT_EQ(fs::path(out("Layout")).filename(), "OTHER.FRX");
  EXPECT_TRUE(said("not a layout"));
  EXPECT_EQ(fs::current_path(), fs::path(dir.path())) << "the current folder is back";
}

// The layout list of a user who may not change folders, choosing one file by its name.
class PickingList : public shell::ShellForm {
 public:
  PickingList(std::shared_ptr<editor::FilePickForm> logic, std::string pick) : logic_(std::move(logic)), pick_(std::move(pick)) {}
  // Opens no window. It notes what a person would have seen, then selects the row whose name
  // matches. If none matches, nothing is selected.
  void showModal() override {
    listed = logic_->files();
    prompt = logic_->prompt();
    for (size_t row = 0; row < listed.size(); ++row)
      if (listed[row] == pick_) logic_->select(row);
  }
  // Static, because the form is created inside the factory and the test has no hold on it, yet
  // reads the list and the prompt afterwards.
  static inline std::vector<std::string> listed;
  static inline std::string prompt;

 private:
  std::shared_ptr<editor::FilePickForm> logic_;
  std::string pick_;
};

TEST_F(LayoutPanelTest, AUserWhoMayNotChangeFoldersChoosesFromTheReportFolder) {
  shell::setSetting("pf_chgdir", Value::logical(false), false);
  shell::setSetting("vx_seclvl", text("1"), false);
  ownLayout("MINE");
  ownLayout("OTHER");
  // Takes the place of the list form. The form's logic stays real and is taken from the arguments,
  // so the files listed are those it found itself.
  Replaced list("vxgetfil_rdf", "vxformsrdf", [](shell::ObjectArgs& args) -> rt::ObjectRef {
    return std::make_shared<PickingList>(shell::formLogic<editor::FilePickForm>(args), "OTHER.FRX");
  });
  load(request("Report-Columns"));
  panel().choose();
  EXPECT_EQ(PickingList::prompt, "Choose a layout:");
  EXPECT_EQ(PickingList::listed, (std::vector<std::string>{"MINE.FRX", "OTHER.FRX"}));
  EXPECT_EQ(out("Layout"), "OTHER.FRX");
  EXPECT_EQ(fs::current_path(), fs::path(dir.path())) << "the current folder is back";
}

TEST_F(LayoutPanelTest, UnderAnotherUsersLockNothingCanBeChanged) {
  for (const char* owner : {"BOB", "ANN"}) {
    SCOPED_TRACE(owner);
    // ANN is the user at work, so the same lock binds her on BOB's request and not on her own.
    const bool locked = std::string(owner) == "BOB";
    const auto lockedBy = [&](Row& row) {
      put(row, "rq_user", text(owner));
      put(row, "rq_lockout", flag(true));
    };
    load(request("Spreadsheet-Excel (XLS) -- Launch", lockedBy));
    // Walks all the controls of the panel rather than naming them, so a button or list added later
    // is covered too.
    for (QWidget* w : sheet()->findChildren<QWidget*>())
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
        EXPECT_EQ(w->isEnabled(), !locked) << w->objectName().toStdString();
      }
    load(request("Report-Columns", lockedBy));
    for (QAbstractButton* b : buttons()) EXPECT_EQ(b->isEnabled(), !locked) << b->objectName().toStdString();
    calls().clear();
    // Called directly, past the disabled button: the lock must also stop edit() itself.
    panel().edit();
    EXPECT_EQ(calls().empty(), locked);
  }
}

TEST_F(LayoutPanelTest, TheTabOfAReportRequest) {
  const fs::path bmps = fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS";
  // The pictures are copied into the test's own folder, so that the buttons can load them from
  // there.
  fs::copy(bmps, dir.file("BMPS"), fs::copy_options::recursive);
  load(request("Report-Columns", [](Row& row) { put(row, "out_frx", text("SALESMAKE.FRX")); }));
  ASSERT_NE(tab.OptLayout(), nullptr);
  EXPECT_TRUE(tab.shpLayout->geometry().contains(tab.OptLayout()->geometry()));
  EXPECT_FALSE(tab.OptSend()->geometry().intersects(tab.OptLayout()->geometry()));
  // Every button has its access key, and no two controls of the tab share one (a spreadsheet request
  // shows both panels of this file).
  for (const char* type : {"Report-Columns", "Spreadsheet-Excel (XLS) -- Launch"}) {
    SCOPED_TRACE(type);
    load(request(type));
    std::map<QChar, std::string> keys;
    // findChildren also goes into the nested panels, so a key used in one panel is compared with
    // the keys of the others.
    for (QWidget* w : tab.findChildren<QWidget*>()) {
      QString caption;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
      const qsizetype amp = caption.indexOf('&');
      // Passes over captions with no access key, those that end in the mark, and controls that are
      // hidden.
      if (amp < 0 || amp + 1 >= caption.size() || w->isHidden()) continue;
      // Access keys ignore case, so "&Edit" and a caption with "&e" would both claim e.
      const QChar key = caption.at(amp + 1).toLower();
      EXPECT_EQ(keys.count(key), 0u) << caption.toStdString() << " and " << keys[key];
      keys[key] = caption.toStdString();
    }
    for (QAbstractButton* b : buttons()) EXPECT_TRUE(b->text().contains('&')) << b->text().toStdString();
  }
  // The loop above ended on a spreadsheet request, so the report is loaded again before the
  // tooltip and the picture are taken.
  load(request("Report-Columns", [](Row& row) { put(row, "out_frx", text("SALESMAKE.FRX")); }));
  EXPECT_EQ(panel().cmdAutoFormat->toolTip().toStdString(), "Reset custom font settings to match template");
  ui::testing::shoot(tab, "workbench-layout-panel");
}

}  // namespace
}  // namespace workbench
