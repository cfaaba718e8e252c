#pragma once
// The small expression dialog "vxedtexp" of "vxformsext": one expression in a box, the expression
// builder, OK and Cancel. It edits its caller's values edt_fld (the expression), edt_savfld (the text
// before editing, whose width a built expression keeps) and edt_type (the type asked of the builder),
// and sets edt_ok to "OK" or "Cancel". EdtExp is what it does, without a screen.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/newobj.h"
#include "ui/vxform.h"

class QPlainTextEdit;

namespace ui {
class vxcmdbtn;
}

namespace maintenance {

class EdtExp {
 public:
  std::string text() const;  // edt_fld
  void type(std::string_view text);
  // The builder on edt_fld for edt_type: its result, padded to the width of edt_savfld, replaces edt_fld
  // when it differs (a cancelled builder gives back what it was given, so nothing changes).
  using Builder = std::function<std::string(const std::string& start, const std::string& type)>;
  void build(const Builder& builder);
  void ok();
  void cancel();
};

class vxedtexp : public ui::vxform {
 public:
  explicit vxedtexp(const std::string& caption, QWidget* parent = nullptr);

  EdtExp& logic() { return logic_; }
  QPlainTextEdit* edtExpr() const { return box_; }
  ui::vxcmdbtn* cmdBuilder() const { return builder_; }
  ui::vxcmdbtn* cmdOK() const { return ok_; }
  ui::vxcmdbtn* cmdCancel() const { return cancel_; }
  // The builder the button opens; the program's own unless replaced.
  EdtExp::Builder runBuilder;

 private:
  EdtExp logic_;
  QPlainTextEdit* box_;
  ui::vxcmdbtn *builder_, *ok_, *cancel_;
};

}  // namespace maintenance
