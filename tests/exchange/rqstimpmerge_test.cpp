// The merge of a loaded exchange file into the report set: the rights it needs, the checks before any
// change, who owns the imported rows and their hook code, the undo of a merge that fails half-way, and
// what becomes of the imported file afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

#include "../shell/otheruser.h"
#include "exchange/rqstimp.h"
#include "importfixture.h"
#include "reqmgr/actionarea.h"
#include "shell/values.h"

namespace exchange {
namespace {

using namespace exchange::testing;
namespace fs = std::filesystem;

class MergeTest : public ImportTest {
 protected:
  MergeTest() {
    user->addProperty("AllowImport", flag(true));
    app->addProperty("User", rt::Value::object(user));
    set("pf_user", "BOB");
  }

  // An ordinary user with logons in use: the import right, but not full access.
  void ordinaryUser(bool mayImport = true) {
    set("vx_seclvl", "U");
    shell::setSetting("pg_uselogin", flag(true));
    user->setProperty("AllowImport", flag(mayImport));
  }

  // Every file of the report set (tables, memo and index files, layouts) and its bytes; the test's own
  // exchange files and the private folders of the loads are not part of it.
  std::map<std::string, std::string> reportSet() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string rel = fs::relative(e.path(), dir.path()).string();
      if (!e.is_regular_file() || rel.rfind("tmp", 0) == 0 || e.path().extension() == ".vxx") continue;
      out[rel] = readFile(e.path().string());
    }
    return out;
  }
  // The live rows of the four tables, every column.
  std::vector<std::string> allRows() {
    std::vector<std::string> out;
    for (const char* file : {"REQS.DBF", "ITEMS.DBF", "JOINS.DBF", "GROUPS.DBF"}) {
      rt::Session& s = rt::session();
      rt::UseOptions o;
      o.alias = "PEEK";
      o.again = true;
      o.area = 0;
      rt::WorkArea& a = s.use(dir.file(file), o);
      for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
        a.goTo(r);
        if (a.deleted()) continue;
        std::string line = file;
        for (size_t f = 0; f < a.table().fields().size(); ++f) line += "|" + trimmed(a.get(static_cast<int>(f)));
        out.push_back(line);
      }
      s.close(a.number());
    }
    return out;
  }
  std::string column(const char* request, const char* field) {
    for (const std::string& r : fileRows(dir.file("REQS.DBF"), {"rq_name", field}))
      if (r.rfind(std::string(request) + "|", 0) == 0) return r.substr(std::string(request).size() + 1);
    return "<none>";
  }
  std::vector<std::string> shown() { return host->texts(rt::Shown::Kind::Message); }

  std::shared_ptr<PlainObject> user = std::make_shared<PlainObject>();
  std::shared_ptr<cImpRqst> importer = std::make_shared<cImpRqst>();
};

// Each refusal comes before anything changes: the report set stays byte for byte as it was.
TEST_F(MergeTest, ARefusedMergeChangesNothing) {
  const std::string base = readFile(fixture("import.vxx"));
  struct Case {
    const char* name;
    std::string text;
    std::function<void()> setUp;
    std::vector<std::string> answers;
    std::string reason;
  };
  const Case cases[] = {
      {"no import right", base, [&] { ordinaryUser(false); }, {}, "you do not have the right to import requests"},
      {"would replace a data item", base, [&] { ordinaryUser(); }, {"Yes to All"},
       "only a user with full access may replace the data item Make of the dictionary"},
      {"holds relationship rows", base, [&] { ordinaryUser(); }, {"No", "Yes"},
       "only a user with full access may replace the relationships"},
      {"a data item nobody has", replaceAll(base, "<![CDATA[Region]]>", "<![CDATA[Ghost]]>"), [] {}, {"Yes to All"},
       "the request CARS SOLD names the data item Ghost, which neither the file nor the dictionary holds"},
      {"a folder name the folder object refuses", withField(base, "RequestRecord", "rq_group", "C", "New Group"), [] {},
       {"Yes to All"}, "the folder name \"New Group\" of the request CARS SOLD is refused"},
      {"a layout the table engine refuses",
       replaceAll(base, "<datawidth>8</datawidth>", "<datawidth>70000</datawidth>"), [] {}, {"Yes to All"},
       "the layout CARS.FRX: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    ASSERT_TRUE(importer->ImpFile(dir.write("merge.vxx", c.text))) << importer->cMsg;
    const auto before = reportSet();
    answer(c.answers);
    EXPECT_FALSE(importer->Import());
    EXPECT_NE(importer->cMsg.find(c.reason), std::string::npos) << importer->cMsg;
    EXPECT_EQ(reportSet(), before);
    EXPECT_EQ(importer->nReqs, 3) << "the import list and its counts stay for another try";
    EXPECT_EQ(rows("RQSTOUT", {"rq_name"}), (std::vector<std::string>{"CARS SOLD", "NEWREQ", "ROOTREQ"}));
    set("vx_seclvl", "*");
    user->setProperty("AllowImport", flag(true));
  }
}

// Another user's lock on a table the merge changes refuses it at once, after vx_wait rounds of the clock.
TEST_F(MergeTest, ATableAnotherUserHoldsRefusesTheImport) {
  int64_t slept = 0;
  run->clock().sleep = [&](int64_t ms) { slept += ms; };
  shell::setSetting("vx_wait", num(3));
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  const auto before = reportSet();
  shell::testing::OtherUser other(dir.file("ITEMS.DBF"), shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  answer({"Yes to All"});
  EXPECT_FALSE(importer->Import());
  EXPECT_EQ(importer->cMsg, "the data item table is in use by another user");
  EXPECT_EQ(slept, 2000) << "three attempts, a second apart";
  EXPECT_EQ(reportSet(), before);
}

// A merge that fails half-way is undone: the tables hold the rows they held, the layouts are as they were.
TEST_F(MergeTest, AMergeThatFailsHalfWayIsUndone) {
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
  };
  const std::string frx = dir.file("frx");
  const Case cases[] = {
      {"a layout folder nobody can write",
       [&] {
         fs::remove_all(frx);
         if (geteuid() == 0) {
           fs::create_directory_symlink("/sys", frx);  // root writes into a read-only folder all the same
         } else {
           fs::create_directory(frx);
           fs::permissions(frx, fs::perms::owner_read | fs::perms::owner_exec);
         }
       },
       [&] {
         if (geteuid() != 0) fs::permissions(frx, fs::perms::owner_all);
         fs::remove_all(frx);
         fs::create_directory(frx);
       }},
      {"a layout's memo file that cannot be replaced",
       [&] {
         makeTable(dir.file("frx/CARS.FRX"), "OLDFRX", {field("PLATFORM", 'C', 8)}, {{{"platform", text("DOS")}}});
         rt::session().close(rt::session().byAlias("OLDFRX").number());
         fs::remove(dir.file("frx/CARS.FRT"));
         fs::create_directory(dir.file("frx/CARS.FRT"));  // a folder where the memo file goes
       },
       [&] { fs::remove_all(dir.file("frx/CARS.FRT")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    const std::vector<std::string> rowsBefore = allRows();
    const std::string layoutBefore = readFile(dir.file("frx/CARS.FRX"));
    ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
    answer({"Yes to All"});
    EXPECT_FALSE(importer->Import());
    EXPECT_NE(importer->cMsg.find("the report set could not be changed, and nothing was imported"), std::string::npos)
        << importer->cMsg;
    EXPECT_EQ(allRows(), rowsBefore);
    EXPECT_EQ(readFile(dir.file("frx/CARS.FRX")), layoutBefore);
    groups->loadgroups();
    EXPECT_FALSE(groups->Find("Imports")) << "the folder the merge added is gone";
    c.mend();
  }
}

// Imported by an ordinary user, the rows are that user's and carry no hook code, and the user is told
// which requests lost it; by a user with full access in a set that allows custom processing, both stay.
TEST_F(MergeTest, OwnerAndHookCode) {
  const std::string file = withField(readFile(fixture("import.vxx")), "RequestRecord", "out_b4gen", "M", "x = 1\r\n");
  struct Case {
    const char* name;
    bool full, execute;
    std::string owner, hook;
    bool told;
  };
  const Case cases[] = {
      {"ordinary user", false, true, "BOB", "", true},
      {"full access without custom processing", true, false, "ANN", "", true},
      {"full access with custom processing", true, true, "ANN", "x = 1\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRequests({});
    host->clearShown();
    set("vx_seclvl", c.full ? "*" : "U");
    shell::setSetting("pf_execute", flag(c.execute));
    ASSERT_TRUE(importer->ImpFile(dir.write("hooks.vxx", file))) << importer->cMsg;
    // Without logons an ordinary user may replace the dictionary's rows.
    ASSERT_TRUE(importer->Import()) << importer->cMsg;
    EXPECT_EQ(column("CARS SOLD", "rq_user"), c.owner);
    EXPECT_EQ(column("NEWREQ", "rq_user"), c.full ? "ANN" : "BOB");
    EXPECT_EQ(column("CARS SOLD", "out_b4gen"), c.hook);
    const std::vector<std::string> messages = shown();
    const bool told = !messages.empty() && messages.back().find("the request CARS SOLD was not imported") != std::string::npos;
    EXPECT_EQ(told, c.told) << (messages.empty() ? "" : messages.back());
  }
}

// The imported file is kept in the live window's "Imported" folder and erased only once the copy is
// there, only after an import that answered true, and never when it lies in that folder already.
TEST_F(MergeTest, LogImportKeepsTheFileAndErasesItOnlyAfterAMerge) {
  set("pf_impdr", dir.file("Imports"));
  const std::string imported = reqmgr::action::importedFolder();
  const std::string file = dir.write("today.vxx", readFile(fixture("import.vxx")));

  ordinaryUser(false);
  ASSERT_TRUE(importer->ImpFile(file));
  EXPECT_FALSE(importer->Import());
  importer->lRemove = true;
  importer->LogImport();
  EXPECT_TRUE(fs::exists(file)) << "nothing is erased after a refused import";
  EXPECT_FALSE(fs::exists(imported + "/today.vxx"));

  set("vx_seclvl", "*");
  ASSERT_TRUE(importer->ImpFile(file));
  answer({"Yes to All"});
  ASSERT_TRUE(importer->Import()) << importer->cMsg;
  importer->lRemove = true;
  importer->LogImport();
  EXPECT_EQ(readFile(imported + "/today.vxx"), readFile(fixture("import.vxx")));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(rows("RQSTOUT", {"rq_name"}).empty());

  // A file of the Imported folder, reached by another path, stays where it is.
  const std::string again = dir.file("Imports/../Imports/Imported/today.vxx");
  ASSERT_TRUE(importer->ImpFile(again)) << importer->cMsg;
  answer({"Yes to All"});
  ASSERT_TRUE(importer->Import()) << importer->cMsg;
  importer->lRemove = true;
  importer->LogImport();
  EXPECT_TRUE(fs::exists(imported + "/today.vxx"));
}

}  // namespace
}  // namespace exchange
