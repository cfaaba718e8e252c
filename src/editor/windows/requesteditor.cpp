/*
 * Runs the main request window without any widgets: it turns the current request values into
 * drawings, texts and button states, and turns button presses into verbs for the dispatcher. The
 * constructor fixes the request type once and builds the item lists; drawPage or drawLabels then
 * gives the first picture, and edt_show the texts for each refresh. The box validations feed
 * nameChecked_, which the wizard's buttons depend on. The flag rq_noclose links press to unload,
 * so that a chosen verb is not replaced when the window goes away.
 */
#include "editor/windows/requesteditor.h"

#include "editor/windows/requestboxes.h"

#include "editor/descriptions.h"
#include "editor/edtbutton.h"
#include "editor/edtsummary.h"
#include "editor/fieldrules.h"
#include "editor/labelsheet.h"
#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "editor/textdialogs.h"
#include "editor/vxvalnam.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "shell/vxsetvue.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

bool typeIs(std::string_view word) {
  return model::beginsWith(trimmed(shell::textSetting("rq_reqtype")), word);
}

// The names the window gives the sheet's controls; an edge picture not found in the installation is asked
// for once, then left out.
LabelDrawing placedSheet(const LabelSheet& sheet, bool missingFormat) {
  LabelDrawing d;
  d.missingFormat = missingFormat;
  int label = 0, line = 0;
  for (const SheetShape& s : sheet.shapes) {
    // Only a black shape that comes before the first label is the shadow; later black ones are
    // numbered as labels. Shapes coloured black, white, white become shpShadow, shplabel1 and
    // shplabel2. The names must differ, because a control replaces one of the same name.
    const bool shadow = s.red == 0 && s.green == 0 && s.blue == 0 && label == 0;
    d.controls.push_back(PageControl::shape(shadow ? "shpShadow" : "shplabel" + std::to_string(++label), s.top,
                                            s.left, s.bottom - s.top, s.right - s.left, s.red, s.green, s.blue,
                                            s.curvature));
  }
  for (const SheetText& t : sheet.texts)
    d.controls.push_back(PageControl::label("lblsampleline" + std::to_string(++line), t.row, t.column,
                                            sheet.lineHeight, sheet.labelWidth - 1, t.text, t.font));
  for (const SheetPicture& p : sheet.pictures) {
    // A picture with any other name than labelbtm.bmp is placed as the right edge.
    const bool bottom = p.name == "labelbtm.bmp";
    std::string file = p.file;
    if (file.empty())
      file = shell::vxlocfil(std::string("BMPS\\") + p.name, "bmp",
                             bottom ? "Where is LabelBtm.bmp?" : "Where is LabelRgt.bmp?");
    if (file.empty()) continue;
    d.controls.push_back(
        PageControl::image(bottom ? "imgBottomEdge" : "imgRightEdge", p.top, p.left, p.height, p.width, file));
  }
  return d;
}

}  // namespace

RequestEditorForm::RequestEditorForm(ReportMockup::Random random) : mockup_(std::move(random)) {
  labels_ = typeIs("Label");
  crossTab_ = typeIs("Cross");
  RequestValues v;
  // Both flags are created only when missing, so a change already noted before the window was made
  // is not lost.
  if (!v.exists("ed_change")) v.setFlag("ed_change", false);
  if (!v.exists("rq_noclose")) v.setFlag("rq_noclose", false);
  buildItemLists();
  summaries_ = pageSummaries();
  // Next, Finish and Preview need a name that passed its check.
  if (shell::flagSetting("rq_wizard")) {
    WizardPage::Hooks hooks;
    // The hook keeps a pointer to this form, so the form must stay at its address as long as the
    // wizard page can call it.
    hooks.shown = [this] { return wizardShown(shell::textSetting("rq_name")); };
    wizard_.emplace(1, std::move(hooks));
  }
}

MockDrawing RequestEditorForm::drawPage() {
  // This whole drawing also leaves behind the page area that the title-only redraw in rq_desc_val
  // relies on, so it has to come first.
  return mockup_.displayfields(1, kPageTop, kPageLeft, kPageHeight, kPageWidth);
}

LabelDrawing RequestEditorForm::drawLabels() {
  RequestValues v;
  std::vector<std::string> sample;
  // Made by class name outside the editing loop, the window builds the eight sample lines itself.
  if (v.length("lbl_sample") == 0) {
    v.fillArray("lbl_sample", 8, Value::text(""));
    edt_lblsmpl(v.array("lbl_sample"));
  }
  // The array counts from 1. An element that is null or not text becomes an empty line, which
  // keeps the later lines in their places.
  for (size_t i = 1; i <= v.length("lbl_sample"); ++i) sample.push_back(textOf(v.element("lbl_sample", i)));
  return displaylabels(kSheetTop, kSheetLeft, kSheetHeight, kSheetWidth, 0, sample, v.text("out_label"),
                       static_cast<int>(v.number("fld_cnt")), static_cast<int>(v.number("fld_indent")));
}

LabelDrawing RequestEditorForm::displaylabels(double vpos, double hpos, double heightmax, double widthmax, int,
                                              const std::vector<std::string>& sample, const std::string& format,
                                              int, int indent) {
  SheetRequest r;
  r.top = vpos, r.left = hpos, r.height = heightmax, r.width = widthmax;
  r.line = 0;  // the window draws the whole sheet only
  r.samples = sample;
  r.format = format;
  r.indent = indent;
  SheetStyle style;
  style.reference = mockColumnFont();
  style.offset = graphicalRequest() ? 0.40 : 0.25;
  // The shadow must stay pure black, because placedSheet recognises it by that colour.
  style.shadowRed = style.shadowGreen = style.shadowBlue = 0;
  // The format is looked up separately from the drawing, so the caller learns that it is missing
  // even though a sheet is still returned.
  const bool missing = !LabelTable().find(format);
  return placedSheet(vxdsplbl(r, style), missing);
}

RequestEditorForm::Shown RequestEditorForm::edt_show() const {
  Shown s;
  s.typeLine = requestTypeLine();
  s.output = vxdspout();
  s.layout = vxdsptyp();
  for (int i = 1; i <= 5; ++i) {
    // Sorts are numbered 1 to 5 and the arrays from 0, so sort 1 lands in element 0.
    s.sorts[static_cast<size_t>(i - 1)] = edt_dspsrt(i);
    s.arrows[static_cast<size_t>(i - 1)] = edt_dsparrow(i);
  }
  s.state = pageState(readPageInputs());
  return s;
}

bool RequestEditorForm::rq_name_val() {
  const NameCheck check = checkRequestName();
  // An empty or refused name leaves the earlier result standing. After a passed check, emptying
  // the box keeps nameChecked_ at 1, and wizardShown reports the missing name through nameGiven
  // instead.
  if (check.checked) nameChecked_ = check.valid ? 1 : 0;
  return check.valid;
}

std::optional<MockDrawing> RequestEditorForm::rq_desc_val() {
  checkRequestDescription();
  // Label and cross-tab requests have no title line to redraw, but their description is still
  // checked for changes first.
  if (labels_ || crossTab_) return std::nullopt;
  return mockup_.displayfields(-1, 0, 0, 0, 0);
}

void RequestEditorForm::rq_view_val() {
  // The chosen view's data items.
  if (checkRequestView()) buildItemLists();
}

void RequestEditorForm::press(const PageButton& button) {
  // A button without a verb neither chooses anything nor sets rq_noclose, so closing the window
  // afterwards still counts as Close.
  if (std::string_view(button.verb).empty()) return;
  optbtn_val(button.verb);
  RequestValues().setFlag("rq_noclose", true);
}

void RequestEditorForm::close() { optbtn_val(RequestValues().flag("ed_change") ? "CANCEL" : "DONE"); }

void RequestEditorForm::comments() {
  const std::string word = model::properCase(shell::textSetting("lb_request", "Request"));
  vxcommnt("Rpt_Rqst.RQ_NOTES", word + " " + trimmed(shell::textSetting("rq_name")));
}

WizardButtons RequestEditorForm::wizardShown(std::string_view nameBox) const {
  WizardInputs in = wizardInputs(1);
  // The text comes from the caller and not from rq_name, so the buttons can follow a name that has
  // not been stored yet.
  in.nameGiven = !trimmed(nameBox).empty();
  in.nameChecked = nameChecked_;
  return wizardButtons(in);
}

void RequestEditorForm::unload() {
  // In the wizard the steps decide what happens next, and after press the verb is already chosen;
  // a further close would replace it with CANCEL or DONE.
  if (shell::flagSetting("rq_wizard") || shell::flagSetting("rq_noclose")) return;
  close();
}

}  // namespace editor
