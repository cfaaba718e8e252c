// The stylesheet text of the plain-text editor window.

#include "editor/stylesheettext.h"

#include <fstream>
#include <sstream>

#include "output/exportfiles.h"
#include "runtime/error.h"
#include "shell/msgsvc.h"

namespace editor {

namespace {
constexpr const char* kNotWritten = "The stylesheet %C1% could not";
}

StylesheetText::StylesheetText(std::string file) : file_(std::move(file)) {
  // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
  // empty text and no error.
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  text_ = all.str();
}

bool StylesheetText::save() {
  try {
    output::writeReplacing(file_, text_);
  } catch (const rt::Error& e) {
    shell::msgsvcverify(kNotWritten, "OK", "The stylesheet %C1% could not be written: %C2%", "stop.bmp");
    // The tilde separates the values for %C1% and %C2%, here the file name and the error text.
    shell::msgsvc(rt::Value::text(kNotWritten), rt::Value::text(file_ + "~" + e.what()));
    return false;
  }
  // Reached only after the write went through, so a failed save leaves the flag as it was.
  saved_ = true;
  return true;
}

void editStylesheet(const std::string& file) {
  auto logic = std::make_shared<StylesheetText>(file);
  if (auto form = shell::makeForm("vxedtxsl", "vxforms", logic)) form->showModal();
}

}  // namespace editor
