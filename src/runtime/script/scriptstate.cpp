#include "runtime/script/scriptstate.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/filecase.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/script/lines.h"
#include "runtime/script/program.h"

namespace rt {

namespace fs = std::filesystem;

ScriptError::ScriptError(const Error& e, ErrorInfo where)
    : Error(Error::withMessage(e.number(), e.message())), where_(std::move(where)) {
  where_.detail = e.detail();
}

ScriptStopped::ScriptStopped(bool cancelled)
    : Error(Error::withMessage(err::Interrupted,
                               cancelled ? "The program was cancelled." : errorMessage(err::Interrupted))),
      cancelled_(cancelled) {}

ScriptState& scriptState() {
  return current().get<ScriptState>();
}

std::string routineName(std::string_view name) {
  std::string n = script::trim(name);
  size_t cut = n.find_last_of("/\\");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  size_t dot = n.rfind('.');
  if (dot != std::string::npos && script::upper(n.substr(dot)) == ".PRG") n = n.substr(0, dot);
  return n;
}

std::string ScriptState::findProgram(std::string_view name) const {
  std::string n = script::trim(name);
  if (n.empty()) return {};
  std::replace(n.begin(), n.end(), '\\', '/');  // programs\vxbldchart names a folder here too
  // The file in any letter case (error 3004 when several differ only in case and none is spelled as
  // given); a relative name, with or without folders, is looked for under each program folder in turn.
  auto find = [](const fs::path& p) {
    std::error_code ec;
    std::string path = resolveFileCase(p.string(), ".prg");
    return fs::is_regular_file(path, ec) ? path : std::string();
  };
  fs::path p(n);
  if (p.is_absolute()) return find(p);
  // The working folder is searched too, after the folders of the path: a program the start-up found
  // there is found by every later call.
  std::vector<std::string> folders = programPath;
  folders.push_back(".");
  for (const auto& folder : folders) {
    std::string found = find(fs::path(folder) / p);
    if (!found.empty()) return found;
  }
  return {};
}

Script ScriptState::loadProgram(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw Error(err::FileNotFound, path);
  int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  auto it = files_.find(path);
  if (it != files_.end() && it->second.mtime == mtime && it->second.size == st.st_size &&
      it->second.inode == st.st_ino)
    return it->second.script;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(err::AccessDenied, path);
  std::ostringstream text;
  text << in.rdbuf();
  Script s = Script::compile(text.str(), fs::path(path).stem().string(), path);
  files_[path] = Cached{mtime, static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_ino), s};
  return s;
}

Script ScriptState::command(const std::string& text) {
  auto it = commands_.find(text);
  if (it != commands_.end()) return it->second;
  // Macros may make a new text each time: the cache is bounded.
  if (commands_.size() >= 256) commands_.clear();
  Script s = Script::compile(text);
  commands_.emplace(text, s);
  return s;
}

const FunctionInfo* ScriptState::userFunction(std::string_view name) {
  std::shared_ptr<const script::Program> prog;
  const script::Proc* proc = nullptr;
  // A routine of a restricted program calls only the procedures of its own program.
  if (!stack.empty() && stack.back().program && stack.back().program->restricted) {
    prog = stack.back().program;
    proc = prog->find(name);
    if (!proc) throw Error(err::ProgramNotAllowed, upperName(name));
  }
  for (auto it = stack.rbegin(); it != stack.rend() && !proc; ++it)
    if (it->program && (proc = it->program->find(name))) prog = it->program;
  if (!proc) {
    std::string path = findProgram(name);
    if (path.empty()) return nullptr;
    prog = loadProgram(path).program();
    proc = &prog->main;
  }
  auto key = std::make_pair(static_cast<const void*>(proc), std::string());
  auto found = userFns_.find(key);
  if (found != userFns_.end()) return &found->second;
  FunctionInfo info;
  info.name = upperName(name);
  info.minArgs = 0;
  info.maxArgs = -1;
  // The closure keeps its program alive, so the procedure it points into stays valid.
  info.fn = [prog, proc](std::vector<CallArg>& args) { return script::invoke(prog, *proc, args); };
  return &userFns_.emplace(key, std::move(info)).first->second;
}

ErrorTrap::ErrorTrap(std::function<void(const ErrorInfo&)> onError) {
  ScriptState& st = scriptState();
  savedText_ = st.onError;
  savedNative_ = st.nativeTrap;
  st.nativeTrap = std::move(onError);
}

ErrorTrap::~ErrorTrap() {
  ScriptState& st = scriptState();
  st.onError = savedText_;
  st.nativeTrap = savedNative_;
}

Value callProgram(std::string_view name, std::vector<CallArg> args) {
  ScriptState& st = scriptState();
  std::string path = st.findProgram(name);
  if (!path.empty()) return st.loadProgram(path).run(std::move(args));
  if (const FunctionInfo* fn = functions().find(routineName(name))) {
    int n = static_cast<int>(args.size());
    if (n < fn->minArgs || (fn->maxArgs >= 0 && n > fn->maxArgs)) throw Error(err::InvalidArgument);
    return fn->fn(args);
  }
  throw Error(err::FileNotFound, script::trim(name) + ".prg");
}

std::string configProgram() {
  const Variable* v = current().names().find("pg_config");
  if (!v) return "VXCONFIG";
  if (v->isArray() || !v->value.isText()) return {};
  std::string name = script::trim(v->value.asString());
  if (script::upper(name) == "NOCONFIG") return {};
  return name;
}

void callConfig(std::string_view event) {
  std::string name = configProgram();
  if (name.empty()) return;
  std::vector<CallArg> args(1);
  args[0].value = Value::text(std::string(event));
  callProgram(name, std::move(args));
}

}  // namespace rt
