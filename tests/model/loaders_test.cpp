// The application object's loaders, its view list and the filter operators of each data type.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/codes.h"
#include "model/syscollections.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// Builds one row for the _VXITEMS table. Field name and expression are the same in each row
// because these tests only look at sorting, flags, filter and views.
Row item(const char* name, const char* prefix, bool axis, bool calc, const char* filter = "",
         const char* views = "") {
  return {{"rdi_name", text(name)},    {"rdi_srtprf", text(prefix)}, {"rdi_xtaxis", flag(axis)},
          {"rdi_xtcalc", flag(calc)},  {"rdi_filter", text(filter)}, {"rdi_views", text(views)},
          {"rdi_fldnam", text("f")},   {"rdi_rptexp", text("x")}};
}

// Reads one column as plain strings, from a two-dimensional array or a simple list. A cell that is
// not text becomes "?", so a wrong type shows up as a failed comparison.
std::vector<std::string> names(const rt::Array& a, size_t col) {
  std::vector<std::string> out;
  // Array rows count from 1.
  for (size_t r = 1; r <= a.rows(); ++r) {
    const rt::Value& v = a.twoDimensional() ? a.at(r, col) : a.at(r);
    out.emplace_back(v.isText() ? rt::chars::trimRight(v.asString()) : "?");
  }
  return out;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { app->Init("", true); }
  // Closes the area already open under the alias before opening the new table, so a test can load
  // a second set. Such tests pass another file name each time.
  void items(const std::vector<Row>& rows, const char* file = "items.dbf") {
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    makeTable(dir.file(file), "_VXITEMS", fieldsOf(systables::dataItemTable()), rows);
  }

  // Members are destroyed in reverse order: the application object goes first, then the folder,
  // and the runtime last.
  rt::TestRuntime run;
  TempDir dir;
  std::shared_ptr<vxapplication> app = std::make_shared<vxapplication>();
};

TEST_F(LoaderTest, DataItemsAndTheCrossTabLists) {
  // "Hidden" carries the same flags as "Price" and differs by its filter "O", which must keep it
  // out of the cross-tab lists.
  items({item("Region", "B", true, false), item("Price", "A", true, true), item("Hidden", "A", true, true, "O"),
         item("Sold", "", false, false)});
  app->loaditems();
  auto di = std::dynamic_pointer_cast<vodataitems>(app->getitems().asObject());
  ASSERT_TRUE(di);
  ASSERT_EQ(di->Count(), 4u);
  // By sort key: the prefix and the name in capitals, 36 wide.
  EXPECT_EQ(di->Info()[0][3].asString(), std::string("AHIDDEN").append(29, ' '));
  // The keys are AHIDDEN, APRICE, BREGION and SOLD. An empty prefix adds no blank to the key; with
  // one, " SOLD" would come first.
  std::vector<std::string> order;
  for (const KeyRow& r : di->Info()) order.emplace_back(rt::chars::trimRight(r[0].asString()));
  EXPECT_EQ(order, (std::vector<std::string>{"Hidden", "Price", "Region", "Sold"}));
  EXPECT_EQ(names(app->x_axis, 1), (std::vector<std::string>{"Price", "Region"}));
  EXPECT_EQ(names(app->y_axis, 1), (std::vector<std::string>{"Price", "Region"}));
  EXPECT_EQ(names(app->x_calc, 1), (std::vector<std::string>{"Price"}));
  EXPECT_EQ(di->DataItemLength, 28);
  EXPECT_EQ(di->GetIndex(), 1u);
  EXPECT_FALSE(di->SelectedItem());  // loading makes no record object

  // A second set without calculation items.
  items({item("Make", "", true, false)}, "items2.dbf");
  app->loaditems();
  // Without calculation items the list still has one row, holding an empty text, so its row count
  // cannot tell whether there are items.
  EXPECT_EQ(names(app->x_calc, 1), std::vector<std::string>{""});
  EXPECT_EQ(names(app->x_axis, 1), std::vector<std::string>{"Make"});
}

TEST_F(LoaderTest, ViewsAreDistinctAndSorted) {
  // The second pass swaps the first and last rows, so SALESEAST is met before SALES. Neither order
  // may merge the two names, although one begins with the other.
  for (bool reversed : {false, true}) {
    std::vector<Row> rows = {item("A", "", false, false, "", "SALES,NORTH"), item("B", "", false, false),
                             item("C", "", false, false, "", "SALESEAST")};
    if (reversed) std::swap(rows[0], rows[2]);
    items(rows, reversed ? "views2.dbf" : "views1.dbf");
    app->loadviews();
    EXPECT_EQ(names(app->aViews, 1), (std::vector<std::string>{"NORTH", "SALES", "SALESEAST"}));
    rt::Value n;
    app->getProperty("ViewCount", n);
    EXPECT_EQ(n.asNumber(), 3);
  }
  items({item("A", "", false, false)}, "noviews.dbf");
  app->loadviews();
  EXPECT_EQ(names(app->aViews, 1), std::vector<std::string>{""});
  // The count is 0 while the array keeps one blank row; the two must not be derived from each
  // other.
  EXPECT_EQ(app->viewcount_access(), 0);
  // Blanks around a name, the second A and the empty entry are dropped. Commas inside quotes or
  // brackets do not split, and the quotes or brackets stay part of the name.
  app->addview(" A , B,A, \"C,D\" ,, [E,F]");
  EXPECT_EQ(names(app->aViews, 1), (std::vector<std::string>{"A", "B", "\"C,D\"", "[E,F]"}));
}

// parselist returns the first element and shortens the list it is given to what follows the
// delimiter. An empty delimiter means a comma, letters in a delimiter match in either case, and a
// quote that is never closed protects nothing: "'open,b" is cut at its comma.
TEST_F(LoaderTest, ParselistCutsOutsideQuotes) {
  struct Case {
    const char *list, *delimiter, *element, *rest;
  } cases[] = {
      {"A,B", "", "A", "B"},          {"A", ",", "A", ""},           {"A,", ",", "A", ""},
      {"'x,y',z", "", "'x,y'", "z"},  {"\"a,b\",'c',d", "", "\"a,b\"", "'c',d"},
      {"'open,b", "", "'open", "b"},  {"aORb", "or", "a", "b"},      {"[1,2];3", ";", "[1,2]", "3"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, because the call changes its argument.
    std::string list = c.list;
    EXPECT_EQ(vxapplication::parselist(list, c.delimiter), c.element) << c.list;
    EXPECT_EQ(list, c.rest) << c.list;
  }
}

TEST_F(LoaderTest, FilterOperatorsByType) {
  const std::string dates = "Equal to,Before,On or Before,On or After,After,Between,In the List:,Empty,Null";
  const std::string numbers = "Equal to,Less Than,Less or = to,More or = to,More Than,Between,In the List:,Zero,Null";
  const std::string texts =
      "Like,Exactly Like,Before,Before or =,= or After,After,Between,In the List:,Contain,Blank,Null";
  const std::pair<const char*, std::string> cases[] = {
      {"D", dates}, {"T", dates}, {"N", numbers}, {"Y", numbers}, {"I", numbers}, {"L", "Yes,No"},
      {"M", texts}, {"C", texts}, {"G", "Like,Exactly Like"}};
  for (const auto& [type, expected] : cases) EXPECT_EQ(vxapplication::getfiltervalues(type), expected) << type;
}

// With no queue table open, loadscheduler leaves the property as it was, here the text "kept", and
// Labels holds an empty object reference.
TEST_F(LoaderTest, QueueAndLabelsLoadOnlyWhileOpen) {
  rt::Value before = rt::Value::text("kept");
  app->addProperty("Scheduler", before);
  app->loadscheduler();
  app->loadlabels();
  rt::Value after, labels;
  app->getProperty("Scheduler", after);
  app->getProperty("Labels", labels);
  EXPECT_TRUE(after.identical(before));
  EXPECT_EQ(labels.type(), rt::Type::Object);
  EXPECT_FALSE(labels.asObject());

  makeTable(dir.file("VXQUEUE.DBF"), "VXQUEUE", fieldsOf(systables::queueTable()),
            {{{"reqid", text("R1")}}, {{"reqid", text("R2")}}});
  // The same call now finds the alias VXQUEUE open and replaces the kept text with a collection of
  // two entries.
  app->loadscheduler();
  app->getProperty("Scheduler", after);
  auto queue = std::dynamic_pointer_cast<vxschedules>(after.asObject());
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->Count(), 2u);
}

// Loading succeeds without a single row: the collection holds one entry, which is already selected
// and is read-only.
TEST_F(LoaderTest, AnEmptyFolderTableGivesTheRootAlone) {
  makeTable(dir.file("groups.dbf"), "_VXGRPS", fieldsOf(systables::folderTable()));
  ASSERT_TRUE(app->loadgroups());
  rt::Value groups;
  app->getProperty("Groups", groups);
  auto g = std::dynamic_pointer_cast<vkelinfo>(groups.asObject());
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Count(), 1u);
  rt::Value root;
  ASSERT_TRUE(g->SelectedItem());
  g->SelectedItem()->getProperty("ReadOnly", root);
  EXPECT_TRUE(root.asLogical());
}

}  // namespace
}  // namespace model
