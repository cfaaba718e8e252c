#pragma once
// The Filter Quotes window (class vxflquot of vxforms, made through vxflquot_rdf of vxformsrdf) over the
// logic of vxflquot.h. It reads its texts from its opener's values (lcPrompt, lcWithPrompt,
// lcWithOutPrompt, quote_string, noquote_string) and answers in quote_opt; the close box leaves the answer
// empty.

#include <memory>

#include "editor/filters/vxflquot.h"
#include "shell/newobj.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
class vxlabel;
}  // namespace ui

namespace editor::windows {

class vxflquot : public ui::vxform {
  Q_OBJECT
 public:
  vxflquot(std::shared_ptr<FilterQuotes> logic, shell::ObjectArgs& args);
  ui::vxlabel* lblPrompt;
  ui::vxlabel* lblquotestring;
  ui::vxlabel* lblnoquote_string;
  ui::vxcmdbtn* cmdSearchWith;
  ui::vxcmdbtn* cmdSearchWithout;
  ui::vxcmdbtn* cmdCancel;

 private:
  ui::vxcmdbtn* answerButton(const std::string& caption, const char* answer, int x);
  std::shared_ptr<FilterQuotes> logic_;
};

}  // namespace editor::windows
