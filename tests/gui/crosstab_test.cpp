// A cross-tab made from nothing, as a new user makes one: New > Cross-Tab, make down the rows, sale month
// across, the sum of sale amount in the cells; run to the preview, stepped through its stripes, sent to
// PDF and to a workbook from there. Both files are read back (pdftotext by position, openpyxl) and
// compared cell by cell with SQLite's sums over the sample tables (tests/app/samples/samples.py).
#include <filesystem>
#include <set>

#include "../support/programs.h"
#include "guitest.h"

namespace guitest {
namespace {

namespace fs = std::filesystem;

class NewCrossTab : public GuiTest {
 protected:
  // What the sample reader makes of a file of the output folder: "OK" or what differs.
  std::string check(const std::string& what, const std::string& file) {
    std::string out = kvtest::runPython(KV_SOURCE_DIR "/tests/app/samples/samples.py",
                                        {what, home() + "/OUTPUT/" + file, home() + "/SAMPLE"})
                          .output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string text(Window w, const std::string& name) { return named(w, name).text; }
  // Makes W as large as a user drags it, so that its pages show whole.
  void enlarge(Window w, int width, int height) {
    kvtest::runProgram("xdotool", {"windowsize", std::to_string(w), std::to_string(width), std::to_string(height)},
                       environment());
    waitFor([&] { return geometry(w).width == width; });
  }
  // The file names of the output folder.
  std::set<std::string> outputFiles() {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(home() + "/OUTPUT")) out.insert(e.path().filename().string());
    return out;
  }
  // Chooses ENTRY in the drop-down list named LIST of W.
  void choose(Window w, const std::string& list, const std::string& entry) {
    click(named(w, list));
    click(widget(0, entry, "item"));
    waitFor([&] { return named(w, list).label() == entry; });
  }
  // Sends the preview to ENTRY and saves the file under the name the Save As dialog offers.
  void sendTo(Window preview, const std::string& entry, const std::string& file) {
    choose(preview, "sendTo", entry);
    std::vector<Window> before = windows();
    click(named(preview, "cmdSend"));
    Window saveAs = newWindow(before);
    ASSERT_NE(saveAs, 0u);
    EXPECT_EQ(title(saveAs), "Save As");
    key("Return");
    EXPECT_TRUE(waitGone(saveAs));
    EXPECT_TRUE(waitFor([&] { return fs::exists(home() + "/OUTPUT/" + file); })) << file;
    // One Save As for one send, and no error after it.
    EXPECT_EQ(windows("^Save As$").size(), 0u);
    EXPECT_TRUE(windows("^Kelvane!$").empty()) << "no message after a send that worked";
  }
};

TEST_F(NewCrossTab, ItsPreviewStepsThroughEveryStripeAndItsFilesHoldEveryCell) {
  ASSERT_TRUE(startLoggedOn());
  ASSERT_TRUE(chooseNewRequest("Cross-Tab"));
  Window workbench = windowMatching("^Workbench for new Cross-Tab request");
  Window design = windowMatching("^Design Preview for ");
  ASSERT_NE(workbench, 0u);
  ASSERT_NE(design, 0u);
  // A new cross-tab is owned as every new request is, and its name box starts empty.
  EXPECT_EQ(text(workbench, "txtUser"), "ADMIN");
  EXPECT_EQ(text(workbench, "txtReqName"), "");
  enlarge(workbench, 1100, 700);
  moveWindow(workbench, {60, 80});
  ASSERT_TRUE(activate(workbench));  // it opens behind the design preview
  click(named(workbench, "txtReqName"));
  type("XTWALK");
  click(widget(workbench, "Select Data Items", "tab"));
  shot("items");
  ASSERT_TRUE(findWidget(workbench, [](const Widget& w) { return w.name == "cmdRows"; }).has_value());
  click(widget(workbench, "Make", "item"));
  click(named(workbench, "cmdRows"));
  click(widget(workbench, "Sale Month", "item"));
  click(named(workbench, "cmdColumns"));
  choose(workbench, "cboCalcType", "Sum");
  choose(workbench, "cboCalcFld", "Sale Amount");
  // The design preview's sums: Sale Amount has neither summary picture nor sample.
  EXPECT_TRUE(findWidget(design, [](const Widget& w) { return w.label() == "999,999"; }).has_value());
  shot("design");

  // Run: the preview shows the first stripe and says how many there are. Each step shows the preview of
  // the neighbouring stripe in a window of its own.
  activate(design);
  click(widget(design, "Run", "QPushButton"));
  auto shown = [&](const std::string& caption) {
    return findWidget(0, [&](const Widget& w) { return w.name == "lblStripe" && w.label() == caption; }).has_value();
  };
  auto previewWindow = [&] { return findWidget(0, [](const Widget& w) { return w.name == "lblStripe"; })->window; };
  ASSERT_TRUE(shown("Stripe 1 of 21")) << "a cross-tab's preview shows which stripe of how many";
  shot("stripe-1");
  click(named(previewWindow(), "cmdPrevStripe"));
  EXPECT_TRUE(shown("Stripe 1 of 21")) << "no stripe before the first";
  click(named(previewWindow(), "cmdNextStripe"));
  EXPECT_TRUE(shown("Stripe 2 of 21"));
  shot("stripe-2");
  const Window preview = previewWindow();

  // Sent from the preview: the whole cross-tab, every stripe of it, once.
  sendTo(preview, "PDF", "XTWALK.PDF");
  EXPECT_EQ(check("MAKES BY MONTH PDF", "XTWALK.PDF"), "OK");
  sendTo(preview, "Excel/XLS", "XTWALK.xlsx");
  EXPECT_EQ(check("MAKES BY MONTH WORKBOOK", "XTWALK.xlsx"), "OK");
  expectHealthy("after the sends");

  // Closed: the run's layouts and stripes are gone, the outputs and the concordance files stay.
  click(widget(preview, "Close", "QPushButton"));
  EXPECT_TRUE(waitGone(preview));
  EXPECT_TRUE(waitFor([&] {
    return outputFiles() == std::set<std::string>{"XTWALK.CSV", "XTWALK.PDF", "XTWALK.PRN", "XTWALK._XT",
                                                  "XTWALK.xlsx"};
  })) << *outputFiles().begin() << " ... " << outputFiles().size() << " files";
  expectHealthy("after the preview");
}

}  // namespace
}  // namespace guitest
