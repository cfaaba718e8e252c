#pragma once
// The older request manager's command-bar control (class cbrReqMgrMenu of vxdefCbrReqMgr): the model's
// menu bar, toolbar and pop-up bands as one Qt menu bar, tool bars and menus. RecalcLayout makes the
// widgets follow the model; a tool's click, a band's opening and closing come out as signals.

#include <QWidget>
#include <map>
#include <set>

#include "reqmgr/oldcommandbar.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace reqmgr::windows {

class cbrReqMgrMenu : public QWidget {
  Q_OBJECT
 public:
  explicit cbrReqMgrMenu(QWidget* parent = nullptr);

  CommandBarModel& model() { return model_; }
  const CommandBarModel& model() const { return model_; }
  // Makes the widgets follow the bands and tools.
  void RecalcLayout();
  // The key handling of the window's key traps; true when the key was handled.
  bool keyDown(int code, int shift);
  bool keyUp(int code, int shift);
  // Clicks a tool as the user does: a tool that opens a band opens it and reports no click.
  void clickTool(const std::string& band, const std::string& tool);

  QMenuBar* menuBar() const { return menuBar_; }
  QToolBar* toolBar(const std::string& band) const;
  QMenu* menu(const std::string& band) const;
  QAction* action(const std::string& band, const std::string& tool) const;
  // The bars' right-click menu, the control's own band "SysCustomize": a show or hide entry per bar, then
  // "Customize..." (the View menu's Customize). Before it is shown the handlers may take entries away.
  QMenu* customizeMenu();
  // The tools whose image could not be found (each is logged once).
  const std::set<std::string>& missingImages() const { return missing_; }

 signals:
  void toolClicked(const QString& band, const QString& tool);
  void bandOpened(const QString& band);
  void bandClosed(const QString& band);
  // One of the control's own menus is about to be shown.
  void sysMenuAboutToShow(reqmgr::windows::CommandBand* band);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QIcon image(const std::string& file);
  void fillActions(QWidget* target, const CommandBand& band);
  QMenu* menuFor(const std::string& band);
  void openBand(const std::string& band);

  CommandBarModel model_;
  QMenuBar* menuBar_ = nullptr;
  std::map<std::string, QToolBar*> toolBars_;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, QAction*> actions_;  // by "band/tool" in capitals
  std::vector<QAction*> made_;
  std::map<std::string, QIcon> images_;
  std::set<std::string> missing_;
  QMenu* customize_ = nullptr;
  CommandBand sysCustomize_;
};

}  // namespace reqmgr::windows
