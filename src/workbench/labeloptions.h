#pragma once
// The label panel of the Output tab without its widgets: the template (the request's layout style),
// the page orientation and the paper of a labels request. The paper list's "Letter" and "Legal" are
// the paper codes of plat::paperTable() (1 and 5), the meaning PaperSize has everywhere; a request with
// another paper shows no paper and keeps its own. A change writes only the values whose list has a
// selection, so no empty style, orientation -1 or paper 0 is ever stored. Under another user's output
// lock nothing is written. Rows are counted from 0; -1 is none. Qt-free; cntoptlabels shows it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

struct PaperEntry {
  std::string caption;
  int code;  // the paper code of the paper table
};

class LabelOptionsLogic {
 public:
  static const std::vector<std::string>& orientations();  // "Automatic", "Portrait", "Landscape"
  static const std::vector<PaperEntry>& papers();          // "Letter", "Legal"

  // Loads the lists from the request; the template list is filled on the first load only.
  void Requery(std::shared_ptr<model::orequest> request);
  // The user picks a row of one list; each writes the three values.
  void chooseTemplate(int row);
  void chooseOrientation(int row);
  void choosePaper(int row);
  // Writes the values whose list has a selection, then tells the window.
  void ApplyChanges();
  bool locked() const;

  std::vector<std::string> templates;
  int style = -1, orientation = -1, paper = -1;
  std::function<void()> windowChanged;

 private:
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
