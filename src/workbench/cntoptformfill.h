#pragma once
// The Output tab's panels of a form-fill request (class library "vxworkbench"): cntoptformfill, the
// option panel (made through "cntoptformfill_rdf"), composes the names of the filled files from five
// part lists with a sample name below them; cntoptpdflayout, the layout panel (made by its own name),
// sets the colours of the filled fields with a sample field. Their steps are FormFillOptionsLogic's
// (formfilloptions.h) and PdfLayoutLogic's (pdflayoutoptions.h); "Custom..." opens ui::chooseColor.

#include <array>

#include "ui/designerbases.h"
#include "workbench/cntoptlist.h"
#include "workbench/formfilloptions.h"
#include "workbench/pdflayoutoptions.h"

class QLabel;

namespace ui {
class vx80label;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntoptformfill : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptformfill(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // The displayed type unchanged: "Form".
  std::string GetOutputType(const std::string& shown) override { return logic_.GetOutputType(shown); }
  FormFillOptionsLogic& logic() { return logic_; }

  ui::vx80label* lblExplain;
  std::array<ui::vxcombobox*, kNameParts> cboPart;  // cboPart1 to cboPart5
  std::array<ui::vx80label*, kNameParts> lblPart;   // "Required", "Required", "Optional", ...
  ui::vx80label* lblSampleCaption;
  ui::vx80label* lblSample;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showState();
  FormFillOptionsLogic logic_;
};

class cntoptpdflayout : public ui::cntobjcontainer {
  Q_OBJECT
 public:
  explicit cntoptpdflayout(QWidget* parent = nullptr);
  static constexpr int MaxWidth = 246;

  void Requery(rt::ObjectRef request) override;
  PdfLayoutLogic& logic() { return logic_; }

  ui::vx80label *lblHighlight, *lblTextColor;
  ui::vxcombobox *cboHighlight, *cboTextColor;
  QLabel* lblSampleText;

 private:
  void pick(PdfLayoutLogic::Which which, int row);
  void showState();
  PdfLayoutLogic logic_;
};

}  // namespace workbench
