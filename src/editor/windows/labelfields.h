#pragma once
// The Label Fields window's logic (class "vxlblfld" of vxforms, made as vxlblfld_rdf of vxformsrdf):
// the classic editor of a label request's lines. The user places data items, punctuation, blanks and
// free texts on the numbered lines of one label, sets the indent and the label format, and sees the
// sheet drawn with sample values. Qt-free; the window (vxlblfldwindow.h) shows what this decides.
//
// It works over what the label lines driver (editor::vxlblfld, labellines.h) prepares: the cursors
// VX_LblSel, VX_LblAvl and VX_LblSrc and the values lbl_*, fd_cnt, ot_label and sav_*. The driver writes
// the lines back after the window closes; this side only marks how the window was left (lbl_ok "OK"
// after OK, "Cancel" after Cancel or the title bar's close, also while the request manager runs), so
// that Cancel never keeps an edit. The wizard's Preview and Finish write the lines back themselves.
//
// Under another user's data-item lock (lbl_readonly) nothing here changes the lines, the indent or the
// format, and the window disables the controls that would.
//
// Decided here: a format with fewer lines moves the entries of the lines it drops onto its last line,
// after that line's own entries and in their order, so that no entry is kept that would never print. The
// wizard page's indent spinner edits the indent as the editing page's does. A text holding a double
// quote is refused: the quotes mark where a text entry begins and ends.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/labelsheet.h"
#include "shell/forms.h"

namespace editor {

class LabelFieldsLogic : public shell::FormLogic {
 public:
  // The sheet's area in character cells of the window, and the same area below the wizard's step text.
  static constexpr double kTop = 4.267, kWizardTop = 8.267, kLeft = 9.5, kHeight = 8.4, kWidth = 49.667;
  // The most sample lines the sheet shows.
  static constexpr size_t kSampleLines = 20;
  static constexpr int kHelpTopic = 12;
  static constexpr int kFormatHelp = 573, kSourceHelp = 563, kAvailableHelp = 564, kLinesHelp = 572,
                       kSelectHelp = 565, kRemoveHelp = 566, kCommaHelp = 567, kPeriodHelp = 568,
                       kColonHelp = 569, kDashHelp = 570, kSpaceHelp = 571, kTextHelp = 656, kIndentHelp = 575;
  static constexpr const char* kNewLine = "Start a new line for";
  static constexpr const char* kTextPrompt = "Text to add to label";
  static constexpr const char* kQuoteInText = "A label text cannot hold a do";
  static constexpr const char* kResetOuterJoins = "Reset Outer Joins";

  LabelFieldsLogic();
  std::string className() const override { return "vxlblfld"; }

  // Made for the wizard (rq_wizard): its page, no close box, the sheet lower down.
  bool wizard() const noexcept { return wizard_; }
  bool readOnly() const;
  std::string caption() const;  // lbl_title
  double areaTop() const noexcept { return wizard_ ? kWizardTop : kTop; }

  // Init: the whole sheet in the page's area.
  const LabelSheet& Init();
  // The sheet as it stands after the last drawing (a one-line drawing replaces its line's text).
  const LabelSheet& sheet() const noexcept { return sheet_; }
  // Whether the window has to paint the sheet again.
  bool takeRedraw();

  // show_it: what the controls show and which of them work.
  struct Step {
    std::string caption;
    bool choosable;
  };
  struct Shown {
    std::string format;                   // lbl_fmt
    std::vector<std::string> sources;     // lbl_asrc
    int source = 1;                       // lbl_nsrc
    std::vector<std::string> available;   // name, a blank, the report width
    int availablePosition = 1;            // lbl_avlpos, 0 when the list is empty
    std::vector<std::string> lines;       // lbl_aline
    int line = 1;                         // lbl_nline
    int indent = 0;
    bool select = false, remove = false;  // and every other adding, indent and format control: !readOnly
    bool editable = true;
    // The wizard page's state.
    bool next = false, finish = false, preview = false, cancel = true;
    std::vector<Step> steps;
    int step = 2;
  };
  Shown show_it();
  void Refresh() { show_it(); }

  // The controls' values as the user sets them.
  void setLine(int line);
  void setAvailablePosition(int position);
  void setSource(int source);
  void setIndent(int indent);

  // The item for add_one: ",", ":", ".", "-", "*SPACE*", "*LBL TEXT*", or none for the highlighted
  // available data item. False when nothing was added.
  bool add_one(std::string_view item = {});
  // The last entry of the current line; a beep when it has none. False when nothing was removed.
  bool del_one();
  void indent();
  void srcdisp();
  void lblbtn_val();

  // The sheet in that area (top and left 0: the remembered one), all of it (line 0) or one line.
  LabelSheet displaylabels(double top, double left, double height, double width, int line,
                           const std::vector<std::string>& samples, const std::string& format, int count,
                           int indentBlanks);
  // The number of lines of the format; draws nothing.
  int displaylabels(std::string_view format) const;
  static double screenwidth(std::string_view text, std::string_view face, double size, std::string_view style);

  // The exits. Each closes the window (closed() answers true afterwards).
  void ok();
  void cancel();
  // The window is going: the title bar's close counts as Cancel unless a button chose the exit.
  void Unload();
  void wiznext();
  void wizback();
  void wizcancel();
  void wizpreview();
  void wizfinish();
  // A step of the wizard's step list, from 1; the current step 2 does nothing.
  void chooseStep(int step);
  bool closed() const noexcept { return closed_; }

  // Dictionary...: shown with the data-item right while the administrator program is installed.
  bool dictionaryShown() const;
  void dictionary();
  // Help...: the explanation of the label lines.
  void help();

 private:
  bool drawWhole();
  void drawLine(int line);
  void rebuildLine(int line);
  void changed();
  void close();
  void closeCursors(bool all);
  std::vector<std::string> samples() const;
  std::string pictureFile(const SheetPicture& picture);

  bool wizard_ = false;
  bool closed_ = false, redraw_ = true;
  std::string firstItem_;  // fld_key 1 as the window opened
  LabelSheet sheet_;
  std::vector<std::pair<std::string, std::string>> located_;  // edge pictures asked for: name, file
};

}  // namespace editor
