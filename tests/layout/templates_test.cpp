// The template lookup and restore on a copy of the bundled installation: names, restores from VXSYSOBJ
// after the question, site-wide templates, oldest-format label templates and templates without records
// of the wanted platform.

#include "layout/templates.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../shell/tempdir.h"
#include "reports/transporter.h"
#include "reports/layout.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using rt::ScriptedHost;
using shell::testing::InstallationHome;
using shell::testing::TempDir;

// Reads in binary mode, so two layouts can be compared byte for byte. A file that can't be opened
// gives a marker text instead of an empty string, which keeps a missing file apart from an empty
// one.
std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points into the installation of the build tree, not the copy that file() names. Tests delete or
// damage the copy and compare what is restored with the bytes from here, so nothing may be written
// to this path.
fs::path shipped(const std::string& name) { return fs::path(KV_BINARY_DIR) / "install" / "REPORTS" / name; }

// Runs the lookup against a scripted host that takes its answers from a queue and records what was
// shown. An answer has to be queued before the call that asks for it; messages() and errors then
// tell what happened.
class Templates : public ::testing::Test {
 protected:
  Templates() {
    host = std::make_shared<ScriptedHost>();
    t->setHost(host);
    // A returned layout name starts with the value of pf_frxdir: REPORTS/ and VXRPTHD3.FRX give
    // REPORTS/VXRPTHD3.FRX. With pg_frxhdr empty no site-wide report template is in force until a
    // test sets one.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"vx_msgfl", "DBFS/VXMSGSVC.DBF"},
             {"pf_stylfl", "DBFS/VXSTYLEF.DBF"},
             {"pf_fltstyl", ""},
             {"pf_frxdir", "REPORTS/"},
             {"pf_style", "Presentation"},
             {"lb_defstyle", "Default"},
             {"pg_sysobj", "DBFS/VXSYSOBJ.DBF"},
             {"pg_fltsys", ""},
             {"pg_frxhdr", ""},
             {"pg_lbxhdr", ""},
             {"pg_wpheadr", "REPORTS/VXHEADER.WP"}})
      shell::setSetting(name, rt::Value::text(value));
    shell::setSetting("vx_wait", rt::Value::number(1));
    shell::setSetting("pg_tranopt", rt::Value::logical(false));
    // With this trap set, an error of the lookup is noted by its number and the call still
    // returns, so a test can check the empty result and the order of the errors.
    rt::scriptState().nativeTrap = [this](const rt::ErrorInfo& e) { errors.push_back(e.number); };
  }

  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  // Messages pile up over the calls of a test, so clearShown() is needed where an earlier message
  // could satisfy a later check.
  bool said(const std::string& part) const {
    for (const std::string& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::string file(const std::string& name) const { return dir.file("REPORTS/" + name); }
  // Files left in the layout folder, temporary ones included.
  std::vector<std::string> folder() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.file("REPORTS"))) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order; unsorted, two listings of the same files could
    // compare unequal.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The folder comes first because home is built from it. Members are destroyed in reverse order,
  // so it also outlives the runtime and home.
  TempDir dir;
  rt::TestRuntime t;
  InstallationHome home{dir};
  std::shared_ptr<ScriptedHost> host;
  std::vector<int> errors;
};

// NAME mode works out the path from the type and the style without needing the file, which is why
// the file is deleted first. The type and the style name may be in lower case, and the version
// pointer may be left out.
TEST_F(Templates, NameModeGivesTheUpperCasedPathEvenWhenTheFileIsMissing) {
  fs::remove(file("VXRPTHD3.FRX"));
  std::string version;
  EXPECT_EQ(vxtempla("FRX", "NAME", "", "Default", &version), "REPORTS/VXRPTHD3.FRX");
  EXPECT_EQ(version, "3.x");
  EXPECT_EQ(vxtempla("frx", "NAME", "", "ledger"), "REPORTS/VXRPTHD3.FRX");
  EXPECT_EQ(vxtempla("LBX", "NAME", "", "Presentation"), "REPORTS/VXLBLFM3.LBX");
  EXPECT_EQ(vxtempla("LBX", "NAME", "", "Character"), "REPORTS/VXLBLFMT.LBX");  // a character style's
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(errors.empty());
  // Rpt_Style stays open on the style's row.
  rt::WorkArea* styles = rt::session().find("Rpt_Style");
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(std::string(shell::text::trimAll(styles->get("style_name").asString())), "Character");
}

TEST_F(Templates, APresentTemplateIsUsedAsItIs) {
  std::string before = slurp(file("VXRPTHD3.FRX"));
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "REPORTS/VXRPTHD3.FRX");
  EXPECT_EQ(vxtempla("LBX", "", "WINDOWS", "Default"), "REPORTS/VXLBLFM3.LBX");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(slurp(file("VXRPTHD3.FRX")), before);
  EXPECT_EQ(rt::session().find("Template"), nullptr) << "the template is closed again";
}

TEST_F(Templates, AMissingMemoFileIsRestoredAfterTheQuestion) {
  std::string frx = slurp(shipped("VXRPTHD3.FRX")), frt = slurp(shipped("VXRPTHD3.FRT"));
  fs::remove(file("VXRPTHD3.FRT"));
  fs::resize_file(file("VXRPTHD3.FRX"), 100);  // whatever stood there is replaced whole

  // The refusal is tried first: the memo file stays missing and the truncated layout keeps its 100
  // bytes, so nothing is touched before the user agrees.
  host->queue(rt::Answer::button(2));  // No
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "");
  EXPECT_TRUE(said("Restore it")) << ::testing::PrintToString(messages());
  EXPECT_EQ(slurp(file("VXRPTHD3.FRT")), "<missing>");
  EXPECT_EQ(fs::file_size(file("VXRPTHD3.FRX")), 100u);

  host->queue(rt::Answer::button(1));  // Yes
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "REPORTS/VXRPTHD3.FRX");
  EXPECT_EQ(slurp(file("VXRPTHD3.FRX")), frx);
  EXPECT_EQ(slurp(file("VXRPTHD3.FRT")), frt);
  EXPECT_NE(rt::session().find("VXSysObj"), nullptr) << "VXSYSOBJ stays open";
}

TEST_F(Templates, AStoredTemplateWithoutItsMemoRowLeavesNoLoneLayout) {
  // Remove the FRT row from VXSYSOBJ.
  {
    rt::UseOptions o;
    o.exclusive = true;
    o.area = 0;
    rt::WorkArea& a = rt::session().use(dir.file("DBFS/VXSYSOBJ.DBF"), o);
    a.setOrder("VXSYSOBJ");
    // The index key is two parts of 40 characters: REPORT TEMPLATE has 15 and gets 25 blanks,
    // 3.X-FRT has 7 and gets 33. With other padding the seek finds nothing.
    std::string key = std::string("REPORT TEMPLATE").append(25, ' ') + std::string("3.X-FRT").append(33, ' ');
    ASSERT_TRUE(rt::seek(a, rt::Value::text(key)));
    // Deleting only marks the row; pack() takes it out of the file, which is why the table was
    // opened exclusively. The area is then closed so that this exclusive use doesn't stand in the
    // way of the lookup.
    a.deleteRecord();
    a.pack();
    rt::session().close(a.number());
  }
  fs::remove(file("VXRPTHD3.FRX"));
  fs::remove(file("VXRPTHD3.FRT"));
  std::vector<std::string> before = folder();
  // No answer is queued: the lookup has to notice the missing memo row before it puts the
  // question.
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Presentation"), "");
  EXPECT_TRUE(said("Unable to create  Report-3.x  template")) << ::testing::PrintToString(messages());
  EXPECT_FALSE(said("Restore it")) << "nothing is asked that cannot be done";
  EXPECT_EQ(folder(), before) << "neither the layout file nor a temporary file is left";
}

TEST_F(Templates, AFailedWriteLeavesNoLoneLayout) {
  fs::remove(file("VXRPTHD3.FRX"));
  fs::remove(file("VXRPTHD3.FRT"));
  fs::create_directory(file("VXRPTHD3.FRT"));  // the memo file cannot be put in place
  // Taken after the directory is made, so the blocking VXRPTHD3.FRT is in both listings and a
  // difference can only come from the failed restore.
  std::vector<std::string> before = folder();
  host->queue(rt::Answer::button(1));
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "");
  EXPECT_TRUE(said("Unable to create  Report-3.x  template")) << ::testing::PrintToString(messages());
  EXPECT_EQ(folder(), before);
}

TEST_F(Templates, TheWordPerfectHeader) {
  std::string full = shell::text::upper(fs::absolute(file("VXHEADER.WP")).lexically_normal().string());
  // Asked for without a style (the mail merge): a missing header is reported, never restored.
  EXPECT_EQ(vxtempla("WP5", "COPY"), "");
  EXPECT_TRUE(said("Can't find the WordPerfect header template " + full)) << ::testing::PrintToString(messages());
  // With a style it is restored from its row, which this installation does not store.
  EXPECT_EQ(vxtempla("WP5", "COPY", "", "Default"), "");
  EXPECT_TRUE(said("Unable to create  WordPerfect header  template")) << ::testing::PrintToString(messages());
  dir.write("REPORTS/vxheader.wp", "header");
  // The file was written as vxheader.wp, yet the result is the upper-cased full path, so it need
  // not match the spelling on disk.
  EXPECT_EQ(vxtempla("wp5", "COPY"), full);
  EXPECT_FALSE(fs::exists(file("VXHEADER.WP"))) << "found in any letter case, not copied";
}

TEST_F(Templates, ASiteWideTemplateIsNeverRestored) {
  shell::setSetting("pg_frxhdr", rt::Value::text("SITE/HEADER.FRX"));
  // The empty style belongs here too: with pg_frxhdr set the style makes no difference, while
  // without it an empty style is an invalid call, as FailuresOfTheLookup checks.
  for (const char* style : {"Default", "Ledger", ""}) {
    host->clearShown();
    EXPECT_EQ(vxtempla("FRX", "COPY", "", style), "") << style;
    EXPECT_TRUE(said("Can't find the Report-Custom template")) << ::testing::PrintToString(messages());
  }
  EXPECT_FALSE(fs::exists(dir.file("SITE")));
  EXPECT_TRUE(errors.empty());
  std::string version;
  std::string full = fs::absolute(dir.file("SITE/HEADER.FRX")).lexically_normal().string();
  for (char& c : full) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(vxtempla("FRX", "NAME", "", "Ledger", &version), full);
  EXPECT_EQ(version, "Custom");

  shell::setSetting("pg_frxhdr", rt::Value::text("SITE/HEADER.TXT"));
  EXPECT_EQ(vxtempla("FRX", "NAME", "", "Default"), "");
  EXPECT_TRUE(said("does not name a report layout"));
}

TEST_F(Templates, FailuresOfTheLookup) {
  EXPECT_EQ(vxtempla("FRX", "COPY", "", ""), "");
  EXPECT_EQ(vxtempla("LBX", "COPY", "", "No Such Style"), "");
  // The numbers are in call order: the empty style first, then the unknown style name.
  EXPECT_EQ(errors, (std::vector<int>{templerr::InvalidCall, templerr::StyleNotFound}));
  EXPECT_EQ(rt::scriptState().lastError.message, "Report Style Not Found");

  EXPECT_EQ(vxtempla("DOC", "COPY", "", "Default"), "");
  EXPECT_TRUE(said("Unsupported template type: DOC")) << ::testing::PrintToString(messages());

  // Without a handler the error reaches the caller.
  rt::scriptState().nativeTrap = nullptr;
  EXPECT_THROW(vxtempla("LBX", "COPY", "", ""), rt::Error);

  // A missing template with no layout folder to restore it into.
  fs::remove_all(dir.file("REPORTS"));
  EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "");
  EXPECT_TRUE(said("Reports directory missing")) << ::testing::PrintToString(messages());
  EXPECT_FALSE(fs::exists(dir.file("REPORTS")));
}

TEST_F(Templates, AnOldestFormatLabelTemplateIsKeptAsOldlabelAndRestored) {
  std::string lbx = slurp(shipped("VXLBLFM3.LBX"));
  fs::remove(file("VXLBLFM3.LBX"));
  fs::remove(file("VXLBLFM3.LBT"));
  {
    rt::FieldDef objtype, text, memo;
    objtype.name = "OBJTYPE", objtype.type = 'N', objtype.width = 2;
    text.name = "TEXT", text.type = 'C', text.width = 10;
    memo.name = "EXPR", memo.type = 'M', memo.width = 10;
    rt::CreateOptions o;
    o.version = rt::DbfVersion::Older;
    auto old = rt::Table::create(file("VXLBLFM3.LBX"), {objtype, text, memo}, o);
    std::string r = old->blankRecord();
    old->put(r, 0, rt::Value::number(1, 2, 0));
    old->append(r);
  }
  // The table engine names the memo file of an .LBX after the table: make sure the pair is there.
  if (!fs::exists(file("VXLBLFM3.LBT")))
    for (const char* memo : {"VXLBLFM3.FPT", "VXLBLFM3.fpt"})
      if (fs::exists(file(memo))) fs::rename(file(memo), file("VXLBLFM3.LBT"));
  ASSERT_TRUE(fs::exists(file("VXLBLFM3.LBT")));
  // Read before the call, because afterwards VXLBLFM3.LBX holds the shipped template and the old
  // bytes are found under OLDLABEL.
  std::string oldBytes = slurp(file("VXLBLFM3.LBX"));

  host->queue(rt::Answer::button(1));
  EXPECT_EQ(vxtempla("LBX", "COPY", "", "Presentation"), "REPORTS/VXLBLFM3.LBX");
  EXPECT_TRUE(said("Obsolete Label template")) << ::testing::PrintToString(messages());
  EXPECT_EQ(slurp(file("OLDLABEL.LBX")), oldBytes);
  EXPECT_TRUE(fs::exists(file("OLDLABEL.LBT")));
  EXPECT_EQ(slurp(file("VXLBLFM3.LBX")), lbx);
}

TEST_F(Templates, AReportTemplateOfTheCharacterPlatformOrTheOldestFormatIsConverted) {
  // Unlike the old label template above, which is replaced by the stored one, these reports are
  // converted where they stand. The second pass deletes what the first one converted and starts
  // over.
  for (const bool oldest : {false, true}) {
    SCOPED_TRACE(oldest ? "oldest format" : "character records only");
    fs::remove(file("VXRPTHD3.FRX"));
    fs::remove(file("VXRPTHD3.FRT"));
    if (oldest) {
      std::vector<rt::FieldDef> fields;
      for (const char* name : {"OBJTYPE", "OBJCODE", "EXPR", "VPOS", "HPOS", "HEIGHT", "WIDTH"}) {
        rt::FieldDef f;
        f.name = name, f.type = std::string(name) == "EXPR" ? 'M' : 'N', f.width = f.type == 'M' ? 10 : 3;
        fields.push_back(f);
      }
      rt::CreateOptions o;
      o.version = rt::DbfVersion::Older;
      auto old = rt::Table::create(file("VXRPTHD3.FRX"), fields, o);
      // The three numbers go into columns 0, 1 and 5 of the field list above, which are OBJTYPE,
      // OBJCODE and HEIGHT: {9, 1, 2} gives type 9, code 1 and height 2. If the list is reordered,
      // these positions have to follow.
      for (const auto& [type, code, height] : std::vector<std::array<int, 3>>{{1, 53, 66}, {9, 1, 2}, {9, 4, 1}, {9, 8, 1}}) {
        std::string r = old->blankRecord();
        old->put(r, 0, rt::Value::number(type, 3, 0));
        old->put(r, 1, rt::Value::number(code, 3, 0));
        old->put(r, 5, rt::Value::number(height, 3, 0));
        old->append(r);
      }
    } else {
      rpt::Layout::create(rpt::Layout::Kind::Report, "DOS").save(file("VXRPTHD3.FRX"));
    }
    for (const char* memo : {"VXRPTHD3.FPT", "VXRPTHD3.fpt"})
      if (fs::exists(file(memo))) fs::rename(file(memo), file("VXRPTHD3.FRT"));
    EXPECT_EQ(vxtempla("FRX", "COPY", "", "Default"), "REPORTS/VXRPTHD3.FRX") << ::testing::PrintToString(messages());
    const rpt::Layout converted = rpt::Layout::open(file("VXRPTHD3.FRX"));
    EXPECT_TRUE(converted.hasPlatform("DOS"));
    ASSERT_TRUE(converted.hasPlatform("WINDOWS"));
    // Equal counts show that the conversion gave every DOS record a WINDOWS counterpart and kept
    // the originals beside them.
    EXPECT_EQ(converted.platformRecords("WINDOWS").size(), converted.platformRecords("DOS").size());
  }
}

}  // namespace
}  // namespace layout
