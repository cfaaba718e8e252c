// The form-fill panel on the screen: made through its customisation class, two panels over one request
// agreeing after a pick, a fill and a clear by keys, drops and menus, the locks on its buttons, the
// narrow arrangement, and a picture of the panel.
#include "workbench/cntpdffiller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <filesystem>

#include "formfiles.h"
#include "../ui/uitest.h"
#include "labelrequests.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/lblitem.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using model::testing::text;
using Texts = std::vector<std::string>;

// Two panels stand over the one request in req, so a change made through either can be checked on
// the other. Tests change something, call window.Requery(0) and then read the lists, since a
// panel's rows are compared as they were last drawn.
class FormPanelTest : public labeltest::LabelFixture {
 protected:
  FormPanelTest() {
    ui::testing::offscreenApp();
    fs::create_directories(dir.file("PDFS"));
    set("vx_pdfdir", text(dir.file("PDFS").c_str()));
    form = dir.file("customer.pdf");
    testing::makePdf(form, {"Customer", "Street", "City", "Region", "Since"});
    floatingPanel = std::make_unique<cntpdffiller>();
    shell::ObjectArgs none;
    // made owns the object and docked only points into it. The cast gives null when the name
    // yields another class, hence the null checks below and the assertion that opens the first
    // test.
    made = ui::newobj("cntpdffiller_rdf", "vxui", none);
    docked = dynamic_cast<cntpdffiller*>(made.get());
    for (cntpdffiller* p : {docked, floatingPanel.get()}) {
      if (!p) continue;
      p->setHost(&window);
      // The lambda reads req through this when it is called, not when it is stored, so the panels
      // follow the request that open() puts there later. p is copied because the loop variable is
      // gone by then.
      window.panels.push_back([this, p] { p->Requery(req); });
      p->resize(720, 280);
    }
    if (docked) docked->show();
  }
  // Each test calls this first, as req is null until then. The events are processed so that
  // pending layout work is done before sizes and states are read.
  void open() {
    req = request("Form Fill", {});
    req->set("OutputType", text("Form-PDF"));
    window.Requery(0);
    QApplication::processEvents();
  }
  // Turns each row round to read as field=item: column 1 holds the field and column 0 the item
  // filling it. A filled row gives "City=Buyer City", an empty one "City=".
  static Texts rows(const ui::vx80listbox& list) {
    Texts out;
    for (int r = 0; r < list.count(); ++r) out.push_back(list.cell(r, 1) + "=" + list.cell(r, 0));
    return out;
  }
  // Looks rows up by text so that the tests don't depend on the order of the available items. The
  // first match wins; a missing text fails the test without stopping it and gives -1.
  static int rowOf(const ui::vx80listbox& list, int column, const std::string& text) {
    for (int r = 0; r < list.count(); ++r)
      if (list.cell(r, column) == text) return r;
    ADD_FAILURE() << "no row " << text;
    return -1;
  }
  // The press goes straight to the widget, so the test needs neither keyboard focus nor an active
  // window. No release is sent.
  static void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // Takes over the menu and deletes it; the texts are copied out first because the actions belong
  // to it.
  static Texts actions(QMenu* menu) {
    Texts out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    delete menu;
    return out;
  }

  // Declared before the panels so that it is destroyed after them: both hold a pointer to it as
  // their host.
  labeltest::FormSet window;
  std::unique_ptr<QObject> made;
  cntpdffiller* docked = nullptr;
  std::unique_ptr<cntpdffiller> floatingPanel;
  cntpdffiller& floating() { return *floatingPanel; }
  std::shared_ptr<model::orequest> req;
  std::string form;
};

TEST_F(FormPanelTest, PickFillAndClearByButtonsKeysAndDrops) {
  ASSERT_NE(docked, nullptr) << "made through cntpdffiller_rdf";
  open();
  EXPECT_FALSE(docked->cmdAdd->isEnabled()) << "no form yet";
  // The answer has to be queued before the click, since the file choice is made while the click is
  // handled.
  host->queue(rt::Answer::path(form));
  docked->cmdNewFile->click();
  window.Requery(0);
  for (cntpdffiller* p : {docked, floatingPanel.get()}) {
    EXPECT_EQ(p->txtFileName->text().toStdString(), "customer.pdf");
    EXPECT_EQ(rows(*p->List2), (Texts{"Customer=", "Street=", "City=", "Region=", "Since="}));
  }
  // The form was picked by its full path, but the command stored in the request names the file
  // alone.
  EXPECT_EQ(req->text("RunAfterOutput"), "DO vxmergepdf WITH 'customer.pdf'");

  // Ins fills the selected field with the selected item; both panels show it.
  docked->List1->setCurrentRow(rowOf(*docked->List1, 2, "Buyer City"));
  // Rows count from 0, so 2 is City, the third field given to makePdf.
  docked->List2->setCurrentRow(2);
  key(docked->List1, Qt::Key_Insert);
  window.Requery(0);
  for (cntpdffiller* p : {docked, floatingPanel.get()}) {
    EXPECT_EQ(rows(*p->List2)[2], "City=Buyer City");
    EXPECT_EQ(p->lblItemsSel->text().toStdString(), "1");
  }
  // A drop of an available item on the field list fills too.
  floating().List1->setCurrentRow(rowOf(*floating().List1, 2, "Buyer Name"));
  floating().List2->setCurrentRow(0);
  // The drop handler is called directly with source and target. No window.Requery follows, so the
  // next check also proves that the drop itself redraws the other panel.
  EXPECT_TRUE(floating().dropped(floating().List1, floating().List2));
  EXPECT_EQ(rows(*docked->List2)[0], "Customer=Buyer Name");

  EXPECT_EQ(actions(docked->fieldMenu(0)), (Texts{"&Remove", "-", "Change &Appearance...", "&Edit Data Item..."}));
  // Emptied so that the last thing shown afterwards can only come from Modify.
  host->clearShown();
  docked->Modify("Buyer Name", "Edit");
  EXPECT_TRUE(messages().empty());
  ASSERT_FALSE(host->shown().empty());
  EXPECT_EQ(host->shown().back().kind, rt::Shown::Kind::Form);
  EXPECT_EQ(host->shown().back().title, "Edit Data Item Details") << "the data item dialog opens on the item";

  // Del clears the selected field.
  docked->List2->setCurrentRow(2);
  key(docked->List2, Qt::Key_Delete);
  window.Requery(0);
  EXPECT_EQ(rows(*floating().List2)[2], "City=");
  // City and Customer were filled, so clearing City leaves one of two columns.
  EXPECT_EQ(req->columns()->Count(), 1u);
  // A column dragged from the design preview (its item label's drag) and dropped on the available items
  // leaves the request.
  {
    // One column is left at this point, so the drag carries 1 and the count must fall from 1 to 0.
    QMimeData column;
    column.setData(kItemLabelMime, QByteArray::number(1));
    QWidget* target = docked->List1->viewport();
    // Qt delivers drags over a scrolling widget to its viewport, so both events are sent there and
    // not to the list.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &column, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the preview's drag is taken";
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &column, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    window.Requery(0);
    EXPECT_EQ(req->columns()->Count(), 0u);
    // Put back so that the locked part below has a column which Del could wrongly remove.
    req->columns()->additem("Buyer Name");
    window.Requery(0);
  }

  // The owner ANN locked the data items and the output; BOB may look only.
  req->set("LockDataItems", rt::Value::logical(true));
  req->set("LockOutput", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  window.Requery(0);
  // A filled row is selected so that the disabled buttons are due to the lock and not to a missing
  // selection.
  docked->List2->setCurrentRow(0);
  EXPECT_FALSE(docked->cmdAdd->isEnabled());
  EXPECT_FALSE(docked->cmdRemove->isEnabled());
  EXPECT_FALSE(docked->cmdNewFile->isEnabled());
  EXPECT_TRUE(docked->lblLocked->isVisibleTo(docked));
  key(docked->List2, Qt::Key_Delete);
  // The key doesn't pass through the disabled button, so the lock must hold on this path as well.
  EXPECT_EQ(req->columns()->Count(), 1u);
}

TEST_F(FormPanelTest, NarrowPanelsAndTheTabOrder) {
  open();
  // The captions change somewhere between 720 and 520, and the second button goes between 520 and
  // 340; the exact limits are not pinned.
  struct Case {
    int width;
    const char* add;
    const char* remove;
    bool removeShown;
  } cases[] = {{720, "&Fill", "&Clear", true}, {520, "&Add", "&Remove", true}, {340, "&Add", "&Remove", false}};
  for (const Case& c : cases) {
    docked->resize(c.width, 280);
    QApplication::processEvents();
    EXPECT_EQ(docked->cmdAdd->text().toStdString(), c.add) << c.width;
    EXPECT_EQ(docked->cmdRemove->text().toStdString(), c.remove) << c.width;
    EXPECT_EQ(docked->cmdRemove->isVisibleTo(docked), c.removeShown) << c.width;
    if (c.removeShown) {
      EXPECT_LE(docked->List2->geometry().right(), c.width) << c.width;
    }
  }
  // Tab reaches both lists and the buttons.
  std::vector<QWidget*> reached;
  QWidget* w = docked->cboGroup;
  // Takes twelve widgets of the focus chain, beginning with cboGroup itself. The check below asks
  // only that the wanted ones are among them, not in which order.
  for (int i = 0; i < 12; ++i, w = w->nextInFocusChain()) reached.push_back(w);
  for (QWidget* wanted : std::initializer_list<QWidget*>{docked->List1, docked->List2, docked->cmdAdd, docked->cmdRemove,
                                                         docked->cmdNew, docked->cmdNewFile})
    EXPECT_NE(std::find(reached.begin(), reached.end(), wanted), reached.end()) << wanted->objectName().toStdString();
}

TEST_F(FormPanelTest, LooksRight) {
  open();
  host->queue(rt::Answer::path(form));
  docked->pickForm();
  window.Requery(0);
  // Fields 0, 2 and 3 are filled while Street (1) and Since (4) stay empty, so the picture has
  // both kinds of row and the counter must read 3.
  for (auto [item, field] : std::vector<std::pair<const char*, int>>{{"Buyer Name", 0}, {"Buyer City", 2}, {"Buyer Region", 3}}) {
    docked->List1->setCurrentRow(rowOf(*docked->List1, 2, item));
    docked->List2->setCurrentRow(field);
    docked->Fill();
  }
  window.Requery(0);
  set("pg_showwidth", rt::Value::logical(true));
  window.Requery(0);
  // Selected after the last redraw so that the picture shows a marked row in both lists.
  docked->List2->setCurrentRow(1);
  docked->List1->setCurrentRow(rowOf(*docked->List1, 2, "Buyer E-mail"));
  QApplication::processEvents();
  EXPECT_EQ(docked->lblItemsSel->text().toStdString(), "3");
  ui::testing::shoot(*docked, "workbench-form-fill");
}

}  // namespace
}  // namespace workbench
