#pragma once
// The item appearance dialog of the live design ("frmitemformat" of the library "vxlivedesign", made as
// "frmitemformat_rdf"): how one column of the request looks, its headers, width, sample, alignments,
// summary, line, whether it and its header show, and its font; Apply writes the column and, when asked,
// part of it into the column's dictionary item. Made by class name with the column and the application
// object; the opener gives it its window and request and shows it modally. Every step is
// ItemFormatLogic's (itemformat.h); the widget shows its state and passes the gestures on.

#include <array>
#include <memory>

#include "ui/vxform.h"
#include "workbench/itemformat.h"
#include "workbench/panelhost.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class frmitemformat : public ui::vxform, public AppearanceDialog {
  Q_OBJECT
 public:
  explicit frmitemformat(QWidget* parent = nullptr);

  ItemFormatLogic& logic() { return logic_; }

  // AppearanceDialog
  void Requery(const rt::ObjectRef& column, const rt::ObjectRef& app) override;
  void setOwner(PanelHost* owner) override { logic_.oForm = owner; }
  void setApplyEnabled(bool on) override;
  void setRequest(const std::shared_ptr<model::orequest>& request) override;

  void showState();

  ui::vxtextbox* txtHdr1;
  ui::vxtextbox* txtHdr2;
  ui::vxtextbox* txtWidth;
  ui::vxtextbox* txtSample;
  std::array<QAbstractButton*, 3> optAlign;
  std::array<QAbstractButton*, 3> optHeaderAlign;
  ui::vxcombobox* cboSummary;
  ui::vxchkbox* chkLine2;
  ui::vxtextbox* txtLine;
  ui::vxchkbox* chkShow;
  ui::vxchkbox* chkHeader;
  ui::vxchkbox* chkUpdate;
  ui::vxcmdbtn* cmdFont;
  QLabel* lblFont;
  ui::vxcmdbtn* cmdRestore;
  ui::vxcmdbtn* cmdApply;
  ui::vxcmdbtn* cmdCancel;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void takeBoxes();
  void changed();
  void showAlignments();
  void showFont();
  void apply();

  ItemFormatLogic logic_;
  QButtonGroup* alignGroup_ = nullptr;
  QButtonGroup* headerGroup_ = nullptr;
  bool showing_ = false;
};

}  // namespace workbench
