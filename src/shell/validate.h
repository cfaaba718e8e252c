#pragma once
// Checks of names that the user types and that later become table aliases, file names or the field names
// of result cursors. A refused name is explained through the message service and the check answers false;
// nothing else changes.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// An alias: a letter first, no blanks, only letters, digits and "_" (and "." for an Oracle database).
bool vxvalali(std::string_view alias);
// The same rule without a message: why the alias is refused (the message's text), empty when it is not.
std::string aliasRefusal(std::string_view alias);
// A file name: an extension other than `forbidden` (compared without regard to case), and a file that
// exists or could be created here. The creation test leaves no file behind. An empty name is accepted.
bool vxvalfil(std::string_view name, std::string_view forbidden = {});
// A field name: "Y" in `emptyOk` accepts an empty name, "Y" in `anyFirst` any first character. Upper-case
// letters, digits and "_" (with pg_intlnames also the international letters), no SQL word and no name
// that begins with ITEM_COUNT.
bool vxvalfnm(std::string_view name, std::string_view emptyOk = "N", std::string_view anyFirst = "N");

// The letters of the Windows Latin code page that international names may hold, taken as the Unicode
// characters the code page's codes 138, 140, 154, 156, 159, 192-214, 216-246 and 248-255 stand for.
bool internationalLetter(uint32_t c);
// Whether an upper-case name is a query word: the beginning, at four characters or more, of SELECT,
// DISTINCT, FROM, INTO, FILE, PRINTER, SCREEN, PREFERENCE, NOCONSOLE, PLAIN, NOWAIT, WHERE, GROUP,
// HAVING, UNION, ORDER or DESC, or exactly ALL, AS, TO, AND, OR, BY, ASC or DESC.
bool sqlWord(std::string_view name);

}  // namespace shell
