#pragma once
// The working output name of a run verb: while another user holds a request, its run writes under a
// name of its own (SALES3 for SALES), so that neither user's output files are overwritten. The request
// name, output file and custom layout are put back when the run ends, and the placeholder file and the
// copy of the layout go.

#include <functional>
#include <string>
#include <string_view>

namespace reqmgr {

// The free-name dialog: shows the prompt and the proposal (which the user may change, in capitals, no
// longer than the name field) and answers "OK" (true) or "Cancel". Without one the dialog vxreqofl_rdf is
// shown where the run has windows; an unattended run takes the proposal, as the dialog's time-out would.
using FreeNameDialog = std::function<bool(const std::string& prompt, std::string& proposal, size_t longest)>;
FreeNameDialog& freeNameDialog();

// vxreqofl: a free request name for the current request (rq_name) with the extension and the longest
// length; on OK `name` becomes the proposal without blanks, ".", and the extension. False on Cancel.
// The request table's current row is put back.
bool vxreqofl(std::string& name, std::string_view extension, size_t longest);

class WorkingName {
 public:
  WorkingName() = default;
  ~WorkingName() { undo(); }
  WorkingName(const WorkingName&) = delete;
  WorkingName& operator=(const WorkingName&) = delete;

  // Chooses the name and takes it with an empty file in the output folder (rq_file); false on Cancel.
  bool choose();
  bool chosen() const { return !runFile_.empty(); }
  // Puts the name on rq_name, the output file and the custom layout (a copy); false when the user does
  // not want to run without the layout that could not be copied.
  bool apply(std::string_view verb);
  // After a run that wrote its output under the working name: says which file it wrote in place of the
  // one another run holds, in a message, the problem log and the command row's error.
  void tellWrittenFile() const;
  // Puts the request's names back and removes the placeholder files and the layout copy.
  void undo();

 private:
  std::string runFile_;                         // the placeholder in the output folder
  std::string outFile_;                         // the placeholder of the output file, when one was made
  std::string heldFile_;                        // the output file another run holds, when outFile_ stands in
  std::string layoutCopy_;                      // the copy of the custom layout
  std::string wasName_, wasFile_, wasLayout_;   // wasrqout
  bool applied_ = false;
};

}  // namespace reqmgr
