// The site's entries of the request manager window's bars, filled from the custom menu file.
#include <QAction>
#include <QIcon>

#include "reqmgr/commandbars.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/helppages.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/sitemenus.h"
#include "shell/filecase.h"

namespace reqmgr {

namespace {

// Maps a code from the menu file to the bar entry that the file may change. The codes are compared
// exactly, capitals included, and an unknown one gives nullptr, which customizemenus skips.
std::shared_ptr<CommandEntry> siteEntry(CommandBars& bars, const std::string& code) {
  if (code == "RMBUTTON") return bars.button("_custom");
  if (code == "FILECUSTOM") return bars.entry("FileBar", "_custom");
  if (code == "VIEWCUSTOM") return bars.entry("viewbar", "_custom");
  if (code == "TOOLSCUSTOM") return bars.entry("toolsbar", "_custom");
  if (code == "HELPCUSTOM") return bars.entry("helpbar", "_custom");
  return nullptr;
}

}  // namespace

void customizemenus(rmxreqmgr& w) {
  CommandBars* bars = w.bars();
  if (!bars) return;
  std::optional<std::vector<SiteEntry>> entries = readSiteMenus();
  if (!entries) return;
  for (const SiteEntry& s : *entries) {
    std::shared_ptr<CommandEntry> e = siteEntry(*bars, s.code);
    if (!e || !e->action) continue;
    // Visibility is kept both in the definition and on the action. A hidden entry stops here and
    // keeps its former caption, command and picture.
    e->def.shown = s.visible;
    e->action->setVisible(s.visible);
    if (!s.visible) continue;
    if (const TaskLink* task = findTask(s.method)) {
      // The command captures its own copy of the name, so it doesn't depend on the task record.
      // The window is captured by reference and must outlive the command.
      const std::string name = task->name;
      e->def.run = [&w, name] { runTask(w, name); };
    }
    // The entry's action runs whatever command the file gave it last.
    if (!e->action->property("siteEntry").toBool()) {
      // Marks the action as connected. Without it, a second row or a later call for the same entry
      // would connect again, and one click would run the command twice.
      e->action->setProperty("siteEntry", true);
      std::weak_ptr<CommandEntry> weak = e;
      QObject::connect(e->action, &QAction::triggered, e->action, [weak] {
        if (auto entry = weak.lock(); entry && entry->def.run) entry->def.run();
      });
    }
    e->def.caption = s.caption;
    e->action->setText(QString::fromStdString(s.caption));
    e->def.statusText = s.message;
    e->action->setStatusTip(QString::fromStdString(s.message));
    if (!s.image.empty()) {
      if (std::optional<std::string> picture = shell::findFile("BMPS\\" + s.image)) {
        e->def.icon = s.image;
        e->action->setIcon(QIcon(QString::fromStdString(*picture)));
      }
    }
  }
  bars->RefreshCommandbars();
}

}  // namespace reqmgr
