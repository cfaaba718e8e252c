/*
 * Writes an installation built in memory to a temporary folder as DBF files and reads them back in
 * several ways: with compareWritten, with the runtime's own tables, with the shell's opener and
 * with the dbfread Python package. The installation is built once before the first test and shared
 * through a static pointer, so a test that wants other data alters a copy. Each test starts from
 * an empty folder and therefore writes first. Rows count from 0 in memory and from 1 in the files,
 * hence the conversions by 1.
 */
#include "systables/install/dbfwriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/programs.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/table/dbf.h"
#include "shell/openfl.h"

namespace systables::install {
namespace {

namespace fs = std::filesystem;

class WrittenInstallation : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildOptions o;
    o.dataDir = fs::path(KV_SOURCE_DIR) / "data";
    o.adminPasswordHash = "$argon2id$v=19$m=65536,t=2,p=1$test";
    inst_ = new Installation(buildInstallation(o));
  }
  static void TearDownTestSuite() { delete inst_; }
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kvwritten-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so the folder's real name can be taken
    // from tmpl only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Shared by the whole suite and freed after its last test. A change made through it would reach
  // the tests that run later.
  static Installation* inst_;
  rt::TestRuntime run_;
  fs::path dir_;
};
Installation* WrittenInstallation::inst_ = nullptr;

TEST_F(WrittenInstallation, TablesReadBackAsWrittenAndDifferencesAreFound) {
  DbfWriter().write(dir_, *inst_);
  for (const std::string& p : compareWritten(dir_, *inst_)) ADD_FAILURE() << p;

  Installation changed = *inst_;
  TableData& sales = changed.table("SALES");
  // Index 10 in memory is record 11 in the file, the number the problem text gives.
  sales.set(sales.rows[10], "amount", rt::Value::number(1));
  // The files stay as they were and the expected data changes: 14 MAKES records are on disk, while
  // the copy now has 13 rows.
  changed.table("MAKES").rows.pop_back();
  std::vector<std::string> problems = compareWritten(dir_, changed);
  ASSERT_EQ(problems.size(), 2u);
  // MAKES is reported before SALES although SALES was altered first, so the order of the problems
  // does not follow the order of the edits.
  EXPECT_NE(problems[0].find("SAMPLE/MAKES.DBF: 14 records written"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("SAMPLE/SALES.DBF record 11 AMOUNT"), std::string::npos) << problems[1];

  // A file that is gone must come back as one problem that begins with its path. Comparing with
  // the unaltered installation keeps the two earlier differences out of the count.
  fs::remove(dir_ / "DBFS" / "VXRDJOIF.DBF");
  problems = compareWritten(dir_, *inst_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("DBFS/VXRDJOIF.DBF: ", 0), 0u) << problems[0];
}

TEST_F(WrittenInstallation, StructureRowsHoldTablesWithTheDescribedFields) {
  DbfWriter().write(dir_, *inst_);
  std::shared_ptr<rt::Table> sysobj = rt::Table::open((dir_ / "DBFS" / "VXSYSOBJ.DBF").string());
  int memo = sysobj->fieldIndex("obj_memo"), cls = sysobj->fieldIndex("obj_class");
  // Besides structures and templates: a new-request sample of each of five kinds in each of three styles.
  size_t samples = 0;
  for (uint32_t r = 1; r <= sysobj->recordCount(); ++r)
    samples += sysobj->get(sysobj->record(r), cls).asString().rfind("NEW REQUEST SAMPLE", 0) == 0;
  EXPECT_EQ(samples, 15u);
  ASSERT_EQ(sysobj->recordCount(), inst_->structureRows.size() + inst_->templateRows.size() + samples);
  // The template rows hold the bytes of the files the writer put in the layout folder.
  for (const Installation::TemplateRow& t : inst_->templateRows) {
    std::string file = inst_->templates.at(t.templ).file;
    // A template and its memo file differ in the last letter of the name: REPORTS/VXRPTHD3.FRX
    // becomes REPORTS/VXRPTHD3.FRT.
    if (t.memo) file.back() = 'T';
    std::ifstream in(dir_ / file, std::ios::binary);
    std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(shipped.empty()) << file;
    EXPECT_EQ(sysobj->get(sysobj->record(static_cast<uint32_t>(t.row + 1)), memo).asString(), shipped) << file;
  }
  for (uint32_t n = 1; n <= inst_->structureRows.size(); ++n) {
    uint32_t r = static_cast<uint32_t>(inst_->structureRows[n - 1].row + 1);
    std::string cls_ = sysobj->get(sysobj->record(r), cls).asString();
    std::string bytes = sysobj->get(sysobj->record(r), memo).asString();
    fs::path file = dir_ / ("STRUCT" + std::to_string(r) + ".DBF");
    // The stream is a temporary that is closed at the end of this statement, so the bytes are on
    // disk before the table is opened from them.
    std::ofstream(file, std::ios::binary) << bytes;
    // The program makes a new table from such a row as CREATE FROM does.
    std::shared_ptr<rt::Table> s = rt::Table::open(file.string());
    std::vector<rt::FieldDef> got = rt::fieldsFromStructure(*s);
    FieldList want = FieldList::of(*inst_->structureRows[n - 1].described);
    // Stops the test on a different count, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), want.fields().size()) << cls_;
    for (size_t i = 0; i < got.size(); ++i) {
      const FieldSpec& f = want.fields()[i];
      EXPECT_EQ(got[i].name, f.name) << cls_;
      EXPECT_EQ(got[i].type, f.type) << f.name;
      EXPECT_EQ(got[i].width, f.width) << f.name;
      EXPECT_EQ(got[i].decimals, f.decimals) << f.name;
    }
  }
}

TEST_F(WrittenInstallation, TheSystemTableOpenerAcceptsEveryTableAndKeepsThisPlatformsRows) {
  DbfWriter().write(dir_, *inst_);
  auto host = std::make_shared<rt::ScriptedHost>();
  // The host records what is shown to the user; the check at the end of the test requires that
  // opening these tables showed nothing.
  run_->setHost(host);
  run_->names().assign("vx_wait", rt::Value::number(1));
  run_->names().assign("vx_msgfl", rt::Value::text((dir_ / "DBFS" / "VXMSGSVC.DBF").string()));
  struct Case {
    const char* name;
    const char* alias;
    std::string file;
    const char* first;
    const char* newest;
    size_t rows;  // visible after the opener's platform filter
  };
  // Every row the installation ships (the message table keeps each of them).
  constexpr size_t kShipped = SIZE_MAX;
  // The row counts are what a walk through the opened table meets, which can be fewer than the
  // file holds. For VXSYSOBJ, 23 is the 15 samples and 8 other rows.
  const Case cases[] = {
      {"Data Item", "Rpt_Ditem", "DBFS/VXRDITMF.DBF", "RDI_NAME", "RDI_SYSTEM", 37},
      {"Relationship", "Rpt_Join", "DBFS/VXRDJOIF.DBF", "ALIAS1", "ALIAS2KEY", 5},
      {"Request", "Rpt_Rqst", "DBFS/VXREQMAS.DBF", "RQ_NAME", "OUT_GSTYLE", 0},
      {"Request Groups", "REQ_TREE", "DBFS/VXREQGRP.DBF", "GRP_NAME", "GRP_CKEY", 0},
      {"Rpt Style", "Rpt_Style", "DBFS/VXSTYLEF.DBF", "STYLE_NAME", "VER3X", 3},
      {"Label Layouts", "VX_LABELS", "DBFS/VXLABELS.DBF", "TYPE", "CSPACEBTWN", 13},
      {"System Object", "VXSYSOBJ", "DBFS/VXSYSOBJ.DBF", "", "", 23},  // with the 15 new-request samples
      {"User Table", "VX_USER", "VXUSERTB.DBF", "LG_USERID", "LG_ADMIN", 1},
      {"Message file", "VXMsgSvc", "DBFS/VXMSGSVC.DBF", "", "", kShipped},
      {"Report Set", "VXPREFER", "VXPREFER.DBF", "PF_NAME", "PF_COLSPC", 1},
  };
  for (const Case& c : cases) {
    shell::OpenFlOptions o;
    o.firstField = c.first;
    o.newField = c.newest;
    ASSERT_TRUE(shell::vxopenfl(c.name, c.alias, (dir_ / c.file).string(), o)) << c.name;
    rt::WorkArea& a = rt::session().current();
    size_t n = 0;
    // Moving with goTop and skip respects the filter the opener set, which a plain record count
    // would not.
    for (a.goTop(); !a.eof(); a.skip()) ++n;
    EXPECT_EQ(n, c.rows == kShipped ? inst_->table(c.alias).rows.size() : c.rows) << c.name;
  }
  EXPECT_TRUE(host->shown().empty());
}

TEST_F(WrittenInstallation, AnIndependentReaderOpensEveryTable) {
  DbfWriter().write(dir_, *inst_);
  fs::path script = dir_ / "read.py";
  std::ofstream(script)
      << "import sys, dbfread\n"
         "for f in sys.argv[2:]:\n"
         "    # VXSYSOBJ's memos hold files (structures, layout templates): bytes, not text\n"
         "    t = dbfread.DBF(sys.argv[1] + '/' + f, load=True, char_decode_errors='strict', raw='VXSYSOBJ' in f)\n"
         "    print(f, len(t.records))\n";
  // The first argument is the folder and the rest are file names, matching the script's argv[1]
  // and argv[2:]. The script prints in argument order, so the expected text is built in the same
  // loop.
  std::vector<std::string> args{dir_.string()};
  std::string expected;
  for (const TableData& t : inst_->tables) {
    args.push_back(t.file);
    expected += t.file + " " + std::to_string(t.rows.size()) + "\n";
  }
  kvtest::ProgramRun r = kvtest::runPython(script.string(), args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, expected);
}

// A DBF header holds the date of its last update, so equal bytes are expected only of writes made
// on one day.
TEST_F(WrittenInstallation, WritingTwiceOnOneDayGivesTheSameFiles) {
  fs::path a = dir_ / "a", b = dir_ / "b";
  DbfWriter().write(a, *inst_);
  DbfWriter().write(b, *inst_);
  for (const TableData& t : inst_->tables) {
    if (t.alias == "VX_USER") continue;
    for (const char* ext : {".DBF", ".FPT"}) {
      fs::path fa = fs::path(a / t.file).replace_extension(ext),
               fb = fs::path(b / t.file).replace_extension(ext);
      // A table may have no FPT file. Both folders must then lack it, and the comparison moves on.
      ASSERT_EQ(fs::exists(fa), fs::exists(fb));
      if (!fs::exists(fa)) continue;
      std::ifstream ia(fa, std::ios::binary), ib(fb, std::ios::binary);
      std::string sa((std::istreambuf_iterator<char>(ia)), {}), sb((std::istreambuf_iterator<char>(ib)), {});
      // Compared as a plain condition, so that a failure prints the file name and not two binary
      // files.
      EXPECT_TRUE(sa == sb) << fa;
    }
  }
}

}  // namespace
}  // namespace systables::install
