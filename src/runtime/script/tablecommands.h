#pragma once
// The table commands of scripts (SELECT, USE, GO, SKIP, REPLACE, APPEND BLANK, DELETE, LOCATE, SEEK,
// INDEX ON, REINDEX) and
// the SCAN loop, over the data session of the run.

#include <cstddef>
#include <string>

namespace rt::script {

struct Stmt;

// A name written plainly or as a name expression in parentheses: the name's text; error 9 when the
// expression gives no text.
std::string nameOf(const std::string& text);
// Runs one table command: `word` is the command (SELECT, USE, ...), `rest` the text after it.
void tableCommand(const std::string& word, const std::string& rest);
// SET ORDER and SET INDEX: `rest` is the text after ORDER or INDEX.
void setOrderCommand(const std::string& rest);
void setIndexCommand(const std::string& rest);
// One step of SCAN [FOR cond] [WHILE cond]: false when the loop ends. `state` is the loop's own.
bool scanStep(const Stmt& scan, size_t& state, bool first);

}  // namespace rt::script
