#pragma once
// The cross-tab generator's procedures: the generator of cross-tab stripe layouts (vxgenxtb.h) on the
// writers, the template preparation and the band check that differ from the report generator's:
//   - fields keep mode 0 and always float (no anchoring, no tag name);
//   - texts carry offset 0 and are placed by the caller, centred within a width it gives;
//   - lines carry no pen colour, know no "THIN" kind (drawn as a character line) and the second line of
//     "DOUBLE BOX" is anchored to the bottom;
//   - prepfrx keeps the template's margin, writes "ORIENTATION=2" only in place of "ORIENTATION=0" and
//     leaves full-width lines as they are;
//   - the band check also requires the title band, and a cross-tab has no group formats.
// vxfrxgui is the procedural entry: constants, the default printer, the paper and orientation, the two
// configuration hooks, the style fonts, then the body of the layout type ("XTAB": the cross-tab body).
// Qt-free.

#include <string>
#include <string_view>

#include "layout/genreport.h"
#include "runtime/value/array.h"

namespace layout {

class xtabgen : public genreport {
 public:
  // ---- the writers of the procedures ----
  // A field: `width` in layout units above 1000, else in characters of the font band; `type` the type
  // letter written.
  void expr_obj(std::string_view band, double row, double hpos, std::string_view expr, double width,
                std::string_view picture, std::string_view type, std::string_view comment);
  // A plain text (never read as an expression), centred within `width` units from `hpos`.
  void text_obj(std::string_view band, double row, double hpos, std::string_view text, double width,
                std::string_view comment);
  // A line of a kind, `width` units wide.
  void box_obj(std::string_view band, double row, double hpos, std::string_view kind, double width,
               std::string_view comment);

  bool prepfrx(double titleRows, double pageHeaderRows);
  bool bandcheck() override;
  bool hasformat(std::string_view, int) override { return false; }
  bool vxescape() override;

  // The cross-tab body, called back by the procedural entry (fnXTAB_main of vxgenxtb.cpp).
  bool xtab_main() override;

  // What vxgenxtb hands the body, and what it gives back.
  const rt::Array* lafrxlist = nullptr;
  int lncolcount = 0;
  double offset = 0;  // gapsettings[6]
  std::string lcfrxfile;
  bool llheadonly = false;
  int lnfrxcount = 0;  // stripes written
  int leftOut = 0;     // value columns beyond the 26th stripe
  // The three items' headings, pictures and comments.
  std::string rowHeading1, rowHeading2, rowHeading, columnHeading;
  std::string rowPicture, rowComment, rowFieldComment, rowType, columnComment, valuePicture, valueComment;
  std::string valueName;
  // Whether the generator puts an Esc to the user (pg_eschandl).
  bool trapEscape = true;

  // The stripe file of number n: the base path without extension and trailing blanks, the letter of
  // code 64 + n and ".FRX".
  std::string stripeName(int n) const;
  // The printable width the stripes are filled to.
  double pageWidth() const { return pageWidth_; }

 private:
  bool fnCreateFrx();
  bool customBase();
  double fnNewStripe(int n);
  bool fnAddObject(int type, std::string_view value, std::string_view band, double row, double hpos, double width,
                   std::string_view dataType, std::string_view picture, std::string_view comment);
  void closeStripe();
  std::string stripeOpen_;
  double pageWidth_ = 0;
};

// The procedural entry: the layout set-up, then the body of `type` ("XTAB"). False without a default
// printer, when the user declines an unknown paper width, or when the body fails.
bool vxfrxgui(xtabgen& generator, const std::string& file, const std::string& type, const std::string& kind);

}  // namespace layout
