// Character print options: lines per page, the request's options and one print's options through
// scripted windows, the zoom size and the file-name dialog, and the two windows themselves offscreen.

#include "output/charprint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "outputapp.h"
#include "output/charprintwindows.h"
#include "shell/newobj.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::numberSetting;
using shell::testing::StandIn;

// Sets up the named variables the print options read: a small page table, empty preferences and a
// plain report request. Tests change single variables and then read the results back by name.
class CharPrint : public shell::testing::ShellFixture {
 protected:
  CharPrint() {
    // Letter and A4 rows of the lines-per-page table: size, orientation, lines, columns, compressed.
    const double rows[][5] = {{1, 'P', 66, 80, 132}, {1, 'L', 51, 105, 176}, {3, 'P', 70, 77, 129}};
    t->names().declarePublic("pg_maxlpp");
    rt::Array& a = t->names().dimension("pg_maxlpp", 3, 5);
    // The rows are stored as doubles, so the orientation letter is held as its character code and
    // turned back into text in the second column. The runtime array counts from 1, hence the added
    // ones.
    for (size_t r = 0; r < 3; ++r)
      for (size_t c = 0; c < 5; ++c)
        a.at(r + 1, c + 1) = c == 1 ? Value::text(std::string(1, static_cast<char>(rows[r][c]))) : Value::number(rows[r][c]);
    for (const char* n : {"pf_height", "pf_width", "pf_tmargn"}) set(n, Value::number(0));
    set("rq_reqtype", Value::text("Report"));
    set("lb_xtab", Value::text("Cross-Tab"));
    // The starting request has no lines or columns of its own, the default top margin, written as
    // -1, and no page eject.
    request(0, 0, -1, 0);
  }
  // The eject value adds 1 for a page eject before the print and 2 for one after it, so 3 means
  // both. The remaining options get the same fixed values on every call.
  void request(int height, int width, int top, int eject) {
    set("out_height", Value::number(height));
    set("out_width", Value::number(width));
    set("out_tmargn", Value::number(top));
    set("out_eject", Value::number(eject));
    for (const char* n : {"out_cmpres", "out_lndscp"}) set(n, Value::number(3));
    for (const char* n : {"out_offset", "out_bmargn"}) set(n, Value::number(0));
    set("out_prndlg", Value::logical(false));
  }
};

TEST_F(CharPrint, LinesPerPage) {
  struct Case {
    double lines;
    int size;
    bool landscape;
    std::optional<int> code;
    std::string printer;  // of the print being prepared; "-" none
    double want;
  };
  // A line count other than 0 comes back as given, and 0 is filled from the page table. Code 2
  // scales the table's six lines per inch to eight: 66 * 8 / 6 = 88. With code -1 the printer's
  // name decides, giving 66 or 88, and a name that states 60 lpp gives 60.
  const Case cases[] = {
      {66, 1, false, 1, "-", 66},     {0, 1, false, 1, "-", 66},  {0, 1, false, 2, "-", 88},
      {88, 1, false, 2, "-", 88},     {51, 1, true, 2, "-", 51},  {0, 3, false, 2, "-", 8.0 * 70 / 6},
      {0, 1, false, 1, "Epson 60 lpp", 60}, {0, 1, false, -1, "PostScript Laser", 66}, {0, 1, false, -1, "Epson", 88},
      {0, 1, false, std::nullopt, "-", 66}, {40, 4, false, 2, "-", 40},  // no row: unchanged
  };
  for (const Case& c : cases) {
    // The printer under preparation is in force only while this object lives. It ends with each
    // round, so no case sees the printer of the one before, and the check after the loop finds
    // none.
    std::optional<PreparingPrinter> p;
    if (c.printer != "-") p.emplace(c.printer);
    EXPECT_DOUBLE_EQ(vxpgline(c.lines, c.size, c.landscape, c.code), c.want)
        << c.lines << "," << c.size << "," << c.landscape << " on " << c.printer;
  }
  EXPECT_EQ(PreparingPrinter::current(), nullptr);
}

TEST_F(CharPrint, RequestOptions) {
  // The scripted window is registered under the real window's class name, so vxrpcprt opens it as
  // usual and the function in act plays the user.
  StandIn<RequestCharPrint>::install("frmvxrpcprt");
  using W = StandIn<RequestCharPrint>;
  bool changed = false;

  // A default top margin opens as "Default" with 0, and OK keeps -1.
  RequestCharPrint seen;
  W::act = [&](RequestCharPrint& o) {
    seen = o;
    EXPECT_TRUE(o.ok());
  };
  EXPECT_TRUE(vxrpcprt("", changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(seen.top.custom);
  EXPECT_EQ(seen.top.value, 0);
  EXPECT_EQ(numberSetting("out_tmargn"), -1);
  EXPECT_EQ(numberSetting("out_height"), 0);

  // "Custom" proposes the preference, or 66 lines and 80 columns when it is empty.
  W::act = [](RequestCharPrint& o) {
    // Choosing Custom fills in a proposal. The height and width preferences are 0, so 66 and 80
    // appear, while the top margin takes the 3 set below.
    o.setLinesCustom(true);
    EXPECT_EQ(o.lines.value, 66);
    o.setColsCustom(true);
    EXPECT_EQ(o.cols.value, 80);
    o.setTopCustom(true);
    o.ejectAfter = true;
    o.ok();
  };
  set("pf_tmargn", Value::number(3));
  EXPECT_TRUE(vxrpcprt("", changed));
  EXPECT_EQ(numberSetting("out_height"), 66);
  EXPECT_EQ(numberSetting("out_tmargn"), 3);
  EXPECT_EQ(numberSetting("out_eject"), 2);

  // Margins above the lines refuse OK; Cancel then changes nothing.
  request(20, 132, 10, 3);
  changed = false;
  W::act = [&](RequestCharPrint& o) {
    EXPECT_TRUE(o.ejectBefore && o.ejectAfter);
    o.bottom = 15;
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.ok(true));  // unless Esc was the last key
    o.okcan = "Cancel";
  };
  EXPECT_FALSE(vxrpcprt("", changed));
  EXPECT_FALSE(changed);
  EXPECT_NE(lastMessage().find("Bottom + Top margin exceeds"), std::string::npos);
  EXPECT_EQ(numberSetting("out_bmargn"), 0);

  // A request that is no cross-tab keeps its stored width; a cross-tab writes what was shown.
  W::act = [](RequestCharPrint& o) {
    // The same script serves both calls that follow. The width shown becomes 0, but a plain report
    // keeps its stored 132, and only after the request type changes to Cross-Tab is the 0 written.
    o.setColsCustom(false);
    o.bottom = 0;
    o.ok();
  };
  EXPECT_TRUE(vxrpcprt("", changed));
  EXPECT_EQ(numberSetting("out_width"), 132);
  set("rq_reqtype", Value::text("Cross-Tab"));
  EXPECT_TRUE(vxrpcprt("", changed));
  EXPECT_EQ(numberSetting("out_width"), 0);
}

TEST_F(CharPrint, OptionsOfOnePrint) {
  StandIn<PrintSettingsOptions>::install("frmvxpropts");
  using W = StandIn<PrintSettingsOptions>;
  // The options of one print travel in an array of nine numbers. The checks below show the columns
  // in element 2 and the page eject in element 9, coded as in the request.
  rt::Array settings(9, 0);
  const int start[] = {66, 0, 3, 3, 1, 2, 0, 4, 1};
  for (size_t i = 0; i < 9; ++i) settings.at(i + 1) = Value::number(start[i]);
  // A copy is kept so that every element can be compared after Cancel, which must leave the
  // caller's array as it was.
  const rt::Array before = settings;

  W::act = [](PrintSettingsOptions& o) {
    EXPECT_TRUE(o.ejectBefore);
    EXPECT_FALSE(o.colsCustom);
    o.setColsCustom(true);
    o.setEntry(7, 70);
    EXPECT_FALSE(o.ok());  // 70 + 4 above 66 lines
    o.okcan = "Cancel";
  };
  EXPECT_FALSE(vxpropts(settings, false));
  for (size_t i = 1; i <= 9; ++i) EXPECT_EQ(settings.at(i).asNumber(), before.at(i).asNumber()) << i;

  W::act = [](PrintSettingsOptions& o) {
    o.setColsCustom(true);
    // Eject before is already on from the starting 1, so adding eject after stores 1 + 2 = 3.
    o.ejectAfter = true;
    EXPECT_TRUE(o.ok());
  };
  EXPECT_TRUE(vxpropts(settings, true));
  EXPECT_EQ(settings.at(2).asNumber(), 80);
  EXPECT_EQ(settings.at(9).asNumber(), 3);
}

TEST_F(CharPrint, ZoomSizeAndFileName) {
  // The zoom form picks the size at its choice.
  shell::classes().add("frmvxptsize", "", [](shell::ObjectArgs&) -> rt::ObjectRef {
    struct Form : shell::ShellForm {
      void showModal() override {
        rt::Names& n = rt::current().names();
        // The form accepts the proposed position unchanged, so the result of vxptsize shows which
        // size was proposed. A request for 10 gives 9 and one for 6 gives 7, while 16 is matched
        // exactly.
        const int at = static_cast<int>(n.value("ps_choice").asNumber());
        n.assign("ret_val", n.array("pointsize").at(static_cast<size_t>(at)));
      }
    };
    return std::make_shared<Form>();
  });
  set("lb_request", Value::text("Request"));
  EXPECT_EQ(vxptsize(10), 9);
  EXPECT_EQ(shell::textSetting("tmp_title"), "Zoom Request output");
  EXPECT_EQ(vxptsize(16), 16);
  EXPECT_EQ(vxptsize(6), 7);
  EXPECT_EQ(pointSizeChoice(15.5), 3);

  // The file-name form sees the folder's files of the extension, the given name preselected.
  for (const char* f : {"B.FRX", "A.FRX", "NOTES.TXT"}) dir.write(f, "x");
  // The working folder belongs to the whole process, so it is put back by a destructor, which also
  // runs if the test leaves early.
  struct Back {
    fs::path to = fs::current_path();
    ~Back() { fs::current_path(to); }
  } back;
  fs::current_path(dir.path());
  std::vector<std::string> listed;
  double chosen = 0, count = 0;
  std::string shownName = "-";
  shell::classes().add("vxputfil_rdf", "", [&](shell::ObjectArgs&) -> rt::ObjectRef {
    struct Form : shell::ShellForm {
      std::function<void()> f;
      void showModal() override { f(); }
    };
    auto form = std::make_shared<Form>();
    form->f = [&] {
      rt::Names& n = rt::current().names();
      listed.clear();
      for (const Value& v : n.array("put_files").items()) listed.push_back(v.asString());
      chosen = n.value("put_fileno").asNumber(), count = n.value("put_filecnt").asNumber();
      shownName = n.value("put_name").asString();
    };
    return form;
  });
  // The folder in the given name is dropped, and the result lies in the working folder.
  EXPECT_EQ(vxputfil("Save as:", "C:\\REPORTS\\B.FRX", "FRX"), (fs::path(dir.path()) / "B.FRX").string());
  // The files come sorted by name, not in the order they were written, and the text file is left
  // out. B.FRX is therefore at position 2, counted from 1.
  EXPECT_EQ(listed, (std::vector<std::string>{"A.FRX", "B.FRX"}));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(shownName, "B.FRX");
  // No name: eight blanks, which come back as no file.
  EXPECT_EQ(vxputfil("Save as:", "", "XYZ"), "");
  EXPECT_EQ(shownName, "        ");
  // With no matching file the list still holds one blank entry, so the count of 0, not the list's
  // length, tells that it is empty.
  EXPECT_EQ(listed, std::vector<std::string>{" "});
  EXPECT_EQ(count, 0);
}

// The two windows offscreen: the groups propose their values and enable their spinners; OK follows the
// logic's refusal.
TEST_F(CharPrint, Windows) {
  // The application object must exist before the first widget is made.
  testing::app();
  auto logic = std::make_shared<RequestCharPrint>();
  shell::ObjectArgs none;
  frmvxrpcprt w(logic, none);
  EXPECT_EQ(w.windowTitle().toStdString(), RequestCharPrint::kTitle);
  auto* lines = w.findChild<QSpinBox*>("lines");
  auto* cols = w.findChild<QSpinBox*>("cols");
  ASSERT_TRUE(lines && cols);
  EXPECT_FALSE(lines->isEnabled());
  // The window has not been shown, so the check asks whether the spinner would be visible inside
  // it. For this request the columns are not offered.
  EXPECT_TRUE(cols->isHidden() || !cols->isVisibleTo(&w));
  EXPECT_EQ(w.findChild<QRadioButton*>("lines_Custom")->property("vxhelpno").toInt(), RequestCharPrint::HelpLinesGroup);
  w.findChild<QRadioButton*>("lines_Custom")->click();
  EXPECT_TRUE(lines->isEnabled());
  EXPECT_EQ(lines->value(), 66);
  lines->setValue(10);
  // A bottom margin of 11 exceeds the 10 lines just set, so OK is refused. Lowering it to 2 lets
  // the same window accept.
  w.findChild<QSpinBox*>("bottom")->setValue(11);
  EXPECT_FALSE(w.tryOk());
  w.findChild<QSpinBox*>("bottom")->setValue(2);
  EXPECT_TRUE(w.tryOk());
  EXPECT_EQ(logic->okcan, "OK");
  EXPECT_EQ(logic->lines.value, 10);
  // A picture is saved only when the environment names a folder for it, and the checks do not
  // depend on it.
  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    w.show();
    w.grab().save(QString(shot) + "/char-print-options.png");
  }

  auto print = std::make_shared<PrintSettingsOptions>();
  // The page length is given to the logic before the window is built.
  print->shownLines = 66;
  frmvxpropts p(print, none);
  p.findChild<QRadioButton*>("cols_Custom")->click();
  EXPECT_EQ(p.findChild<QSpinBox*>("cols")->value(), 80);
  EXPECT_TRUE(p.tryOk());
  EXPECT_EQ(print->entry(2), 80);
}

}  // namespace
}  // namespace output
