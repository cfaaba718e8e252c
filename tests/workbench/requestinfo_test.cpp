// The Request Info tab's logic: the texts it shows of a request, the rename rule over owners, locks and
// the naming rules, the view list, the comment controls and what each edit writes and redraws.
#include "workbench/requestinfo.h"

#include <gtest/gtest.h>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "model/opreference.h"
#include "model/orequest.h"
#include "model/vxuser.h"
#include "runtime/functions.h"
#include "runtime/value/date.h"
#include "shell/text.h"
#include "shell/values.h"
#include "workbench/reqprops.h"

namespace workbench {
namespace {

using namespace model::testing;
using rt::Value;

// Exercises the tab's logic on a stored request of ANN while BOB, who is no administrator, is
// logged on. Requery loads the request into the logic; typing and leaving calls then write to it,
// and two callbacks report what must be redrawn. The fixture records those callbacks in order as
// "title", "all" or "pages", with " reload" added where asked, so a test can check both the
// written value and its redraws. Name checks also read the user, the lock and the edit settings.
class RequestInfoTest : public RequestFixture {
 protected:
  RequestInfoTest() {
    // The refused rename shows a message, and the message table has to be there before its path is
    // put in the settings.
    shell::testing::makeMessageTable(dir.file("msgs.dbf"));
    shell::setSetting("vx_msgfl", Value::text(dir.file("msgs.dbf")), false);
    // Both settings outlive a single edit, so they start out cleared: one says the request is new,
    // the other that it was changed.
    for (const char* f : {"ed_new", "ed_change"}) shell::setSetting(f, Value::logical(false), false);
    logOn("BOB", false);
    logic.showChanges = [this](bool noRefresh, bool reload) {
      redraws.push_back(std::string(noRefresh ? "title" : "all") + (reload ? " reload" : ""));
    };
    logic.requeryAll = [this] { redraws.push_back("pages"); };
  }
  // The user is kept in three places, the user object, the logon name and the pf_user setting.
  // They are set together so that no reader sees a former user.
  void logOn(const char* id, bool administrator) {
    auto user = std::make_shared<model::vxuser>();
    user->addProperty("Administrator", Value::logical(administrator));
    app->addProperty("User", Value::object(user));
    app->addProperty("UserLogon", Value::text(id));
    shell::setSetting("pf_user", Value::text(id), false);
  }
  // The stored request CARS of ANN.
  std::shared_ptr<model::orequest> cars(const std::function<void(Row&)>& more = {}) {
    Row row = {{"rq_name", text("CARS")},
               {"rq_desc", text("All cars")},
               {"rq_user", text("ANN")},
               {"rq_fldvars", text(columnGroup({{"Price", "price", t("")}}).c_str())}};
    // Extra fields go into the row before it is stored, so the load sees them like any other
    // stored value.
    if (more) more(row);
    requests({row});
    return load();
  }
  // Trimmed, because the stored name may come back padded.
  std::string name(const model::orequest& r) const { return std::string(shell::text::trimAll(r.text("RequestName"))); }

  RequestInfoLogic logic;
  std::vector<std::string> redraws;
};

TEST_F(RequestInfoTest, TheTextsOfARequest) {
  const struct Case {
    const char* requestType;
    const char* outputType;
    const char* sendTo;
    const char* sentence;
  } cases[] = {
      {"Detail", "Browse", "Screen", "Detail  will be sent to Screen"},
      {"Summary", "Report-Columns", "File...", "Summary Report will be sent to File"},
      {"Cross-Tab", "Spreadsheet-Excel (XLS) -- File Only", "File", "Cross-Tab Spreadsheet will be sent to File"},
  };
  // The output type is shortened for the sentence: "Report-Columns" becomes "Report" and the long
  // Excel type "Spreadsheet", while "Browse" gives no word and leaves two spaces. The dots of
  // "File..." are dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    auto r = cars();
    r->set("RequestType", Value::text(c.requestType));
    r->set("OutputType", Value::text(c.outputType));
    r->set("SendTo", Value::text(c.sendTo));
    EXPECT_EQ(requestTypeCaption(*r), c.sentence);
  }

  auto r = cars();
  EXPECT_EQ(averageRunText(*r), "") << "no runs";
  EXPECT_EQ(lastRunText(*r), "");
  // The figure is shown as stored, 1.50 seconds; it is not divided by the run count of 4.
  r->set("RunTimes", Value::number(1.5));
  r->set("RunCount", Value::number(4));
  r->set("LastRunTime", Value::number(2.25));
  // Day number times the milliseconds of a day, plus 37,800,000 milliseconds, which is 10:30:00.
  r->set("LastRun", Value::dateTime(int64_t{rt::julianFromYmd(2004, 1, 5)} * rt::kMillisPerDay + 37800000));
  EXPECT_EQ(averageRunText(*r), "Avg time to run: 1.50 seconds (based on 4 runs)");
  EXPECT_EQ(lastRunText(*r), "Last run: 2.25 seconds (last run on 01/05/2004 10:30:00)");
  EXPECT_EQ(longDateText(Value::date(rt::julianFromYmd(2004, 1, 5))), "Monday January 5, 2004");
  EXPECT_EQ(longDateText(Value::date(rt::julianFromYmd(2026, 12, 26))), "Saturday December 26, 2026");
  // A zero date stands for no date and gives an empty text instead of a weekday.
  EXPECT_EQ(longDateText(Value::date(0)), "");

  logic.Requery(r);
  EXPECT_EQ(logic.runText, averageRunText(*r));
  EXPECT_EQ(logic.nameWidth, requestNameWidth());
  EXPECT_EQ(logic.user, "ANN");
}

TEST_F(RequestInfoTest, WhoMayRenameALockedRequest) {
  // Any one of the first five conditions allows the rename. Owners are compared without regard to
  // case, as "ann" against ANN shows. Being the report set's user does not help: with ANN there
  // and BOB logged on, the rename is refused.
  const struct Case {
    const char* name;
    const char* user;  // logged on
    bool administrator;
    bool isNew;
    bool locked;
    const char* typed;
    const char* setUser;  // the report set's user
    bool renamed;
  } cases[] = {
      {"an administrator", "BOB", true, false, true, "OTHER", "", true},
      {"a new request", "BOB", false, true, true, "OTHER", "", true},
      {"the present name", "BOB", false, false, true, "CARS", "", true},
      {"the owner logged on", "ann", false, false, true, "OTHER", "", true},
      {"an unlocked request", "BOB", false, false, false, "OTHER", "", true},
      {"another user's locked request", "BOB", false, false, true, "OTHER", "", false},
      {"the report set's user, who is not the owner", "BOB", false, false, true, "OTHER", "ANN", false},
  };
  // The name check is looked up by this function name; if it is not registered, the cases below
  // would mean nothing, so the test stops here.
  ASSERT_TRUE(rt::functions().find("VXVALNAM"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logOn(c.user, c.administrator);
    auto preference = std::make_shared<model::opreference>();
    preference->addProperty("User", Value::text(c.setUser));
    app->addProperty("Preference", Value::object(preference));
    shell::setSetting("ed_new", Value::logical(c.isNew), false);
    // An earlier case may have set the changed flag, which would make the check at the end of this
    // one pass wrongly.
    shell::setSetting("ed_change", Value::logical(false), false);
    auto r = cars([&](Row& row) { row.push_back({"rq_lockout", flag(c.locked)}); });
    logic.Requery(r);
    // Emptied after the load, so just the redraws of the rename are compared.
    redraws.clear();
    host->clearShown();
    // Leaving the box checks the name only after a key was typed, so this call must come first.
    logic.nameTyped();
    const std::string box = logic.leaveName(c.typed);
    EXPECT_EQ(name(*r), c.renamed ? c.typed : "CARS");
    EXPECT_FALSE(logic.lError);
    EXPECT_EQ(box, c.renamed ? c.typed : "CARS") << "a refused name is put back";
    // A message appears exactly when the rename is refused.
    EXPECT_EQ(host->shown().empty(), c.renamed);
    if (!c.renamed) {
      EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 1u);
    }
    // Typing the present name again is accepted but changes nothing, unless the request is new.
    const bool changed = c.renamed && (c.isNew || std::string(c.typed) != "CARS");
    EXPECT_EQ(shell::flagSetting("ed_change"), changed);
    // An accepted name also re-queries the pages, even when it equals the old one; a refused one
    // redraws the title alone.
    const std::vector<std::string> expected =
        c.renamed ? std::vector<std::string>{"title", "pages"} : std::vector<std::string>{"title"};
    EXPECT_EQ(redraws, expected);
  }
}

TEST_F(RequestInfoTest, ANameTheRulesRefuseKeepsItsTextAndTheError) {
  auto r = cars();
  logic.Requery(r);
  EXPECT_EQ(logic.leaveName("9LIVES"), "9LIVES") << "nothing checked before a key was typed";
  EXPECT_TRUE(host->shown().empty());
  logic.nameTyped();
  // The blank text is left in the box and raises no error. The typed state survives it, since the
  // next call is checked without another nameTyped.
  EXPECT_EQ(logic.leaveName("   "), "   ") << "a blank name is not checked";
  EXPECT_FALSE(logic.lError);
  // Unlike a name refused for the lock, a name against the rules stays in the box for mending, and
  // the request keeps CARS.
  EXPECT_EQ(logic.leaveName("9LIVES"), "9LIVES");
  EXPECT_TRUE(logic.lError);
  EXPECT_EQ(name(*r), "CARS");
  // The blank is replaced by an underscore, and the mended text is both returned to the box and
  // stored.
  EXPECT_EQ(logic.leaveName("NINE LIVES"), "NINE_LIVES");
  EXPECT_FALSE(logic.lError) << "a mended name clears the error";
  EXPECT_EQ(name(*r), "NINE_LIVES");
}

TEST_F(RequestInfoTest, TheViewList) {
  auto r = cars();
  logic.Requery(r);
  EXPECT_FALSE(logic.views.shown) << "no views";
  EXPECT_EQ(r->text("View"), "");

  // The array counts from 1, with its second size given as 0 for a plain list.
  app->aViews = rt::Array(2, 0);
  app->aViews.at(1) = Value::text("East");
  app->aViews.at(2) = Value::text("West");
  logic.Requery(r);
  EXPECT_TRUE(logic.views.shown);
  // "Complete" is put in front of the views, so East and West move to rows 1 and 2.
  EXPECT_EQ(logic.views.rows, (std::vector<std::string>{"Complete", "East", "West"}));
  EXPECT_EQ(logic.views.selected, 0);
  // Here a load does write: with views present and none stored, the first row goes into the
  // request.
  EXPECT_EQ(r->text("View"), "Complete") << "stored as if chosen";
  logic.chooseView("West");
  EXPECT_EQ(r->text("View"), "West");
  // A new view asks for a reload as well, which the other edits in these tests do not.
  EXPECT_EQ(redraws.back(), "title reload");
  logic.Requery(r);
  EXPECT_EQ(logic.views.selected, 2);
}

TEST_F(RequestInfoTest, TheCommentControls) {
  const struct Case {
    const char* requestType;
    const char* showComments;
    const char* align;
    bool print, enabled;
    int placement;
    CommentAlign shown;
  } cases[] = {
      {"Detail", "FOOTER", "Right", true, true, 1, CommentAlign::Right},
      {"Detail", "HEADER", "Center", true, true, 0, CommentAlign::Center},
      {"Detail", "", "Left", false, false, 0, CommentAlign::Left},
      {"Summary", "NONE", "Anything", false, false, 0, CommentAlign::Left},
  };
  // "NONE" and an empty setting both mean no printing, and an unknown alignment falls back to
  // Left. The placement row is 1 for FOOTER and 0 otherwise, enabled just while comments print.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.showComments) + " " + c.align);
    auto r = cars();
    r->set("ShowComments", Value::text(c.showComments));
    r->set("CommentsAlign", Value::text(c.align));
    const CommentControls shown = populateComments(*r);
    EXPECT_TRUE(shown.printEnabled);
    EXPECT_EQ(shown.print, c.print);
    EXPECT_EQ(shown.placementEnabled, c.enabled);
    EXPECT_EQ(shown.placement, c.placement);
    EXPECT_EQ(shown.align, c.shown);
  }
  // The type is stored in the row here, not set afterwards; for labels the print box itself is
  // disabled.
  auto labels = cars([](Row& row) { row.push_back({"rq_reqtype", text("Labels")}); });
  EXPECT_FALSE(populateComments(*labels).printEnabled);
}

TEST_F(RequestInfoTest, EachEditWritesAndRedraws) {
  auto r = cars();
  logic.Requery(r);
  logic.titleTyped("Cars by make");
  EXPECT_EQ(r->text("Description"), "Cars by make");
  EXPECT_EQ(logic.leaveTitle("Cars by make"), "Cars by make");
  logic.notesTyped("Every car");
  logic.leaveNotes("Every car");
  EXPECT_EQ(r->text("Notes"), "Every car");
  // Typing redraws the title and leaving the box re-queries the pages, once for the title and once
  // for the notes.
  EXPECT_EQ(redraws, (std::vector<std::string>{"title", "pages", "title", "pages"}));

  // Clearing the title: the request's title stays empty, the box shows the invitation.
  redraws.clear();
  logic.titleTyped("");
  // The invitation goes to the box alone. Its wording differs in one capital from the one Requery
  // shows, so the focus check below has to ignore case.
  EXPECT_EQ(logic.leaveTitle(""), "Describe This Request");
  EXPECT_EQ(r->text("Description"), "");
  EXPECT_EQ(redraws, std::vector<std::string>{"title"}) << "an empty box re-queries nothing";
  logic.Requery(r);
  EXPECT_EQ(logic.title, "Describe this Request");
  for (const char* shown : {"Describe this Request", "DESCRIBE THIS REQUEST", "Describe This Request"})
    EXPECT_TRUE(RequestInfoLogic::clearsOnFocus(shown)) << shown;
  // The whole text must match, so a real title that merely begins like the invitation is kept.
  EXPECT_FALSE(RequestInfoLogic::clearsOnFocus("Describe this request soon"));

  redraws.clear();
  logic.setPrint(true);
  // Ticking print picks the header first; the placement choice can then move the comments to the
  // footer.
  EXPECT_EQ(r->text("ShowComments"), "HEADER");
  EXPECT_TRUE(logic.comments.placementEnabled);
  logic.choosePlacement(1);
  EXPECT_EQ(r->text("ShowComments"), "FOOTER");
  logic.chooseAlign(CommentAlign::Center);
  EXPECT_EQ(r->text("CommentsAlign"), "Center");
  logic.setFirstPage(true);
  EXPECT_TRUE(r->flag("ShowCommentsOnFirstPage"));
  // Clearing print empties the setting that also holds the placement, so the footer choice is gone
  // with it.
  logic.setPrint(false);
  EXPECT_EQ(r->text("ShowComments"), "");
  EXPECT_FALSE(logic.comments.placementEnabled);
  // Five edits since the list was emptied, each re-querying the pages once.
  EXPECT_EQ(redraws, std::vector<std::string>(5, "pages"));
}

}  // namespace
}  // namespace workbench
