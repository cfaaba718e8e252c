#pragma once
// Helpers of the platform tests: the fixtures folder, whole files, Python programs of the system's
// interpreter (where the Debian packages the tests check against live), and the message of an error.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../support/programs.h"

namespace plat::testing {

inline std::string fixture(const std::string& name) { return std::string(KV_TEST_DIR) + "/fixtures/" + name; }

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the outside program NAME prints with the rest of its command line (quoted by the caller), its
// errors included.
inline std::string output(const std::string& name, const std::string& rest) {
  return kvtest::runCommandLine(name, rest).output;
}

// Runs fixtures/SCRIPT with the arguments (quoted by the caller) and returns what it printed.
inline std::string python(const std::string& script, const std::string& args) {
  return output("python3", kvtest::shellQuote(fixture(script)) + " " + args);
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
