#include "runtime/script/tablecommands.h"

#include "runtime/error.h"
#include "runtime/script/program.h"

namespace rt::script {

void tableCommand(const std::string& word, const std::string& rest) {
  (void)rest;
  throw Error::withMessage(err::NotAvailable, word + ": the table commands are not available in scripts yet.");
}

bool scanStep(const Stmt& scan, size_t& state, bool first) {
  (void)scan, (void)state, (void)first;
  throw Error::withMessage(err::NotAvailable, "SCAN: the table commands are not available in scripts yet.");
}

}  // namespace rt::script
