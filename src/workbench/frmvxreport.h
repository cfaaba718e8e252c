#pragma once
// frmvxreport: the request editor's design preview window (Form1 of the form set vxrepset). From top to
// bottom: the button bar `cntButtons`, the docked Workbench tabs `Tabs` (while docked) and the live
// preview `Preview`, each made by class name through the customisation layer ("cntreqbuttons_rdf",
// "cntreqtabs_rdf", "cntpreview_rdf"); a class that is not there yet is stood in for by an empty one
// that answers the same calls (the live preview until it is registered). What the window does is
// DesignLogic's (designlogic.h).
//
// Also here: the registration of the form set "vxrepset" of "vxlivedesign", which makes its two windows
// through "frmvxreport_rdf" and "frmreqedit_rdf".

#include <QPointer>
#include <memory>

#include "runtime/error.h"
#include "runtime/script/scriptstate.h"
#include "ui/newobj.h"
#include "ui/vxform.h"
#include "workbench/designlogic.h"
#include "workbench/editorviews.h"

class QAbstractButton;
class QPoint;
class QScrollArea;
class QWidget;

namespace ui {
class vxtimer;
}

namespace workbench {

class frmvxreport : public ui::vxform, public DesignView {
  Q_OBJECT
 public:
  explicit frmvxreport(QWidget* parent = nullptr);
  ~frmvxreport() override;

  DesignLogic& logic() { return logic_; }
  QWidget* buttonBarWidget() const { return barWidget_; }
  QWidget* tabsWidget() const { return tabsWidget_; }
  QWidget* previewWidget() const { return previewWidget_; }
  ui::vxtimer* Timer1 = nullptr;
  // The docked tabs' height: 277 rolled down, 30 rolled up.
  int tabsHeight() const { return tabsHeight_; }
  // The roll-up button: the docked tabs roll up or down, and the user's setting follows.
  void rollTabs();

  // EditorWindow
  void setFormSet(vxrepset* formSet) override;
  vxrepset* formSet() const override;
  void rollTabsDown() override;
  void setHelpTopic(int topic) override;
  void setRequest(std::shared_ptr<model::orequest> request) override;
  TabFrame& Tabs() override { return *tabs_; }
  WindowRect windowRect() const override;
  void setWindowRect(WindowRect rect) override;
  void setEditorCaption(const std::string& caption) override;
  std::string editorCaption() const override;
  bool isShown() const override { return !isHidden(); }
  void setShown(bool shown) override { setVisible(shown); }
  void setSaveSize(bool on) override { logic_.lSaveSize = on; }
  WindowRect mainArea() const override;

  // DesignView
  ButtonBar& cntButtons() override { return *bar_; }
  void maximise() override;
  bool maximised() const override;
  WindowRect minimum() const override { return {0, 0, 553, 467}; }
  void layout() override;
  void runModal() override;
  void closeWindow() override;
  void restoreMenuBar() override;
  void highlightBand(int tab) override;

  // PanelHost
  void ShowChanges(bool noRedraw = false, bool reload = false) override { logic_.ShowChanges(noRedraw, reload); }
  void Requery(int page = 0) override;
  bool InFilter() const override { return logic_.InFilter; }
  void setInFilter(bool on) override { logic_.InFilter = on; }
  bool AutoSecondLine() const override { return logic_.AutoSecondLine(); }
  void setAutoSecondLine(bool on) override { logic_.setAutoSecondLine(on); }
  PanelHost* oForm() override { return this; }
  RequestPreview* Preview() override { return preview_; }
  // The dialogs are watched: one that goes is forgotten, whichever way it goes.
  ItemDialog* DictDialog() const override { return dynamic_cast<ItemDialog*>(dictDialog_.data()); }
  void setDictDialog(ItemDialog* dialog) override { dictDialog_ = dynamic_cast<QObject*>(dialog); }
  AppearanceDialog* FormatDialog() const override { return dynamic_cast<AppearanceDialog*>(formatDialog_.data()); }
  void setFormatDialog(AppearanceDialog* dialog) override { formatDialog_ = dynamic_cast<QObject*>(dialog); }

  // The window's activation, as the window system's activation runs it.
  void activated();
  // The designer menu bar, installed once over the main screen's own.
  void installMenuBar();
  // Puts the floating Workbench, when it shows, above this window again.
  void raiseWorkbench();

 public slots:
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DesignLogic logic_;
  std::shared_ptr<model::orequest> request_;
  ButtonBar* bar_ = nullptr;
  QWidget* barWidget_ = nullptr;
  TabFrame* tabs_ = nullptr;
  QWidget* tabsWidget_ = nullptr;
  RequestPreview* preview_ = nullptr;
  QWidget* previewWidget_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QObject> dictDialog_, formatDialog_;
  int tabsHeight_ = 277;
  bool closing_ = false;
  bool layingOut_ = false;
  bool shownOnce_ = false;
  QPointer<QWidget> mainBar_;      // the main screen's menu bar while the designer's replaces it
  QPointer<QWidget> designerBar_;  // the designer's menu bar, once installed
};

// The tab frame of either editor window, made by name, over the window's panels.
QWidget* makeTabFrame(PanelHost& host, QWidget* parent);
// The main window's area, in which the editor's windows are placed, and its top left corner on the
// screen (the screen's when there is no main window).
WindowRect mainAreaOf();
QPoint mainOrigin();
// A window's place relative to the main window, and placing it there.
WindowRect rectOnMain(const QWidget& window);
void placeOnMain(QWidget& window, WindowRect rect);
// A class made by name through the layer, or nullptr when it is not there (yet).
template <class T>
std::unique_ptr<T> madeByName(const std::string& className, const std::string& library) {
  try {
    return ui::newobjAs<T>(className, library);
  } catch (const rt::ScriptStopped&) {
    throw;
  } catch (const rt::Error&) {
    return nullptr;
  }
}
// A button's picture from the installation's BMPS folder, found in any letter case; without the file a
// button without a caption shows `caption` instead, never an error.
void setButtonImage(QAbstractButton& button, const char* image, const char* caption);

}  // namespace workbench
