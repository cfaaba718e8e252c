#pragma once
// What the script tests share: a fresh runtime with a scripted host, and a temporary folder for program
// files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"

namespace rt::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvscriptXXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string write(const std::string& name, const std::string& contents) const {
    std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << contents;
    return file;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The number of the error `run` raises (its message to `message`), 0 when it raises none.
template <class F>
int errorNumber(F&& run, std::string* message = nullptr) {
  try {
    run();
  } catch (const Error& e) {
    if (message) *message = e.message();
    return e.number();
  }
  return 0;
}

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() : host_(std::make_shared<ScriptedHost>()) {
    rt_->setHost(host_);
    scriptState().programPath = {folder_.path()};
    scriptState().print = [this](const std::string& s) { printed_ += s; };
  }

  // A named value in plain form ("<none>" when there is no such value).
  std::string value(const std::string& name) {
    const Variable* v = rt_->names().find(name);
    if (!v) return "<none>";
    return plainText(v->isArray() ? v->array->at(1) : v->value);
  }

  TestRuntime rt_;
  std::shared_ptr<ScriptedHost> host_;
  TempFolder folder_;
  std::string printed_;
};

}  // namespace rt::testing
