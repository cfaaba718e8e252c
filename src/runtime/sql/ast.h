#pragma once
// The parsed form of a statement of the native SQL dialect. Expressions stay in this small tree until the
// planner knows the tables of the FROM list; it then binds each one into a compiled expression tree.

#include <memory>
#include <string>
#include <vector>

#include "runtime/expr/nodes.h"
#include "runtime/value/value.h"

namespace rt::sql {

struct Select;

struct SExpr {
  enum Kind {
    Const,      // value
    Name,       // alias (may be empty) . name: a field, or a named value when no table has it
    MemVar,     // m.name
    Index,      // name[args]
    Call,       // name(args)
    Choice,     // IIF / ICASE
    Aggregate,  // name: COUNT SUM AVG MIN MAX; args empty for COUNT(*)
    Neg,
    Not,
    Binary,     // op: arithmetic, AND, OR
    Compare,    // op: = == <> < <= > >= $
    Like,       // args: value, pattern [, escape character]
    InList,     // args: value, items...
    InSub,      // args: value; sub
    Exists,     // sub
    Between,    // args: value, low, high
    IsNull,     // args: value
    SubValue,   // sub: a sub-query answering one value
    RecNo,      // the record number of the block's first table (for UPDATE and DELETE)
  };
  Kind kind = Const;
  expr::Op op = expr::Op::Add;
  bool negated = false;   // NOT LIKE, NOT IN, NOT BETWEEN, IS NOT NULL
  bool distinct = false;  // COUNT(DISTINCT x) and the like
  std::string alias, name;
  Value value;
  std::vector<std::unique_ptr<SExpr>> args;
  std::shared_ptr<Select> sub;
  std::string text;  // as written, for matching ORDER BY / GROUP BY items against the select list
};
using SExprPtr = std::unique_ptr<SExpr>;

enum class JoinKind { Comma, Inner, Left, Right, Full };

struct FromItem {
  std::string table;  // alias of an open work area or a file name
  std::string alias;  // empty: the table's own name
  JoinKind join = JoinKind::Comma;
  SExprPtr on;
};

struct SelectItem {
  SExprPtr e;           // null for * and alias.*
  std::string starOf;   // alias.* (empty with e null: every table)
  std::string as;
};

struct OrderItem {
  SExprPtr e;
  int column = 0;  // ORDER BY n
  bool desc = false;
};

enum class IntoKind { None, Cursor, Table, Array };

struct Select {
  bool distinct = false;
  double top = -1;
  bool percent = false;
  bool withTies = false;  // TOP n WITH TIES: rows equal to the last one on the ORDER BY keys stay too
  std::vector<SelectItem> items;
  std::vector<FromItem> from;
  SExprPtr where;
  std::vector<SExprPtr> groupBy;
  SExprPtr having;
  std::vector<std::pair<bool, std::shared_ptr<Select>>> unions;  // (ALL, select)
  std::vector<OrderItem> orderBy;
  IntoKind into = IntoKind::None;
  std::string intoName;
  bool readWrite = false;
  bool noFilter = false;
};

struct Assignment {
  std::string field;
  SExprPtr e;
};

struct Statement {
  enum Kind { SelectStmt, Insert, Update, Delete } kind = SelectStmt;
  std::shared_ptr<Select> select;  // SELECT, and INSERT ... SELECT
  std::string table;               // INSERT / UPDATE / DELETE
  std::vector<std::string> columns;  // INSERT (columns)
  std::vector<SExprPtr> values;      // INSERT VALUES
  std::vector<Assignment> sets;      // UPDATE
  SExprPtr where;                    // UPDATE / DELETE
};

// Parses one statement; error 10 for a malformed one, 36 for a word that no clause accepts.
Statement parseStatement(std::string_view text);

}  // namespace rt::sql
