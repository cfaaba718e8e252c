#include "shell/lists.h"

#include <gtest/gtest.h>

#include "runtime/index/indexes.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;
using shell::testing::fieldDef;

std::vector<std::string> texts(const rt::Array& a) {
  std::vector<std::string> out;
  for (const Value& v : a.items()) out.push_back(v.isText() ? v.asString() : "<" + std::string(1, v.typeLetter()) + ">");
  return out;
}

class ListsTest : public shell::testing::ShellFixture {
 protected:
  // An open dictionary table (a cursor under its alias) with one list field, one row per list.
  rt::WorkArea& dictionary(const char* alias, const char* keyField, const char* listField,
                           std::initializer_list<const char*> lists) {
    rt::Session& s = rt::session();
    s.createCursor(alias, {fieldDef(keyField, 'C', 10), fieldDef(listField, 'M', 0)});
    rt::WorkArea& a = s.current();
    for (const char* list : lists) {
      a.appendBlank();
      a.replace(listField, Value::memo(list));
    }
    return a;
  }
};

TEST_F(ListsTest, ViewsOfItemsAndRelationshipsOnceEachAndSorted) {
  rt::WorkArea& items = dictionary("Rpt_Ditem", "rdi_name", "rdi_views", {"SALESEAST, SALES", "", "SALES,,"});
  items.goTo(2);
  dictionary("Rpt_Join", "alias1", "join_views", {"ORDERSV", "sales"});
  rt::Session& s = rt::session();
  s.select(0);
  const int free = s.selected();
  rt::Array views;
  EXPECT_EQ(vxvuload(views), 4);
  EXPECT_EQ(texts(views), (std::vector<std::string>{"ORDERSV", "SALES", "SALESEAST", "sales"}))
      << "a name that begins another is listed; names are compared exactly";
  EXPECT_EQ(s.selected(), free);
  EXPECT_EQ(s.byAlias("Rpt_Ditem").recno(), 2u) << "an open table goes back to its row";
  EXPECT_EQ(host->texts(rt::Shown::Kind::Status), (std::vector<std::string>{"Loading views...", "Ready"}))
      << "said once, and the status line reset";
}

TEST_F(ListsTest, NoDataItemTableNoViews) {
  set("pf_ditemfl", Value::text(dir.file("NOITEMS.DBF")));
  rt::Array views(3, 0);
  EXPECT_EQ(vxvuload(views), 0);
  EXPECT_EQ(texts(views), (std::vector<std::string>{""}));
}

TEST_F(ListsTest, PlatformsOfALayoutFile) {
  rt::Session& s = rt::session();
  rt::WorkArea& multi = s.createTable(dir.file("SALES.FRX"), {fieldDef("platform", 'C', 8), fieldDef("objtype", 'N', 2)});
  for (const char* p : {"WINDOWS", "DOS", "WINDOWS", "MAC"}) {
    multi.appendBlank();
    multi.replace("platform", Value::text(p));
  }
  multi.deleteRecord();  // the MAC row is deleted
  s.close(multi.number());
  rt::WorkArea& old = s.createTable(dir.file("OLD.FRX"), {fieldDef("objtype", 'N', 2)});
  old.appendBlank();
  s.close(old.number());
  s.createCursor("caller", {fieldDef("x", 'C', 1)});
  const int caller = s.selected();

  EXPECT_EQ(vxpltfrm().asString(), "WINDOWS");
  EXPECT_EQ(vxpltfrm(dir.file("SALES.FRX")).asString(), "DOS,WINDOWS");
  EXPECT_FALSE(vxpltfrm(dir.file("SALES.FRX"), "MAC").asLogical());
  EXPECT_TRUE(vxpltfrm(dir.file("SALES.FRX"), "dos").asLogical());
  EXPECT_EQ(vxpltfrm(dir.file("OLD.FRX")).asString(), "DOS") << "the oldest kind is for DOS alone";
  EXPECT_FALSE(vxpltfrm(dir.file("OLD.FRX"), "WINDOWS").asLogical());
  EXPECT_EQ(vxpltfrm(dir.file("MISSING.FRX")).asString(), "");
  EXPECT_EQ(s.selected(), caller);
  size_t used = 0;
  for (const auto& [number, area] : s.areas()) used += area->used();
  EXPECT_EQ(used, 1u) << "the layout file is closed again";
}

class StylesTest : public ListsTest {
 protected:
  StylesTest() {
    rt::Session& s = rt::session();
    s.createCursor("Rpt_Style", {fieldDef("style_name", 'C', 40), fieldDef("displayord", 'C', 3), fieldDef("character", 'L', 1)});
    style_ = &s.current();
    rt::IndexOnOptions o;
    o.tag = "displayord";
    rt::indexOn(*style_, "displayord", o);
    o.tag = "style_name";
    rt::indexOn(*style_, "UPPER(style_name)", o);
    set("lb_defstyle", Value::text("Default Style"));
    set("pf_style", Value::text(""));
    set("pg_guionly", Value::logical(false));
    set("fen_guichar", Value::logical(false));
  }
  void add(const char* name, const char* order, bool character = false) {
    style_->appendBlank();
    style_->replace("style_name", Value::text(name));
    style_->replace("displayord", Value::text(order));
    style_->replace("character", Value::logical(character));
  }
  rt::WorkArea* style_;
};

TEST_F(StylesTest, OneStyleHasNoDefaultEntry) {
  add("Plain", "1");
  rt::Array styles(2, 0);
  EXPECT_EQ(vxlodsty(styles), 1);
  EXPECT_EQ(texts(styles), (std::vector<std::string>{"Plain", "<L>"})) << "the array keeps its size";
}

TEST_F(StylesTest, TheDefaultEntryComesFirstAndCharacterStylesAreMarked) {
  add("Zebra", "2");
  add("Line Printer", "3", true);
  add("Classic", "1");
  style_->setFilter(rt::Condition::fromText("!EMPTY(style_name)"));
  rt::setOrder(*style_, "style_name");
  style_->goTo(2);
  rt::session().select(0);

  rt::Array styles;
  EXPECT_EQ(vxlodsty(styles), 3);
  EXPECT_EQ(texts(styles), (std::vector<std::string>{"\\Default Style (Not Defined)", "Classic", "Zebra", "\\Line Printer"}));
  EXPECT_EQ(style_->order().name(), "STYLE_NAME");
  EXPECT_EQ(style_->recno(), 2u);
  EXPECT_EQ(style_->filter().text, "!EMPTY(style_name)");

  set("pf_style", Value::text("Zebra "));
  set("fen_guichar", Value::logical(true));
  EXPECT_EQ(vxlodsty(styles, true), 2);
  EXPECT_EQ(texts(styles), (std::vector<std::string>{"Default Style (Zebra)", "Classic", "Zebra"}));
  EXPECT_EQ(style_->filter().text, "!EMPTY(style_name)") << "the caller's filter is back";
  set("pg_guionly", Value::logical(true));
  EXPECT_EQ(vxlodsty(styles, false), 2) << "a GUI-only run leaves character styles out";
}

}  // namespace
}  // namespace shell
