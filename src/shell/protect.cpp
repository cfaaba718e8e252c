#include "shell/protect.h"

#include <filesystem>
#include <memory>

#include "platform/secrets.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"

namespace shell {

namespace {

// The secrets of the installation in the working folder, read on first use by this run.
const plat::Secrets& installationSecrets() {
  namespace fs = std::filesystem;
  struct Held {
    fs::path file;
    std::unique_ptr<plat::Secrets> secrets;
  };
  Held& held = rt::current().get<Held>();
  fs::path file = fs::absolute(plat::Secrets::kKeyFileName);
  if (!held.secrets || held.file != file) {
    try {
      held.secrets = std::make_unique<plat::Secrets>(file);
      held.file = file;
    } catch (const plat::SecretError& e) {
      throw rt::Error::withMessage(rt::err::AccessDenied, e.what());
    }
  }
  return *held.secrets;
}

std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

rt::Value argOf(std::vector<rt::CallArg>& args, size_t i) {
  return i < args.size() && !args[i].isArray() ? args[i].value : rt::Value();
}

const rt::FunctionRegistrar registrar{
    {"ENCRYPT", 1, 3, [](std::vector<rt::CallArg>& a) { return rt::Value::text(encrypt(argOf(a, 0))); }},
    {"DECRYPT", 1, 3, [](std::vector<rt::CallArg>& a) { return rt::Value::text(decrypt(argOf(a, 0))); }},
    {"FNGETPWD", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(fngetpwd(argOf(a, 0))); }},
};

}  // namespace

std::string encrypt(const rt::Value& text, int /*scheme*/) {
  std::string clear = textOf(text);
  if (clear.empty()) return {};
  return installationSecrets().protect(clear);
}

std::string decrypt(const rt::Value& stored, int /*scheme*/) {
  std::string value(rt::chars::trimRight(textOf(stored)));
  if (value.empty()) return {};
  if (!plat::Secrets::isProtected(value)) return value;  // an older row's clear text
  try {
    return installationSecrets().reveal(value);
  } catch (const plat::SecretError& e) {
    throw rt::Error::withMessage(rt::err::AccessDenied, e.what());
  }
}

bool isPasswordHash(std::string_view stored) {
  return rt::chars::trimLeft(stored).substr(0, 10) == "$argon2id$";
}

std::string fngetpwd(const rt::Value& stored) {
  std::string value = textOf(stored);
  if (isPasswordHash(value)) return {};
  try {
    return decrypt(rt::Value::text(value));
  } catch (const rt::Error&) {
    return {};
  }
}

}  // namespace shell
