#pragma once
// vxexecut: runs one user expression (program text of one or more lines) under an error trap. The text
// runs as a restricted script: it starts no program, and its DO commands and calls reach only its own
// procedures and the program's registered procedures. With pg_erhandl on, an error shows "Execute Error"
// with the error message, the text and the request word, and the answer is the result. The current folder,
// the former error trap and, with pg_clrafterexe, the active window are as they were afterwards.

#include <string_view>

#include "runtime/value/value.h"

namespace output {

rt::Value vxexecut(std::string_view text);

}  // namespace output
