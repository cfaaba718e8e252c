// The form of a form-fill request in the live preview: page 1 rendered once per version of the form,
// kept in the picture folder under a name of the form's full path and time, never in the working folder;
// forms that are missing, outside the form folders or not renderable show the text instead; and one
// real rendering through Qt's PDF module.

#include "workbench/cntpdfformfill.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <fstream>
#include <set>

#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "formfiles.h"
#include "platform/pdfpagerenderer.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/cntdetail.h"
#include "workbench/formpicture.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using model::testing::text;

// Records every rendering and answers a page of 100 by 140, or a failure.
class RecordingRenderer : public plat::PdfPageRenderer {
 public:
  // The arguments of one rendering, kept so that tests can check what was asked for as well as how
  // often.
  struct Call {
    std::string file;
    int page;
    double dpi;
  };
  // The call is noted before the failure is decided, so failed renderings count too. The answer
  // has the same size whatever the dpi, and the file is never opened.
  plat::PdfPageImage render(const std::string& file, int page, double dpi) override {
    calls.push_back({file, page, dpi});
    plat::PdfPageImage out;
    if (fails) {
      out.error = "damaged";
      return out;
    }
    out.image = QImage(100, 140, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    out.image.fill(Qt::white);
    return out;
  }
  std::vector<Call> calls;
  bool fails = false;
};

class FormBandTest : public summarytest::SummaryFixture {
 protected:
  // PDFS and layouts are made known through settings; elsewhere exists on disk but is named in
  // none, which makes it the place for forms that must be refused.
  FormBandTest() {
    ui::testing::offscreenApp();
    fs::create_directories(dir.file("PDFS"));
    fs::create_directories(dir.file("layouts"));
    fs::create_directories(dir.file("elsewhere"));
    set("vx_pdfdir", text(dir.file("PDFS").c_str()));
    set("pf_frxdir", text(dir.file("layouts").c_str()));
    cntpdfformfill::setPictureFolder(cacheFolder());
    // The renderer is set for the whole program, not for one band. The fixture keeps its own share
    // of it to read the calls and to switch failure on.
    plat::setPdfPageRenderer(renderer);
    request = portraitColumns();
    request->set("RequestType", text("Form Fill"));
    request->set("OutputType", text("Form"));
  }
  // Both settings outlive the fixture, so they are put back here; otherwise a later test would
  // draw with this renderer and write into a deleted folder.
  ~FormBandTest() override {
    plat::setPdfPageRenderer(nullptr);
    cntpdfformfill::setPictureFolder({});
  }
  // The user's cache, apart from the working folder.
  fs::path cacheFolder() const { return fs::path(cache.path()) / "form pages"; }
  // The text is no complete PDF, which is enough for the recording renderer. Qt's own renderer
  // fails on such a file, and the last test uses it for that.
  static void write(const std::string& path) { std::ofstream(path) << "%PDF-1.4 stand-in"; }
  // The name is put into the request before the band reads it, and the band gets its 300 by 200
  // before Requery, because the picture is fitted to that size.
  std::unique_ptr<cntpdfformfill> band(const std::string& fileName) {
    request->setcustomcontent("FileName", fileName);
    auto made = ui::newobjAs<cntpdfformfill>("cntpdfformfill", "vxlivedesign");
    EXPECT_NE(made, nullptr);
    if (!made) return nullptr;
    made->resize(300, 200);
    made->Requery(request);
    return made;
  }
  // isHidden is asked instead of isVisible because the band is never shown by this helper: a child
  // of an unshown parent isn't visible, but it is hidden only when hidden explicitly.
  static bool pictureShown(const cntpdfformfill& b) {
    return !b.PDFImage->isHidden() && !b.picture().empty() && b.Label1->isHidden();
  }
  // Until a picture is written the folder may not exist. The error code turns that into a count of
  // 0 instead of an exception.
  size_t picturesKept() const {
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::directory_iterator(cacheFolder(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
  }

  // A second temporary folder, so that files written to the cache can't be confused with the forms
  // under dir.
  shell::testing::TempDir cache;
  std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
  std::shared_ptr<model::orequest> request;
};

TEST_F(FormBandTest, PageOneIsRenderedOncePerVersionOfTheForm) {
  const std::string form = dir.file("PDFS") + "/A.PDF";
  write(form);
  auto b = band("A.PDF");  // a name without folder, found in the forms folder
  ASSERT_EQ(renderer->calls.size(), 1u);
  // The bare name "A.PDF" must reach the renderer as a resolved path, so the result doesn't depend
  // on the current folder.
  EXPECT_EQ(renderer->calls[0].file, fs::canonical(form).string()) << "the full path";
  EXPECT_EQ(renderer->calls[0].page, 1);
  EXPECT_EQ(renderer->calls[0].dpi, 72);
  ASSERT_TRUE(pictureShown(*b));
  EXPECT_EQ(b->picture().parent_path(), cacheFolder());
  EXPECT_TRUE(fs::is_regular_file(b->picture()));
  EXPECT_EQ(b->PDFImage->height(), 200) << "fitted to the band";
  // The height is the limit: at the full width of 300 a page of 100 by 140 would be 420 high. At
  // height 200 the width is 20000 / 140, cut to 142.
  EXPECT_EQ(b->PDFImage->width(), 200 * 100 / 140);
  const fs::path first = b->picture();

  b->Requery(request);
  EXPECT_EQ(renderer->calls.size(), 1u) << "an unchanged form is not rendered again";
  EXPECT_EQ(b->picture(), first);

  // The form changes: its picture is made again, under a new name.
  fs::last_write_time(form, fs::last_write_time(form) + std::chrono::seconds(10));
  // Only the file's time was moved, by ten seconds, and its content is the same. The time alone
  // therefore makes a new version.
  b->Requery(request);
  ASSERT_EQ(renderer->calls.size(), 2u);
  EXPECT_NE(b->picture(), first);
  EXPECT_TRUE(pictureShown(*b));
}

TEST_F(FormBandTest, FormsOfOneNameInTwoFoldersHaveAPictureEach) {
  const std::string one = dir.file("PDFS") + "/A.PDF", two = dir.file("layouts") + "/A.PDF";
  write(one);
  write(two);
  // Given by full path this time, as a bare name could not tell the two folders apart.
  auto b = band(one);
  const fs::path first = b->picture();
  request->setcustomcontent("FileName", two);
  b->Requery(request);
  ASSERT_EQ(renderer->calls.size(), 2u);
  EXPECT_EQ(renderer->calls[1].file, fs::canonical(two).string());
  EXPECT_NE(b->picture(), first);
  // The second picture neither replaces nor removes the first.
  EXPECT_EQ(picturesKept(), 2u);
}

TEST_F(FormBandTest, WithoutAReadableFormTheBandShowsItsText) {
  write(dir.file("elsewhere") + "/B.PDF");
  write(dir.file("PDFS") + "/C.PDF");
  // The link lies in an allowed folder but its target doesn't. It must be refused, so the check
  // has to look at where the path really leads.
  fs::create_symlink(dir.file("elsewhere") + "/B.PDF", dir.file("PDFS") + "/link.pdf");
  struct Case {
    const char* what;
    std::string fileName;
    bool fails;
    // Only the last case gets as far as the renderer; the others must be turned down before it is
    // called.
    size_t renders;
  } cases[] = {
      {"no form named", "", false, 0},
      {"a missing form", "MISSING.PDF", false, 0},
      {"a form outside the form folders", dir.file("elsewhere") + "/B.PDF", false, 0},
      {"a link out of the forms folder", "link.pdf", false, 0},
      {"a form the renderer fails on", "C.PDF", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The renderer and the message list serve all the cases. The calls are cleared each time,
    // while messages are compared with the count taken before the band is made.
    renderer->calls.clear();
    renderer->fails = c.fails;
    const size_t messagesBefore = host->texts(rt::Shown::Kind::Message).size();
    auto b = band(c.fileName);
    EXPECT_EQ(renderer->calls.size(), c.renders);
    EXPECT_FALSE(pictureShown(*b));
    // Checked apart from pictureShown, which is already false when just one of its three
    // conditions fails.
    EXPECT_TRUE(b->PDFImage->isHidden());
    EXPECT_EQ(b->Label1->text().toStdString(), kNoFormPreview);
    EXPECT_FALSE(b->Label1->isHidden());
    EXPECT_EQ(picturesKept(), 0u) << "nothing written";
    EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), messagesBefore) << "no message box";
  }
}

TEST_F(FormBandTest, TheDetailBandOfAFormFillRequestIsThePagePicture) {
  write(dir.file("PDFS") + "/A.PDF");
  request->setcustomcontent("FileName", "A.PDF");
  cntdetail detail;
  detail.resize(600, 39);
  detail.Requery(request);
  auto* form = dynamic_cast<cntpdfformfill*>(detail.subBand("FormFill"));
  ASSERT_NE(form, nullptr) << "the detail band makes the form band by its name";
  EXPECT_TRUE(pictureShown(*form));
  // The form band takes the width of the detail band, 600, although it was never resized here.
  EXPECT_EQ(form->width(), 600);
}

TEST_F(FormBandTest, QtsPdfModuleRendersARealForm) {
  // Taking the recorder away brings back the built-in renderer, which the band made further down
  // then uses.
  plat::setPdfPageRenderer(nullptr);
  const std::string form = dir.file("PDFS") + "/real.pdf";
  testing::makePdf(form, {"Name"});  // an A4 page: 595 by 842 points
  // The names in the working folder are noted before any rendering and compared at the end, so a
  // stray file from any step between shows up.
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(fs::current_path())) before.insert(e.path().filename().string());
  plat::QtPdfPageRenderer qt;
  const plat::PdfPageImage page = qt.render(form, 1, 72);
  ASSERT_TRUE(page.ok()) << page.error;
  EXPECT_EQ(page.image.size(), QSize(595, 842)) << "a pixel per point at 72 dots per inch";
  EXPECT_EQ(page.image.pixelColor(5, 5), QColor(Qt::white)) << "on white paper";
  EXPECT_FALSE(page.image.hasAlphaChannel());
  // The width is 1191 and not twice 595: A4 is about 595.28 points wide, doubled 1190.55, and the
  // rounding comes after the scaling.
  EXPECT_EQ(qt.render(form, 1, 144).image.size(), QSize(1191, 1684));
  // Pages count from 1 and this form has one, so 2 is the first that is out of range.
  EXPECT_FALSE(qt.render(form, 2, 72).ok()) << "a page the form lacks";
  write(dir.file("PDFS") + "/bad.pdf");
  const plat::PdfPageImage bad = qt.render(dir.file("PDFS") + "/bad.pdf", 1, 72);
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.error.empty());

  auto b = band("real.pdf");
  ASSERT_TRUE(pictureShown(*b));
  // Read back from disk: the kept picture has the full page size, and fitting it to the band's 300
  // by 200 happens only on the screen.
  EXPECT_EQ(QImage(QString::fromStdString(b->picture().string())).size(), QSize(595, 842));
  ui::testing::shoot(*b, "preview-form-fill");
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(fs::current_path())) after.insert(e.path().filename().string());
  EXPECT_EQ(after, before) << "nothing appears in the working folder";
}

}  // namespace
}  // namespace workbench
