#pragma once
// frmemailoptions: the "Email Options" dialog of the send-to panel (class "frmemailoptions" of
// "vxworkbench", made through "frmemailoptions_rdf"): modal, without a close box, 360 pixels high with
// the server fields shown and 250 without them. Its rules are EmailOptionsLogic's (emailoptions.h); the
// dialog shows the state and hands the logic what the user typed when OK is pressed. Enter presses OK,
// Esc Cancel.

#include <QPointer>

#include "ui/vxform.h"
#include "workbench/emailoptions.h"

class QWidget;

namespace model {
class orequest;
}

namespace ui {
class vx80label;
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vxeditbox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class frmemailoptions : public ui::vxform {
  Q_OBJECT
 public:
  explicit frmemailoptions(QWidget* parent = nullptr);

  // The opening steps over the request; placed below the calling button when there is one.
  void Init(std::shared_ptr<model::orequest> request, QWidget* caller);
  EmailOptionsLogic& logic() { return logic_; }

  void AddServerOptions();
  void LoadRequestFields();
  void LoadEmailFields();
  // The format list and the server boxes only while the default settings are not used; OK and Cancel
  // along the bottom edge.
  void ShowDetails();
  // 10 pixels left of the caller and 50 below it, kept inside the main window.
  void Reposition(QWidget* caller);
  void onOK();

  ui::vxchkbox *chkDefault, *chkBurst;
  ui::vxcombobox *cboEmailOpts, *cboItems;
  ui::vxtextbox *txtServer, *txtFromName, *txtFromEmail, *txtLogin, *txtPassword, *txtSubject;
  ui::vxeditbox* txtNotes;
  ui::vx80label *lblFormat, *lblServer, *lblFromName, *lblFromEmail, *lblLogin, *lblPassword, *lblSubject, *lblNotes,
      *lblBurst;
  ui::vxcmdbtn *cmdOK, *cmdCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showBurst();
  void place();

  EmailOptionsLogic logic_;
  QPointer<QWidget> caller_;
};

}  // namespace workbench
