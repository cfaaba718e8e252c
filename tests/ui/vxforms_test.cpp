/*
 * Builds each window over a shared logic object, reads its captions and flags, works its controls,
 * and reads the answer from the logic object or from named variables of the runtime. A window can
 * still be used after an answer, so some tests answer the same one several times. WindowRun comes
 * first in each test, as it brings up the application and gives the runtime its Qt host. The later
 * tests make windows and controls through the class registry and check a pop-up list and painted
 * boxes.
 */
#include "ui/vxforms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "runtime/runtime.h"
#include "shell/dialogs.h"
#include "ui/charwindows.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"
#include "uitest.h"

namespace ui {
namespace {

// Lists the captions in the order of button(i), so a place in the list is also the index to click.
QStringList captions(const FormDialog& d) {
  QStringList out;
  for (size_t i = 0; i < d.buttonCount(); ++i) out << d.button(static_cast<int>(i))->text();
  return out;
}

// Declared before the windows of a test, it is destroyed after them, so the runtime outlives each
// window.
struct WindowRun {
  WindowRun() {
    testing::offscreenApp();
    t->setHost(std::make_shared<QtHost>());
  }
  rt::TestRuntime t;
  shell::ObjectArgs none;
};

TEST(VxForms, OverwriteButtonsAndEsc) {
  WindowRun run;
  auto logic = std::make_shared<shell::OverwriteDialog>();
  overwrite w(logic, run.none);
  EXPECT_EQ(w.windowTitle(), "Overwrite Warning");
  EXPECT_EQ(w.text()->text(), "Item already exists.\nDo you want to overwrite?");
  EXPECT_EQ(captions(w), (QStringList{"&Yes", "Yes to &All", "&No", "No to All"}));
  EXPECT_TRUE(w.button(0)->isDefault());
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  testing::shoot(w, "overwrite");
  // Each answer replaces the one before: "Yes to All" gives 2, Esc gives 0 and "No to All" gives
  // -1.
  w.button(1)->click();
  EXPECT_EQ(logic->result(), 2);
  w.reject();  // Esc
  EXPECT_EQ(logic->result(), 0);
  w.button(3)->click();
  EXPECT_EQ(logic->result(), -1);
}

TEST(VxForms, RequestFinishOptionsAndButtons) {
  WindowRun run;
  // Set before the window is made, because the window reads it to choose the option checked at
  // first. The variable counts from 1 and option() from 0: 1 checks option 0, and choosing option
  // 1 stores 2 once the first button is clicked.
  run.t->names().declarePublic("fin_preview");
  run.t->names().assign("fin_preview", rt::Value::number(1));
  auto logic = std::make_shared<shell::ReqFinishDialog>();
  vxreqfin w(logic, run.none);
  EXPECT_EQ(w.windowTitle(), "Finish Request Wizard");
  EXPECT_TRUE(w.option(0)->isChecked());
  EXPECT_EQ(w.option(1)->text(), "Return to Request Manager");
  testing::shoot(w, "vxreqfin");
  w.option(1)->click();
  w.button(0)->click();
  EXPECT_EQ(run.t->names().value("fin_preview").asNumber(), 2);
  EXPECT_EQ(run.t->names().value("fin_ok").asString(), "OK");
  // Cancelling after an OK still changes fin_ok, so the last answer is the one that counts.
  w.reject();
  EXPECT_EQ(run.t->names().value("fin_ok").asString(), "Cancel");
}

TEST(VxForms, ViewSupportAndMessageText) {
  WindowRun run;
  auto view = std::make_shared<shell::ViewSupportDialog>();
  vxdemov1 v(view, run.none);
  // The blank at the end belongs to the title and is compared with it.
  EXPECT_EQ(v.windowTitle(), "Kelvane! View Support ");
  EXPECT_TRUE(v.text()->isReadOnly());
  v.reject();
  EXPECT_EQ(run.t->names().value("vw_okcan").asString(), "Cancel");

  auto text = std::make_shared<shell::MessageTextDialog>(" Special Instructions for Request SALES", "Only this year.");
  vxmsgtxt m(text, run.none);
  EXPECT_EQ(m.windowTitle(), " Special Instructions for Request SALES");
  EXPECT_EQ(m.text()->toPlainText(), "Only this year.");
  EXPECT_EQ(m.text()->focusPolicy(), Qt::ClickFocus) << "outside the tab order";
  EXPECT_EQ(captions(m), QStringList{"Close"});
  testing::shoot(m, "vxmsgtxt");
}

TEST(VxForms, HeaderLinesSpinnerAndEditMessage) {
  WindowRun run;
  auto lines = std::make_shared<shell::HeaderLinesDialog>();
  vxhdrlin h(lines, run.none);
  EXPECT_EQ(h.windowTitle(), " Number of Lines Following Header ");
  EXPECT_EQ(h.spinner()->minimum(), 1);
  EXPECT_EQ(h.spinner()->maximum(), 66);
  testing::shoot(h, "vxhdrlin");
  // The value is changed before cancelling, so that a Cancel which stored it would show up as an
  // existing variable.
  h.spinner()->setValue(9);
  h.reject();
  EXPECT_FALSE(run.t->names().exists("lines")) << "Cancel takes no lines";
  h.spinner()->setValue(9);
  h.button(0)->click();
  EXPECT_EQ(run.t->names().value("lines").asNumber(), 9);
  EXPECT_EQ(run.t->names().value("okcan").asString(), "OK");

  auto edit = std::make_shared<shell::EditMessageDialog>("Heading", "Sales");
  vxedtmsg e(edit, run.none);
  EXPECT_EQ(e.windowTitle(), "Edit Message");
  EXPECT_EQ(e.edit()->text(), "Sales");
  testing::shoot(e, "vxedtmsg");
  e.edit()->selectAll();
  // The new text takes the place of the selected "Sales". The three blanks at its end must be gone
  // from ret_val.
  e.edit()->insert("Sales by Region   ");
  e.edit()->textEdited(e.edit()->text());
  e.button(0)->click();
  EXPECT_EQ(run.t->names().value("ret_val").asString(), "Sales by Region");
}

TEST(VxForms, TheAboutBoxClosesOnlyByClose) {
  WindowRun run;
  // The window's title comes from this variable, so it is set before the window is made.
  run.t->names().declarePublic("vx_title");
  run.t->names().assign("vx_title", rt::Value::text("Kelvane!"));
  auto logic = std::make_shared<shell::AboutBox>();
  vxabouts w(logic, run.none);
  EXPECT_EQ(w.windowTitle(), "Kelvane!");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  QStringList panels;
  for (int i = 0; i < w.panels()->count(); ++i) panels << w.panels()->itemText(i);
  EXPECT_EQ(panels, (QStringList{"About Kelvane!", "Customizability", "About Orlavent", "Acknowledgements"}));
  EXPECT_TRUE(w.text()->isReadOnly());
  w.panels()->setCurrentIndex(2);
  EXPECT_EQ(logic->panel(), 2u) << "choosing a panel positions on its help number";
  testing::shoot(w, "vxabouts");
  // Makes sure the answer is not "Close" beforehand, so that the check after Esc proves something.
  EXPECT_NE(logic->answer(), "Close");
  w.reject();  // Esc
  EXPECT_EQ(logic->answer(), "Close");
}

TEST(VxForms, MadeThroughTheRegistryUnderTheirCustomisationNames) {
  WindowRun run;
  // Finding a name only shows that it is registered; the first one is also made below, to see that
  // it gives the overwrite window.
  for (const char* name : {"overwrite_rdf", "vxreqfin_rdf", "vxdemov1_rdf", "vxmsgtxt_rdf", "vxhdrlin_rdf", "vxedtmsg_rdf",
                           "vxabouts_rdf"})
    EXPECT_NE(shell::classes().find(name), nullptr) << name;
  auto form = std::dynamic_pointer_cast<DialogForm>(
      shell::makeForm("overwrite_rdf", shell::kFormsLibrary, std::make_shared<shell::OverwriteDialog>()));
  ASSERT_NE(form, nullptr);
  EXPECT_NE(qobject_cast<overwrite*>(form->dialog()), nullptr);
}

TEST(CharWindows, PopListTreeAndBox) {
  WindowRun run;
  rt::Array tags(5, 0);
  const char* names[] = {"(none)", "CUSTNO", "NAME", "REGION", "ZIP"};
  // The runtime's array counts from 1, the C++ array from 0.
  for (size_t i = 0; i < 5; ++i) tags.at(i + 1) = rt::Value::text(names[i]);
  auto pop = std::make_shared<shell::PopList>(tags, rt::Value::number(2), 5, 10, "Available Tags for Optimization", 0, 9);
  vxpoplst w(pop, run.none);
  w.activate();
  // Entry n sits at list row n + 1, after the padding: the starting entry 2 is at row 3, the five
  // entries fill rows 2 to 6, and picking row 4 below answers 3.
  EXPECT_EQ(w.list()->currentRow(), 3);
  EXPECT_FALSE(w.list()->item(0)->flags() & Qt::ItemIsEnabled) << "padding rows cannot be picked";
  testing::shoot(w, "vxpoplst");
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  w.list()->setCurrentRow(2);
  QApplication::sendEvent(w.list(), &up);
  EXPECT_EQ(w.list()->currentRow(), 6) << "Up on the first entry goes round to the last";
  w.list()->itemActivated(w.list()->item(4));
  EXPECT_EQ(pop->result().asNumber(), 3);
  // Esc after a pick sets the answer back to 0, which stands for no entry.
  w.reject();
  EXPECT_EQ(pop->result().asNumber(), 0);

  rt::Value tree = shell::vxnewobj("tvwSetupTree", rt::Value());
  auto control = std::dynamic_pointer_cast<TreeControl>(tree.asObject());
  ASSERT_NE(control, nullptr);
  EXPECT_NE(control->widget(), nullptr);

  shell::Box3d raised;
  // The two boxes differ only in their column and in the sign of the pen: positive is raised,
  // negative is sunken.
  raised.row = 1, raised.col = 2, raised.height = 4, raised.width = 10, raised.pen = 6;
  shell::Box3d sunken = raised;
  sunken.col = 14, sunken.pen = -6;
  QImage image(240, 100, QImage::Format_RGB32);
  // The grey ground differs from both edge colours, so a point that was never painted fails either
  // check.
  image.fill(QColor(192, 192, 192));
  QPainter painter(&image);
  const shell::BoxWindow window{6, 30, 16, 8};
  paintShapes(painter, shell::box3dShapes(raised, window).shapes);
  paintShapes(painter, shell::box3dShapes(sunken, window).shapes);
  // Painting has to be ended before the image is read.
  painter.end();
  // With columns 8 pixels wide and rows 16 high, the raised box begins at x 16, y 16 and the
  // sunken one at x 112, y 16. Both points lie 2 pixels below the top, inside the 6-pixel edge.
  EXPECT_EQ(image.pixelColor(20, 18), QColor(255, 255, 255)) << "the raised box's top edge is light";
  EXPECT_EQ(image.pixelColor(120, 18), QColor(128, 128, 128)) << "the sunken box's top edge is shadow";
  QByteArray folder = qgetenv("KV_SHOTS");
  if (!folder.isEmpty()) image.save(QString::fromUtf8(folder) + "/box3d.png");
}

}  // namespace
}  // namespace ui
