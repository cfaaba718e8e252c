/*
 * Turns a request's stored output type into a list row, an option panel and a settled type, and
 * works out the tab's frames. The free functions match a type against prefix tables;
 * OutputTabLogic holds the request, the rows and the shown value, and drives the view with them. A
 * load runs from Requery through AddObjects and GetType to typeChange, a user's choice from pick
 * straight to typeChange, which builds a panel in AddOutputContainer and lets UpdateOutput write
 * what it settles. While loading_ is set, changes the panels report are ignored.
 */
#include "workbench/outputtab.h"

#include <array>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/script/scriptstate.h"
#include "shell/handlers.h"
#include "shell/paths.h"
#include "shell/values.h"
#include "workbench/panelhost.h"
#include "workbench/sendto.h"

namespace workbench {

namespace {

using model::beginsWith;
using rt::Value;

constexpr int kUserError = 1098;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }

// Removes every "-- Launch" from a type.
std::string withoutLaunch(std::string type) {
  constexpr std::string_view kLaunch = "-- Launch";
  // Searching from the start again also catches a marker that an erase joins together; each pass
  // shortens the text, so the loop ends. "A -- Launch" leaves "A " and the trim below drops the
  // space.
  for (size_t at = type.find(kLaunch); at != std::string::npos; at = type.find(kLaunch)) type.erase(at, kLaunch.size());
  return model::trimmedRight(type);
}

// One prefix rule. The tables are read top down and the first match wins, so a longer prefix has
// to stand before a shorter one it begins with.
struct Rule {
  const char* begins;
  const char* result;
};

// The properties the tab and its panels write as they load.
constexpr std::array<const char*, 5> kOutputProperties = {"OutputType", "SendTo", "RunAfterOutput", "OutputFile",
                                                          "MsgSendTo"};
using OutputValues = std::array<Value, kOutputProperties.size()>;
OutputValues outputValues(const model::orequest& r) {
  OutputValues v;
  for (size_t i = 0; i < v.size(); ++i) v[i] = r.value(kOutputProperties[i]);
  return v;
}
void putBack(model::orequest& r, const OutputValues& v) {
  for (size_t i = 0; i < v.size(); ++i) r.set(kOutputProperties[i], v[i]);
}

bool customOutputShown(const model::orequest& request) {
  rt::ObjectRef preference = model::objectProperty(request.oKelvane(), "Preference");
  Value v;
  return preference && preference->getProperty("ShowCustomOutput", v) && model::isTrue(v);
}

}  // namespace

// A label or form request gives exactly one row, which FillTypeList takes as already chosen.
// shownRow compares these values with the result of GetType, so a value changed here needs the
// same change there.
std::vector<OutputTypeRow> outputTypeRows(std::string_view requestType, bool genericGraph, bool customOutput) {
  if (beginsWith(requestType, "Label")) return {{"Labels", "Labels", ""}};
  if (beginsWith(requestType, "Form")) return {{"Form", "Form", ""}};
  std::vector<OutputTypeRow> rows = {
      {"Report-Columns", "Report-Columns", "BMPS\\repcols.bmp"},
      {"Report-Form", "Report-Form", "BMPS\\repform.bmp"},
      {"Report-Master/Detail w/ Group Headings", "Report-Master/Detail-Group Headings", "BMPS\\repgroup.bmp"},
      {"Report-Master/Detail w/ Page Headings", "Report-Master/Detail-Page Headings", "BMPS\\reppage.bmp"},
      {"Excel Data Only", "Spreadsheet-Excel (XLS)", "BMPS\\outxl.bmp"},
      {"Excel Chart", "Graph-Excel Chart", "BMPS\\xlcol.bmp"},
      {"Excel Pivot Table", "Spreadsheet-XLS-Pivot Table", "BMPS\\outxl.bmp"},
  };
  if (genericGraph) rows.push_back({"Chart", "Graph-Generic", "BMPS\\xlarea.bmp"});
  rows.insert(rows.end(), {{"Data Browser", "Browse", "BMPS\\table.bmp"},
                           {"Text File", "Data File-Text", "BMPS\\outfile.bmp"},
                           {"Spreadsheet (non Excel)", "Spreadsheet", "BMPS\\outxl.bmp"},
                           {"DBF Table", "Data", "BMPS\\Database.bmp"},
                           {"XML File", "XML", "BMPS\\outxml.bmp"}});
  if (customOutput) rows.push_back({"Data File-Other", "Other", ""});
  return rows;
}

std::string GetOutPicture(std::string_view value) {
  static constexpr std::array<Rule, 11> kPictures = {{
      {"Report-Columns", "BMPS\\repcols.bmp"},
      {"Report-Form", "BMPS\\repform.bmp"},
      {"Report-Master/Detail-Page Headings", "BMPS\\reppage.bmp"},
      {"Report-Master/Detail-Group Headings", "BMPS\\repgroup.bmp"},
      {"Graph-Excel Chart", "BMPS\\xlcol.bmp"},
      {"Graph-Generic", "BMPS\\xlarea.bmp"},
      {"Browse", "BMPS\\table.bmp"},
      {"Data File-Text", "BMPS\\outfile.bmp"},
      {"Spreadsheet", "BMPS\\outxl.bmp"},
      {"Data", "BMPS\\Database.bmp"},
      {"XML", "BMPS\\outxml.bmp"},
  }};
  for (const Rule& r : kPictures)
    if (beginsWith(value, r.begins)) return r.result;
  return {};
}

std::string GetType(std::string_view outputType) {
  const std::string type = model::trimmedRight(outputType);
  // Each rule gives a fixed value; the Excel and unknown types keep their own text.
  static constexpr std::array<Rule, 6> kFirst = {{
      {"Report-Columns", "Report-Columns"},
      {"Report-Form", "Report-Form"},
      {"Graph", "Graph-Excel Chart"},
      {"Browse", "Browse"},
      {"Mail Merge", "Data File-Text"},
      {"Spreadsheet-XLS-Pivot Table", "Spreadsheet-XLS-Pivot Table"},
  }};
  for (const Rule& r : kFirst)
    if (beginsWith(type, r.begins)) return r.result;
  if (beginsWith(upper(type), "ASCII")) return "Data File-Text";
  if (beginsWith(type, "Spreadsheet-Excel (XLS) -- Launch") || beginsWith(type, "Spreadsheet-Excel (XLS) -- File Only"))
    return "Spreadsheet-Excel (XLS)";
  // Other Excel types lose only the marker: "Spreadsheet-Excel (XLSX) -- Launch" shows as
  // "Spreadsheet-Excel (XLSX)". This has to run before kRest, whose "Spreadsheet" would swallow
  // them.
  if (beginsWith(type, "Spreadsheet-Excel")) return withoutLaunch(type);
  static constexpr std::array<Rule, 6> kRest = {{
      {"Spreadsheet", "Spreadsheet"},
      {"XML", "XML"},
      {"Data", "Data"},
      {"Other", "Data"},
      {"Label", "Labels"},
      {"Form", "Form"},
  }};
  for (const Rule& r : kRest)
    if (beginsWith(type, r.begins)) return r.result;
  return upper(type).find("LAUNCH") != std::string::npos ? withoutLaunch(type) : type;
}

// The special cases precede their general prefix: "Data File-Text" gives "Text" while other "Data"
// types give "Data", and the pivot type gives "Pivot" while "Spreadsheet-Excel (XLS)" gives
// "Spreadsheet".
std::string outputPanelKey(std::string_view value) {
  static constexpr std::array<Rule, 10> kKeys = {{
      {"Report", "Report"},
      {"Form", "FormFill"},
      {"Browse", "Browse"},
      {"Spreadsheet-XLS-Pivot Table", "Pivot"},
      {"Spreadsheet", "Spreadsheet"},
      {"Graph", "Chart"},
      {"Data File-Text", "Text"},
      {"Data", "Data"},
      {"XML", "XML"},
      {"Labels", "Labels"},
  }};
  for (const Rule& r : kKeys)
    if (beginsWith(value, r.begins)) return r.result;
  return {};
}

std::string outputPanelClass(std::string_view key) { return "cntOpt" + std::string(key) + "_rdf"; }

bool keepsMeaning(std::string_view stored, std::string_view settled) {
  const std::string from = trimmed(stored), to = trimmed(settled);
  if (from == to) return true;
  // The pairs match whole texts, not prefixes: "Label" to "Labels" passes, "Mail Merge" to "Data
  // File-Text" does not, and Requery then puts the old values back.
  static constexpr std::array<Rule, 2> kSettled = {{{"Label", "Labels"}, {"XML", "XML-No Stylesheet"}}};
  for (const Rule& r : kSettled)
    if (from == r.begins && to == r.result) return true;
  return false;
}

OutputArrangement arrangeOutputTab(int width, int height, int optionsLeft, int optionsTop, int layoutLeft,
                                   int sendToMaxWidth, int layoutMaxWidth, int sendToPanelHeight) {
  OutputArrangement a;
  const int sideHeight = sendToPanelHeight + 2;
  a.options.left = optionsLeft;
  a.options.top = optionsTop;
  a.options.width = width - 2 - optionsLeft;
  const int optionsRight = a.options.left + a.options.width;
  // Side by side needs room for both panels at their widest. With layoutLeft 150 and widths 346
  // and 296 the limit is 150 + 346 + 296 + 5 = 797, so a tab 800 wide is not stacked and one 796
  // wide is.
  a.stacked = width < layoutLeft + sendToMaxWidth + layoutMaxWidth + 5;
  a.sendTo.height = a.layout.height = sideHeight;
  a.layout.left = layoutLeft;
  if (a.stacked) {
    a.sendTo.top = height - 2 - sideHeight;
    a.sendTo.left = layoutLeft;
    a.layout.top = a.sendTo.top - 6 - sideHeight;
    a.layout.width = a.options.width - a.options.left;
    a.options.height = a.layout.top - 6 - a.options.top;
  } else {
    // For a tab of 800 by 600, a side height of 100, layoutLeft 150 and optionsTop 10, the side
    // frames start at 600 - 1 - 100 = 499, the layout is 400 wide, the send-to starts at 150 + 400
    // + 5 = 555 and the options are 499 - 7 - 10 = 482 high.
    a.layout.top = a.sendTo.top = height - 1 - sideHeight;
    a.layout.width = width / 2;
    a.sendTo.left = a.layout.left + a.layout.width + 5;
    a.options.height = a.layout.top - 7 - a.options.top;
  }
  a.sendTo.width = optionsRight - a.sendTo.left;
  a.optionsPanel = panelInFrame(a.options);
  a.sendToPanel = panelInFrame(a.sendTo);
  a.layoutPanel = panelInFrame(a.layout);
  return a;
}

WindowRect panelInFrame(const WindowRect& frame) {
  return {frame.left + 2, frame.top + 1, frame.width - 4, frame.height - 2};
}

template <class Step>
bool OutputTabLogic::guarded(const char* what, Step step) {
  try {
    step();
    return true;
  } catch (const rt::ScriptStopped&) {
    // A stopped script is not a failed step: it passes through to the caller unreported, and the
    // remaining steps do not run.
    throw;
  } catch (const rt::Error& e) {
    shell::vxerroru(e.number(), e.message(), what, 0);
  } catch (const std::exception& e) {
    shell::vxerroru(kUserError, e.what(), what, 0);
  }
  return false;
}

int OutputTabLogic::shownRow() const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].value == shown_) return static_cast<int>(i);
  return -1;
}

void OutputTabLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  request_ = std::move(request);
  // Taken before AddObjects, because the panels may write these properties while they load; after
  // that the stored values could not be recovered.
  const OutputValues before = outputValues(*request_);
  const std::string storedType = request_->text("OutputType");
  locked_ = model::partLocked(*request_, "LockOutput");
  loading_ = true;
  bool changed = false;
  // 2, 3
  AddObjects();
  const rt::ObjectRef object = request_;
  requerySides();
  // 4, 5
  const std::string was = shown_;
  shown_ = GetType(request_->text("OutputType"));
  view_.selectTypeRow(shownRow());
  // The old value is read after AddObjects, which may already have set shown_ for a one-row list.
  // The type can then look unchanged, and only the missing panel makes typeChange run.
  if (shown_ != was || !view_.optionPanel()) {
    typeChange(false);
    changed = true;
  } else {
    OptionPanel* panel = view_.optionPanel();
    guarded("grdOpts.Requery", [&] { panel->Requery(object); });
  }
  loading_ = false;
  // What the load settled stays only where it keeps the stored type's meaning, and never under the lock.
  if (locked_ || !keepsMeaning(storedType, request_->text("OutputType"))) {
    putBack(*request_, before);
    requerySides();
  }
  view_.setReadOnly(locked_);
  if (changed && host_) host_->ShowChanges();
}

void OutputTabLogic::AddObjects() {
  if (rows_.empty()) FillTypeList();
  if (!view_.hasSendTo()) {
    view_.addSendTo("cntOptSendto_rdf");
    view_.arrange();
  }
  if (!view_.hasLayout()) {
    view_.addLayout(beginsWith(request_->text("OutputType"), "Form") ? "cntOptPDFLayout" : "cntOptLayout_rdf");
    view_.arrange();
  }
}

void OutputTabLogic::FillTypeList() {
  if (!request_) return;
  const std::string requestType = request_->text("RequestType");
  rows_ = outputTypeRows(requestType, !trimmed(shell::textSetting("pg_gengraph")).empty(), customOutputShown(*request_));
  view_.showTypeRows(rows_);
  if (rows_.size() == 1) {
    shown_ = rows_.front().value;
    view_.selectTypeRow(0);
  } else {
    // With this start value a first report type counts as a change between reports, so typeChange
    // hands its panel the stored SendTo rather than "Screen".
    cOldType = "Report-Columns";
  }
}

void OutputTabLogic::pick(int row) {
  if (!request_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (locked_) {
    // The click may have moved the list's selection, so it is set back to the type still shown.
    view_.selectTypeRow(shownRow());
    return;
  }
  shown_ = rows_[static_cast<size_t>(row)].value;
  typeChange(true);
}

void OutputTabLogic::typeChange(bool byUser) {
  // 1
  const std::string key = outputPanelKey(shown_);
  if (key.empty()) {
    if (byUser) {
      shell::vxerroru(kUserError, model::trimmedRight(request_->text("OutputType")) + " is Not Supported",
                      "cntoutputoptions", 0);
    } else {
      // A stored type without a panel shows none and stays as it is.
      view_.removeOptionPanel();
    }
    return;
  }
  // 2 to 5; the window redraws once, at the end.
  const bool wasLoading = loading_;
  loading_ = true;
  AddOutputContainer(key);
  // Has to stand between the two calls: the new panel exists only now, and UpdateOutput asks it
  // for the type next. Going from "Browse" to a report gives "Screen"; from one report to another
  // keeps the request's SendTo. cOldType still names the previous type here.
  if (key == "Report")
    view_.optionPanel()->cOldSendTo =
        beginsWith(cOldType, "Report") ? model::trimmedRight(request_->text("SendTo")) : std::string("Screen");
  cOldType = shown_;
  UpdateOutput(byUser);
  loading_ = wasLoading;
  // 6
  if (byUser && host_) host_->ShowChanges();
}

void OutputTabLogic::AddOutputContainer(const std::string& key) {
  OptionPanel* panel = view_.replaceOptionPanel(outputPanelClass(key), key);
  panel->cAlias = "Options";
  panel->cOutput = key;
  // Hooked up before the first Requery, so a change reported during it already arrives at
  // panelChanged, which drops it because typeChange has set loading_.
  panel->windowChanged = [this] { panelChanged(); };
  const rt::ObjectRef object = request_;
  guarded("grdOpts.Requery", [&] { panel->Requery(object); });
  panel->setReadOnly(locked_);
  view_.arrange();
}

void OutputTabLogic::UpdateOutput(bool followExtension) {
  if (!request_) return;
  OptionPanel* panel = view_.optionPanel();
  if (panel) {
    const Value sendTo = request_->value("SendTo");
    std::string type;
    if (!guarded("grdOpts.GetOutputType", [&] { type = panel->GetOutputType(shown_); })) {
      // A type the panel could not settle is not stored, nor a destination it set on the way.
      request_->set("SendTo", sendTo);
      type.clear();
    }
    if (!type.empty()) request_->set("OutputType", Value::text(type));
  }
  if (followExtension) followFileExtension();
  requerySides();
}

void OutputTabLogic::followFileExtension() {
  OptionPanel* panel = view_.optionPanel();
  if (!request_ || locked_ || !panel || !beginsWith(request_->text("SendTo"), "File")) return;
  const std::string file = trimmed(request_->text("OutputFile")), ext = trimmed(panel->cFileExt);
  if (file.empty() || ext.empty()) return;
  const std::string stem = shell::stripext(file);
  // For "SALES.PDF" with the stem "SALES", 9 > 5 holds and substr(6) gives "PDF". The size test
  // keeps substr within the text when there is no extension.
  const std::string had = file.size() > stem.size() ? file.substr(stem.size() + 1) : std::string();
  if (upper(had) != upper(ext)) request_->set("OutputFile", Value::text(withExtension(file, ext)));
}

void OutputTabLogic::requerySides() {
  const rt::ObjectRef object = request_;
  // Guarded one by one, so a failing send-to panel does not keep the layout panel from following.
  guarded("cntoptsendto.Requery", [&] { view_.requerySendTo(object); });
  guarded("cntoptlayout.Requery", [&] { view_.requeryLayout(object); });
}

void OutputTabLogic::panelChanged() {
  if (loading_) return;
  // A format of another extension renames the file the File destination writes.
  const std::string file = request_ ? request_->text("OutputFile") : std::string();
  followFileExtension();
  // The side panels are requeried only for a changed name; a host that is set hears of the change
  // either way.
  if (request_ && request_->text("OutputFile") != file) requerySides();
  if (host_) host_->ShowChanges();
}

}  // namespace workbench
