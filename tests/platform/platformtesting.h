#pragma once
// Helpers of the platform tests: the fixtures folder, whole files, Python programs of the system's
// interpreter (where the Debian packages the tests check against live), and the message of an error.

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace plat::testing {

inline std::string fixture(const std::string& name) { return std::string(KV_TEST_DIR) + "/fixtures/" + name; }

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a command line (quoted by the caller) prints, its errors included.
inline std::string output(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs fixtures/SCRIPT with the arguments (quoted by the caller) and returns what it printed.
inline std::string python(const std::string& script, const std::string& args) {
  return output("/usr/bin/python3 '" + fixture(script) + "' " + args);
}

inline std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// The message of the error of type E that a call raises; empty when it raises none.
template <typename E>
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return {};
}

}  // namespace plat::testing
