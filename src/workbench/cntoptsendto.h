#pragma once
// cntoptsendto: the send-to panel of the Output tab (class "cntoptsendto" of "vxworkbench", made through
// "cntoptsendto_rdf" under the name OptSend): the destination list, the printer list with "Setup...",
// the output file name with "Browse...", the recipients with "Email To" and "Options...", which opens
// the e-mail options dialog below the button. The steps are SendToLogic's (sendto.h); the panel shows
// its state. It reaches its window through the Output tab that holds it, and names a new output file
// with the extension of the tab's option panel (grdOpts).

#include "ui/designerbases.h"
#include "workbench/sendto.h"

class QStandardItemModel;

namespace ui {
class vx80label;
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vxeditbox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class PanelHost;

class cntoptsendto : public ui::cntobjcontainer {
  Q_OBJECT
 public:
  explicit cntoptsendto(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // Rebuilds the destination list: Screen and Printer, and the ten others while lExtendedOutput is set.
  void PopulateList();
  SendToLogic& logic() { return logic_; }
  bool lExtendedOutput() const { return logic_.state().extended; }
  static constexpr int MaxWidth = 342;

  // "Options...": the e-mail options dialog on the request, then the window's redraw and a new load.
  void emailOptions();

  ui::vxcombobox *cboSendTo, *cboPrinter;
  ui::vx80label *lblName, *lblBurst;
  ui::vxcmdbtn *cmdSetup, *cmdFileSet, *cmdEmail;
  ui::vxtextbox* txtFile;
  ui::vxchkbox* chkEmail;
  ui::vxeditbox* txtEmail;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showState();
  PanelHost* host() const;

  SendToLogic logic_;
  QStandardItemModel* entries_;
  bool showing_ = false;
  size_t listed_ = 0;
};

}  // namespace workbench
