// The Output tab: the type a stored output type shows, the panel of a type, the type list of each kind
// of request, the arrangement of its frames, the destinations the panels settle on, stored types the
// tab keeps as they stand, the text panel's formats, samples and View box, failing panels, the output
// lock, and the tab of a bundled request opened, left and saved.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <filesystem>

#include "editorfixture.h"
#include "outputrequests.h"
#include "model/opreference.h"
#include "shell/handlers.h"
#include "shell/shellprocs.h"
#include "workbench/cntoptchart.h"
#include "workbench/cntoptlist.h"
#include "workbench/cntoptreport.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/cntreqtabs.h"
#include "workbench/outputtab.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using namespace workbench::testing;
using model::testing::Row;
using model::testing::text;

// GetType turns the stored type of a request into the value of a row in the type list. Letter case
// and trailing blanks don't matter, a known ending after " -- " is cut, and older families fold
// into one row: "Spreadsheet-Excel (XLS) -- File Only" gives "Spreadsheet-Excel (XLS)", while
// "Mail Merge-Microsoft Word" gives "Data File-Text". A text it doesn't know comes back as it is,
// which is how a site's own type survives.
TEST(OutputTypes, TheTypeShownForAStoredOutputType) {
  const struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"Report-Columns", "Report-Columns"},
      {"Report-Form   ", "Report-Form"},
      {"Graph-Generic", "Graph-Excel Chart"},
      {"Graph-Excel Chart", "Graph-Excel Chart"},
      {"Browse", "Browse"},
      {"ASCII-SDF", "Data File-Text"},
      {"ascii-tab delimited", "Data File-Text"},
      {"Mail Merge-Microsoft Word", "Data File-Text"},
      {"Spreadsheet-XLS-Pivot Table", "Spreadsheet-XLS-Pivot Table"},
      {"Spreadsheet-Excel (XLS) -- Launch", "Spreadsheet-Excel (XLS)"},
      {"Spreadsheet-Excel (XLS) -- File Only", "Spreadsheet-Excel (XLS)"},
      {"Spreadsheet-Excel (XLSX) -- Launch", "Spreadsheet-Excel (XLSX)"},
      {"Spreadsheet-Lotus (WK1)", "Spreadsheet"},
      {"XML-Custom Stylesheet", "XML"},
      {"Data-Array", "Data"},
      {"Other", "Data"},
      {"Label", "Labels"},
      {"Form", "Form"},
      {"Report-Master/Detail-Group Headings -- Launch", "Report-Master/Detail-Group Headings"},
      {"Report-Master/Detail-Page Headings", "Report-Master/Detail-Page Headings"},
      {"A site's own", "A site's own"},
  };
  // EXPECT rather than ASSERT, so one wrong mapping doesn't hide the ones after it; the stored
  // text names the failing case.
  for (const Case& c : cases) EXPECT_EQ(GetType(c.stored), c.shown) << c.stored;
}

// Ties three tables together by the row's value: the panel key, the panel class built from that
// key, and the picture. For example "Data File-Text" has the key "Text" and so the class
// "cntOptText_rdf". "Other" is listed with an empty key, meaning a row that can be picked but has
// no panel.
TEST(OutputTypes, EachRowHasItsPanelAndPicture) {
  const std::map<std::string, std::string> keys = {
      {"Report-Columns", "Report"},
      {"Report-Form", "Report"},
      {"Report-Master/Detail-Group Headings", "Report"},
      {"Report-Master/Detail-Page Headings", "Report"},
      {"Spreadsheet-Excel (XLS)", "Spreadsheet"},
      {"Graph-Excel Chart", "Chart"},
      {"Spreadsheet-XLS-Pivot Table", "Pivot"},
      {"Graph-Generic", "Chart"},
      {"Browse", "Browse"},
      {"Data File-Text", "Text"},
      {"Spreadsheet", "Spreadsheet"},
      {"Data", "Data"},
      {"XML", "XML"},
      {"Other", ""},
      {"Labels", "Labels"},
      {"Form", "FormFill"},
  };
  // With both switches on, a detail request lists 14 rows; Labels and Form Fill requests add one
  // row each, which makes the 16 values the map above holds.
  std::vector<OutputTypeRow> rows = outputTypeRows("Detail", true, true);
  for (const char* single : {"Labels", "Form Fill"}) {
    // The request type is "Form Fill", but the value of its single row is "Form", and that value
    // is what the map is keyed by.
    const std::vector<OutputTypeRow> one = outputTypeRows(single, true, true);
    ASSERT_EQ(one.size(), 1u) << single;
    rows.push_back(one.front());
  }
  const fs::path pictures = fs::path(KV_SOURCE_DIR) / "data" / "files";
  for (const OutputTypeRow& row : rows) {
    SCOPED_TRACE(row.value);
    // A row added to the type list without an entry in the map stops here, before at() would
    // throw.
    ASSERT_TRUE(keys.count(row.value));
    const std::string key = keys.at(row.value);
    EXPECT_EQ(outputPanelKey(row.value), key);
    if (!key.empty()) {
      EXPECT_EQ(outputPanelClass(key), "cntOpt" + key + "_rdf");
    }
    EXPECT_EQ(row.picture, GetOutPicture(row.value));
    // A row may have no picture; then there is no file to look for, and cutting the folder off an
    // empty text would throw.
    if (row.picture.empty()) continue;
    // Shipped with the installation, found in any letter case.
    std::string file = row.picture.substr(std::string("BMPS\\").size());
    bool found = false;
    // The folder is read entry by entry and both names are upper-cased, because asking for the
    // path directly would fail on a file system that tells letter cases apart.
    for (const auto& e : fs::directory_iterator(pictures / "BMPS"))
      found = found || rt::chars::upper(e.path().filename().string()) == rt::chars::upper(file);
    EXPECT_TRUE(found) << file;
  }
}

// The request type decides between a single fixed row and the long list; the two switches only add
// rows to the long list.
TEST(OutputTypes, TheListOfEachKindOfRequest) {
  const auto captions = [](const std::vector<OutputTypeRow>& rows) {
    std::vector<std::string> out;
    for (const OutputTypeRow& r : rows) out.push_back(r.caption);
    return out;
  };
  // The long list with both switches off, 12 rows. The order counts as well as the captions, since
  // whole vectors are compared.
  const std::vector<std::string> plain = {"Report-Columns",
                                          "Report-Form",
                                          "Report-Master/Detail w/ Group Headings",
                                          "Report-Master/Detail w/ Page Headings",
                                          "Excel Data Only",
                                          "Excel Chart",
                                          "Excel Pivot Table",
                                          "Data Browser",
                                          "Text File",
                                          "Spreadsheet (non Excel)",
                                          "DBF Table",
                                          "XML File"};
  EXPECT_EQ(captions(outputTypeRows("Labels", true, true)), std::vector<std::string>{"Labels"});
  EXPECT_EQ(captions(outputTypeRows("Form Fill", true, true)), std::vector<std::string>{"Form"});
  EXPECT_EQ(captions(outputTypeRows("Detail", false, false)), plain);
  std::vector<std::string> all = plain;
  // "Chart" goes in at index 7, between "Excel Pivot Table" and "Data Browser", and "Data
  // File-Other" goes to the end: 12 + 2 = 14 rows.
  all.insert(all.begin() + 7, "Chart");
  all.push_back("Data File-Other");
  EXPECT_EQ(captions(outputTypeRows("Cross-Tab", true, true)), all);
  EXPECT_EQ(all.size(), 14u);
}

// The width decides the arrangement: 4 + 342 + 246 + 5 = 597 still fits side by side, and one
// pixel less stacks the frames. Rectangles read as left, top, width and height. In the wide case
// the options frame ends at 34 + 106 = 140, and the side frames start at 147 and end at 239 in a
// tab 240 high; the send-to frame starts at 307, 5 pixels after the layout frame ends at 302.
TEST(OutputTypes, TheFramesStackWhenTheTabIsTooNarrowForBothSidePanels) {
  // 4 + 342 + 246 + 5 pixels hold both side panels side by side.
  const OutputArrangement wide = arrangeOutputTab(597, 240, 4, 34, 4, 342, 246, 90);
  EXPECT_FALSE(wide.stacked);
  EXPECT_EQ(wide.options, (WindowRect{4, 34, 591, 106}));
  EXPECT_EQ(wide.layout, (WindowRect{4, 147, 298, 92}));
  EXPECT_EQ(wide.sendTo, (WindowRect{307, 147, 288, 92}));
  EXPECT_EQ(wide.sendToPanel, (WindowRect{309, 148, 284, 90}));

  // Stacked, the frames run from top to bottom as options (34 to 102), layout (108 to 200) and
  // send-to (206 to 298), 6 pixels apart. The side frames keep their height of 92, so the options
  // frame gets what is left of the 300.
  const OutputArrangement narrow = arrangeOutputTab(596, 300, 4, 34, 4, 342, 246, 90);
  EXPECT_TRUE(narrow.stacked);
  EXPECT_EQ(narrow.sendTo, (WindowRect{4, 206, 590, 92}));
  EXPECT_EQ(narrow.layout, (WindowRect{4, 108, 586, 92}));
  EXPECT_EQ(narrow.options, (WindowRect{4, 34, 590, 68}));
  // While a side panel is missing the tab keeps more room for it.
  EXPECT_TRUE(arrangeOutputTab(600, 300, 4, 34, 4, kSendToMissingWidth, kLayoutMissingWidth, 90).stacked);
}

// Side panels that count their requeries; an option panel that fails.
inline int& sideRequeries() {
  // One counter for the whole test program, returned by reference so that a test can reset it. It
  // keeps its value from test to test, so set it to 0 or compare differences.
  static int n = 0;
  return n;
}
// Stands in for the send-to panel and the layout panel alike. Both add to the same counter, so one
// requery of the pair counts as 2.
class CountingSide : public ui::cntobjcontainer {
 public:
  void Requery(rt::ObjectRef) override { ++sideRequeries(); }
};
// Fails at both points where the tab depends on an option panel: when the panel loads the request
// and when it is asked for the type to store.
class FailingText : public cntoptlist {
 public:
  void Requery(rt::ObjectRef) override { throw rt::Error::withMessage(1098, "The format table is damaged"); }
  // Changes the request first and throws afterwards, so that a failure can leave a half-made
  // change behind; the test that uses this class expects the old destination to stand all the
  // same.
  std::string GetOutputType(const std::string&) override {
    oRequestTouched();
    throw rt::Error::withMessage(1098, "No format chosen");
  }
  void oRequestTouched() {
    // Without a request the cast gives null and nothing is written, so the throw that follows is
    // still the error the test sees.
    if (auto r = std::dynamic_pointer_cast<model::orequest>(oRequest)) r->set("SendTo", Value::text("File"));
  }
};

// Drives a tab directly, without a design window around it. The usual course is request(), load(),
// then pick() or a click on the panel, and out() to read what the tab wrote into the request;
// redraws are counted by the host.
class OutputTabTest : public EditorTest {
 protected:
  // The host is set before the first load, so the redraws a later choice asks for are counted from
  // the start.
  OutputTabTest() { tab.setHost(&window); }

  // The request SALES with these output values.
  std::shared_ptr<model::orequest> request(const char* type, const char* sendTo = "Screen", const char* after = "",
                                           const char* requestType = "Detail") {
    // The values go into the request's table row under their field names, so the tab meets them as
    // stored values, not as choices made through its own controls.
    return sales([&](Row& row) {
      put(row, "out_type", text(type));
      put(row, "out_sendto", text(sendTo));
      put(row, "out_aftout", text(after));
      put(row, "rq_reqtype", text(requestType));
    });
  }
  // Reads the request last handed to load(), or assigned to loaded by the test itself; before that
  // the pointer is null. Trailing blanks are cut so that a padded value equals the plain text.
  std::string out(const char* property) const { return model::trimmedRight(loaded->text(property)); }
  void load(const std::shared_ptr<model::orequest>& r) {
    // Kept here as well as in the tab: both hold the same object, so out() sees the tab's changes
    // at once.
    loaded = r;
    tab.Requery(r);
  }
  // Picks the row of the list with this caption, as the user does.
  void pick(const std::string& caption) {
    // findText gives -1 for a caption not in the list. The ASSERT below then leaves only this
    // helper, not the calling test, whose own checks go on to fail.
    const int row = tab.cboType->findText(QString::fromStdString(caption));
    ASSERT_GE(row, 0) << caption;
    tab.cboType->setCurrentIndex(row);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand. It also lets a test pick the row already shown, where the index doesn't
    // change.
    emit tab.cboType->activated(row);
  }
  std::string shownCaption() const { return tab.cboType->currentText().toStdString(); }
  template <class T>
  T* panel() const {
    // Null when no option panel is shown or it is of another class. Ask again after a load or a
    // pick: the tab may have put a different panel in place of the one held.
    return dynamic_cast<T*>(tab.grdOpts());
  }
  // A running total for the current runtime, so tests note it first and compare the difference.
  int reported() { return rt::current().get<shell::ErrorsReported>().count; }

  // Declared before the tab so that it is destroyed after it: the tab holds a pointer to this
  // host.
  CountingHost window;
  cntoutputoptions tab;
  std::shared_ptr<model::orequest> loaded;
};

TEST_F(OutputTabTest, MadeByNameTheTabStartsEmpty) {
  std::unique_ptr<cntoutputoptions> made = ui::newobjAs<cntoutputoptions>("cntoutputoptions_rdf", "vxui");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->cboType->count(), 0);
  EXPECT_EQ(made->grdOpts(), nullptr);
  EXPECT_EQ(made->OptSend(), nullptr);
  made->Requery(nullptr);
  EXPECT_EQ(made->cboType->count(), 0) << "nothing without a request";
}

// The setting and the preference are in place before the load, which fills the list. Together they
// bring the two extra rows, 12 + 2 = 14.
TEST_F(OutputTabTest, TheListFollowsTheProgramAndSetSettings) {
  shell::setSetting("pg_gengraph", text("grapher"), false);
  auto preference = std::make_shared<model::opreference>();
  preference->setProperty("ShowCustomOutput", Value::logical(true));
  app->addProperty("Preference", Value::object(preference));
  load(request("Report-Columns"));
  ASSERT_EQ(tab.cboType->count(), 14);
  EXPECT_EQ(tab.cboType->itemText(7).toStdString(), "Chart");
  auto* model = dynamic_cast<QStandardItemModel*>(tab.cboType->model());
  ASSERT_NE(model, nullptr);
  // The list's model has a second column beside the caption, holding the row's value: the row
  // captioned "Data File-Other" has the value "Other" there.
  EXPECT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->item(13, 1)->text().toStdString(), "Other");

  // "Data File-Other" has no panel: the error names the stored type, and the shown panel stays.
  QWidget* before = tab.grdOpts();
  const int errors = reported();
  pick("Data File-Other");
  EXPECT_EQ(reported(), errors + 1);
  EXPECT_NE(shell::textSetting("err_text").find("(Report-Columns is Not Supported)"), std::string::npos);
  // The same pointer as before the pick, so the old panel was not merely replaced by another of
  // its class.
  EXPECT_EQ(tab.grdOpts(), before);
  EXPECT_EQ(out("OutputType"), "Report-Columns");
}

// A destination is carried over or replaced depending on the new type. Printer survives the change
// from Report-Columns to Report-Form, but File turns into Screen for a report or the browser, and
// Screen turns into File for types that write a file. The last case shows that a load alone
// settles it too: a stored Browse with File becomes Screen.
TEST_F(OutputTabTest, TheDestinationEachChoiceSettlesOn) {
  const struct Case {
    const char* type;
    const char* sendTo;
    const char* picked;  // nullptr: only loaded
    const char* storedType;
    const char* storedSendTo;
  } cases[] = {
      {"Report-Columns", "Printer", nullptr, "Report-Columns", "Printer"},
      {"Report-Columns", "Printer", "Report-Form", "Report-Form", "Printer"},
      {"Spreadsheet-Excel (XLS) -- File Only", "File", "Report-Columns", "Report-Columns", "Screen"},
      {"Report-Columns", "File", "Data Browser", "Browse", "Screen"},
      {"Report-Columns", "Screen", "Text File", "ASCII-Std. Delimited", "File"},
      {"Report-Columns", "Screen", "DBF Table", "Data-DBF/Current", "File"},
      {"Report-Columns", "Screen", "XML File", "XML-No Stylesheet", "File"},
      {"Report-Columns", "Screen", "Excel Pivot Table", "Spreadsheet-XLS-Pivot Table", "File"},
      {"Browse", "File", nullptr, "Browse", "Screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.picked ? c.picked : "loaded"));
    load(request(c.type, c.sendTo));
    // Read after the load, so that only the redraw caused by the pick is counted.
    const int redraws = window.redraws;
    if (c.picked) {
      pick(c.picked);
      EXPECT_EQ(window.redraws, redraws + 1);
      EXPECT_EQ(shownCaption(), c.picked);
    }
    EXPECT_EQ(out("OutputType"), c.storedType);
    EXPECT_EQ(out("SendTo"), c.storedSendTo);
  }
}

// Loading must not rewrite a type just because the panel has no exact row for it. Type and
// destination settle separately: "Spreadsheet-Lotus (WK1)" keeps its type while "File..." becomes
// "File", and "Label" becomes "Labels" while "File..." stays.
TEST_F(OutputTabTest, AStoredTypeThePanelWouldLoseIsKeptUntilTheUserChooses) {
  const struct Case {
    const char* type;
    const char* requestType;
    const char* shown;  // "" for no row
    const char* panel;  // the option panel's class, "" for none
    const char* storedType;
    const char* storedSendTo;
  } cases[] = {
      {"Mail Merge-Microsoft Word", "Detail", "Text File", "cntopttext", "Mail Merge-Microsoft Word", "File..."},
      {"Data-Array", "Detail", "DBF Table", "cntoptdata", "Data-Array", "File..."},
      {"Other", "Detail", "DBF Table", "cntoptdata", "Other", "File..."},
      {"ascii-sdf", "Detail", "Text File", "cntopttext", "ascii-sdf", "File..."},
      {"Spreadsheet-Lotus (WK1)", "Detail", "Spreadsheet (non Excel)", "cntoptspreadsheet", "Spreadsheet-Lotus (WK1)", "File"},
      {"Report-Master/Detail", "Detail", "", "cntoptreport", "Report-Master/Detail", "File..."},
      {"A site's own", "Detail", "", "", "A site's own", "File..."},
      // The settled forms of older types are stored at once.
      {"XML", "Detail", "XML File", "cntoptxml", "XML-No Stylesheet", "File"},
      {"Label", "Labels", "Labels", "cntoptlabels", "Labels", "File..."},
      {"ASCII-Tab Delimited", "Detail", "Text File", "cntopttext", "ASCII-Tab Delimited", "File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A new tab for every case, so that no panel or list row left by the case before can pass for
    // this one's.
    cntoutputoptions fresh;
    loaded = request(c.type, "File...", "", c.requestType);
    fresh.Requery(loaded);
    EXPECT_EQ(fresh.cboType->currentText().toStdString(), c.shown);
    // Qt's class name includes the namespace, hence the prefix in the comparison below; a tab
    // without a panel gives the empty text.
    const std::string made = fresh.grdOpts() ? fresh.grdOpts()->metaObject()->className() : "";
    EXPECT_EQ(made, *c.panel ? "workbench::" + std::string(c.panel) : "") << "the panel of the type's key";
    EXPECT_EQ(out("OutputType"), c.storedType);
    EXPECT_EQ(out("SendTo"), c.storedSendTo);
    // A second load (the other frame, or a redraw) keeps it too.
    fresh.Requery(loaded);
    EXPECT_EQ(out("OutputType"), c.storedType);
  }
  // Picking the row shown is the user's choice: the panel's type is stored.
  load(request("Mail Merge-Microsoft Word", "File..."));
  // The row is current already, so only the activated signal tells the tab that this is a choice
  // and not a load.
  pick("Text File");
  EXPECT_EQ(out("OutputType"), "ASCII-Std. Delimited");
  EXPECT_EQ(out("SendTo"), "File");
}

// Only the extension gives way; folder and base name stay, so "out/sales.csv" becomes
// "out/sales.DBF", and "SALES", which has none, becomes "SALES.XML". The renaming depends on a
// choice that ends at the File destination, not on the stored name being wrong for its type.
TEST_F(OutputTabTest, AFileNamedForTheFileDestinationFollowsTheTypeChosen) {
  const struct Case {
    const char* type;
    const char* sendTo;
    const char* file;
    const char* picked;  // nullptr: only loaded
    const char* stored;
  } cases[] = {
      // The name of a PDF report does not carry over to the spreadsheet the request now writes.
      {"Report-Columns", "PDF", "SALES.PDF", "Excel Data Only", "SALES.xlsx"},
      {"ASCII-Std. Delimited", "File", "out/sales.csv", "DBF Table", "out/sales.DBF"},
      {"Data-DBF/Current", "File", "SALES", "XML File", "SALES.XML"},
      {"Data-DBF/Current", "File", "SALES.dbf", "Excel Pivot Table", "SALES.xlsx"},
      // A name that already carries the type's extension, in any case, stays as the user wrote it; a
      // workbook is written as XLSX, so the older ".xls" gives way.
      {"Spreadsheet-XLS-Pivot Table", "File", "sales.XLSX", "Excel Data Only", "sales.XLSX"},
      {"Spreadsheet-XLS-Pivot Table", "File", "sales.xls", "Excel Data Only", "sales.xlsx"},
      // A report goes back to the screen: its file name is not the File destination's.
      {"Spreadsheet-Excel (XLS) -- File Only", "File", "SALES.XLS", "Report-Columns", "SALES.XLS"},
      // Opening a request never renames its stored file.
      {"ASCII-Std. Delimited", "File", "sales.dat", nullptr, "sales.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.picked ? c.picked : "loaded"));
    load(sales([&](Row& row) {
      put(row, "out_type", text(c.type));
      put(row, "out_sendto", text(c.sendTo));
      put(row, "out_file", text(c.file));
    }));
    if (c.picked) pick(c.picked);
    EXPECT_EQ(out("OutputFile"), c.stored);
  }

  // A format of the text panel with another extension renames the file too.
  load(sales([&](Row& row) {
    put(row, "out_type", text("ASCII-Std. Delimited"));
    put(row, "out_sendto", text("File"));
    put(row, "out_file", text("sales.csv"));
  }));
  auto* formats = panel<cntopttext>();
  ASSERT_NE(formats, nullptr);
  // Unlike the combo box's activated, a list's selection signals also come from a change made in
  // code, so nothing is emitted by hand. If the caption were missing, value(0) would give null and
  // no row would be current.
  formats->lstFormats->setCurrentItem(formats->lstFormats->findItems("SDF", Qt::MatchExactly).value(0));
  EXPECT_EQ(out("OutputType"), "ASCII-SDF");
  EXPECT_EQ(out("OutputFile"), "sales.SDF");
}

TEST_F(OutputTabTest, TheTextPanelsFormatsSamplesAndViewBox) {
  const std::string view(shell::kViewOutputAction);
  load(request("ASCII-Std. Delimited", "File", view.c_str()));
  // From here on this name hides the helper text() that makes values, so request values in this
  // test go through request().
  auto* text = panel<cntopttext>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->chkView->isChecked());
  EXPECT_TRUE(text->chkView->isEnabled());
  EXPECT_EQ(out("RunAfterOutput"), view);
  // The order matters: the request is loaded as comma delimited, so that format comes last.
  // Selecting the row already current would signal no change, and the count of one redraw per
  // format would fail.
  const struct Format {
    const char* caption;
    const char* type;
    const char* ext;
    const char* sample;
  } formats[] = {
      {"Tab Delimited", "ASCII-Tab Delimited", "TXT", "Ford\tMustang\t500\t5/1/2004"},
      {"SDF", "ASCII-SDF", "SDF", "Ford      Mustang     5005/1/2004"},
      {"Custom Text File", "ASCII-Custom Delimited", "TXT", ""},
      {"Comma Delimited", "ASCII-Std. Delimited", "CSV", "'Ford','Mustang',500,'5/1/2004'"},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.caption);
    const int redraws = window.redraws;
    text->lstFormats->setCurrentItem(text->lstFormats->findItems(f.caption, Qt::MatchExactly).value(0));
    EXPECT_EQ(out("OutputType"), f.type);
    EXPECT_EQ(text->cFileExt, f.ext) << "the send-to panel names a new file with it";
    // The sample shows the layout of the format: in the SDF line the fields have fixed widths and
    // no separator, so 500 runs straight into the date. The custom format has no sample, and the
    // box must be emptied of the previous one.
    EXPECT_EQ(text->txtSample->toPlainText().toStdString(), f.sample);
    EXPECT_EQ(window.redraws, redraws + 1);
    EXPECT_EQ(out("RunAfterOutput"), view);
  }
  // Clearing the box removes the view text at once; ticking it again puts it back.
  text->chkView->setChecked(false);
  EXPECT_EQ(out("RunAfterOutput"), "");
  text->chkView->setChecked(true);
  EXPECT_EQ(out("RunAfterOutput"), view);

  // Any other after-output program disables the box, and no change of format touches it.
  for (const char* other : {"DO notify WITH m.lctmpOutfile", "=FNVIEWOUTPUT(m.lctmpOutfile) AND .F."}) {
    SCOPED_TRACE(other);
    load(request("ASCII-SDF", "File", other));
    // Fetched again, since the load may have replaced the panel the pointer stood for.
    text = panel<cntopttext>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->chkView->isEnabled());
    EXPECT_FALSE(text->chkView->isChecked());
    text->lstFormats->setCurrentRow(0);
    EXPECT_EQ(out("RunAfterOutput"), other);
  }
}

// The current row of each list comes from the stored type, and choosing a row writes that row's
// type straight back: "Data-DBF/Older(dB4)" opens on row 1, and row 2 stores "Data-Cursor".
TEST_F(OutputTabTest, TheDataAndXmlPanelsStoreTheirRows) {
  load(request("Data-DBF/Older(dB4)", "File"));
  auto* data = panel<cntoptdata>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->lstFormat->currentRow(), 1);
  EXPECT_EQ(data->cFileExt, "DBF");
  EXPECT_EQ(data->lstFormat->item(0)->text().toStdString(), "Kelvane DBF File");
  data->lstFormat->setCurrentRow(2);
  EXPECT_EQ(out("OutputType"), "Data-Cursor");
  data->lstFormat->setCurrentRow(0);
  EXPECT_EQ(out("OutputType"), "Data-DBF/Current");
  // The box stores nothing.
  data->chkSave->setChecked(true);
  EXPECT_EQ(out("OutputType"), "Data-DBF/Current");

  load(request("XML-Custom Stylesheet", "Screen"));
  auto* xml = panel<cntoptxml>();
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->lstFormat->currentItem()->text().toStdString(), "Custom Stylesheet");
  // Loaded with Screen: an XML request settles on File without any choice by the user, while its
  // stylesheet type stays.
  EXPECT_EQ(out("SendTo"), "File");
  xml->lstFormat->setCurrentRow(3);
  EXPECT_EQ(out("OutputType"), "XML-Formatted Stylesheet");
}

TEST_F(OutputTabTest, AFailingPanelIsToldOnceAndTheSidePanelsStillFollow) {
  // The classes are replaced before the first load. That is early enough although the tab already
  // exists, because it has no panels until it is given a request.
  Replaced text("cntopttext", "vxworkbench", makes<FailingText>("cntopttext"));
  Replaced sendTo("cntoptsendto", "vxworkbench", makes<CountingSide>("cntoptsendto"));
  Replaced layout("cntoptlayout", "vxworkbench", makes<CountingSide>("cntoptlayout"));
  sideRequeries() = 0;
  const int errors = reported();
  load(request("Report-Columns", "Screen"));
  EXPECT_EQ(reported(), errors);
  // How often a load requeries the side panels is left open; only the difference after the pick is
  // exact.
  EXPECT_GT(sideRequeries(), 0);
  const int sides = sideRequeries();
  pick("Text File");
  // FailingText throws twice on this path, once from Requery and once from GetOutputType. A third
  // report would mean the tab asked the failing panel again.
  EXPECT_EQ(reported(), errors + 2) << "the panel's load and its type, each once";
  EXPECT_EQ(sideRequeries(), sides + 2) << "the send-to and layout panels follow the change";
  EXPECT_EQ(out("OutputType"), "Report-Columns") << "a type the panel failed to give is not stored";
  // The failing panel sets the destination to File before it throws, so Screen here means that no
  // part of the abandoned change is left in the request.
  EXPECT_EQ(out("SendTo"), "Screen");
}

// XML with Screen is chosen because a load without the lock would change both, to "XML-No
// Stylesheet" and "File". Any write that slips past the lock therefore shows in the request or in
// the row.
TEST_F(OutputTabTest, UnderAnotherUsersLockNothingChangesAndASaveKeepsTheRow) {
  auto r = sales([](Row& row) {
    put(row, "rq_user", text("BOB"));
    put(row, "rq_lockout", model::testing::flag(true));
    put(row, "out_type", text("XML"));
    put(row, "out_sendto", text("Screen"));
  });
  // Reads the fields from the table row itself, untrimmed, so the comparison after the save covers
  // what is stored and not just what the request object holds.
  const auto columns = [this] {
    std::map<std::string, std::string> values;
    rt::WorkArea& area = rt::session().byAlias(model::kRequestAlias);
    for (const char* field : {"out_type", "out_sendto", "out_aftout", "out_file"}) values[field] = area.get(field).asString();
    return values;
  };
  const auto before = columns();
  ASSERT_NE(open(r), nullptr);
  auto* tabs = dynamic_cast<cntreqtabs*>(&set->Form1()->Tabs());
  ASSERT_NE(tabs, nullptr);
  // Tab indexes count from 0 and Interface() from 1: index 4 and Interface(5) are the same Output
  // page. Going there makes the tab load the request, which is when a write could happen.
  tabs->setCurrentIndex(4);
  auto* output = dynamic_cast<cntoutputoptions*>(tabs->Interface(5));
  ASSERT_NE(output, nullptr);
  // Without an option panel the loop below would have fewer controls to check and could pass too
  // easily.
  ASSERT_NE(output->grdOpts(), nullptr);
  for (QWidget* w : output->findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w)) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  }
  EXPECT_EQ(model::trimmedRight(r->text("OutputType")), "XML");
  tabs->setCurrentIndex(0);
  ASSERT_TRUE(design().logic().Save());
  EXPECT_EQ(columns(), before);
}

TEST_F(OutputTabTest, TheBundledMailMergeRequestKeepsItsOutputThroughASave) {
  // BUYER MERGE as the installation ships it.
  const uint32_t at = useBundledRequests(dir.path(), "BUYER MERGE");
  // A record number, where 0 means the request was not found. It is kept to find the row again
  // after the save.
  ASSERT_NE(at, 0u);
  rt::WorkArea& area = *rt::session().find(model::kRequestAlias);
  const std::string type = model::trimmedRight(area.get("out_type").asString());
  const std::string sendTo = model::trimmedRight(area.get("out_sendto").asString());
  // The test is worth something only with a type the text panel can't give back, so it stops if
  // the installation's request no longer has this one.
  ASSERT_EQ(type, "Mail Merge-Microsoft Word");
  setting("RequestWorkBenchState", "Show");
  // Qualified because the fixture's own load(), which takes a request, hides the one of the base
  // class.
  auto r = EditorTest::load();
  ASSERT_NE(open(r), nullptr);
  auto* tabs = dynamic_cast<cntreqtabs*>(&set->Form1()->Tabs());
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(4);
  tabs->setCurrentIndex(0);
  ASSERT_TRUE(design().logic().Save());
  // The save may leave the table on another record, so the row is sought again before its fields
  // are read.
  area.goTo(at);
  EXPECT_EQ(model::trimmedRight(area.get("out_type").asString()), type);
  EXPECT_EQ(model::trimmedRight(area.get("out_sendto").asString()), sendTo);

  // Picking "Text File" is the user's choice.
  auto* output = dynamic_cast<cntoutputoptions*>(tabs->Interface(5));
  ASSERT_NE(output, nullptr);
  // The same steps as pick(), written out because this is the design window's Output tab and not
  // the fixture's own.
  const int row = output->cboType->findText("Text File");
  output->cboType->setCurrentIndex(row);
  emit output->cboType->activated(row);
  EXPECT_EQ(model::trimmedRight(r->text("OutputType")), "ASCII-Std. Delimited");
  EXPECT_EQ(model::trimmedRight(r->text("SendTo")), "File");
}

TEST_F(OutputTabTest, TheTabOfATextRequest) {
  // The installation's pictures in the working folder.
  const fs::path bmps = fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS";
  // Copied before the load, because the rows get their pictures when the list is filled.
  fs::copy(bmps, dir.file("BMPS"), fs::copy_options::recursive);
  tab.resize(760, 250);
  load(request("ASCII-Tab Delimited", "File", std::string(shell::kViewOutputAction).c_str()));
  EXPECT_EQ(shownCaption(), "Text File");
  EXPECT_FALSE(tab.cboType->itemIcon(0).isNull()) << "each row's picture";
  ASSERT_NE(tab.OptSend(), nullptr);
  ASSERT_NE(tab.OptLayout(), nullptr);
  EXPECT_FALSE(tab.OptSend()->geometry().intersects(tab.OptLayout()->geometry()));
  EXPECT_TRUE(tab.shpOptions->geometry().contains(tab.grdOpts()->geometry()));
  ui::testing::shoot(tab, "workbench-output");
}

// Columns added on the Data Items tab after the Output tab was loaded: activated again, the report panel's
// chart lists offer them.
TEST_F(OutputTabTest, ActivatedAgainTheTabsChartListsOfferTheColumnsAddedMeanwhile) {
  load(request("Report-Columns"));
  auto* report = panel<cntoptreport>();
  ASSERT_NE(report, nullptr);
  EXPECT_LT(report->cboChartField->findText("Region"), 0);
  // Added to the request directly, so the tab hears nothing of it until it is activated again.
  ASSERT_TRUE(loaded->columns()->additem("Region"));
  const int redraws = window.redraws;
  tab.pageActivated();
  // ASSERT, because the next line uses the old pointer, which is good only if the panel was not
  // replaced.
  ASSERT_EQ(panel<cntoptreport>(), report) << "the same panel, loaded again";
  EXPECT_GE(report->cboChartField->findText("Region"), 0);
  EXPECT_EQ(window.redraws, redraws) << "no change to show";
}

TEST_F(OutputTabTest, TheTabOfAChartRequest) {
  const fs::path bmps = fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS";
  fs::copy(bmps, dir.file("BMPS"), fs::copy_options::recursive);
  // Set before the load, like the pictures, so that the chart panel finds it when it is made.
  shell::setSetting("vx_excel", Value::logical(true), false);
  tab.resize(760, 330);
  load(request("Graph-Excel Chart -- 3D Column", "File"));
  auto* chart = panel<cntoptchart>();
  ASSERT_NE(chart, nullptr) << "the chart types have the chart panel";
  EXPECT_EQ(shownCaption(), "Excel Chart");
  EXPECT_TRUE(chart->chk3D->isChecked());
  // The part after " -- " names the chart: it ticks the 3D box, the list still shows plain "Excel
  // Chart", and the load leaves the stored text whole.
  EXPECT_EQ(out("OutputType"), "Graph-Excel Chart -- 3D Column");
  EXPECT_FALSE(chart->cboChart->item(0)->icon().isNull()) << "each spreadsheet chart's picture";
  EXPECT_TRUE(tab.shpOptions->geometry().contains(chart->geometry()));
  ui::testing::shoot(tab, "workbench-chart");
  // A report turned into a chart: the first chart, to a file, without a trend line from the start.
  load(request("Report-Columns", "Screen"));
  pick("Excel Chart");
  // Fetched again: the report loaded in between had its own panel, so the earlier chart pointer no
  // longer counts.
  chart = panel<cntoptchart>();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(out("OutputType"), "Graph-Excel Chart -- Pie");
  EXPECT_EQ(out("SendTo"), "File");
  EXPECT_EQ(chart->cboTrend->currentText().toStdString(), "Not Available");
}

}  // namespace
}  // namespace workbench
