#pragma once
// frmreqedit: the floating Workbench (Form2 of the form set, class "frmreqedit" of "vxworkbench", made
// through "frmreqedit_rdf"). A small tool window above the design window with its own tab frame over the
// same request, a pin that docks it again, a button that rolls its tabs up and a status strip along the
// bottom. It lives as long as the editor, hidden while the Workbench is docked.

#include "ui/vxform.h"
#include "workbench/editorviews.h"

class QStatusBar;
class QToolButton;

namespace workbench {

class frmreqedit : public ui::vxform, public FloatingView {
  Q_OBJECT
 public:
  // The size it was designed with; fitControls grows it where this screen's fonts need more.
  static constexpr int kDesignedWidth = 440, kDesignedHeight = 282;
  explicit frmreqedit(QWidget* parent = nullptr);
  ~frmreqedit() override;

  int DefaultHeight = 0;
  bool lRolled = false;
  bool lSaveSize = true;
  bool Resized = false;
  QToolButton* chkPin;
  QToolButton* cmdHide;
  QStatusBar* StatusBar;
  QWidget* tabsWidget() const { return tabsWidget_; }

  // The roll-up button: the tabs roll up to 32 pixels (the window to them and the status strip) or back
  // to the height the window was made with.
  void rollTabs();
  // The pin: the Workbench docks again.
  void pinClicked();

  // EditorWindow
  void setFormSet(vxrepset* formSet) override { formSet_ = formSet; }
  vxrepset* formSet() const override { return formSet_; }
  void setRequest(std::shared_ptr<model::orequest> request) override;
  TabFrame& Tabs() override { return *tabs_; }
  WindowRect windowRect() const override;
  void setWindowRect(WindowRect rect) override;
  void setEditorCaption(const std::string& caption) override;
  std::string editorCaption() const override;
  bool isShown() const override { return !isHidden(); }
  void setShown(bool shown) override { setVisible(shown); }
  void setSaveSize(bool on) override { lSaveSize = on; }
  WindowRect mainArea() const override;
  void rollTabsDown() override;
  void setHelpTopic(int topic) override;

  // FloatingView
  int designedHeight() const override { return DefaultHeight; }
  void layout() override;
  void showWindow() override;
  void hideWindow() override;
  void fitControls() override;

  // PanelHost
  void ShowChanges(bool noRedraw = false, bool reload = false) override;
  void Requery(int page = 0) override;
  bool InFilter() const override { return inFilter_; }
  void setInFilter(bool on) override;
  PanelHost* oForm() override;
  RequestPreview* Preview() override;

 public slots:
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void storeSetting(const char* name, const std::string& value) const;

  vxrepset* formSet_ = nullptr;
  std::shared_ptr<model::orequest> request_;
  QWidget* tabsWidget_;
  TabFrame* tabs_;
  bool inFilter_ = false;
  bool layingOut_ = false;
  bool cornered_ = false;  // the pin and the roll-up button are the tab frame's corner
};

}  // namespace workbench
