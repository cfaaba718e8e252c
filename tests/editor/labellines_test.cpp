// The label lines module: the stored lines through the dialog's cursors and back, the list texts and
// samples of a line, the sources and the available items, and when the result is written (with a fake
// Label Fields dialog that plays a user's visit).

#include "editor/labellines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "labelrequestfixture.h"
#include "shell/values.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "shell/forms.h"

namespace editor {
namespace {

using namespace editor::testing;
using rt::Answer;
using Strings = std::vector<std::string>;

class LabelLinesTest : public LabelRequestFixture {
 protected:
  LabelLinesTest() : LabelRequestFixture("Eight lines") {
    set("fld_lblals", txt("SALES"));
    set("fld_indent", num(2));
    // `more` is appended after the defaults, so a row such as Notes carries rdi_fldtyp twice,
    // first C and then M. The tests need the later pair to take effect.
    auto item = [](const char* name, const char* field, const char* alias, const char* sample, Row more = {}) {
      Row r = {{"rdi_name", txt(name)},
               {"rdi_fldnam", txt(field)},
               {"rdi_alias1", txt(alias)},
               {"rdi_fldtyp", txt("C")},
               {"rdi_sample", Value::memo(sample)},
               {"rdi_srtexp", txt(field)}};
      r.insert(r.end(), more.begin(), more.end());
      return r;
    };
    // Three aliases share the table. Notes (memo), Photo (general) and Secret (rdi_filter O) are
    // there to stay out of the available list, whatever source is chosen.
    open("lblitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Customer", "custname", "SALES", "Ann Smith", {{"rdi_srtprf", txt("A")}}),
          item("Street", "street", "SALES", "1 High St"), item("City", "city", "SALES", "Leeds"),
          item("Make", "carmake", "CARS", "Ford"), item("Dealer", "dealer", "DEALERS", "Bob's"),
          item("Notes", "notes", "SALES", "", {{"rdi_fldtyp", txt("M")}}),
          item("Photo", "photo", "CARS", "", {{"rdi_fldtyp", txt("G")}}),
          item("Secret", "secret", "SALES", "", {{"rdi_filter", txt("O")}})});
    // The part line is dropped: 8.4 lines of height give the 8 that lbl_lines reports.
    open("lbllabels.dbf", "VX_LABELS", systables::labelTable(), "name",
         {{{"type", txt("WINDOWS")},
           {"name", txt("Eight lines")},
           {"columns", txt("1")},
           {"gheight", num(13000)},  // 8.4 lines of Arial 9
           {"gwidth", num(40000)}}});
    // Stored lines: line 1 "Customer", line 2 "Street", "," and "City", line 3 a one-blank text, and an
    // entry on line 9, beyond the eight lines of the format.
    stored({{"Customer", 1, "custname"},
            {"Street", 2, "street"},
            {"\",\"", 2},
            {"City", 2, "city"},
            {"\" \"", 3},
            {"Make", 9, "carmake"}});
    dialog([] {});
  }
  // The dialog that vxlblfld_rdf makes: `visit` plays what the user does.
  void dialog(std::function<void()> visit) { standIn(std::move(visit)); }

  std::string text(const char* name) const { return shell::textSetting(name); }
  // A missing variable and one that is no array both give an empty list. An element that is not
  // text becomes a marker, so a wrong type shows up in the comparison.
  Strings array(const char* name) const {
    Strings out;
    const rt::Variable* v = rt::current().names().find(name);
    if (!v || !v->isArray()) return out;
    for (const Value& e : v->array->items()) out.push_back(e.isText() ? e.asString() : "<no text>");
    return out;
  }
  // The names the available list shows, in its order.
  Strings available() {
    // Call this during a visit, while the cursor is open; it leaves the cursor at its end. Nothing
    // is requeried between two calls: walking again from the top is enough to pick up a changed
    // source or a new entry.
    Strings out;
    rt::WorkArea& avl = rt::session().byAlias(kLabelAvailable);
    for (avl.goTop(); !avl.eof(); avl.skip()) out.push_back(std::string(rt::chars::trim(avl.get("rdi_name").asString())));
    return out;
  }
  // 200 characters in all. A line's text is followed by this filler and the whole is cut at 254,
  // so "Customer" gives 208 characters uncut, and only texts longer than 54 lose part of the
  // filler.
  static std::string fill() {
    std::string f;
    for (int i = 0; i < 100; ++i) f += ". ";
    return f;
  }
  // The dialog changes something and is left with `ok`.
  void changedAndLeft(const char* ok) {
    // The lambda keeps the pointer, not a copy, and runs only when vxlblfld shows the window, so
    // `ok` must live until then; the callers pass literals.
    dialog([ok] {
      shell::setSetting("lbl_change", Value::logical(true));
      shell::setSetting("lbl_ok", Value::text(ok));
      shell::setSetting("ot_label", Value::text("Eight lines"));
    });
  }
};

TEST_F(LabelLinesTest, TheDialogSeesTheLinesTheirSamplesAndTheSources) {
  Strings aline, sample, sources;
  std::string title, csrc;
  double nsrc = 0, lines = 0;
  Strings availableItems;
  // Captured by reference: the callback runs inside vxlblfld() below, while these locals are still
  // alive.
  dialog([&] {
    aline = array("lbl_aline");
    sample = array("lbl_sample");
    sources = array("lbl_asrc");
    title = text("lbl_title");
    csrc = text("lbl_csrc");
    nsrc = shell::numberSetting("lbl_nsrc");
    lines = shell::numberSetting("lbl_lines");
    EXPECT_EQ(rt::chars::upper(rt::session().current().alias()), rt::chars::upper(kLabelAvailable));
    availableItems = available();
  });
  vxlblfld();
  // The checks below read what the visit copied, so there is no point going on if the window was
  // not shown exactly once.
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(title, " Data Items for Request CARS - Mailing ");
  EXPECT_EQ(lines, 8);
  ASSERT_EQ(aline.size(), 8u) << "the format's lines only";
  EXPECT_EQ(aline[0], ("Customer" + fill()).substr(0, 254));
  EXPECT_EQ(aline[1], ("Street,City" + fill()).substr(0, 254)) << "the comma and no blank";
  EXPECT_EQ(aline[2], (" " + fill()).substr(0, 254));
  EXPECT_EQ(aline[3], fill()) << "an empty line is the filler alone";
  EXPECT_EQ(sample[0], "Ann Smith");
  EXPECT_EQ(sample[1], "1 High St,Leeds");
  EXPECT_EQ(sample[2], " ");
  EXPECT_EQ(sample.size(), 8u);
  // Each alias once, described by the relationships, in the order of the description.
  EXPECT_EQ(sources, (Strings{"All Data Items", "Cars", "Dealers", "Sales"}));
  // lbl_nsrc counts from 1 in the list above, where "Sales" is fourth; lbl_csrc holds the alias
  // itself, not the caption.
  EXPECT_EQ(nsrc, 4);
  EXPECT_EQ(csrc, "SALES");
  // Of SALES: not on the label, not filter-only, memo or general; by sort prefix, then name.
  EXPECT_EQ(availableItems, Strings{});
}

TEST_F(LabelLinesTest, TheAvailableListFollowsTheSourceAndTheEntries) {
  stored({{"Customer", 1, "custname"}});
  set("fld_lblals", txt("NO LONGER THERE"));
  Strings all, cars, afterAdding;
  double nsrc = 0;
  std::string csrc;
  dialog([&] {
    nsrc = shell::numberSetting("lbl_nsrc");
    csrc = text("lbl_csrc");
    all = available();
    // The window keeps the two settings in step, so the visit sets both: "Cars" is the second
    // source, and CARS is its alias.
    shell::setSetting("lbl_nsrc", num(2));
    shell::setSetting("lbl_csrc", txt("CARS"));
    cars = available();
    // An entry added by the dialog leaves the list on its next refresh, whatever the source.
    rt::WorkArea& sel = rt::session().byAlias(kLabelEntries);
    // Photo is a general field, so Make is the only item CARS can offer, and one entry for it
    // empties the list.
    sel.appendBlank();
    sel.replace("sel_key", txt("Make"));
    sel.replace("sel_line", num(1));
    afterAdding = available();
  });
  vxlblfld();
  EXPECT_EQ(nsrc, 1) << "a source that no longer exists opens on All Data Items";
  EXPECT_EQ(csrc, "All");
  // Customer is on the label and Notes, Photo and Secret never qualify. The four left have no sort
  // prefix, so their names alone decide the order.
  EXPECT_EQ(all, (Strings{"City", "Dealer", "Make", "Street"}));
  EXPECT_EQ(cars, Strings{"Make"});
  EXPECT_EQ(afterAdding, Strings{});
}

TEST_F(LabelLinesTest, AFormatTheTableLacksCountsAsBlank) {
  set("out_label", txt("No such stock"));
  double lines = 0;
  std::string format;
  Strings aline;
  dialog([&] {
    lines = shell::numberSetting("lbl_lines");
    format = text("lbl_fmt");
    aline = array("lbl_aline");
  });
  vxlblfld();
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(format, "Choose a label format");
  EXPECT_EQ(aline, Strings{("Customer" + fill()).substr(0, 254)});
}

TEST_F(LabelLinesTest, AMissingItemAndALongLine) {
  // Five texts of 60 characters on line 2.
  const std::string part(60, 'x');
  // No item row has this name. The line still shows the stored name, while its sample shows the
  // message instead.
  std::vector<Stored> entries = {{"Gone Item", 1}};
  std::string longText;
  // The comma makes both actions the loop's body. Five parts of 60 give 300 characters, past the
  // 254 that a displayed line holds.
  for (int i = 0; i < 5; ++i) entries.push_back({"\"" + part + "\"", 2}), longText += part;
  stored(entries);
  Strings aline, sample;
  dialog([&] {
    aline = array("lbl_aline");
    sample = array("lbl_sample");
    EXPECT_FALSE(TextlastonLine(1));
    EXPECT_TRUE(TextlastonLine(2));
    EXPECT_TRUE(TextlastonLine(3)) << "an empty line";
  });
  vxlblfld();
  EXPECT_EQ(aline[0], ("Gone Item" + fill()).substr(0, 254));
  EXPECT_EQ(sample[0], "(Can't find data item!)");
  EXPECT_EQ(aline[1], longText.substr(0, 254));
  EXPECT_EQ(sample[1], longText) << "kept whole in the values";
}

TEST_F(LabelLinesTest, WrittenBackUnchangedTheLinesStayTheSame) {
  const Strings keys = texts("fld_key");
  // A copy rather than a reference, because the driver writes this array again before the
  // comparison.
  const std::vector<Value> lines = rt::current().names().array("fld_line").items();
  const Strings fieldNames = texts("fld_name");
  changedAndLeft("OK");
  vxlblfld();
  EXPECT_EQ(texts("fld_key"), keys);
  EXPECT_EQ(values.element("fld_key", 1).asString(), "Customer" + std::string(20, ' ')) << "filled to 28";
  EXPECT_EQ(values.element("fld_key", 3).asString(), "\",\"");
  EXPECT_EQ(values.element("fld_key", 5).asString(), "\" \"");
  ASSERT_EQ(values.length("fld_line"), lines.size());
  // Elements count from 1, the vector from 0.
  for (size_t i = 1; i <= lines.size(); ++i) EXPECT_EQ(values.element("fld_line", i).asNumber(), lines[i - 1].asNumber());
  EXPECT_EQ(values.number("fld_line"), 1);
  EXPECT_EQ(values.element("fld_line", 6).asNumber(), 9) << "the entry beyond the format's lines survives";
  EXPECT_EQ(texts("fld_name"), fieldNames);
  EXPECT_EQ(values.number("fld_indent"), 2);
  EXPECT_EQ(values.text("fld_lblals"), "SALES");
  EXPECT_EQ(values.number("fld_cnt"), 6);
  EXPECT_EQ(texts("fld_agop"), Strings(6, ""));
  EXPECT_EQ(values.text("out_type"), "Labels-Eight lines");
  // A reported change left with OK is enough to set the flag, even though the lines written equal
  // the old ones.
  EXPECT_TRUE(values.flag("ed_change"));
  // The fixture starts this as true, so false shows that the driver cleared it.
  EXPECT_FALSE(values.flag("rq_noclose"));
  for (const char* alias : {kLabelEntries, kLabelSources, kLabelAvailable, "VX_LblTmp"})
    EXPECT_EQ(rt::session().find(alias), nullptr) << alias;
}

// A changed label is written on OK, or when `ok` is blank and the verb has moved off FIELD, as
// when the user goes to another page. Cancel wins over a new verb, and another user's lock or a
// finished wizard stops the writing even after OK.
TEST_F(LabelLinesTest, WhenTheResultIsWritten) {
  struct Case {
    const char* what;
    bool change;
    const char* ok;
    const char* verbAfter;  // the verb the dialog leaves
    // `locked` makes the request BOB's, with rq_lockfld set and a security level of 1, while the
    // current user stays ANN.
    bool locked, wizardFinished;
    bool written;
  } cases[] = {
      {"OK", true, "OK", "FIELD", false, false, true},
      {"Cancel", true, "Cancel", "FIELD", false, false, false},
      {"Cancel towards another page", true, "Cancel", "SORT", false, false, false},
      {"towards another page", true, "", "SORT", false, false, true},
      {"closed without a change", false, "OK", "FIELD", false, false, false},
      {"closed without OK", true, "", "FIELD", false, false, false},
      {"another user's lock", true, "OK", "FIELD", true, false, false},
      {"the wizard finished", true, "OK", "FIELD", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one request, and a written case leaves two entries and ed_change set, so
    // each starts again from one entry.
    stored({{"Customer", 1, "custname"}});
    set("ed_change", yes(false));
    set("rq_lockfld", yes(c.locked));
    set("rq_user", txt(c.locked ? "BOB" : "ANN"));
    set("vx_seclvl", txt(c.locked ? "1" : "*"));
    set("rq_wizfin", yes(c.wizardFinished));
    // An earlier case may have left SORT here; the visit below sets the verb its own case needs.
    reqmgr::ManagerState::setEdOptbtn("FIELD");
    bool readOnly = false;
    dialog([&] {
      readOnly = shell::flagSetting("lbl_readonly");
      rt::WorkArea& sel = rt::session().byAlias(kLabelEntries);
      // The visit adds an entry in every case, even a locked one, so fld_cnt tells the outcome: 1
      // + 1 = 2 when written, 1 when not.
      sel.appendBlank();
      sel.replace("sel_key", txt("\"!\""));
      sel.replace("sel_line", num(1));
      shell::setSetting("lbl_change", yes(c.change));
      shell::setSetting("lbl_ok", txt(c.ok));
      reqmgr::ManagerState::setEdOptbtn(c.verbAfter);
    });
    vxlblfld();
    // Only the lock makes the window read-only; a finished wizard does not.
    EXPECT_EQ(readOnly, c.locked);
    EXPECT_EQ(values.number("fld_cnt"), c.written ? 2 : 1);
    EXPECT_EQ(values.flag("ed_change"), c.written);
  }
}

TEST_F(LabelLinesTest, ADroppedLayoutWaitsForTheSave) {
  // A graphical label layout of the request's own.
  const std::string lbx = dir.file("layouts/CARS.LBX");
  rt::WorkArea& layoutTable = rt::session().createTable(lbx, {{"PLATFORM", 'C', 8}});
  layoutTable.appendBlank();
  layoutTable.replace("PLATFORM", txt("WINDOWS"));
  // Closed again, so that what remains of the layout is its file on disk.
  rt::session().close(layoutTable.number());
  set("out_frx", txt("CARS.LBX"));
  // Forget earlier messages, so that the count at the end covers this visit alone.
  host->clearShown();
  set("out_sql", txt("SELECT * FROM sales"));
  changedAndLeft("OK");
  // Drop the layout; leave the stored SQL alone.
  person->queue({Answer::button(1), Answer::button(2)});
  vxlblfld();
  EXPECT_EQ(values.text("out_frx"), "");
  EXPECT_TRUE(std::filesystem::exists(lbx)) << "the layout stays until the request is saved";
  // Dropping the layout only puts its file on this list; the deletion itself is left to the save.
  const Strings drop = values.filesToDelete();
  ASSERT_EQ(drop.size(), 1u);
  EXPECT_EQ(std::filesystem::path(drop[0]).filename(), "CARS.LBX");
  EXPECT_EQ(host->shown().size(), 2u) << "then the stored SQL question";
}

TEST_F(LabelLinesTest, TheItemExpressionIsPureAndLimitsTheSources) {
  Strings sources;
  // Set once for both runs below; each visit replaces `sources` as a whole.
  dialog([&] { sources = array("lbl_asrc"); });
  set("pg_ditmfltexpr", txt("!(ALLTRIM(rdi_alias1) == 'DEALERS')"));
  vxlblfld();
  EXPECT_EQ(sources, (Strings{"All Data Items", "Cars", "Sales"}));

  // An expression that would write a file is refused once and passes nothing.
  const std::string written = dir.file("written.txt");
  registerFileWriter("LL_WRITEFILE");
  set("pg_ditmfltexpr", txt("LL_WRITEFILE('" + written + "')"));
  host->clearShown();
  vxlblfld();
  EXPECT_FALSE(std::filesystem::exists(written));
  // "All Data Items" stands for no alias, so it stays even when no item passes.
  EXPECT_EQ(sources, Strings{"All Data Items"});
  // One message, although the table has eight items to test.
  EXPECT_EQ(host->shown().size(), 1u);
}

TEST_F(LabelLinesTest, WithoutTheDialogNothingIsWritten) {
  shell::classes().remove("vxlblfld");
  host->clearShown();
  const Strings keys = texts("fld_key");
  std::vector<rt::CallArg> none;
  // Called through the function table, by the name that expressions use, instead of directly.
  rt::functions().find("VXLBLFLD")->fn(none);
  EXPECT_EQ(host->shown().size(), 1u) << "the dialog is not available";
  EXPECT_EQ(texts("fld_key"), keys);
  EXPECT_FALSE(values.flag("ed_change"));
  EXPECT_EQ(rt::session().find(kLabelEntries), nullptr);
}

}  // namespace
}  // namespace editor
