// The date arithmetic of the hot keys, the named ranges and single dates of the date combos, and the
// combos' change rules with the Custom Date Range dialog and Choose... answered by the test, on days
// chosen for their edges (a Sunday, a Friday, New Year's Day, a leap day), under both date orders with
// and without the century.

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/ask/datechoice.h"
#include "editor/ask/inthelist.h"
#include "makesfixture.h"
#include "runtime/expr/format.h"
#include "runtime/value/date.h"

namespace editor {
namespace {

using rt::Value;

// A calendar day as the tables write it. {0, 0, 0} stands for an empty box and must not reach
// jd(), so the hot key test checks the year first.
struct Day {
  int y, m, d;
};
int32_t jd(Day d) {
  return rt::julianFromYmd(d.y, d.m, d.d);
}
// A date as the two orders write it with "/", written out here so that the format itself is checked.
std::string written(Day d, bool dmy, bool century) {
  char buf[16];
  // Without the century two digits remain, so 2024 is written as 24.
  const int year = century ? d.y : d.y % 100;
  if (dmy) std::snprintf(buf, sizeof buf, century ? "%02d/%02d/%04d" : "%02d/%02d/%02d", d.d, d.m, year);
  else std::snprintf(buf, sizeof buf, century ? "%02d/%02d/%04d" : "%02d/%02d/%02d", d.m, d.d, year);
  return buf;
}

// Both dialogs are replaced by empty runners for the length of a test and put back afterwards.
// Today is fixed at Sunday 15 December 2024, because many of the expected dates below are counted
// from it.
class DateChoiceTest : public testing::MakesFixture {
 protected:
  DateChoiceTest() : rangeWindow_(setDateRangeRunner({})), listWindow_(setInTheListRunner({})) {
    today({2024, 12, 15});
    t->sets().rollover = 50;  // two-digit years below 50 are this century's
  }
  ~DateChoiceTest() override {
    setDateRangeRunner(rangeWindow_);
    setInTheListRunner(listWindow_);
  }
  void today(Day d) {
    const int32_t day = jd(d);
    // Nine in the morning, in milliseconds since midnight. The day is captured by value, since the
    // clock is read long after this call has returned.
    t->clock().now = [day] { return rt::dateTimeFrom(day, 9 * 3600 * 1000); };
  }
  void format(bool dmy, bool century) {
    t->sets().date = dmy ? rt::DateFormat::British : rt::DateFormat::American;
    t->sets().century = century;
  }
  // The dialog answers by what the test does, with pdFrom and pdTo as it finds them.
  void rangeAnswers(std::function<void()> act) {
    // Each opening is counted, so a test can also show that a pick did not open the dialog. The
    // action is copied into the runner, which outlives this call.
    setDateRangeRunner([this, act] {
      ++dialogs;
      act();
    });
  }
  int dialogs = 0;

 private:
  DateRangeRunner rangeWindow_;
  InTheListRunner listWindow_;
};

TEST_F(DateChoiceTest, NamedRangesAndSingleDatesFollowTodayAndTheDateFormat) {
  struct Case {
    Day today;
    // Rows count from 1 here, so entry i of this list belongs to index i + 2 of the result, after
    // All Dates and Custom Date Range.
    std::vector<std::pair<Day, Day>> ranges;  // rows 3 to 10
    Day first, last;                           // of today's month
  };
  // Last 7 Days goes back seven days and includes today, so the 15th gives the 8th to the 15th.
  // This Week runs from Monday to Sunday: Sunday the 15th still belongs to the week of the 9th,
  // and Friday 30 August reaches into September. On New Year's Day the week, last month and last
  // quarter all start in the old year, while Year to Date is a single day. 29 February checks the
  // month's end in a leap year.
  const std::vector<Case> cases = {
      {{2024, 12, 15},
       {{{2024, 12, 8}, {2024, 12, 15}}, {{2024, 12, 9}, {2024, 12, 15}}, {{2024, 12, 1}, {2024, 12, 31}},
        {{2024, 10, 1}, {2024, 12, 31}}, {{2024, 11, 1}, {2024, 11, 30}}, {{2024, 7, 1}, {2024, 9, 30}},
        {{2024, 1, 1}, {2024, 12, 15}}, {{2023, 1, 1}, {2023, 12, 31}}},
       {2024, 12, 1}, {2024, 12, 31}},
      {{2024, 8, 30},
       {{{2024, 8, 23}, {2024, 8, 30}}, {{2024, 8, 26}, {2024, 9, 1}}, {{2024, 8, 1}, {2024, 8, 31}},
        {{2024, 7, 1}, {2024, 9, 30}}, {{2024, 7, 1}, {2024, 7, 31}}, {{2024, 4, 1}, {2024, 6, 30}},
        {{2024, 1, 1}, {2024, 8, 30}}, {{2023, 1, 1}, {2023, 12, 31}}},
       {2024, 8, 1}, {2024, 8, 31}},
      {{2025, 1, 1},
       {{{2024, 12, 25}, {2025, 1, 1}}, {{2024, 12, 30}, {2025, 1, 5}}, {{2025, 1, 1}, {2025, 1, 31}},
        {{2025, 1, 1}, {2025, 3, 31}}, {{2024, 12, 1}, {2024, 12, 31}}, {{2024, 10, 1}, {2024, 12, 31}},
        {{2025, 1, 1}, {2025, 1, 1}}, {{2024, 1, 1}, {2024, 12, 31}}},
       {2025, 1, 1}, {2025, 1, 31}},
      {{2024, 2, 29},
       {{{2024, 2, 22}, {2024, 2, 29}}, {{2024, 2, 26}, {2024, 3, 3}}, {{2024, 2, 1}, {2024, 2, 29}},
        {{2024, 1, 1}, {2024, 3, 31}}, {{2024, 1, 1}, {2024, 1, 31}}, {{2023, 10, 1}, {2023, 12, 31}},
        {{2024, 1, 1}, {2024, 2, 29}}, {{2023, 1, 1}, {2023, 12, 31}}},
       {2024, 2, 1}, {2024, 2, 29}},
  };
  // In the same order as the ranges of each case, since both are read with one index.
  const char* names[] = {"Last 7 Days", "This Week", "This Month", "This Quarter",
                         "Last Month",  "Last Quarter", "Year to Date", "Last Year"};
  for (const Case& c : cases)
    for (bool dmy : {false, true})
      for (bool century : {false, true}) {
        SCOPED_TRACE(written(c.today, false, true) + (dmy ? " dmy" : " mdy") + (century ? " century" : ""));
        // Set before the rows are built: the functions under test get the day alone and take the
        // date format from the settings.
        format(dmy, century);
        auto w = [&](Day d) { return written(d, dmy, century); };
        const std::vector<DateChoice> rows = namedDateRanges(jd(c.today));
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0].caption, "All Dates");
        EXPECT_EQ(rows[1].caption, "Custom Date Range...");
        // Both rows have empty values: the first means no limit, and the second gets its dates
        // from the dialog.
        EXPECT_EQ(rows[0].value + rows[1].value, "");
        for (size_t i = 0; i < 8; ++i) {
          const std::string value = w(c.ranges[i].first) + "," + w(c.ranges[i].second);
          EXPECT_EQ(rows[i + 2].value, value) << names[i];
          EXPECT_EQ(rows[i + 2].caption, std::string(names[i]) + " " + value);
        }

        const std::string format = dmy ? "BRITISH" : "AMERICAN";
        const std::vector<DateChoice> combo = singleDateChoices(jd(c.today), false);
        // With true as the second argument the list has one more row, Yesterday, at index 2.
        const std::vector<DateChoice> text = singleDateChoices(jd(c.today), true);
        const std::vector<std::pair<std::string, std::string>> comboRows = {
            {w(c.today) + "-Enter date in " + format, w(c.today)},
            {"Today", w(c.today)},
            {"First of the Month", w(c.first)},
            {"Last Day of the Month", w(c.last)}};
        ASSERT_EQ(combo.size(), 4u);
        ASSERT_EQ(text.size(), 5u);
        for (size_t i = 0; i < 4; ++i) {
          EXPECT_EQ(combo[i].caption, comboRows[i].first);
          EXPECT_EQ(combo[i].value, comboRows[i].second);
          // The first two rows have the same index in both lists and the later ones move down by
          // one, so combo row 2 is compared with text row 3.
          const size_t inText = i < 2 ? i : i + 1;
          EXPECT_EQ(text[inText].caption, comboRows[i].first);
          EXPECT_EQ(text[inText].value, comboRows[i].second);
        }
        EXPECT_EQ(text[2].caption, "Yesterday");
        // Worked out through the day number, so that 1 January 2025 gives 31 December 2024.
        const rt::Ymd yesterday = rt::ymdFromJulian(jd(c.today) - 1);
        EXPECT_EQ(text[2].value, w(Day{yesterday.year, yesterday.month, yesterday.day}));
      }
}

TEST_F(DateChoiceTest, HotKeysMoveTheDateAndOtherKeysAreNone) {
  struct Case {
    char key;
    Day base;  // {0,0,0}: an empty box
    // Matters for the keys that go to the edge of a period. When false, a date already on the edge
    // stays; when true, it moves to the next edge. From 1 March M gives 1 March or 1 February, but
    // from 19 March it gives 1 March even when true.
    bool lContinue;
    Day result;
  };
  const Day today{2024, 12, 15};  // a Sunday
  // Month and year steps keep the day where they can and otherwise take the month's last: 31
  // January plus a month is 29 February in 2024 and 28 February in 2023. W and K go to the Sunday
  // and Saturday around the date, so Wednesday the 18th gives the 15th and the 21st. That week
  // starts on Sunday, unlike This Week in the named ranges, which starts on Monday.
  const std::vector<Case> cases = {
      {']', {2024, 1, 31}, false, {2024, 2, 29}}, {'}', {2023, 1, 31}, false, {2023, 2, 28}},
      {'[', {2024, 3, 31}, false, {2024, 2, 29}}, {'>', {2024, 2, 29}, false, {2025, 2, 28}},
      {'.', {2024, 5, 1}, false, {2025, 5, 1}},   {'<', {2024, 2, 29}, false, {2023, 2, 28}},
      {',', {2024, 5, 1}, false, {2023, 5, 1}},   {'H', {2024, 1, 30}, false, {2024, 1, 31}},
      {'h', {2024, 1, 31}, false, {2024, 1, 31}}, {'H', {2024, 1, 31}, true, {2024, 2, 29}},
      {'M', {2024, 3, 1}, false, {2024, 3, 1}},   {'m', {2024, 3, 1}, true, {2024, 2, 1}},
      {'M', {2024, 3, 19}, true, {2024, 3, 1}},   {'Y', {2024, 1, 1}, false, {2024, 1, 1}},
      {'y', {2024, 1, 1}, true, {2023, 1, 1}},    {'R', {2024, 7, 4}, true, {2024, 12, 31}},
      {'r', {2024, 12, 31}, true, {2025, 12, 31}}, {'W', {2024, 12, 15}, false, {2024, 12, 15}},
      {'w', {2024, 12, 15}, true, {2024, 12, 8}}, {'W', {2024, 12, 18}, false, {2024, 12, 15}},
      {'K', {2024, 12, 14}, false, {2024, 12, 14}}, {'k', {2024, 12, 14}, true, {2024, 12, 21}},
      {'K', {2024, 12, 18}, true, {2024, 12, 21}}, {'+', {0, 0, 0}, false, {2024, 12, 16}},
      {'=', {2024, 2, 28}, false, {2024, 2, 29}}, {'-', {2024, 3, 1}, false, {2024, 2, 29}},
      {'_', {0, 0, 0}, false, {2024, 12, 14}},    {'\'', {2024, 12, 28}, false, {2025, 1, 4}},
      {';', {2025, 1, 4}, false, {2024, 12, 28}}, {'T', {2020, 6, 6}, false, today},
      {'t', {0, 0, 0}, true, today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " on " + written(c.base, false, true) + (c.lContinue ? " continuing" : ""));
    // An empty box is passed as 0, and the key then counts from today: + gives the 16th and _ the
    // 14th.
    const std::optional<int32_t> moved = hotKeyDate(c.key, c.base.y ? jd(c.base) : 0, c.lContinue, jd(today));
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, jd(c.result));
  }
  // No result at all, rather than the date unchanged, tells the caller that the key is not a hot
  // key.
  for (char other : {'1', '/', 'a', ' ', 'Z'}) EXPECT_FALSE(hotKeyDate(other, jd(today), false, jd(today))) << other;
}

TEST_F(DateChoiceTest, TheDateBoxKeepsATextValueAsTextAndTheCenturyOnlyWhileItHasTheFocus) {
  DateTextBox box;
  box.value = Value::text("12/15/24");
  // The apostrophe adds a week, so the 15th becomes the 22nd, and the value is still text
  // afterwards.
  EXPECT_TRUE(box.key('\''));
  EXPECT_EQ(box.value.asString(), "12/22/24");
  EXPECT_FALSE(box.key('7'));
  EXPECT_EQ(box.value.asString(), "12/22/24");

  box.gotFocus();
  // The setting found on entry is kept here, so that leaving the box can bring it back.
  EXPECT_EQ(box.cOldCentury, "OFF");
  EXPECT_EQ(box.menuEntries(), (std::vector<std::string>{"Show Century", "Clear Value"}));
  EXPECT_EQ(box.choose(0), 16);
  EXPECT_TRUE(t->sets().century);
  // Switching the century on rewrites the value in the box at once, from 24 to 2024.
  EXPECT_EQ(box.value.asString(), "12/22/2024");
  box.lostFocus();
  EXPECT_FALSE(t->sets().century);
  // The session's setting is back to off, but the box remembers the choice, which is why its menu
  // now offers to hide the century.
  EXPECT_TRUE(box.lCentury);
  EXPECT_EQ(box.value.asString(), "12/22/24");
  EXPECT_EQ(box.menuEntries().front(), "Hide Century");

  // A text that is no date stays for the value rules; a hot key starts from today then.
  box.value = Value::text("soon");
  box.lostFocus();
  EXPECT_EQ(box.value.asString(), "soon");
  EXPECT_TRUE(box.key('+'));
  EXPECT_EQ(box.value.asString(), "12/16/24");
  EXPECT_EQ(box.choose(1), 0);
  // Clear Value leaves the text of an empty date in the current format, not an empty text.
  EXPECT_EQ(box.value.asString(), rt::dtoc(0, t->sets()));
}

TEST_F(DateChoiceTest, TheCustomRangeAddsARowOrFallsBackToAllDates) {
  DateCombo combo(DateCombo::Kind::Ranges);
  combo.ControlSource = "flt_val[1]";
  combo.setOperator("Between");
  // OK with the dates the dialog's pickers hold: a date and a date text.
  std::string seenFrom;
  rangeAnswers([&] {
    // The dialog finds pdFrom already filled with today, and it is read before the test overwrites
    // it.
    seenFrom = t->names().value("pdFrom").asString();
    t->names().assign("pdFrom", Value::date(jd({2024, 11, 3})));
    t->names().assign("pdTo", Value::text("11/20/24"));
    DateRangeForm::ok();
  });
  // Index 1 is the Custom Date Range row. The dialog runs inside this call, so its answer can be
  // checked right after it.
  combo.pick(1);
  EXPECT_EQ(seenFrom, "12/15/24");
  // The ten named rows plus the new one, which goes in at index 2, right below the row that opened
  // the dialog, and becomes the selected one.
  ASSERT_EQ(combo.aValues().size(), 11u);
  EXPECT_EQ(combo.aValues()[2].caption, "From 11/03/24 to 11/20/24");
  EXPECT_EQ(combo.selected(), 2);
  EXPECT_EQ(fltVal(), "11/03/24,11/20/24");
  // The two names exist just for the dialog and are released afterwards.
  EXPECT_FALSE(t->names().exists("pdFrom"));

  // pdFrom is left alone this time, so the range starts at its preset, today. The newer row goes
  // above the older one, which moves to index 3.
  rangeAnswers([&] {
    t->names().assign("pdTo", Value::text("12/31/24"));
    DateRangeForm::ok();
  });
  combo.pick(1);
  EXPECT_EQ(combo.aValues()[2].caption, "From 12/15/24 to 12/31/24");
  EXPECT_EQ(combo.aValues()[3].caption, "From 11/03/24 to 11/20/24");
  EXPECT_EQ(combo.aValues()[4].caption.rfind("Last 7 Days ", 0), 0u);

  // Another row shows its value; Cancel (or the close box) selects All Dates with an empty value.
  combo.pick(5);
  // With two added rows on top, index 5 is This Week, from Monday the 9th to today, Sunday the
  // 15th.
  EXPECT_EQ(combo.shown(), "12/09/24,12/15/24");
  EXPECT_EQ(fltVal(), "12/09/24,12/15/24");
  rangeAnswers([] { DateRangeForm::cancel(); });
  combo.pick(1);
  EXPECT_EQ(combo.selected(), 0);
  EXPECT_EQ(fltVal(), "");
  // Two OK answers and one Cancel. The pick of an ordinary row opened nothing.
  EXPECT_EQ(dialogs, 3);

  // A later operator builds the rows again, without the added ones; a typed text is the value.
  combo.setOperator("Between");
  EXPECT_EQ(combo.aValues().size(), 10u);
  // What is typed is stored as it stands, even if half of it is no date, and is not checked here.
  combo.type("1/1/24,bad");
  EXPECT_EQ(fltVal(), "1/1/24,bad");
  // In the rebuilt list index 4 is This Month. Setting its value must find the row by that value
  // and select it.
  combo.setValue(Value::text(combo.aValues()[4].value));
  EXPECT_EQ(combo.selected(), 4);
  // Other operators give the single dates; a pick shows the caption and stores the date.
  combo.setOperator("Like");
  // Without a Yesterday row, index 2 is the first of the month.
  combo.pick(2);
  EXPECT_EQ(combo.shown(), "First of the Month");
  EXPECT_EQ(fltVal(), "12/01/24");
}

TEST_F(DateChoiceTest, ChooseOverTheDataOpensThePickerWithTheDistinctDatesOrSelectsAllDates) {
  namespace fs = std::filesystem;
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    fs::copy_file(fs::path(KV_BINARY_DIR) / "install/SAMPLE" / (std::string("SALES") + ext),
                  dir.file(std::string("work/SALES") + ext));
  // The range dialog answers with Choose... each time, which leads on to the picker set below. It
  // stays in force after the loop, for the table that is not there.
  rangeAnswers([] { DateRangeForm::choose(); });
  std::vector<std::string> offered;
  long limit = -1;
  bool sorted = true;
  setInTheListRunner([&](InTheListPicker& p) {
    offered = p.Interface.lstAvailable.entries();
    limit = p.Interface.nLimit();
    sorted = p.Interface.lstAvailable.sorted;
    // The last date is highlighted before the first, yet the range checked below must start with
    // the earlier one.
    p.Interface.lstAvailable.highlight(offered.size() - 1);
    p.Interface.lstAvailable.highlight(0);
    p.Interface.add();
    p.ok();
  });
  struct Case {
    const char* filter;
    bool picker;
  };
  // The second filter matches no record, so there is nothing to offer: the picker must stay closed
  // and the combo fall back to All Dates.
  for (const Case& c : {Case{"", true}, Case{"sale_id = 'none'", false}}) {
    SCOPED_TRACE(c.filter);
    // Emptied for each case, or the dates of the first would look like an opened picker in the
    // second.
    offered.clear();
    DateCombo combo(DateCombo::Kind::Ranges);
    combo.ControlSource = "flt_val[1]";
    combo.settings.cAlias = "SALES";
    combo.settings.cField = "sale_date";
    combo.settings.cFilterDef = c.filter;
    combo.setOperator("Between");
    combo.pick(1);
    if (!c.picker) {
      EXPECT_TRUE(offered.empty());
      EXPECT_EQ(combo.selected(), 0);
      EXPECT_EQ(fltVal(), "");
      continue;
    }
    ASSERT_GT(offered.size(), 2u);
    // A range has two ends, so no more than two dates may be chosen.
    EXPECT_EQ(limit, 2);
    // The list must keep the order it is given. Sorted as text, 01/05/25 would come before
    // 12/31/24.
    EXPECT_FALSE(sorted);
    // Neighbours are compared as dates. Since each must be strictly later than the one before,
    // this proves both the order and that no date appears twice.
    for (size_t i = 1; i < offered.size(); ++i)
      EXPECT_LT(rt::ctod(offered[i - 1], t->sets()), rt::ctod(offered[i], t->sets())) << offered[i];
    const std::string range = offered.front() + "," + offered.back();
    EXPECT_EQ(combo.aValues()[2].caption, "Range: " + range);
    EXPECT_EQ(fltVal(), range);
    // The temporary work area that held the dates must be closed again.
    EXPECT_FALSE(rt::session().find("tmpLst"));
  }

  // A table that is not there shows the failure and selects All Dates.
  DateCombo missing(DateCombo::Kind::Ranges);
  missing.settings.cAlias = "NOSUCH";
  missing.settings.cField = "sale_date";
  missing.setOperator("Between");
  missing.pick(1);
  EXPECT_EQ(missing.selected(), 0);
  EXPECT_NE(lastMessage().find("NOSUCH"), std::string::npos) << lastMessage();
}

}  // namespace
}  // namespace editor
