// The tabbed viewer offscreen: the main page and a drill-down page opened by a click on a link of the
// main page, the docked output toolbar, the outline list, and closing the last page closing the viewer;
// with KV_SCREENSHOTS a picture of it.

#include "output/drilldownviewer.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QLayout>
#include <QToolButton>

#include "layout/linkmarkup.h"
#include "output/previewtoolbarwidgets.h"
#include "outputapp.h"
#include "outputstage.h"
#include "reports/preview.h"

namespace output {
namespace {

using rt::Value;
using testing::OutputStage;

class ViewerWindow : public OutputStage {
 protected:
  ViewerWindow() {
    testing::app();
    sales({{"anna", "a@x.test", "pen", 1.5}, {"anna", "a@x.test", "pad", 3}, {"bjorn", "b@x.test", "ink", 2.25},
           {"carla", "c@x.test", "chair", 45.9}});
    set("out_detsum", "Summary");
    set("rq_desc", "Sales by buyer");
    rt::Names& n = t->names();
    n.declarePublic("srt_key"), n.dimension("srt_key", 1).at(1) = Value::text("Buyer");
    n.declarePublic("srt_name"), n.dimension("srt_name", 1).at(1) = Value::text("BUYER");
    // A totals-only report: one line per buyer with the drill-down link and an outline entry.
    rpt::testing::Builder b;
    b.band(rpt::band::PageHeader, 3000);
    b.text(0, "Sales by buyer", 500, 0, 30000);
    b.band(rpt::band::GroupHeader, 2500, "BUYER");
    b.field(1, "BUYER", 0, 0, 20000).comment = layout::groupValueMarkup(true, false, 1, "BUYER") + "\r\n#UR OUTLINE=BUYER";
    b.band(rpt::band::Detail, 2500);
    b.field(2, "ALLTRIM(BUYER) + ': ' + ALLTRIM(ITEM) + '|' + ALLTRIM(STR(AMOUNT, 8, 2))", 0, 3000, 40000);
    b.band(rpt::band::GroupFooter, 0, "BUYER");
    b.layout().save(dir.file("buyers.frx"));
    set("tmp_frxname", dir.file("buyers.frx"));
    // A designer who may see SQL and edit layouts: every button of the toolbar shows.
    for (const char* right : {"lg_sql", "lg_design", "lg_editfrx", "pf_editfrx"}) shell::setSetting(right, Value::logical(true));
  }
};

TEST_F(ViewerWindow, ALinkOpensATabAndTheLastPageClosesTheViewer) {
  std::shared_ptr<DrillDownViewer> viewer = newDrillDownViewer();
  frmvxdrilldown* w = viewerWindow(viewer);
  ASSERT_NE(w, nullptr);
  bool checked = false;
  QTimer::singleShot(0, [&] {
    ASSERT_EQ(w->pages->count(), 1);
    EXPECT_EQ(w->pages->tabText(0), "Sales by buyer");
    auto* main = qobject_cast<rpt::PreviewWindow*>(w->pages->widget(0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(w->outline->count(), 3) << "one outline entry per buyer";
    // A click on bjorn's line (the second group header) opens his page.
    rpt::Document doc = rpt::render([&] {
      rpt::ReportCommand c;
      c.layout = dir.file("buyers.frx");
      c.summary = true;
      return c;
    }());
    const rpt::Item* bjorn = nullptr;
    for (const auto& it : doc.pages[0].items)
      if (it.text == "bjorn") bjorn = &it;
    ASSERT_NE(bjorn, nullptr);
    main->clickAt(bjorn->x + 10, bjorn->y + 10);
    ASSERT_EQ(w->pages->count(), 2);
    EXPECT_EQ(w->pages->tabText(1), "bjorn");
    EXPECT_EQ(w->pages->currentIndex(), 1);
    main->clickAt(bjorn->x + 10, bjorn->y + 10);
    EXPECT_EQ(w->pages->count(), 2) << "the page is shown once";
    ASSERT_NE(w->toolbar, nullptr);
    w->layout()->activate();
    EXPECT_LT(w->toolbar->mapTo(w, QPoint(0, 0)).y(), w->pages->mapTo(w, QPoint(0, 0)).y());
    EXPECT_EQ(w->toolbar->sendTo->itemText(0), "Printer");
    ASSERT_NE(w->filters, nullptr);
    EXPECT_FALSE(w->filters->isVisible()) << "the request has no dynamic filter lines";
    checked = true;
    if (qEnvironmentVariableIsSet("KV_SCREENSHOTS")) {
      w->setGeometry(0, 0, 1000, 640);
      for (int i = 0; i < 10; ++i) QApplication::processEvents();
      w->grab().save(QString(KV_SOURCE_DIR) + "/docs/screenshots/drilldown-viewer.png");
    }
    // The program ends the preview: every page closes, and the viewer with them.
    rpt::PreviewWindow::closeAll();
  });
  set("rq_detsum", "Summary");
  ViewerFactory former = setViewerFactory([viewer] { return viewer; });
  vxdrilldown(Value(), "", nullptr, "", "");  // the main page in a new viewer
  setViewerFactory(former);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace output
