#pragma once
// The form of a form-fill request in the live preview (class "cntpdfformfill" of "vxlivedesign", made
// by that name): a picture of page 1 of the request's PDF form fitted to the band, over the text "PDF
// Form Fill Preview Not Available Yet", which shows while there is no picture. Page 1 is rendered at
// 72 dots per inch through plat::pdfPageRenderer() and kept in the user's cache folder under a name of
// the form's full path and modification time (formpicture.h), so it is rendered again only when the
// form changes. A form that is missing, not readable or outside the form folders shows the text.

#include <filesystem>

#include "ui/designerbases.h"

class QLabel;

namespace ui {
class vximage;
}

namespace workbench {

class cntpdfformfill : public ui::cntrepband {
  Q_OBJECT
 public:
  explicit cntpdfformfill(QWidget* parent = nullptr);

  // Finds or makes the page picture of the request's form and shows it.
  void Requery(rt::ObjectRef request) override;

  ui::vximage* PDFImage;
  QLabel* Label1;
  // The picture shown; empty while there is none.
  const std::filesystem::path& picture() const { return picture_; }

  // Where page pictures are kept: the platform's cache location unless set (tests set their own).
  static std::filesystem::path pictureFolder();
  static void setPictureFolder(std::filesystem::path folder);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();
  std::filesystem::path picture_;
};

}  // namespace workbench
