#pragma once
// genlabel: the generator of a label layout (".LBX" with its ".LBT"). A genreport that keeps the driver's
// paper set-up, hooks and font checks and replaces the template copy and the body: the header record takes
// the label format (labels across, margins, label size), the detail band one field object per label line.
// Qt-free.

#include <string>
#include <string_view>

#include "layout/genreport.h"

namespace layout {

class genlabel : public genreport {
 public:
  std::string clbxformat = "GUI";

  // The whole generation of the label layout `file` (the page form is accepted and has no effect).
  bool generatelabel(const std::string& file, const std::string& type, const std::string& pageForm = {});
  // The shell's vxtochar, with its four arguments.
  virtual rt::Value vxtochar(const rt::Value& value, std::string_view conversion, std::string_view picture,
                             bool expressionMode);
  // The style's label template, as The_Form, holding only this platform's records (font resources kept).
  bool copy_template() override;
  bool lbx_main(const std::string& file, const std::string& type) override;
};

// The entry program: generates the label layout `file` for the label output type with a genlabel, or with
// `generator` when one is given. False on failure: then no layout of that name is left (one another
// process holds open stays as it was) and The_Form is closed.
bool vxlbxgen(const std::string& file, const std::string& type, const std::string& pageForm = {},
              genlabel* generator = nullptr);

}  // namespace layout
