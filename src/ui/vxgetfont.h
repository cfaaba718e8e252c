#pragma once
// vxgetfont: the designer's font dialog. Opened with a font name (or "Default"), a size, style letters
// (B, I, U, -) and a colour (-1: the item has no colour of its own), it answers one text: "Cancel",
// "Default" (follow the style sheet's font) or "name,size pt,letters,colour" (FontChoice in
// designerlogic.h). The close box answers the current text, as OK does.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/newobj.h"
#include "ui/designerlogic.h"
#include "ui/vxform.h"

class QGroupBox;
class QLabel;

namespace ui {

class vxchkbox;
class vxcmdbtn;
class vxlabel;
class vxlistbox;
class vxshape;
class vxtextbox;

class vxgetfont : public vxform {
  Q_OBJECT
 public:
  // The four arguments as the caller passes them; missing or empty ones take their defaults.
  explicit vxgetfont(const shell::ObjectArgs& args = {}, QWidget* parent = nullptr);

  void setfont(const std::string& name, std::optional<double> size, const std::string& styles,
               std::optional<double> color);
  void updatesample();
  // The colour the swatch shows.
  int color() const { return choice_.color; }
  bool colorLocked() const { return colorLocked_; }

  std::string cFontDesc;
  std::vector<std::string> aFonts;
  std::vector<int> aSizes;
  std::vector<std::string> aStyles;

  vxlabel* lblFont;
  vxtextbox* txtFont;
  vxlistbox* lstFont;
  vxlabel* lblStyle;
  vxtextbox* txtStyle;
  vxlistbox* lstStyle;
  vxlabel* lblSize;
  vxtextbox* txtSize;
  vxlistbox* lstSize;
  QGroupBox* fraEffects;
  vxchkbox* chkUnderline;
  vxchkbox* chkStrikeout;
  vxcmdbtn* cmdColor;
  vxshape* shpColor;
  QGroupBox* fraSample;
  QLabel* lblSample;
  vxchkbox* chkUseStyle;
  vxcmdbtn* cmdOK;
  vxcmdbtn* cmdCancel;

 private:
  void chooseColor();
  void showColor();
  FontChoice choice_;
  bool colorLocked_ = false;
};

// Opens the font dialog modally and answers its text.
std::string getfont(const std::string& name, std::optional<double> size, const std::string& styles,
                    std::optional<double> color);

}  // namespace ui
