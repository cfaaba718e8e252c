// The folders under src/ are layers: a file includes headers of its own folder and of the folders before
// it in the build's order (KV_FOLDERS in src/CMakeLists.txt), never of a folder after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace layering {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> folderOrder() {
  std::vector<std::string> order;
  std::istringstream in(KV_FOLDERS);
  for (std::string name; in >> name;) order.push_back(name);
  return order;
}

std::string joined(const std::vector<std::string>& parts, size_t count, const char* separator) {
  std::string out;
  for (size_t i = 0; i < count && i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// What one file's includes break: a line "file:line: ..." for each include of a folder after `folder`.
// Includes of anything that is not one of the folders (system and library headers) are not ours to check.
std::vector<std::string> check(const std::vector<std::string>& order, const std::string& folder,
                               const std::string& file, std::istream& text) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"]([A-Za-z0-9_]+)/[^">]*[">]))");
  auto rank = [&order](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  const size_t own = static_cast<size_t>(rank(folder));
  std::vector<std::string> complaints;
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    size_t target = static_cast<size_t>(rank(m[2].str()));
    if (target >= order.size() || target <= own) continue;
    complaints.push_back(file + ":" + std::to_string(number) + ": #include " + m[1].str() + " reaches up: " +
                         folder + " may include only " + joined(order, own + 1, ", ") + " (src/CMakeLists.txt)");
  }
  return complaints;
}

bool isSource(const fs::path& p) {
  static const std::vector<std::string> kinds = {".h", ".hpp", ".cpp", ".cc", ".inc"};
  return std::find(kinds.begin(), kinds.end(), p.extension().string()) != kinds.end();
}

TEST(Layering, EveryIncludeUnderSrcKeepsToTheFolderOrder) {
  const std::vector<std::string> order = folderOrder();
  const fs::path src = fs::path(KV_SOURCE_DIR) / "src";
  std::vector<std::string> complaints;
  int files = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(src)) {
    if (!top.is_directory()) continue;
    const std::string folder = top.path().filename().string();
    if (std::find(order.begin(), order.end(), folder) == order.end()) {
      complaints.push_back("src/" + folder + ": a folder that is not in KV_FOLDERS (src/CMakeLists.txt)");
      continue;
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      if (!e.is_regular_file() || !isSource(e.path())) continue;
      ++files;
      std::ifstream in(e.path());
      for (std::string& c : check(order, folder, fs::relative(e.path(), KV_SOURCE_DIR).string(), in))
        complaints.push_back(std::move(c));
    }
  }
  EXPECT_GT(files, 0) << "no sources found under " << src;
  EXPECT_TRUE(complaints.empty()) << joined(complaints, complaints.size(), "\n");
}

TEST(Layering, AnIncludeThatReachesUpIsNamedWithItsLineAndTheRule) {
  const std::vector<std::string> order = {"runtime", "shell", "model"};
  std::istringstream text(
      "#include \"shell/a.h\"\n"        // its own folder
      "#include \"runtime/b.h\"\n"      // a folder before it
      "#include <gtest/gtest.h>\n"      // not one of the folders
      "// #include \"model/c.h\"\n"     // a comment
      "#include \"model/d.h\"\n"        // a folder after it
      "  #  include <model/e/f.h>\n");  // the same in the other form
  EXPECT_EQ(check(order, "shell", "src/shell/x.cpp", text),
            (std::vector<std::string>{
                "src/shell/x.cpp:5: #include \"model/d.h\" reaches up: shell may include only runtime, shell "
                "(src/CMakeLists.txt)",
                "src/shell/x.cpp:6: #include <model/e/f.h> reaches up: shell may include only runtime, shell "
                "(src/CMakeLists.txt)"}));
}

}  // namespace
}  // namespace layering
