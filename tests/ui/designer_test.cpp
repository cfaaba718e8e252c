// The designer's bases: band highlights and titles, report items, roll-over buttons, the designer
// controls, and the font dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/designerbases.h"
#include "ui/showmodal.h"
#include "ui/vxform.h"
#include "ui/vxgetfont.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// Each test gets a fresh fixture. The application is made in the constructor body before a test
// creates its first widget, since Qt cannot build a widget without one. The runtime member t is
// constructed even earlier, so the host can be attached to it there.
class DesignerTest : public ::testing::Test {
 protected:
  DesignerTest() {
    testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
  }
  // The colour chooser and the designer font family outlive a single test. A chooser may hold
  // references to a test's local variables, so it has to be removed before the next test opens a
  // colour dialog.
  ~DesignerTest() override {
    setColorChooser({});
    vx80label::designerFamily() = "Segoe UI";
  }
  // Assigns a public run-time variable and declares it first if the name is new, so a test can
  // call this again with the same name to change the value.
  void set(const char* name, Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

// The event goes straight to the widget through sendEvent, so its handler has run by the time this
// returns. No window has to be shown and no real pointer has to move.
void enter(QWidget* w) {
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

// A preview surface that records when it was asked to take the highlight away.
struct Surface : QWidget, HighlightSurface {
  // Counts the calls, so a test can see a repeated or a missing request as well as whether one
  // came.
  int cleared = 0;
  void ClearHighlight() override { ++cleared; }
};

// ---- bands

TEST_F(DesignerTest, BandHighlightSequences) {
  // A case starts with a new band of the given colour and runs its steps from left to right. The
  // one flag highlighted then decides the expected colour, opacity and title together, because the
  // three must change as a unit.
  struct Case {
    const char* name;
    int color;
    const char* steps;  // E enter, L leave, H Highlight(), U Unhighlight()
    bool highlighted;
  };
  // The two black cases are there because 0 is a valid colour. A band that took a saved 0 to mean
  // that nothing was saved would stay highlighted after the leave.
  const Case cases[] = {
      {"enter and leave restore", 255, "EL", false},
      {"a highlight while the mouse is over survives the leave", 255, "EHL", true},
      {"... and goes with Unhighlight", 255, "EHLU", false},
      {"... or with a new enter and leave", 255, "EHLEL", false},
      {"a highlight alone", 255, "H", true},
      {"a black band gets black back", 0, "EL", false},
      {"a black band after Highlight and Unhighlight", 0, "HU", false},
      {"a leave without an enter changes nothing", 255, "L", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface;
    // The surface is the band's parent and deletes it at the end of the case, so the test must not
    // delete it as well.
    auto* band = new cntrepband(&surface);
    band->setBackColor(c.color);
    for (const char* s = c.steps; *s; ++s) {
      switch (*s) {
        case 'E': enter(band); break;
        case 'L': leave(band); break;
        case 'H': band->Highlight(); break;
        case 'U': band->Unhighlight(); break;
      }
    }
    EXPECT_EQ(band->BackColor(), c.highlighted ? kHighlightColor : c.color);
    EXPECT_EQ(band->opaque(), c.highlighted);
    // The surface is never shown, so isVisible() would be false for any title. isVisibleTo() asks
    // whether the title would appear if the band did.
    EXPECT_EQ(band->txtTitle->isVisibleTo(band), c.highlighted);
    EXPECT_EQ(band->palette().color(QPalette::Window), qtColor(band->BackColor()));
    // The surface is asked once for each enter and not for the other steps: "EHLEL" has two
    // enters, so two calls are expected, while "H" alone expects none.
    EXPECT_EQ(surface.cleared, static_cast<int>(std::count(c.steps, c.steps + strlen(c.steps), 'E')));
  }
}

TEST_F(DesignerTest, BandHighlightColourFollowsTheSettingButRollOverButtonsKeepTheirOwn) {
  {
    // This test has not set pg_highlightColor yet, so the value checked here is the default that
    // the next check compares with.
    cntrepband band;
    EXPECT_EQ(band.colors().HighlightColor, 16768959);
  }
  set("pg_highlightColor", Value::text("255"));  // not a number: the default stays
  EXPECT_EQ(cntrepband().colors().HighlightColor, 16768959);
  set("pg_highlightColor", Value::number(255));
  // A new band is built after the setting changes, so the check does not depend on an existing
  // band noticing the change.
  cntrepband band;
  enter(&band);
  EXPECT_EQ(band.BackColor(), 255);

  cmdrolloverbutton button;
  button.setBackColor(65280);
  // The colour to go back to is given by hand here and equals the back colour, so the leave below
  // must bring back 65280.
  button.nOldColor = 65280;
  enter(&button);
  // pg_highlightColor is still 255 at this point. Getting 16768959 instead shows that the button
  // does not follow the setting.
  EXPECT_EQ(button.BackColor(), 16768959);
  EXPECT_EQ(button.palette().color(QPalette::Button), qtColor(16768959));
  leave(&button);
  EXPECT_EQ(button.BackColor(), 65280);
}

TEST_F(DesignerTest, ShowCaptionsKeepsTheTitleAfterTheHighlight) {
  cntrepband band;
  band.setShowCaptions(true);
  EXPECT_TRUE(band.txtTitle->isVisibleTo(&band));
  enter(&band);
  leave(&band);
  // Without captions a leave hides the title again, as the band sequences show. With captions on,
  // the end of the highlight must not take the title with it.
  EXPECT_TRUE(band.txtTitle->isVisibleTo(&band));
  band.setShowCaptions(false);
  EXPECT_FALSE(band.txtTitle->isVisibleTo(&band));
  EXPECT_EQ(band.txtTitle->text(), "Band Title");

  // A preview surface with a highlighted band and a plain one holding an item, for a person to look at.
  Surface surface;
  surface.resize(320, 90);
  auto* lit = new cntrepband(&surface);
  lit->setGeometry(0, 0, 320, 40);
  lit->setBackColor(16777215);
  lit->Highlight();
  auto* plain = new cntrepband(&surface);
  plain->setGeometry(0, 45, 320, 40);
  auto* item = new lblvxbase(plain);
  item->setGeometry(10, 10, 120, 20);
  item->setCaption("\"Customer Name\"");
  // The item gets an enter of its own so that the picture shows its marked state beside the
  // highlighted band.
  enter(item);
  testing::shoot(surface, "cntrepband");
}

// Being both a band and a LabelArranger lets the object count how often its own resize asks for
// the labels to be arranged.
struct ArrangingBand : cntrepband, LabelArranger {
  int arranged = 0;
  void ArrangeLabels() override { ++arranged; }
};

// The title starts at 14 points in a band too low for it. The checks follow it down two points at
// a time, 14 to 12 to 10 to 8, and count the arrangements separately, because those depend on the
// width alone.
TEST_F(DesignerTest, BandResizeShrinksTheTitleAndArrangesOnWidthChanges) {
  ArrangingBand band;
  band.setShowCaptions(true);
  QFont f = band.txtTitle->font();
  f.setPointSize(14);
  band.txtTitle->setFont(f);
  band.resize(200, 10);
  band.show();  // a resize reaches a widget that is shown
  QApplication::processEvents();
  EXPECT_EQ(band.txtTitle->font().pointSize(), 12);
  // The first resize counts as a change of width, so there is one arrangement, and nOldWidth then
  // holds the 200 that later widths are compared with.
  EXPECT_EQ(band.arranged, 1);
  EXPECT_EQ(band.nOldWidth, 200);
  EXPECT_EQ(band.txtTitle->width(), 200);

  band.resize(200, 11);  // height alone: no arrangement
  QApplication::processEvents();
  EXPECT_EQ(band.txtTitle->font().pointSize(), 10);
  EXPECT_EQ(band.arranged, 1);

  // The first of these resizes takes the title from 10 to 8 points. The other two leave it there,
  // so 8 is where the shrinking ends.
  for (int h : {10, 11, 10}) {
    band.resize(300, h);
    QApplication::processEvents();
  }
  EXPECT_EQ(band.txtTitle->font().pointSize(), 8);
  // Of the three resizes just made, the first alone changed the width, from 200 to 300, so the
  // count goes from 1 to 2.
  EXPECT_EQ(band.arranged, 2);

  // A hidden title keeps its size.
  ArrangingBand quiet;
  // The title has the same 14 points and a band just as low as before, but setShowCaptions was not
  // called, so the title is hidden.
  quiet.txtTitle->setFont(f);
  quiet.resize(100, 10);
  quiet.show();
  QApplication::processEvents();
  EXPECT_EQ(quiet.txtTitle->font().pointSize(), 14);
}

TEST_F(DesignerTest, ContainerHoldsTheRequestUntilItGoes) {
  // The smallest object the runtime accepts: it refuses every property, because the test is about
  // ownership and needs nothing from the request itself.
  struct Request : rt::Object {
    std::string className() const override { return "orequest"; }
    bool getProperty(std::string_view, Value&) const override { return false; }
    bool setProperty(std::string_view, const Value&) override { return false; }
  };
  auto request = std::make_shared<Request>();
  {
    cntobjcontainer panel;
    panel.Requery(request);
    EXPECT_EQ(panel.oRequest, request);
    // The two owners are the local variable and the panel. Once the panel is destroyed the count
    // must be back at 1, or the request would live on after its window.
    EXPECT_EQ(request.use_count(), 2);
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
  }
  EXPECT_EQ(request.use_count(), 1);
}

// ---- report items

TEST_F(DesignerTest, ItemCaptionsAndTooltips) {
  // The tooltip follows the caption as long as it begins with the old caption. "Sales per region"
  // begins with "Sales" and is replaced by "Revenue", while "Total of the year" was written by
  // hand and stays. An empty tooltip with an empty old caption counts as a match too.
  struct Case {
    const char* tooltip;
    const char* before;
    const char* assigned;
    const char* caption;
    const char* tooltipAfter;
  };
  const Case cases[] = {
      {"", "", "\"Customer Name\"", "Customer Name", "Customer Name"},
      {"Sales", "Sales", "Revenue   ", "Revenue", "Revenue"},
      {"Total of the year", "Sales", "Revenue", "Revenue", "Total of the year"},
      {"Sal", "Sales", "Revenue", "Revenue", "Sal"},  // only as far as the old caption reaches: no match
      {"Sales per region", "Sales", "Revenue", "Revenue", "Revenue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assigned);
    lblvxbase item;
    item.setCaption(c.before);
    // The tooltip is set after the first caption because assigning a caption can overwrite it. In
    // the other order the case would not start from the tooltip it names.
    item.setToolTipText(c.tooltip);
    item.setCaption(c.assigned);
    EXPECT_EQ(item.Caption(), c.caption);
    EXPECT_EQ(item.Label->text().toStdString(), c.caption);
    EXPECT_EQ(item.ToolTipText(), c.tooltipAfter);
    // The tooltip is also checked on Command, the child that covers the item and so meets the
    // mouse first.
    EXPECT_EQ(item.Command->toolTip().toStdString(), c.tooltipAfter);
  }
}

TEST_F(DesignerTest, ItemFontSizeTakesNumbersAndTheirText) {
  lblvxbase item;
  item.setFontSize(Value::number(14));
  EXPECT_EQ(item.Label->font().pointSize(), 14);
  // Zero and text that gives no number above zero must leave the 14 points alone. Qt accepts no
  // point size of zero, so passing one on would not give a usable font.
  for (Value ignored : {Value::number(0), Value::text("abc"), Value::text(""), Value::text("0")}) {
    item.setFontSize(ignored);
    EXPECT_EQ(item.Label->font().pointSize(), 14);
  }
  // Blanks around the digits do not matter: " 9 " counts as 9.
  item.setFontSize(Value::text(" 9 "));
  EXPECT_EQ(item.Label->font().pointSize(), 9);
}

TEST_F(DesignerTest, ItemAutoSizeTakesTheSizeOfItsText) {
  lblvxbase item;
  // The item starts far too small for any caption, so a width above 50 can only come from fitting
  // it to the text.
  item.resize(5, 5);
  item.AutoSize = true;
  item.setCaption("A rather long caption");
  EXPECT_GT(item.width(), 50);
  // Command has to grow with the item, or clicks on the newly gained part would miss it.
  EXPECT_EQ(item.Command->geometry(), item.rect());
}

// Writes its name and the kind of click into a log that several targets can share, so the log also
// shows the order in which they were reached. The log is held by reference and must outlive the
// target.
struct Target : QObject, ItemClickTarget {
  Target(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void DblClick() override { log.push_back(name + " double"); }
  void RightClick() override { log.push_back(name + " right"); }
  std::string name;
  std::vector<std::string>& log;
};

// The clock is moved by hand, so the pairing is tested to the millisecond and without waiting.
// With an interval of 500, a second click after 499 makes a pair and one after 500 does not.
TEST_F(DesignerTest, ClicksPairIntoDoubleClicksOnTheInjectedClock) {
  std::vector<std::string> log;
  Target target("oObj", log);
  lblvxbase item;
  item.oObj = &target;
  const int interval = QApplication::doubleClickInterval();
  item.Command->click();
  ASSERT_TRUE(item.nLastClickTime());
  t.nowMillis() += interval - 1;
  item.Command->click();  // the pair
  EXPECT_EQ(log, std::vector<std::string>{"oObj double"});
  // A finished pair forgets its time. Otherwise the third click, one millisecond later, would
  // count as another double click.
  EXPECT_FALSE(item.nLastClickTime());
  t.nowMillis() += 1;
  item.Command->click();  // a third click starts a new pair
  EXPECT_EQ(log.size(), 1u);
  // The limit itself is already too late. This late click is not lost, though: it opens a new
  // pair, which the click 10 milliseconds later completes.
  t.nowMillis() += interval;  // too late for a pair
  item.Command->click();
  EXPECT_EQ(log.size(), 1u);
  t.nowMillis() += 10;
  item.Command->click();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(DesignerTest, DoubleAndRightClicksReachTheObjectThenThePath) {
  std::vector<std::string> log;
  QWidget panel;
  // This target lives on the stack and becomes a child of panel. It is declared after panel so
  // that it is destroyed first and leaves the child list; otherwise panel would try to delete an
  // object that was never on the heap.
  Target inPanel("cObj", log);
  inPanel.setObjectName("cntTarget");
  inPanel.setParent(&panel);
  Target direct("oObj", log);
  auto* item = new lblvxbase(&panel);
  item->oObj = &direct;
  // The path starts at the item: Parent leads to panel, and cntTarget is then found there by its
  // object name.
  item->cObj = "Parent.cntTarget";
  item->DblClick();
  // The press alone is sent, with no release, so the right click must act on the press. It goes to
  // Command because that child receives the mouse.
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(item->Command, &right);
  EXPECT_EQ(log, (std::vector<std::string>{"oObj double", "cObj double", "oObj right", "cObj right"}));
  // A path that leads nowhere passes nothing on.
  log.clear();
  item->oObj = nullptr;
  item->cObj = "Parent.nothing";
  item->DblClick();
  EXPECT_TRUE(log.empty());
}

TEST_F(DesignerTest, ItemMarksItselfOnTheFormUnderTheMouse) {
  QWidget form;
  // The property must exist before the enter, even with a null pointer in it, because the item
  // marks itself on forms that already have it.
  form.setProperty("oHighlight", QVariant::fromValue<QObject*>(nullptr));
  auto* item = new lblvxbase(&form);
  item->setBackStyle(0);
  enter(item->Label);
  EXPECT_EQ(form.property("oHighlight").value<QObject*>(), item);
  EXPECT_EQ(item->BackStyle(), 1);
  EXPECT_EQ(item->Label->frameShape(), QFrame::Box);
  leave(item->Label);  // leaving the label alone does nothing
  EXPECT_EQ(form.property("oHighlight").value<QObject*>(), item);
  // Leaving the item as a whole clears the form's pointer and brings back the old back style 0 and
  // the frameless label.
  leave(item);
  EXPECT_EQ(form.property("oHighlight").value<QObject*>(), nullptr);
  EXPECT_EQ(item->BackStyle(), 0);
  EXPECT_EQ(item->Label->frameShape(), QFrame::NoFrame);
  // A form without the property gets none.
  QWidget plain;
  auto* other = new lblvxbase(&plain);
  enter(other);
  // Qt's setProperty adds a dynamic property to any object when the name is unknown. This check
  // catches an item that sets oHighlight without first looking for it.
  EXPECT_FALSE(plain.property("oHighlight").isValid());
}

TEST_F(DesignerTest, ShowWorkbenchFoldsThePinnedBarOrTogglesTheFloatingWindow) {
  QWidget design;
  // The check box and the button are given object names because the item has no other link to them
  // than the window they share.
  auto* pin = new QCheckBox(&design);
  pin->setObjectName("chkPin");
  auto* hide = new QPushButton(&design);
  hide->setObjectName("cmdHide");
  int folded = 0;
  QObject::connect(hide, &QPushButton::clicked, [&] { ++folded; });
  QWidget workbench;
  design.setProperty("oWorkbench", QVariant::fromValue<QObject*>(&workbench));
  auto* item = new lblvxbase(&design);
  pin->setChecked(true);
  item->ShowWB();
  // With the pin set, ShowWB presses cmdHide once and leaves the separate window alone. With the
  // pin cleared it is the other way round, and folded stays at 1.
  EXPECT_EQ(folded, 1);
  EXPECT_FALSE(workbench.isVisible());
  pin->setChecked(false);
  item->ShowWB();
  EXPECT_TRUE(workbench.isVisible());
  item->ShowWB();
  EXPECT_FALSE(workbench.isVisible());
  EXPECT_EQ(folded, 1);
}

// ---- designer controls

TEST_F(DesignerTest, DesignerListShowsWholeRows) {
  vx80listbox list;
  for (int i = 0; i < 20; ++i) list.addItem(QString("Row %1").arg(i));
  list.show();
  // The heights include 13, which leaves little room inside the frame. The list must then still
  // give one whole row.
  for (int h : {100, 57, 13, 200}) {
    list.resize(120, h);
    QApplication::processEvents();
    // The frame takes its width at the top and at the bottom, so it is subtracted twice. With rows
    // of 16, an inside of 48 passes and one of 55 fails.
    int inside = list.height() - 2 * list.frameWidth();
    EXPECT_EQ(inside % list.rowHeight(), 0) << h;
    EXPECT_GE(inside, list.rowHeight());
  }
}

TEST_F(DesignerTest, DesignerLabelKeepsTheDesignerFontUntilTheFormIsActivated) {
  // The family has to be set before the label is built, because the label is checked for it
  // straight after construction.
  vx80label::designerFamily() = "DejaVu Serif";
  ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Serif"));
  vxform form;
  auto* label = new vx80label("Field", &form);
  EXPECT_EQ(label->font().family(), "DejaVu Serif");
  set("vx_FontName", Value::text("Not Installed Anywhere"));
  form.activate();
  // A font that is not installed is passed over. The label keeps the designer font instead of
  // whatever substitute Qt would pick.
  EXPECT_EQ(label->font().family(), "DejaVu Serif");
  set("vx_FontName", Value::text("DejaVu Sans Mono"));
  form.activate();
  EXPECT_EQ(label->font().family(), "DejaVu Sans Mono");

  // Without the designer font the label keeps the base label's font.
  vx80label::designerFamily() = "Not Installed Anywhere";
  // Both labels are built one after the other under the same settings, so the comparison holds
  // whichever font the base label chooses.
  vxlabel base;
  vx80label plain;
  EXPECT_EQ(plain.font().family(), base.font().family());
}

// ---- the font dialog

shell::ObjectArgs fontArgs(const char* name, Value size, const char* styles, Value color) {
  // The dialog takes its arguments by position: name, size, style letters, colour. Size and colour
  // come in as Values so that a case can leave them out with an empty Value.
  return {Value::text(name), size, Value::text(styles), color};
}

TEST_F(DesignerTest, FontDialogOpensOnTheGivenFont) {
  struct Case {
    const char* name;
    Value size;
    const char* styles;
    Value color;
    const char* style;
    bool underline, strikeout;
    const char* result;
  };
  const Case cases[] = {
      {"Arial", Value::number(12), "IU", Value::number(255), "Italic", true, false, "Arial,12 pt,IU,255"},
      {"Arial", Value::number(10), "I", Value::number(0), "Italic", false, false, "Arial,10 pt,I,0"},
      {"Lato", Value::number(8), "BI", Value::number(0), "Bold Italic", false, false, "Lato,8 pt,BI,0"},
      {"Lato", Value::number(8), "U-", Value::number(0), "Regular", true, true, "Lato,8 pt,U-,0"},
      {"Lato", Value::number(8), "B", Value::number(65280), "Bold", false, false, "Lato,8 pt,B,65280"},
      {"", Value(), "", Value(), "Regular", false, false, "Arial,10 pt,,0"},  // the missing-value defaults
      {"Lato  ", Value::number(0), "", Value::number(-1), "Regular", false, false, "Lato,10 pt,,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    vxgetfont dialog(fontArgs(c.name, c.size, c.styles, c.color));
    EXPECT_EQ(dialog.txtStyle->text().toStdString(), c.style);
    // If no style is selected this compares an empty text, so the case fails with a message
    // instead of reading through a null pointer.
    EXPECT_EQ(dialog.lstStyle->currentItem() ? dialog.lstStyle->currentItem()->text().toStdString() : "", c.style);
    EXPECT_EQ(dialog.chkUnderline->isChecked(), c.underline);
    EXPECT_EQ(dialog.chkStrikeout->isChecked(), c.strikeout);
    EXPECT_EQ(dialog.cFontDesc, c.result);
    EXPECT_EQ(dialog.lblSample->font().underline(), c.underline);
    EXPECT_EQ(dialog.lblSample->text(), "Kelvane!");
  }
}

TEST_F(DesignerTest, FontDialogDefaultAndTheStyleSheetBox) {
  vxgetfont dialog(fontArgs("Default", Value::number(12), "B", Value::number(255)));
  EXPECT_TRUE(dialog.chkUseStyle->isChecked());
  EXPECT_EQ(dialog.txtFont->text(), "Arial");
  EXPECT_FALSE(dialog.txtFont->isEnabled());
  EXPECT_FALSE(dialog.lstSize->isEnabled());
  EXPECT_FALSE(dialog.cmdColor->isEnabled());
  // While the box is ticked the answer is the bare word Default. The size, style and colour passed
  // in are kept behind it and come back once the box is cleared.
  EXPECT_EQ(dialog.cFontDesc, "Default");
  dialog.chkUseStyle->setChecked(false);
  EXPECT_TRUE(dialog.txtFont->isEnabled());
  EXPECT_TRUE(dialog.cmdColor->isEnabled());
  EXPECT_EQ(dialog.cFontDesc, "Arial,12 pt,B,255");
}

TEST_F(DesignerTest, FontDialogWithoutAColourKeepsTheColourButtonDisabled) {
  vxgetfont dialog(fontArgs("Lato", Value::number(12), "", Value::number(-1)));
  EXPECT_FALSE(dialog.cmdColor->isEnabled());
  // Clearing the box turns the controls on again. The colour button must be left out of that when
  // the dialog was opened with colour -1.
  dialog.chkUseStyle->setChecked(true);
  dialog.chkUseStyle->setChecked(false);
  EXPECT_FALSE(dialog.cmdColor->isEnabled());
  EXPECT_TRUE(dialog.txtFont->isEnabled());
  EXPECT_EQ(dialog.cFontDesc, "Lato,12 pt,,0");
}

TEST_F(DesignerTest, FontDialogChangesRedrawTheSample) {
  std::optional<int> answer = 255;
  // The chooser reads answer by reference, so the test can change what the next colour dialog
  // returns without setting a new chooser.
  setColorChooser([&](QWidget*, int) { return answer; });
  vxgetfont dialog(fontArgs("Lato", Value::number(12), "", Value::number(0)));
  // Choosing in a list writes the entry into its box.
  dialog.lstSize->setCurrentRow(9);  // 20
  EXPECT_EQ(dialog.txtSize->text(), "20");
  dialog.lstStyle->setCurrentRow(2);
  EXPECT_EQ(dialog.txtStyle->text(), "Bold");
  dialog.chkStrikeout->setChecked(true);
  EXPECT_EQ(dialog.cFontDesc, "Lato,20 pt,B-,0");
  EXPECT_TRUE(dialog.lblSample->font().bold());
  EXPECT_EQ(dialog.lblSample->font().pointSize(), 20);
  // A typed style counts by its words, in any case.
  dialog.txtStyle->setText("bold ITALIC");
  // setText does not emit editingFinished, which Qt sends when a user leaves the box or presses
  // Enter, so the test has to emit it.
  emit dialog.txtStyle->editingFinished();
  EXPECT_EQ(dialog.cFontDesc, "Lato,20 pt,BI-,0");
  dialog.cmdColor->click();
  EXPECT_EQ(dialog.color(), 255);
  // The colour number holds red in its lowest byte, so 255 is pure red and not blue.
  EXPECT_EQ(dialog.lblSample->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  answer.reset();  // a cancelled colour dialog keeps the colour
  dialog.cmdColor->click();
  EXPECT_EQ(dialog.cFontDesc, "Lato,20 pt,BI-,255");
  testing::shoot(dialog, "vxgetfont");
}

TEST_F(DesignerTest, FontDialogAnswers) {
  struct Case {
    const char* name;
    std::function<void(vxgetfont&)> close;
    const char* answer;
  };
  const Case cases[] = {
      {"OK", [](vxgetfont& d) { d.cmdOK->click(); }, "Lato,14 pt,B,0"},
      {"Cancel", [](vxgetfont& d) { d.cmdCancel->click(); }, "Cancel"},
      {"Esc",
       [](vxgetfont& d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &esc);
       },
       "Cancel"},
      {"close box", [](vxgetfont& d) { d.close(); }, "Lato,14 pt,B,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // getfont does not return until its dialog is closed, so the step that works the dialog has to
    // be queued beforehand.
    queueFormStep([&](QDialog& form) {
      auto& d = dynamic_cast<vxgetfont&>(form);
      d.lstSize->setCurrentRow(6);  // 14
      d.lstStyle->setCurrentRow(2);
      c.close(d);
    });
    // The dialog opens at 10 points without a style, and the step picks 14 and Bold. The close box
    // must therefore return the new choice just as OK does, while Cancel and Esc give the word
    // Cancel.
    EXPECT_EQ(getfont("Lato", 10, "", 0), c.answer);
  }
  // Keys: the access key of "Font:" reaches the name box, Tab goes on through the lists and boxes.
  vxgetfont dialog;
  dialog.show();
  EXPECT_TRUE(dialog.cmdOK->isDefault());
  EXPECT_EQ(dialog.lblFont->buddy(), dialog.txtFont);
  std::vector<QWidget*> order;
  // The focus chain is a ring that also holds widgets Tab does not stop at. These are skipped, and
  // the walk ends after six stops.
  for (QWidget* w = dialog.txtFont; order.size() < 6; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
  EXPECT_EQ(order, (std::vector<QWidget*>{dialog.txtFont, dialog.lstFont, dialog.txtStyle, dialog.lstStyle,
                                          dialog.txtSize, dialog.lstSize}));
}

}  // namespace
}  // namespace ui
