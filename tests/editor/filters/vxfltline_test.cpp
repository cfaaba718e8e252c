// The classic filter-line editor's form set over the bundled data dictionary, offscreen: opened from the
// Request Filters form's Edit and Add buttons through the list's driver, the forms placed over the row
// and the buttons, the value control each line gets, the events of the members, the keyboard, and a
// picture of a Between line being edited.

#include "editor/filters/vxfltlinewindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>

#include "../expressiondialog.h"
#include "../windowdriving.h"
#include "editor/ask/aarcombo.h"
#include "editor/ask/askfilterform.h"
#include "editor/ask/charwidgets.h"
#include "editor/filters/filterrows.h"
#include "editor/filters/requestfilterswindow.h"
#include "filteroptionsfixture.h"
#include "runtime/expr/chars.h"
#include "shell/newobj.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using windows::LineForm;
using windows::vxfltline;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
// Gives the bare class name without its namespaces, so "a::b::aarcombo" reads "aarcombo". The
// plain box is recognised by a cast and not by its metaobject, which names the nearest class that
// has one of its own. A null widget gives an empty name, which the cases use for a line without a
// value control.
std::string className(const QWidget* w) {
  if (dynamic_cast<const windows::aartextbox*>(w)) return "aartextbox";
  const std::string full = w ? w->metaObject()->className() : "";
  const size_t colon = full.rfind(':');
  return colon == std::string::npos ? full : full.substr(colon + 1);
}

// The key is padded to 28 characters and must not be longer, as the unsigned subtraction would
// wrap.
model::FilterLine condition(const std::string& key, const std::string& opr, const std::string& value) {
  model::FilterLine l;
  l.key = key + std::string(28 - key.size(), ' ');
  l.negation = "Is", l.opr = opr, l.value = value, l.modify = "No";
  return l;
}

TEST(LineFormPlacement, TheLineLiesOnItsRowAndTheButtonsOverTheFormsButtons) {
  RequestFiltersGeometry g;
  // The numbers are top, left, width and height, in rows and columns. The list's place counts from
  // the inside of the form, not from the screen.
  g.form = {10, 20, 90, 30};  // its top is the title bar's
  g.list = {3, 2, 75, 15};
  g.currentRow = 4;
  g.rowCount = 6;
  struct Case {
    const char* name;
    bool adding;
    size_t topRow;
    double lineTop;
  };
  // The inside starts 1.5 rows below the form's top, so row n of the list starts at 10 + 1.5 + 3 + n - 1.
  for (const Case& c : {Case{"editing row 4", false, 1, 17.5}, Case{"adding after row 6", true, 1, 19.5},
                        Case{"the list scrolled by 2", false, 3, 15.5}}) {
    SCOPED_TRACE(c.name);
    // The first visible row shifts the line up: row 4 with row 3 on top is the second visible one
    // and starts at 10 + 1.5 + 3 + 1 = 15.5, against 17.5 unscrolled.
    g.topRow = c.topRow;
    const LineFormsPlacement p = placeLineForms(g, c.adding);
    EXPECT_DOUBLE_EQ(p.line.top, c.lineTop);
    // The form's left edge 20, the list's 2 and five more columns into the row.
    EXPECT_DOUBLE_EQ(p.line.left, 27);
    EXPECT_DOUBLE_EQ(p.line.width, 80.25);
    // From the list's bottom to the inside's bottom, from the list's left edge, the form's width.
    EXPECT_DOUBLE_EQ(p.buttons.top, 29.5);
    // The list ends at 10 + 1.5 + 3 + 15 = 29.5, where the buttons begin, and the inside ends at
    // 10 + 1.5 + 30 = 41.5.
    EXPECT_DOUBLE_EQ(p.buttons.bottom(), 41.5);
    EXPECT_DOUBLE_EQ(p.buttons.left, 22);
    EXPECT_DOUBLE_EQ(p.buttons.width, 90);
  }
}

// The screen, with message boxes only recorded and nobody to find a missing file.
class ScreenHost : public MessageRecordingHost {
 public:
  // Naming no file makes the opening of a missing table fail at once; the test of Show List with a
  // missing table needs that failure.
  std::optional<std::string> getFile(const rt::FileRequest&) override { return std::nullopt; }
};

class FilterLineFormTest : public FilterOptionsFixture {
 protected:
  // The application object must exist before a widget is made, so it comes first. The recording
  // host replaces the fixture's own last, and the destructor puts that one back.
  FilterLineFormTest() {
    ui::testing::offscreenApp();
    for (const char* library : {"VXAARCTRLS", "VXCTLADR", "filtline"})
      run->get<shell::LoadedLibraries>().load(library);
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"lb_summary", tx("Summary")},
                                                                     {"rq_desc", tx("Cars on the lot")},
                                                                     {"ed_locked", Value::logical(true)},
                                                                     {"rq_wizard", Value::logical(false)},
                                                                     {"oj_1no2", Value::logical(false)},
                                                                     {"oj_2no1", Value::logical(false)},
                                                                     {"oj_leftout", tx("")},
                                                                     {"pf_expbldr", Value::logical(false)},
                                                                     {"pf_rmon", Value::logical(false)},
                                                                     {"vx_seclvl", tx("B")}})
      set(name, v);
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    for (items.goTop(); !items.eof(); items.skip()) items.replace("rdi_fltval", Value::logical(true));
    item("Buyer Region", "rdi_subqry", Value::logical(true));
    item("Sale Notes", "rdi_filter", tx("Y"));
    current({{{"Colour", ""}, {"Make", ""}, {"Sale Notes", ""}}, {}, {}, {}});
    screen = std::make_shared<ScreenHost>();
    run->setHost(screen);
  }
  ~FilterLineFormTest() override {
    // The chooser is static and would otherwise carry a test's function into the next one.
    vxfltline::chooser() = nullptr;
    for (const char* alias : {kFilterCursor, kPickList})
      if (rt::WorkArea* a = rt::session().find(alias)) rt::session().close(a->number());
    run->setHost(host);
  }

  // Changes the first dictionary item with this name; an unknown name fails the test instead of
  // leaving the dictionary as it was without a word.
  void item(const char* name, const char* field, Value v) {
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    for (items.goTop(); !items.eof(); items.skip())
      if (trimmed(items.get("rdi_name").asString()) == name) return items.replace(field, v);
    ADD_FAILURE() << name;
  }
  // The item's own value control: a lookup list of the makes.
  void makesLookup() {
    item("Make", "rdi_contrl", tx("aarcombo"));
    item("Make", "rdi_ctladr", tx("vxComboAdd"));
    // One property per line, with leading blanks, an empty line and a line of blanks among them on
    // purpose: these must be passed over, and both properties must still reach the control.
    item("Make", "rdi_cprops", Value::memo(" .cAlias = 'MAKES' \r\n\r\n   \r\n.cField = 'make_name'"));
  }
  // Sets the class of the value control and the class that adds it, which belong together; the
  // cases always change them as a pair.
  void characterPreference(const char* control, const char* adder) {
    set("pf_chrctl", tx(control));
    set("pf_chradr", tx(adder));
  }

  // The request's lines in the Request Filters form; the row `row` chosen and `button` pressed; `play`
  // works the form set, which must be closed when it returns; then the Request Filters form is cancelled.
  void edit(const std::vector<model::FilterLine>& lines, size_t row, const char* button,
            std::function<void(LineForm&, vxfltline&)> play) {
    // Runs a whole visit. The handler has to be registered before vxreqflt() is called, because
    // that call returns only when the form is closed. Inside it the click on the button likewise
    // returns only after the line forms have closed, so play must close them.
    model::writeFilterLines(lines);
    model::writeFilterSettings({});
    bool met = false;
    ui::testing::whenModalIs<windows::vxreqflt>([&](windows::vxreqflt& form) {
      form.activateWindow();
      requestFilters = &form;
      auto* list = form.page()->findChild<QListWidget*>("lstFilters");
      // Rows count from 1 in the tests and from 0 in the list widget.
      list->setCurrentRow(static_cast<int>(row) - 1);
      visitModal<LineForm>([&] { form.page()->findChild<QPushButton*>(button)->click(); },
                           [&](LineForm& f) {
                             met = true;
                             play(f, f.set());
                           });
      // Read after the line forms have closed but before the Request Filters form is cancelled,
      // while the list still shows what the edit left. Only the visible part of each row is kept.
      rowsAfter.clear();
      for (const fl_pop::Row& r : L::rows()->rows())
        rowsAfter.push_back(trimmed(r.text.substr(0, kVisibleWidth)));
      form.page()->findChild<QPushButton*>("cmdCancel")->click();
    });
    vxreqflt();
    // Without this check a line form that never opened would let the test pass, since the
    // expectations inside play would not run at all.
    EXPECT_TRUE(met);
    // The form is gone by now, so the pointer must not be used outside play.
    requestFilters = nullptr;
  }
  static QWidget* value(LineForm& f) { return f.AAROBJ1(); }
  // Widths are compared in columns, so the expectations do not depend on the pixel size of the
  // font.
  static double columns(vxfltline& s, QWidget* w) { return w->width() / s.columnPixels(); }
  // Picks a row of a drop-down list by its text, as the user does.
  static void pick(QComboBox* list, const std::string& text) {
    int at = -1;
    for (int i = 0; i < list->count() && at < 0; ++i)
      if (trimmed(list->itemText(i).toStdString()) == text) at = i;
    ASSERT_GE(at, 0) << text;
    list->setCurrentIndex(at);
    // Qt sends activated only when a user picks a row, not when the index is set from code, so it
    // is sent by hand for the handlers tied to it.
    emit list->activated(at);
  }
  static std::string text(QWidget* box) {
    auto* b = dynamic_cast<ui::vxtextbox*>(box);
    // A missing box, or one of another class, reads "?", which matches no expected text and so
    // fails the comparison without a crash.
    return b ? trimmed(b->text().toStdString()) : "?";
  }

  std::shared_ptr<ScreenHost> screen;
  windows::vxreqflt* requestFilters = nullptr;
  std::vector<std::string> rowsAfter;  // the list's rows as the line edit left them, as they read
};

TEST_F(FilterLineFormTest, EachLineGetsTheValueControlItsItemOrThePreferenceSetNames) {
  makesLookup();
  struct Case {
    const char* name;
    model::FilterLine line;
    std::pair<const char*, const char*> preference;
    const char* added;  // the class of AAROBJ1, or empty for none
    double width;       // of a plain box, in columns
    std::pair<const char*, const char*> halves;
  };
  // The order of choice shows in the cases: the item's own pair comes first, then the preference
  // pair for character items but not for a memo, and last the plain box. That box is 38 columns
  // wide for Between, a list and a memo, and narrower for a single short value.
  const std::vector<Case> cases = {
      {"the item's own pair, whatever the preference set says",
       condition("Make", "Like", "Audi"),
       {"aarchartextbox", "vxchartextadd"},
       "aarcombo",
       0,
       {}},
      {"a memo never takes the preference pair",
       condition("Sale Notes", "Contains", "late"),
       {"aarchartextbox", "vxchartextadd"},
       "aartextbox",
       38,
       {}},
      {"a Between pair from the preference set",
       condition("Colour", "Between", "A,M"),
       {"aarchartextbox", "vxchartextadd"},
       "aarbetweencontainer",
       0,
       {"A", "M"}},
      {"the plain box under Between", condition("Colour", "Between", "A,M"), {"", ""}, "aartextbox", 38, {}},
      {"the plain box under In the List",
       condition("Colour", "In the List:", "RED,BLUE"),
       {"", ""},
       "aartextbox",
       38,
       {}},
      {"the plain box sized by the value",
       condition("Colour", "Like", "RED"),
       {"", ""},
       "aartextbox",
       18.5,
       {}},
      {"a subquery item has none", condition("Buyer Region", "Like", "North"), {"", ""}, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    characterPreference(c.preference.first, c.preference.second);
    edit({c.line}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
      QWidget* v = value(f);
      EXPECT_EQ(className(v), c.added);
      // Show List needs a control to put its choice in, so it is enabled exactly when the line has
      // one.
      EXPECT_EQ(s.Form2()->cmdShowList->isEnabled(), v != nullptr);
      if (std::string(c.added) == "aarcombo") {
        auto* combo = dynamic_cast<windows::LookupComboBox*>(v);
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->cAlias().toStdString(), "MAKES");
        EXPECT_EQ(combo->cField().toStdString(), "make_name");
      }
      if (std::string(c.added) == "aartextbox") {
        // The width was rounded to whole pixels, hence the tolerance of a fifth of a column.
        EXPECT_NEAR(columns(s, v), c.width, 0.2);
        EXPECT_EQ(dynamic_cast<windows::aartextbox*>(v)->cformtype, "DesignTime");
        EXPECT_EQ(dynamic_cast<ui::vxtextbox*>(v)->controlsource, "fl_val");
      }
      // Cases without halves leave both pointers null. For the pair, the stored "A,M" must be
      // split at the comma into "A" on the left and "M" on the right.
      if (c.halves.first) {
        EXPECT_EQ(text(f.findChild<QWidget*>("AAROBJ1L")), c.halves.first);
        EXPECT_EQ(text(f.findChild<QWidget*>("AAROBJ1R")), c.halves.second);
      }
      s.Form2()->cmdCancel->click();
    });
  }
  EXPECT_TRUE(screen->messages.empty());
}

TEST_F(FilterLineFormTest, ARefusedCustomLineIsShownAndTheLinesAfterItAreNotApplied) {
  makesLookup();
  // Replaces the properties makesLookup has just set. The refused line stands in the middle:
  // cField before it is applied, cAlias after it is not and stays empty, and one message quotes
  // the line.
  item("Make", "rdi_cprops", Value::memo(".cField = 'make_name'\r\nDELETE FILE x.dbf\r\n.cAlias = 'MAKES'"));
  edit({condition("Make", "Like", "Audi")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    auto* combo = dynamic_cast<windows::LookupComboBox*>(value(f));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->cField().toStdString(), "make_name");
    EXPECT_EQ(combo->cAlias().toStdString(), "");
    s.Form2()->cmdCancel->click();
  });
  ASSERT_EQ(screen->messages.size(), 1u);
  EXPECT_NE(screen->messages[0].find("DELETE FILE x.dbf"), std::string::npos) << screen->messages[0];
}

TEST_F(FilterLineFormTest, ChangingTheOperatorOrTheItemBuildsTheValueControlAgain) {
  makesLookup();
  edit({condition("Make", "Like", "Audi")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    QWidget* before = value(f);
    ASSERT_EQ(className(before), "aarcombo");
    // Between needs two values, so the item's lookup is built twice inside a container. The
    // earlier control has been replaced by then, which is why value(f) is asked again after each
    // change.
    pick(f.cboRelationship, "Between");
    QWidget* pair = value(f);
    EXPECT_EQ(className(pair), "aarbetweencontainer");
    EXPECT_EQ(className(f.findChild<QWidget*>("AAROBJ1L")), "aarcombo");
    EXPECT_EQ(className(f.findChild<QWidget*>("AAROBJ1R")), "aarcombo");
    EXPECT_EQ(shell::textSetting("fl_opr"), "Between");

    // Another item: the change rule runs and the plain box replaces the lookup pair.
    pick(f.cboItems, "Colour");
    EXPECT_EQ(trimmed(shell::textSetting("fl_key")), "Colour");
    EXPECT_EQ(className(value(f)), "aartextbox");
    // The operator survives the change of item, so the plain box has the wide size of a pair and
    // not the one fitted to a single value.
    EXPECT_NEAR(columns(s, value(f)), 38, 0.2) << "still Between";
    s.Form2()->cmdCancel->click();
  });
}

TEST_F(FilterLineFormTest, ARefusedChoiceOfItemLeavesTheLineAndTheRememberedRow) {
  set("oj_1no2", Value::logical(true));
  edit({condition("Colour", "Like", "RED")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    // The row is remembered when the list gets the focus, and the focus event is only handled once
    // events are processed. The assertion after it guards the reading of the optional.
    f.cboItems->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(s.logic().PreviousItem);
    const size_t remembered = *s.logic().PreviousItem;
    pick(f.cboItems, "Buyer Region");
    // After the refusal everything must agree on the old item: the remembered row, the setting,
    // the text in the drop-down list and the value.
    EXPECT_EQ(*s.logic().PreviousItem, remembered);
    EXPECT_EQ(trimmed(shell::textSetting("fl_key")), "Colour");
    EXPECT_EQ(trimmed(f.cboItems->currentText().toStdString()), "Colour");
    EXPECT_EQ(text(value(f)), "RED");
    s.Form2()->cmdCancel->click();
  });
  ASSERT_EQ(screen->messages.size(), 1u);
  EXPECT_NE(screen->messages[0].find("subquery"), std::string::npos) << screen->messages[0];
}

TEST_F(FilterLineFormTest, ARefusedOkKeepsBothFormsOpenAndCancelClosesBoth) {
  bool stayed = false;
  edit({condition("Colour", "Between", "RED")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    s.Form2()->cmdOK->click();
    // Visibility is noted before Cancel is pressed, since afterwards both forms are closed either
    // way. The line is refused because Between has only one of its two values.
    stayed = f.isVisible() && s.Form2()->isVisible();
    s.Form2()->cmdCancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(s.Form2()->isVisible());
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(screen->messages.size(), 1u) << "the value rules' message";
  ASSERT_EQ(rowsAfter.size(), 1u);
  EXPECT_NE(rowsAfter[0].find("Between"), std::string::npos);
  EXPECT_NE(rowsAfter[0].find("RED"), std::string::npos) << "the row is as it was";
  EXPECT_EQ(trimmed(model::filterLines().at(0).value), "RED") << "nothing was written";
}

TEST_F(FilterLineFormTest, ShowListOnATableThatCannotBeOpenedShowsTheFailureAndKeepsTheValue) {
  // Points the item at a table file that does not exist, so Show List fails when it tries to open
  // it. The value must survive both in the box and in fl_val.
  item("Colour", "rdi_file1", tx(dir.file("NOSUCH.DBF")));
  edit({condition("Colour", "Like", "RED")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    s.Form2()->cmdShowList->click();
    EXPECT_EQ(text(value(f)), "RED");
    EXPECT_EQ(trimmed(shell::textSetting("fl_val")), "RED");
    s.Form2()->cmdCancel->click();
  });
  ASSERT_EQ(screen->messages.size(), 1u);
  EXPECT_NE(screen->messages[0].find("Could not open the CARS file"), std::string::npos)
      << screen->messages[0];
}

TEST_F(FilterLineFormTest, AddingLaysTheLineOverTheBlankRowWithTheFirstItemRowAndNoValue) {
  edit({condition("Colour", "Like", "RED"), condition("Make", "Like", "Audi")}, 1, "cmdAdd",
       [&](LineForm& f, vxfltline& s) {
         auto* list = requestFilters->findChild<QListWidget*>("lstFilters");
         // The height of one row in pixels. The blank row has index 2, so the line form must start
         // two such heights below the top of the list's viewport.
         const int pitch = list->visualItemRect(list->item(0)).height();
         // The blank row is the third, just below the two lines.
         EXPECT_EQ(f.geometry().top(), list->viewport()->mapToGlobal(QPoint(0, 0)).y() + 2 * pitch);
         // Adding 0.5 before the cast rounds to the nearest pixel. The five columns are the same
         // inset the placement test expects.
         EXPECT_EQ(f.geometry().left(),
                   static_cast<int>(list->mapToGlobal(QPoint(0, 0)).x() + 5 * s.columnPixels() + 0.5));
         EXPECT_EQ(f.cboItems->currentIndex(), 0);
         EXPECT_EQ(value(f), nullptr);
         EXPECT_FALSE(s.Form2()->cmdShowList->isEnabled());
         // The button form covers the Request Filters form's buttons below the list.
         const QRect buttons = s.Form2()->geometry();
         EXPECT_EQ(buttons.top(), list->mapToGlobal(QPoint(0, list->height())).y());
         for (const char* name : {"cmdOk", "cmdCancel", "cmdTopN"}) {
           auto* b = requestFilters->findChild<QWidget*>(name);
           // The buttons belong to another window, so their corners are turned into screen
           // coordinates before they are compared with the button form.
           EXPECT_TRUE(buttons.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << name;
         }
         s.Form2()->cmdCancel->click();
       });
  EXPECT_EQ(rowsAfter.size(), 2u) << "the blank row goes with the cancelled add";
}

TEST_F(FilterLineFormTest, TheEditIsDoneFromTheKeyboard) {
  edit({condition("Colour", "Like", "RED")}, 1, "cmdEdit", [&](LineForm& f, vxfltline&) {
    f.cboItems->setFocus();
    std::vector<std::string> order;
    // The name of the focused control is noted before each Tab, so the first entry is the starting
    // one. Reaching cmdOK ends the walk, and the limit of 12 ends it too if the focus goes round
    // without getting there.
    for (int i = 0; i < 12 && (order.empty() || order.back() != "cmdOK"); ++i) {
      order.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                  : "");
      key(*QApplication::focusWidget(), Qt::Key_Tab);
      QApplication::processEvents();
    }
    std::vector<std::string> expected = {"cboItems", "Command1", "cboRelationship", "AAROBJ1", "chkAsk"};
    // Qt passes over disabled controls, so only the value kinds open to this line are expected.
    for (const char* option : {"Option1", "Option2", "Option3"})
      if (f.findChild<QWidget*>(option)->isEnabled()) expected.push_back(option);
    expected.push_back("cmdOK");
    EXPECT_EQ(order, expected);
    // Enter, wherever the focus is in the line form, is OK.
    f.activateWindow();
    // The walk ended on the button form, so the line form is activated again and the focus is put
    // on a control that is not a button. Enter must then work as OK.
    f.cboRelationship->setFocus();
    key(f, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(trimmed(shell::textSetting("fl_modopt")), "OK");
  });
  // Esc is Cancel; a logical item's Is button is passed over.
  edit({condition("Car Sold", "Equal to", "Yes")}, 1, "cmdEdit", [&](LineForm& f, vxfltline&) {
    f.cboItems->setFocus();
    key(f, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.cboRelationship);
    key(f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(trimmed(shell::textSetting("fl_modopt")), "Cancel");
  });
}

TEST_F(FilterLineFormTest, F2InTheValueBoxOpensTheExpressionEditorForTheFilter) {
  set("pf_expbldr", Value::logical(true));
  bool isTheDialog = false;
  std::string caption;
  edit({condition("Colour", "Like", "RED")}, 1, "cmdEdit", [&](LineForm& f, vxfltline& s) {
    QWidget* box = value(f);
    ASSERT_TRUE(box);
    // The focus event is sent directly, so the box does what it does on entry before F2 arrives,
    // whatever window is active offscreen.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    // Registered before F2 is sent, because the dialog is modal and sending the key returns only
    // once it has been closed.
    whenExpressionDialog(isTheDialog, [&](windows::vxedtexp& e) {
      caption = e.windowTitle().toStdString();
      e.cmdCancel->click();
    });
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(box, &f2);
    s.Form2()->cmdCancel->click();
  });
  EXPECT_TRUE(isTheDialog) << "the Edit Expression dialog, not a not-available message";
  EXPECT_NE(caption.find("Filter"), std::string::npos) << caption;
  EXPECT_TRUE(screen->messages.empty());
}

// A picture of the form set over the Request Filters form while a Between line is edited.
TEST_F(FilterLineFormTest, Picture) {
  characterPreference("aarchartextbox", "vxchartextadd");
  edit({condition("Make", "Like", "Audi"), condition("Colour", "Between", "BLUE,RED"),
        condition("Sale Notes", "Contains", "late")},
       2, "cmdEdit", [&](LineForm& f, vxfltline& s) {
         // The three windows as they lie on the screen.
         const std::vector<QWidget*> windows = {requestFilters, s.Form2(), &f};
         QRect all;
         for (QWidget* w : windows) all |= w->geometry();
         QPixmap picture(all.size());
         picture.fill(Qt::white);
         QPainter painter(&picture);
         // Each window is moved from screen coordinates to those of the picture by taking off the
         // corner of the common rectangle: a window 30 pixels to the right of that corner is drawn
         // at x = 30.
         for (QWidget* w : windows) painter.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
         // Painting has to be finished before the pixmap is handed to the label.
         painter.end();
         QLabel shown;
         shown.setPixmap(picture);
         shown.resize(picture.size());
         ui::testing::shoot(shown, "filter-line-classic");
         s.Form2()->cmdCancel->click();
       });
}

}  // namespace
}  // namespace editor::testing
