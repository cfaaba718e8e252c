#pragma once
// The "Custom Processing" window (form class vxrpspec): the four user expressions, "Filter Conditions
// before Join conditions in SQL" and the stored SQL, over the output dialog's working copies. What is
// enabled, the entry check, the stored-SQL buttons and F2 are the logic's (CustomProcessing, vxrpopts.h).

#include <QDialog>
#include <array>
#include <memory>

#include "output/vxrpopts.h"
#include "shell/newobj.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace output::windows {

class vxrpspec : public QDialog {
 public:
  vxrpspec(std::shared_ptr<CustomProcessing> logic, shell::ObjectArgs& args);
  // Enabling from the logic and the values.
  void refresh();
  // The expression box of a value name (ot_b4gen ...), or nullptr.
  QLineEdit* box(std::string_view name) const;
  // F2 in a box: the expression editor on it, then the box shows the edited value.
  void editExpression(int box);
  // The entry check of a box that is left.
  void leave(int box);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<CustomProcessing> o_;
  std::array<QLineEdit*, 4> boxes_{};
  QCheckBox *fltb4jn_, *hasSql_;
  QPushButton *edit_, *clear_;
  bool f2Pressed_ = false;
  bool escaped_ = false;  // the box is left with Esc: the dialog is closing
};

}  // namespace output::windows
