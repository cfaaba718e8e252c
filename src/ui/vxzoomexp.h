#pragma once
// vxzoomexp: the zoom editor, a modal window in which a text value is edited in a large edit box, with
// OK, Cancel and, where the preference set allows it, the expression builder. It edits a named value of
// its caller (ZoomExp holds what it decides); the caller reads the value after the window has closed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/vxform.h"
#include "ui/zoomexp.h"

namespace ui {

class vxcmdbtn;
class vxeditbox;

class vxzoomexp : public vxform {
  Q_OBJECT
 public:
  // The editor on a named value, or nullptr when the value does not hold text.
  static std::unique_ptr<vxzoomexp> create(std::string_view name, std::string_view caption = {}, bool upper = false,
                                           std::string_view type = {}, bool nobuilder = false,
                                           QWidget* parent = nullptr);

  ZoomExp& state() { return state_; }

  // The expression builder: the edited expression, or the starting one when the user cancels. The
  // program's own dialog unless replaced.
  using Builder = std::function<std::string(QWidget* parent, const std::string& start, const std::string& type)>;
  static void setBuilder(Builder builder);

  vxeditbox* edtEditExp;
  vxcmdbtn* cmdOK;
  vxcmdbtn* cmdCancel;
  vxcmdbtn* cmdExpressionBuilder;

 protected:
  // Made through create(), which refuses a value that is not text; a subclass passes the state on.
  vxzoomexp(ZoomExp state, QWidget* parent);

 private:
  void runBuilder();
  ZoomExp state_;
};

// The program's expression builder: a dialog that takes an expression of a type and returns it edited
// (it does not close on an expression that does not compile or is of another type), or `start` when the
// user cancels.
std::string expressionBuilder(QWidget* parent, const std::string& start, const std::string& type);

}  // namespace ui
