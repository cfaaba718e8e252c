#pragma once
// The "Find Requests" dialog vxsearch (class vxsearch of rmxlib): a text to look for, or the requests of the
// last N days. Its answer, cresult, is the text as typed, or "{DATE}" and the number of days; Cancel
// answers empty text. The request manager looks for a text in each request's name and description.

#include <string>
#include <string_view>

#include "ui/frmdialog.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace reqmgr {

// The answer for the chosen option (0 the text, 1 the days). Days typed outside 1 to 365 are held to it.
std::string searchResult(int option, std::string_view text, int days);

class vxsearch : public ui::frmdialog {
  Q_OBJECT
 public:
  explicit vxsearch(QWidget* parent = nullptr);
  std::string cresult;

  QButtonGroup* SearchOptions;
  QRadioButton *optText, *optDays;
  QLineEdit* txtSearch;
  QSpinBox* txtDays;

 protected:
  void onOK() override;
  void onCancel() override;
};

}  // namespace reqmgr
