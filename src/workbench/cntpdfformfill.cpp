/*
 * Shows the first page of a request's PDF form as a picture that keeps its proportions, or a text
 * in its place. Requery runs the chain: form file, picture path, a render if no picture file is
 * there yet, then the load. Its outcome is held in picture_, which decides whether PDFImage or
 * Label1 is visible and whether fit places a picture. The picture folder is shared by the bands of
 * the process.
 */
#include "workbench/cntpdfformfill.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>

#include "model/orequest.h"
#include "platform/pdfpagerenderer.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/formpicture.h"

namespace workbench {

namespace fs = std::filesystem;

namespace {

constexpr double kPictureDpi = 72;

// Returned by reference so that setPictureFolder can write it; an empty path means the default
// folder.
fs::path& chosenFolder() {
  static fs::path folder;
  return folder;
}

// Renders page 1 of the form into the picture file, written beside and renamed so that a picture is
// never half there. False, with nothing written, when the renderer fails.
bool renderPicture(const fs::path& form, const fs::path& picture) {
  const plat::PdfPageImage page = plat::pdfPageRenderer().render(form.string(), 1, kPictureDpi);
  if (!page.ok()) {
    rt::current().host().setStatus("No picture of the form " + form.filename().string() + ": " + page.error);
    return false;
  }
  std::error_code ec;
  fs::create_directories(picture.parent_path(), ec);
  const fs::path part = picture.string() + ".part";
  // The format is named because the suffix ".part" would not tell QImage to write a PNG.
  if (!page.image.save(QString::fromStdString(part.string()), "PNG")) {
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, picture, ec);
  if (ec) fs::remove(part, ec);
  return !ec;
}

}  // namespace

cntpdfformfill::cntpdfformfill(QWidget* parent)
    : ui::cntrepband(parent), PDFImage(new ui::vximage(this)), Label1(new QLabel(kNoFormPreview, this)) {
  PDFImage->setObjectName("PDFImage");
  PDFImage->setScaledContents(true);
  PDFImage->hide();
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Label1->lower();
  resize(width(), 200);
}

fs::path cntpdfformfill::pictureFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return fs::path(cache.toStdString()) / "kelvane" / "form pages";
}

void cntpdfformfill::setPictureFolder(fs::path folder) { chosenFolder() = std::move(folder); }

void cntpdfformfill::Requery(rt::ObjectRef request) {
  ui::cntrepband::Requery(request);
  // Cleared first, so a failure in any later step ends with the text showing.
  picture_.clear();
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  std::optional<fs::path> form = r ? formFileOf(*r) : std::nullopt;
  const fs::path folder = pictureFolder();
  std::optional<fs::path> picture = form && !folder.empty() ? formPicturePath(*form, folder) : std::nullopt;
  std::error_code ec;
  // The file test comes first, so a picture already kept costs no render.
  if (picture && (fs::is_regular_file(*picture, ec) || renderPicture(*form, *picture))) {
    const QPixmap shown(QString::fromStdString(picture->string()));
    if (!shown.isNull()) {
      picture_ = *picture;
      PDFImage->setPixmap(shown);
    }
  }
  PDFImage->setVisible(!picture_.empty());
  Label1->setVisible(picture_.empty());
  fit();
}

void cntpdfformfill::fit() {
  Label1->setGeometry(rect());
  if (picture_.empty()) return;
  // The page fitted into the band, its proportions kept.
  const QSize page = PDFImage->pixmap().size();
  if (page.isEmpty()) return;
  // A 612 by 792 page in a 600 by 200 band becomes 154 by 200 and starts at x = (600 - 154) / 2 =
  // 223, against the top edge.
  const QSize shown = page.scaled(size(), Qt::KeepAspectRatio);
  PDFImage->setGeometry((width() - shown.width()) / 2, 0, shown.width(), shown.height());
}

void cntpdfformfill::resizeEvent(QResizeEvent* event) {
  ui::cntrepband::resizeEvent(event);
  fit();
}

namespace {

const ui::QtClassRegistrar registrar{"cntpdfformfill", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntpdfformfill; }};

}  // namespace

}  // namespace workbench
