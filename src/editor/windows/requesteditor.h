#pragma once
// The classic editor's main window, "Request Editor" (class "vxreqedt" of vxforms, made as vxreqedt_rdf
// of vxformsrdf over RequestEditorForm, with its page "sprreqedt" of vxcustctrls made as sprreqedt_rdf):
// one request's name, description and view, its type, output and layout, its filter and sort summaries,
// and a miniature of the report page or, for a label request, a sample of the label sheet. Every button
// but Comments stores a verb for the editor's dispatcher (edt_button) and closes the window; closing it
// any other way counts as Close.
//
// Outside the guided wizard nothing in the program opens this window: the editing entry opens the
// workbench for every request type, and a plug-in, a site's program or a test makes it by class name. In
// the wizard (rq_wizard) it is the first step, with the page sprreqwiz: name, description, view and what
// the request puts out, and the wizard's frame. This is its logic, Qt-free.
//
// The window works on the current request values and the editor state (ed_change, ed_new, rq_noclose);
// it builds the request's list of available data items (rq_keyref) when it is made and again when the
// view changes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/windows/editorpage.h"
#include "editor/windows/mockup.h"
#include "editor/windows/wizard.h"
#include "shell/forms.h"

namespace editor {

// The label sample as the window draws it.
struct LabelDrawing {
  std::vector<PageControl> controls;
  bool missingFormat = false;  // the two-line notice stands in place of the sample
};

class RequestEditorForm : public shell::FormLogic {
 public:
  // The page's area for the report page and for the label sheet, in character cells.
  static constexpr double kPageTop = 4.533, kPageLeft = 2.167, kPageHeight = 6.067, kPageWidth = 95.67;
  static constexpr double kSheetTop = 3.133, kSheetLeft = 20.667, kSheetHeight = 7.2, kSheetWidth = 78;

  explicit RequestEditorForm(ReportMockup::Random random = {});
  std::string className() const override { return "vxreqedt"; }

  std::string caption() const { return "Request Editor"; }
  bool labels() const { return labels_; }
  const PageSummaries& summaries() const { return summaries_; }

  // Init: the report page drawn whole (not for a label request).
  MockDrawing drawPage();
  // Init for a label request: the label sheet.
  LabelDrawing drawLabels();

  // edt_show: the texts recomputed at every refresh and the page's enabling.
  struct Shown {
    std::string typeLine, output, layout;
    std::array<std::string, 5> sorts, arrows;
    PageState state;
  };
  Shown edt_show() const;

  // The validations of the name, description and view boxes, after the box wrote rq_name, rq_desc or
  // rq_view. rq_name_val may rewrite rq_name (the box shows it again); false keeps the focus in the box.
  bool rq_name_val();
  // The title line drawn again, for a report request.
  std::optional<MockDrawing> rq_desc_val();
  void rq_view_val();

  // The label sample of the sheet in that area; drawn whole (`line` is 0).
  LabelDrawing displaylabels(double vpos, double hpos, double heightmax, double widthmax, int line,
                             const std::vector<std::string>& sample, const std::string& format, int count,
                             int indent);

  // A page button that closes with its verb.
  void press(const PageButton& button);
  // Close: CANCEL with changes, else DONE.
  void close();
  // Comments: the request row's notes in the comment window; the window stays open.
  void comments();
  // Unload: the close box counts as Close unless a button chose the verb.
  void unload();

  // The wizard's first step: whether it runs, its frame's state for the text in the name box, and its
  // operations (each true when the window closes).
  bool wizard() const { return wizard_.has_value(); }
  WizardButtons wizardShown(std::string_view nameBox) const;
  WizardPage& steps() { return *wizard_; }

 private:
  ReportMockup mockup_;
  PageSummaries summaries_;
  bool labels_ = false, crossTab_ = false;
  std::optional<WizardPage> wizard_;
  int nameChecked_ = -1;  // the last name check: -1 none yet, 0 refused, 1 passed
};

}  // namespace editor
