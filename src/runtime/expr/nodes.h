#pragma once
// The compiled tree of an expression. Each node evaluates itself against the current runtime. Nodes keep
// small caches (bound field handles, the function found for a call, argument slots reused from one
// evaluation to the next), so an expression evaluated once per row allocates as little as it can.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/functions.h"
#include "runtime/value/value.h"

namespace rt {
class Runtime;
class FieldScope;
}  // namespace rt

namespace rt::expr {

class Node {
 public:
  virtual ~Node() = default;
  virtual Value eval(Runtime& rt) = 0;
  // The constant this node always answers, or nullptr.
  virtual const Value* constant() const { return nullptr; }
};

using NodePtr = std::unique_ptr<Node>;

// Deepest nesting the parser accepts (operators, calls, parentheses together).
inline constexpr int kMaxDepth = 400;

// A field binding kept by a node: valid while the field scope and its generation are the same.
struct FieldBinding {
  FieldScope* scope = nullptr;
  uint64_t generation = 0;
  int handle = -1;
  bool done = false;
  // The handle of alias.field in the current scope (-1 when there is none).
  int resolve(Runtime& rt, const std::string& alias, const std::string& field);
};

class ConstNode : public Node {
 public:
  explicit ConstNode(Value v) : v_(std::move(v)) {}
  Value eval(Runtime&) override { return v_; }
  const Value* constant() const override { return &v_; }

 private:
  Value v_;
};

// An unqualified name: a field of the selected work area, else a named value.
class NameNode : public Node {
 public:
  NameNode(std::string name, bool memvarOnly) : name_(std::move(name)), memvarOnly_(memvarOnly) {}
  Value eval(Runtime& rt) override;
  const std::string& name() const { return name_; }
  bool memvarOnly() const { return memvarOnly_; }
  // Whether the name is a field now (a bare name argument is passed as an array only when it is not).
  bool isField(Runtime& rt);

 private:
  std::string name_;
  bool memvarOnly_;
  FieldBinding bind_;
};

// alias.field or alias->field; alias.property when the alias names an object value.
class AliasFieldNode : public Node {
 public:
  AliasFieldNode(std::string alias, std::string field) : alias_(std::move(alias)), field_(std::move(field)) {}
  Value eval(Runtime& rt) override;

 private:
  std::string alias_, field_;
  FieldBinding bind_;
};

// A property of the object another node answers.
class MemberNode : public Node {
 public:
  MemberNode(NodePtr base, std::string name) : base_(std::move(base)), name_(std::move(name)) {}
  Value eval(Runtime& rt) override;

 private:
  NodePtr base_;
  std::string name_;
};

class MethodNode : public Node {
 public:
  MethodNode(NodePtr base, std::string name, std::vector<NodePtr> args)
      : base_(std::move(base)), name_(std::move(name)), args_(std::move(args)) {}
  Value eval(Runtime& rt) override;

 private:
  NodePtr base_;
  std::string name_;
  std::vector<NodePtr> args_;
};

// name[i] / name[i, j] (name(i) is a call node that reads an array when the name is one).
class IndexNode : public Node {
 public:
  IndexNode(std::string name, std::vector<NodePtr> subs) : name_(std::move(name)), subs_(std::move(subs)) {}
  Value eval(Runtime& rt) override;

 private:
  std::string name_;
  std::vector<NodePtr> subs_;
};

// An argument written @name.
class RefNode : public Node {
 public:
  explicit RefNode(std::string name) : name_(std::move(name)) {}
  Value eval(Runtime& rt) override;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class CallNode : public Node {
 public:
  CallNode(std::string name, std::vector<NodePtr> args);
  Value eval(Runtime& rt) override;

 private:
  void fillArgs(Runtime& rt, std::vector<CallArg>& slots);
  std::string name_;  // upper case
  std::vector<NodePtr> args_;
  enum class ArgKind : char { Value, Name, Ref };
  std::vector<ArgKind> kinds_;  // how each argument is passed
  const FunctionInfo* fn_ = nullptr;
  std::vector<CallArg> slots_;  // reused between evaluations
  bool busy_ = false;           // the slots are in use by an outer evaluation of this node
};

// IIF(c, a, b) and ICASE(c1, v1, c2, v2, ..., else): only the branch chosen is evaluated.
class ChoiceNode : public Node {
 public:
  explicit ChoiceNode(std::vector<NodePtr> args) : args_(std::move(args)) {}
  Value eval(Runtime& rt) override;

 private:
  std::vector<NodePtr> args_;
};

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contained, And, Or };

class BinaryNode : public Node {
 public:
  BinaryNode(Op op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)) {}
  Value eval(Runtime& rt) override;

 private:
  Op op_;
  NodePtr l_, r_;
};

class NegNode : public Node {
 public:
  explicit NegNode(NodePtr c) : c_(std::move(c)) {}
  Value eval(Runtime& rt) override;

 private:
  NodePtr c_;
};

class NotNode : public Node {
 public:
  explicit NotNode(NodePtr c) : c_(std::move(c)) {}
  Value eval(Runtime& rt) override;

 private:
  NodePtr c_;
};

// An expression with `&` macros: expanded and compiled on each evaluation (the last compile is kept).
class MacroNode : public Node {
 public:
  explicit MacroNode(std::string text) : text_(std::move(text)) {}
  Value eval(Runtime& rt) override;

 private:
  std::string text_;
  std::string lastExpanded_;
  NodePtr last_;
};

// A function by its name or a shortening of it to four or more letters that no other function shares
// (ALLT for ALLTRIM, SUBS for SUBSTR); nullptr when there is none.
const FunctionInfo* findFunction(const std::string& upperName);

// The parser: a tree for the whole text. `pure`: a call of a function that is not pure and `@name`
// are error 3002.
NodePtr parse(std::string_view text, bool pure = false);
// The tree of a text, or a macro node when the text has `&` outside quotes (error 3002 when `pure`).
NodePtr compileNode(std::string_view text, bool pure = false);
bool hasMacro(std::string_view text);

// Operators on values, shared by the nodes and by functions that compute the same way.
Value applyArithmetic(Op op, const Value& a, const Value& b);
Value applyComparison(Op op, const Value& a, const Value& b);

}  // namespace rt::expr
