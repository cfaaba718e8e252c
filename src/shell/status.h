#pragma once
// Feedback while the program works: the one-line status message, and the progress window of long steps.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// Shows a status message ("#RESET" at its start brings back the ready message; anything but a text clears
// the line). With `persist` and no status bar, the message stays in a window of its own.
void vxmessag(const rt::Value& message, bool persist = false);
// Shows the current status message again.
void vxhilite();

// The message that names the file an output was written to ("Output written to /home/.../SALES.PDF").
std::string writtenMessage(const std::string& file);

// The progress window: "CREATE" with two prompts (true), "UPDATE" with a percentage (an empty text, so the
// call can stand inside an expression), "DESTROY" (true).
rt::Value vxthermo(std::string_view action, const rt::Value& first = {}, const rt::Value& second = {});

}  // namespace shell
