// Every kind of output file a run writes is made beside its target and renamed into place: under the
// user's umask it has the mode any new file of the user has (others of a shared output folder can open
// it), and a write that fails leaves the file that was there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../shell/tempdir.h"
#include "../support/filemode.h"
#include "output/exportfiles.h"
#include "output/mailmerge.h"
#include "outputapp.h"
#include "platform/chart.h"
#include "platform/pdfform.h"
#include "platform/workbook.h"
#include "reports/painter.h"
#include "reports/textout.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using shell::testing::fieldDef;
using shell::testing::TempDir;

rpt::Document onePage() {
  rpt::Document doc;
  rpt::Page page;
  page.number = 1;
  rpt::Item item;
  item.text = "York Motors", item.x = 1000, item.y = 1000, item.w = 20000, item.h = 2000;
  item.font.face = "DejaVu Sans", item.font.size = 10;
  page.items.push_back(item);
  doc.pages.push_back(page);
  return doc;
}

class FileModes : public ::testing::Test {
 protected:
  FileModes() {
    testing::app();
    rt::WorkArea& a = rt::session().createCursor("sellers", {fieldDef("NAME", 'C', 20), fieldDef("TOTAL", 'N', 10, 2)});
    for (auto [name, total] : {std::pair{"York Motors", 35920.0}, std::pair{"Bath Cars", 1200.5}}) {
      a.appendBlank();
      a.replace("NAME", rt::Value::text(name));
      a.replace("TOTAL", rt::Value::number(total, 10, 2));
    }
  }
  rt::TestRuntime t;
  TempDir dir;
};

TEST_F(FileModes, EveryWriterGivesItsFileTheUmasksModeAndAFailureKeepsTheOldFile) {
  struct Writer {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  rt::TransferOptions sdf, csv;
  sdf.type = rt::FileType::Sdf, csv.type = rt::FileType::Delimited;
  const Writer writers[] = {
      {"XLSX workbook",
       [](const std::string& f) {
         plat::Workbook book(f);
         book.addWorksheet("Sellers").writeText(0, 0, "York Motors");
         book.save();
       }},
      {"chart picture",
       [](const std::string& f) {
         plat::ChartSpec chart;
         chart.categories = {"York Motors", "Bath Cars"};
         chart.series = {{"Total", {35920, 1200.5}, {}}};
         plat::Chart(chart).save(f);
       }},
      {"PDF report", [](const std::string& f) { rpt::writePdf(onePage(), f); }},
      {"text report", [](const std::string& f) { rpt::writeText(onePage(), f); }},
      {"HTML report", [](const std::string& f) { writeReportHtml(onePage(), f); }},
      {"filled PDF form",
       [](const std::string& f) {
         plat::PdfForm form(KV_TEST_DIR "/fixtures/buyerform.pdf");
         form.setValue(1, "York Motors");
         form.save(f);
       }},
      {"mail merge file", [](const std::string& f) { vxmrgdoc(f, 2); }},
      {"SDF file", [&](const std::string& f) { rt::copyTo(rt::session().byAlias("sellers"), f, sdf); }},
      {"CSV file", [&](const std::string& f) { rt::copyTo(rt::session().byAlias("sellers"), f, csv); }},
  };
  for (const mode_t mask : {mode_t{022}, mode_t{002}}) {
    kvtest::ScopedUmask umask(mask);
    for (const Writer& w : writers) {
      // The picture writer takes its format from the extension; the others take any name.
      const std::string file = dir.file(std::string(w.name) + std::to_string(mask) + ".jpg");
      w.write(file);
      EXPECT_EQ(kvtest::modeOf(file), 0666 & ~mask) << w.name << " under umask 0" << std::oct << mask;
      // Written again over a file of another mode: the new file's mode is the umask's.
      ::chmod(file.c_str(), 0600);
      w.write(file);
      EXPECT_EQ(kvtest::modeOf(file), 0666 & ~mask) << w.name << " replacing a file, umask 0" << std::oct << mask;
    }
  }

  // A write that fails at its last step (the target is a folder that cannot be replaced) leaves what was
  // there and no temporary file.
  const std::string failing = dir.file("failing");
  fs::create_directory(failing);
  for (const Writer& w : writers) {
    const std::string target = failing + "/" + w.name + ".jpg";
    fs::create_directories(target + "/kept");
    EXPECT_ANY_THROW(w.write(target)) << w.name;
    EXPECT_TRUE(fs::is_directory(target + "/kept")) << w.name;
  }
  int leftovers = 0;
  for (const auto& e : fs::directory_iterator(failing)) leftovers += e.path().filename().string()[0] == '.';
  EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace output
