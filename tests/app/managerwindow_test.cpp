// The request manager window through the program's own entry call, on an offscreen screen and a copy of
// the bundled installation, logged on as ADMIN with the installation's password: the sample folders and
// their requests, the keys, Esc with the exit question, and a shut-down from the main screen.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QMenu>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../ui/uitest.h"
#include "managerrun.h"
#include "exchange/batchcontainer.h"
#include "exchange/dashboard.h"
#include "exchange/runconditionsdialog.h"
#include "model/chartoptions.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "shell/batchfile.h"
#include "program/logon.h"
#include "program/vxkelvane.h"
#include "reqmgr/rmxreqmgr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/password.h"
#include "shell/site.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/mainscreen.h"
#include "ui/qthost.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "runtime/expr/format.h"
#include "workbench/cntpreview.h"
#include "workbench/cntdetail.h"
#include "workbench/cntgroupbands.h"
#include "workbench/cntreportbands.h"
#include "workbench/cntxtabdetail.h"
#include "runtime/sql/sql.h"
#include "workbench/lblitem.h"
#include "workbench/cntlabdetail.h"
#include "workbench/frmitemeditquick.h"
#include "workbench/frmitemformat.h"
#include "workbench/frmvxreport.h"
#include "workbench/vxrepset.h"
#include "workbench/linkreport.h"
#include "workbench/vxlinkreport.h"
#include "workbench/vxreqprops.h"

namespace {

using app::answerBox;
using app::ManagerRun;
using app::press;

TEST_F(ManagerRun, TheSampleRequestsTheKeysAndEscWithTheExitQuestion) {
  int shown = 0;
  std::string onReturn;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen&) {
    ++shown;
    QTreeView* list = w.list()->detailsView();
    if (shown == 1) {
      EXPECT_GE(w.tree()->topLevelItem(0)->childCount(), 3) << "the sample folders";
      chooseFolder(w, "Sales");
      ASSERT_GE(w.list()->model()->rowCount(), 2);
      const int before = list->currentIndex().row();
      press(list, Qt::Key_Down);
      EXPECT_EQ(list->currentIndex().row(), before + 1);
      EXPECT_EQ(positioned(), w.list()->model()->item(before + 1, 0)->text().toStdString());
      onReturn = positioned();
      shell::setSetting("pg_exitok", rt::Value::logical(false));
      answerBox("No");
      press(list, Qt::Key_Escape);
      EXPECT_TRUE(w.isVisible()) << "answered No, the window stays";
      EXPECT_EQ(positioned(), onReturn) << "on the same request";
      answerBox("Yes");
      press(list, Qt::Key_Escape);
      EXPECT_FALSE(w.isVisible());
    }
  });
  EXPECT_TRUE(ok) << "the program ends with exit 0";
  EXPECT_EQ(shown, 1);
}

TEST_F(ManagerRun, PropertiesAndReportContentsOpenTheRequestPropertiesAtTheirPages) {
  std::vector<int> pages;
  std::shared_ptr<model::orequest> sample;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, "Sales");
    ASSERT_GE(w.list()->model()->rowCount(), 1);
    press(w.list()->detailsView(), Qt::Key_Down);
    for (const char* command : {"showprops", "showcontents"}) {
      ui::testing::whenModal([&, command](QWidget* modal) {
        auto* dialog = qobject_cast<workbench::vxreqprops*>(modal);
        if (!dialog) {
          ADD_FAILURE() << command << " opened no Request Properties";
          if (modal) modal->close();
          return;
        }
        pages.push_back(dialog->pages()->currentIndex() + 1);
        sample = dialog->oRequest;
        if (pages.size() == 1) ui::testing::shoot(*dialog, "request-properties");
        dialog->reject();
      });
      w.command(command);
    }
    // The linked-report dialog on a column of the same request finds the request itself among the
    // requests that show the column's item, or among those that ask for it.
    if (sample && sample->columns() && sample->columns()->Count() > 0) {
      const std::string item(shell::text::trimAll(sample->columns()->column(1)->text("DataItemName")));
      workbench::vxlinkreport link(item, "");
      link.setRequest(sample);
      const std::string name(shell::text::trimAll(sample->text("RequestName")));
      bool listed = false;
      for (bool include : {true, false})
        for (const workbench::PickerRow& row : workbench::pickerRows(sample->oKelvane(), item, include))
          listed = listed || row.key == name;
      EXPECT_TRUE(listed) << name << " on " << item;
      link.optExclude->setChecked(true);
      ui::testing::shoot(link, "linked-report");
    }
    screen.close();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(pages, (std::vector<int>{1, 3})) << "Properties at General, Report Contents at Summary";
}

TEST_F(ManagerRun, ClosingTheMainScreenWhileTheWindowIsShownEndsTheProgram) {
  bool closed = false;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    EXPECT_TRUE(shell::flagSetting("vx_reqmgr"));
    screen.close();
    closed = !screen.isVisible() && !w.isVisible();
  });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ok);
}

}  // namespace

namespace {

// Works the next request editor that comes up, other than `former`, once it is the modal window.
void whenEditorIsUp(std::function<void(workbench::frmvxreport&)> act, QPointer<workbench::frmvxreport> former,
                    int turns = 5000) {
  QTimer::singleShot(0, [act, former, turns] {
    auto* editor = qobject_cast<workbench::frmvxreport*>(QApplication::activeModalWidget());
    if (editor && editor != former.data() && editor->isVisible()) return act(*editor);
    if (turns > 0) whenEditorIsUp(act, former, turns - 1);
  });
}

}  // namespace

bool ManagerRun::inDetailBand(const QString& folder, const std::string& name,
                              const std::function<void(workbench::frmvxreport&, workbench::cntdetail&)>& act) {
  return run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, folder);
    QTreeView* list = w.list()->detailsView();
    for (int i = 0; i < w.list()->model()->rowCount() && positioned() != name; ++i) press(list, Qt::Key_Down);
    ASSERT_EQ(positioned(), name);
    whenEditorIsUp(
        [&](workbench::frmvxreport& editor) {
          editor.cntButtons().setPinPressed(true);
          editor.logic().formSet()->SetTab(2);
          auto* preview = editor.findChild<workbench::cntpreview*>();
          auto* detail = preview ? dynamic_cast<workbench::cntdetail*>(preview->band("Detail")) : nullptr;
          if (detail) {
            preview->refreshTick();  // the sample rows
            act(editor, *detail);
          }
          // The close box asks only about changes that are pending; an answer left waiting would meet the
          // next test's windows.
          if (editor.cntButtons().saveEnabled()) answerBox("No");
          editor.close();
        },
        nullptr);
    w.command("editrequest");
    screen.close();
  });
}

namespace {

// A picture of a window with another one over it where it stands, for a person to look at (KV_SHOTS).
void shootOver(QWidget& below, QWidget& above, const char* name) {
  const QByteArray folder = qgetenv("KV_SHOTS");
  if (folder.isEmpty()) return;
  QPixmap picture = below.grab();
  QPainter painter(&picture);
  const QPoint at = above.geometry().topLeft() - below.geometry().topLeft();
  painter.fillRect(QRect(at, QSize(above.width(), 18)), QColor(0, 90, 170));
  painter.setPen(Qt::white);
  painter.drawText(QRect(at + QPoint(6, 0), QSize(above.width() - 6, 18)), Qt::AlignVCenter, above.windowTitle());
  painter.drawPixmap(at + QPoint(0, 18), above.grab());
  painter.end();
  picture.save(QString::fromUtf8(folder) + "/" + name + ".png");
}

std::string requestRow(const std::string& name) {
  rt::WorkArea* r = rt::session().find("Rpt_Rqst");
  if (!r) return "<no table>";
  const uint32_t at = r->recno();
  std::string row;
  for (r->goTop(); !r->eof(); r->skip(1))
    if (std::string(shell::text::trimAll(r->get("rq_name").asString())) == name)
      for (const char* field : {"rq_desc", "out_type", "rq_fldvars", "rq_fltvars", "rq_srtvars"})
        row += r->get(field).asString() + "|";
  r->goTo(at);
  return row;
}

}  // namespace

TEST_F(ManagerRun, EditOpensTheEditorRunReopensItOnTheSameTabAndNoKeepsTheRow) {
  std::vector<int> tabs;
  std::string name, before, after, sampleStatus = "<no preview>";
  std::vector<std::string> firstRow, shownRow;  // the sample's first row in each column's picture, and the detail band
  QPointer<workbench::frmvxreport> first;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, "Sales");
    ASSERT_GE(w.list()->model()->rowCount(), 1);
    press(w.list()->detailsView(), Qt::Key_Down);
    name = positioned();
    std::function<void(workbench::frmvxreport&)> again = [&](workbench::frmvxreport& editor) {
      tabs.push_back(editor.Tabs().ActivePage());
      before = requestRow(name);
      editor.logic().request()->set("Description", rt::Value::text("Changed in the editor"));
      editor.ShowChanges();
      answerBox("No");
      editor.close();  // the close box: changes pending, answered No
    };
    whenEditorIsUp(
        [&](workbench::frmvxreport& editor) {
          first = &editor;
          tabs.push_back(editor.Tabs().ActivePage());
          auto* floating = dynamic_cast<QWidget*>(editor.logic().formSet()->Form2());
          if (floating && floating->isVisible()) {
            editor.logic().formSet()->SetTab(3);
            shootOver(editor, *floating, "workbench-floating");
          }
          // Docked, on the Filters tab, for the picture, with the live preview drawn from the sample rows
          // that its refresh timer reads.
          editor.cntButtons().setPinPressed(true);
          editor.logic().formSet()->SetTab(3);
          if (auto* preview = editor.findChild<workbench::cntpreview*>()) {
            preview->refreshTick();
            sampleStatus = preview->sample().status();
            if (const rt::ResultSet* rows = preview->sample().rows(); rows && !rows->rows.empty())
              for (const workbench::PreviewBand& b : preview->model().bands)
                if (b.name == "Detail")
                  for (size_t i = 0; i < b.items.size(); ++i) {
                    const workbench::PreviewItem& it = b.items[i];
                    if (it.kind != workbench::PreviewItem::Kind::Value || it.hidden || it.column < 1) continue;
                    const rt::Value& v = rows->rows[0][static_cast<size_t>(it.column - 1)];
                    std::string want = it.picture.empty() ? rt::displayText(v, rt::current().sets())
                                                          : rt::transform(v, it.picture, rt::current().sets());
                    if (it.picture.empty() && v.isText()) want = v.asString();
                    while (!want.empty() && want.back() == ' ') want.pop_back();
                    firstRow.push_back(want);
                    shownRow.push_back(preview->band("Detail")->texts()[i]);
                  }
          }
          ui::testing::shoot(editor, "request-editor");
          editor.logic().formSet()->SetTab(4);
          whenEditorIsUp(again, first);
          editor.cntButtons().click("cmdRun");
        },
        nullptr);
    w.command("editrequest");
    after = requestRow(name);
    screen.close();
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(tabs.size(), 2u) << "the editor, then the editor again after the run";
  EXPECT_EQ(tabs[1], 4) << "on the tab the run was started from";
  EXPECT_EQ(sampleStatus, "") << "the sample was read";
  EXPECT_FALSE(firstRow.empty());
  EXPECT_EQ(shownRow, firstRow) << "the detail band shows the first result row";
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before) << name;
}

namespace {

// The design window of the bundled request CARS IN STOCK: its detail band with one label per column
// showing the sample's first row, then as a form (heading at 5, value at 100 on each row).
TEST_F(ManagerRun, TheDetailBandOfCarsInStockInColumnsAndAsAForm) {
  struct Label {
    std::string caption;
    int x = 0, y = 0;
    int headingX = -1;
  };
  std::vector<Label> columns, form;
  auto labels = [](workbench::cntdetail& detail) {
    std::vector<Label> out;
    for (int i = 1; auto* l = detail.itemLabel(i); ++i) {
      Label got{std::string(shell::text::trimAll(l->Caption())), l->x(), l->y()};
      if (auto* h = detail.headingLabel(i)) got.headingX = h->x();
      out.push_back(got);
    }
    return out;
  };
  const bool ok = inDetailBand("Stock", "CARS IN STOCK", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    columns = labels(detail);
    ui::testing::shoot(editor, "preview-detail");
    editor.logic().request()->set("OutputType", rt::Value::text("Report-Form"));
    editor.ShowChanges();
    form = labels(detail);
    ui::testing::shoot(editor, "preview-detail-form");
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(columns.size(), 4u) << "Make, Model, Model Year, Asking Price";
  for (size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(columns[i].caption.empty()) << "a value of the sample";
    EXPECT_EQ(columns[i].headingX, -1);
    if (i > 0) {
      EXPECT_GT(columns[i].x, columns[i - 1].x) << "side by side";
    }
  }
  ASSERT_EQ(form.size(), 4u);
  for (size_t i = 0; i < form.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form[i].caption, columns[i].caption);
    EXPECT_EQ(form[i].headingX, 5);
    EXPECT_EQ(form[i].x, 100);
    if (i > 0) {
      EXPECT_GT(form[i].y, form[i - 1].y) << "one row each";
    }
  }
}

// The design window of the bundled request BUYER LABELS: a label of its three columns on their lines,
// with the empty outlines of the two further labels across the page.
TEST_F(ManagerRun, TheDetailBandOfBuyerLabelsShowsTheLabelThreeAcross) {
  std::vector<std::string> values;
  int copies = 0;
  const bool ok = inDetailBand("Customers", "BUYER LABELS", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    if (auto* label = dynamic_cast<workbench::cntlabdetail*>(detail.subBand("Label")))
      for (int i = 1; auto* l = label->itemLabel(i); ++i) values.emplace_back(shell::text::trimAll(l->Caption()));
    for (int k = 1; dynamic_cast<workbench::cntlabdetail*>(detail.subBand("Label" + std::to_string(k))); ++k) ++copies;
    ui::testing::shoot(editor, "preview-labels");
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(values.size(), 3u) << "Buyer Name, Buyer City, Buyer Region";
  for (const std::string& v : values) EXPECT_FALSE(v.empty());
  EXPECT_EQ(copies, 2) << "three across";
}

// The design window of the bundled cross-tab SELLER MONTHS: its band's row samples are the sellers the
// sample tables give first in the row axis's order.
TEST_F(ManagerRun, TheCrossTabBandOfSellerMonthsShowsTheFirstSellers) {
  std::array<std::string, 3> rows, columns;
  std::vector<std::string> expected;
  std::string title;
  const bool ok = inDetailBand("Sales Analysis", "SELLER MONTHS", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto* band = dynamic_cast<workbench::cntxtabdetail*>(detail.subBand("XTab"));
    ASSERT_NE(band, nullptr);
    // The row item set on the band, as a drop sets it, sorts both axes.
    EXPECT_TRUE(band->logic().dropOnRows("Seller Name"));
    rows = band->logic().rowValues;
    columns = band->logic().columnValues;
    title = band->lblTitle->text().toStdString();
    // The picture shows the whole band, scrolled into view.
    for (QWidget* w = band->parentWidget(); w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) {
        area->ensureWidgetVisible(band, 0, 0);
        break;
      }
    ui::testing::shoot(editor, "preview-crosstab");
    // The same sellers, asked of the sample tables on their own.
    for (const auto& row : rt::Sql::query("SELECT DISTINCT SELLERS.name FROM SALES JOIN CARS ON SALES.car_id = "
                                          "CARS.car_id JOIN SELLERS ON CARS.seller_id = SELLERS.seller_id "
                                          "WHERE YEAR(SALES.sale_date) = 2025 ORDER BY 1")
                               .rows)
      expected.emplace_back(shell::text::trimAll(row[0].asString()));
  });
  EXPECT_TRUE(ok);
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(rows, (std::array<std::string, 3>{expected[0], expected[1], expected[2]}));
  for (const std::string& month : columns) EXPECT_EQ(month.size(), 6u) << month << ": a month of the sample";
  EXPECT_EQ(title, "For each Seller Name, show the Sum of Sale Amount by Sale Month");
}

// The design window of the bundled request SALES BY MAKE: one header band for the make with its arrow and
// meta line, and a footer with a total under each summed column, standing under that column's label.
TEST_F(ManagerRun, ThePreviewOfSalesByMakeShowsItsGroupBands) {
  std::string meta, title;
  int totals = -1;
  bool lined = true;
  const bool ok = inDetailBand("Sales", "SALES BY MAKE", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto* preview = qobject_cast<workbench::cntpreview*>(detail.parentWidget());
    ASSERT_NE(preview, nullptr);
    auto* header = dynamic_cast<workbench::cntgroupheader*>(preview->band("cntGroupHeader1"));
    auto* footer = dynamic_cast<workbench::cntgroupfooter*>(preview->band("cntGroupFooter1"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    meta = header->lblMeta->Caption();
    title = footer->txtTitle->text().toStdString();
    totals = footer->nItems;
    for (int i = 1; auto* l = detail.itemLabel(i); ++i)
      if (auto* total = footer->total(i)) lined = lined && total->x() == l->x();
    ui::testing::shoot(editor, "preview-groups");
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(meta.starts_with("(Make)")) << meta;
  EXPECT_TRUE(title.starts_with("Group Footer for ")) << title;
  EXPECT_GT(totals, 0) << "the request totals its price";
  EXPECT_TRUE(lined) << "each total under its column";
}

// The design window of the bundled request BIG SALES 2025: its two filter lines joined by AND in the filter
// band, its sort order in the sorts band, and the grand totals band under the columns.
TEST_F(ManagerRun, ThePreviewOfBigSalesShowsItsFilterAndSortBands) {
  std::string filter, sorted;
  int filterLines = 0;
  const bool ok = inDetailBand("Sales", "BIG SALES 2025", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto* preview = qobject_cast<workbench::cntpreview*>(detail.parentWidget());
    ASSERT_NE(preview, nullptr);
    auto* filters = dynamic_cast<workbench::cntrepfilter*>(preview->band("Filters"));
    auto* sorts = dynamic_cast<workbench::cntrepsorts*>(preview->band("Sorts"));
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(sorts, nullptr);
    filter = filters->lblFilt->toPlainText().toStdString();
    filterLines = filters->drawing().lines;
    sorted = sorts->lblSort->Caption();
    ui::testing::shoot(editor, "preview-bands");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(filterLines, 2);
  EXPECT_NE(filter.find(" AND \n"), std::string::npos) << filter;
  EXPECT_FALSE(sorted.empty());
}

// The menu of a column's label over the preview of CARS IN STOCK, as the user sees it.
TEST_F(ManagerRun, AColumnLabelsMenuOverThePreviewOfCarsInStock) {
  std::vector<std::string> entries;
  bool hidden = false;
  const bool ok = inDetailBand("Stock", "CARS IN STOCK", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto* label = qobject_cast<workbench::lblitem*>(detail.itemLabel(1));
    if (!label) return;
    // The mouse over the label, where its menu opens.
    QCursor::setPos(label->mapToGlobal(label->rect().center()));
    QPointer<workbench::frmvxreport> window = &editor;
    QTimer::singleShot(0, [&entries, window] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !window) return;
      for (QAction* a : menu->actions()) entries.push_back(a->isSeparator() ? "-" : a->text().toStdString());
      // The window and the menu that stands over it, on one picture.
      const QRect area = window->frameGeometry().united(menu->geometry());
      QPixmap shot(area.size());
      shot.fill(Qt::darkGray);
      QPainter paint(&shot);
      paint.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
      paint.drawPixmap(menu->pos() - area.topLeft(), menu->grab());
      paint.end();
      QLabel picture;
      picture.setPixmap(shot);
      picture.setFixedSize(shot.size());
      ui::testing::shoot(picture, "preview-item-menu");
      // The user takes "Hide" from the keyboard.
      for (QAction* a : menu->actions())
        if (a->text() == "Hide") menu->setActiveAction(a);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    label->RightClick();
    hidden = editor.logic().request()->columns()->column(1)->flag("Hidden");
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(hidden) << "the entry chosen hid the column";
  ASSERT_FALSE(entries.empty()) << "the menu opened over the preview";
  EXPECT_EQ(entries[2], "&Change Appearance...");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Remove"), entries.end());
}

// The data item dialog in its creating mode over the design window of CARS IN STOCK: an aggregate item is
// stored in the bundled dictionary and, the request being a Detail request, not added to it.
TEST_F(ManagerRun, ANewAggregateItemOverThePreviewOfCarsInStock) {
  std::string title;
  bool stored = false, aggregate = false;
  size_t before = 0, after = 0;
  const bool ok = inDetailBand("Stock", "CARS IN STOCK", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto request = editor.logic().request();
    before = request->columns()->Count();
    ui::testing::whenModalIs<workbench::frmitemeditquick>([&](workbench::frmitemeditquick& dialog) {
      title = dialog.windowTitle().toStdString();
      workbench::ItemEditLogic& logic = dialog.logic();
      logic.txtName = "Total Stock Value";
      logic.leaveName();
      logic.typeExpression("SUM(price)");
      logic.txtDesc = "The value of the cars in stock";
      logic.txtGroup = workbench::ItemEditLogic::kUngrouped;
      dialog.showState();
      shootOver(editor, dialog, "data-item-dialog");
      answerBox("OK");  // "Cannot Add Aggregate To Detail"
      dialog.cmdApply->click();
    });
    detail.NewItem();
    after = request->columns()->Count();
    rt::ObjectRef item = model::findItemIn(request->oKelvane(), "Total Stock Value");
    stored = item != nullptr;
    rt::Value v;
    aggregate = item && item->getProperty("Aggregate", v) && v.type() == rt::Type::Logical && v.asLogical();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(title, "Create New Data Item");
  EXPECT_TRUE(stored);
  EXPECT_TRUE(aggregate);
  EXPECT_EQ(after, before) << "an aggregate is not added to a Detail request";
}

// A dashboard built in the window and run now: its three steps, the charted sample as its request draws
// it and then as a pie and as a line by the steps' chart options, run through the real driver, and the
// dashboard window shows once, after the last step, with the charts in step order inside it.
TEST_F(ManagerRun, ADashboardOfThreeChartedStepsShowsOnceAfterTheLast) {
  auto options = [](int type) {
    model::ChartOptions o;
    o.chartType = type;
    return model::withVxdashBlock("", model::chartOptionsText(o));
  };
  const std::vector<std::string> stepOptions{"", options(1), options(5)};
  struct Chart {
    QAbstractSeries::SeriesType kind;
    std::string title;
    QRect placed;
  };
  std::vector<std::vector<Chart>> dashboards;
  QSize window;
  std::vector<std::string> others;  // any other modal window met on the way
  QPointer<reqmgr::rmxreqmgr> first;
  int windows = 0;
  QTimer watch;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    first = &w;
    ++windows;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->objectName() == "vxrundash") {
          if (auto* now = modal->findChild<QPushButton*>("cmdRunNow")) now->click();
        } else if (auto* d = qobject_cast<exchange::dashboard*>(modal)) {
          std::vector<Chart> charts;
          for (QChartView* c : d->charts())
            charts.push_back({c->chart()->series().isEmpty() ? QAbstractSeries::SeriesTypeLine : c->chart()->series()[0]->type(),
                              c->chart()->title().toStdString(), c->geometry()});
          dashboards.push_back(charts);
          window = d->size();
          // The picture at the size of a maximised window on a common screen.
          if (!qgetenv("KV_SHOTS").isEmpty()) {
            d->resize(1280, 800);
            ui::testing::shoot(*d, "dashboard");
          }
          d->close();
        } else {
          others.push_back(modal->metaObject()->className() + std::string(" ") + modal->windowTitle().toStdString());
          modal->close();
        }
        return;
      }
      // The window again after the run: the user leaves.
      auto* again = screen.findChild<reqmgr::rmxreqmgr*>();
      if (again && again->isVisible() && again != first) {
        ++windows;
        watch.stop();
        screen.close();
      }
    });
    watch.start(0);
    w.showdashboard();
    ASSERT_EQ(reqmgr::addtobatch(reqmgr::exchangeObject("_vxBatch"), {"SALES CHART", "SALES CHART", "SALES CHART"}), 3);
    rt::WorkArea& steps = rt::session().byAlias(shell::kWorkingBatch);
    size_t step = 0;
    for (steps.goTop(); !steps.eof(); steps.skip())
      if (!steps.deleted() && step < stepOptions.size()) steps.replace("out_b4gen", rt::Value::memo(stepOptions[step++]));
    reqmgr::actionSides().populatebatchlist(w);
    reqmgr::actionSides().runbatch(w, true);
  });
  watch.stop();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(others.empty()) << others.front();
  EXPECT_EQ(windows, 2) << "the window, and the window again after the run";
  ASSERT_EQ(dashboards.size(), 1u) << "shown once, after the last step";
  const std::vector<Chart>& charts = dashboards[0];
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_NE(charts[0].kind, QAbstractSeries::SeriesTypePie);
  EXPECT_NE(charts[0].kind, QAbstractSeries::SeriesTypeLine);
  EXPECT_EQ(charts[1].kind, QAbstractSeries::SeriesTypePie);
  EXPECT_EQ(charts[2].kind, QAbstractSeries::SeriesTypeLine);
  for (const Chart& c : charts) {
    EXPECT_EQ(c.title.rfind("Total ", 0), 0u) << c.title;
    EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(c.placed)) << c.title;
  }
}

// The item appearance dialog on the first column of SALES BY MAKE, over its design window.
TEST_F(ManagerRun, TheAppearanceOfAColumnOfSalesByMake) {
  std::string title, header;
  const bool ok = inDetailBand("Sales", "SALES BY MAKE", [&](workbench::frmvxreport& editor, workbench::cntdetail& detail) {
    auto* label = qobject_cast<workbench::lblitem*>(detail.itemLabel(1));
    if (!label) return;
    ui::testing::whenModalIs<workbench::frmitemformat>([&](workbench::frmitemformat& dialog) {
      title = dialog.windowTitle().toStdString();
      header = dialog.txtHdr2->text().toStdString() + dialog.txtHdr1->text().toStdString();
      shootOver(editor, dialog, "item-appearance");
      dialog.cmdCancel->click();
    });
    label->FormatClick();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(title, "Change Appearance of Data Item Make");
  EXPECT_FALSE(header.empty());
}

}  // namespace


// The batch step panel's run-conditions and queue rows, which the window keeps hidden, shown and worked:
// "Run If" answered with Monday and Friday goes into the two selected steps only, and "Add" puts the
// loaded batch's steps into the scheduler's run queue.
TEST_F(ManagerRun, TheBatchPanelsHiddenButtonsSetRunConditionsAndQueueTheBatch) {
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    w.viewlists("BATCH");
    ASSERT_EQ(reqmgr::addtobatch(reqmgr::exchangeObject("_vxBatch"), {"SALES CHART", "SALES CHART", "SALES CHART"}), 3);
    reqmgr::actionSides().populatebatchlist(w);
    const std::string file = reqmgr::savedBatchFile("WEEKLY");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    reqmgr::writebatch(file);
    reqmgr::actionSides().loadbatch(w, "_bWEEKLY.DBF");
    ASSERT_EQ(w.logic().props().text("BatchName"), "WEEKLY.DBF");
    reqmgr::actionSides().populatebatchlist(w);
    QTreeWidget* list = w.actionList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(1), 0, QItemSelectionModel::Select);
    reqmgr::actionSides().showbatchstep(w);
    auto* panel = w.findChild<exchange::batchcontainer*>();
    ASSERT_TRUE(panel) << "the window shows the step panel";
    for (QWidget* hidden : std::initializer_list<QWidget*>{panel->lblRunCaption, panel->lblRunConditions,
                                                          panel->cmdRunConditions, panel->lblBatch, panel->cmdQueue})
      hidden->show();

    ui::testing::whenModalIs<exchange::vxbatchconditions>([](exchange::vxbatchconditions& d) {
      d.optSpecific->setChecked(true);
      d.chkDays[0]->setChecked(true);
      d.chkDays[4]->setChecked(true);
      d.cmdOK->click();
    });
    panel->cmdRunConditions->click();
    const std::vector<uint32_t> steps = w.actionRowRecords();
    ASSERT_EQ(steps.size(), 3u);
    rt::WorkArea& batch = rt::session().byAlias(shell::kWorkingBatch);
    for (size_t row = 0; row < steps.size(); ++row) {
      batch.goTo(steps[row]);
      const std::string b4gen = batch.get("out_b4gen").asString();
      size_t blocks = 0;
      for (size_t at = b4gen.find("<Schedule>"); at != std::string::npos; at = b4gen.find("<Schedule>", at + 1)) ++blocks;
      EXPECT_EQ(blocks, row < 2 ? 1u : 0u) << "step " << row << ": " << b4gen;
      EXPECT_EQ(list->topLevelItem(static_cast<int>(row))->text(4).toStdString(),
                row < 2 ? "Monday, Friday" : "(none)") << row;
    }
    EXPECT_EQ(panel->lblRunConditions->text().toStdString(), "Monday, Friday");

    panel->cmdQueue->click();
    rt::WorkArea& queue = rt::session().use((std::filesystem::current_path() / "VXQUEUE.DBF").string(),
                                            shell::inFreeArea("_QUEUESEEN"));
    std::set<std::string> ids;
    int queued = 0;
    for (uint32_t r = 1; r <= queue.table().recordCount(); ++r) {
      queue.goTo(r);
      if (queue.deleted() || shell::text::trimAll(queue.get("cgroup").asString()) != "WEEKLY.DBF") continue;
      ++queued;
      EXPECT_EQ(shell::text::trimAll(queue.get("cstatus").asString()), "PENDING");
      ids.insert(std::string(shell::text::trimAll(queue.get("reqid").asString())));
    }
    rt::session().close(queue.number());
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(ids.size(), 3u) << "each queued step has its own id";
    EXPECT_EQ(panel->lblBatch->text().toStdString(), "In Kelvane! Scheduler");
    EXPECT_FALSE(panel->cmdQueue->geometry().intersects(panel->lblBatch->geometry())) << "Add leaves its caption readable";
    ui::testing::shoot(*panel, "batch-panel-queued");
    screen.close();
  });
  EXPECT_TRUE(ok);
}
