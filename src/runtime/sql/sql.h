#pragma once
// rt::Sql: statements of the native SQL dialect over the tables of the current data session.
//
//   SELECT [DISTINCT] [TOP n [PERCENT] [WITH TIES]] items FROM table [[AS] alias] {, table | [INNER | LEFT | RIGHT |
//     FULL [OUTER]] JOIN table ON cond} [WHERE cond] [GROUP BY ...] [HAVING cond] [UNION [ALL] SELECT ...]
//     [ORDER BY expr | n [ASC | DESC], ...] [INTO CURSOR name [READWRITE] | INTO TABLE file | INTO ARRAY name]
//     [NOFILTER]
//   INSERT INTO table [(fields)] VALUES (exprs) | SELECT ...
//   UPDATE table SET field = expr, ... [WHERE cond]
//   DELETE FROM table [WHERE cond]
//
// A table is the alias of an open work area or a file name (opened in a free work area and left open).
// Expressions are the run time's language, with LIKE, IN, BETWEEN, IS NULL, aggregates and sub-queries;
// text comparisons follow SET ANSI. A SELECT without INTO makes the cursor "Query". Every statement sets
// _TALLY to the rows it produced or changed.

#include <cstdint>
#include <string_view>

#include "runtime/resultset.h"

namespace rt {

// What a statement may do at most: a SELECT keeps its first `maxRows` result rows (0: all of them), and an
// interruptible statement asks the Host between rows whether Esc was pressed, ending with error 1998
// (Interrupted) when it was; nothing is delivered then.
struct SqlLimits {
  uint32_t maxRows = 0;
  bool interruptible = false;
};

class Sql {
 public:
  // Runs a statement; answers what it leaves in _TALLY.
  static uint32_t execute(std::string_view statement, const SqlLimits& limits = {});
  // Runs a SELECT and answers its columns and rows, whatever its INTO clause says.
  static ResultSet query(std::string_view statement, const SqlLimits& limits = {});
};

}  // namespace rt
