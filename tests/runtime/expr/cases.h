#pragma once
// The table of expression cases, shared by the library test and the kvsh test.

#include <vector>

namespace rt {

struct ExprCase {
  const char* expr;
  const char* expect;  // type letter, TAB, value in plain form
  const char* set1 = nullptr;  // SET switches applied first ("EXACT ON")
  const char* set2 = nullptr;
};

struct BadCase {
  const char* expr;
  int error;
};

const std::vector<ExprCase>& exprCases();
const std::vector<BadCase>& badCases();

}  // namespace rt
