#pragma once
// The compiled form of a program, shared by the compiler, the interpreter and the script state. Not for
// use outside the script folder.

#include <memory>
#include <string>
#include <vector>

#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"

namespace rt::script {

enum class Op {
  Assign,
  Store,
  Eval,
  Print,
  If,
  Else,
  EndIf,
  DoCase,
  Case,
  Otherwise,
  EndCase,
  DoWhile,
  EndDo,
  Exit,
  Loop,
  For,
  ForEach,
  EndFor,
  Scan,
  EndScan,
  Text,
  Declare,
  Release,
  Parameters,
  Return,
  ReturnTo,
  Do,
  Set,
  Wait,
  OnError,
  OnEscape,
  Retry,
  Cancel,
  Macro,
  Table,
  Fail
};

// Where an assignment goes: a named value, an element of an array, or an object's property.
struct Target {
  std::string name;        // the named value (without `m.`), or the property for a member target
  std::vector<Expr> subs;  // subscripts of an array element
  Expr object;             // the object of a member target
  bool member = false;
};

// A name being declared (LOCAL, PRIVATE, PUBLIC, DIMENSION) with its dimensions when it is an array.
struct Decl {
  std::string name;
  std::vector<Expr> dims;
  bool array = false;
};

struct Stmt {
  Op op = Op::Fail;
  int line = 0;
  std::string text;  // the statement as written (MESSAGE(1), ASTACKINFO)
  std::string word;  // a keyword argument: the declaration kind, the table command, RELEASE ALL mode ...
  std::string name;  // the name a statement is about (loop variable, TEXT target, DO target, IN file)
  std::string rest;  // text kept for run time (SET, ON ERROR, macros, table commands)
  Expr e1, e2, e3;
  std::vector<Expr> exprs;
  std::vector<std::string> refs;  // DO ... WITH: the plain name of each argument passed by reference
  std::vector<Target> targets;
  std::vector<Decl> decls;
  std::vector<std::string> names;
  std::vector<std::string> block;  // TEXT lines
  bool flag1 = false, flag2 = false, flag3 = false;
  size_t jump = 0;    // the matching statement of a block (ELSE/ENDIF, next CASE, ENDDO, ...)
  size_t head = 0;    // the loop's first statement, for EXIT and LOOP and the loop ends
  int errNumber = 0;  // Fail: the error it raises
  std::string errMessage;
};

struct Proc {
  std::string name;  // upper case
  size_t begin = 0, end = 0;
  std::vector<std::string> params;  // written after the name: local parameters
};

struct Program {
  std::string name;  // upper case
  std::string file;
  // DO and calls of user functions reach only this program's procedures and registered ones.
  bool restricted = false;
  std::vector<Stmt> stmts;
  Proc main;
  std::vector<Proc> procs;
  const Proc* find(std::string_view name) const;
};

// Compiles program text (Script::compile).
rt::Script compileProgram(std::string_view text, std::string name, std::string file, bool restricted = false);

// Runs a procedure of a program with arguments: a frame of named values of its own, an entry on the call
// stack; by-reference arguments get their final values back.
Value invoke(const std::shared_ptr<const Program>& prog, const Proc& proc, std::vector<CallArg>& args);

}  // namespace rt::script
