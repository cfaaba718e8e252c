#pragma once
// The shape of program text before it is run: physical lines joined into statements (comments removed,
// `;` continuation), the raw lines of TEXT ... ENDTEXT blocks, and the clauses of a command line.

#include <string>
#include <string_view>
#include <vector>

namespace rt::script {

// One statement of a program: its text without comments, and the number of its first physical line.
// A TEXT line carries the raw lines up to its ENDTEXT in `block`; `closed` tells whether ENDTEXT came.
struct SourceLine {
  std::string text;
  int line = 0;
  std::vector<std::string> block;
  bool isText = false;
  bool closed = false;
};

// Splits program text at CR LF, CR or LF. Lines starting with `*` or the word NOTE are comments, `&&`
// starts a comment outside quotes, a line ending in `;` goes on on the next line; empty lines are dropped.
std::vector<SourceLine> splitLines(std::string_view text);

// Where the top-level part of `text` (outside quotes, brackets and parentheses) has the word `word`,
// ignoring case; npos when it has none. Searching starts at `from`.
size_t findWord(std::string_view text, std::string_view word, size_t from = 0);

// A command's arguments cut at top-level clause words: the text before the first clause (key empty),
// then each clause word (upper case) with the text up to the next one, trimmed.
struct Clause {
  std::string key;
  std::string text;
};
std::vector<Clause> splitClauses(std::string_view text, const std::vector<std::string_view>& words);

// Splits at top-level commas, each part trimmed.
std::vector<std::string> splitCommas(std::string_view text);

std::string trim(std::string_view s);
std::string upper(std::string_view s);
// Whether `word` is `keyword` or an abbreviation of it of at least four letters (DIME for DIMENSION).
bool isKeyword(std::string_view word, std::string_view keyword);
// The first word of a statement (letters, digits, `_`), and the rest after it, trimmed.
std::string firstWord(std::string_view text);
std::string afterWord(std::string_view text);

}  // namespace rt::script
