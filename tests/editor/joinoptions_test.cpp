// The Outer Join Options dialog: the tree walk, the stored settings, the flag rules and descriptions, OK
// and Cancel over the current request values, the driver over requests of the bundled sample data, and
// the window itself offscreen.

#include "editor/joinoptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QMetaObject>
#include <QTableWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../query/joinfixture.h"
#include "../ui/uitest.h"
#include "editor/joinoptionswindow.h"
#include "editor/joinsimage.h"
#include "editor/vxojopts.h"
#include "query/joinlines.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"


namespace editor {
namespace {

using query::testing::trim;
using rt::Value;

// One row of VXCJOINS.
struct Line {
  // The defaults describe an inner join at level 1 without a sibling order, so a test spells out
  // only what it is about. The long names may stay empty.
  std::string alias1, alias2;
  int level = 1;
  int sibling = 0;
  bool left = false, right = false;
  std::string long1 = {}, long2 = {};
};

// Gives each test the request values the dialog reads, one-element join arrays and a frame for the
// dialog's own working values. Tests then fill the cursor with joins() and drive JoinOptionsLogic
// directly, without a window.
class JoinOptionsTest : public ::testing::Test, public query::testing::JoinTest {
 protected:
  JoinOptionsTest() {
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{
             {"rq_name", Value::text("Weekly sales  ")},
             {"rq_desc", Value::text("Sales by week ")},
             {"rq_modjoin", Value::logical(false)},
             {"rq_advsql", Value::logical(false)},
             {"rq_forcepl", Value::logical(false)},
             {"rq_jnstyle", Value::number(1)},
             {"rq_reqmgr", Value::logical(false)},
             {"pf_advsql", Value::logical(true)},
             {"pf_forcepl", Value::logical(true)},
             {"pf_jnstyle", Value::number(2)},
             {"ed_change", Value::logical(false)},
             {"ed_optbtn", Value::text("")},
             {"rq_optbtn", Value::text("")},
             {"join_count", Value::number(0)},
         })
      set(name, v);
    // Each array is declared public and given one element, so code that reads or redimensions it
    // finds it there even when no join has been stored.
    for (const char* a : {"join_level", "join_tlevel", "join_a1", "join_a2", "join_akey1", "join_akey2",
                          "join_f1", "join_f2", "join_a1oj", "join_a2oj", "join_opernd", "join_concat",
                          "join_cond", "join_where", "join_sibord", "join_master"})
      t->names().declarePublic(a), t->names().dimension(a, 1);
    // The frame is pushed before the working values are declared so that they belong to it. As a
    // member, the frame is released before the base class that owns the names it was pushed on.
    dialog.emplace(t->names().pushFrame());
    JoinOptionsLogic::declareWorkingValues();
  }

  void set(const char* name, Value v) {
    // An unknown name becomes public first; a known one is simply overwritten, wherever it was
    // declared.
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  Value get(const char* name) { return t->names().value(name); }
  void array(const char* name, const std::vector<Value>& values) {
    // An empty list still leaves an array of one element, so an array's size alone does not tell
    // how many entries it holds; the count variable does. Elements are numbered from 1, hence the
    // shift.
    rt::Array& a = t->names().dimension(name, values.empty() ? 1 : values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  std::vector<std::string> texts(const char* name) {
    std::vector<std::string> out;
    for (const Value& v : t->names().array(name).items()) out.push_back(trim(v));
    return out;
  }

  // VXCJOINS with these rows, as the driver makes it before a walk.
  rt::WorkArea& joins(const std::vector<Line>& lines) {
    // The steps depend on each other: the tags are defined on the cursor before the rows go in,
    // the names are filled from the finished rows, and only then is the tree order selected and
    // the first row made current.
    rt::WorkArea& j = query::vxcjoins();
    defineJoinTags(j, false);
    for (const Line& l : lines) {
      j.appendBlank();
      j.replace("alias1", Value::text(l.alias1));
      j.replace("alias2", Value::text(l.alias2));
      j.replace("joinlevel", Value::number(l.level));
      j.replace("siblingord", Value::number(l.sibling));
      j.replace("leftjoin", Value::logical(l.left));
      j.replace("rightjoin", Value::logical(l.right));
      // Key, file and condition are derived from the aliases, so a test can tell from the
      // condition whether a row still belongs to its pair: A and B give "A.ID = B.ID".
      j.replace("alias1key", Value::memo(l.alias1 + ".ID"));
      j.replace("alias1file", Value::memo(l.alias1 + ".DBF  "));
      j.replace("join_cond", Value::memo(l.alias1 + ".ID = " + l.alias2 + ".ID "));
      j.replace("alias1long", Value::text(l.long1));
      j.replace("alias2long", Value::text(l.long2));
    }
    JoinOptionsLogic::fillNames(j);
    rt::setOrder(j, "treelevel");
    j.goTop();
    return j;
  }

  // "alias1-alias2 treelevel" of every row in the active order.
  std::vector<std::string> order() {
    // Reads in whichever order is active and leaves the cursor at its end, so a caller that needs
    // a current row must move to one afterwards.
    std::vector<std::string> out;
    rt::WorkArea& j = rt::session().byAlias("VXCJOINS");
    for (j.goTop(); !j.eof(); j.skip())
      out.push_back(trim(j.get("alias1")) + "-" + trim(j.get("alias2")) + " " +
                    std::to_string(static_cast<int>(j.get("treelevel").asNumber())));
    return out;
  }
  // "alias1-alias2 flags" of every row, L and R for the two flags.
  std::vector<std::string> flags() {
    std::vector<std::string> out;
    rt::WorkArea& j = rt::session().byAlias("VXCJOINS");
    for (j.goTop(); !j.eof(); j.skip())
      out.push_back(trim(j.get("alias1")) + "-" + trim(j.get("alias2")) + " " +
                    (j.get("leftjoin").asLogical() ? "L" : "") + (j.get("rightjoin").asLogical() ? "R" : ""));
    return out;
  }
  // The stored join list as "a1-a2 tlevel".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    const std::vector<std::string> a1 = texts("join_a1"), a2 = texts("join_a2");
    const auto& levels = t->names().array("join_tlevel").items();
    // The loop is bounded by join_count and not by the array size, because an unused array still
    // has one element.
    for (size_t i = 0; i < static_cast<size_t>(get("join_count").asNumber()); ++i)
      out.push_back(a1[i] + "-" + a2[i] + " " + std::to_string(static_cast<int>(levels[i].asNumber())));
    return out;
  }

  std::optional<rt::Names::Frame> dialog;  // the dialog's working values
};

TEST_F(JoinOptionsTest, TreeWalkOrdersDepthFirstAndWritesEveryJoinOnce) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> order;  // treelevel order afterwards
  };
  // In the second case the walk follows A-B to B-C and then C-B, where the ring stops because A-B
  // and B-C are already written. X-Y and W-Z, which the walk can't reach, come after it. In the
  // third case levels compared as text would put 10 before 2, and P-Q would wrongly start the
  // walk. In the last case D is reached through B and through C, but D-E is written once, under
  // the first path.
  const Case cases[] = {
      {"joins hang from the lowest level",
       {{"A", "B", 1}, {"A", "D", 1}, {"B", "C", 2}, {"C", "E", 3}},
       {"A-B 1", "B-C 2", "C-E 3", "A-D 4"}},
      {"an unreachable join and a ring each come once",
       {{"A", "B", 1}, {"X", "Y", 2}, {"B", "C", 2}, {"C", "B", 3}, {"W", "Z", 3}},
       {"A-B 1", "B-C 2", "C-B 3", "X-Y 4", "W-Z 5"}},
      {"level 10 sorts after level 2",
       {{"P", "Q", 10}, {"A", "B", 2}, {"Q", "R", 11}},
       {"A-B 1", "P-Q 2", "Q-R 3"}},
      {"a table reached along two paths",
       {{"A", "B"}, {"A", "C"}, {"B", "D", 2}, {"C", "D", 2}, {"D", "E", 3}},
       {"A-B 1", "B-D 2", "D-E 3", "A-C 4", "C-D 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::WorkArea& j = joins(c.lines);
    JoinOptionsLogic logic;
    logic.setup_grid();
    EXPECT_EQ(order(), c.order);
    // The walk rewrites the rows, so the active tag is checked as well: the list must still read
    // in tree order.
    EXPECT_EQ(j.order().name(), "TREELEVEL");
    for (j.goTop(); !j.eof(); j.skip())
      EXPECT_EQ(trim(j.get("join_cond")), trim(j.get("alias1")) + ".ID = " + trim(j.get("alias2")) + ".ID")
          << "rows are copied whole";
  }
}

TEST_F(JoinOptionsTest, LaterWalksOrderSiblingsBySiblingOrder) {
  // The first walk keeps the builder's order of joins of one table; a walk after it (Restore Defaults)
  // follows the sibling order, two digits wide so that 10 follows 2.
  joins({{"A", "C", 1, 10}, {"A", "B", 1, 2}});
  // The two joins of A have sibling orders 10 and 2, and the row with 10 was added first. The
  // first walk therefore gives C before B, and the second gives B (02) before C (10).
  JoinOptionsLogic logic;
  logic.setup_grid();
  EXPECT_EQ(order(), (std::vector<std::string>{"A-C 1", "A-B 2"}));
  logic.setup_grid();
  EXPECT_EQ(order(), (std::vector<std::string>{"A-B 1", "A-C 2"}));
}

TEST_F(JoinOptionsTest, StoredSettingsComeBackOnlyFromListsOfEqualLength) {
  // Only SALES-CARS and CARS-MODELS are in both the cursor and the store. SALES-BUYERS is missing
  // from the store, and the stored pair GONE-AWAY has no row.
  const std::vector<Line> lines = {{"SALES", "CARS"}, {"SALES", "BUYERS", 1, 0, true}, {"CARS", "MODELS", 2}};
  auto store = [&](size_t outerJoins) {
    set("rq_modjoin", Value::logical(true));
    set("join_count", Value::number(3));
    array("join_a1", {Value::text("CARS"), Value::text("SALES"), Value::text("GONE")});
    array("join_a2", {Value::text("MODELS"), Value::text("CARS"), Value::text("AWAY")});
    std::vector<Value> oj = {Value::logical(true), Value::logical(false), Value::logical(true)};
    // Shortens just one of the lists, so that join_count and the others still say three.
    oj.resize(outerJoins);
    array("join_a1oj", oj);
    array("join_a2oj", {Value::logical(true), Value::logical(true), Value::logical(false)});
    array("join_tlevel", {Value::number(2), Value::number(1), Value::number(3)});
    array("join_level", {Value::number(7), Value::number(1), Value::number(1)});
    array("join_sibord", {Value::number(4), Value::number(5), Value::number(6)});
    array("join_concat", {Value::text("AND"), Value::text("OR"), Value::text("")});
    array("join_opernd", {Value::text("="), Value::text(">="), Value::text("")});
  };

  store(3);
  joins(lines);
  JoinOptionsLogic logic;
  // With rq_modjoin set, Init applies the store instead of walking. CARS-MODELS takes true and
  // true from the first elements and becomes LR, and SALES-CARS takes false and true and becomes
  // R.
  logic.Init();
  EXPECT_EQ(rt::session().byAlias("VXCJOINS").order().name(), "JOIN")
      << "no walk: the list shows the join order";
  EXPECT_EQ(flags(), (std::vector<std::string>{"CARS-MODELS LR", "SALES-BUYERS L", "SALES-CARS R"}))
      << "the join the store lacks keeps the relationship's flags";
  rt::WorkArea& j = rt::session().byAlias("VXCJOINS");
  rt::setOrder(j, "treelevel");
  // The tree levels come from join_tlevel. SALES-BUYERS has no stored level and stays at 0, so it
  // sorts first.
  EXPECT_EQ(order(), (std::vector<std::string>{"SALES-BUYERS 0", "SALES-CARS 1", "CARS-MODELS 2"}));
  // The join tag's key is the two aliases one after the other, each padded to 48 characters; an
  // unpadded key would not line up with the second alias.
  ASSERT_TRUE(rt::seek(j, Value::text(query::pad48("CARS") + query::pad48("MODELS")), "join"));
  EXPECT_EQ(j.get("joinlevel").asNumber(), 7);
  EXPECT_EQ(j.get("siblingord").asNumber(), 4);
  EXPECT_EQ(trim(j.get("joinconcat")), "AND");
  EXPECT_EQ(trim(j.get("joinoprnd")), "=");

  // The same values with one list cut to two elements. The flags return to those of the
  // relationships, which shows that the store is taken whole or not at all.
  store(2);
  joins(lines);
  JoinOptionsLogic other;
  other.Init();
  EXPECT_EQ(flags(), (std::vector<std::string>{"CARS-MODELS ", "SALES-BUYERS L", "SALES-CARS "}))
      << "lists of unequal length are not applied";
}

TEST_F(JoinOptionsTest, FlagsFollowTheBoxesAndTheDialect) {
  struct Case {
    const char* dialect;
    bool leftFirst;     // tick the left box, then the right one
    std::string after;  // the row's flags
    bool refused;
  };
  // On ORACLE and SYBASE ASE a second tick would make a full join, so it is refused with a
  // message. The row ends as a right join whichever box came first. Native and SQL SERVER accept
  // both ticks and keep LR.
  const Case cases[] = {
      {"ORACLE", true, "R", true},        {"SYBASE ASE", true, "R", true}, {"Native", true, "LR", false},
      {"SQL SERVER", false, "LR", false}, {"ORACLE", false, "R", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialect) + (c.leftFirst ? " left first" : " right first"));
    // Messages left by the case before would spoil the count below.
    host->clearShown();
    set("pf_rmdtype", Value::text(c.dialect));
    joins({{"SALES", "CARS", 1, 0, false, false, "Sales", "Cars"}});
    JoinOptionsLogic logic;
    logic.Init();
    if (c.leftFirst) {
      logic.leftjoinclick(true);
      logic.rightjoinclick(true);
    } else {
      logic.rightjoinclick(true);
      logic.leftjoinclick(true);
    }
    EXPECT_EQ(flags().front(), "SALES-CARS " + c.after);
    EXPECT_EQ(messages().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_NE(messages().front().find("Full Join not supported"), std::string::npos);
    }
    // A refused tick still counts as a change, since the first tick went through; that is also why
    // the reset button becomes available.
    EXPECT_TRUE(get("lljoinchg").asLogical());
    EXPECT_TRUE(logic.resetEnabled());
  }
}

TEST_F(JoinOptionsTest, DescriptionsOfTheFourKinds) {
  struct Case {
    const char* kind;
    std::string description;
  };
  const Case cases[] = {
      {"LEFT", "All Sales (even those with no matching Cars data)"},
      {"RIGHT", "All Cars (even those with no matching Sales data)"},
      {"FULL", "All Sales and all Cars"},
      {"INNER", "Sales with matching Cars data"},
  };
  // The long names of the first row carry trailing blanks, which must not show up in the
  // sentences. The second row has no long names and is described by its aliases.
  joins({{"SALES", "CARS", 1, 0, false, false, "Sales  ", "Cars  "}, {"SALES", "BUYERS"}});
  JoinOptionsLogic logic;
  logic.Init();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // One call from the picture has to reach three places: the explanation, the picture's own kind
    // and the description of the current row.
    logic.pictureChanged(c.kind);
    EXPECT_EQ(logic.explanation(), c.description);
    EXPECT_EQ(logic.picture().kind, c.kind);
    EXPECT_EQ(logic.rows().front().description, c.description);
  }
  EXPECT_EQ(logic.rows().back().description, "SALES with matching BUYERS data") << "every row is described";
  // The request's name and description are stored with trailing blanks; the caption trims both
  // before joining them with a dash.
  EXPECT_EQ(logic.caption(), "Include these items in Request Weekly sales - Sales by week");
}

TEST_F(JoinOptionsTest, ViewRelationshipDiagramFollowsTheDialect) {
  struct Case {
    const char* dialect;
    bool advsql, enabled;
  };
  // ORACLE and SYBASE ASE offer the diagram without JOIN clauses. The Native and SQL SERVER 2019
  // rows show it disabled without them, and the Native and MS ACCESS rows show it enabled with
  // them.
  const Case cases[] = {{"Native", false, false},  {"Native", true, true},  {"SQL SERVER 2019", false, false},
                        {"MS ACCESS", true, true}, {"ORACLE", false, true}, {"SYBASE ASE", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialect) + (c.advsql ? " with JOIN clauses" : ""));
    set("pf_rmdtype", Value::text(c.dialect));
    joins({{"SALES", "CARS"}});
    // Assigned after the fixture declared the working values and before Init, which is when the
    // button's state is worked out.
    t->names().assign("lladvsql", Value::logical(c.advsql));
    JoinOptionsLogic logic;
    logic.Init();
    EXPECT_EQ(logic.viewTreeEnabled(), c.enabled);
    EXPECT_FALSE(logic.resetEnabled());
  }
}

// The window handed to the driver: runs a step on its logic as a person would, then closes.
using Step = std::function<void(JoinOptionsLogic&)>;
// Stands in for the real window in the driver tests. It shares the logic object with its maker, so
// what the step does can still be read from the logic after the form returns.
class StepForm : public shell::ShellForm {
 public:
  StepForm(std::shared_ptr<JoinOptionsLogic> logic, Step step)
      : logic_(std::move(logic)), step_(std::move(step)) {}
  // Init runs first, as the real opening would need. A step that calls neither ok() nor cancel()
  // just returns, which the driver sees as the close box.
  void showModal() override {
    logic_->Init();
    step_(*logic_);
  }

 private:
  std::shared_ptr<JoinOptionsLogic> logic_;
  Step step_;
};

// Requests of the bundled sample data.
class JoinDriverTest : public JoinOptionsTest {
 protected:
  // Opens the bundled items and relationships, then empties the filter, sort and calculation
  // lists, so that only the columns a test names bring tables into the request.
  JoinDriverTest() {
    bundled("VXRDITMF", "Rpt_Ditem", "rdi_name");
    bundledRelationships();
    request({});
    for (const char* family : {"flt_key", "flt_opr", "flt_vop", "flt_val", "flt_agop", "srt_key", "srt_agop",
                               "cal_key", "cal_cagop"})
      array(family, {});
    for (const char* count : {"flt_cnt", "srt_cnt", "cal_cnt"}) set(count, Value::number(0));
    form([](JoinOptionsLogic&) {});
  }
  // The class registry still holds a factory that captured this fixture, so the real window's
  // factory is put back before the fixture goes away.
  ~JoinDriverTest() override {
    shell::classes().add("vxojopts", "vxforms", ui::dialogFactory<windows::vxojopts, JoinOptionsLogic>());
  }

  // Keys and operators must be lists of equal length; each key gets a blank operator, and fld_cnt
  // is set to match.
  void columns(const std::vector<std::string>& keys) {
    std::vector<Value> k, ops;
    for (const std::string& key : keys) k.push_back(Value::text(key)), ops.push_back(Value::text(""));
    array("fld_key", k);
    array("fld_agop", ops);
    set("fld_cnt", Value::number(static_cast<double>(keys.size())));
  }
  // Installs the step as the form that the driver will make, and starts the count again. The
  // factory keeps its own copy of the step but refers to the fixture for the count.
  void form(Step step) {
    formsMade = 0;
    shell::classes().add("vxojopts", "vxforms", [this, step](shell::ObjectArgs& args) -> rt::ObjectRef {
      ++formsMade;
      return std::make_shared<StepForm>(shell::formLogic<JoinOptionsLogic>(args), step);
    });
  }
  bool joinsOpen() { return rt::session().find("VXCJOINS") != nullptr; }
  // The bundled relationship table in place of another one.
  void bundledAgain() {
    // A relationship table opened by an earlier case is closed first, so that its alias is free
    // for the bundled one.
    if (rt::WorkArea* open = rt::session().find("Rpt_Join")) rt::session().close(open->number());
    rt::UseOptions o;
    o.alias = "Rpt_Join";
    o.area = 0;
    // The selected work area is remembered and selected again, so replacing the table does not
    // change what the next call finds current.
    const int former = rt::session().selected();
    rt::setOrder(rt::session().use(dir.file("VXRDJOIF.DBF"), o), "join");
    rt::session().select(former);
  }

  int formsMade = 0;
};

TEST_F(JoinDriverTest, BuildersDecideWhetherTheWindowOpens) {
  struct Case {
    const char* what;
    std::vector<std::string> columns;
    bool oneRelationship;  // a relationship table that knows only SALES-CARS
    bool result;
    int forms;
    const char* message;  // a part of the one message shown; empty for none
  };
  // The first three cases end before a form is made: a missing item and an incomplete join give
  // false, while a single table gives true because there is nothing to join. With two tables or
  // more the form is made once and no message appears.
  const Case cases[] = {
      {"a data item that is missing",
       {"Sale Amount", "No Such Item"},
       false,
       false,
       0,
       "Can't find the data item"},
      {"no complete join",
       {"Sale Amount", "Buyer City"},
       true,
       false,
       0,
       "no relationships that use the BUYERS table"},
      {"one table", {"Sale Amount"}, false, true, 0, "Only one table in Request"},
      {"two tables", {"Sale Amount", "Buyer City"}, false, true, 1, ""},
      {"three tables", {"Sale Amount", "Buyer City", "Model"}, false, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    if (c.oneRelationship)
      relationships({{"SALES", "CARS"}});
    else
      bundledAgain();
    columns(c.columns);
    set("rq_reqmgr", Value::logical(true));
    set("ed_optbtn", Value::text(""));
    // Installing the form again sets the count to zero. The form does nothing, so for the cases
    // that open it the driver sees a close box.
    form([](JoinOptionsLogic&) {});
    EXPECT_EQ(vxojopts(), c.result);
    EXPECT_EQ(formsMade, c.forms);
    EXPECT_FALSE(joinsOpen()) << "the cursor is closed on every way out";
    // Asserted, not just expected, because front() is read below.
    ASSERT_EQ(messages().size(), *c.message ? 1u : 0u) << ::testing::PrintToString(messages());
    if (*c.message) {
      EXPECT_NE(messages().front().find(c.message), std::string::npos) << messages().front();
    }
    // The request manager flag is on for every case, yet REQMGR is expected only where the result
    // is true and no form was made.
    EXPECT_EQ(trim(get("ed_optbtn")), c.result && c.forms == 0 ? "REQMGR" : "")
        << "only the one-table path hands back to the manager (the form's buttons do otherwise)";
    EXPECT_EQ(get("join_count").asNumber(), 0) << "nothing is written";
  }
}

TEST_F(JoinDriverTest, OpeningOrdersTheTreeAndSelectsTheCursor) {
  columns({"Sale Amount", "Buyer City", "Model"});
  std::vector<std::string> rows, selected;
  // The step runs while the driver has the cursor open, so the rows and the selected table are
  // read there; the cursor is closed when vxojopts returns.
  form([&](JoinOptionsLogic& logic) {
    for (const JoinListRow& r : logic.rows()) rows.push_back(r.first + "-" + r.second + " " + r.description);
    selected.push_back(rt::session().current().alias());
  });
  EXPECT_TRUE(vxojopts());
  // The first walk keeps the builder's order of the joins of SALES.
  EXPECT_EQ(rows, (std::vector<std::string>{"Sales-Buyers Sales with matching Buyers data",
                                            "Sales-Cars Sales with matching Cars data",
                                            "Cars-Models Cars with matching Models data"}));
  EXPECT_EQ(selected, std::vector<std::string>{"VXCJOINS"}) << "the join tree reads the selected table";
}

// The cases differ in two things: whether the joins were already modified, which decides if
// opening walks the tree, and what the person does. Each one checks the stored list, the change
// flags and the options taken from the preferences.
TEST_F(JoinDriverTest, OkAndCancelOverTheCurrentRequestValues) {
  // The builder adds SALES-BUYERS, CARS-MODELS, SALES-CARS; the sibling order puts SALES-CARS first.
  const std::vector<std::string> firstWalk = {"SALES-BUYERS 1", "SALES-CARS 2", "CARS-MODELS 3"};
  const std::vector<std::string> laterWalk = {"SALES-CARS 1", "CARS-MODELS 2", "SALES-BUYERS 3"};
  // The levels are those of a first walk, but the rows are stored by join level and sibling order:
  // SALES-CARS keeps tree level 2 and is still written before SALES-BUYERS with 1.
  const std::vector<std::string> byLevel = {"SALES-CARS 2", "SALES-BUYERS 1", "CARS-MODELS 3"};
  struct Case {
    const char* what;
    bool modjoin;
    Step step;
    std::vector<std::string> stored;  // empty: nothing written
    bool modjoinAfter, edChange, preferenceOptions;
    const char* answer;
  };
  const Case cases[] = {
      {"Restore Defaults then OK", true,
       [](JoinOptionsLogic& l) {
         l.restorejoindefault();
         l.ok();
       },
       byLevel, false, true, true, "OK"},  // no walk at opening: Restore Defaults walks first
      {"Restore Defaults, a click and OK", false,
       [](JoinOptionsLogic& l) {
         // Opening has already walked once here, so Restore Defaults is the second walk and
         // follows the sibling order. The click afterwards marks the joins as modified again,
         // which is why rq_modjoin ends true, unlike in the case above.
         l.restorejoindefault();
         l.describe(2);
         l.leftjoinclick(true);
         l.ok();
       },
       laterWalk, true, true, true, "OK"},
      {"OK without a change", false, [](JoinOptionsLogic& l) { l.ok(); }, firstWalk, false, false, false,
       "OK"},
      {"OK without a change on modified joins",
       true,
       [](JoinOptionsLogic& l) { l.ok(); },
       {"SALES-BUYERS 0", "CARS-MODELS 0", "SALES-CARS 0"},
       true,
       true,
       false,
       "OK"},
      {"Cancel after a click",
       false,
       [](JoinOptionsLogic& l) {
         l.leftjoinclick(true);
         l.cancel();
       },
       {},
       false,
       false,
       false,
       "CANCEL"},
      {"Cancel on modified joins",
       true,
       [](JoinOptionsLogic& l) { l.cancel(); },
       {},
       true,
       false,
       false,
       "CANCEL"},
      {"the close box after Restore Defaults",
       false,
       [](JoinOptionsLogic& l) { l.restorejoindefault(); },
       {},
       false,
       false,
       false,
       "CANCEL"},
  };
  columns({"Sale Amount", "Buyer City", "Model"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("rq_modjoin", Value::logical(c.modjoin));
    set("rq_advsql", Value::logical(false));
    set("rq_forcepl", Value::logical(false));
    set("rq_jnstyle", Value::number(1));
    set("ed_change", Value::logical(false));
    set("join_count", Value::number(0));
    // KEPT marks the old content: if a cancelled dialog wrote anything, this entry would be gone.
    array("join_a1", {Value::text("KEPT")});
    array("join_a1oj", {Value::logical(false)});
    form(c.step);
    std::string answer;
    // The routine returns true after Cancel as well; only the answer string tells the two apart.
    EXPECT_TRUE(vxojopts({}, &answer));
    EXPECT_EQ(answer, c.answer);
    if (c.stored.empty()) {
      EXPECT_EQ(get("join_count").asNumber(), 0);
      EXPECT_EQ(texts("join_a1"), std::vector<std::string>{"KEPT"});
    } else {
      // For modified joins that were left alone, the stored tree levels are 0, since neither
      // opening nor OK walked the tree.
      EXPECT_EQ(stored(), c.stored);
      EXPECT_EQ(texts("join_f1").front(), "SALES.DBF") << "file names are trimmed";
    }
    EXPECT_EQ(get("rq_modjoin").asLogical(), c.modjoinAfter);
    EXPECT_EQ(get("ed_change").asLogical(), c.edChange);
    // Restore Defaults followed by OK copies the three preferences: both flags go from false to
    // true, and the join style goes from 1 to 2. Restore Defaults followed by the close box leaves
    // them as they were.
    EXPECT_EQ(get("rq_advsql").asLogical(), c.preferenceOptions);
    EXPECT_EQ(get("rq_forcepl").asLogical(), c.preferenceOptions);
    EXPECT_EQ(get("rq_jnstyle").asNumber(), c.preferenceOptions ? 2 : 1);
    EXPECT_FALSE(joinsOpen());
  }
}

TEST_F(JoinDriverTest, RestoreDefaultsWithoutACompleteJoinKeepsTheRows) {
  columns({"Sale Amount", "Buyer City"});
  std::vector<std::string> before, after;
  // Starts as true so that the check below fails if the step never ran.
  bool restored = true;
  form([&](JoinOptionsLogic& l) {
    // The left tick makes the row differ from its default, so an unchanged list shows that the
    // failed restore kept the person's own setting too.
    l.leftjoinclick(true);
    before = flags();
    relationships({{"SALES", "CARS"}});  // BUYERS can no longer be joined
    restored = l.restorejoindefault();
    after = flags();
  });
  EXPECT_TRUE(vxojopts());
  EXPECT_FALSE(restored);
  EXPECT_EQ(before, (std::vector<std::string>{"SALES-BUYERS L"}));
  EXPECT_EQ(after, before);
  EXPECT_EQ(messages().size(), 1u) << "the builder's message";
}

TEST_F(JoinDriverTest, TheRegisteredRoutineAnswersByReference) {
  columns({"Sale Amount", "Buyer City"});
  form([](JoinOptionsLogic& l) { l.ok(); });
  set("answer", Value::text(""));
  const rt::FunctionInfo* f = rt::functions().find("VXOJOPTS");
  ASSERT_NE(f, nullptr);
  // The first argument keeps its default. The second carries both a value and the name of a
  // variable, and the answer is written back to that variable while the function itself returns
  // the logical result.
  std::vector<rt::CallArg> args(2);
  args[1].value = Value::text("");
  args[1].refName = "answer";
  EXPECT_TRUE(f->fn(args).asLogical());
  EXPECT_EQ(trim(get("answer")), "OK");
}

TEST_F(JoinDriverTest, TheWindowOnASampleRequest) {
  ui::testing::offscreenApp();
  // The installation's pictures in the working folder, as in an installation.
  std::filesystem::create_directory_symlink(KV_BINARY_DIR "/install/BMPS", dir.file("BMPS"));
  // Restores the working folder when the test body ends, which is before the fixture and its
  // temporary folder are destroyed.
  struct InFolder {
    std::filesystem::path before = std::filesystem::current_path();
    explicit InFolder(const std::string& to) { std::filesystem::current_path(to); }
    ~InFolder() { std::filesystem::current_path(before); }
  } here(dir.path());
  set("pf_rmdtype", Value::text("ORACLE"));
  columns({"Sale Amount", "Buyer City", "Model"});
  std::vector<std::string> seen;
  // The whole session with the window takes place inside the factory. It then returns null, so the
  // driver has no form left to show, and the OK click has already stored the result in the shared
  // logic.
  shell::classes().add("vxojopts", "vxforms", [&](shell::ObjectArgs& args) -> rt::ObjectRef {
    windows::vxojopts w(shell::formLogic<JoinOptionsLogic>(args), args);
    QTableWidget& grid = *w.grdJoins;
    EXPECT_EQ(w.windowTitle().toStdString(), "Include these items in Request Weekly sales - Sales by week");
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.rowCount(), 3);
    for (int c = 0; c < 5; ++c) {
      // Only the two box columns may be ticked; the names and the description must not offer a
      // check box.
      const bool box = c == windows::vxojopts::LeftBox || c == windows::vxojopts::RightBox;
      EXPECT_EQ(grid.item(0, c)->flags().testFlag(Qt::ItemIsUserCheckable), box) << "column " << c;
    }
    EXPECT_EQ(grid.item(0, windows::vxojopts::FirstName)->text().toStdString(), "Sales");
    EXPECT_EQ(grid.item(0, windows::vxojopts::SecondName)->text().toStdString(), "Buyers");
    EXPECT_TRUE(grid.item(0, 0)->isSelected()) << "the described row is highlighted";
    EXPECT_FALSE(w.cmdReset->isEnabled());
    EXPECT_TRUE(w.cmdViewTree->isEnabled());
    EXPECT_TRUE(w.cmdOK->isDefault());
    EXPECT_TRUE(w.cmdCancel->cancel);
    for (ui::vxcmdbtn* b : {w.cmdReset, w.cmdViewTree, w.cmdOK, w.cmdCancel, w.cmdHelp})
      EXPECT_NE(b->text().indexOf('&'), -1) << b->text().toStdString() << " has an access key";
    // The live design's join picture, made by its name.
    auto* picture = qobject_cast<joinsimage*>(w.JoinsImage);
    // An ASSERT can't be used here because it returns nothing and this lambda returns an object,
    // so the null check follows by hand.
    EXPECT_NE(picture, nullptr);
    if (!picture) return nullptr;
    EXPECT_EQ(picture->Alias1->text().toStdString(), "Sales");
    EXPECT_FALSE(picture->Image->pixmap().isNull()) << "the diagram";
    EXPECT_EQ(picture->JoinType.toStdString(), "INNER");

    // Space ticks the focused box; on this back end the second tick is refused and the row stays RIGHT.
    grid.setCurrentCell(0, windows::vxojopts::RightBox);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&grid, &space);
    EXPECT_EQ(grid.item(0, windows::vxojopts::RightBox)->checkState(), Qt::Checked);
    // Changing the item directly goes the same way as a click by the user: the logic refuses the
    // full join and the grid has to take the tick back, leaving Unchecked.
    grid.item(0, windows::vxojopts::LeftBox)->setCheckState(Qt::Checked);
    EXPECT_EQ(messages().size(), 1u) << "Full Join not supported";
    EXPECT_EQ(grid.item(0, windows::vxojopts::LeftBox)->checkState(), Qt::Unchecked);
    EXPECT_EQ(picture->JoinType.toStdString(), "RIGHT");
    // The first row joins Sales to Buyers, so as a right join it keeps the Buyers.
    EXPECT_EQ(w.edtJoinDesc->toPlainText().toStdString(),
              "All Buyers (even those with no matching Sales data)");
    EXPECT_TRUE(w.cmdReset->isEnabled());

    // Down describes the next row; the picture's boxes change it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&grid, &down);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(picture->Alias2->text().toStdString(), "Cars");
    EXPECT_EQ(picture->JoinType.toStdString(), "INNER");
    // The change now starts in the picture and must reach the grid's box and description in row 1,
    // the opposite direction from the space key above.
    picture->LeftJoin->click();
    EXPECT_EQ(picture->JoinType.toStdString(), "LEFT");
    EXPECT_EQ(grid.item(1, windows::vxojopts::LeftBox)->checkState(), Qt::Checked);
    EXPECT_EQ(grid.item(1, windows::vxojopts::Description)->text().toStdString(),
              "All Sales (even those with no matching Cars data)");
    ui::testing::shoot(w, "outer-join-options");
    seen.push_back("shown");
    w.cmdOK->click();
    return nullptr;
  });
  std::string answer;
  EXPECT_TRUE(vxojopts({}, &answer));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(answer, "OK");
  // The stored order is that of the first walk. The right tick on the first row and the left tick
  // on the second give the two flag lists below: left is false, true, false and right is true,
  // false, false.
  EXPECT_EQ(texts("join_a2"), (std::vector<std::string>{"BUYERS", "CARS", "MODELS"}));
  std::vector<bool> left, right;
  for (const Value& v : t->names().array("join_a1oj").items()) left.push_back(v.asLogical());
  for (const Value& v : t->names().array("join_a2oj").items()) right.push_back(v.asLogical());
  EXPECT_EQ(left, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(right, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(get("rq_modjoin").asLogical());
  EXPECT_TRUE(get("ed_change").asLogical());
}

TEST_F(JoinOptionsTest, RepositionStaysInsideTheMainWindow) {
  using R = JoinOptionsLogic::Rect;
  const R main{0, 0, 1000, 800};
  struct Case {
    R button;
    std::pair<int, int> place;
  };
  // The form is 400 by 300 and goes below the button: 100 + 24 gives 124. From 900 it would reach
  // 1300, past the width of 1000, so it moves to 1000 - 10 - 400 = 590. From 724 it would reach
  // 1024, past 800, so it moves up to 800 - 25 - 300 = 475. The last case needs both moves.
  const Case cases[] = {
      {{100, 100, 80, 24}, {100, 124}},              // room below the button
      {{900, 100, 80, 24}, {1000 - 10 - 400, 124}},  // moved left
      {{100, 700, 80, 24}, {100, 800 - 25 - 300}},   // moved up
      {{950, 780, 80, 24}, {1000 - 10 - 400, 800 - 25 - 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinOptionsLogic::reposition(c.button, main, 400, 300), c.place);
}

}  // namespace
}  // namespace editor

