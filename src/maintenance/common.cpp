/*
 * Holds what long table passes share: keeping the selected area and Esc handling, announcing the
 * end, calling registered functions and checking a table for its index file. KeepPlace has to be
 * created before the pass changes either value, since its destructor restores what the constructor
 * found.
 */
#include "maintenance/common.h"

#include <filesystem>
#include <fstream>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/status.h"
#include "shell/text.h"

namespace maintenance {

KeepPlace::KeepPlace() : area_(rt::session().selected()), onEscape_(rt::scriptState().onEscape) {}

KeepPlace::~KeepPlace() {
  rt::scriptState().onEscape = onEscape_;
  rt::session().select(area_);
}

bool upgradeRun() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof()) return false;
  // Only the start of the action counts, so " update all" passes as well as "UPDATE".
  return shell::text::upper(shell::text::trimAll(batch->get("action").asString())).rfind("UPDATE", 0) == 0;
}

void finishPass() {
  rt::Host& host = rt::current().host();
  if (upgradeRun()) {
    host.clearWait();
  } else {
    rt::WaitRequest done;
    done.text = "DONE!";
    done.wait = false;
    host.waitWindow(done);
  }
  shell::vxmessag(rt::Value::text("#RESET"));
}

}  // namespace maintenance

namespace maintenance {

bool callApplication(std::string_view function) {
  const rt::FunctionInfo* fn = rt::functions().find(function);
  if (!fn) return false;
  std::vector<rt::CallArg> none;
  const rt::Value v = fn->fn(none);
  // A result that is not logical counts as false, as does a function that is not registered.
  return v.type() == rt::Type::Logical && v.asLogical();
}

bool structuralIndexMissing(std::string_view table) {
  std::filesystem::path p(table);
  if (!std::filesystem::exists(p)) return false;
  for (const char* ext : {".cdx", ".CDX"})
    if (std::filesystem::exists(std::filesystem::path(p).replace_extension(ext))) return false;
  // A table without the mark of a structural index needs none.
  std::ifstream in(p, std::ios::binary);
  // The flag byte is at offset 28, so 29 bytes are enough; a shorter file fails the read and gives
  // false.
  char header[29] = {};
  in.read(header, sizeof header);
  return in && (static_cast<unsigned char>(header[28]) & 0x01);
}

}  // namespace maintenance
