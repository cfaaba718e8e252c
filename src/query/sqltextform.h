#pragma once
// The SQL text window as vxedtmem shows it: the stored-SQL window of "vxgenforms" over the caller's value
// `sql`, its buttons and keys following SqlTextRules (Edit and F6 only with the right, Clear and F7 for a
// text that was not empty, Esc leaving the host's last key at Esc so that vxedtmem gives back the
// starting text). Registered as "frmedtmem".

#include <memory>

#include "query/vxedtmem.h"
#include "ui/vxgenforms.h"

namespace query {

class frmedtmem : public ui::frmeditsql {
 public:
  frmedtmem(std::shared_ptr<SqlTextEdit> logic, shell::ObjectArgs& args);

  SqlTextRules& rules() { return logic_->rules(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  std::string boundText() const override;
  void setBoundText(const std::string& text) override;

 private:
  // Shows the rules' state: the buttons, the Edit caption, whether the text may be typed; closes once
  // the rules say the window is closed.
  void follow();
  std::shared_ptr<SqlTextEdit> logic_;
};

}  // namespace query
