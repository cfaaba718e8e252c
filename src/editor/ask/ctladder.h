#pragma once
// Control adders: small objects without a screen that place the value control of one filter line on a
// host form (the run-time prompt, or the classic filter-line editor form) and set it up. A data item, or
// the preference set per data type, names the value-control class and the adder class; the adder adds the
// control (or, for Between, a holder with two halves), places, binds and fills it, and the data item's
// custom property lines then set it up further.
//
// Two families share one protocol: vxctladder with vxComboAdd, vxDateDropAdd, vxDateComboAdd and
// vxlistAdder are the program's own classes; vxctladdr with vxcurtextadd, vxchartextadd, vxcharcboadd,
// vxattributeadd and vxdatetextadd are registered in the class library VXCTLADR, for sites to copy. A site
// adds its own adder as a plug-in class. Hosts reach an adder only through the object protocol
// (properties by name, the methods delcontrol, AddControl, SetProps and setcustomprops), so a plug-in's
// adder need not derive from these classes.
//
// A custom property line is parsed, never run as a statement: ".Name = expression" or ".Name(arguments)",
// where Name is a setting the value controls open to such lines; values are evaluated in pure mode.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/value/value.h"
#include "shell/newobj.h"

namespace editor {

// A host form as adders see it. A member is found by its path: its name, or a holder's name, a dot and
// the name of a member in it. Sizes are in the host's units (pixels on the prompt, character cells on
// the classic form).
class AdderHost {
 public:
  virtual ~AdderHost() = default;
  virtual bool has(std::string_view path) const = 0;
  virtual void remove(std::string_view path) = 0;
  // Adds a control of a registered class under a holder (empty: the form itself); false when no such
  // class is registered or it made no control.
  virtual bool add(std::string_view holder, std::string_view className, std::string_view name) = 0;
  // A member's setting: Top, Left, Width, Height, Visible, Enabled, FontName, FontSize, Format, InputMask,
  // MaxLength, ToolTipText, TabIndex, ControlSource, Value, DisplayValue, or one of its class's own; false
  // when it has no such setting.
  virtual bool set(std::string_view path, std::string_view setting, const rt::Value& value) = 0;
  virtual bool get(std::string_view path, std::string_view setting, rt::Value& out) const = 0;
  // A member's method (SetValue, Change, Refresh, ...); false when it has none.
  virtual bool call(std::string_view path, std::string_view method, const std::vector<rt::Value>& args) = 0;
  // The names of a holder's members, in their order.
  virtual std::vector<std::string> members(std::string_view path) const = 0;
  // A font's character height and average character width, in the host's units.
  virtual double charHeight(const rt::Font& font) const = 0;
  virtual double charWidth(const rt::Font& font) const = 0;
};

// The hosts by the name an adder's fvform gives: the prompt enters its form as "poFormAskFilters", the
// classic form its line form as "_fltval". Entering nullptr takes a name out.
void enterAdderHost(std::string_view name, AdderHost* host);
AdderHost* adderHost(std::string_view name);

// The two halves of a Between value: the text before the first comma and the text after it; without a
// comma an empty first half and the whole text; a value that is not text gives two empty halves.
std::pair<rt::Value, rt::Value> betweenHalves(const rt::Value& value);

// A custom property line as parsed: an assignment of an expression, or a call with argument expressions.
struct CustomLine {
  std::string name;
  bool call = false;
  std::string expression;              // an assignment's value
  std::vector<std::string> arguments;  // a call's arguments
};
// The line parsed; nothing when it is neither form or its name is not open to custom lines.
std::optional<CustomLine> parseCustomLine(std::string_view line);

// The base of both families.
class ControlAdder : public rt::Object {
 public:
  enum class Family { First, Second };
  ControlAdder(std::string className, Family family) : class_(std::move(className)), family_(family) {}
  std::string className() const override { return class_; }

  // The fv settings, in their order.
  std::string fvform;
  std::string fvcontrolclass;
  std::string fvcontrolname;
  std::string fvcontroldatatype;
  double fvcontrolpostop = 0;
  double fvcontrolposleft = 0;
  std::string fvoperator;
  double fvvarsize = 0;
  std::string fvgetvarname;
  rt::Value fvcurval = rt::Value::text("");
  std::string fvvxformtype;
  std::string fvhlpmsg;
  double fvwidth = 0;
  double fvtabindex = 0;
  std::string fvgetvarname2;
  rt::Value fvcurval2 = rt::Value::text("");
  std::string fvformat;

  // The seventeen creation arguments, each typed one tested in turn: false at the first of a wrong type,
  // and nothing later is stored. Names are stored trimmed; the display-value name and the format are
  // accepted and not stored.
  bool Init(const shell::ObjectArgs& args);
  // Takes the control of fvcontrolname off the host (a Between holder with its halves); nothing when
  // there is none.
  void delcontrol();
  // Adds the control, or the Between holder and its halves; false when the host or a class is missing.
  bool AddControl();
  // Places, sizes, binds and fills the control.
  virtual void SetProps();
  // Applies one custom property line to the control (each half of a Between holder, left first); false
  // when the line is refused or its value fails.
  bool setcustomprops(std::string_view line);

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 protected:
  enum class Shape { Between, InList, One };
  Shape shape() const;
  // The class an In the List line gets; a replacement is written back into fvcontrolclass.
  virtual std::string inListClass() const { return fvcontrolclass; }
  // Whether Between places one control of its own (the date choice combo takes Between itself).
  virtual bool betweenAsOne() const { return false; }
  AdderHost* host() const { return adderHost(fvform); }
  std::string controlPath() const;
  std::string halfPath(char side) const;  // 'L' or 'R'
  bool designTime() const;
  // Sets a member's setting when it has it; the adders go on where a control lacks one.
  void put(const std::string& path, std::string_view setting, const rt::Value& v) const;
  rt::Value read(const std::string& path, std::string_view setting) const;
  // The height rule of the first family: the height of the holder's cboRelationship when it has one,
  // else 1.2 times the value font's character height plus n.
  double heightRule(const std::string& path, double plus) const;
  // The value font (the interface's entry font) and the fixed font (fixed-pitch, size 9).
  static rt::Font valueFont();
  static rt::Font fixedFont();
  void putFont(const std::string& path, const rt::Font& font) const;
  // The common placing of a single control: top, left and binding.
  void placeAndBind(const std::string& path) const;

 private:
  std::string class_;
  Family family_;
};

// The first family's base: its SetProps does nothing.
class vxctladder : public ControlAdder {
 public:
  explicit vxctladder(std::string className = "vxctladder") : ControlAdder(std::move(className), Family::First) {}
  void SetProps() override {}
};

// The second family's base: its SetProps places, binds, fills and shows the control.
class vxctladdr : public ControlAdder {
 public:
  explicit vxctladdr(std::string className = "vxctladdr") : ControlAdder(std::move(className), Family::Second) {}
  void SetProps() override;

 protected:
  // The Between holder of the second family: placed and bound, with the given height.
  void placeHolder(double height, bool sized = true) const;
};

// Creates an adder by class name with the seventeen arguments, the form name first: through vxnewobj,
// then from the class registry by name when that yields nothing. Nothing when no class of that name is
// registered or its Init refused the arguments.
rt::ObjectRef createAdder(std::string_view className, std::string_view formName);

// What a host knows of a line whose value control an adder places.
struct AdderRequest {
  std::string adderClass, controlClass;
  std::string form;          // the host's name: "poFormAskFilters" or "_fltval"
  std::string controlName;   // AAROBJ n
  std::string dataType;      // the item's type letter
  double top = 0, left = 0;
  std::string opr;
  std::string valueName, displayName;  // flt_val[n], flt_dval[n] (fl_val, fl_dval)
  rt::Value value = rt::Value::text(""), displayValue = rt::Value::text("");
  std::string formType;  // RUNTIME or DESIGNTIME
  std::string helpMessage;
  double width = 0, tabIndex = 0;
  std::string format;
  std::string itemName;                 // for the problem log
  std::vector<std::string> customLines;  // only when the pair came from the data item itself
};
// The adder's work for a host: creation, the settings, delcontrol, AddControl, SetProps and the custom
// lines. Answers false, with a problem-log line naming the class, when the adder cannot be made or adds
// no control; the host then places its default control. A refused custom line ends the lines after it
// and is written to the problem log (and shown by `showRefusal` when the host gives one). `width`
// receives the adder's fvwidth afterwards.
bool placeByAdder(const AdderRequest& request, double* width = nullptr,
                  void (*showRefusal)(const std::string& text) = nullptr);

}  // namespace editor
