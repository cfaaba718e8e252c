// The site's entries of the request manager window from the custom menu file: which row fills which
// entry, what hides an entry, the configuration program's call with "_xs" current, and a file that is
// missing, empty or unreadable changing nothing.
#include "reqmgr/sitemenus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/shellfixture.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace reqmgr {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// The values are pasted in without XML escaping, so the caption "Site &Help" reaches the reader
// with a bare ampersand, and a case below expects it back unchanged. The two blanks after the
// caption are there to be trimmed: the expected captions have none.
std::string row(const char* code, const char* visible, const char* method, const char* caption, const char* image = "") {
  return std::string("<row><cobj>") + code + "</cobj><lvisible>" + visible + "</lvisible><cmethod>" + method +
         "</cmethod><ccaption>" + caption + "  </ccaption><cmessage>" + caption + " of the site</cmessage><cimage>" +
         image + "</cimage></row>";
}

class SiteMenusTest : public shell::testing::ShellFixture {
 protected:
  // The working folder and the program path both lead to the test's folder, so plugins.config and
  // sitecfg.prg can be named without a path. The former folder is stored before the change,
  // because the destructor returns to it.
  SiteMenusTest() : former(fs::current_path()) {
    fs::current_path(dir.path());
    rt::scriptState().programPath.push_back(dir.path());
    // For the customizing event this program adds the current alias and a semicolon to gcSeen, so
    // a call with _XS current leaves "_XS;". Starting from empty text lets a test prove that no
    // call was made.
    dir.write("sitecfg.prg",
              "PARAMETERS lcEvent\nIF lcEvent == \"REQUEST MANAGER CUSTOMIZE\"\n  gcSeen = gcSeen + ALIAS() + \";\"\n"
              "ENDIF\nRETURN\n");
    set("gcSeen", Value::text(""));
    set("pg_config", Value::text("sitecfg"));
    set("pg_plugins", Value::text("plugins.config"));
  }
  // The body of this destructor runs before the base class is torn down, so the process has left
  // the test's folder by then.
  ~SiteMenusTest() override { fs::current_path(former); }
  void file(const std::string& rows) { dir.write("plugins.config", "<?xml version=\"1.0\"?><data>" + rows + "</data>"); }
  // The entries as "code:caption" for the shown ones.
  static std::vector<std::string> shown(const std::vector<SiteEntry>& entries) {
    std::vector<std::string> out;
    for (const SiteEntry& e : entries)
      if (e.visible) out.push_back(e.code + ":" + e.caption);
    return out;
  }
  fs::path former;
};

TEST_F(SiteMenusTest, RowsFillTheirEntriesFirstMatchFirst) {
  using V = std::vector<std::string>;
  // A row's code need only begin with the entry's code: HELPCUSTOMX fills HELPCUSTOM because it
  // comes before the exact row. A row with the method QUIT leaves its entry hidden, while
  // "findrequests" is accepted in small letters.
  struct Case {
    const char* what;
    std::string rows;
    V want;
  } cases[] = {
      {"one Help row", row("HELPCUSTOM", "true", "RUN", "Site &Help"), {"HELPCUSTOM:Site &Help"}},
      {"lVisible false", row("HELPCUSTOM", "false", "RUN", "Site Help"), {}},
      {"the first of two rows", row("FILECUSTOM", "true", "RUN", "First") + row("FILECUSTOM", "true", "RUN", "Second"),
       {"FILECUSTOM:First"}},
      {"a longer code when no earlier row matches",
       row("HELPCUSTOMX", "true", "PREVIEW", "Longer") + row("HELPCUSTOM", "true", "RUN", "Exact"), {"HELPCUSTOM:Longer"}},
      {"a command outside the window's tasks", row("RMBUTTON", "true", "QUIT", "Mine") + row("TOOLSCUSTOM", "true", "findrequests", "Find"),
       {"TOOLSCUSTOM:Find"}},
      {"rows of other codes", row("OTHER", "true", "RUN", "Other"), {}},
  };
  for (const Case& c : cases) {
    file(c.rows);
    std::optional<std::vector<SiteEntry>> entries = readSiteMenus();
    ASSERT_TRUE(entries) << c.what;
    // Five entries come back in each case, also when no row fits; an unfilled entry is told by its
    // visible flag, not by its absence.
    ASSERT_EQ(entries->size(), 5u);
    EXPECT_EQ(entries->front().code, "RMBUTTON");
    EXPECT_EQ(shown(*entries), c.want) << c.what;
  }
  // gcSeen gathers the aliases over all the cases, so this asks for at least one call with _XS
  // current, not for a number of calls.
  EXPECT_NE(shell::textSetting("gcSeen").find("_XS;"), std::string::npos) << shell::textSetting("gcSeen");
}

TEST_F(SiteMenusTest, MessagesAndPicturesComeTrimmedAndPicturesOnlyByName) {
  // This cursor gives the reader a current work area to come back to, which the last check
  // compares by number.
  rt::WorkArea& before = rt::session().createCursor("before", {rt::FieldDef{"X", 'C', 1}});
  file(row("RMBUTTON", "true", "RUN", "Button", "") + row("FILECUSTOM", "true", "RUN", "File", "../../etc/passwd") +
       row("VIEWCUSTOM", "true", "RUN", "View", "mine.bmp  "));
  std::optional<std::vector<SiteEntry>> entries = readSiteMenus();
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].image, "") << "the button keeps its picture";
  EXPECT_EQ((*entries)[0].message, "Button of the site");
  EXPECT_EQ((*entries)[1].image, "passwd") << "a name of the BMPS folder, nothing else";
  EXPECT_EQ((*entries)[2].image, "mine.bmp");
  EXPECT_EQ(rt::session().selected(), before.number()) << "the table current before";
}

TEST_F(SiteMenusTest, NoFileNoRowsOrABadFileChangeNothingAndAFolderInTheSettingIsIgnored) {
  EXPECT_FALSE(readSiteMenus()) << "no file";
  EXPECT_EQ(shell::textSetting("gcSeen"), "") << "no call without a file";
  file("");
  EXPECT_FALSE(readSiteMenus()) << "no rows";
  EXPECT_EQ(shell::textSetting("gcSeen"), "");
  // The elements are left open, so the parser fails, unlike the well-formed file without rows
  // above.
  dir.write("plugins.config", "<data><row>");
  EXPECT_FALSE(readSiteMenus()) << "not XML";
  EXPECT_NE(dir.read("VXERROR.LOG").find("plugins.config"), std::string::npos) << "logged";
  // Only the installation's own file counts, whatever folder the setting names.
  fs::create_directory(dir.file("other"));
  // The row is a valid, visible one, so it would give entries if it were read. The test's own
  // folder holds no site.config, so dropping the folder from the setting finds nothing.
  dir.write("other/site.config", "<data>" + row("HELPCUSTOM", "true", "RUN", "Elsewhere") + "</data>");
  set("pg_plugins", Value::text(dir.file("other/site.config")));
  EXPECT_FALSE(readSiteMenus());
}

}  // namespace
}  // namespace reqmgr
