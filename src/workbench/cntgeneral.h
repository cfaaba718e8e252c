#pragma once
// cntgeneral: the Request Info tab, the Workbench's first page (class "cntgeneral" of "vxworkbench", made
// through "cntgeneral_rdf"): the request's name, title and comments with where the comments print, the
// data view, and what the request is: its type and destination, owner, date, report set and run
// statistics. The texts and the edits are RequestInfoLogic's (requestinfo.h); the panel shows its state
// and hands it the user's changes. While the name box holds a name the rules refused, lError is set and
// the tab frame keeps this page.

#include "workbench/cnttabcontainer.h"
#include "workbench/requestinfo.h"

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace ui {
class vx80label;
class vxchkbox;
class vxcombobox;
class vxeditbox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class PanelHost;

class cntgeneral : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntgeneral(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  bool lError() const override { return logic_.lError; }
  // The window the panel redraws; without one set, the workbench window that holds the panel.
  void setHost(PanelHost* host) { host_ = host; }
  // The name check on the name box's text; always true, the outcome in lError.
  bool ValidateRequestName();
  void PopulateComments();
  void PopulateViewList();
  void BuildTypeCaption();
  RequestInfoLogic& logic() { return logic_; }

  ui::vx80label *Label1, *Label2, *lblcomments, *lblType, *Label4, *lblUser, *lblRun, *lblLast, *lblPreference,
      *lblView;
  ui::vxtextbox *txtReqName, *txtDescription, *txtDate, *txtUser, *txtPreference;
  ui::vxeditbox* txtNotes;
  ui::vxchkbox *chkDisplay, *chkFirstPage;
  ui::vxcombobox *cboDispComments, *cboViews;
  QToolButton* optAlign[3];

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Places the controls for the panel's size.
  virtual void arrange();
  // Hides the report set when its box passes the panel's bottom edge.
  void fitReportSet();

 private:
  PanelHost* host() const;
  void showState();

  RequestInfoLogic logic_;
  PanelHost* host_ = nullptr;
  QButtonGroup* alignGroup_;
  bool showing_ = false;
};

}  // namespace workbench
