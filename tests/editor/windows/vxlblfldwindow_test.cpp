// The Label Fields window offscreen: made by class name with its editing or wizard page, the lines driver
// showing it over a label request, every entry added and removed from the keyboard, its exits, and the
// picture of the window with its sheet.

#include "editor/windows/vxlblfldwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <filesystem>

#include "../../shell/standins.h"
#include "../windowdriving.h"
#include "labelfieldsfixture.h"
#include "shell/dialogs.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprlblfld;
using windows::vxlblfld;

class LabelFieldsWindowTest : public LabelFieldsFixture {
 protected:
  LabelFieldsWindowTest() {
    ui::testing::offscreenApp();
    screen = std::make_shared<MessageRecordingHost>();
    t->setHost(screen);
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
    // The real window under vxlblfld_rdf.
    if (before_) shell::classes().add("vxlblfld", "vxforms", before_->factory);
    stored({{"Customer", 1, "custname"}, {"Street", 2, "street"}, {"\",\"", 2}, {"City", 2, "city"}});
  }

  // The lines driver with `play` acting on the window.
  void visit(std::function<void(vxlblfld&)> play) {
    visitModal<vxlblfld>([] { editor::vxlblfld(); }, std::move(play));
  }
  static std::string text(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    return {};
  }

  std::shared_ptr<MessageRecordingHost> screen;
};

TEST_F(LabelFieldsWindowTest, MadeByClassNameWithItsEditingOrWizardPage) {
  shell::testing::KeepClass keep("cbowizardselector", "vxcustctrls");
  shell::classes().add("cbowizardselector", "vxcustctrls",
                       ui::qtClass("cbowizardselector", [](shell::ObjectArgs&) -> QObject* { return new QComboBox; }));
  for (const bool wizard : {false, true}) {
    SCOPED_TRACE(wizard ? "wizard" : "editing");
    set("rq_wizard", yes(wizard));
    shell::ObjectArgs args{Value::object(std::make_shared<LabelFieldsLogic>())};
    auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxlblfld_rdf", shell::kFormsLibrary, args));
    ASSERT_TRUE(form);
    auto* w = dynamic_cast<vxlblfld*>(form->dialog());
    ASSERT_TRUE(w);
    sprlblfld& p = *w->page;
    EXPECT_EQ(p.wizard(), wizard);
    EXPECT_EQ(p.objectName().toStdString(), wizard ? "sprLblFldWiz" : "sprLblFld");
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowCloseButtonHint), !wizard);
    // The controls with their help numbers.
    const std::pair<ui::BaseControl*, int> helps[] = {
        {p.cmdChoose, 573}, {p.cboSource, 563}, {p.lstAvailable, 564}, {p.lstLines, 572}, {p.cmdSelect, 565},
        {p.cmdRemove, 566}, {p.cmdComma, 567},  {p.cmdPeriod, 568},    {p.cmdColon, 569}, {p.cmdDash, 570},
        {p.cmdSpace, 571},  {p.cmdText, 656},   {p.spnIndent, 575}};
    for (const auto& [control, help] : helps) EXPECT_EQ(control->vxhelpno.asNumber(), help);
    EXPECT_EQ(p.txtFormat->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(p.spnIndent->maximum(), 99);
    if (!wizard) {
      ASSERT_TRUE(p.cmdDictionary);
      EXPECT_TRUE(p.cmdDictionary->isHidden()) << "no administrator program here";
      EXPECT_FALSE(p.cmdNext);
      continue;
    }
    ui::testing::shoot(*w, "label-fields-wizard");
    EXPECT_FALSE(p.cmdOK);
    EXPECT_FALSE(p.cmdDictionary);
    EXPECT_EQ(p.lblStepDesc->text().toStdString(), "Choose the Label Type and Design the Label");
    EXPECT_EQ(text(p.cmdNext), "&Next  >");
    EXPECT_EQ(text(p.cmdBack), "<  &Back");
    // Nothing on any line: Next, Finish and Preview are off and the step list offers steps 1 and 2 only.
    EXPECT_FALSE(p.cmdNext->isEnabled());
    EXPECT_FALSE(p.cmdFinish->isEnabled());
    EXPECT_FALSE(p.cmdPreview->isEnabled());
    ASSERT_TRUE(p.cboSelector);
    ASSERT_EQ(p.cboSelector->count(), 5);
    EXPECT_EQ(p.cboSelector->currentIndex(), 1);
    auto* model = qobject_cast<QStandardItemModel*>(p.cboSelector->model());
    ASSERT_TRUE(model);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(model->item(i)->isEnabled(), i < 2) << i;
  }
}

TEST_F(LabelFieldsWindowTest, EveryEntryFromTheKeyboard) {
  visit([this](vxlblfld& w) {
    sprlblfld& p = *w.page;
    ui::testing::shoot(w, "label-fields");
    // Every adding and removing control has its access key.
    const std::pair<ui::vxcmdbtn*, QKeySequence> keys[] = {
        {p.cmdSelect, QKeySequence(Qt::ALT | Qt::Key_S)},     {p.cmdRemove, QKeySequence(Qt::ALT | Qt::Key_R)},
        {p.cmdComma, QKeySequence(Qt::ALT | Qt::Key_Comma)},  {p.cmdColon, QKeySequence(Qt::ALT | Qt::Key_Colon)},
        {p.cmdPeriod, QKeySequence(Qt::ALT | Qt::Key_Period)}, {p.cmdDash, QKeySequence(Qt::ALT | Qt::Key_Minus)},
        {p.cmdSpace, QKeySequence(Qt::ALT | Qt::Key_P)},      {p.cmdText, QKeySequence(Qt::ALT | Qt::Key_T)},
        {p.cmdChoose, QKeySequence(Qt::ALT | Qt::Key_O)}};
    for (const auto& [b, k] : keys) EXPECT_EQ(b->shortcut(), k) << b->objectName().toStdString();
    EXPECT_EQ(p.lblIndent->text().toStdString(), "&Indent");

    // The lines list: line 2 current.
    ASSERT_TRUE(tabTo(w, p.lstLines));
    key(w, Qt::Key_Down);
    EXPECT_EQ(shell::numberSetting("lbl_nline"), 2);
    // Tab goes on through the buttons and the indent, Space presses: Remove takes City off line 2, then a
    // comma, a period and a blank go on.
    std::vector<QWidget*> order;
    for (int i = 0; i < 9; ++i) {
      key(w, Qt::Key_Tab);
      QWidget* at = QApplication::focusWidget();
      order.push_back(at);
      if (at == p.cmdRemove || at == p.cmdComma || at == p.cmdPeriod || at == p.cmdSpace) key(w, Qt::Key_Space);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{p.cmdSelect, p.cmdRemove, p.cmdComma, p.cmdColon, p.cmdPeriod, p.cmdDash,
                                            p.cmdSpace, p.cmdText, p.spnIndent}));
    EXPECT_EQ(entries(), (Strings{"1:Customer", "2:Street", "2:\",\"", "2:\",\"", "2:\".\"", "2:\" \""}));
    EXPECT_EQ(p.lstLines->item(1)->text().toStdString(), line("Street,,. "));
    // The indent is applied on leaving the spinner.
    p.spnIndent->setValue(2);
    key(w, Qt::Key_Tab);
    EXPECT_EQ(shell::numberSetting("lbl_indent"), 2);
    // Select adds the highlighted item: City, highlighted again when it was removed.
    ASSERT_TRUE(tabTo(w, p.cmdSelect));
    key(w, Qt::Key_Space);
    EXPECT_EQ(entries().back(), "2:City");
    ui::testing::shoot(w, "label-fields-edited");
    p.cmdOK->click();
  });
  ASSERT_EQ(values.number("fld_cnt"), 7);
  EXPECT_EQ(values.element("fld_key", 7).asString(), "City" + std::string(24, ' '));
  EXPECT_EQ(values.number("fld_indent"), 2);
}

TEST_F(LabelFieldsWindowTest, TheCloseBoxAndEscKeepNothing) {
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "from the request manager" : "in the editor");
    set("rq_reqmgr", yes(manager));
    for (const bool esc : {false, true}) {
      visit([&](vxlblfld& w) {
        w.page->cmdComma->click();
        if (esc)
          key(w, Qt::Key_Escape);
        else
          w.close();
      });
      EXPECT_EQ(values.number("fld_cnt"), 4);
      if (manager) {
        EXPECT_EQ(values.text("ed_optbtn"), "REQMGR");
      }
    }
  }
}

}  // namespace
}  // namespace editor
