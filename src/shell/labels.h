#pragma once
// The program's interface words: the lb_ family that windows, lists, messages and generated layouts show,
// a few vx_ and pg_ texts, and the plural of such a word. Several words are also stored in request rows
// and compared with what is stored (the request types, the ask-at-runtime values, the printer words, the
// cross-tab placeholder, the count key), so a site that changes one in its hook changes the data too.

#include <string>
#include <string_view>

namespace shell {

// Assigns the words as public values. With `wordsOnly` the pg_ texts of the progress window, report
// headings and shut-down handler are left as they are.
void vxsetlbl(bool wordsOnly = false);

// The plural of a word, padded with blanks to the length of the word as passed. In English (and the
// original and test languages) an "s" is added unless the word ends in one; any other interface language
// asks the configuration program's "PLURALIZE" event, which reads `string` and may set `ret_val`.
std::string vxplural(std::string_view word);

}  // namespace shell
