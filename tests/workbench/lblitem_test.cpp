// The item labels of the live preview as widgets: the detail band's labels are item labels and its
// headings pass their clicks on; the menu a label shows and what its entries do to the preview; drops of
// labels and Data Items rows on a label or a page-header heading; the custom-layout question before the
// dialogs; the keys; and, in the design window, the tabs a double click and the entries show and the one
// appearance and data item dialog each window keeps.

#include "workbench/lblitem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <filesystem>

#include "../ui/uitest.h"
#include "editorfixture.h"
#include "model/lineitems.h"
#include "model/textrules.h"
#include "nosample.h"
#include "summaryrequests.h"
#include "ui/showmodal.h"
#include "ui/vx80listbox.h"
#include "workbench/cntdetail.h"
#include "workbench/cntlabdetail.h"
#include "workbench/cntpageheader.h"
#include "workbench/vxlinkreport.h"

namespace workbench {
namespace {

using model::testing::text;
using summarytest::Switches;
using Texts = std::vector<std::string>;

// An appearance dialog that stays open (not modal) and records what it is asked.
class FakeAppearance : public QWidget, public AppearanceDialog {
 public:
  explicit FakeAppearance(std::string caption) { shown.push_back(std::move(caption)); }
  void Requery(const rt::ObjectRef& column, const rt::ObjectRef&) override {
    shown.push_back(model::trimmedRight(model::textProperty(column, "Caption")));
  }
  void setOwner(PanelHost* host) override { owner = host; }
  void setApplyEnabled(bool on) override { applies = on; }
  Texts shown;
  PanelHost* owner = nullptr;
  bool applies = true;
};
class FakeItemDialog : public QWidget, public ItemDialog {
 public:
  explicit FakeItemDialog(std::string name) { shown.push_back(std::move(name)); }
  void Requery(const std::string& name) override { shown.push_back(name); }
  Texts shown;
};

std::string captionOf(const shell::ObjectArgs& args) {
  return args.empty() ? "" : model::trimmedRight(model::textProperty(args[0].asObject(), "Caption"));
}

// The menu texts as a person reads them, separators as "-".
Texts entries(QMenu& menu) {
  Texts out;
  for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// ---- in a preview of its own

class LabelTest : public summarytest::SummaryFixture {
 protected:
  LabelTest() {
    ui::testing::offscreenApp();
    appendNotesAndWide();
    app->loaditems();
    preference = std::make_shared<Switches>();
    for (const char* right : {"AccessDataItems", "AllowHide"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    request = portraitColumns();
    for (const char* c : {"Name", "Price", "Quantity", "Region"})
      EXPECT_TRUE(request->columns()->additem(c)) << c;
    preview = std::make_unique<cntpreview>(nullptr, testing::noSample());
    preview->resize(750, 400);
    preview->Requery(request);
  }
  ~LabelTest() override {
    preview.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  cntdetail& detail() const { return *dynamic_cast<cntdetail*>(preview->band("Detail")); }
  cntpageheader& header() const { return *dynamic_cast<cntpageheader*>(preview->band("PageHeader")); }
  lblitem* label(int i) const { return qobject_cast<lblitem*>(detail().itemLabel(i)); }
  std::shared_ptr<model::crqstitem> column(size_t n) const { return request->columns()->column(n); }
  Texts names() const {
    Texts out;
    for (size_t n = 1; n <= request->columns()->Count(); ++n)
      out.emplace_back(rt::chars::trim(column(n)->text("DataItemName")));
    return out;
  }
  void columnsAre(const Texts& wanted) {
    while (request->columns()->Count() > 0) request->columns()->remove(rt::Value::number(1));
    for (const std::string& n : wanted) EXPECT_TRUE(request->columns()->additem(n)) << n;
    preview->Requery(request);
  }
  // The data a drag of the label at i carries, and the label itself as its source.
  static std::unique_ptr<QMimeData> dragOf(lblitem& l) { return std::unique_ptr<QMimeData>(l.dragData()); }

  std::shared_ptr<model::orequest> request;
  std::shared_ptr<Switches> preference;
  std::unique_ptr<cntpreview> preview;
};

TEST_F(LabelTest, TheDetailBandsLabelsAreItemLabelsAndItsHeadingsPassTheirClicksOn) {
  column(2)->setProperty("Line2", rt::Value::logical(true));
  preview->Requery(nullptr);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    lblitem* l = label(i);
    ASSERT_NE(l, nullptr) << "made by the class lblitem";
    EXPECT_EQ(l->nItem, i);
    EXPECT_EQ(l->DataItem(), names()[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(l->ToolTipText(), l->DataItem());
    EXPECT_EQ(l->application().get(), app.get());
    EXPECT_EQ(l->acceptDrops(), i != 2) << "a second-line label takes no drops";
    EXPECT_NE(qobject_cast<lnitem*>(detail().topLine(i)), nullptr);
  }
  auto* heading = qobject_cast<lblitemheader*>(detail().headingLabel(2));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->item(), label(2));
  EXPECT_FALSE(heading->acceptDrops());

  // The menu: the default entry in bold with its access key, the entries of the table in order.
  QMenu menu;
  label(1)->fillMenu(menu);
  EXPECT_EQ(entries(menu), (Texts{"Show Workbench", "-", "&Change Appearance...", "&Edit Data Item...",
                                  "Add Linked Report...", "-", "Remove", "Hide", "Move to second line", "-",
                                  "Group", "Filter", "-", "Create New Data Item..."}));
  EXPECT_EQ(menu.defaultAction()->text(), "&Change Appearance...");
  EXPECT_TRUE(menu.defaultAction()->font().bold());

  // The second-line heading's right-click is its label's menu; the menu key on a label is its right-click.
  Texts seen;
  ui::queueMenuStep([&](QMenu& m, const QPoint&) {
    seen = entries(m);
    return nullptr;
  });
  heading->RightClick();
  EXPECT_EQ(seen.at(8), "Move to main line") << "the menu of the second-line column";
  // A page-header heading's right-click is its column's menu too.
  column(3)->setProperty("LinkedReport", text("DETAILS"));
  preview->Requery(nullptr);
  seen.clear();
  ui::queueMenuStep([&](QMenu& m, const QPoint&) {
    seen = entries(m);
    return nullptr;
  });
  header().headingA(3)->RightClick();
  ASSERT_GT(seen.size(), 4u);
  EXPECT_EQ(seen.at(4), "Edit Linked Report...") << "the menu of the third column";
  column(3)->setProperty("LinkedReport", text(""));
  preview->Requery(nullptr);
  seen.clear();
  ui::queueMenuStep([&](QMenu& m, const QPoint&) {
    seen = entries(m);
    return nullptr;
  });
  QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
  QApplication::sendEvent(label(3), &menuKey);
  EXPECT_EQ(seen.at(8), "Move to second line");
  EXPECT_EQ(ui::pendingMenuSteps(), 0u);

  // Enter is a double click: the appearance dialog on the label's column.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(label(1), &enter);
  EXPECT_TRUE(messages().empty());
  ASSERT_FALSE(host->shown().empty());
  EXPECT_EQ(host->shown().back().kind, rt::Shown::Kind::Form);
  EXPECT_EQ(host->shown().back().title.rfind("Change Appearance of Data Item ", 0), 0u) << host->shown().back().title;

  // The focus goes through the labels in column order.
  EXPECT_EQ(label(1)->focusPolicy(), Qt::StrongFocus);
  QWidget* next = label(1)->nextInFocusChain();
  while (next && !qobject_cast<lblitem*>(next) && !qobject_cast<lblitemheader*>(next))
    next = next->nextInFocusChain();
  EXPECT_EQ(next, heading == nullptr ? nullptr : static_cast<QWidget*>(label(2)));
}

TEST_F(LabelTest, TheLabelsOfALabelRequestAreItemLabelsOfTheirColumns) {
  request->set("RequestType", text("Labels"));
  preview->Requery(nullptr);
  auto* band = dynamic_cast<cntlabdetail*>(detail().subBand("Label"));
  ASSERT_NE(band, nullptr);
  auto* l = qobject_cast<lblitem*>(band->itemLabel(2));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->nItem, 2);
  EXPECT_EQ(l->DataItem(), "Price");
  QMenu menu;
  l->fillMenu(menu);
  Texts disabled;
  for (QAction* a : menu.actions())
    if (!a->isSeparator() && !a->isEnabled()) disabled.push_back(a->text().toStdString());
  EXPECT_EQ(disabled, (Texts{"Move", "Group"}));
  l->choose(ColumnEntry::Remove);
  EXPECT_EQ(names(), (Texts{"Name", "Quantity", "Region"}));
}

TEST_F(LabelTest, TheMenusEntriesChangeTheColumnAndRedrawThePreview) {
  // Two columns of the same caption: Remove on the second takes out the second.
  ASSERT_TRUE(request->columns()->additem("Price", false, "", 0, true));
  column(5)->setProperty("Header1", text("Second price"));
  preview->Requery(nullptr);
  ui::queueMenuStep([](QMenu& m, const QPoint&) {
    for (QAction* a : m.actions())
      if (a->text() == "Remove") return a;
    return static_cast<QAction*>(nullptr);
  });
  label(5)->RightClick();
  EXPECT_EQ(names(), (Texts{"Name", "Price", "Quantity", "Region"}));
  EXPECT_EQ(label(5), nullptr) << "redrawn";
  EXPECT_EQ(header().headingA(2)->Caption(), "Price");

  label(3)->choose(ColumnEntry::HideShow);
  EXPECT_TRUE(column(3)->flag("Hidden"));
  EXPECT_EQ(label(3)->ForeColor(), kHiddenColor) << "drawn as a hidden item";
  label(3)->choose(ColumnEntry::HideShow);
  EXPECT_FALSE(column(3)->flag("Hidden"));

  label(4)->choose(ColumnEntry::Filter);
  ASSERT_EQ(request->filters()->Count(), 1u);
  label(4)->choose(ColumnEntry::Group);
  EXPECT_TRUE(column(4)->flag("Hidden"));
  EXPECT_EQ(header().headingA(4), nullptr) << "a hidden column has no heading";
  label(2)->choose(ColumnEntry::MoveLine);
  EXPECT_NE(detail().headingLabel(2), nullptr) << "on the second line";

  // A label whose column is no longer there does nothing, and the preview is drawn again.
  QPointer<lblitem> stale = label(1);
  request->columns()->remove(rt::Value::number(1));
  stale->choose(ColumnEntry::HideShow);
  EXPECT_EQ(names(), (Texts{"Price", "Quantity", "Region"}));
  EXPECT_EQ(label(1)->DataItem(), "Price");
  EXPECT_EQ(label(4), nullptr);
}

TEST_F(LabelTest, DroppedLabelsAndRowsReorderAndAddColumnsAtTheTarget) {
  struct Case {
    const char* what;
    int from, to;
    bool ontoHeading;
    Texts order;
  } cases[] = {
      {"first onto third", 1, 3, false, {"Price", "Quantity", "Name", "Region"}},
      {"fourth onto second", 4, 2, false, {"Name", "Region", "Price", "Quantity"}},
      {"onto itself", 2, 2, false, {"Name", "Price", "Quantity", "Region"}},
      {"onto the heading of the first", 3, 1, true, {"Quantity", "Name", "Price", "Region"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    columnsAre({"Name", "Price", "Quantity", "Region"});
    lblitem* dragged = label(c.from);
    auto data = dragOf(*dragged);
    if (c.ontoHeading) {
      lblitemheader* target = header().headingB(c.to);
      EXPECT_EQ(target->dragOver(data.get(), dragged, QPoint(2, 2)), Qt::CopyAction);
      target->takeDrop(data.get(), dragged);
    } else {
      lblitem* target = label(c.to);
      EXPECT_EQ(target->dragOver(data.get(), dragged, QPoint(2, 2)), Qt::MoveAction);
      EXPECT_EQ(target->cuePicture(), "LEFTARROW.BMP");
      target->dragOver(data.get(), dragged, QPoint(target->width() - 2, 2));
      EXPECT_EQ(target->cuePicture(), "ADD.BMP");
      target->takeDrop(data.get(), dragged, QPoint(2, 2));
    }
    EXPECT_EQ(names(), c.order);
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(label(i)->DataItem(), c.order[static_cast<size_t>(i - 1)]) << "redrawn";
  }

  // Rows of a Data Items list dropped on the second column stand before it in the list's order.
  columnsAre({"Name", "Price"});
  ui::vx80listbox list;
  list.setMultiSelect(true);
  for (const char* n : {"Quantity", "Region"}) list.item(list.addRow({n, "", n}))->setSelected(true);
  QMimeData rows;
  EXPECT_EQ(label(2)->dragAction(&rows, list.viewport()), Qt::MoveAction);
  EXPECT_TRUE(label(2)->takeDrop(&rows, list.viewport()));
  EXPECT_EQ(names(), (Texts{"Name", "Quantity", "Region", "Price"}));

  // Text dragged in from another program, and a label's data without the label, are refused.
  QMimeData outside;
  outside.setText("Region");
  auto forged = dragOf(*label(1));
  for (const QMimeData* data :
       {static_cast<const QMimeData*>(&outside), static_cast<const QMimeData*>(forged.get())}) {
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label(3), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(label(3)->dragAction(data, nullptr), Qt::IgnoreAction);
  }
  EXPECT_EQ(label(3)->dragAction(&outside, label(1)), Qt::IgnoreAction);
  EXPECT_EQ(names(), (Texts{"Name", "Quantity", "Region", "Price"}));

  // A label whose column went under it takes nothing, and the preview is drawn again.
  QPointer<lblitem> stale = label(4);
  auto staleData = dragOf(*label(1));
  request->columns()->remove(rt::Value::number(4));
  EXPECT_FALSE(stale->takeDrop(staleData.get(), label(1)));
  EXPECT_EQ(names(), (Texts{"Name", "Quantity", "Region"}));
  EXPECT_EQ(label(4), nullptr) << "redrawn without it";
  request->columns()->additem("Price");
  preview->Requery(nullptr);

  // Under another user's lock on the data items nothing is taken; the owner's drops are.
  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  auto data = dragOf(*label(4));
  EXPECT_EQ(label(1)->dragAction(data.get(), label(4)), Qt::IgnoreAction);
  EXPECT_FALSE(label(1)->takeDrop(data.get(), label(4)));
  EXPECT_EQ(header().headingB(1)->dragAction(data.get(), label(4)), Qt::IgnoreAction);
  EXPECT_EQ(names(), (Texts{"Name", "Quantity", "Region", "Price"}));
  set("pf_user", text("ANN"));
  EXPECT_TRUE(label(1)->takeDrop(data.get(), label(4)));
  EXPECT_EQ(names(), (Texts{"Price", "Name", "Quantity", "Region"}));
}

TEST_F(LabelTest, TheCustomLayoutQuestionComesOncePerRequestAndCancelStopsOnlyTheFirst) {
  std::vector<std::string> opened;
  testing::Replaced format("frmitemformat", "vxlivedesign",
                           ui::qtClass("frmitemformat", [&](shell::ObjectArgs& a) -> QObject* {
                             opened.push_back("appearance of " + captionOf(a));
                             return new QDialog;
                           }));
  testing::Replaced item("frmitemeditquick", "vxlivedesign",
                         ui::qtClass("frmitemeditquick", [&](shell::ObjectArgs& a) -> QObject* {
                           opened.push_back(a.at(2).asLogical() ? "new item" : "item " + a.at(0).asString());
                           return new FakeItemDialog("");
                         }));
  struct Case {
    const char* what;
    std::function<void(lblitem&)> act;
    const char* opens;
  } cases[] = {
      {"Change Appearance...", [](lblitem& l) { l.FormatClick(); }, "appearance of Price"},
      {"Edit Data Item...", [](lblitem& l) { l.EditItem(); }, "item Price"},
      {"Create New Data Item...", [](lblitem& l) { l.NewItem(); }, "new item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request->set("Layout", text("SALES.FRX"));
    request->set("lIgnoreLayoutWarning", rt::Value::logical(false));
    opened.clear();
    host->clearShown();
    host->queue(rt::Answer::caption("Cancel"));
    c.act(*label(2));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("foreign (custom) layout"), std::string::npos);
    EXPECT_TRUE(opened.empty()) << "Cancel stops the first";
    host->clearShown();
    c.act(*label(2));
    EXPECT_TRUE(messages().empty()) << "asked once";
    EXPECT_EQ(opened, Texts{c.opens});
    // The other operations ask no more either.
    for (const Case& other : cases) other.act(*label(2));
    EXPECT_TRUE(messages().empty());
  }

  // A double click on a page-header heading is the appearance of its column.
  opened.clear();
  header().headingA(3)->DblClick();
  EXPECT_EQ(opened, Texts{"appearance of Quantity"});
}

// ---- in the design window

class DesignLabelTest : public testing::EditorTest {
 protected:
  DesignLabelTest() {
    auto preference = std::make_shared<Switches>();
    for (const char* right : {"AccessDataItems", "AllowHide"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    request = sales();
    for (const char* c : {"Region", "Make", "Model"}) EXPECT_TRUE(request->columns()->additem(c)) << c;
    EXPECT_NE(open(request, "2"), nullptr);
    preview = design().findChild<cntpreview*>();
    EXPECT_NE(preview, nullptr);
    preview->Requery(request);
  }
  lblitem* label(int i) const {
    return qobject_cast<lblitem*>(dynamic_cast<cntdetail*>(preview->band("Detail"))->itemLabel(i));
  }
  std::shared_ptr<model::orequest> request;
  cntpreview* preview = nullptr;
};

TEST_F(DesignLabelTest, TheEntriesShowTheirTabsAndEachWindowKeepsOneDialogOfEachKind) {
  set->SetTab(1);
  label(4)->choose(ColumnEntry::Group);
  EXPECT_EQ(set->activeTabs().ActivePage(), 4) << "the Sort/Group tab";
  EXPECT_TRUE(request->columns()->column(4)->flag("Hidden"));
  EXPECT_TRUE(bar().saveEnabled()) << "changes pending after the redraw";
  label(2)->choose(ColumnEntry::Filter);
  EXPECT_EQ(set->activeTabs().ActivePage(), 3) << "the Filters tab";
  EXPECT_EQ(request->filters()->Count(), 1u);

  // The menu stops the design window's menu timer.
  design().Timer1->setEnabled(true);
  ui::queueMenuStep([](QMenu&, const QPoint&) { return nullptr; });
  label(1)->RightClick();
  EXPECT_FALSE(design().Timer1->enabled());

  // A double click shows the Data Items tab and the appearance; a second label re-targets the open
  // dialog. Under another user's lock on the data items it opens with Apply off.
  std::vector<FakeAppearance*> made;
  testing::Replaced format("frmitemformat", "vxlivedesign",
                           ui::qtClass("frmitemformat", [&](shell::ObjectArgs& a) -> QObject* {
                             made.push_back(new FakeAppearance(captionOf(a)));
                             return made.back();
                           }));
  set->SetTab(1);
  label(1)->DblClick();
  EXPECT_EQ(set->activeTabs().ActivePage(), 2);
  EXPECT_EQ(set->nTabPage(), 2);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->owner, &design());
  EXPECT_EQ(design().FormatDialog(), made[0]);
  EXPECT_TRUE(made[0]->applies);
  request->set("LockDataItems", rt::Value::logical(true));
  shell::setSetting("pf_user", text("BOB"), false);
  app->addProperty("UserLogon", text("BOB"));
  label(3)->FormatClick();
  EXPECT_EQ(made.size(), 1u) << "one per window";
  EXPECT_EQ(made[0]->shown, (Texts{"Price", "Make"}));
  EXPECT_FALSE(made[0]->applies);
  QPoint beside = label(3)->mapToGlobal(QPoint(label(3)->width(), 0));
  delete made[0];
  EXPECT_EQ(design().FormatDialog(), nullptr) << "forgotten when it goes";

  // The data item dialog the same way, beside the label and on the screen.
  std::vector<FakeItemDialog*> items;
  testing::Replaced item("frmitemeditquick", "vxlivedesign",
                         ui::qtClass("frmitemeditquick", [&](shell::ObjectArgs& a) -> QObject* {
                           items.push_back(new FakeItemDialog(a.at(0).asString()));
                           return items.back();
                         }));
  label(2)->EditItem();
  label(3)->EditItem();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->shown, (Texts{"Region", "Make"}));
  const QRect screen = design().screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(items[0]->geometry().topLeft()));
  (void)beside;
}

TEST_F(DesignLabelTest, TheLinkedReportDialogLinksTheColumnsOfTheDataItem) {
  // A summed column's caption is not its item's name: the dialog is given the item.
  request->set("RequestType", text("Summary"));
  ASSERT_TRUE(request->columns()->additem("Price", false, "Sum"));
  for (size_t n : {1, 5}) request->columns()->column(n)->setProperty("LinkedReport", text("CHILD"));
  preview->Requery(request);
  ASSERT_EQ(model::trimmedRight(request->columns()->column(5)->text("Caption")), "Sum of Price");
  std::string item;
  ui::queueFormStep([&](QDialog& d) {
    auto& link = dynamic_cast<vxlinkreport&>(d);
    item = link.cDataItem;
    EXPECT_EQ(link.cReport, "CHILD");
    link.clear();
  });
  QMenu menu;
  label(5)->fillMenu(menu);
  EXPECT_EQ(entries(menu).at(4), "Edit Linked Report...");
  label(5)->choose(ColumnEntry::LinkedReport);
  EXPECT_EQ(item, "Price");
  for (size_t n : {1, 5})
    EXPECT_EQ(model::trimmedRight(request->columns()->column(n)->text("LinkedReport")), "") << n;
  EXPECT_TRUE(bar().saveEnabled()) << "changes pending";
  EXPECT_EQ(label(5)->ForeColor(), 0) << "redrawn without the link's green";
}

}  // namespace
}  // namespace workbench
