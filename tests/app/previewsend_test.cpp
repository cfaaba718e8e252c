// A report previewed from the request manager and sent on from the preview's Send To list, through the
// program's own entry call on an offscreen screen and a copy of the bundled installation: the output
// folder holds the file sent, named as written, and nothing the run made for itself (its layout).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <set>
#include <string>

#include "../ui/uitest.h"
#include "managerrun.h"
#include "output/previewtoolbarwidgets.h"
#include "reports/preview.h"
#include "reqmgr/rmxreqmgr.h"
#include "ui/activex.h"

namespace {

using app::ManagerRun;
using app::press;

std::set<std::string> filesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Each time the preview is up: the first time sends it to `choice` under `typed` in the save dialog; then
// closes it, as a user leaves it. Looks again until `done`.
void sendFromThePreview(const QString& choice, const QString& typed, std::function<void()> whileUp,
                        std::shared_ptr<bool> done, std::shared_ptr<int> previews) {
  QTimer::singleShot(0, [=] {
    if (*done) return;
    QWidget* w = QApplication::activeModalWidget();
    output::vxtlbar* bar = nullptr;
    if (w && w->isVisible())
      for (QToolBar* t : w->findChildren<QToolBar*>())
        if (auto* b = dynamic_cast<output::vxtlbar*>(t)) bar = b;
    if (!bar || !w->findChild<rpt::PreviewWindow*>()) return sendFromThePreview(choice, typed, whileUp, done, previews);
    if ((*previews)++ == 0) {
      whileUp();
      const int entry = bar->sendTo->findText(choice);
      EXPECT_GE(entry, 0) << choice.toStdString();
      bar->sendTo->setCurrentIndex(entry);
      ui::testing::whenModalIs<QFileDialog>([typed](QFileDialog& dialog) {
        dialog.selectFile(typed);
        QMetaObject::invokeMethod(&dialog, "accept");
      });
      bar->cmdSend->click();
    }
    // The preview window's own Close ends the preview.
    if (auto* preview = w->findChild<rpt::PreviewWindow*>()) preview->close();
    sendFromThePreview(choice, typed, whileUp, done, previews);
  });
}

TEST_F(ManagerRun, ASendFromThePreviewLeavesOnlyTheFileSentInTheOutputFolder) {
  const std::string folder = home_ + "/OUTPUT";
  std::set<std::string> before, whilePreviewed, after;
  auto previews = std::make_shared<int>(0);
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen&) {
    chooseFolder(w, "Sales");
    QStandardItemModel* m = w.list()->model();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->item(r, 0)->text() == "SALES BY MAKE") row = r;
    ASSERT_GE(row, 0);
    QTreeView* list = w.list()->detailsView();
    list->setCurrentIndex(m->index(row, 0));
    before = filesOf(folder);
    // A stored request's PDF name: the Word document takes its own extension.
    auto done = std::make_shared<bool>(false);
    sendFromThePreview("Word Document", QString::fromStdString(folder + "/SALESMAKE.PDF"),
                       [&] { whilePreviewed = filesOf(folder); }, done, previews);
    press(list, Qt::Key_I, Qt::ControlModifier);
    *done = true;
    after = filesOf(folder);
    app::answerBox("Yes");
    press(list, Qt::Key_Escape);
  });
  (void)ok;
  EXPECT_GE(*previews, 1);
  std::set<std::string> added;
  for (const std::string& f : after)
    if (!before.count(f)) added.insert(f);
  // The run's layout stood beside the outputs while the preview was up, and went with the run.
  EXPECT_EQ(added, std::set<std::string>{"SALESMAKE.DOC"});
  EXPECT_GT(whilePreviewed.size(), before.size()) << "the preview was up when the folder was looked at";
}

}  // namespace
