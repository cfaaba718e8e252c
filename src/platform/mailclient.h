#pragma once
// The desktop's mail program: whether one is registered, and a compose window of it opened with a file
// attached, through the desktop's own command (xdg-email, of the xdg-utils package), started with an
// argument vector (no shell), so an address or subject is only ever one argument.

#include <string>
#include <vector>

namespace plat {

// Whether this machine has a desktop mail program: a desktop entry that handles mailto: links in the
// applications folders of the XDG data folders.
bool desktopMailClientInstalled();

struct ComposeRequest {
  std::vector<std::string> to;  // each passed as it is, as one argument; none: the person types them
  std::string subject;
  std::string body;        // empty: none
  std::string attachment;  // empty: none
};

// Opens the compose window: `xdg-email [--attach FILE] [--subject S] [--body B] ADDRESS...`. True when the
// command took it; otherwise false with the reason in `why`.
bool composeMail(const ComposeRequest& request, std::string& why);

}  // namespace plat
