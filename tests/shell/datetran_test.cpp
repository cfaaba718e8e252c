#include "shell/datetran.h"

#include <gtest/gtest.h>

#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace shell {
namespace {

// A date-time as "YYYY-MM-DD hh:mm:ss", or "empty".
std::string show(const rt::Value& v) {
  if (v.type() != rt::Type::DateTime) return "not a date-time";
  if (v.millis() == 0) return "empty";
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(v.millis()));
  int64_t s = rt::msOfDay(v.millis()) / 1000;
  char buf[40];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", d.year, d.month, d.day,
           static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

TEST(DateTimeTran, ReadsTheFieldsInTheOrderOfEachDateSetting) {
  using F = rt::DateFormat;
  struct Case {
    F format;
    const char* text;
    const char* expected;
  } cases[] = {
      {F::American, "01/15/2024 01:30:00 PM", "2024-01-15 13:30:00"},
      {F::American, "01/15/24 01:30:00 PM", "1924-01-15 13:30:00"},
      {F::American, "01/15/2024 12:05:09 AM", "2024-01-15 00:05:09"},
      {F::American, "01/15/2024 12:05:09 PM", "2024-01-15 12:05:09"},
      {F::American, "01/15/2024 13:30:00", "2024-01-15 13:30:00"},
      {F::American, "01/15/2024 01:30pm", "2024-01-15 13:30:00"},
      {F::American, "01/15/2024", "2024-01-15 00:00:00"},
      {F::American, "  1/5/2024  ", "2024-01-05 00:00:00"},
      {F::Usa, "01-15-2024 10:00:00 AM", "2024-01-15 10:00:00"},
      {F::Mdy, "01/15/2024", "2024-01-15 00:00:00"},
      {F::British, "15/01/2024 01:30:00 PM", "2024-01-15 13:30:00"},
      {F::British, "15/01/24 01:30:00 PM", "1924-01-15 13:30:00"},
      {F::French, "15/01/2024", "2024-01-15 00:00:00"},
      {F::German, "15.01.2024 08:00:00", "2024-01-15 08:00:00"},
      {F::Italian, "15-01-2024", "2024-01-15 00:00:00"},
      {F::Dmy, "15/01/2024", "2024-01-15 00:00:00"},
      {F::Ansi, "2024.01.15 01:30:00 PM", "2024-01-15 13:30:00"},
      {F::Ansi, "24.01.15 01:30:00 PM", "1924-01-15 13:30:00"},
      {F::Japan, "2024/01/15", "2024-01-15 00:00:00"},
      {F::Taiwan, "2024/01/15", "2024-01-15 00:00:00"},
      {F::Ymd, "2024/01/15", "2024-01-15 00:00:00"},
      // Impossible dates and times, and texts that are no date
      {F::American, "13/01/2024 01:30:00 PM", "empty"},
      {F::American, "02/30/2024", "empty"},
      {F::British, "01/15/2024", "empty"},
      {F::American, "01/15/2024 25:00:00", "empty"},
      {F::American, "01/15/2024 13:00:00 PM", "empty"},
      {F::American, "01/15/2024 10:61", "empty"},
      {F::American, "tomorrow", "empty"},
      {F::American, "01//2024", "empty"},
      {F::American, "01/15/20245", "empty"},
      // Blank texts are the empty date-time, not the moment of the run
      {F::American, "", "empty"},
      {F::American, "   ", "empty"},
      {F::American, "  /  /    ", "empty"},
      {F::German, "  .  .    ", "empty"},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    t->sets().date = c.format;
    EXPECT_EQ(show(DateTimeTran(c.text)), c.expected) << "format " << static_cast<int>(c.format) << ": \""
                                                        << c.text << '"';
  }
}

TEST(DateTimeTran, TwoDigitYearsFollowTheCenturyRollover) {
  rt::TestRuntime t;
  t->sets().centuryBase = 19;
  t->sets().rollover = 50;
  EXPECT_EQ(show(DateTimeTran("01/15/49")), "2049-01-15 00:00:00");
  EXPECT_EQ(show(DateTimeTran("01/15/50")), "1950-01-15 00:00:00");
  t->sets().centuryBase = 20;
  t->sets().rollover = 0;
  EXPECT_EQ(show(DateTimeTran("01/15/07")), "2007-01-15 00:00:00");
}

TEST(DateTran, GivesTheDateOrTheEmptyDate) {
  using F = rt::DateFormat;
  struct Case {
    F format;
    const char* text;
    int year, month, day;  // 0: the empty date
  } cases[] = {
      {F::American, "01/15/2024", 2024, 1, 15}, {F::British, "15/01/2024", 2024, 1, 15},
      {F::Ansi, "2024.01.15", 2024, 1, 15},     {F::American, " / / ", 0, 0, 0},
      {F::German, " . . ", 0, 0, 0},            {F::American, "", 0, 0, 0},
      {F::American, "02/30/2024", 0, 0, 0},     {F::American, "01/15/2024 10:00", 2024, 1, 15},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    t->sets().date = c.format;
    rt::Value v = DateTran(c.text);
    ASSERT_EQ(v.type(), rt::Type::Date) << c.text;
    EXPECT_EQ(v.julianDay(), c.year ? rt::julianFromYmd(c.year, c.month, c.day) : 0) << '"' << c.text << '"';
  }
}

TEST(DateTran, IsCallableFromExpressions) {
  rt::TestRuntime t;
  const rt::FunctionInfo* fn = rt::functions().find("datetimetran");
  ASSERT_NE(fn, nullptr);
  std::vector<rt::CallArg> args{{rt::Value::text("01/15/2024 01:30:00 PM"), nullptr, {}}};
  EXPECT_EQ(show(fn->fn(args)), "2024-01-15 13:30:00");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST(DateTimeTran, AnImpossibleValueShowsWhatAValidOneLooksLike) {
  struct Case {
    rt::DateFormat format;
    bool century;
    int hours;
    const char* text;
    const char* example;  // the current date-time (2024-01-15 10:30:00) as a valid value
  } cases[] = {
      {rt::DateFormat::American, false, 12, "13/01/2024", "01/15/24 10:30:00 AM"},
      {rt::DateFormat::British, true, 24, "15/13/2024", "15/01/2024 10:30:00"},
      {rt::DateFormat::German, true, 12, "32.01.2024", "15.01.2024 10:30:00 AM"},
      {rt::DateFormat::Ansi, true, 24, "2024.02.30", "2024.01.15 10:30:00"},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    auto host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    t->sets().date = c.format;
    t->sets().century = c.century;
    t->sets().hours = c.hours;
    EXPECT_EQ(DateTimeTran(c.text).millis(), 0);
    EXPECT_EQ(host->texts(rt::Shown::Kind::Wait),
              std::vector<std::string>{"The filter contains an unrecognized data value. A valid value would appear as " +
                                       std::string(c.example)})
        << c.text;
  }
  rt::TestRuntime t;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  DateTimeTran("01/15/2024");
  DateTimeTran("");
  DateTran("13/01/2024");
  EXPECT_TRUE(host->shown().empty()) << "valid and blank texts, and dates, show nothing";
}

}  // namespace
}  // namespace shell
