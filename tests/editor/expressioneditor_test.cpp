// The Edit Expression dialog over a small data dictionary: opening, the lists, the control states, the
// building steps, the special dates on fixed days, OK and Cancel, placing beside the calling control,
// and the window itself offscreen.

#include "editor/expressioneditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "expressiondialog.h"
#include "editor/expressioneditorform.h"
#include "output/customprocessingwindow.h"
#include "output/vxrpopts.h"
#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace editor {
namespace {

using rt::Value;

class ExpressionEditorTest : public shell::testing::ShellFixture {
 protected:
  // The order counts: the application is initialised, the items table is written, loaditems reads
  // it, and then loVX makes the application reachable by name. The value named expr must exist as
  // a text before a dialog opens on it.
  ExpressionEditorTest() {
    using namespace model::testing;
    app->Init("", true);
    auto item = [](const char* name, const char* type, const char* expr, const char* sample, int width,
                   const char* file, const char* alias, const char* group = "", const char* filter = "",
                   const char* prefix = "") {
      return Row{{"rdi_name", Value::text(name)},     {"rdi_fldtyp", Value::text(type)},
                 {"rdi_rptexp", Value::text(expr)},   {"rdi_sample", Value::text(sample)},
                 {"rdi_rptwid", Value::number(width)}, {"rdi_file1", Value::text(file)},
                 {"rdi_alias1", Value::text(alias)},  {"rdi_group", Value::text(group)},
                 {"rdi_filter", Value::text(filter)}, {"rdi_srtprf", Value::text(prefix)}};
    };
    // The rows differ where the tests need it: Make has the sort prefix A and its own group and
    // file, Hidden has the filter mark O that keeps it out of the list, and Price and Cost have
    // widths 10 and 8 that add up in the length test.
    makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()),
              {item("Price", "N", "SALES.PRICE", "5", 10, "SALES.DBF", "SALES", "Sales"),
               item("Cost", "N", "SALES.COST", "3", 8, "SALES.DBF", "SALES", "Sales"),
               item("Make", "C", "CARS.MAKE", "Alfa", 15, "CARS.DBF", "CARS", "Cars", "", "A"),
               item("Sold", "D", "SALES.SOLD", "01/15/24", 8, "SALES.DBF", "SALES", "Sales"),
               item("Hidden", "N", "SALES.SECRET", "1", 5, "SALES.DBF", "SALES", "Sales", "O")});
    // Has to follow makeTable, since the items are loaded from that table.
    app->loaditems();
    set("loVX", Value::object(app));
    set("expr", Value::text(""));
  }

  // The dialog on the value `expr`, opened with these arguments after the value name.
  std::unique_ptr<ExpressionEditorLogic> open(std::vector<Value> rest = {}) {
    // The first argument is the name of the value, not its text, so a test sets expr before
    // calling open. The dialog reads it at opening and writes back to the same name.
    shell::ObjectArgs args{Value::text("expr")};
    args.insert(args.end(), rest.begin(), rest.end());
    return std::make_unique<ExpressionEditorLogic>(args);
  }
  // Finds the row by caption because the list is sorted and depends on the chosen group, so fixed
  // indexes would break.
  size_t row(const ExpressionEditorLogic& l, const std::string& caption) {
    for (size_t i = 0; i < l.items.size(); ++i)
      if (l.items[i].caption == caption) return i;
    // Records the failure and goes on with row 0, which is an index the caller can still use in a
    // list that has its first row.
    ADD_FAILURE() << "no row " << caption;
    return 0;
  }
  // Does what a user does: choose the row, then press Insert. The join and the type question come
  // from insert itself.
  void insert(ExpressionEditorLogic& l, const std::string& caption) {
    l.selectItem(row(l, caption));
    l.insert();
  }
  std::string value(const char* name) { return t->names().value(name).asString(); }

  // The initialiser runs before the constructor body, so the body can use app at once. The value
  // loVX is made from this same pointer.
  std::shared_ptr<model::vxapplication> app = std::make_shared<model::vxapplication>();
};

TEST_F(ExpressionEditorTest, OpeningOnAnEmptyValueAndAValueThatIsNoText) {
  auto l = open({Value::text("")});
  EXPECT_EQ(l->caption, "Expression Editor for New Item");
  EXPECT_EQ(l->model.view, ExpressionView::PlainLanguage);
  EXPECT_EQ(l->boxText(), "");
  // Stands for the object the caller hands over to receive the results as added properties.
  auto result = std::make_shared<model::testing::PlainObject>();
  l->oRet = result;
  EXPECT_TRUE(l->ok());
  EXPECT_EQ(l->edt_ok, "OK");
  EXPECT_EQ(value("expr"), "");
  Value expression;
  // The property is added even though the expression is empty, so a caller can tell a confirmed
  // empty expression from a dialog that gave nothing back.
  ASSERT_TRUE(result->getProperty("Expression", expression));
  EXPECT_EQ(expression.asString(), "");

  // The lists: the first row, the dictionary less its filter-only item in sort-key order, the dates.
  EXPECT_EQ(l->items[0].caption, "Insert Function(s)...");
  EXPECT_EQ(l->items[1].caption, "Make") << "its sort prefix puts it first";
  // Row 0, the four items left of five once Hidden is dropped, and the special dates.
  EXPECT_EQ(l->items.size(), 1u + 4u + ExpressionEditorLogic::specialDates().size());
  EXPECT_EQ(l->groups, (std::vector<std::string>{"All Item Groups", "Cars", "Sales", "Special Date Fields"}));
  // Index 0 is the group of all items, so 1 is Cars: the function row and Make.
  l->selectGroup(1);
  EXPECT_EQ(l->items.size(), 2u) << "a group shows its items and no dates";
  l->selectGroup(3);
  // The dates group keeps the function row at the top, hence the 1.
  EXPECT_EQ(l->items.size(), 1u + ExpressionEditorLogic::specialDates().size());

  set("expr", Value::number(3));
  try {
    // The constructor throws, so no logic object comes into being; the free function below turns
    // the same condition into false.
    open();
    ADD_FAILURE() << "a number opened the dialog";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Cannot read expression");
  }
  EXPECT_FALSE(vxedtexp("expr")) << "no dialog, false";
}

TEST_F(ExpressionEditorTest, OkAndCancelGiveBackWhatTheyShould) {
  set("expr", Value::text("SALES.PRICE"));
  auto l = open({Value::text("Price")});
  EXPECT_EQ(l->model.GetPlainLanguage(), "Price ");
  auto result = std::make_shared<model::testing::PlainObject>();
  l->oRet = result;
  // Unchanged text still closes the dialog with true. What tells the caller that nothing happened
  // is the empty edt_ok, the released oRet and a result object without added properties.
  EXPECT_TRUE(l->ok());
  EXPECT_EQ(l->edt_ok, "") << "unchanged";
  EXPECT_FALSE(l->oRet);
  EXPECT_TRUE(result->addedProperties().empty());

  // Only beginning with the opening text counts as changed; Cancel gives the opening text back.
  set("expr", Value::text("SALES.PRICE"));
  auto c = open({Value::text("Price")});
  // Typing edits the expression itself, so the view is switched before typed is called.
  c->setView(ExpressionView::ActualExpression);
  c->typed("SALES.PRICE*2");
  // The named value changes while the user types, not just at OK, so Cancel has to restore it.
  EXPECT_EQ(value("expr"), "SALES.PRICE*2") << "the value follows the box";
  c->cancel();
  EXPECT_EQ(c->edt_ok, "Cancel");
  EXPECT_EQ(value("expr"), "SALES.PRICE");

  // Rounding: the value holds the wrapped expression in either view, and Decimals the box.
  for (ExpressionView view : {ExpressionView::PlainLanguage, ExpressionView::ActualExpression}) {
    set("expr", Value::text(""));
    // The arguments after the name are the item caption, a logical and the type letter. N makes
    // this a Number expression, which lets rounding apply to the sum.
    auto r = open({Value::text("Total"), Value::logical(false), Value::text("N")});
    insert(*r, "Price");
    insert(*r, "Cost");
    // The view is switched after the items went in, so both rounds of the loop build the same
    // expression and differ just in what the box displays at OK.
    r->setView(view);
    r->setRound(true);
    r->setDecimals(2);
    auto out = std::make_shared<model::testing::PlainObject>();
    r->oRet = out;
    ASSERT_TRUE(r->ok());
    // The model keeps the bare sum; the ROUND wrapper and its 2 decimals are put on when the value
    // is handed over.
    EXPECT_EQ(value("expr"), "ROUND(SALES.PRICE+SALES.COST,2)");
    Value decimals, type, file, length;
    out->getProperty("Decimals", decimals);
    out->getProperty("FieldType", type);
    out->getProperty("File1", file);
    out->getProperty("Length", length);
    EXPECT_EQ(decimals.asNumber(), 2);
    EXPECT_EQ(type.asString(), "Numeric");
    EXPECT_EQ(file.asString(), "SALES.DBF");
    // The sum is 10 + 10 for Price + 8 for Cost. Inserting adds the width of the item, and neither
    // the join nor the rounding adds to it.
    EXPECT_EQ(length.asNumber(), 28) << "10 at opening and the items' widths";
  }
}

TEST_F(ExpressionEditorTest, OkRefusesWhatDoesNotCompileAndStopsOnADuplicate) {
  struct Case {
    const char* item;
    const char* text;
    bool closes;
  };
  // An item caption that begins with Filter puts the dialog in filter mode. SALES.PRICE is the
  // expression of the item Price, so it counts as a duplicate outside that mode and passes within
  // it.
  const Case cases[] = {
      {"Total", "SALES.PRICE+", false},           // does not compile
      {"Filter", "SALES.PRICE+", false},          // filter mode compiles too
      {"Total", "LEFT(NAME,**nvalue**)", false},  // a parameter left out
      {"Total", "MESSAGEBOX('x')", false},        // an effect is never run
      {"Total", "SALES.PRICE", false},            // a duplicate: the window cannot be shown, so Cancel
      {"Filter Value", "SALES.PRICE", true},      // no duplicate check in filter mode
      {"Total", "UNKNOWN_THING+1", true},         // compiles; the failed evaluation is only reported
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.text);
    set("expr", Value::text(""));
    auto l = open({Value::text(c.item)});
    l->setView(ExpressionView::ActualExpression);
    // The text goes in as typed, without the joining and type checks of the insert steps, so OK is
    // the first to judge it.
    l->typed(c.text);
    EXPECT_EQ(l->ok(), c.closes);
    // A refused OK leaves edt_ok empty, the same as for a dialog still open.
    EXPECT_EQ(l->edt_ok, c.closes ? "OK" : "");
    // Calling rfind with position 0 tests whether the caption begins with Filter; in that mode the
    // type box is off.
    EXPECT_EQ(l->typeBoxEnabled(), std::string(c.item).rfind("Filter", 0) != 0);
  }
}

TEST_F(ExpressionEditorTest, ControlStatesByRowTypeAndByExpressionType) {
  struct Case {
    const char* type;
    bool convert;  // ConvertType rather than ShowType
    bool plusMinus, times, divide, dateBox, wordBox, space, rounding;
    const char* label;
  };
  // ShowType takes the one-letter type of a row, ConvertType the word from the type box. They
  // differ for rounding: ShowType leaves it on for the four types, ConvertType for Number alone.
  const Case cases[] = {
      {"D", false, true, false, false, true, false, false, true, "Sample"},
      {"C", false, false, false, false, false, true, true, true, "Sample"},
      {"N", false, true, true, true, false, false, false, true, "Result Sample"},
      {"L", false, false, false, false, false, false, false, true, "Sample"},
      // ConvertType leaves the word box and Space as the opening row left them (off).
      {"Date", true, true, false, false, true, false, false, false, "Sample"},
      {"Character", true, false, false, false, false, false, false, false, "Sample"},
      {"Number", true, true, true, true, false, false, false, true, "Result Sample"},
      {"Logical", true, false, false, false, false, false, false, false, "Sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A new dialog for each case, because ConvertType leaves some controls as they were and a
    // shared one would carry over the states of the case before.
    auto l = open({Value::text("X")});
    if (c.convert)
      l->ConvertType(c.type);
    else
      l->ShowType(c.type);
    const ExpressionControls& s = l->controls;
    EXPECT_EQ(s.plusMinus, c.plusMinus);
    EXPECT_EQ(s.times, c.times);
    EXPECT_EQ(s.divide, c.divide);
    EXPECT_EQ(s.dateBox, c.dateBox);
    EXPECT_EQ(s.wordBox, c.wordBox);
    EXPECT_EQ(s.space, c.space);
    EXPECT_EQ(s.rounding, c.rounding);
    EXPECT_EQ(s.sampleLabel, c.label);
    // The create control is checked for ConvertType alone, where it is on for Date and off for the
    // other three.
    if (c.convert) {
      EXPECT_EQ(s.create, std::string(c.type) == "Date");
    }
  }
}

TEST_F(ExpressionEditorTest, BuildingSteps) {
  // Two numeric items: one "+" between them, from the type check.
  auto n = open({Value::text("Total"), Value::logical(false), Value::text("N")});
  insert(*n, "Price");
  insert(*n, "Cost");
  EXPECT_EQ(n->model.cRealExpression(), "SALES.PRICE+SALES.COST");
  // Worked out from the item samples: 5 + 3 = 8.
  EXPECT_EQ(n->model.sampleText(), "8");

  // A Character item into a Number expression asks; each answer does its own.
  struct Answer {
    InsertAs answer;
    const char* expression;
    const char* type;
  };
  // Calculation converts the new item with VAL and keeps the type N. Text converts what is already
  // there with LTRIM(STR()) and turns the expression into Character. Cancel leaves no trace, not
  // even the joining plus sign.
  const Answer answers[] = {
      {InsertAs::Calculation, "SALES.PRICE+(VAL(CARS.MAKE))", "N"},
      {InsertAs::Text, "LTRIM(STR(SALES.PRICE))+CARS.MAKE", "C"},
      {InsertAs::Cancel, "SALES.PRICE", "N"},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.expression);
    set("expr", Value::text(""));
    auto l = open({Value::text("Total"), Value::logical(false), Value::text("N")});
    insert(*l, "Price");
    int asked = 0;
    // The comma counts the question before giving the answer. The callback is set after Price went
    // in, so the count covers the insertion of Make alone.
    l->askInsertAs = [&] { return ++asked, a.answer; };
    insert(*l, "Make");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(l->model.cRealExpression(), a.expression);
    EXPECT_EQ(l->model.DataType, a.type);
  }

  // A Date into Character gives DTOC; "Day of Week (name)" adds no plain words.
  set("expr", Value::text(""));
  // No type letter is passed here; the first item, Make, is a Character one, and the Date that
  // follows is converted to fit it.
  auto c = open({Value::text("Label")});
  insert(*c, "Make");
  c->askInsertAs = [] { return InsertAs::Text; };
  insert(*c, "Sold");
  EXPECT_EQ(c->model.cRealExpression(), "CARS.MAKE+(DTOC(SALES.SOLD))");
  set("expr", Value::text(""));
  auto w = open({Value::text("Day")});
  // The date row is chosen first because the date function is built around the selected item:
  // choice 3 wraps SALES.SOLD in CDOW.
  w->selectItem(row(*w, "Sold"));
  w->selectDate(3);
  w->create();
  EXPECT_EQ(w->model.cRealExpression(), "(CDOW(SALES.SOLD))") << "a piece holding \"(\" is bracketed";
  EXPECT_EQ(w->model.GetPlainLanguage(), "");

  // "Insert %" with 15; choosing Number on an empty expression leaves it empty.
  set("expr", Value::text(""));
  auto p = open({Value::text("Rate")});
  p->ConvertType("Number");
  EXPECT_EQ(p->model.cRealExpression(), "");
  insert(*p, "Price");
  // The multiplication sign is already at the end when the percentage arrives, so no plus sign is
  // put between. The number 15 goes in as 15 / 100 = 0.15.
  p->times();
  p->setNumber("15");
  p->insertPercent();
  EXPECT_EQ(p->model.cRealExpression(), "SALES.PRICE*0.15");

  // A special date first and a data item second: the files come from the data item.
  set("expr", Value::text(""));
  auto d = open({Value::text("Due")});
  // Today is one of the special dates and belongs to no table, so the file and alias stay open for
  // the first data item to fill.
  insert(*d, "Today");
  insert(*d, "Sold");
  EXPECT_EQ(d->cFile1, "SALES.DBF");
  EXPECT_EQ(d->cAlias1, "SALES");
}

TEST_F(ExpressionEditorTest, SpecialDatesOnFixedDays) {
  struct Day {
    const char* today;
    std::vector<const char*> dates;  // in the order of the list
  };
  // The days are picked for their edges. The first of January sends yesterday, last month and last
  // quarter into 2025. The 15th of February 2026 is a Sunday, so its week starts on the day
  // itself. The last of March has neighbouring months with 28 and 30 days. The last of December
  // sends tomorrow, next month and next quarter into 2027. Weeks run from Sunday to Saturday.
  const Day days[] = {
      {"2026-01-01", {"20260101", "20251231", "20260102", "20251228", "20260103", "20251221", "20251227",
                      "20260104", "20260110", "20260101", "20260131", "20251201", "20251231", "20260201",
                      "20260228", "20260101", "20260331", "20251001", "20251231", "20260401", "20260630",
                      "20260101", "20261231", "20250101", "20251231", "20270101", "20271231"}},
      {"2026-02-15", {"20260215", "20260214", "20260216", "20260215", "20260221", "20260208", "20260214",
                      "20260222", "20260228", "20260201", "20260228", "20260101", "20260131", "20260301",
                      "20260331", "20260101", "20260331", "20251001", "20251231", "20260401", "20260630",
                      "20260101", "20261231", "20250101", "20251231", "20270101", "20271231"}},
      {"2026-03-31", {"20260331", "20260330", "20260401", "20260329", "20260404", "20260322", "20260328",
                      "20260405", "20260411", "20260301", "20260331", "20260201", "20260228", "20260401",
                      "20260430", "20260101", "20260331", "20251001", "20251231", "20260401", "20260630",
                      "20260101", "20261231", "20250101", "20251231", "20270101", "20271231"}},
      {"2026-12-31", {"20261231", "20261230", "20270101", "20261227", "20270102", "20261220", "20261226",
                      "20270103", "20270109", "20261201", "20261231", "20261101", "20261130", "20270101",
                      "20270131", "20261001", "20261231", "20260701", "20260930", "20270101", "20270331",
                      "20260101", "20261231", "20250101", "20251231", "20270101", "20271231"}},
  };
  const auto& specials = ExpressionEditorLogic::specialDates();
  for (const Day& day : days) {
    SCOPED_TRACE(day.today);
    // The braces with a caret form a strict date literal, which reads as year, month, day whatever
    // the date setting is.
    Value today = rt::evaluatePure(std::string("{^") + day.today + "}");
    // The test clock counts milliseconds by Julian day number. Adding 12 hours puts it at noon,
    // well away from the change of day on either side.
    t.nowMillis() = static_cast<int64_t>(today.julianDay()) * 86400000 + 12 * 3600000;
    // An assertion that stops the test, because the loop below uses the index of one list in the
    // other.
    ASSERT_EQ(day.dates.size(), specials.size());
    for (size_t i = 0; i < specials.size(); ++i) {
      SCOPED_TRACE(specials[i].first);
      // DTOS gives year, month and day as eight digits, so the comparison does not depend on the
      // date format in force.
      EXPECT_EQ(rt::evaluatePure("DTOS(" + specials[i].second + ")").asString(), day.dates[i]);
    }
  }
}

TEST_F(ExpressionEditorTest, BesideTheCallingControl) {
  struct Case {
    ControlPlace control;
    std::optional<std::pair<int, int>> place;
  };
  // The dialog is 400 by 300 on a screen of 1024 by 768. With the control at 900 it would run off
  // the right edge, so it is held at 1024 - 400 - 10 = 614. With the control at 600 down it would
  // run off the bottom, so it is held at 768 - 300 - 25 = 443. The false flag means no place is
  // worked out.
  const Case cases[] = {
      {{true, 100, 50, 20, 30, 80, 20}, std::make_pair(210, 120)},  // room on the right and below
      {{true, 900, 50, 20, 30, 80, 20}, std::make_pair(1024 - 400 - 10, 120)},
      {{true, 100, 600, 20, 30, 80, 20}, std::make_pair(210, 768 - 300 - 25)},
      {{false, 100, 50, 20, 30, 80, 20}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Reposition(c.control, 400, 300, 1024, 768), c.place);
}

TEST_F(ExpressionEditorTest, TheWindowOffscreen) {
  // The application object must exist before the first widget is built; Qt aborts otherwise.
  ui::testing::offscreenApp();
  set("expr", Value::text("SALES.PRICE-SALES.COST"));
  shell::ObjectArgs args{Value::text("expr"), Value::text("Margin"), Value::logical(false), Value::text("N")};
  // Shared between the test and the window, so the test can press buttons on the form and check
  // the result in the model behind it.
  auto logic = std::make_shared<ExpressionEditorLogic>(args);
  windows::vxedtexp w(logic);
  EXPECT_EQ(w.edtEditExp->toPlainText().toStdString(), "Price minus Cost ");
  EXPECT_FALSE(w.cmdBracket->isEnabled()) << "only in the Actual Expression view";
  // Choosing the row in the list is what turns the Insert button on, so it has to come before the
  // click.
  w.cboItems->setCurrentRow(static_cast<int>(row(*logic, "Price")));
  EXPECT_TRUE(w.cmdInsert->isEnabled());
  w.cmdInsert->click();
  EXPECT_EQ(logic->model.cRealExpression(), "SALES.PRICE-SALES.COST+SALES.PRICE");
  ui::testing::shoot(w, "expression-editor");
  // Checking the option button switches the view; the box then shows the same expression in its
  // raw form and the bracket button comes on.
  w.optActual->setChecked(true);
  EXPECT_EQ(w.edtEditExp->toPlainText().toStdString(), "SALES.PRICE-SALES.COST+SALES.PRICE");
  EXPECT_TRUE(w.cmdBracket->isEnabled());
  w.cmdUndo->click();  // the item
  EXPECT_EQ(w.edtEditExp->toPlainText().toStdString(), "SALES.PRICE-SALES.COST+");
  w.cmdUndo->click();  // the "+" the type check put before it
  EXPECT_EQ(w.edtEditExp->toPlainText().toStdString(), "SALES.PRICE-SALES.COST");
  w.cmdCancel->click();
  // Cancel writes the opening text back.
  EXPECT_EQ(value("expr"), "SALES.PRICE-SALES.COST");
}

// F2 in the "Custom Processing" window reaches this dialog through the customisation class, on the box
// that has the focus, and what OK gives back is what the box and the value then hold.
TEST_F(ExpressionEditorTest, CustomProcessingF2OpensThisDialogOnTheFocusedBox) {
  ui::testing::offscreenApp();
  // The host lets the windows really come up as Qt dialogs; without it the processing window could
  // not be shown and driven.
  t->setHost(std::make_shared<ui::QtHost>());
  // The form libraries the start-up opens.
  for (const char* library : {"vxforms", "vxformsrdf"}) t->get<shell::LoadedLibraries>().load(library);
  // The window works on these named values, so they must exist beforehand. Empty texts make sure
  // that the 5 found at the end came from the dialog.
  for (const char* box : {"ot_b4gen", "ot_b4sql", "ot_aftsql", "ot_aftout", "ot_sql", "okcan", "rq_reqtype"})
    set(box, Value::text(""));
  set("ot_fltb4jn", Value::logical(false));
  set("sp_hassql", Value::logical(false));
  set("pf_expbldr", Value::logical(true));
  std::string caption, boxAfter;
  bool isTheDialog = false;
  // The action is registered before the window opens, because output::vxrpspec does not return
  // until the window is closed. For the same reason the locals captured by reference are still
  // alive when it runs.
  ui::testing::whenModal([&](QWidget* top) {
    auto* w = dynamic_cast<output::windows::vxrpspec*>(top);
    ASSERT_TRUE(w);
    // Registered ahead of editExpression, which likewise blocks while the inner dialog is up.
    testing::whenExpressionDialog(isTheDialog, [&](windows::vxedtexp& e) {
      caption = e.windowTitle().toStdString();
      e.txtNumber->setText("5");
      // In Qt setText does not emit textEdited, which is kept for changes by the user, so the
      // signal is sent by hand for the form to take in the number.
      emit e.txtNumber->textEdited("5");
      e.cmdInsertNumber->click();
      e.cmdOK->click();
    });
    w->editExpression(0);  // F2 in "Execute Before Sql Generation"
    // Read while the window is still open, since the box goes away with it.
    boxAfter = w->box("ot_b4gen")->text().toStdString();
    // The button is found by its caption among the children. Its click ends the outer window and
    // with it the blocking call below.
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  output::vxrpspec();
  // Checked after both windows are closed; the flag stays false if the inner window was of another
  // class.
  EXPECT_TRUE(isTheDialog) << "the program's own expression editor, not a stand-in";
  EXPECT_NE(caption.find("Execute Before Sql Generation"), std::string::npos) << caption;
  EXPECT_EQ(boxAfter, "5") << "the box shows what the dialog gave back";
  EXPECT_EQ(t->names().value("ot_b4gen").asString(), "5");
  EXPECT_EQ(t->names().value("okcan").asString(), "OK");
}

}  // namespace
}  // namespace editor
