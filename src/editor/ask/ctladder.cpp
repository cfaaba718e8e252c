/*
 * Creates value controls for filter lines through adder objects that are chosen by class name.
 * placeByAdder makes an adder, fills its fv settings, then calls delcontrol, AddControl, SetProps
 * and the custom property lines in that order. An adder does not touch widgets: it finds an
 * AdderHost by form name and sets properties on control paths, so the form must be entered in the
 * host table first. The operator gives the shape (one control, a Between pair in a holder, or an
 * In the List control), and each adder family has its own table of settings for it.
 */
#include "editor/ask/ctladder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <tuple>
#include <map>
#include <memory>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "shell/runlog.h"

namespace editor {

namespace chars = rt::chars;
using rt::Value;

namespace {

std::string trimmed(std::string_view s) {
  return std::string(chars::trim(s));
}
// Names are trimmed and upper-cased before they are compared, so differences in case or outer
// blanks do not matter.
std::string upper(std::string_view s) {
  return chars::upper(chars::trim(s));
}

std::map<std::string, AdderHost*>& hosts() {
  // The table keeps plain pointers and does not own the hosts, so a form must be taken out before
  // it is destroyed or adderHost would return a dangling pointer.
  static std::map<std::string, AdderHost*> all;
  return all;
}

// The settings a custom property line may set or call, as the value controls open them.
const std::vector<std::string>& openSettings() {
  static const std::vector<std::string> names = {
      // the lookup settings and the value protocol's Setup
      "CALIAS", "CFILE", "CFIELD", "CFIELDDEF", "CFILTERDEF", "CTMPALIAS", "CLIST", "LENFORCE", "SETUP",
      // the lookup box, the date box and the character box
      "CTABLE", "CROWSOURCE", "LODBC", "NCONNECTION", "LCONTINUE", "CFORMTYPE", "COPERATOR",
      // the base control
      "TOP", "LEFT", "WIDTH", "HEIGHT", "FONTNAME", "FONTSIZE", "FONTBOLD", "FONTITALIC", "FORMAT",
      "INPUTMASK", "MAXLENGTH", "TOOLTIPTEXT", "VISIBLE", "ENABLED"};
  return names;
}
const std::vector<std::string>& openMethods() {
  static const std::vector<std::string> names = {"REFRESH"};
  return names;
}
// The lists hold upper-case names, so only the name asked for is converted; an entry added in
// lower case would not be found.
bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), chars::upper(name)) != names.end();
}

bool identifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The argument expressions of a call, split at the commas outside quotes and brackets.
std::optional<std::vector<std::string>> splitArguments(std::string_view text) {
  std::vector<std::string> out;
  // Blank text means a call without arguments, which is an empty list and not one empty argument.
  if (chars::trim(text).empty()) return out;
  int depth = 0;
  char quote = 0;
  std::string piece;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // The closing character is remembered, so commas and brackets within a string are plain text
      // until it appears. For the text 1, "a,b" the result is two arguments, 1 and "a,b", the
      // quotes kept for the evaluator.
      quote = c;
    } else if (c == '[' && depth == 0 && piece.find_first_not_of(" \t") == std::string::npos) {
      // A square bracket opens a string only at the start of an argument; after other characters,
      // as in a[1], it is an ordinary character.
      quote = ']';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A closing bracket without an opening one refuses the whole text.
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      out.push_back(trimmed(piece));
      piece.clear();
      continue;
    }
    piece += c;
  }
  // An unclosed string or bracket also refuses the text; otherwise the last piece, which has no
  // comma after it, is added here.
  if (quote || depth != 0) return std::nullopt;
  out.push_back(trimmed(piece));
  return out;
}

// The type tests of the creation arguments, in their order: T text, N number, * any.
constexpr const char kArgTypes[] = "TTTTNNTNTT**TTNNT";

}  // namespace

void enterAdderHost(std::string_view name, AdderHost* host) {
  // Entering a name again replaces its host, and a null host removes the name.
  if (host) hosts()[upper(name)] = host;
  else hosts().erase(upper(name));
}

AdderHost* adderHost(std::string_view name) {
  auto it = hosts().find(upper(name));
  return it == hosts().end() ? nullptr : it->second;
}

std::pair<Value, Value> betweenHalves(const Value& value) {
  if (!value.isText()) return {Value::text(""), Value::text("")};
  const std::string& t = value.asString();
  const size_t comma = t.find(',');
  // Without a comma the whole text goes to the second half and the first stays empty. With one,
  // the first comma splits: "10,20" gives "10" and "20", while "a,b,c" gives "a" and "b,c". A
  // value that is not text gives two empty halves.
  if (comma == std::string::npos) return {Value::text(""), Value::text(t)};
  return {Value::text(t.substr(0, comma)), Value::text(t.substr(comma + 1))};
}

// Accepts two forms, a setting such as .Width = 50 and a call such as .Refresh(), and answers
// nothing for the rest. The name is a single identifier, so a dotted path like .a.b = 1 is refused
// because a dot follows the name. The names must be in the open lists, which limits what a stored
// line can reach on a control.
std::optional<CustomLine> parseCustomLine(std::string_view lineArg) {
  const std::string_view line = chars::trim(lineArg);
  if (line.size() < 2 || line[0] != '.') return std::nullopt;
  size_t end = 1;
  while (end < line.size() && identifierChar(line[end])) ++end;
  CustomLine out;
  out.name = std::string(line.substr(1, end - 1));
  // An identifier may not be empty or begin with a digit.
  if (out.name.empty() || std::isdigit(static_cast<unsigned char>(out.name[0]))) return std::nullopt;
  const std::string_view rest = chars::trim(line.substr(end));
  if (!rest.empty() && rest[0] == '=') {
    out.expression = trimmed(rest.substr(1));
    // An assignment needs an expression and a name from the settings list; a method name on the
    // left is refused.
    if (out.expression.empty() || !listed(openSettings(), out.name)) return std::nullopt;
    return out;
  }
  if (!rest.empty() && rest[0] == '(' && rest.back() == ')') {
    // The outer brackets are cut off before splitting, so .Refresh() passes empty text and gets no
    // arguments.
    std::optional<std::vector<std::string>> args = splitArguments(rest.substr(1, rest.size() - 2));
    if (!args || !listed(openMethods(), out.name)) return std::nullopt;
    out.call = true;
    out.arguments = std::move(*args);
    return out;
  }
  return std::nullopt;
}

// ---- the base ----

bool ControlAdder::Init(const shell::ObjectArgs& args) {
  // Walks the seventeen positions against kArgTypes, and a missing argument is tested as an empty
  // Value. The answer is false at the first mismatch, when earlier positions are already stored,
  // so an adder that refused its Init is to be dropped and not used.
  for (size_t i = 0; i < 17; ++i) {
    const Value v = i < args.size() ? args[i] : Value();
    const char want = kArgTypes[i];
    if ((want == 'T' && !v.isText()) || (want == 'N' && !v.isNumeric())) return false;
    switch (i) {
      case 0: fvform = trimmed(v.asString()); break;
      case 1: fvcontrolclass = trimmed(v.asString()); break;
      case 2: fvcontrolname = trimmed(v.asString()); break;
      case 3: fvcontroldatatype = trimmed(v.asString()); break;
      case 4: fvcontrolpostop = v.asNumber(); break;
      case 5: fvcontrolposleft = v.asNumber(); break;
      case 6: fvoperator = v.asString(); break;
      case 7: fvvarsize = v.asNumber(); break;
      case 8: fvgetvarname = v.asString(); break;
      case 10: fvcurval = v; break;
      case 11: fvcurval2 = v; break;
      case 12: fvvxformtype = v.asString(); break;
      case 13: fvhlpmsg = v.asString(); break;
      case 14: fvwidth = v.asNumber(); break;
      case 15: fvtabindex = v.asNumber(); break;
      default: break;  // the display-value name and the format: accepted, not stored
    }
  }
  return true;
}

ControlAdder::Shape ControlAdder::shape() const {
  const std::string op = upper(fvoperator);
  // Between is looked for at the start of the operator but In the List anywhere, so "Not in the
  // List" takes the list shape as well. An adder whose single control takes the operator itself
  // reports a Between as one control.
  if (op.starts_with("BETWEEN")) return betweenAsOne() ? Shape::One : Shape::Between;
  if (op.find("IN THE LIST") != std::string::npos) return Shape::InList;
  return Shape::One;
}

std::string ControlAdder::controlPath() const {
  return trimmed(fvcontrolname);
}
std::string ControlAdder::halfPath(char side) const {
  // A half lies inside the holder and repeats its name: control txtA has the halves txtA.txtAL and
  // txtA.txtAR. AddControl must name the halves the same way or later settings would miss them.
  return controlPath() + "." + controlPath() + side;
}
bool ControlAdder::designTime() const {
  return upper(fvvxformtype) != "RUNTIME";
}

void ControlAdder::delcontrol() {
  AdderHost* h = host();
  // A missing host, a blank name or an absent control makes this do nothing, so it may be called
  // before the first add.
  if (h && !controlPath().empty() && h->has(controlPath())) h->remove(controlPath());
}

bool ControlAdder::AddControl() {
  AdderHost* h = host();
  const std::string name = controlPath();
  if (!h || name.empty()) return false;
  switch (shape()) {
    case Shape::Between:
      // The holder comes first because the halves are added into it. When either half fails the
      // holder is removed again, so that no partial pair stays on the form and the caller can
      // place a default control.
      if (!h->add("", "aarbetweencontainer", name)) return false;
      if (h->add(name, fvcontrolclass, name + "L") && h->add(name, fvcontrolclass, name + "R")) return true;
      h->remove(name);
      return false;
    case Shape::InList: {
      const std::string cls = inListClass();
      // The list class replaces the requested one in the adder's own setting, so reading
      // fvcontrolclass afterwards gives the class that was used.
      fvcontrolclass = cls;
      return h->add("", cls, name);
    }
    case Shape::One: return h->add("", fvcontrolclass, name);
  }
  return false;
}

void ControlAdder::SetProps() {}

void ControlAdder::put(const std::string& path, std::string_view setting, const Value& v) const {
  // The host's answer is ignored, so a control without a given setting does not stop the settings
  // after it. A vanished host is passed over in the same way.
  if (AdderHost* h = host()) h->set(path, setting, v);
}

Value ControlAdder::read(const std::string& path, std::string_view setting) const {
  // The result stays an empty Value when the host or the setting is missing; callers test
  // isNumeric before using it.
  Value out;
  if (AdderHost* h = host()) h->get(path, setting, out);
  return out;
}

namespace {

// An interface font setting: an array of face, size and style letter.
rt::Font fontSetting(const char* name, rt::Font f) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v || !v->isArray()) return f;
  const rt::Array& a = *v->array;
  // Array positions count from 1. Each entry is judged alone, so a blank face or a size of zero
  // keeps the fallback for that part while the others still apply.
  if (a.size() >= 1 && a.at(1).isText() && !trimmed(a.at(1).asString()).empty()) f.face = trimmed(a.at(1).asString());
  if (a.size() >= 2 && a.at(2).isNumeric() && a.at(2).asNumber() > 0) f.size = a.at(2).asNumber();
  if (a.size() >= 3 && a.at(3).isText()) f.style = a.at(3).asString();
  return f;
}

}  // namespace

rt::Font ControlAdder::valueFont() {
  return fontSetting("vx_getfont", rt::Font{});
}

rt::Font ControlAdder::fixedFont() {
  rt::Font f = fontSetting("vx_fixfont", rt::Font{"Courier New", 9, ""});
  // The size is fixed at 9 whatever the setting holds; only the face and style can come from
  // vx_fixfont.
  f.size = 9;
  return f;
}

void ControlAdder::putFont(const std::string& path, const rt::Font& font) const {
  // Face and size are passed on; the style letter is not.
  put(path, "FontName", Value::text(font.face));
  put(path, "FontSize", Value::number(font.size));
}

double ControlAdder::heightRule(const std::string& path, double plus) const {
  AdderHost* h = host();
  if (!h) return 0;
  // The holder of a half is the Between holder; a control on the form has the form as its holder.
  const size_t dot = path.rfind('.');
  // For the half txtA.txtAL the name looked for is txtA.cboRelationship; for a control directly on
  // the form it is cboRelationship.
  const std::string relationship = dot == std::string::npos ? "cboRelationship" : path.substr(0, dot) + ".cboRelationship";
  Value height;
  // A relationship box beside the control gives its height unchanged, so the two line up, and plus
  // is not added. Without one the height is 1.2 text rows plus the allowance: at 20 pixels a row
  // and a plus of 4 that is 28.
  if (h->has(relationship) && h->get(relationship, "Height", height) && height.isNumeric()) return height.asNumber();
  return 1.2 * h->charHeight(valueFont()) + plus;
}

void ControlAdder::placeAndBind(const std::string& path) const {
  // Positions are relative to the form, so this is meant for a control that stands directly on it;
  // the halves of a pair get their place within the holder instead.
  put(path, "Top", Value::number(fvcontrolpostop));
  put(path, "Left", Value::number(fvcontrolposleft));
  put(path, "ControlSource", Value::text(trimmed(fvgetvarname)));
}

bool ControlAdder::setcustomprops(std::string_view line) {
  AdderHost* h = host();
  const std::optional<CustomLine> parsed = parseCustomLine(line);
  if (!h || !parsed) return false;
  std::vector<std::string> targets;
  // On a Between pair the line is meant for the value controls, so it goes to both halves and not
  // to the holder.
  if (shape() == Shape::Between) targets = {halfPath('L'), halfPath('R')};
  else targets = {controlPath()};
  try {
    for (const std::string& target : targets) {
      if (!h->has(target)) return false;
      if (parsed->call) {
        std::vector<Value> args;
        // Arguments and expressions are evaluated for each target in turn, and an error raised by
        // the evaluation or by the host counts as a refused line.
        for (const std::string& a : parsed->arguments) args.push_back(rt::evaluatePure(a));
        if (!h->call(target, parsed->name, args)) return false;
        continue;
      }
      if (!h->set(target, parsed->name, rt::evaluatePure(parsed->expression))) return false;
    }
  } catch (const rt::Error&) {
    return false;
  }
  return true;
}

namespace {

// The fv settings by name: each a text, a number or a value of any type.
struct FvField {
  // Exactly one of the three member pointers is set in each entry; getProperty and setProperty use
  // whichever is not null, with any as the remaining case.
  const char* name;
  std::string ControlAdder::*text = nullptr;
  double ControlAdder::*number = nullptr;
  Value ControlAdder::*any = nullptr;
};
const std::vector<FvField>& fvFields() {
  using A = ControlAdder;
  // Names must be written in upper case here, because fvField converts the requested name before
  // comparing. A setting left out of this table cannot be reached by name, and placeByAdder fills
  // an adder in that way.
  static const std::vector<FvField> fields = {
      {"FVFORM", &A::fvform},
      {"FVCONTROLCLASS", &A::fvcontrolclass},
      {"FVCONTROLNAME", &A::fvcontrolname},
      {"FVCONTROLDATATYPE", &A::fvcontroldatatype},
      {"FVCONTROLPOSTOP", nullptr, &A::fvcontrolpostop},
      {"FVCONTROLPOSLEFT", nullptr, &A::fvcontrolposleft},
      {"FVOPERATOR", &A::fvoperator},
      {"FVVARSIZE", nullptr, &A::fvvarsize},
      {"FVGETVARNAME", &A::fvgetvarname},
      {"FVCURVAL", nullptr, nullptr, &A::fvcurval},
      {"FVVXFORMTYPE", &A::fvvxformtype},
      {"FVHLPMSG", &A::fvhlpmsg},
      {"FVWIDTH", nullptr, &A::fvwidth},
      {"FVTABINDEX", nullptr, &A::fvtabindex},
      {"FVGETVARNAME2", &A::fvgetvarname2},
      {"FVCURVAL2", nullptr, nullptr, &A::fvcurval2},
      {"FVFORMAT", &A::fvformat},
  };
  return fields;
}
const FvField* fvField(std::string_view name) {
  const std::string n = chars::upper(name);
  for (const FvField& f : fvFields())
    if (n == f.name) return &f;
  return nullptr;
}

}  // namespace

bool ControlAdder::getProperty(std::string_view name, Value& out) const {
  const FvField* f = fvField(name);
  if (!f) return false;
  if (f->text) out = Value::text(this->*(f->text));
  else if (f->number) out = Value::number(this->*(f->number));
  else out = this->*(f->any);
  return true;
}

bool ControlAdder::setProperty(std::string_view name, const Value& v) {
  const FvField* f = fvField(name);
  if (!f) return false;
  // A value of the wrong type is not refused: a text setting becomes empty and a number becomes 0,
  // and the answer is still true. False means that the name is unknown. Init is stricter and
  // refuses a wrong type.
  if (f->text) this->*(f->text) = v.isText() ? v.asString() : std::string();
  else if (f->number) this->*(f->number) = v.isNumeric() ? v.asNumber() : 0;
  else this->*(f->any) = v;
  return true;
}

bool ControlAdder::callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
  // The return value tells whether the method exists, while success or refusal of the work itself
  // is put into result. SetProps and delcontrol have no outcome of their own and report true.
  const std::string n = chars::upper(name);
  if (n == "INIT") return result = Value::logical(Init(args)), true;
  if (n == "DELCONTROL") return delcontrol(), result = Value::logical(true), true;
  if (n == "ADDCONTROL") return result = Value::logical(AddControl()), true;
  if (n == "SETPROPS") return SetProps(), result = Value::logical(true), true;
  if (n == "SETCUSTOMPROPS") {
    result = Value::logical(!args.empty() && args[0].isText() && setcustomprops(args[0].asString()));
    return true;
  }
  return false;
}

// ---- the first family ----

namespace {

// vxComboAdd, vxlistAdder and vxDateDropAdd: the halves, the holder, In the List and one value.
class FirstFamilyAdder : public vxctladder {
 public:
  enum class Kind { Combo, List, DateDrop };
  FirstFamilyAdder(std::string className, Kind kind) : vxctladder(std::move(className)), kind_(kind) {}

  // Expects the controls that AddControl made for the same shape; changing fvoperator between the
  // two calls would send settings to paths that do not exist.
  void SetProps() override {
    switch (shape()) {
      case Shape::Between: return between();
      case Shape::InList: return inList();
      case Shape::One: return one();
    }
  }

 protected:
  std::string inListClass() const override {
    // The replacement goes by the start of the requested class, so a combo adder asked for
    // aarcombo2 adds aarInListCombo, while a class with another beginning is kept and must cope
    // with the list itself.
    const std::string cls = upper(fvcontrolclass);
    if (kind_ == Kind::DateDrop) return "aarInListCombo";
    if (kind_ == Kind::Combo && cls.starts_with("AARCOMBO")) return "aarInListCombo";
    if (kind_ == Kind::List && cls.starts_with("AARLISTCOMBO")) return "aarInListListCombo";
    return fvcontrolclass;
  }

 private:
  // A value as the control takes it: the date drop-down through its set-value and change operations.
  void giveValue(const std::string& path, const Value& v) const {
    if (kind_ == Kind::DateDrop) {
      if (AdderHost* h = host()) {
        // The date is set through the control's own operation and Change follows it, so that the
        // control reacts as it does to a new value; a bare Value setting is not used for this
        // kind.
        h->call(path, "SetValue", {v});
        h->call(path, "Change", {});
      }
      return;
    }
    put(path, "Value", v);
    if (AdderHost* h = host(); h && h->has(path)) {
      Value display;
      // The display text is written only when it could be read first, which leaves controls
      // without a DisplayValue alone.
      if (h->get(path, "DisplayValue", display)) put(path, "DisplayValue", fvcurval2);
    }
  }

  void between() const {
    // The stored pair is split again so that each half shows its own part.
    const auto [first, second] = betweenHalves(fvcurval);
    const std::string left = halfPath('L'), right = halfPath('R');
    for (const auto& [path, value] : {std::pair{left, first}, std::pair{right, second}}) {
      put(path, "Height", Value::number(heightRule(path, 4)));
      giveValue(path, value);
      put(path, "Visible", Value::logical(true));
      put(path, "Width", Value::number(fvwidth));
      putFont(path, valueFont());
    }
    // The right half starts two pixels after the left one, measured inside the holder: with a
    // width of 100 it lies at 102, and the holder is (100 + 2) * 2 = 204 wide at run time.
    put(right, "Left", Value::number(fvwidth + 2));
    const std::string holder = controlPath();
    put(holder, "Top", Value::number(fvcontrolpostop));
    put(holder, "Left", Value::number(fvcontrolposleft));
    // The holder is told the name of the filter value and the halves are not bound to it, since
    // the value holds both of them joined.
    put(holder, "aar_fltvar", Value::text(trimmed(fvgetvarname)));
    put(holder, "Height", Value::number(heightRule(holder, 5)));
    put(holder, "Visible", Value::logical(true));
    double width = (fvwidth + 2) * 2;
    // At design time the holder's width is given in characters, so aarsizedt is multiplied by the
    // width of one character; 250 stands in when the holder has no such number.
    if (designTime()) {
      const Value dt = read(holder, "aarsizedt");
      if (AdderHost* h = host()) width = (dt.isNumeric() ? dt.asNumber() : 250) * h->charWidth(valueFont());
    }
    put(holder, "Width", Value::number(width));
    if (kind_ == Kind::DateDrop)
      if (AdderHost* h = host())
        for (const std::string& m : h->members(holder)) put(holder + "." + m, "Visible", Value::logical(true));
  }

  void inList() {
    const std::string path = controlPath();
    giveValue(path, fvcurval);
    placeAndBind(path);
    put(path, "Height", Value::number(heightRule(path, 5)));
    put(path, "Visible", Value::logical(true));
    const Value width = read(path, "Width");
    // The list control decides its own width, and it is copied back into fvwidth so that
    // placeByAdder can report the real width to its caller. This is why the method is not const.
    if (width.isNumeric()) fvwidth = width.asNumber();
  }

  void one() const {
    const std::string path = controlPath();
    // The control is placed and bound before it gets its value, so the value given afterwards is
    // the one that stands.
    placeAndBind(path);
    put(path, "Height", Value::number(heightRule(path, 4)));
    put(path, "Visible", Value::logical(true));
    giveValue(path, fvcurval);
    put(path, "Width", Value::number(fvwidth));
    putFont(path, valueFont());
    put(path, "TabIndex", Value::number(fvtabindex));
  }

  Kind kind_;
};

// vxDateComboAdd: Between is one date choice combo that takes the operator itself.
class DateComboAdder : public vxctladder {
 public:
  DateComboAdder() : vxctladder("vxDateComboAdd") {}

  void SetProps() override {
    const std::string path = controlPath();
    // This is the shape where the operator is not passed on; the list combo keeps its own width,
    // which is read back into fvwidth.
    if (shape() == Shape::InList) {
      put(path, "Value", fvcurval);
      placeAndBind(path);
      put(path, "Height", Value::number(heightRule(path, 4)));
      put(path, "Visible", Value::logical(true));
      const Value width = read(path, "Width");
      if (width.isNumeric()) fvwidth = width.asNumber();
      return;
    }
    put(path, "Top", Value::number(fvcontrolpostop));
    // The combo needs the operator to know whether it stands for one date or a pair, so it is set
    // ahead of the binding and the value. No Width is set here, and fvwidth stays as requested.
    put(path, "Operator", Value::text(fvoperator));
    put(path, "Left", Value::number(fvcontrolposleft));
    put(path, "ControlSource", Value::text(trimmed(fvgetvarname)));
    put(path, "Height", Value::number(heightRule(path, 4)));
    put(path, "Visible", Value::logical(true));
    put(path, "Value", fvcurval);
    putFont(path, valueFont());
    put(path, "TabIndex", Value::number(fvtabindex));
  }

 protected:
  std::string inListClass() const override { return "aarInListCombo"; }
  // Makes shape() answer One for a Between operator, so that AddControl adds a single control and
  // no holder is expected at the half paths.
  bool betweenAsOne() const override { return true; }
};

}  // namespace

// ---- the second family ----

void vxctladdr::SetProps() {
  // The bare base places, binds, fills and shows its control, so that a host calling it never fails.
  if (shape() == Shape::Between) {
    // Each half gets its own part of the pair; the holder alone is given the value's name, in
    // placeHolder.
    const auto [first, second] = betweenHalves(fvcurval);
    put(halfPath('L'), "Value", first);
    put(halfPath('R'), "Value", second);
    for (char side : {'L', 'R'}) {
      put(halfPath(side), "Width", Value::number(fvwidth));
      put(halfPath(side), "Visible", Value::logical(true));
    }
    put(halfPath('R'), "Left", Value::number(fvwidth + 1));
    // The holder keeps the height it already has; when that cannot be read, 0 tells placeHolder to
    // leave the height alone.
    placeHolder(read(controlPath(), "Height").isNumeric() ? read(controlPath(), "Height").asNumber() : 0);
    return;
  }
  const std::string path = controlPath();
  placeAndBind(path);
  put(path, "Value", fvcurval);
  put(path, "Width", Value::number(fvwidth));
  put(path, "Visible", Value::logical(true));
}

// Places the holder and gives it the name of the value to write. A height of 0 or less leaves the
// height as it is, and sized false does the same for the width. Unlike the first family, the width
// read from the holder is used as it stands, without multiplying by a character width.
void vxctladdr::placeHolder(double height, bool sized) const {
  const std::string holder = controlPath();
  put(holder, "Top", Value::number(fvcontrolpostop));
  put(holder, "Left", Value::number(fvcontrolposleft));
  put(holder, "aar_fltvar", Value::text(trimmed(fvgetvarname)));
  put(holder, "Visible", Value::logical(true));
  if (height > 0) put(holder, "Height", Value::number(height));
  if (sized) {
    // The holder carries one size for design time and another for the prompt; when the chosen one
    // is not a number the width is unchanged.
    const Value size = read(holder, designTime() ? "aarsizedt" : "aarsizert");
    if (size.isNumeric()) put(holder, "Width", size);
  }
}

namespace {

// The five examples of the second family, each by its table.
class SecondFamilyAdder : public vxctladdr {
 public:
  enum class Kind { Currency, CharText, CharCombo, Attribute, DateText };
  SecondFamilyAdder(std::string className, Kind kind) : vxctladdr(std::move(className)), kind_(kind) {}

  void SetProps() override {
    switch (shape()) {
      case Shape::Between: return between();
      case Shape::InList: return inList();
      case Shape::One: return one();
    }
  }

 private:
  // Read from the runtime's settings at the moment of use, so a date box follows the century
  // setting in force when it is set up.
  bool centuryOn() const { return rt::current().sets().century; }
  // The tables give heights in text rows and widths in characters of the value font; the form places
  // controls in pixels.
  Value rows(double n) const {
    // Rounded up so that a row is not cut off: 1.2 rows at 16 pixels are 19.2 and become 20.
    // Without a host there is no font measure and the plain number is returned.
    const AdderHost* h = host();
    return Value::number(h ? std::ceil(n * h->charHeight(valueFont())) : n);
  }
  Value columns(double n) const {
    const AdderHost* h = host();
    return Value::number(h ? std::ceil(n * h->charWidth(valueFont())) : n);
  }
  // For wide(30, 45) with characters 7 pixels wide, a design form gets 210 pixels and the prompt
  // 315.
  Value wide(double design, double run) const { return columns(designTime() ? design : run); }

  void between() const {
    // Currency and CharCombo show the stored parts in their halves; the other kinds begin with
    // empty text or date zero.
    const auto [first, second] = betweenHalves(fvcurval);
    // The holder is as high as its halves. A kind with another height for them must change this
    // too, as DateText does with 23 pixels.
    double holderHeight = rows(1.2).asNumber();
    for (char side : {'L', 'R'}) {
      const std::string p = halfPath(side);
      const Value part = side == 'L' ? first : second;
      switch (kind_) {
        case Kind::Currency:
          put(p, "Value", part);
          put(p, "Height", rows(1.2));
          put(p, "Visible", Value::logical(true));
          put(p, "Width", Value::number(fvwidth));
          put(p, "Format", Value::text("K$"));
          put(p, "InputMask", Value::text("9,999,999.99"));
          break;
        case Kind::CharText:
          put(p, "Value", Value::text(""));
          put(p, "Height", rows(1.2));
          put(p, "Visible", Value::logical(true));
          put(p, "Format", Value::text(fvformat));
          put(p, "ControlSource", Value::text(trimmed(fvgetvarname)));
          put(p, "cOperator", Value::text(fvoperator));
          put(p, "Width", Value::number(fvwidth));
          put(p, "cFormType", Value::text(fvvxformtype));
          put(p, "Value", Value::text(""));
          break;
        case Kind::CharCombo:
          put(p, "Value", part);
          put(p, "Height", rows(1.2));
          put(p, "Visible", Value::logical(true));
          put(p, "Width", Value::number(fvwidth));
          // CharCombo and Attribute use the fixed font, whose characters are equally wide.
          putFont(p, fixedFont());
          break;
        case Kind::Attribute:
          put(p, "Value", Value::date(0));
          put(p, "Height", rows(1.2));
          put(p, "Visible", Value::logical(true));
          put(p, "Width", Value::number(fvwidth));
          putFont(p, fixedFont());
          put(p, "Format", Value::text(fvformat));
          break;
        case Kind::DateText: {
          put(p, "Value", Value::date(0));
          put(p, "Height", Value::number(23));
          put(p, "Visible", Value::logical(true));
          put(p, "Width", Value::number(fvwidth));
          rt::Font arial;
          arial.face = "Arial";
          arial.size = 9;
          putFont(p, arial);
          put(p, "lCentury", Value::logical(centuryOn()));
          // Keeps the holder level with the 23-pixel halves in place of the row-based height.
          holderHeight = 23;
          break;
        }
      }
    }
    // One pixel is left between the halves, where the first family leaves two.
    put(halfPath('R'), "Left", Value::number(fvwidth + 1));
    // An Attribute holder keeps its own width; the other kinds take the width the holder offers
    // for the form type.
    placeHolder(holderHeight, kind_ != Kind::Attribute);
  }

  void inList() const {
    const std::string p = controlPath();
    // Value, place and binding are common to the five kinds; the switch then gathers what differs,
    // and the loop at the end applies it in the order written.
    put(p, "Value", fvcurval);
    placeAndBind(p);
    // List boxes hold several values in one text, so those with a MaxLength get 255 characters and
    // not the length of a single value.
    const Value shown = Value::logical(true), longest = Value::number(255);
    auto number = [](double n) { return Value::number(n); };
    std::vector<std::pair<const char*, Value>> settings;
    switch (kind_) {
      case Kind::Currency:
        settings = {{"Height", rows(1)}, {"Visible", shown}, {"Width", wide(30, 45)}, {"MaxLength", longest}};
        break;
      case Kind::CharText:
        // This box runs its own checks, so it must know the form type and the operator; without
        // the form type it would take the design-time path in the prompt. No height is set in this
        // case.
        settings = {{"Format", Value::text(fvformat)}, {"cFormType", Value::text(fvvxformtype)},
                    {"cOperator", Value::text(fvoperator)}, {"Visible", shown}, {"Width", wide(38, 48)},
                    {"MaxLength", longest}};
        break;
      case Kind::CharCombo: settings = {{"Height", rows(1.2)}, {"Visible", shown}, {"Width", wide(30, 45)}}; break;
      case Kind::Attribute:
        settings = {{"Height", rows(1)}, {"Format", Value::text(fvformat)}, {"Visible", shown},
                    {"Width", wide(30, 45)}, {"MaxLength", longest}};
        break;
      case Kind::DateText:
        // The date list uses fixed pixels for both measures, so it does not grow with the value
        // font or differ between design and run time.
        settings = {{"Height", number(23)}, {"Visible", shown}, {"Width", number(200)}, {"MaxLength", longest}};
        break;
    }
    for (const auto& [setting, value] : settings) put(p, setting, value);
  }

  void one() const {
    const std::string p = controlPath();
    // The kinds differ in which settings they need and in whether the value comes before or after
    // the binding, so each case is a sequence of its own. Height is set for CharText and
    // Attribute; the others keep the height their control came with.
    switch (kind_) {
      case Kind::Currency:
        // The value goes in before the binding here and for CharText, while CharCombo is bound
        // first and then filled.
        put(p, "Value", fvcurval);
        placeAndBind(p);
        put(p, "Visible", Value::logical(true));
        put(p, "Width", Value::number(fvwidth));
        put(p, "Format", Value::text("K$"));
        put(p, "InputMask", Value::text("9,999,999.99"));
        break;
      case Kind::CharText:
        put(p, "Value", fvcurval);
        put(p, "Top", Value::number(fvcontrolpostop));
        put(p, "Left", Value::number(fvcontrolposleft));
        put(p, "Height", rows(1.2));
        put(p, "ControlSource", Value::text(trimmed(fvgetvarname)));
        put(p, "Visible", Value::logical(true));
        put(p, "Width", Value::number(fvwidth));
        putFont(p, fixedFont());
        put(p, "cFormType", Value::text(fvvxformtype));
        put(p, "cOperator", Value::text(fvoperator));
        put(p, "Format", Value::text(fvformat));
        break;
      case Kind::CharCombo:
        // A combo gets its value after binding, and it is the one kind in this family that takes a
        // tab position.
        placeAndBind(p);
        put(p, "Visible", Value::logical(true));
        put(p, "Value", fvcurval);
        put(p, "Width", Value::number(fvwidth));
        put(p, "TabIndex", Value::number(fvtabindex));
        break;
      case Kind::Attribute:
        // A composite that writes the filter value itself: it is told the value's name, not bound.
        put(p, "Top", Value::number(fvcontrolpostop));
        put(p, "Left", Value::number(fvcontrolposleft));
        put(p, "aar_fltvar", Value::text(trimmed(fvgetvarname)));
        put(p, "Height", rows(1.2));
        put(p, "Visible", Value::logical(true));
        put(p, "Format", Value::text(fvformat));
        put(p, "Width", Value::number(fvwidth));
        break;
      case Kind::DateText:
        placeAndBind(p);
        put(p, "Visible", Value::logical(true));
        put(p, "Width", Value::number(fvwidth));
        // The date text box gets no value from the adder in this shape; its content comes through
        // the bound name.
        put(p, "lCentury", Value::logical(centuryOn()));
        break;
    }
  }

  Kind kind_;
};

// The adders by class name and library; each is made and given the creation arguments, and a refused
// Init makes none.
const bool addersRegistered = [] {
  using Make = std::function<std::shared_ptr<ControlAdder>(const std::string& name)>;
  auto first = [](FirstFamilyAdder::Kind kind) -> Make {
    // The lambda copies the kind, so one class serves several registered names while className
    // stays the name it was made under.
    return [kind](const std::string& name) { return std::make_shared<FirstFamilyAdder>(name, kind); };
  };
  auto second = [](SecondFamilyAdder::Kind kind) -> Make {
    return [kind](const std::string& name) { return std::make_shared<SecondFamilyAdder>(name, kind); };
  };
  const std::vector<std::tuple<const char*, const char*, Make>> adders = {
      {"vxctladder", "", [](const std::string& name) { return std::make_shared<vxctladder>(name); }},
      {"vxComboAdd", "", first(FirstFamilyAdder::Kind::Combo)},
      {"vxlistAdder", "", first(FirstFamilyAdder::Kind::List)},
      {"vxDateDropAdd", "", first(FirstFamilyAdder::Kind::DateDrop)},
      {"vxDateComboAdd", "", [](const std::string&) { return std::make_shared<DateComboAdder>(); }},
      {"vxctladdr", "VXCTLADR", [](const std::string& name) { return std::make_shared<vxctladdr>(name); }},
      {"vxcurtextadd", "VXCTLADR", second(SecondFamilyAdder::Kind::Currency)},
      {"vxchartextadd", "VXCTLADR", second(SecondFamilyAdder::Kind::CharText)},
      {"vxcharcboadd", "VXCTLADR", second(SecondFamilyAdder::Kind::CharCombo)},
      {"vxattributeadd", "VXCTLADR", second(SecondFamilyAdder::Kind::Attribute)},
      {"vxdatetextadd", "VXCTLADR", second(SecondFamilyAdder::Kind::DateText)},
  };
  // Each factory keeps its own copy of the name and maker, because the local table is gone once
  // this initialiser ends while the registry calls the factories later.
  for (const auto& [name, library, maker] : adders)
    shell::classes().add(name, library, [name = std::string(name), make = maker](shell::ObjectArgs& args) -> rt::ObjectRef {
      std::shared_ptr<ControlAdder> adder = make(name);
      if (!adder->Init(args)) return nullptr;
      return adder;
    });
  return true;
}();

Value callOn(const rt::ObjectRef& adder, std::string_view method, const std::vector<Value>& args = {}) {
  Value result;
  // An unknown method is turned into an error, so placeByAdder can treat it in the same catch
  // blocks as a failure inside the method.
  if (!adder->callMethod(method, args, result)) throw rt::Error::withMessage(rt::err::PropertyNotFound, "The adder " + adder->className() + " has no method " + std::string(method) + ".", std::string(method));
  return result;
}

}  // namespace

// ---- creating and running an adder ----

rt::ObjectRef createAdder(std::string_view className, std::string_view formName) {
  const std::string cls = trimmed(className);
  if (cls.empty()) return nullptr;
  auto placeholders = [&] {
    return shell::ObjectArgs{Value::text(std::string(formName)), Value::text(""), Value::text(""), Value::text(""),
                             Value::number(0), Value::number(0), Value::text(""), Value::number(0),
                             Value::text(""), Value::text(""), Value::logical(false), Value::logical(false),
                             Value::text(""), Value::text(""), Value::number(0), Value::number(0), Value::text("")};
  };
  shell::ObjectArgs args = placeholders();
  try {
    // An answer that is not an object, or is an empty one, falls through to the registry just as
    // an error does.
    const Value made = shell::vxnewobj(cls, Value::text(""), args);
    if (made.type() == rt::Type::Object && made.asObject()) return made.asObject();
  } catch (const rt::Error&) {
    // Not made through the factory: the class is looked up by name below.
  }
  const shell::ClassRegistry::Entry* entry = shell::classes().find(cls);
  if (!entry || !entry->factory) return nullptr;
  // A fresh argument list is used because the first was passed by reference and may have been
  // changed by the failed attempt.
  shell::ObjectArgs direct = placeholders();
  return entry->factory(direct);
}

// False means that no control was placed and the caller should use its default one. Once
// AddControl has succeeded the answer stays true, even if SetProps or a custom line fails, because
// a control then stands on the form and a second one would collide with it.
bool placeByAdder(const AdderRequest& r, double* width, void (*showRefusal)(const std::string& text)) {
  rt::ObjectRef adder = createAdder(r.adderClass, r.form);
  if (!adder) {
    shell::logProblem("The control adder " + trimmed(r.adderClass) + " of data item " + trimmed(r.itemName) +
                      " could not be made; the default value control stands in.");
    return false;
  }
  const std::vector<std::pair<const char*, Value>> settings = {
      {"fvform", Value::text(r.form)},
      {"fvcontrolclass", Value::text(trimmed(r.controlClass))},
      {"fvcontrolname", Value::text(r.controlName)},
      {"fvcontroldatatype", Value::text(r.dataType)},
      {"fvcontrolpostop", Value::number(r.top)},
      {"fvcontrolposleft", Value::number(r.left)},
      {"fvoperator", Value::text(r.opr)},
      {"fvvarsize", Value::number(0)},
      {"fvgetvarname", Value::text(r.valueName)},
      {"fvcurval", r.value},
      {"fvvxformtype", Value::text(r.formType)},
      {"fvhlpmsg", Value::text(r.helpMessage)},
      {"fvwidth", Value::number(r.width)},
      {"fvtabindex", Value::number(r.tabIndex)},
      {"fvgetvarname2", Value::text(r.displayName)},
      {"fvcurval2", r.displayValue},
      {"fvformat", Value::text(r.format)},
  };
  // The answers are ignored, so an adder that lacks one of these names still gets the others.
  for (const auto& [name, value] : settings) adder->setProperty(name, value);
  try {
    // A control of the same name from an earlier pass is removed first, so that the add does not
    // meet a name already in use.
    callOn(adder, "delcontrol");
    const Value added = callOn(adder, "AddControl");
    // Only a logical false is a refusal; an adder that answers with another type counts as having
    // added its control.
    if (added.type() == rt::Type::Logical && !added.asLogical()) {
      shell::logProblem("The value control " + trimmed(r.controlClass) + " of data item " + trimmed(r.itemName) +
                        " could not be added by " + trimmed(r.adderClass) + "; the default value control stands in.");
      return false;
    }
  } catch (const rt::Error& e) {
    shell::logProblem("The control adder " + trimmed(r.adderClass) + " failed: " + e.message());
    return false;
  }
  // This has its own try block because a failure here is logged and the work goes on, whereas the
  // steps before it give up the adder.
  try {
    callOn(adder, "SetProps");
  } catch (const rt::Error& e) {
    shell::logProblem("The control adder " + trimmed(r.adderClass) + " could not set up its control: " + e.message());
  }
  for (const std::string& raw : r.customLines) {
    const std::string line = trimmed(raw);
    if (line.empty()) continue;
    bool applied = false;
    try {
      const Value done = callOn(adder, "setcustomprops", {Value::text(line)});
      // As with AddControl, an answer that is not logical counts as success, and an error counts
      // as a refusal.
      applied = done.type() != rt::Type::Logical || done.asLogical();
    } catch (const rt::Error&) {
      applied = false;
    }
    if (!applied) {
      const std::string text = "The custom property line \"" + line + "\" of data item " + trimmed(r.itemName) +
                               " was refused; the lines after it are not applied.";
      shell::logProblem(text);
      if (showRefusal) showRefusal(text);
      // Lines may build on each other, so the first refused one ends the list; blank lines were
      // passed over without counting as refusals.
      break;
    }
  }
  if (width) {
    Value w;
    // Read last because an In the List setup may have replaced fvwidth with the control's own
    // width. A custom line such as .Width = 50 changes the control but not fvwidth, so it does not
    // show up here. Without a numeric answer the caller's value is kept.
    if (adder->getProperty("fvwidth", w) && w.isNumeric()) *width = w.asNumber();
  }
  return true;
}

}  // namespace editor
