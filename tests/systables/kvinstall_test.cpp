// The installation tool as the build runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "../support/filemode.h"
#include "../support/programs.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string output;
};

// ARGS is the rest of the tool's command line, quoted by the caller.
ToolRun kvinstall(const std::string& args, const std::string& password) {
  kvtest::RunOptions options;
  options.env = {"KV_ADMIN_PASSWORD=" + password};
  kvtest::ProgramRun run = kvtest::runBuiltCommandLine(KV_BINARY_DIR "/bin/kvinstall", args, options);
  return {run.status, run.output};
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class KvInstall : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kvinstall-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(KvInstall, TwoBuildsGiveTheSameTablesAndNeverShowAGivenPassword) {
  const std::string data = std::string(KV_SOURCE_DIR) + "/data";
  const std::string secret = "Given-Pass-Word-42";
  // A group-shared installation: the tool makes its folder under the user's umask.
  kvtest::ScopedUmask umask(002);
  ToolRun a = kvinstall("--data '" + data + "' --out '" + (dir_ / "a").string() + "'", secret);
  ToolRun b = kvinstall("--data '" + data + "' --out '" + (dir_ / "b").string() + "'", secret);
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_EQ(b.status, 0) << b.output;
  std::string ma = slurp(dir_ / "a" / "MANIFEST.txt");
  EXPECT_NE(ma.find("SAMPLE/SALES.DBF"), std::string::npos);
  // The sample requests and their folders are part of what is compared.
  for (const char* table : {"DBFS/VXREQMAS.DBF", "DBFS/VXREQGRP.DBF"}) {
    size_t at = ma.find(table);
    ASSERT_NE(at, std::string::npos) << table;
    EXPECT_EQ(ma.substr(at, ma.find('\n', at) - at).find(" rows=0 "), std::string::npos) << table;
  }
  EXPECT_EQ(ma, slurp(dir_ / "b" / "MANIFEST.txt"));
  // The shipped templates and the system-object table that stores them are the same bytes.
  for (const char* f : {"REPORTS/VXRPTHD3.FRX", "REPORTS/VXRPTHD3.FRT", "REPORTS/VXLBLFM3.LBX", "REPORTS/VXLBLFM3.LBT",
                        "REPORTS/VXLBLFMT.LBX", "REPORTS/VXLBLFMT.LBT", "DBFS/VXSYSOBJ.DBF", "DBFS/VXSYSOBJ.FPT"}) {
    std::string one = slurp(dir_ / "a" / f);
    EXPECT_FALSE(one.empty()) << f;
    EXPECT_EQ(one, slurp(dir_ / "b" / f)) << f;
  }
  EXPECT_EQ(a.output.find(secret), std::string::npos);
  EXPECT_EQ(ma.find(secret), std::string::npos);
  // The password hashes are for the group of the installation, not for every local user.
  ASSERT_EQ(kvtest::modeOf((dir_ / "a").string()), 0775u);
  for (const char* f : {"VXUSERTB.DBF", "VXUSERTB.FPT", "VXUSERTB.cdx"})
    EXPECT_EQ(kvtest::modeOf((dir_ / "a" / f).string()), 0660u) << f;
  EXPECT_EQ(kvtest::modeOf((dir_ / "a" / "VXQUEUE.DBF").string()), 0664u);
  // The new-request samples: a picture of each kind, and a sample row of each kind in each template.
  const std::string sysobj = slurp(dir_ / "a" / "DBFS" / "VXSYSOBJ.DBF");
  for (const char* kind : {"DETAIL", "GROUP", "XTAB", "LABELS", "FORM"}) {
    EXPECT_TRUE(fs::is_regular_file(dir_ / "a" / "BMPS" / (std::string(kind) + ".BMP"))) << kind;
    for (const char* style : {"PRESENTATION", "LEDGER", "CHARACTER"})
      EXPECT_NE(sysobj.find(std::string(kind) + "-" + style), std::string::npos) << kind << "-" << style;
  }
  // The label stocks, metric and not, and the label sample's torn edges.
  const std::string labels = slurp(dir_ / "a" / "DBFS" / "VXLABELS.DBF");
  for (const char* stock : {"Return address 4 across", "Parcel 2 across 99x139 mm"})
    EXPECT_NE(labels.find(stock), std::string::npos) << stock;
  for (const char* edge : {"labelbtm.bmp", "labelrgt.bmp"})
    EXPECT_TRUE(fs::is_regular_file(dir_ / "a" / "BMPS" / edge)) << edge;
}

TEST_F(KvInstall, AGeneratedPasswordIsShownOnceAndARebuildKeepsTheUsers) {
  const std::string data = std::string(KV_SOURCE_DIR) + "/data";
  const std::string out = (dir_ / "inst").string();
  ToolRun first = kvinstall("--data '" + data + "' --out '" + out + "'", "");
  ASSERT_EQ(first.status, 0) << first.output;
  size_t at = first.output.find("password: ");
  ASSERT_NE(at, std::string::npos) << first.output;
  std::string password = first.output.substr(at + 10, 20);
  std::string users = slurp(dir_ / "inst" / "VXUSERTB.DBF");
  EXPECT_EQ(users.find(password), std::string::npos) << "only the hash is stored";
  EXPECT_NE(users.find("$argon2id$"), std::string::npos);

  ToolRun second = kvinstall("--data '" + data + "' --out '" + out + "'", "");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.output.find("password"), std::string::npos) << second.output;
  EXPECT_EQ(slurp(dir_ / "inst" / "VXUSERTB.DBF"), users);

  // With a password file (the bundled sample's build) the password goes only to that file; the build log
  // names the file.
  const fs::path file = dir_ / "sample-pw.txt";
  ToolRun sample = kvinstall("--data '" + data + "' --out '" + (dir_ / "sample").string() + "' --admin-password-file '" +
                                 file.string() + "'",
                             "");
  ASSERT_EQ(sample.status, 0) << sample.output;
  std::string written = slurp(file);
  ASSERT_GT(written.size(), 1u);
  written.pop_back();  // the line's end
  EXPECT_EQ(sample.output.find(written), std::string::npos) << sample.output;
  EXPECT_NE(sample.output.find(file.string()), std::string::npos) << sample.output;
}

TEST_F(KvInstall, BrokenSourcesFailTheBuildWithTheirProblem) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> added;  // lines appended to sources
    const char* problem;
  } cases[] = {
      {{{"joins.csv", "SALES,DEALERS,SALES.car_id,DEALERS.car_id,1,1,Sales,Dealers"}}, "no table DEALERS"},
      // The sample requests go through the request object, which refuses what a user could not save.
      {{{"request_lines.csv", "CARS IN STOCK,column,Car Colour,,,,,,,"}}, "no data item Car Colour"},
      {{{"request_lines.csv", "NO SUCH REQUEST,column,Make,,,,,,,"}}, "no request NO SUCH REQUEST"},
      {{{"request_lines.csv", "CARS IN STOCK,filter,OR,,,,,,,"}}, "The Last filter cannot be an OR."},
      {{{"requests.csv", "ONE ITEM XTAB,Sales,Cross-Tab,d,Report-Columns,Screen,,Detail,,"},
        {"request_lines.csv", "ONE ITEM XTAB,column,Make,,,,,,,"}},
       "A cross tab must have at least two data items."},
      {{{"requests.csv", "NOWHERE,Attic,Detail,d,Report-Columns,Screen,,Detail,,"}}, "no folder Attic"},
      {{{"request_lines.csv", "SALES CHART,chart,Make,Sum,,Bubble,,Sale Amount,,"}}, "a chart needs a type"},
      {{{"request_lines.csv", "CARS IN STOCK,chart,Make,Sum,,Bar,,Sale Amount,,"}}, "two columns of the request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    fs::path data = dir_ / "data";
    fs::remove_all(data);
    fs::copy(fs::path(KV_SOURCE_DIR) / "data", data, fs::copy_options::recursive);
    for (const auto& [file, line] : c.added) std::ofstream(data / "sample" / file, std::ios::app) << line << "\n";
    ToolRun r = kvinstall("--data '" + data.string() + "' --out '" + (dir_ / "out").string() + "'", "x");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "MANIFEST.txt"));
  }

  ToolRun u = kvinstall("--data", "x");
  EXPECT_NE(u.status, 0);
  EXPECT_NE(u.output.find("usage"), std::string::npos);
}

}  // namespace
