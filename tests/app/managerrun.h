#pragma once
// The request manager window through the program's own entry call, for the tests that walk it as a user
// does: an offscreen screen, a copy of the bundled installation with a site file, logged on as ADMIN with
// the installation's password; and the keys and answers a user gives on the way.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../ui/uitest.h"
#include "program/logon.h"
#include "program/vxkelvane.h"
#include "reqmgr/rmxreqmgr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/site.h"
#include "shell/text.h"
#include "ui/mainscreen.h"
#include "ui/qthost.h"

namespace workbench {
class cntdetail;
class frmvxreport;
}  // namespace workbench

namespace app {

inline void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &e);
}

// Answers the next message box with the button of this caption once it is up.
inline void answerBox(const QString& caption) {
  QTimer::singleShot(0, [caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no question is up";
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == caption) return b->click();
    FAIL() << "no button " << caption.toStdString();
  });
}

class ManagerRun : public ::testing::Test {
 protected:
  ManagerRun() {
    ui::testing::offscreenApp();
    char tmpl[] = "/tmp/kv_mgr_XXXXXX";
    home_ = mkdtemp(tmpl);
    std::filesystem::copy(KV_INSTALL_DIR, home_, std::filesystem::copy_options::recursive);
    shell::writeSiteFile(home_, {"Test Site", "", "help@site.example", "", "555 0100"});
    std::ifstream in(home_ + "/ADMIN-PASSWORD.txt");
    std::getline(in, password_);
  }
  ~ManagerRun() override {
    std::filesystem::current_path(former_);
    std::filesystem::remove_all(home_);
  }

  // Runs the entry call with `step` working the window once it is shown; the call's result.
  bool run(std::function<void(reqmgr::rmxreqmgr&, ui::MainScreen&)> step) {
    rt::Runtime runtime;
    rt::RuntimeScope scope(runtime);
    auto host = std::make_shared<ui::QtHost>();
    runtime.setHost(host);
    ui::MainScreen screen(*host);
    screen.show();
    program::LogonSource& logon = runtime.get<program::LogonSource>();
    logon.password = password_;
    std::filesystem::current_path(home_);
    // Waits for the window, then works it.
    std::function<void()> look = [&] {
      auto* w = screen.findChild<reqmgr::rmxreqmgr*>();
      if (!w || !w->isVisible()) return QTimer::singleShot(0, look);
      step(*w, screen);
    };
    QTimer::singleShot(0, look);
    program::EntryParameters entry;
    entry.function = rt::Value::text("REQUEST");
    entry.userId = rt::Value::text("ADMIN");
    const bool ok = program::vxkelvane(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
  }
  static std::string positioned() {
    rt::WorkArea* r = rt::session().find("Rpt_Rqst");
    return r && !r->eof() ? std::string(shell::text::trimAll(r->get("rq_name").asString())) : std::string();
  }
  // Chooses a folder of the tree as the keyboard does.
  static void chooseFolder(reqmgr::rmxreqmgr& w, const QString& name) {
    QTreeWidget* tree = w.tree();
    tree->setCurrentItem(tree->topLevelItem(0));
    for (int i = 0; i < 10 && tree->currentItem()->text(0) != name; ++i) press(tree, Qt::Key_Down);
  }

  // Opens the bundled request `name` of the folder in the editor on the Select Data Items tab with the
  // sample rows read, hands over the design window and its detail band, and closes the editor unsaved.
  bool inDetailBand(const QString& folder, const std::string& name,
                    const std::function<void(workbench::frmvxreport&, workbench::cntdetail&)>& act);

  std::string home_, password_;
  std::filesystem::path former_ = std::filesystem::current_path();
};

}  // namespace app
