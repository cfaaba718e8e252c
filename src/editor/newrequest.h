#pragma once
// Starting a new request: the current request values are blanked, the request type and the layout style
// (template) come from the caller, from a command-table action "NEW<type> <style>" or from the Select
// Type of New Request window, and the editing entry vxreqedt takes over. Registered as VXREQNEW.
//
// NewRequestForm is that window's logic: one page per request type, the template list, the template's
// description and the sample picture of the page's type in the current template.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace editor {

// The type word an argument selects ("DETAIL", "SUMMARY", "XTAB", "LABELS", "FORM FILL" by beginning,
// in any letter case); the empty text for any other argument.
std::string newRequestType(std::string_view argument);

// Positions Rpt_Style on the style named `p_style` ("Default..." stands for the preference set's style
// pf_style), at the end of the table when there is none. Returns the name used, padded to the style-name
// width, the first letter of every word in capitals.
std::string SetStyle(std::string_view p_style);

// The sample text of a system-object row made ready for display: a text that holds the end marker stays,
// an empty text becomes the notice, any other has every line cut to 75 characters and the end marker
// added. The stored row is not touched.
std::string fnCHKTXT(std::string_view text);

// Help text for the type button that has the focus on a character screen (first button: help 4).
void fnTypeMsg(int focused, int btn2msg, int btn3msg, int btn4msg);

// Where the sample of a kind in a template is.
struct Sample {
  enum class Kind { None, Stored, File };
  Kind kind = Kind::None;
  std::string bytes;  // Stored: the picture's bytes
  std::string path;   // File: the picture file
};

// Whether picture bytes can be shown; the window supplies a decoder, without one any bytes count.
using PictureCheck = std::function<bool(const std::string& bytes)>;

// The sample lookup: the VXSYSOBJ row of the kind and template (its stored picture, else the picture file
// its obj_memo names), the row of the kind and "PRESENTATION" (its stored picture), then the picture files
// KIND-TEMPLATE.BMP and KIND.BMP in `pictures` (names in any letter case).
Sample findSample(std::string_view kind, std::string_view templ, const std::string& pictures,
                  const PictureCheck& decodes = {});

class NewRequestForm : public shell::FormLogic {
 public:
  struct Page {
    std::string caption, kind, type, info;
  };
  struct Template {
    std::string name, description;
  };

  // The pages the preference set allows, the templates in display order, and where pictures are.
  NewRequestForm(bool allowSummary, bool allowCrossTabs, bool drillDown, std::vector<Template> templates,
                 std::string pictures, PictureCheck decodes = {});
  std::string className() const override { return "NewRequestForm"; }

  static constexpr int kWidth = 640, kHeight = 475, kHelp = 274;
  static constexpr const char* kTitle = "Select Type of New Request";
  static constexpr const char* kNoSample = "No Sample Available";

  const std::vector<Page>& pages() const { return pages_; }
  const std::vector<Template>& templates() const { return templates_; }
  size_t page() const { return page_; }
  int line() const { return line_; }  // the highlighted template line, from 0; -1 without lines
  const std::string& info() const { return pages_[page_].info; }
  const std::string& currentTemplate() const { return cstyle_; }
  const std::string& styleInfo() const { return styleInfo_; }
  const Sample& sample() const { return sample_; }
  bool drillDownVisible() const { return drillDown_; }
  bool drillDownEnabled() const { return drillEnabled_; }
  bool drillDownChecked() const { return drillChecked_; }
  void setDrillDown(bool on) { drillChecked_ = on && drillEnabled_; }
  // How stored pictures are checked from now on.
  void setPictureCheck(PictureCheck decodes) { decodes_ = std::move(decodes); }

  // Makes page i active and shows its kind.
  void switchpage(size_t i);
  // The user selects template line i.
  void selectLine(int i);
  // The current template's description from the template list; empty for a missing one.
  std::string getstyledesc() const;

  void ok();
  void cancel() { accepted_ = false; }
  bool accepted() const { return accepted_; }
  // After OK: the type word and the chosen style.
  const std::string& chosenType() const { return chosenType_; }
  const std::string& chosenStyle() const { return chosenStyle_; }

 private:
  std::vector<Page> pages_;
  std::vector<Template> templates_;
  std::string pictures_;
  PictureCheck decodes_;
  size_t page_ = 0;
  int line_ = -1;
  std::string cstyle_ = "PRESENTATION";
  std::string styleInfo_;
  Sample sample_;
  bool drillDown_ = false, drillEnabled_ = false, drillChecked_ = false;
  bool accepted_ = false;
  std::string chosenType_, chosenStyle_;
};

// Starts a new request of the type `tctype` (empty: the window asks).
void vxreqnew(std::string_view tctype = {});

}  // namespace editor
