// The help rows an installation ships (data/system/help.csv) against the help numbers the program's windows
// use: every one-line help number a control, a window or a status line asks for, and every explanation the
// explainer shows (its rows are those of the subsystem EXPLAINER), has its row. A missing row is what the
// status line shows as "*** JUST ADDED! ***" and the explainer as "Sorry, no help is available.".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/prompts.h"
#include "systables/install/csv.h"
#include "uitest.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Where a number was found, for the failure message.
using Uses = std::map<int, std::set<std::string>>;

struct SourceNumbers {
  Uses help, explained;
};

// The help numbers written in the program's sources, in the forms the windows give them: a control's or
// a window's vxhelpno, a call of the help service (also inside an expression text), a named help number
// (kOrderHelp = 21, HelpLines = 122), and a control made by name, caption and help number
// (button("cmdAdd", "\\<Add", 413, ...)). The explanations: the explainer called with a number or a named
// one, and the wizard's steps, whose last figure is the explanation of the step.
SourceNumbers sourceNumbers() {
  // Each form with what a line must hold to be worth matching (the scan stays quick).
  static const std::pair<const char*, std::regex> helpForms[] = {
      {"vxhelpno", std::regex(R"(vxhelpno\s*=\s*rt::Value::number\((\d+)\))")},
      {"vxhelpno", std::regex(R"(setProperty\("vxhelpno",\s*(\d+)\))")},
      {"vxmsghlp", std::regex(R"(vxmsghlp\(\s*(?:rt::)?Value::number\((\d+)\))")},
      {"vxmsghlp", std::regex(R"(vxmsghlp\((\d+))")},
      {"\", \"", std::regex(R"(\(\s*"(?:cmd|chk|opt|txt|lst|cbo|spn|opg)\w*",\s*"[^"]*",\s*(\d+)\b)")},
  };
  static const std::regex namedHelp(R"(\b(k\w*Help\w*|Help[A-Z]\w*)\s*=\s*(\d+)\b)");
  static const std::pair<const char*, std::regex> explained[] = {
      {"vxexplan", std::regex(R"(vxexplan\(\s*(\d+))")},
      {"explainer", std::regex(R"(explainer\(\s*(\d+))")},
      {".bmp", std::regex(R"("wiz\w*\.bmp",\s*(\d+)\})")},
  };
  static const std::regex explainedByName(R"(vxexplan\(\s*(?:\w+::)*(k\w+)\s*\))");
  static const std::regex constant(R"(\b(k\w+)\s*=\s*(\d+)\b)");

  SourceNumbers out;
  // A named number by its name: where it is defined and its value; a use takes the one of its own file
  // (or of its .h/.cpp pair), else every one of that name.
  std::map<std::string, std::vector<std::pair<std::string, int>>> constants;
  std::map<std::string, std::set<std::string>> explainedNames;
  const fs::path src = fs::path(KV_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(e.path());
    const std::string where = fs::relative(e.path(), src).string();
    // Line by line, each form only over the lines that can hold it.
    for (std::string line; std::getline(in, line);) {
      auto each = [&](const char* holds, const std::regex& r, auto&& take) {
        if (line.find(holds) == std::string::npos) return;
        for (auto m = std::sregex_iterator(line.begin(), line.end(), r); m != std::sregex_iterator(); ++m) take(*m);
      };
      for (const auto& [holds, r] : helpForms)
        each(holds, r, [&](const std::smatch& m) { out.help[std::stoi(m[1])].insert(where); });
      each("Help", namedHelp, [&](const std::smatch& m) {
        const std::string name = m[1];
        // The explanations the explainer shows are named as such; a width is no help number.
        for (const char* other : {"Explanation", "Topic", "Overview", "Width", "Height"})
          if (name.find(other) != std::string::npos) return;
        out.help[std::stoi(m[2])].insert(where);
      });
      for (const auto& [holds, r] : explained)
        each(holds, r, [&](const std::smatch& m) { out.explained[std::stoi(m[1])].insert(where); });
      each("vxexplan", explainedByName, [&](const std::smatch& m) { explainedNames[m[1]].insert(where); });
      each(" k", constant, [&](const std::smatch& m) { constants[m[1]].emplace_back(where, std::stoi(m[2])); });
    }
  }
  auto stem = [](const std::string& file) { return fs::path(file).replace_extension().string(); };
  for (const auto& [name, files] : explainedNames) {
    auto c = constants.find(name);
    EXPECT_NE(c, constants.end()) << "the explanation " << name << " is not a number written in the sources";
    if (c == constants.end()) continue;
    for (const std::string& file : files) {
      bool own = false;
      for (const auto& [defined, value] : c->second)
        if (stem(defined) == stem(file)) out.explained[value].insert(file), own = true;
      if (!own)
        for (const auto& [defined, value] : c->second) out.explained[value].insert(file);
    }
  }
  for (Uses* u : {&out.help, &out.explained}) u->erase(0);
  return out;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(ShippedHelpRows, EveryHelpNumberTheWindowsUseHasItsRow) {
  const auto help = systables::install::CsvTable::read(fs::path(KV_SOURCE_DIR) / "data/system/help.csv");
  std::map<std::pair<std::string, int>, size_t> shipped;
  for (size_t r = 0; r < help.size(); ++r)
    shipped.emplace(std::pair{trimmed(help.at(r, "msg_subsys")), std::stoi(help.at(r, "msg_no"))}, r);

  const SourceNumbers used = sourceNumbers();
  ASSERT_GT(used.help.size(), 100u) << "the scan finds the help numbers of the windows";
  for (int n : {19, 20, 21, 142, 214, 266, 303}) EXPECT_TRUE(used.help.count(n)) << n << " is used by a window";
  for (int n : {8, 9, 10, 11, 15, 16}) EXPECT_TRUE(used.explained.count(n)) << n << " is a wizard step";

  for (const auto& [n, files] : used.help) {
    auto row = shipped.find({"", n});
    ASSERT_NE(row, shipped.end()) << "no help row " << n << " (used in " << *files.begin() << ")";
    EXPECT_FALSE(trimmed(help.at(row->second, "msg_text")).empty()) << n;
    EXPECT_FALSE(trimmed(help.at(row->second, "msg_title")).empty()) << n;
  }
  for (const auto& [n, files] : used.explained) {
    auto row = shipped.find({"EXPLAINER", n});
    ASSERT_NE(row, shipped.end()) << "no explanation " << n << " (used in " << *files.begin() << ")";
    EXPECT_FALSE(trimmed(help.at(row->second, "msg_help")).empty()) << n;
  }
}

// The explainer over the help table the installation builds: each wizard step's Help explains the step.
TEST(ShippedHelpRows, TheExplainerShowsTheWizardStepsFromTheInstalledTable) {
  rt::TestRuntime t;
  shell::testing::TempDir dir;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  const fs::path installed = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    if (fs::exists(installed / (std::string("VXMSGHLP") + ext)))
      fs::copy_file(installed / (std::string("VXMSGHLP") + ext), dir.file(std::string("VXMSGHLP") + ext));
  ASSERT_TRUE(fs::exists(dir.file("VXMSGHLP.DBF"))) << "the installation build writes the help table";
  shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
  testing::startHelpService(dir.file("VXMSGSVC.DBF"), dir.file("VXMSGHLP.DBF"));

  for (int step : {15, 8, 9, 10, 11, 16}) {
    SCOPED_TRACE(step);
    host->clearShown();
    shell::vxexplan(step);
    const auto shown = host->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].find("Sorry, no help is available."), std::string::npos) << shown[0];
    EXPECT_GT(shown[0].size(), 80u) << shown[0];
  }
}

}  // namespace
}  // namespace ui
