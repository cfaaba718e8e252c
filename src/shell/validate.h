#pragma once
// Checks of names that the user types and that later become table aliases, file names or the field names
// of result cursors. A refused name is explained through the message service and the check answers false;
// nothing else changes.

#include <string_view>

namespace shell {

// An alias: a letter first, no blanks, only letters, digits and "_" (and "." for an Oracle database).
bool vxvalali(std::string_view alias);
// A file name: an extension other than `forbidden` (compared without regard to case), and a file that
// exists or could be created here. The creation test leaves no file behind. An empty name is accepted.
bool vxvalfil(std::string_view name, std::string_view forbidden = {});
// A field name: "Y" in `emptyOk` accepts an empty name, "Y" in `anyFirst` any first character. Upper-case
// letters, digits and "_" (with pg_intlnames also the international letters), no SQL word and no name
// that begins with ITEM_COUNT.
bool vxvalfnm(std::string_view name, std::string_view emptyOk = "N", std::string_view anyFirst = "N");

}  // namespace shell
