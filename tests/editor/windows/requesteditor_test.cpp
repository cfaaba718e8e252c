// The Request Editor's logic without a window: the page's enabling over owners, levels, locks, items
// and outputs; who may rename a request; the descriptions and views checked; the verbs its buttons and
// its closing leave for the dispatcher.

#include "editor/windows/requesteditor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../dictionaryfixture.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace editor {
namespace {

using namespace editor::testing;
using Names = std::vector<std::string>;

// The starting point is a stored request CARS that belongs to the current user ANN at level "1",
// with no locks, no changes, two items and something to filter on. The tests change single values
// from there and read the page state or the values that the form leaves behind.
class RequestEditorTest : public DictionaryFixture {
 protected:
  RequestEditorTest() {
    request();
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"vx_seclvl", txt("1")},
                                                                     {"rq_user", txt("ANN")},
                                                                     {"pf_user", txt("ANN")},
                                                                     {"ed_new", yes(false)},
                                                                     {"ed_change", yes(false)},
                                                                     {"ed_optbtn", txt("")},
                                                                     {"rq_noclose", yes(false)},
                                                                     {"rq_wizard", yes(false)},
                                                                     {"rq_view", txt("")},
                                                                     {"rq_viewcnt", num(0)},
                                                                     {"rq_desc", txt("Cars sold")},
                                                                     {"pf_lockmod", yes(false)},
                                                                     {"pf_modjoin", yes(true)},
                                                                     {"pf_showSQL", yes(true)},
                                                                     {"pf_fltitm", txt("")},
                                                                     {"pg_ditmfltexpr", txt("")},
                                                                     {"lb_summary", txt("Summary")}})
      set(name, v);
    locks(false, false, false, false);
    // The stored record is what the form's checks compare with: a name other than CARS is a
    // rename, and a description other than "Cars sold" is a change.
    open("requests.dbf", "Rpt_Rqst", systables::requestTable(), "",
         {{{"rq_name", txt("CARS")}, {"rq_desc", txt("Cars sold")}, {"rq_user", txt("ANN")}}});
    filterable(true);
    items({{"Price"}, {"Make"}});
  }

  // The order is data items, filters, sorts, output; the calls below pass bare booleans and depend
  // on it.
  void locks(bool fld, bool flt, bool srt, bool out) {
    set("rq_lockfld", yes(fld)), set("rq_lockflt", yes(flt)), set("rq_locksrt", yes(srt));
    set("rq_lockout", yes(out));
  }
  // The filterable data items: one row, or none.
  void filterable(bool any) {
    rt::Session& s = rt::session();
    // The alias may still be open from an earlier call, and it has to be freed before the other
    // table can take it.
    if (rt::WorkArea* a = s.find("VX_FILTERS")) s.close(a->number());
    // The selected work area is put back at the end, so swapping the filter table does not disturb
    // what the caller has selected.
    const int former = s.selected();
    const std::string path = dir.file(any ? "filters1.dbf" : "filters0.dbf");
    // Each of the two tables is created once and then reused, since the case loop calls this many
    // times within one test.
    if (!std::filesystem::exists(path)) {
      rt::WorkArea& f = s.createTable(path, {{"name", 'C', 28}});
      // A blank row is enough: the page asks whether there is anything to filter on, and the tests
      // never look at the name.
      if (any) f.appendBlank();
      s.close(f.number());
    }
    rt::UseOptions o;
    o.alias = "VX_FILTERS";
    o.area = 0;
    s.use(path, o);
    s.select(former);
  }
  void anotherUsers() { set("rq_user", txt("BOB")); }

  // Turning the flags into names makes a failed comparison say which parts of the page differ. The
  // close button and the flags for visible and default buttons are left out; another test checks
  // those.
  static Names usable(const PageState& s) {
    Names out;
    for (auto [on, name] : std::initializer_list<std::pair<bool, const char*>>{
             {s.name, "Name"},       {s.description, "Description"}, {s.view, "View"},      {s.dataItems, "Data Items"},
             {s.filter, "Filter"},   {s.sort, "Sort"},               {s.output, "Output"},  {s.joins, "Joins"},
             {s.run, "Run"},         {s.preview, "Preview"},         {s.count, "Count"},    {s.save, "Save"},
             {s.saveAs, "Save as"},  {s.showSql, "Show SQL"}})
      if (on) out.push_back(name);
    return out;
  }
  // A new form is made for every reading, so the state reflects the values as they are now and
  // nothing kept from an earlier form.
  PageState state() { return RequestEditorForm().edt_show().state; }
};

TEST_F(RequestEditorTest, ThePageIsUsableByTheRightsLocksAndItems) {
  const Names parts = {"Data Items", "Filter", "Sort", "Output", "Joins"};
  const Names actions = {"Run", "Preview", "Count", "Save as", "Show SQL"};
  // Both helpers take their first list by value, so the shared lists stay unchanged from case to
  // case.
  auto with = [](Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto without = [](Names a, const Names& gone) {
    std::erase_if(a, [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); });
    return a;
  };
  // View is missing because it is usable only while a request is new, and Save because it needs a
  // change; the cases that expect them name them separately.
  const Names owner = with(with({"Name", "Description"}, parts), actions);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Names expected;
  } cases[] = {
      {"a new request without a name, with views",
       [this] {
         set("ed_new", yes(true)), set("rq_name", txt("")), set("rq_viewcnt", num(2));
         // Without a name even Data Items stays closed, so a new request has to be named before
         // anything can be added to it.
         items({});
       },
       {"Name", "Description", "View"}},
      {"a new request once named",
       [this] {
         set("ed_new", yes(true)), set("rq_viewcnt", num(2));
         // The name is the CARS set by the loop's reset, which opens Data Items; without items the
         // other parts and the actions stay closed.
         items({});
       },
       {"Name", "Description", "View", "Data Items"}},
      {"the owner with items and views", [this] { set("rq_viewcnt", num(2)); }, owner},
      {"the owner with all four locks", [this] { locks(true, true, true, true); }, owner},
      {"another user with all four locks",
       [this] {
         anotherUsers();
         // The same four locks leave the owner's page untouched, but for another user they close
         // the name and the description along with the parts.
         locks(true, true, true, true);
       },
       actions},
      {"another user under the set's lock",
       [this] {
         // The set's lock goes further than the request's own locks: it takes away Save as too, so
         // another user can run the request but not copy it.
         anotherUsers();
         set("pf_lockmod", yes(true));
       },
       without(actions, {"Save as"})},
      {"an administrator under the set's lock",
       [this] {
         // Level "*" overrides both the foreign owner and the set's lock.
         anotherUsers();
         set("vx_seclvl", txt("*")), set("pf_lockmod", yes(true));
       },
       owner},
      {"no data items available, even for an administrator",
       [this] { set("vx_seclvl", txt("*")), set("pf_fltitm", txt(".F.")); }, actions},
      {"another user, the data items locked",
       [this] {
         anotherUsers();
         // A single lock closes its own part but leaves the name box usable; whether a new name is
         // accepted is decided later, by rq_name_val.
         locks(true, false, false, false);
       },
       without(owner, {"Data Items"})},
      {"another user, the filters locked",
       [this] {
         anotherUsers();
         // Joins go together with the filters, both under this lock and when there is nothing to
         // filter on.
         locks(false, true, false, false);
       },
       without(owner, {"Filter", "Joins"})},
      {"another user, the sorts locked",
       [this] {
         anotherUsers();
         locks(false, false, true, false);
       },
       without(owner, {"Sort"})},
      {"another user, the output locked",
       [this] {
         anotherUsers();
         locks(false, false, false, true);
       },
       without(owner, {"Output"})},
      {"nothing to filter on", [this] { filterable(false); }, without(owner, {"Filter", "Joins"})},
      {"a spreadsheet output", [this] { set("out_type", txt("Spreadsheet-XLS")); },
       without(owner, {"Preview"})},
      {"a label output", [this] { set("out_type", txt("Labels-5160")); }, owner},
      {"changes", [this] { set("ed_change", yes(true)); }, with(owner, {"Save"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("ed_new", yes(false)), set("rq_name", txt("CARS")), set("rq_user", txt("ANN")), set("vx_seclvl", txt("1"));
    set("pf_lockmod", yes(false)), set("pf_fltitm", txt("")), set("out_type", txt("Report-Columns"));
    set("rq_viewcnt", num(0)), set("ed_change", yes(false));
    // The reset has to cover every value an arrange step may touch, because the cases share one
    // fixture; a value left out would leak into the cases after it.
    locks(false, false, false, false);
    filterable(true);
    items({{"Price"}, {"Make"}});
    // Runs after the reset, so that the case's own changes are the ones that count.
    c.arrange();
    Names got = usable(state());
    // Both lists are sorted because the expected ones are put together in a different order from
    // the page's.
    std::sort(got.begin(), got.end());
    Names want = c.expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST_F(RequestEditorTest, CloseSaveAndTheHiddenButtons) {
  // Without changes Enter belongs to Close; with changes the button reads Cancel and the default
  // moves to Save, so the two flags must swap together.
  PageState s = state();
  EXPECT_EQ(s.closeCaption, "Close");
  EXPECT_TRUE(s.closeDefault);
  EXPECT_FALSE(s.saveDefault);
  set("ed_change", yes(true));
  s = state();
  EXPECT_EQ(s.closeCaption, "Cancel");
  EXPECT_FALSE(s.closeDefault);
  EXPECT_TRUE(s.saveDefault);

  EXPECT_TRUE(s.joinsVisible && s.showSqlVisible);
  EXPECT_FALSE(s.viewVisible) << "no views";
  set("pf_modjoin", yes(false)), set("pf_showSQL", yes(false));
  s = state();
  EXPECT_FALSE(s.joinsVisible);
  EXPECT_FALSE(s.showSqlVisible);
  set("vx_seclvl", txt("*"));
  // The permission pf_modjoin is still off here, so the level alone brings the button back.
  EXPECT_TRUE(state().joinsVisible) << "level \"*\" may change joins";
}

TEST_F(RequestEditorTest, WhoMayRenameARequest) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool allowed;
  } cases[] = {
      {"an administrator", [this] { set("vx_seclvl", txt("*")); }, true},
      {"a new request", [this] { set("ed_new", yes(true)); }, true},
      {"the owner", [this] { set("rq_user", txt("ANN")); }, true},
      {"a request without locks", [this] { locks(false, false, false, false); }, true},
      {"another user's locked request", [] {}, false},
  };
  // The start of each round is a refusal: BOB's request, opened by ANN at level "1", with the
  // filters locked. Each allowed case lifts one of these conditions, which shows that any one of
  // them is enough.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("vx_seclvl", txt("1")), set("ed_new", yes(false)), set("ed_change", yes(false)), set("rq_user", txt("BOB"));
    locks(false, true, false, false);
    c.arrange();
    RequestEditorForm form;
    // Messages of the previous case would otherwise be counted for this one.
    host->clearShown();
    set("rq_name", txt("TRUCKS"));
    // A refused rename also returns true: the form shows its message and puts the stored name
    // back, so the focus need not be held.
    EXPECT_TRUE(form.rq_name_val());
    // The stored name may come back padded with blanks, so it is trimmed before comparing.
    const std::string name(rt::chars::trimRight(values.text("rq_name")));
    EXPECT_EQ(name, c.allowed ? "TRUCKS" : "CARS");
    EXPECT_EQ(shown("Can't change name"), !c.allowed);
    EXPECT_EQ(values.flag("ed_change"), c.allowed);
  }

  // The stored name is no rename; an empty box changes nothing.
  RequestEditorForm form;
  // The last case leaves another user's locked request behind, so if either text were taken for a
  // rename, the refusal message would appear.
  for (const char* same : {"CARS", ""}) {
    host->clearShown();
    set("rq_name", txt(same));
    EXPECT_TRUE(form.rq_name_val());
    EXPECT_TRUE(messages().empty()) << lastMessage();
  }
  // A name that breaks the rules: its message, the request changed, false for the box to keep the focus.
  set("vx_seclvl", txt("*"));
  set("rq_name", txt("9LIVES"));
  // At level "*" the right to rename is given, so what fails here is the name itself, which begins
  // with a digit.
  EXPECT_FALSE(form.rq_name_val());
  EXPECT_FALSE(messages().empty());
  EXPECT_TRUE(values.flag("ed_change"));
}

TEST_F(RequestEditorTest, TheDescriptionRedrawsTheTitleEachTimeAndTheViewReloads) {
  RequestEditorForm form;
  // The result is the title line's drawing, or nothing when there is no title line to redraw.
  const std::optional<MockDrawing> same = form.rq_desc_val();
  ASSERT_TRUE(same) << "even when nothing changed";
  EXPECT_FALSE(values.flag("ed_change"));
  set("rq_desc", txt("Trucks sold"));
  const std::optional<MockDrawing> title = form.rq_desc_val();
  ASSERT_TRUE(title);
  EXPECT_TRUE(values.flag("ed_change"));
  bool shows = false;
  // Looks through the redrawn controls for the new description, which proves that the redraw used
  // the value just entered.
  for (const PageControl& c : title->controls) shows |= c.name == "lblDesc" && c.text == "Trucks sold";
  EXPECT_TRUE(shows);

  set("rq_reqtype", txt("Labels"));
  EXPECT_FALSE(RequestEditorForm().rq_desc_val()) << "a label request has no title line";

  // A new view: the request set-up runs for it (the configuration program hears "REQUEST SETUP").
  std::vector<std::string> heard;
  // Stands in for the configuration program: pg_config names it, and it records the event it is
  // called with.
  rt::functions().add({"kvtest_viewhooks", 1, 1, [&heard](std::vector<rt::CallArg>& args) {
                         heard.push_back(args[0].value.isText() ? args[0].value.asString() : "?");
                         return Value::logical(true);
                       }});
  set("pg_config", txt("kvtest_viewhooks"));
  set("ed_change", yes(false));
  // The view is still blank, as in the stored request, so neither the change flag nor the set-up
  // may react.
  form.rq_view_val();
  EXPECT_FALSE(values.flag("ed_change")) << "the view is the stored one";
  EXPECT_TRUE(heard.empty());
  set("rq_view", txt("West"));
  form.rq_view_val();
  EXPECT_TRUE(values.flag("ed_change"));
  // Comparing the whole list shows that the set-up was announced exactly once and with no other
  // event.
  EXPECT_EQ(heard, (std::vector<std::string>{"REQUEST SETUP"}));
  EXPECT_EQ(shell::textSetting("rq_viewload"), "Need Reload");
}

TEST_F(RequestEditorTest, ButtonsLeaveTheirVerbAndClosingCountsAsClose) {
  for (const PageButton& b : pageButtons()) {
    // Buttons without a verb leave nothing for the dispatcher, so there is nothing to check for
    // them.
    if (std::string_view(b.verb).empty()) continue;
    SCOPED_TRACE(b.name);
    set("rq_noclose", yes(false)), set("ed_change", yes(true));
    RequestEditorForm form;
    // The request has changes, so unloading on its own would leave CANCEL; the verb of the pressed
    // button has to survive it.
    form.press(b);
    form.unload();
    EXPECT_EQ(values.text("ed_optbtn"), b.verb);
    // A pressed button turns the flag on, while the closing cases below expect it to stay off.
    EXPECT_TRUE(values.flag("rq_noclose"));
  }
  // The verb depends on the changes alone: CANCEL with them, DONE without, whether the user
  // presses Close or uses the close box.
  struct Case {
    bool changed, closeButton;
    const char* verb;
  } cases[] = {{true, true, "CANCEL"}, {false, true, "DONE"}, {true, false, "CANCEL"}, {false, false, "DONE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closeButton ? "Close" : "the close box") + (c.changed ? " with changes" : ""));
    set("rq_noclose", yes(false)), set("ed_change", yes(c.changed)), set("ed_optbtn", txt(""));
    RequestEditorForm form;
    // The close box has no call of its own; there unload() finds the verb still empty and has to
    // choose it.
    if (c.closeButton) form.close();
    form.unload();
    EXPECT_EQ(values.text("ed_optbtn"), c.verb);
    EXPECT_FALSE(values.flag("rq_noclose"));
  }
}

}  // namespace
}  // namespace editor
