/*
 * Answers every request for the administrator program with a message box and false; the list form
 * passes its first argument to the text form.
 */
#include "platform/adminprogram.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace plat {

bool runAdminProgram(std::string_view argument) {
  (void)argument;
  rt::MessageRequest box;
  box.title = "Kelvane!";
  box.text = "The administrator program is not available on this platform";
  box.icon = rt::Icon::Information;
  rt::current().host().messageBox(box);
  return false;
}

bool runAdminProgram(const std::vector<rt::Value>& arguments) {
  // A missing or non-text first argument becomes empty text.
  return runAdminProgram(arguments.empty() || !arguments.front().isText() ? std::string_view()
                                                                         : std::string_view(arguments.front().asString()));
}

bool adminProgramAvailable() { return false; }

}  // namespace plat
