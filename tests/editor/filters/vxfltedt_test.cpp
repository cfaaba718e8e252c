// The classic filter-line editor over the bundled data dictionary: the lines it refuses, the reload after
// each change, the data-item and operator changes, the value kinds, the ask box and what the line becomes
// in the list after OK. The form set is a scripted stand-in that does what a person at it would.

#include "editor/filters/vxfltedt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../shell/standins.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "editor/filters/vxreqflt.h"
#include "filteroptionsfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/session/session.h"
#include "shell/valtable.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using Form = shell::testing::StandIn<ClassicLineEdit>;

// Character fields come back filled with blanks to their width and set lines keep that padding, so
// the comparisons below trim what they read first.
std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// Pads a key to 28 characters, the width F_KEY has in the pick list: "Colour" gets 22 blanks. The
// key must not be longer than 28, since the unsigned subtraction would wrap to a huge count.
std::string key28(const std::string& k) { return k + std::string(28 - k.size(), ' '); }

// Builds a line as the list stores it, with "Is", not asked and not required unless the caller
// changes it. An empty key stays empty instead of becoming 28 blanks, because keys() falls back to
// the operator only when the key is really empty, as on "OR" and parenthesis lines.
model::FilterLine condition(const std::string& key, const std::string& opr, const std::string& value,
                            const std::string& agop = "") {
  model::FilterLine l;
  l.key = key.empty() ? key : key28(key);
  l.aggregate = agop;
  l.negation = "Is", l.opr = opr, l.value = value, l.modify = "No";
  return l;
}

class ClassicLineEditTest : public FilterOptionsFixture {
 protected:
  ClassicLineEditTest() {
    Form::install("vxfltline", "vxforms");
    for (const char* oj : {"oj_1no2", "oj_2no1"}) set(oj, Value::logical(false));
    set("oj_leftout", tx(""));
    set("pf_expbldr", Value::logical(false));
    set("vx_seclvl", tx("B"));
    set("pf_rmon", Value::logical(false));
    // Every item takes a filter value.
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    for (items.goTop(); !items.eof(); items.skip()) items.replace("rdi_fltval", Value::logical(true));
    // Colour takes both empties and nulls, Model only empties. The change of item needs the
    // difference: a "Null" operator turns into "Blank" on Model but is dropped on an item marked
    // with neither.
    item("Model", "rdi_empty", Value::logical(true));
    item("Colour", "rdi_empty", Value::logical(true));
    item("Colour", "rdi_nullok", Value::logical(true));
    item("Buyer Region", "rdi_subqry", Value::logical(true));
    item("Margin Over Asking", "rdi_aggreg", Value::logical(true));
    // The table of the cars' items, which the expression builder opens.
    rt::FieldDef mileage;
    mileage.name = "mileage", mileage.type = 'N', mileage.width = 9;
    // Creating a table changes the selected work area, so the earlier selection is remembered and
    // put back. The table is closed at once and only its file stays on disk; the expression test
    // later checks that no CARS area is left open.
    rt::Session& s = rt::session();
    const int former = s.selected();
    s.select(0);
    s.close(s.createTable(dir.file("CARS.DBF"), {mileage}).number());
    s.select(former);
    item("Mileage", "rdi_file1", tx(dir.file("CARS.DBF")));
    // The argument tells whether the list runs in run-time mode. Tests that need the other mode
    // end this object and build a new one with true, then fill the pick list again.
    list.emplace(false);
    pick({{"Detail Filters", ""}, {"Colour", ""}, {"Fuel", ""}, {"Model", ""}, {"Mileage", ""},
          {"Date Listed", ""}, {"Customer Since", ""}, {"Car Sold", ""}, {"Buyer Region", ""},
          {"Margin Over Asking", ""}, {"Make", ""}});
  }
  // The pick list lives in the session under a fixed alias and not in the fixture, so it is closed
  // here when one is open.
  ~ClassicLineEditTest() override {
    if (rt::WorkArea* a = rt::session().find(kPickList)) rt::session().close(a->number());
  }

  // A field of an item of the bundled dictionary.
  void item(const char* name, const char* field, Value v) {
    // Walks the dictionary from the top and changes the first item with that name. A name that is
    // not there fails the test, so a misspelt item cannot leave a case running on unchanged flags.
    // The record pointer stays where the walk stopped.
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    for (items.goTop(); !items.eof(); items.skip())
      if (trimmed(items.get("rdi_name").asString()) == name) return items.replace(field, v);
    ADD_FAILURE() << name;
  }

  // The pick list the list's driver builds: key and aggregate of each row, in order.
  void pick(const std::vector<std::pair<std::string, std::string>>& rows) {
    // A test may call this again to replace the constructor's list, so a cursor already open under
    // the alias is closed first. The selected work area is put back at the end, as the editor's
    // code may depend on it.
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find(kPickList)) s.close(open->number());
    const int former = s.selected();
    rt::WorkArea& a = s.open(rt::Table::cursor("VX_FLTTMP", {{"F_PROMPT", 'C', 36},
                                                             {"F_KEY", 'C', 28},
                                                             {"F_SRTPRF", 'C', 9},
                                                             {"F_AGOP", 'C', 5}}),
                             kPickList);
    for (const auto& [k, agop] : rows) {
      // The replacements go to the current record, so the blank row has to be appended before
      // them.
      a.appendBlank();
      a.replace("f_prompt", tx(k)), a.replace("f_key", tx(k)), a.replace("f_agop", tx(agop));
    }
    s.select(former);
  }
  // Gives the 1-based row of a key, which is what changeItem takes, or 0 when no row has it. With
  // the constructor's list "Detail Filters" is 1 and "Mileage" is 5. The count is checked before
  // goTo, so the search ends cleanly past the last row.
  static size_t rowOf(const std::string& key) {
    for (size_t n = 1;; ++n) {
      rt::WorkArea& a = rt::session().byAlias(kPickList);
      if (n > a.table().recordCount()) return 0;
      a.goTo(static_cast<uint32_t>(n));
      if (trimmed(a.get("f_key").asString()) == key) return n;
    }
  }

  // The list's rows, and the line at `position` as the current working line.
  void rows(const std::vector<model::FilterLine>& lines, size_t position) {
    // Rebuilds the list from scratch and makes one row the working line. Row numbers count from 1,
    // hence i + 1. The row must be in the list before flt_parse reads its text back into the fl_
    // settings, from which the editor works.
    fl_pop& r = *L::rows();
    r.clear();
    for (size_t i = 0; i < lines.size(); ++i) r.add(flt_prompt(lines[i], i + 1));
    L::setPos(position);
    flt_parse(r.text(position));
    shell::setSetting("fl_opt", tx("MODIFY"), false);
  }
  // What each row reads: its key (or the bar, or the operator) and its value slot.
  static std::vector<std::string> keys() {
    // Turns the rows into a short form that can be compared whole: a detail line reads as its key,
    // a line without a key as its operator, the bar as "|". For Colour, bar, Mileage it gives
    // {"Colour", "|", "Mileage"}.
    std::vector<std::string> out;
    for (const fl_pop::Row& r : L::rows()->rows()) {
      const model::FilterLine l = readRow(r.text).line;
      out.push_back(rowKind(l) == RowKind::GroupBar ? "|" : trimmed(l.key.empty() ? l.opr : l.key));
    }
    return out;
  }
  // The edit of the current line with the form set doing `step` and then OK; the rows as they are after.
  bool edit(std::function<void(ClassicLineEdit&)> step, bool pressOk = true) {
    Form::act = [step, pressOk](ClassicLineEdit& e) {
      if (step) step(e);
      if (pressOk)
        e.ok();
      else
        e.cancel();
    };
    return vxfltedt();
  }
  // Not trimmed, so a comparison with "" shows that the value was really emptied and not left as
  // blanks.
  static std::string value() { return shell::textSetting("fl_val"); }

  std::optional<FilterListValues> list;
  shell::testing::KeepClass keepForm{"vxfltline", "vxforms"};
};

// The refused line is the second of two, so the comparison of the rows would also show damage to
// its neighbour. The count of forms shown is checked after the loop and so covers all four refused
// lines.
TEST_F(ClassicLineEditTest, OrParenthesisAndGroupBarLinesOnlyBeep) {
  model::FilterLine bar;
  bar.key = L::kGroupToken;
  for (const model::FilterLine& refused :
       {condition("", "OR", ""), condition("", "((", ""), condition("", ")", ""), bar}) {
    rows({condition("Colour", "Like", "RED"), refused}, 2);
    const std::vector<std::string> before = keys();
    // The host's count runs on from case to case, so each case compares with the count just before
    // its own edit.
    const int beeps = host->beeps();
    EXPECT_FALSE(edit(nullptr)) << refused.opr;
    EXPECT_EQ(host->beeps(), beeps + 1) << refused.opr;
    EXPECT_EQ(keys(), before);
  }
  EXPECT_EQ(Form::shown, 0);
}

TEST_F(ClassicLineEditTest, ALogicalItemAlwaysReadsIsEqualTo) {
  rows({condition("Car Sold", "Like", "No")}, 1);
  // rows() has just set the negation from the line, so the wrong "Is Not" must be written after
  // it. Together with the "Like" of the line this gives the editor two settings a logical item may
  // not keep.
  shell::setSetting("fl_not", tx("Is Not"), false);
  bool notEditable = false;
  std::string notAfter, oprAfter;
  EXPECT_TRUE(edit([&](ClassicLineEdit& e) {
    notEditable = e.notEditable();
    e.changeOperator("More Than");
    e.toggleNot();
    // The negation is read straight after toggleNot, the operator only after load() has run again.
    // The row is checked too, so OK must write the same "Is" and "Equal to" that the settings
    // showed.
    notAfter = shell::textSetting("fl_not");
    e.load();
    oprAfter = shell::textSetting("fl_opr");
  }));
  EXPECT_TRUE(notEditable);
  EXPECT_EQ(notAfter, "Is");
  EXPECT_EQ(oprAfter, "Equal to");
  const model::FilterLine l = readRow(L::rows()->text(1)).line;
  EXPECT_EQ(trimmed(l.negation), "Is");
  EXPECT_EQ(trimmed(l.opr), "Equal to");
}

// Each case looks at the working settings after the change and a reload, not at the list's row:
// the form is cancelled, so nothing is written. changeItem's result tells whether the new item was
// accepted.
TEST_F(ClassicLineEditTest, ChangingTheDataItem) {
  struct Case {
    const char* name;
    model::FilterLine from;
    const char* to;
    bool outerJoin;
    bool taken;
    const char* key;
    const char* opr;
    std::string value;  // as text, trailing blanks dropped; "0" for a number reset
    const char* agop;
    const char* message;  // part of a message shown, or empty for none
  };
  // The cases follow what a new item does to the old line. "Before or =" has a numeric
  // counterpart, so it becomes "Less or = to" while the date becomes 0. A number moved to the
  // aggregating item keeps its 5 and gets "*Dict" as aggregate. The subquery item is refused
  // beside an outer join, whereas the aggregating one is taken with a warning.
  const std::vector<Case> cases = {
      {"character to numeric", condition("Colour", "Like", "RED"), "Mileage", false, true, "Mileage",
       "Equal to", "0", "", ""},
      {"same picture keeps the value", condition("Colour", "Like", "RED"), "Fuel", false, true, "Fuel", "Like",
       "RED", "", ""},
      {"on or before to a number", condition("Date Listed", "Before or =", "01/01/20"), "Mileage", false, true,
       "Mileage", "Less or = to", "0", "", ""},
      {"null to an item with empties", condition("Colour", "Null", ""), "Model", false, true, "Model", "Blank", "",
       "", ""},
      {"null to an item without empties", condition("Colour", "Null", ""), "Fuel", false, true, "Fuel", "", "", "",
       ""},
      {"subquery beside an outer join", condition("Colour", "Like", "RED"), "Buyer Region", true, false, "Colour",
       "Like", "RED", "", "Can't have"},
      {"aggregating item", condition("Mileage", "Equal to", "5"), "Margin Over Asking", false, true,
       "Margin Over Asking", "Equal to", "5", "*Dict", ""},
      {"aggregating item beside an outer join", condition("Mileage", "Equal to", "5"), "Margin Over Asking", true,
       true, "Margin Over Asking", "Equal to", "5", "*Dict", "Outer Join Warning"},
      {"a heading row", condition("Colour", "Like", "RED"), "Detail Filters", false, false, "Colour", "Like",
       "RED", "", ""},
  };
  for (const Case& c : cases) {
    set("oj_leftout", tx(c.outerJoin ? "CARS" : ""));
    // Messages add up on the host, so they are cleared for the exact count checked at the end of
    // each case.
    host->clearShown();
    rows({c.from}, 1);
    bool taken = false;
    // This action closes the form itself, so the editor is called directly and not through edit(),
    // which would press a second button.
    Form::act = [&](ClassicLineEdit& e) {
      taken = e.changeItem(rowOf(c.to));
      e.load();
      e.cancel();
    };
    vxfltedt();
    EXPECT_EQ(taken, c.taken) << c.name;
    EXPECT_EQ(trimmed(shell::textSetting("fl_key")), c.key) << c.name;
    EXPECT_EQ(trimmed(shell::textSetting("fl_opr")), c.opr) << c.name;
    EXPECT_EQ(trimmed(shell::textSetting("fl_agop")), c.agop) << c.name;
    // The type of fl_val follows the item, so the value is brought to text by its own type: text
    // is trimmed, a number is cut to a whole one, so that 5 reads "5" and a reset value "0", and
    // the rest is formatted as plain text.
    const rt::Value v = rt::current().names().value("fl_val");
    const std::string shown = v.isText()      ? trimmed(v.asString())
                              : v.isNumeric() ? std::to_string(static_cast<long>(v.asNumber()))
                                              : rt::plainText(v);
    EXPECT_EQ(shown, c.value) << c.name;
    EXPECT_EQ(trimmed(shell::textSetting("fl_vop")), "") << c.name;
    const std::vector<std::string> shownMessages = messages();
    // The first character decides: a case with no expected message must show none, and the others
    // must show exactly one that contains the given part.
    if (*c.message) {
      ASSERT_EQ(shownMessages.size(), 1u) << c.name;
      EXPECT_NE(shownMessages[0].find(c.message), std::string::npos) << c.name << ": " << shownMessages[0];
    } else {
      EXPECT_TRUE(shownMessages.empty()) << c.name;
    }
  }
}

TEST_F(ClassicLineEditTest, OperatorsAndValueKinds) {
  rows({condition("Colour", "Like", "RED")}, 1);
  std::vector<std::string> values;
  bool expressionOffered = true, expressionApplied = true, otherApplied = true;
  std::string kindAfterOther;
  Form::act = [&](ClassicLineEdit& e) {
    // fl_val is filled again before each change, since the first change already empties it.
    // Without that the second empty result would prove nothing about "Between".
    for (const char* o : {"In the List:", "Between"}) {
      shell::setSetting("fl_val", tx("RED,BLUE"), false);
      e.changeOperator(o);
      values.push_back(value());
    }
    // The fixture gives level "B" and switches pf_expbldr off, which leaves no right to
    // expressions. The refused choice must also leave the kind of value as typed, which is checked
    // once the form is closed.
    expressionOffered = e.expressionOffered();
    expressionApplied = e.chooseValueKind(L::kExpression);
    e.cancel();
  };
  vxfltedt();
  EXPECT_EQ(values, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(expressionOffered);
  EXPECT_FALSE(expressionApplied);  // the right is checked again, whatever the form offered
  EXPECT_EQ(L::voprad(), L::kTypedValue);

  // The only date-time item has no other item of its type to compare with.
  rows({condition("Customer Since", "Equal to", "")}, 1);
  host->clearShown();
  // Both results are taken while the form is open: the refusal and the value kind left behind,
  // which must still be blank and not the kind that was asked for.
  Form::act = [&](ClassicLineEdit& e) {
    otherApplied = e.chooseValueKind(L::kOtherItem);
    kindAfterOther = shell::textSetting("fl_vop");
    e.cancel();
  };
  vxfltedt();
  EXPECT_FALSE(otherApplied);
  EXPECT_EQ(trimmed(kindAfterOther), "");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("There are no other Data Items"), std::string::npos);

  // Another character item, chosen from the pick list: the line names it.
  rows({condition("Colour", "Like", "RED")}, 1);
  std::vector<std::string> offered;
  EXPECT_TRUE(edit([&](ClassicLineEdit& e) {
    // The chooser gets the offered rows and returns a 0-based index, or -1 for no choice. The rows
    // are trimmed because they come padded.
    e.choose = [&](const std::vector<std::string>& r, int) {
      offered = r;
      for (size_t i = 0; i < r.size(); ++i)
        if (trimmed(r[i]) == "Fuel") return static_cast<int>(i);
      return -1;
    };
    EXPECT_TRUE(e.chooseValueKind(L::kOtherItem));
  }));
  EXPECT_FALSE(offered.empty());
  // The item being edited must not be offered as its own value to compare with.
  for (const std::string& r : offered) EXPECT_NE(trimmed(r), "Colour");
  const model::FilterLine l = readRow(L::rows()->text(1)).line;
  EXPECT_EQ(trimmed(l.valueKind), "Data_Item");
  EXPECT_EQ(L::slotValue(1), "Fuel");
}

TEST_F(ClassicLineEditTest, TheExpressionOptionKeepsThePreviousExpressionWhenTheBuilderGivesNone) {
  set("vx_seclvl", tx("*"));
  // The hook is shared by the whole program and the function put in it refers to this test's local
  // variables, so the old one is kept and put back before they go out of scope.
  ExpressionBuilder kept = expressionBuilderHook();
  // One answer per call, taken from the front: the first stands for a builder that gives none, the
  // second for a finished expression. A third call would find the list empty, so a further use of
  // the builder needs a further answer here.
  std::vector<std::string> answers = {"", "CARS.asking > 1000"};
  std::vector<std::string> starts;
  expressionBuilderHook() = [&](const std::string& start, const std::string&, const std::string&) {
    starts.push_back(start);
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  model::FilterLine l = condition("Mileage", "More Than", "MODELS.list_price");
  l.valueKind = "Expr";
  rows({l}, 1);
  bool first = true, second = false;
  std::string afterFirst;
  EXPECT_TRUE(edit([&](ClassicLineEdit& e) {
    EXPECT_TRUE(e.expressionOffered());
    first = e.chooseValueKind(L::kExpression);
    afterFirst = shell::textSetting("fl_expr");
    second = e.chooseValueKind(L::kExpression);
  }));
  expressionBuilderHook() = kept;
  EXPECT_FALSE(first);
  EXPECT_EQ(afterFirst, "MODELS.list_price");
  EXPECT_TRUE(second);
  // The second call starts from the stored expression as well, which shows that the first,
  // fruitless call did not overwrite it.
  EXPECT_EQ(starts, (std::vector<std::string>{"MODELS.list_price", "MODELS.list_price"}));
  EXPECT_EQ(L::slotValue(1), "CARS.asking > 1000");
  EXPECT_EQ(trimmed(readRow(L::rows()->text(1)).line.valueKind), "Expr");
  // The item's table was opened for the builder and closed again.
  EXPECT_EQ(rt::session().find("CARS"), nullptr);

  // Not in run-time mode, whatever the right.
  list.reset();
  list.emplace(true);
  pick({{"Mileage", ""}});
  rows({condition("Mileage", "More Than", "5")}, 1);
  bool offered = true;
  // When the option is not offered, the second half of the test still tries to choose it, so false
  // means that both ways are closed. The level is still "*" here, which leaves the mode as the
  // reason.
  edit([&](ClassicLineEdit& e) { offered = e.expressionOffered() || e.chooseValueKind(L::kExpression); }, false);
  EXPECT_FALSE(offered);
}

TEST_F(ClassicLineEditTest, TheAskBoxAndTheStoredValue) {
  struct Case {
    const char* name;
    model::FilterLine line;
    bool runtime;
    bool ask;
    std::optional<Value> typed;  // typed into the value box
    const char* stored;
    const char* mode;
    const char* kind;
  };
  // The line is marked as asked exactly when its mode is "Val". The mode is made a std::string for
  // the test because comparing two char pointers would compare addresses.
  auto line = [](const char* key, const char* opr, const char* value, bool required, const char* mode,
                 const char* kind = "") {
    model::FilterLine l = condition(key, opr, value);
    l.required = required, l.modify = mode, l.valueKind = kind;
    l.asked = std::string(mode) == "Val";
    return l;
  };
  // The required flag picks the stored text, "(ask at runtime)" or "(ask [optional])", unless a
  // default such as 5000 was typed. Clearing the box turns the mode to "No", but in run-time mode
  // it stays "Val", so that the line can still be changed there. Ticking it on another item or an
  // expression drops that kind of value.
  const std::vector<Case> cases = {
      {"required, no value", line("Colour", "Like", "", true, "No"), false, true, std::nullopt, "(ask at runtime)", "Val",
       ""},
      {"optional, no value", line("Colour", "Like", "", false, "No"), false, true, std::nullopt, "(ask [optional])",
       "Val", ""},
      {"typed default", line("Mileage", "More Than", "", true, "No"), false, true, Value::number(5000), "5000", "Val", ""},
      {"ask cleared", line("Colour", "Like", "(ask at runtime)", true, "Val"), false, false, tx("RED"), "RED", "No", ""},
      {"ask cleared in run-time mode", line("Colour", "Like", "(Enter Filter Value)", true, "Val"), true, false,
       tx("RED"), "RED", "Val", ""},
      {"ask ticked on another item", line("Colour", "Like", "Fuel", true, "No", "Data_Item"), false, true, std::nullopt,
       "(ask at runtime)", "Val", ""},
      {"ask ticked on an expression", line("Colour", "Like", "UPPER(CARS.colour)", true, "No", "Expr"), false, true,
       std::nullopt, "(ask at runtime)", "Val", ""},
  };
  for (const Case& c : cases) {
    list.reset();
    list.emplace(c.runtime);
    pick({{"Colour", ""}, {"Mileage", ""}});
    rows({c.line}, 1);
    EXPECT_TRUE(edit([&](ClassicLineEdit& e) {
      // The value is typed after the box is changed, so whatever setAsk puts in fl_val is replaced
      // by it, as when a person fills in the default last.
      e.setAsk(c.ask);
      if (c.typed) shell::setSetting("fl_val", *c.typed, false);
    })) << c.name;
    const model::FilterLine l = readRow(L::rows()->text(1)).line;
    EXPECT_EQ(trimmed(L::slotValue(1)), c.stored) << c.name;
    EXPECT_EQ(trimmed(l.modify), c.mode) << c.name;
    EXPECT_EQ(trimmed(l.valueKind), c.kind) << c.name;
    EXPECT_EQ(l.asked, c.ask) << c.name;
  }
}

TEST_F(ClassicLineEditTest, ALineMovesAcrossTheGroupBar) {
  // A detail line becomes a group line: the bar is appended, then the line.
  rows({condition("Colour", "Like", "RED"), condition("Mileage", "Equal to", "5")}, 2);
  // The new item aggregates, so the line belongs below the bar. Starting from Colour and Mileage
  // the list ends as Colour, bar, Margin Over Asking: the group count is 1, for the line alone,
  // while the total of 3 includes the bar.
  EXPECT_TRUE(edit([&](ClassicLineEdit& e) { e.changeItem(rowOf("Margin Over Asking")); }));
  EXPECT_EQ(keys(), (std::vector<std::string>{"Colour", "|", "Margin Over Asking"}));
  EXPECT_EQ(L::grpCnt(), 1u);
  EXPECT_EQ(L::cnt(), 3u);

  // The only group line goes back to a detail item: above the bar, and the bar goes.
  L::setPos(3);
  flt_parse(L::rows()->text(3));
  EXPECT_TRUE(edit([&](ClassicLineEdit& e) { e.changeItem(rowOf("Mileage")); }));
  EXPECT_EQ(keys(), (std::vector<std::string>{"Colour", "Mileage"}));
  EXPECT_EQ(L::grpCnt(), 0u);
  EXPECT_EQ(L::pos(), 2u);
}

TEST_F(ClassicLineEditTest, CancelAndEscWriteNothingAndLeaveNoBlankRow) {
  for (bool esc : {false, true}) {
    rows({condition("Colour", "Like", "RED")}, 1);
    // The Request Filters form's Add has counted the new line in.
    shell::setSetting("fl_opt", tx("ADD"), false);
    L::setLine(condition("", "Like", ""), 2);
    L::setPos(2);
    const std::vector<std::string> before = keys();
    // The two passes leave in different ways. With esc the form presses OK, but the last key is
    // 27, and the editor must still treat the edit as given up; without it the form presses Cancel
    // and the last key is 0.
    host->setLastKey(esc ? 27 : 0);
    EXPECT_FALSE(edit(
        [&](ClassicLineEdit& e) {
          e.changeItem(rowOf("Fuel"));
          EXPECT_EQ(L::rows()->count(), 2u);  // the new line's place while it is edited
        },
        esc))
        << esc;
    EXPECT_EQ(keys(), before) << esc;
  }
}

TEST_F(ClassicLineEditTest, ValuePictures) {
  struct Case {
    const char* name;
    model::FilterLine line;
    rt::DateFormat format;
    bool century;
    const char* mark;
    std::string picture;
  };
  // The separator comes from the date format unless a mark is set: ANSI gives points, and a mark
  // of "-" replaces them. Century widens the year from two digits to four. Between doubles the
  // picture with a comma in the middle.
  const std::vector<Case> cases = {
      {"date Between, ANSI with century", condition("Date Listed", "Between", ""), rt::DateFormat::Ansi, true, "",
       "9999.99.99,9999.99.99"},
      {"date Between, ANSI with a mark", condition("Date Listed", "Between", ""), rt::DateFormat::Ansi, false, "-",
       "99-99-99,99-99-99"},
      {"date Between, British", condition("Date Listed", "Between", ""), rt::DateFormat::British, true, "",
       "99/99/9999,99/99/9999"},
      {"a list of text", condition("Colour", "In the List:", ""), rt::DateFormat::American, false, "",
       std::string(245, 'X')},
      {"number with decimals", condition("Asking Price", "Equal to", ""), rt::DateFormat::American, false, "",
       "99999999999.99"},
      {"count line", condition("records in group", "Equal to", "", "Count"), rt::DateFormat::American, false, "",
       "999999"},
  };
  pick({{"Date Listed", ""}, {"Colour", ""}, {"Asking Price", ""}, {"records in group", "Count"}});
  for (const Case& c : cases) {
    // All three date settings are written for every case, so none carries over from the case
    // before.
    rt::current().sets().date = c.format;
    rt::current().sets().century = c.century;
    rt::current().sets().mark = c.mark;
    rows({c.line}, 1);
    std::string picture;
    int size = 0;
    edit(
        [&](ClassicLineEdit&) {
          // Both are read while the form is open, when they belong to this line. For Between the
          // size must be the length of the whole pair: 10 + 1 + 10 = 21 characters for ANSI with
          // century, 17 without it.
          picture = shell::textSetting("fl_pict");
          size = Flt_ValSiz();
        },
        false);
    EXPECT_EQ(picture, c.picture) << c.name;
    if (c.line.opr == "Between") {
      EXPECT_EQ(size, static_cast<int>(c.picture.size())) << c.name;
    }
  }
}

// A required line offers two rows, an optional one three. The stored "No" is preselected as index
// 1, and the chooser returns 0, so the row must read "Yes" after OK.
TEST_F(ClassicLineEditTest, ALogicalValueIsChosenFromAPopUp) {
  for (bool required : {true, false}) {
    model::FilterLine l = condition("Car Sold", "Equal to", "No");
    l.required = required;
    rows({l}, 1);
    std::vector<std::string> offered;
    int preselected = -1;
    bool entered = true;
    EXPECT_TRUE(edit([&](ClassicLineEdit& e) {
      e.choose = [&](const std::vector<std::string>& r, int pre) {
        offered = r, preselected = pre;
        return 0;
      };
      // Called by hand as the value box would on getting the focus. It returns false because the
      // pop-up has already settled the value and there is nothing left to type.
      entered = when_val();
      EXPECT_TRUE(e.focusOk);
    }));
    EXPECT_FALSE(entered);
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(offered.size(), required ? 2u : 3u);
    EXPECT_EQ(trimmed(L::slotValue(1)), "Yes");
  }
}


// The pick list of the lookup check as a person scrolls it down to a value and picks it.
struct ListPerson {
  std::string wanted;
  // How many rows had been read from the table when the list opened and when the value was picked.
  size_t readAtOpen = 0, readAtPick = 0;
};
// Global because the form is created through the class registry, which leaves the test no object
// to set up or question.
ListPerson listPerson;

// Stands in for the visible list but keeps the real pick logic, so the paging under test is the
// shell's own.
class ScrollingPick : public shell::ShellForm {
 public:
  explicit ScrollingPick(std::shared_ptr<shell::ValTablePick> pick) : pick_(std::move(pick)) {}
  void showModal() override {
    const auto& source = pick_->source();
    listPerson.readAtOpen = source->fetched();
    // find returns a negative index while the value is not among the rows read so far. A further
    // page is fetched only then, and the loop also ends when the table has no more rows; in that
    // case the negative index goes on to choose.
    long at = -1;
    while ((at = source->find(listPerson.wanted)) < 0 && source->canFetchMore()) source->fetchMore();
    listPerson.readAtPick = source->fetched();
    pick_->choose(static_cast<int>(at));
  }

 private:
  std::shared_ptr<shell::ValTablePick> pick_;
};

TEST_F(ClassicLineEditTest, TheListOfValuesReadsOnlyTheRowsItShows) {
  shell::testing::KeepClass keepList{"vxvaltable", ""};
  shell::classes().add("vxvaltable", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
    return std::make_shared<ScrollingPick>(shell::formLogic<shell::ValTablePick>(args));
  });
  rt::FieldDef f;
  f.name = "code";
  f.type = 'C';
  f.width = 7;
  rt::Session& s = rt::session();
  const int former = s.selected();
  s.select(0);
  rt::WorkArea& big = s.createTable(dir.file("BIGLIST.DBF"), {f});
  for (int i = 0; i < 100000; ++i) {
    big.appendBlank();
    // Adding 1000000 and dropping the leading 1 pads the number to six digits: 99890 becomes
    // "1099890", then "099890", and the code is "C099890", seven characters like the field.
    big.replace("code", Value::text("C" + std::to_string(1000000 + i).substr(1)));
  }
  // Closed before the editor runs, so the check at the end speaks only of the work area opened for
  // the list.
  s.close(big.number());
  s.select(former);
  rt::WorkArea& items = s.byAlias("Rpt_Ditem");
  items.appendBlank();
  for (auto [field, v] : std::vector<std::pair<const char*, Value>>{{"rdi_name", tx("Part Code")},
                                                                    {"rdi_fldnam", tx("code")},
                                                                    {"rdi_alias1", tx("BIGLIST")},
                                                                    {"rdi_file1", tx(dir.file("BIGLIST.DBF"))},
                                                                    {"rdi_rptexp", tx("BIGLIST.code")},
                                                                    {"rdi_fldtyp", tx("C")},
                                                                    {"rdi_rptwid", Value::number(7)},
                                                                    {"rdi_filter", tx("Y")},
                                                                    {"rdi_fltval", Value::logical(true)}})
    items.replace(field, v);
  pick({{"Part Code", ""}});
  rows({condition("Part Code", "Like", "")}, 1);
  // The 99,891st code written, with 109 more behind it. Scrolling this far takes many pages, yet
  // the last rows must still be unread when it is picked.
  listPerson.wanted = "C099890";
  // The list runs modally inside this call and sets the value; edit() then presses OK, which
  // brings it into the row.
  EXPECT_TRUE(edit([](ClassicLineEdit&) { flt_ShowValues(); }));
  EXPECT_LE(listPerson.readAtOpen, shell::ValueSource::kPageRows);
  EXPECT_LT(listPerson.readAtPick, 100000u);
  EXPECT_EQ(trimmed(L::slotValue(1)), "C099890");
  EXPECT_EQ(s.find("BIGLIST"), nullptr) << "the table opened for the list is closed again";
}

}  // namespace
}  // namespace editor::testing
