#include "runtime/expr/nodes.h"

#include <cstdint>

#include "runtime/error.h"
#include "runtime/expr/admission.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"

namespace rt::expr {

int FieldBinding::resolve(Runtime& rt, const std::string& alias, const std::string& field) {
  FieldScope* scope = rt.fieldScope();
  if (!scope) return -1;
  if (!done || scope != this->scope || scope->generation() != generation) {
    this->scope = scope;
    generation = scope->generation();
    handle = scope->bind(alias, field);
    done = true;
  }
  return handle;
}

// ---- names ------------------------------------------------------------------------------------------

bool NameNode::isField(Runtime& rt) {
  return !memvarOnly_ && bind_.resolve(rt, std::string(), name_) >= 0;
}

Value NameNode::eval(Runtime& rt) {
  if (!memvarOnly_) {
    int h = bind_.resolve(rt, std::string(), name_);
    if (h >= 0) return rt.fieldScope()->read(h);
  }
  return rt.names().value(name_);
}

Value AliasFieldNode::eval(Runtime& rt) {
  if (const Variable* v = rt.names().find(alias_); v && !v->isArray() && v->value.type() == Type::Object) {
    Value out;
    const ObjectRef& o = v->value.asObject();
    if (!o) throw Error(err::PropertyNotFound, chars::upper(field_));
    if (!o->getProperty(field_, out)) throw Error(err::PropertyNotFound, chars::upper(field_));
    return out;
  }
  int h = bind_.resolve(rt, alias_, field_);
  if (h < 0) throw Error(err::AliasNotFound, chars::upper(alias_));
  return rt.fieldScope()->read(h);
}

namespace {

const ObjectRef& objectOf(const Value& v, const std::string& member) {
  if (v.type() != Type::Object || !v.asObject()) throw Error(err::UnknownMember, chars::upper(member));
  return v.asObject();
}

}  // namespace

Value MemberNode::eval(Runtime& rt) {
  Value base = base_->eval(rt);
  const ObjectRef& o = objectOf(base, name_);
  Value out;
  if (!o->getProperty(name_, out)) throw Error(err::PropertyNotFound, chars::upper(name_));
  return out;
}

Value MethodNode::eval(Runtime& rt) {
  Value base = base_->eval(rt);
  const ObjectRef& o = objectOf(base, name_);
  if (rt.pureMode() && !o->pureMethod(name_)) throw Error(err::HasEffect, chars::upper(name_) + "()");
  std::vector<Value> args;
  args.reserve(args_.size());
  for (auto& a : args_) args.push_back(a->eval(rt));
  Value out;
  if (!o->callMethod(name_, args, out)) throw Error(err::UnknownMember, chars::upper(name_));
  return out;
}

namespace {

size_t subscript(const Value& v) {
  if (!v.isNumeric() || v.isNull()) throw Error(err::DataTypeMismatch);
  double d = v.asNumber();
  if (!(d >= 1 && d < 2147483648.0)) throw Error(err::SubscriptOutOfBounds);
  return static_cast<size_t>(d);
}

// The element that one or two subscripts name.
Value elementAt(Runtime& rt, std::shared_ptr<Array> arr, std::vector<NodePtr>& subs) {
  // `arr` is held while the subscripts are evaluated, whatever they do to the name.
  size_t i = subscript(subs[0]->eval(rt));
  if (subs.size() == 1) return arr->at(i);
  size_t j = subscript(subs[1]->eval(rt));
  if (!arr->twoDimensional()) throw Error(err::SubscriptOutOfBounds);
  return arr->at(i, j);
}

}  // namespace

Value IndexNode::eval(Runtime& rt) {
  Variable* var = rt.names().find(name_);
  if (!var) throw Error(err::VariableNotFound, chars::upper(name_));
  if (!var->isArray()) throw Error(err::NotAnArray, chars::upper(name_));
  return elementAt(rt, var->array, subs_);
}

Value RefNode::eval(Runtime& rt) {
  return rt.names().value(name_);
}

// ---- calls ------------------------------------------------------------------------------------------

const FunctionInfo* findFunction(const std::string& upperName) {
  if (const FunctionInfo* f = functions().find(upperName)) return f;
  // A name of four or more letters may be cut short, as long as one function alone begins with it.
  if (upperName.size() < 4) return nullptr;
  const FunctionInfo* only = nullptr;
  for (const std::string& n : functions().names()) {
    if (n.compare(0, upperName.size(), upperName) != 0) continue;
    if (only) return nullptr;
    only = functions().find(n);
  }
  return only;
}

CallNode::CallNode(std::string name, std::vector<NodePtr> args)
    : name_(std::move(name)), args_(std::move(args)) {
  // A known function's argument count is checked once, here.
  if (const FunctionInfo* f = findFunction(name_)) {
    int n = static_cast<int>(args_.size());
    if (n < f->minArgs || (f->maxArgs >= 0 && n > f->maxArgs)) throw Error(err::InvalidArgument);
  }
  slots_.resize(args_.size());
  for (auto& a : args_) {
    if (dynamic_cast<RefNode*>(a.get()))
      kinds_.push_back(ArgKind::Ref);
    else if (dynamic_cast<NameNode*>(a.get()))
      kinds_.push_back(ArgKind::Name);
    else
      kinds_.push_back(ArgKind::Value);
  }
}

void CallNode::fillArgs(Runtime& rt, std::vector<CallArg>& slots) {
  Names& names = rt.names();
  for (size_t i = 0; i < args_.size(); ++i) {
    CallArg& slot = slots[i];
    slot.array.reset();
    if (!slot.refName.empty()) slot.refName.clear();
    Node* a = args_[i].get();
    bool fills = i < 32 && (fn_->arrayArgs >> i & 1u);
    std::string_view bare;
    if (kinds_[i] == ArgKind::Ref) {
      slot.refName = static_cast<RefNode*>(a)->name();
      bare = slot.refName;
    } else if (kinds_[i] == ArgKind::Name) {
      auto* nm = static_cast<NameNode*>(a);
      if (!nm->isField(rt)) bare = nm->name();
    }
    if (!bare.empty()) {
      Variable* v = names.find(bare);
      if (fills && (!v || !v->isArray())) {
        names.dimension(bare, 1);
        v = names.find(bare);
      }
      if (v && v->isArray()) {
        slot.array = v->array;
        slot.value = Value();
        continue;
      }
    }
    slot.value = a->eval(rt);
  }
}

Value CallNode::eval(Runtime& rt) {
  bool user = false;
  if (!fn_) {
    // name(i) reads an array element when the name is an array (until the name is found to be a function).
    if (Variable* v = rt.names().find(name_); v && v->isArray() && !args_.empty() && args_.size() <= 2)
      return elementAt(rt, v->array, args_);
    fn_ = findFunction(name_);
    if (!fn_) {
      // A procedure of a running program or a program file: looked up on every call, never kept.
      fn_ = rt.get<ScriptState>().userFunction(name_);
      if (!fn_) throw Error(err::FileNotFound, chars::lower(name_) + ".prg");
      user = true;
    }
    int n = static_cast<int>(args_.size());
    if (n < fn_->minArgs || (fn_->maxArgs >= 0 && n > fn_->maxArgs)) {
      fn_ = nullptr;
      throw Error(err::InvalidArgument);
    }
  }
  bool admitted = false;
  if (rt.pureMode()) {
    // Checked before any argument is evaluated or passed: a by-reference argument writes its name.
    admitted = !fn_->pure && !user && admittedInPure(name_);
    bool refused = !fn_->pure && !admitted;
    if (user) fn_ = nullptr;
    if (refused) throw Error(err::HasEffect, name_ + "()");
    for (size_t i = 0; i < args_.size(); ++i)
      if (kinds_[i] == ArgKind::Ref)
        throw Error(err::HasEffect, "@" + chars::upper(static_cast<RefNode*>(args_[i].get())->name()));
  }
  // The slots are reused; a call that reaches this node again while it runs gets slots of its own.
  std::vector<CallArg> own;
  std::vector<CallArg>* slots = &slots_;
  if (busy_) {
    own.resize(args_.size());
    slots = &own;
  }
  struct Busy {
    bool& b;
    bool was;
    ~Busy() { b = was; }
  } busy{busy_, busy_};
  busy_ = true;
  struct Forget {
    const FunctionInfo*& fn;
    bool user;
    ~Forget() {
      if (user) fn = nullptr;
    }
  } forget{fn_, user};
  fillArgs(rt, *slots);
  // An admitted function runs outside pure mode and puts back what it moves itself.
  const PureSuspension suspended(admitted);
  Value out = fn_->fn(*slots);
  // By-reference values go back to their names.
  for (CallArg& a : *slots)
    if (a.byRef() && !a.isArray()) rt.names().assign(a.refName, a.value);
  return out;
}

Value ChoiceNode::eval(Runtime& rt) {
  auto truth = [&](Node* n) {
    Value c = n->eval(rt);
    if (c.type() != Type::Logical) throw Error(err::InvalidArgument);
    return !c.isNull() && c.asLogical();
  };
  size_t n = args_.size();
  size_t i = 0;
  for (; i + 1 < n; i += 2)
    if (truth(args_[i].get())) return args_[i + 1]->eval(rt);
  if (i < n) return args_[i]->eval(rt);  // IIF's else branch, ICASE's otherwise value
  return Value::null(Type::Logical);
}

// ---- operators ------------------------------------------------------------------------------------------

namespace {

bool logicalOf(const Value& v) {
  if (v.type() != Type::Logical) throw Error(err::OperatorMismatch);
  return v.asLogical();
}

}  // namespace

Value BinaryNode::eval(Runtime& rt) {
  switch (op_) {
    case Op::And: {
      Value l = l_->eval(rt);
      bool lv = logicalOf(l);
      if (!l.isNull() && !lv) return l;  // .F. AND anything is .F.
      Value r = r_->eval(rt);
      bool rv = logicalOf(r);
      if (!r.isNull() && !rv) return r;
      if (l.isNull() || r.isNull()) return Value::null(Type::Logical);
      return Value::logical(true);
    }
    case Op::Or: {
      Value l = l_->eval(rt);
      bool lv = logicalOf(l);
      if (!l.isNull() && lv) return l;
      Value r = r_->eval(rt);
      bool rv = logicalOf(r);
      if (!r.isNull() && rv) return r;
      if (l.isNull() || r.isNull()) return Value::null(Type::Logical);
      return Value::logical(false);
    }
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::Contained: {
      Value l = l_->eval(rt);
      if (const Value* k = r_->constant()) return applyComparison(op_, l, *k);
      return applyComparison(op_, l, r_->eval(rt));
    }
    default: {
      Value l = l_->eval(rt);
      if (const Value* k = r_->constant()) return applyArithmetic(op_, l, *k);
      return applyArithmetic(op_, l, r_->eval(rt));
    }
  }
}

Value NegNode::eval(Runtime& rt) {
  Value v = c_->eval(rt);
  if (!v.isNumeric()) throw Error(err::OperatorMismatch);
  if (v.isNull()) return v;
  switch (v.type()) {
    case Type::Currency:
      if (v.currencyScaled() == INT64_MIN) throw Error(err::NumericOverflow);
      return Value::currency(-v.currencyScaled());
    case Type::Integer:
      if (v.asInteger() == INT64_MIN) throw Error(err::NumericOverflow);
      return Value::integer(-v.asInteger());
    case Type::Double:
      return Value::doubleNumber(-v.asNumber(), v.decimals());
    default:
      return Value::number(-v.asNumber(), v.width(), v.decimals());
  }
}

Value NotNode::eval(Runtime& rt) {
  Value v = c_->eval(rt);
  bool b = logicalOf(v);
  if (v.isNull()) return v;
  return Value::logical(!b);
}

Value MacroNode::eval(Runtime& rt) {
  if (rt.pureMode()) throw Error(err::HasEffect, "&");
  EvalDepthGuard guard;
  bool substituted = false;
  std::string expanded = expandMacros(text_, substituted);
  if (!last_ || expanded != lastExpanded_) {
    // A text with no macro left to expand is parsed as it is (a lone "&" is a syntax error).
    last_ = substituted ? compileNode(expanded) : parse(expanded);
    lastExpanded_ = std::move(expanded);
  }
  return last_->eval(rt);
}

}  // namespace rt::expr
