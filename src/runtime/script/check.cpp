#include "runtime/script/check.h"

#include <cctype>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/program.h"

namespace rt {

namespace {

// The name a bare call "name(...)" calls, or empty when the statement is none.
std::string calledName(std::string text) {
  while (!text.empty() && (text[0] == '=' || text[0] == ' ')) text.erase(0, 1);
  size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
  if (i == 0 || std::isdigit(static_cast<unsigned char>(text[0]))) return {};
  size_t j = i;
  while (j < text.size() && text[j] == ' ') ++j;
  return j < text.size() && text[j] == '(' ? text.substr(0, i) : std::string();
}

bool known(const script::Program& prog, const std::string& name) {
  return prog.find(name) != nullptr || functions().find(name) != nullptr;
}

}  // namespace

std::optional<DoomedStatement> firstDoomedStatement(const Script& script) {
  const auto& prog = script.program();
  if (!prog) return std::nullopt;
  for (const script::Stmt& s : prog->stmts) {
    auto doomed = [&](std::string reason) { return DoomedStatement{s.line, s.text, std::move(reason)}; };
    if (s.op == script::Op::Fail || s.errNumber != 0) {
      if (s.errNumber == err::NotAvailable) return doomed("the command is not available here");
      if (!s.errMessage.empty()) return doomed(s.errMessage);
      return doomed(Error(s.errNumber != 0 ? s.errNumber : err::UnknownCommand).message());
    }
    if (s.op == script::Op::Do) {
      if (s.name.find('&') != std::string::npos) continue;
      if (!s.rest.empty()) return doomed("a procedure of another file is not available here");
      if (!known(*prog, s.name)) return doomed("there is no procedure or registered function " + s.name);
    }
    if (s.op == script::Op::Eval) {
      const std::string name = calledName(s.text);
      if (!name.empty() && !known(*prog, name)) return doomed("there is no procedure or function " + name);
    }
  }
  return std::nullopt;
}

}  // namespace rt
