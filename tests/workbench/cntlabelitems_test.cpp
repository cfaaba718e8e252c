// The label items panel on the screen: two panels over one request (the docked and the floating window)
// agreeing after each change, the keys, drops and menus reaching the rules, the data-item dialog kept
// by the window, and a picture of the panel.
#include "workbench/cntlabelitems.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <filesystem>
#include <optional>

#include "../ui/uitest.h"
#include "labelrequests.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "runtime/expr/chars.h"
#include "ui/vx80listbox.h"

namespace workbench {
namespace {

using labeltest::FormSet;
using model::testing::text;
using Texts = std::vector<std::string>;

// A stand-in for the live design's data-item dialog: what it was made with and asked to show.
class FakeItemDialog : public QWidget, public ItemDialog {
 public:
  // The list begins with the name the dialog was made with and grows by one with each Requery, so
  // it tells a refilled dialog from a newly made one.
  explicit FakeItemDialog(std::string first) { shown.push_back(std::move(first)); }
  void Requery(const std::string& name) override { shown.push_back(name); }
  void setOwner(PanelHost* host) override { owner = host; }
  Texts shown;
  PanelHost* owner = nullptr;
};

// A class registered for one test, taken out again after it.
struct Registered {
  Registered(const char* name, const char* library, ui::QtFactory f) : name_(name), library_(library) {
    // A factory already registered under this name and library is kept before add() puts the
    // test's own in its place; the destructor puts it back, or removes the name if there was none.
    // The two pointers are stored as given, so the strings must outlive this object.
    if (const auto* entry = shell::classes().findIn(name, library)) saved_ = entry->factory;
    shell::classes().add(name, library, ui::qtClass(name, std::move(f)));
  }
  ~Registered() {
    if (saved_)
      shell::classes().add(name_, library_, saved_);
    else
      shell::classes().remove(name_);
  }
  const char* name_;
  const char* library_;
  shell::ClassFactory saved_;
};

// The punctuation pictures where the program finds them, in another letter case; made before the panels.
struct Pictures {
  explicit Pictures(shell::testing::TempDir& dir) {
    ui::testing::offscreenApp();
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("bmps"));
    for (std::string f : {"comma", "period", "colon", "dash"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / (f + ".bmp"),
                    dir.file("bmps/" + rt::chars::upper(f) + ".BMP"));
  }
};

class LabelPanelTest : public labeltest::LabelFixture {
 protected:
  LabelPanelTest() {
    ui::testing::offscreenApp();
    for (cntlabelitems* p : {&docked, &floating}) {
      p->setHost(&window);
      // The lambda reads the request member when it is called, not now, so open() only has to swap
      // the member and ask the window to re-query. It holds the addresses of the fixture and the
      // panel and must not be called after they are gone.
      window.panels.push_back([this, p] { p->Requery(request); });
      p->resize(780, 320);
    }
    // The floating panel is never shown, so checks of isVisible() have to use the docked one.
    docked.show();
  }
  void open(const std::shared_ptr<model::orequest>& r) {
    request = r;
    window.Requery(0);
    QApplication::processEvents();
  }
  static Texts shown(const ui::vx80listbox& list) {
    Texts out;
    for (int r = 0; r < list.count(); ++r) out.push_back(list.cell(r, 0) + "|" + list.cell(r, 1));
    return out;
  }
  // The panels share the request but keep their own lists, so a panel that changed the request
  // without having the other re-queried would fail here.
  void expectAgree(const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(shown(*docked.lstSelected), shown(*floating.lstSelected));
    EXPECT_EQ(shown(*docked.List1), shown(*floating.List1));
    EXPECT_EQ(docked.spnIndent->value(), floating.spnIndent->value());
  }
  static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &press);
  }
  int availableRow(const cntlabelitems& p, const std::string& name) {
    for (int r = 0; r < p.List1->count(); ++r)
      if (p.List1->cell(r, 0) == name) return r;
    ADD_FAILURE() << "no " << name;
    return -1;
  }
  void pick(cntlabelitems& p, const std::string& name) {
    p.List1->clearSelection();
    const int r = availableRow(p, name);
    p.List1->setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
  }

  // Members are built in this order, so pictures, which starts the application and copies the
  // bitmaps, must stand before the two panels. A QWidget cannot be built without a QApplication,
  // and the constructor's body runs too late to provide one.
  FormSet window;
  Pictures pictures{dir};
  cntlabelitems docked, floating;
  std::shared_ptr<model::orequest> request;
};

TEST_F(LabelPanelTest, TwoPanelsAgreeAfterEveryChange) {
  open(label({{"Buyer Name", 1}, {"Buyer City", 2}}));
  expectAgree("opening");
  // A change of line puts a row of 36 dashes in the list, so list rows and request columns count
  // differently: Buyer City is the second column but stands at row 2, counted from 0. The row
  // numbers below include these separators.
  EXPECT_EQ(shown(*docked.lstSelected), (Texts{"Buyer Name|  1", std::string(36, '-') + "|", "Buyer City|  2"}));
  EXPECT_FALSE(docked.lstSelected->rowSelectable(1)) << "a separator takes no selection";

  // Ins in the available list adds the item after the selected entry.
  docked.lstSelected->setCurrentRow(2);
  pick(docked, "Buyer Region");
  key(docked.List1, Qt::Key_Insert);
  expectAgree("Ins");
  EXPECT_EQ(columns(*request), (Texts{"Buyer Name@1", "Buyer City@2", "Buyer Region@2"}));

  floating.lstSelected->setCurrentRow(2);
  floating.cmdComma->click();
  expectAgree("the comma button");
  EXPECT_EQ(floating.lstSelected->cell(3, 0), "\",\"");

  docked.lstSelected->setCurrentRow(4);
  docked.cmdNewLine->click();
  expectAgree("New Line");
  EXPECT_EQ(columns(*request), (Texts{"Buyer Name@1", "Buyer City@2", "\",\"@2", "Buyer Region@3"}));

  // Ctrl+Up on the first entry of line 3 takes it back to line 2.
  docked.lstSelected->setFocus();
  docked.lstSelected->setCurrentRow(5);
  key(docked.lstSelected, Qt::Key_Up, Qt::ControlModifier);
  expectAgree("Ctrl+Up");
  EXPECT_EQ(columns(*request), (Texts{"Buyer Name@1", "Buyer City@2", "\",\"@2", "Buyer Region@2"}));

  floating.lstSelected->setCurrentRow(3);
  key(floating.lstSelected, Qt::Key_Delete);
  expectAgree("Del");
  EXPECT_EQ(columns(*request), (Texts{"Buyer Name@1", "Buyer City@2", "Buyer Region@2"}));

  docked.spnIndent->setValue(6);
  expectAgree("the indent");
  EXPECT_EQ(request->columns()->Indent, 6);

  // A drop of label entries onto the available list removes them; of available items onto the label adds.
  docked.lstSelected->setCurrentRow(0);
  EXPECT_TRUE(docked.dropped(docked.lstSelected, docked.List1));
  pick(docked, "Buyer Name");
  EXPECT_TRUE(docked.dropped(docked.List1, docked.lstSelected));
  expectAgree("drops");
  EXPECT_EQ(columns(*request), (Texts{"Buyer City@2", "Buyer Name@2", "Buyer Region@2"}));
}

TEST_F(LabelPanelTest, MenusAndButtonsFollowTheEntryAndTheLock) {
  open(label({{"Make", 1}, {"\"-\"", 1}}));
  docked.lstSelected->setCurrentRow(0);
  EXPECT_EQ(docked.cmdHide->text().toStdString(), "&Hide");
  EXPECT_TRUE(docked.cmdHide->isEnabled());
  // The caller has to delete this menu. The empty caption among the four is the separator, which
  // counts as an action, so Hide is at index 3.
  QMenu* menu = docked.labelMenu(0);
  Texts captions;
  for (QAction* a : menu->actions()) captions.push_back(a->text().toStdString());
  EXPECT_EQ(captions, (Texts{"&Remove", "", "&Edit Data Item", "&Hide"}));
  EXPECT_TRUE(menu->actions()[0]->font().bold());
  menu->actions()[3]->trigger();
  EXPECT_EQ(docked.lstSelected->cell(0, 0), "Make (hidden)");
  EXPECT_EQ(docked.cmdHide->text().toStdString(), "&Show");
  delete menu;
  docked.lstSelected->setCurrentRow(1);
  EXPECT_FALSE(docked.cmdHide->isEnabled()) << "a text";

  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // The same request is opened again so that both panels are re-queried and take in the lock and
  // the new user.
  open(request);
  EXPECT_TRUE(docked.lblLocked->isVisible());
  EXPECT_EQ(docked.lblLocked->text().toStdString(), "The request's owner has locked its data items");
  for (QWidget* w : std::initializer_list<QWidget*>{docked.cmdSelect, docked.cmdRemove, docked.cmdNewLine, docked.cmdComma,
                                                    docked.cmdText, docked.cmdNew, docked.cboLabels, docked.spnIndent})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(docked.lstSelected->moverBars());
  pick(docked, "Colour");
  key(docked.List1, Qt::Key_Insert);
  // The key goes straight to the list and not through the disabled buttons, so it has to respect
  // the lock itself. The (h) on Make is left from the menu's Hide above.
  EXPECT_EQ(columns(*request), (Texts{"Make@1(h)", "\"-\"@1"}));

  // Hide acts on every selected row.
  open(label({{"Make", 1}, {"Model", 1}, {"Colour", 1}}));
  docked.lstSelected->setCurrentRow(0);
  // Row 2 joins the selection beside the current row 0, and Model between them stays unselected,
  // so hiding a whole range would show up.
  docked.lstSelected->item(2)->setSelected(true);
  docked.cmdHide->click();
  EXPECT_EQ(columns(*request), (Texts{"Make@1(h)", "Model@1", "Colour@1(h)"}));
  EXPECT_EQ(docked.lstSelected->cell(2, 0), "Colour (hidden)");
  EXPECT_EQ(docked.lblShowHide->text().toStdString(), "Show/Hide");
}

TEST_F(LabelPanelTest, TheDataItemDialogIsKeptByTheWindow) {
  open(label({{"Make", 1}, {"Model", 1}}));
  std::vector<std::vector<rt::Value>> made;
  Registered fake("frmitemeditquick", "vxlivedesign", [&](shell::ObjectArgs& args) -> QObject* {
    made.push_back(args);
    // The first argument is the item's name when editing and an object when adding, recorded here
    // as "(new)". The third is the flag read back below, true for adding.
    return new FakeItemDialog(args.at(0).type() == rt::Type::Object ? "(new)" : args.at(0).asString());
  });
  docked.Modify(0, "Edit");
  auto* dialog = dynamic_cast<FakeItemDialog*>(window.dialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->owner, &window);
  EXPECT_FALSE(made.back().at(2).asLogical()) << "editing";
  // The other panel reaches the dialog the first one opened, because the window holds it: the list
  // of names grows while only one dialog has been made.
  floating.Modify(1, "Edit");
  EXPECT_EQ(dialog->shown, (Texts{"Make", "Model"})) << "the open dialog is refilled";
  EXPECT_EQ(made.size(), 1u);
  delete dialog;
  EXPECT_EQ(window.dialog, nullptr) << "the window forgets a closed dialog";

  ItemDialog* created = docked.Create();
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(made.back().at(2).asLogical()) << "adding";
  EXPECT_EQ(window.dialog, created);
  delete dynamic_cast<FakeItemDialog*>(created);
}

TEST_F(LabelPanelTest, LooksRight) {
  auto r = label({{"Buyer Name", 1}, {"Buyer City", 2}, {"\",\"", 2}, {"\" \"", 2}, {"Buyer Region", 2},
                  {"Buyer E-mail", 3}});
  r->set("LabelType", text("Address 30"));
  open(r);
  docked.lstSelected->setCurrentRow(0);
  QApplication::processEvents();
  // The bitmap was copied as COMMA.BMP, so on a file system that tells letter case apart the icon
  // is there only if the search ignores case.
  EXPECT_FALSE(docked.cmdComma->icon().isNull()) << "BMPS\\comma.bmp";
  EXPECT_EQ(docked.cboLabels->currentText().toStdString(), "Address 30 -- 3 across");
  ui::testing::shoot(docked, "workbench-label-items");
}

}  // namespace
}  // namespace workbench
