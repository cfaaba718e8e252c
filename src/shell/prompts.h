#pragma once
// The shell's small explaining windows: a yes/no question that the user can silence for the rest of the
// request manager's run, the explanation of a help number, the About box and the walk through the
// sample data's diagrams. The windows belong to other parts of the program and are made by class name
// through the class registry: the prompt window "vxprompt", the explanation window "vxexplan_rdf" (one
// text argument), the master-detail pictures "vxmastdt_rdf" (no argument: they read the help table's
// current row), the About form "vxabouts_rdf", the overview "vxnavmap_rdf" and the diagrams
// "vxdemoer_rdf", "vxdemov2_rdf" and "vxdemov3_rdf". The run time has no key bindings, so these windows simply ignore F1 and F6.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/forms.h"

namespace shell {

// What the prompt window shows and answers: 0 No, 1 Yes, 2 Yes with "Do not prompt again" ticked.
class PromptForm : public FormLogic {
 public:
  PromptForm(std::string question, std::string caption, std::string picture, std::string checkCaption);
  std::string className() const override { return "vxprompt"; }
  const std::string& question() const noexcept { return question_; }
  const std::string& caption() const noexcept { return caption_; }
  // The picture file when it exists, else the information picture "info.bmp".
  const std::string& picture() const noexcept { return picture_; }
  const std::string& checkCaption() const noexcept { return check_; }
  void yes(bool ticked) { result_ = ticked ? 2 : 1; }
  void no() { result_ = 0; }
  int result() const noexcept { return result_; }

 private:
  std::string question_, caption_, picture_, check_;
  int result_ = 0;
};

// Asks while rm_showprompt is true (2 at once otherwise); an answer above 1 sets it false. Without the
// prompt window the question goes to the host's Yes/No box (0 or 1).
int vxprompt(std::string_view question, std::string_view title = {}, std::string_view image = {},
             std::string_view checkCaption = {});

// Shows the full help text of a help number of the "Explainer" subsystem (the row is added when missing).
// A screen name opens that explanation screen instead, on the help row: only "VXMastDt" (the master-detail
// pictures, any letter case) is one; any other name opens nothing and is refused with a message naming it.
void vxexplan(int helpNumber, std::string_view screen = {});

// What the About form shows: the panels with their help numbers, the selected panel's text, and Close.
class AboutBox : public FormLogic {
 public:
  AboutBox();
  std::string className() const override { return "vxabouts"; }
  const std::string& caption() const noexcept { return caption_; }  // vx_title
  const std::vector<std::pair<std::string, int>>& panels() const noexcept { return panels_; }
  // Positions the help table on the panel's help number and reads its full text.
  void choosePanel(size_t index);
  void activate() { choosePanel(0); }
  size_t panel() const noexcept { return panel_; }
  const std::string& text() const noexcept { return text_; }
  void showMap();   // "Map of Kelvane!"
  void showDemo();  // "Demo File Relationships"
  void close() { answer_ = "Close"; }
  const std::string& answer() const noexcept { return answer_; }

 private:
  std::string caption_;
  std::vector<std::pair<std::string, int>> panels_;
  size_t panel_ = 0;
  std::string text_;
  std::string answer_;
};

// Shows the About form again until its Close is pressed; a form that cannot be made ends the box.
void vxabouts();

// One screen of the sample-data walk: Close ends it (erDone), a button names the next screen (erbutton1).
class DemoScreen : public FormLogic {
 public:
  std::string className() const override { return "vxdemoer"; }
  void close();
  void choose(std::string_view screen);
};

// The walk through the sample data's screens: "Sample", "Demo", "Expense", "Inventory", as the screens
// choose, until one is closed. Answers the screens shown, in order.
std::vector<std::string> vxdemoer();

}  // namespace shell
