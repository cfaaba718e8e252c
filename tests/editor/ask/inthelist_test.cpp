// The In the List picker without a screen: the two-list panel with its limit, the dialog's answers, the
// paged available values, and the entry controls' Choose... over fixed lists, the sample makes and dates.

#include "editor/ask/inthelist.h"

#include <gtest/gtest.h>

#include "../../model/fixtures.h"
#include "editor/ask/inlistentry.h"
#include "makesfixture.h"
#include "query/literals.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/tochar.h"
#include "shell/valuesource.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using rt::Value;
using Lines = std::vector<std::string>;

// The fixture takes the place of the picker windows. With empty runners no window opens, and a
// test that needs an answer sets a runner that works the picker object directly.
class InTheListTest : public testing::MakesFixture {
 protected:
  // Setting a runner returns the former one, which is kept so that the destructor can put it back.
  InTheListTest() : listWindow_(setInTheListRunner({})), dateWindow_(setDateListRunner({})) {}
  // The runners outlive the test, and those set by answerWith hold a pointer to this fixture, so
  // they must be replaced before it is gone.
  ~InTheListTest() override {
    setInTheListRunner(listWindow_);
    setDateListRunner(dateWindow_);
  }
  // The old highlights are cleared first, so an action sees just the given entries. A missing
  // entry fails the test and ends this helper, but the calling test goes on.
  static void highlight(PanelList& list, const Lines& entries) {
    list.clearHighlights();
    for (const std::string& e : entries) {
      const long row = list.find(e);
      ASSERT_GE(row, 0) << e;
      list.highlight(static_cast<size_t>(row));
    }
  }
  // The count runs over the whole test, as the host keeps what it has shown. The text is matched
  // in full, so it counts only warnings for a limit of 2.
  size_t limitMessages() const {
    size_t n = 0;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message && s.title == "Filter Selection" &&
          s.text == "You may only have 2 items selected.")
        ++n;
    return n;
  }
  // The picker's dialog answers by what the test does to it.
  void answerWith(std::function<void(InTheListPicker&)> act) {
    // Both lists are copied before the action changes them, so a test can check what the picker
    // opened with. The action is held by value because the runner is called later.
    setInTheListRunner([this, act](InTheListPicker& p) {
      opened = p.Interface.lstAvailable.entries();
      openedChosen = p.Interface.lstSelected.entries();
      act(p);
    });
  }
  // These keep the last picker's entries until another opens, so a test that expects no picker has
  // to clear them first.
  Lines opened, openedChosen;

 private:
  InTheListRunner listWindow_;
  DateListRunner dateWindow_;
};

TEST_F(InTheListTest, ALimitOfTwoTakesValuesInListOrderAndWarnsOnceUntilADoubleClickRemoval) {
  // A carriage return, a line feed or the pair ends an entry, and the pair makes no empty entry
  // between: this text gives five values.
  InTheListPicker picker({"Blue\rGreen\nRed\r\nRedwood\rYellow\r", nullptr, "", 2, false});
  InTheListPanel& p = picker.Interface;
  EXPECT_EQ(picker.Caption, "Choose up to 2 values");
  EXPECT_TRUE(p.fromToVisible());
  // The steps share one panel, so a step starts from what the one before it left, and messages is
  // the running total.
  struct Step {
    const char* action;  // add, remove, or dblclick (a chosen entry)
    Lines highlighted;
    Lines chosen;  // in the order of choosing
    Lines available;
    size_t messages;
  };
  // In the third step one place is free and Red comes before Yellow in the list, so Red is taken
  // whatever the order of highlighting. Double-clicking Blue away in the fourth step arms the
  // warning again, so the fifth takes Green, refuses Yellow and shows the second message.
  const std::vector<Step> steps = {
      {"add", {"Blue", "Green", "Red"}, {"Blue", "Green"}, {"Red", "Redwood", "Yellow"}, 1},
      {"remove", {"Green"}, {"Blue"}, {"Green", "Red", "Redwood", "Yellow"}, 1},
      // The warning was given and Remove does not re-arm it: one is taken, nothing is said.
      {"add", {"Yellow", "Red"}, {"Blue", "Red"}, {"Green", "Redwood", "Yellow"}, 1},
      {"dblclick", {"Blue"}, {"Red"}, {"Blue", "Green", "Redwood", "Yellow"}, 1},
      {"add", {"Yellow", "Green"}, {"Red", "Green"}, {"Blue", "Redwood", "Yellow"}, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " " + s.highlighted.front());
    const std::string action = s.action;
    if (action == "add") {
      highlight(p.lstAvailable, s.highlighted);
      p.add();
    } else if (action == "remove") {
      highlight(p.lstSelected, s.highlighted);
      p.remove();
    } else {
      // The panel wants a row of the sorted list, not a place in the order of choosing, so the
      // entry is looked up by its text.
      p.doubleClickSelected(static_cast<size_t>(p.lstSelected.find(s.highlighted.front())));
    }
    EXPECT_EQ(p.chosen(), s.chosen);
    EXPECT_EQ(p.lstAvailable.entries(), s.available);
    EXPECT_EQ(limitMessages(), s.messages);
  }
  // The chosen list is sorted for From and To; the answer keeps the order of choosing.
  EXPECT_EQ(p.lstSelected.entries(), (Lines{"Green", "Red"}));
  // A carriage return follows each value in the answer, the last one included.
  picker.ok();
  EXPECT_EQ(picker.Selected(), "Red\rGreen\r");
}

TEST_F(InTheListTest, APreselectionBeyondTheLimitWarnsWhileOpeningAndChoosesTheFirst) {
  // Three values are preselected with room for two. Ford and Audi stay because they come first in
  // the selection text, not in the alphabet, and Fiat goes back among the available values.
  InTheListPicker picker({"Audi\rBMW\rFiat\rFord\r", nullptr, "Ford\rAudi\rFiat\r", 2, false});
  EXPECT_EQ(limitMessages(), 1u);
  EXPECT_EQ(picker.Interface.chosen(), (Lines{"Ford", "Audi"}));
  EXPECT_EQ(picker.Interface.lstAvailable.entries(), (Lines{"BMW", "Fiat"}));
}

TEST_F(InTheListTest, RemovingAValueLeavesALongerOneWholeAndDropsActOnlyFromTheOtherList) {
  // A limit of 0 means no limit, which also gives the dialog its plain caption.
  InTheListPicker picker({"Red\rRedwood\rBlue\r", nullptr, "Redwood\rRed\r", 0, false});
  InTheListPanel& p = picker.Interface;
  EXPECT_EQ(picker.Caption, "In The List");
  // The match ignores letter case and trailing blanks but needs the whole value, so Redwood stays
  // although it begins with the same letters. The value returns in its own spelling, Red.
  p.removeselected("red  ");
  EXPECT_EQ(p.Selected(), "Redwood\r");
  EXPECT_EQ(p.lstAvailable.entries(), (Lines{"Blue", "Red"}));

  struct Drop {
    bool ontoChosen;
    const char* from;
    bool taken;
  };
  // The cases run on one panel that starts with Redwood chosen and Blue and Red available. The
  // third moves Blue over and the fifth brings it back, so neither list runs empty and front()
  // always has an entry.
  for (const Drop& d : {Drop{true, "lstSelected", false}, Drop{true, "lstOther", false},
                        Drop{true, "lstAvailable", true}, Drop{false, "lstAvailable", false},
                        Drop{false, "lstSelected", true}}) {
    SCOPED_TRACE(std::string(d.ontoChosen ? "onto the chosen list from " : "onto the available list from ") +
                 d.from);
    const Lines before = p.chosen();
    // Both lists get a highlight in each case, so a refused drop is refused for its source and not
    // because there was nothing to move.
    highlight(p.lstAvailable, {p.lstAvailable.entries().front()});
    highlight(p.lstSelected, {p.lstSelected.entries().front()});
    // The target is given as the list itself and the source by its name. The result tells whether
    // the drop was acted on.
    EXPECT_EQ(p.drop(d.ontoChosen ? p.lstSelected : p.lstAvailable, d.from), d.taken);
    if (!d.taken) EXPECT_EQ(p.chosen(), before);
    else EXPECT_NE(p.chosen(), before);
  }
  // The last available entry is moved like any other.
  p.doubleClickAvailable(p.lstAvailable.size() - 1);
  EXPECT_EQ(p.lstAvailable.find("Red"), -1);
}

TEST_F(InTheListTest, TheDialogAnswersAndTheCloseBoxKeepsTheOriginalSelection) {
  struct Case {
    const char* name;
    std::function<void(InTheListPicker&)> act;
    std::string answer;
  };
  // The actions clear the chosen list first, so an answer of Ford and Audi can only come from the
  // selection the dialog was given. OK is the one way to return an empty answer, and a runner that
  // returns without closing the picker counts as a cancel.
  const std::vector<Case> cases = {
      {"OK with all removed", [](InTheListPicker& p) {
         p.Interface.clearselected();
         p.ok();
       }, ""},
      {"Cancel", [](InTheListPicker& p) {
         p.Interface.clearselected();
         p.cancel();
       }, "Ford\rAudi\r"},
      {"the close box", [](InTheListPicker& p) {
         p.Interface.clearselected();
         p.closeBox();
       }, "Ford\rAudi\r"},
      {"left open", [](InTheListPicker&) {}, "Ford\rAudi\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(c.act);
    EXPECT_EQ(vxinthelist("Audi\rBMW\rFord\r", "Ford\rAudi\r"), c.answer);
  }
  // Without sorting both lists keep the order they were given in.
  answerWith([](InTheListPicker& p) { p.ok(); });
  // Beta is not among the offered values, yet it stays chosen and comes back in the answer. Mid is
  // offered and chosen, so it is left out of the available list.
  EXPECT_EQ(vxinthelist("Zeta\rAlpha\rMid\r", "Mid\rBeta\r", 0, true), "Mid\rBeta\r");
  EXPECT_EQ(opened, (Lines{"Zeta", "Alpha"}));
  EXPECT_EQ(openedChosen, (Lines{"Mid", "Beta"}));
}

TEST_F(InTheListTest, PagedAvailableValuesLeaveOutTheChosenAndARemovedOneReturnsInItsPlace) {
  std::vector<Value> values;
  Lines all;
  // The numbers are padded to three digits so that sorting as text gives the same order as
  // counting.
  for (int i = 0; i < 250; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "V%03d", i);
    values.push_back(Value::text(name));
    all.push_back(name);
  }
  auto source = shell::ValueSource::ofValues(values);
  // The values come from the paged source, as the entry text is empty. One chosen value lies on
  // the first page and the other on a later one, so leaving out is tested both at the start and
  // while fetching.
  InTheListPicker picker({"", source, "V005\rV150\r", 0, false});
  InTheListPanel& p = picker.Interface;
  // Only the first page was taken in.
  EXPECT_EQ(p.lstAvailable.size(), shell::ValueSource::kPageRows - 1);
  EXPECT_TRUE(p.canFetchMore());
  while (p.canFetchMore()) p.fetchMore();
  // The 250 values less the two chosen ones.
  EXPECT_EQ(p.lstAvailable.size(), 248u);
  EXPECT_EQ(p.lstAvailable.find("V150"), -1);
  p.removeselected("V150");
  // V150 would be at row 150, but V005 is still chosen and missing before it, so it lands at 149.
  EXPECT_EQ(p.lstAvailable.find("V150"), 149);
  Lines expected = all;
  std::erase(expected, "V005");
  EXPECT_EQ(p.lstAvailable.entries(), expected);
}

TEST_F(InTheListTest, ChooseOverAFixedListOffersTheEntriesLessTheChosenAndJoinsWithTheCodec) {
  InListEntry entry(InListEntry::Kind::List);
  entry.ControlSource = "flt_val[1]";
  // The quotes keep the comma inside one entry, so this list has three entries and not four.
  entry.settings.cList = "Jones,\"Smith, John\",Brown";
  // Setting the value writes it to the control source at once, without its trailing blanks.
  entry.setValue(Value::text("Brown   "));
  EXPECT_EQ(fltVal(), "Brown");
  answerWith([](InTheListPicker& p) {
    p.Interface.addselected("Smith, John");
    p.ok();
  });
  entry.choose();
  EXPECT_EQ(opened, (Lines{"Jones", "Smith, John"}));
  EXPECT_EQ(openedChosen, (Lines{"Brown"}));
  // The value with a comma comes back quoted, is one piece for the value rules and one literal in SQL.
  EXPECT_EQ(entry.text(), "Brown,\"Smith, John\"");
  EXPECT_EQ(fltVal(), entry.text());
  EXPECT_EQ(shell::splitFilterList(entry.text()).size(), 2u);
  {
    // The query reads the list for a character item.
    rt::Session& s = rt::session();
    // The selected work area is noted and selected again once the table is made, so the query code
    // runs with the same selection as before.
    const int former = s.selected();
    // The one row gives the item the type C, which is what makes the query quote the values as
    // character literals.
    model::testing::makeTable(dir.file("work/ITEMS.DBF"), "Rpt_Ditem",
                              model::testing::fieldsOf(systables::dataItemTable()),
                              {{{"rdi_name", Value::text("Name")}, {"rdi_fldtyp", Value::text("C")}}});
    s.find("Rpt_Ditem")->goTop();
    s.select(former);
    EXPECT_EQ(query::flt_in_val(entry.text(), "", {}), "('Brown','Smith, John')");
  }

  // The in-place editor's sample text counts as an empty selection; OK with nothing empties the value.
  entry.setValue(Value::text("Item 1,Item 2,Item 3"));
  answerWith([](InTheListPicker& p) { p.ok(); });
  entry.choose();
  // None of the sample text's items is taken as chosen, so the three list entries are all on
  // offer.
  EXPECT_TRUE(openedChosen.empty());
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(fltVal(), "");
}

TEST_F(InTheListTest, ChooseOverATableListsItsDistinctValuesAndClosesItsResult) {
  InListEntry entry(InListEntry::Kind::Table);
  entry.ControlSource = "flt_val[1]";
  entry.settings.cAlias = "MAKES";
  entry.settings.cField = "make_name";
  // Six makes sort before G. Fiat is already chosen, which leaves five on offer.
  entry.settings.cFilterDef = "make_name < 'G'";
  entry.setValue(Value::text("Fiat"));
  answerWith([](InTheListPicker& p) {
    // The cursor with the values is open while the picker runs and has to be closed once choose
    // returns.
    EXPECT_TRUE(rt::session().find("tmpLst"));
    p.Interface.addselected("Audi");
    p.ok();
  });
  entry.choose();
  EXPECT_EQ(opened, (Lines{"Alfa Romeo", "Audi", "BMW", "Citroen", "Ford"}));
  // The new value is added after the one already there, so the result is not in alphabetical
  // order.
  EXPECT_EQ(fltVal(), "Fiat,Audi");
  EXPECT_FALSE(rt::session().find("tmpLst"));
  EXPECT_TRUE(messages().empty()) << lastMessage();

  // A list that cannot be read shows the failure, opens no picker and keeps the value.
  entry.settings.cField = "no_such";
  // Without this the entries of the run above would still be here and the check for no picker
  // would fail.
  opened.clear();
  entry.choose();
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(lastMessage().find("could not be configured"), std::string::npos) << lastMessage();
  EXPECT_EQ(fltVal(), "Fiat,Audi");
  EXPECT_FALSE(rt::session().find("tmpLst"));
}

TEST_F(InTheListTest, TheDateListAddsThePickersDateAndCancelKeepsTheStart) {
  // Four-digit years are turned on before any value is set, so the dates are written and read back
  // in one form.
  t->sets().century = true;
  InListEntry entry(InListEntry::Kind::Date);
  entry.ControlSource = "flt_val[1]";
  entry.settings.cAlias = "MAKES";
  entry.settings.cField = "make_name";
  entry.setValue(Value::text("01/05/2026"));
  // The picker starts with 01/05/2026, then gets 2 March and 1 February, and then loses its first
  // date. The list shows the two left in date order, while the answer keeps March first because it
  // was added first.
  setDateListRunner([](DateListPicker& d) {
    d.ctlDate.setDate(rt::julianFromYmd(2026, 3, 2));
    d.add();
    d.ctlDate.setDate(rt::julianFromYmd(2026, 2, 1));
    d.add();
    d.doubleClickSelected(static_cast<size_t>(d.lstSelected.find("01/05/2026")));
    EXPECT_EQ(d.lstSelected.entries(), (Lines{"02/01/2026", "03/02/2026"}));
    d.ok();
  });
  entry.choose();
  EXPECT_EQ(fltVal(), "03/02/2026,02/01/2026");
  // The removal changes only the picker's own list. Cancel answers with the starting dates, so the
  // stored value stays as it was.
  setDateListRunner([](DateListPicker& d) {
    d.lstSelected.highlight(0);
    d.remove();
    d.cancel();
  });
  entry.choose();
  EXPECT_EQ(fltVal(), "03/02/2026,02/01/2026");
}

}  // namespace
}  // namespace editor
