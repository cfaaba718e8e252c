// The main road as a person walks it, with what it stores and makes read back by other programs
// (python3 with dbfread, SQLite) and compared with the sample tables' own figures.
#include <algorithm>

#include "guitest.h"

namespace guitest {
namespace {

class MainRoad : public GuiTest {
 protected:
  // Picks the row of the list NAME of W that reads TEXT (or begins with TEXT and a blank, as the Data
  // Items list's rows with their widths do), paging down to it.
  bool chooseRow(Window w, const std::string& name, const std::string& text) {
    auto match = [&](const Widget& g) {
      return g.kind == "item" && g.name == name && (g.label() == text || g.label().rfind(text + " ", 0) == 0);
    };
    click(named(w, name));
    key("Home");
    for (int i = 0; i < 40; ++i) {
      if (auto g = findWidget(w, match, 1)) {
        click(*g);
        return true;
      }
      key("Next");
    }
    return false;
  }

  // The rows of the open drop-down list: a popup, a window of the program the window manager does not
  // manage.
  std::vector<Widget> popupRows() {
    std::vector<Widget> out;
    std::vector<Window> managed = windows();
    for (const Widget& g : widgets())
      if (g.kind == "item" && std::find(managed.begin(), managed.end(), g.window) == managed.end()) out.push_back(g);
    return out;
  }

  // Picks TEXT from the combo box NAME of W: its list opens on a click and pages down to the entry.
  bool pick(Window w, const std::string& name, const std::string& text) {
    click(named(w, name));
    if (!waitFor([&] { return !popupRows().empty(); })) return false;
    key("Home");
    for (int i = 0; i < 40; ++i) {
      for (const Widget& g : popupRows())
        if (g.label() == text) {
          click(g);
          return waitFor([&] { return popupRows().empty(); });
        }
      key("Next");
    }
    return false;
  }

  // Types TEXT into the text box NAME of W over what it holds. The click goes to the box's left edge:
  // the buttons of a filter line lie over the rest of its value box.
  void fill(Window w, const std::string& name, const std::string& text) {
    Widget box = named(w, name);
    clickAt({box.rect.x + 2, box.rect.centre().y});
    key("ctrl+a");
    type(text);
  }

  // Brings W up and clicks its tab LABEL until the widget NAME of that tab shows (a click that comes while
  // the window manager still raises W lands on the window under it).
  bool openTab(Window w, const std::string& label, const std::string& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!activate(w)) {
        ADD_FAILURE() << "\"" << title(w) << "\" does not come up (active: \"" << title(activeWindow()) << "\")";
        return false;
      }
      click(widget(w, label, "tab"));
      if (findWidget(w, [&](const Widget& g) { return g.name == name || g.kind == name; }, 50)) return true;
    }
    return false;
  }

  // New > Detail: the Workbench with Make, Model, Sale Date and Sale Amount added on its Data Items tab
  // and the filter "Sale Amount Is More Than LIMIT" on its Filter tab.
  Window newDetailWithFilter(const std::string& limit) {
    if (!chooseNewRequest("Detail")) return 0;
    Window workbench = windowMatching("^Workbench for new Detail request");
    // The design preview opens with it and takes the keyboard when it comes.
    if (!workbench || !windowMatching("^Design Preview for Detail request")) return 0;
    if (!openTab(workbench, "Select Data Items", "List1")) {
      ADD_FAILURE() << "the Workbench's Data Items tab does not open";
      return 0;
    }
    for (const std::string item : {"Make", "Model", "Sale Date", "Sale Amount"}) {
      SCOPED_TRACE(item);
      // The Workbench goes under the design preview when the preview changes: it is brought up each time.
      if (!activate(workbench) || !chooseRow(workbench, "List1", item)) return 0;
      const std::string count = named(workbench, "lblItemsSel").text;
      click(named(workbench, "cmdAdd"));
      // The item is added, or the page is too narrow for it and the program asks what to do.
      Window wide = 0;
      if (!waitFor([&] {
            wide = findWindow("Page Width Exceeded", 1);
            auto c = findWidget(workbench, [](const Widget& g) { return g.name == "lblItemsSel"; }, 1);
            return wide || (c && c->text != count);
          }))
        return 0;
      if (wide) {
        click(widget(wide, "OK", "QPushButton"));
        if (!waitGone(wide)) return 0;
      }
    }
    if (!openTab(workbench, "Filter Results", "workbench::cntfilteredit")) return 0;
    click(named(workbench, "cmdAdd"));
    if (!pick(workbench, "cboItem", "Sale Amount") || !pick(workbench, "cboRel", "More Than")) return 0;
    fill(workbench, "txtValue", limit);
    click(named(workbench, "cmdAccept"));
    return workbench;
  }

  // Save As from the design preview under NAME with TITLE.
  bool saveAs(const std::string& name, const std::string& title) {
    Window preview = windowMatching("^Design Preview");
    if (!preview || !activate(preview)) return false;
    std::vector<Window> before = windows();
    click(widget(preview, "Save As...", "QPushButton"));
    Window save = newWindow(before);
    if (!save) return false;
    std::vector<Widget> boxes;
    for (const Widget& g : widgets(save))
      if (g.base == "QLineEdit") boxes.push_back(g);
    if (boxes.size() < 2) return false;
    click(boxes[0]);
    key("ctrl+a");
    type(name);
    click(boxes[1]);
    key("ctrl+a");
    type(title);
    // Both boxes hold what was typed before OK.
    auto holds = [&](size_t i, const std::string& text) {
      return findWidget(save, [&](const Widget& g) { return g.base == "QLineEdit" && g.rect.y == boxes[i].rect.y && g.text == text; }, 1).has_value();
    };
    EXPECT_TRUE(waitFor([&] { return holds(0, name) && holds(1, title); })) << "Save As does not hold what was typed";
    shot("save-as");
    click(widget(save, "OK", "QPushButton"));
    return waitGone(save);
  }

  // The stored request NAME as python3 with dbfread reads it from the copy's request table: its title, then
  // the rows of its saved data-item and filter values, one a line, blanks trimmed ("C 0 -1 -1 28:Make").
  std::string storedRequest(const std::string& name) {
    if (!kvtest::requirePythonModule("dbfread")) return {};
    kvtest::ProgramRun r = kvtest::runPythonCode(
        "import sys, dbfread\n"
        "for row in dbfread.DBF(sys.argv[1] + '/DBFS/VXREQMAS.DBF', char_decode_errors='replace'):\n"
        "    if row['RQ_NAME'].strip() == sys.argv[2]:\n"
        "        print('title:' + row['RQ_DESC'].strip())\n"
        "        for memo in ('RQ_FLDVARS', 'RQ_FLTVARS'):\n"
        "            for line in str(row[memo] or '').split('\\n'): print(line.rstrip())\n",
        {home(), name});
    EXPECT_TRUE(r.ok()) << r.output;
    return r.output;
  }
};

// Log on: the "User Login" window takes the user id and the password from the keyboard, goes on OK, and the
// request manager comes up for that user on the installation's report set.
TEST_F(MainRoad, LogOnThroughTheUserLoginWindowOpensTheRequestManagerForTheUser) {
  ASSERT_TRUE(start());
  Window login = window("User Login");
  ASSERT_NE(login, 0u);
  // Its user id box has the keyboard.
  ASSERT_TRUE(activate(login));
  EXPECT_TRUE(findWidget(login, [](const Widget& w) { return w.name == "txtUserid" && w.focus; }))
      << "the user id box does not have the keyboard";
  ASSERT_TRUE(logOn());
  Window manager = windowMatching("^Request Manager");
  ASSERT_NE(manager, 0u);
  EXPECT_EQ(named(manager, "Panel2").label(), "User: ADMIN");
  EXPECT_EQ(named(manager, "Panel3").label(), "Report Set: Car Broker");
  expectHealthy("after the logon");
}

// New > Detail with four data items and a filter on the amount, saved under a new name: the request table
// holds it, and its statement selects the four columns with the filter.
TEST_F(MainRoad, NewDetailWithItemsAndAFilterIsSavedUnderANewName) {
  ASSERT_TRUE(startLoggedOn());
  ASSERT_NE(newDetailWithFilter("30000"), 0u);
  Window preview = windowMatching("^Design Preview");
  EXPECT_TRUE(findWidget(preview, [](const Widget& g) {
    return g.name == "lblFilt" || g.label().find("Sale Amount Is More Than 30000") != std::string::npos;
  })) << "the design preview shows no filter";
  ASSERT_TRUE(saveAs("ROADSALES", "Sales above 30000 by make"));
  expectHealthy("after Save As");
  const std::string stored = storedRequest("ROADSALES");
  ASSERT_EQ(stored.rfind("title:Sales above 30000 by make\n", 0), 0u) << "no ROADSALES with its title: " << stored;
  // Its four data items, and its filter line.
  for (const char* item : {":Make\n", ":Model\n", ":Sale Date\n", ":Sale Amount\n"})
    EXPECT_NE(stored.find(item), std::string::npos) << item << " is not stored: " << stored;
  for (const char* filter : {"S FLT_CNT N 0 10 0 1:1\n", "A FLT_OPR 1 0\nC 0 -1 -1 9:More Than\n",
                             "A FLT_VAL 1 0\nC 0 -1 -1 8:30000.00\n"})
    EXPECT_NE(stored.find(filter), std::string::npos) << filter << " is not stored: " << stored;
}

// The saved request run from its design preview: the report preview says how many records it selected,
// as many as SQLite counts in the sample tables (the same joins, the same filter), and pages to its last page.
TEST_F(MainRoad, RunningTheNewRequestPreviewsTheRecordsTheSampleTablesHold) {
  ASSERT_TRUE(startLoggedOn());
  ASSERT_NE(newDetailWithFilter("30000"), 0u);
  ASSERT_TRUE(saveAs("ROADSALES", "Sales above 30000 by make"));
  Window preview = windowMatching("^Design Preview");
  ASSERT_TRUE(activate(preview));
  click(widget(preview, "Run", "QPushButton"));
  Window report = window("Report Preview");
  ASSERT_NE(report, 0u);
  // The preview is ready when it shows its first page.
  std::optional<Widget> page = findWidget(report, [](const Widget& g) { return g.label().rfind("Page 1 of ", 0) == 0; });
  ASSERT_TRUE(page) << "the report preview shows no page";
  const std::string pages = page->label().substr(10);
  const std::string desc = named(report, "txtDesc").text;
  const size_t of = desc.find(" of records selected");
  ASSERT_NE(of, std::string::npos) << desc;
  std::string selected = desc.substr(desc.rfind(' ', of - 1) + 1, of - desc.rfind(' ', of - 1) - 1);
  std::erase(selected, ',');  // "1,650"

  // The oracle: the sample tables read by dbfread into SQLite.
  ASSERT_TRUE(kvtest::requirePythonModule("dbfread"));
  kvtest::ProgramRun count = kvtest::runPythonCode(
      "import sys, sqlite3, dbfread\n"
      "db = sqlite3.connect(':memory:')\n"
      "for name in ('SALES', 'CARS', 'MODELS', 'MAKES'):\n"
      "    t = dbfread.DBF(sys.argv[1] + '/SAMPLE/' + name + '.DBF')\n"
      "    db.execute('create table %s (%s)' % (name, ','.join(t.field_names)))\n"
      "    db.executemany('insert into %s values (%s)' % (name, ','.join('?' * len(t.field_names))),\n"
      "                   [list(r.values()) for r in t])\n"
      "print(db.execute('select count(*) from SALES join CARS on SALES.CAR_ID = CARS.CAR_ID'\n"
      "                 ' join MODELS on CARS.MODEL_ID = MODELS.MODEL_ID join MAKES on MODELS.MAKE_ID = MAKES.MAKE_ID'\n"
      "                 ' where SALES.AMOUNT > 30000').fetchone()[0])\n",
      {home()});
  ASSERT_TRUE(count.ok()) << count.output;
  EXPECT_EQ(selected + "\n", count.output) << desc;

  // The last page.
  click(widget(report, ">|", "QPushButton"));
  EXPECT_TRUE(findWidget(report, [&](const Widget& g) { return g.label() == "Page " + pages + " of " + pages; }))
      << "the last page is not shown";
  expectHealthy("after paging the report preview");
}

}  // namespace
}  // namespace guitest
