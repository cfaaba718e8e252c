// The Data Item Values list and the date drop-down without a screen: where the list goes beside its
// calling control, its answer, and the date control's binding and values under the date settings.

#include "editor/ask/vxselect.h"

#include <gtest/gtest.h>

#include "../../shell/shellfixture.h"
#include "editor/ask/datedropdown.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/value/date.h"

namespace editor {
namespace {

using rt::Value;

// The expected corners follow from the caller's rectangle and the 250 x 236 dialog. For the first
// label, left is 300 - 10 = 290 and top is 400 - 236 - 10 = 154; at 100 the same sum gives -146,
// so the top is held at 0. For the plain control, left is 100 + 80 + 10 = 190 and top is 100 + 24
// + 50 = 174.
TEST(VxselectPlace, BesideALabelAContainerOrAnotherControlAndKeptInsideTheScreen) {
  // A dialog of 250 x 236 on a screen of 1024 x 768.
  struct Case {
    const char* name;
    CallerKind kind;
    // Left, top, width and height, in that order.
    ScreenRect caller;
    int left, top;
  } cases[] = {
      {"label: above it, 10 to its left", CallerKind::Label, {300, 400, 60, 20}, 290, 154},
      {"label at the top: kept on the screen", CallerKind::Label, {300, 100, 60, 20}, 290, 0},
      {"label at the right edge", CallerKind::Label, {1000, 400, 20, 20}, 764, 154},
      {"container: inside it, 10 from its left", CallerKind::Container, {100, 200, 400, 300}, 110, 200},
      {"container at the bottom: 10 within the screen",
       CallerKind::Container,
       {100, 600, 400, 150},
       110,
       522},
      {"control: right of it and 50 below", CallerKind::Other, {100, 100, 80, 24}, 190, 174},
      {"control at the bottom: 25 within the screen", CallerKind::Other, {100, 600, 80, 24}, 190, 507},
      {"control at the right edge: 10 within the screen", CallerKind::Other, {900, 100, 80, 24}, 764, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limits at the far edges differ by kind. A left that would run off the screen becomes
    // 1024 - 250 - 10 = 764, for the label and the control alike, but the lowest top is 768 - 236
    // - 10 = 522 for a container and 768 - 236 - 25 = 507 for a control.
    EXPECT_EQ(vxselectPlace(c.kind, c.caller, 250, 236, 1024, 768), std::make_pair(c.left, c.top));
  }
}

TEST(VxselectLayout, TheButtonsStayAtTheBottomAndTheListFillsTheRest) {
  SelectLayout designed{{5, 5, 250, 190}, {80, 201, 80, 30}, {170, 201, 80, 30}};
  // In a window 400 wide and 500 high the buttons keep their designed left and size, and their top
  // becomes 500 - 30 - 5 = 465. The list keeps its corner at 5, 5 and grows to 400 - 10 = 390 wide
  // and 465 - 5 - 5 = 455 high, which leaves 5 free above the buttons.
  const SelectLayout l = vxselectLayout(400, 500, designed);
  auto places = [](const ScreenRect& r) { return std::vector<int>{r.left, r.top, r.width, r.height}; };
  EXPECT_EQ(places(l.ok), (std::vector<int>{80, 465, 80, 30}));
  EXPECT_EQ(places(l.cancel), (std::vector<int>{170, 465, 80, 30}));
  EXPECT_EQ(places(l.list), (std::vector<int>{5, 5, 390, 455}));
}

class SelectLogicTest : public shell::testing::ShellFixture {
 protected:
  SelectLogicTest() {
    rt::FieldDef f;
    f.name = "value";
    f.type = 'C';
    f.width = 10;
    rt::WorkArea& a = rt::session().createTable(dir.file("VALS.DBF"), {f});
    for (const char* v : {"North", "South", "East"}) {
      a.appendBlank();
      a.replace("value", Value::text(v));
    }
    // The cursor must exist before Init() is called, because the list is read from it. The sort
    // makes its rows East, North, South, unlike the order in which they were appended.
    rt::Sql::execute("SELECT DISTINCT value FROM vals ORDER BY 1 INTO CURSOR _brwList");
  }
};

TEST_F(SelectLogicTest, ListsBrwListWithItsFirstRowSelectedAndAnswersTheRowPickedOrNothing) {
  SelectLogic l;
  l.Init("");
  EXPECT_EQ(l.Caption, "Data Item Values");
  EXPECT_EQ(l.MinHeight, 236);
  ASSERT_TRUE(l.list());
  EXPECT_EQ(l.list()->count(), 3u);
  EXPECT_EQ(l.selected, 0);
  // Rows count from 0, so 1 is North, the second row of the sorted cursor.
  l.ok(1);
  EXPECT_EQ(l.Unload(), "North");
  // Cancelling after a row was accepted must drop that earlier answer.
  l.cancel();
  EXPECT_EQ(l.Unload(), "");
  SelectLogic titled;
  titled.Init("Region");
  EXPECT_EQ(titled.Caption, "Region");
}

class DateDropDownTest : public shell::testing::ShellFixture {
 protected:
  DateDropDownTest() {
    today = rt::julianFromYmd(2026, 12, 27);
    // The clock reads `today` each time it is asked, at ten in the morning given in milliseconds,
    // so the expected "27/12/2026" does not depend on the day the test runs.
    t->clock().now = [this] { return rt::dateTimeFrom(today, 10 * 3600 * 1000); };
    t->sets().date = rt::DateFormat::British;
    t->sets().century = true;
    t->names().declarePublic("flt_val");
    t->names().dimension("flt_val", 3);
  }
  // Elements count from 1, as in the bound name "flt_val[1]".
  Value element(size_t n) { return t->names().array("flt_val").at(n); }
  int32_t today = 0;
};

TEST_F(DateDropDownTest, SetValueShowsADateATextUnderTheSettingsOrTodayForNothing) {
  DateDropDown d;
  struct Case {
    Value value;
    const char* shown;
  } cases[] = {
      {Value::text("03/04/2025"), "03/04/2025"},  // day first, as the settings say
      {Value::date(rt::julianFromYmd(2024, 2, 29)), "29/02/2024"},
      {Value::text("31/02/2024"), "29/02/2024"},  // no date: unchanged
      {Value::text(""), "27/12/2026"},
      {Value::text("01/01/2020"), "01/01/2020"},
      {Value::date(0), "27/12/2026"},
  };
  // One control goes through the cases in order, and some rest on the one before: the impossible
  // 31/02/2024 must leave the 29/02/2024 set just before it, and 01/01/2020 is there so that the
  // empty date has something other than today to replace.
  for (const Case& c : cases) {
    d.SetValue(c.value);
    EXPECT_EQ(d.GetValue(), c.shown);
  }
  // These parts belong to the last case, the empty date that became today.
  EXPECT_EQ(d.Day(), 27);
  EXPECT_EQ(d.Month(), 12);
  EXPECT_EQ(d.Year(), 2026);
  EXPECT_EQ(DateDropDown::displayFormat(), "dd/MM/yyyy");
  t->sets().date = rt::DateFormat::German;
  t->sets().century = false;
  EXPECT_EQ(DateDropDown::displayFormat(), "dd.MM.yy");
}

TEST_F(DateDropDownTest, ABindingThatCannotBeMadeIsReportedAndATextThatIsNoDateStays) {
  DateDropDown d;
  EXPECT_FALSE(d.setControlSource("nosuch"));
  EXPECT_EQ(d.ControlSource(), "");
  EXPECT_NE(lastMessage().find("nosuch"), std::string::npos) << lastMessage();
  // Drops the report about "nosuch", so that the check for no messages further down covers just
  // the two bindings that succeed.
  host->clearShown();

  t->names().array("flt_val").at(1) = Value::text("31/02/2024");
  ASSERT_TRUE(d.setControlSource("flt_val[1]"));
  EXPECT_EQ(element(1).asString(), "31/02/2024");  // left for the value rules
  EXPECT_EQ(d.GetValue(), "27/12/2026");

  t->names().array("flt_val").at(2) = Value::text("15/06/2025");
  ASSERT_TRUE(d.setControlSource("flt_val[2]"));
  EXPECT_EQ(d.GetValue(), "15/06/2025");
  // Moves the control to a new date and signals the change, after which the bound element holds a
  // real date in place of the text it started with.
  d.setDate(rt::julianFromYmd(2025, 7, 1));
  d.Change();
  EXPECT_EQ(element(2).type(), rt::Type::Date);
  EXPECT_EQ(element(2).julianDay(), rt::julianFromYmd(2025, 7, 1));
  EXPECT_TRUE(messages().empty()) << lastMessage();

  // The name exists this time, but a number is neither a date nor a text, so the binding is
  // refused with a different message.
  t->names().array("flt_val").at(3) = Value::number(5);
  EXPECT_FALSE(d.setControlSource("flt_val[3]"));
  EXPECT_NE(lastMessage().find("holds no date"), std::string::npos) << lastMessage();
}

}  // namespace
}  // namespace editor
