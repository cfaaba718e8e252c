/*
 * Shows the dialog that asks for filter values at run time, and defines the controls it is made
 * of. build() turns each row of the shared AskPrompt into a label and a control, made by a custom
 * adder where the row names one that succeeds. A text box runs its entry rule when it gains the
 * focus and checks the value when it loses it. OK hands the number texts to the prompt, which may
 * refuse and keep the dialog open; Cancel, closing and the time-out all go through pressCancel.
 */
#include "editor/ask/askfilterform.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "editor/ask/adderhost.h"
#include "editor/ask/charcontrols.h"
#include "editor/ask/ctladder.h"
#include "editor/filters/vxfltval.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/values.h"
#include "ui/controllogic.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor {

// The hook lives inside the function, so it exists on first use whatever the order of static
// initialisation. It is empty until someone assigns it, and callers must test it before calling.
std::function<bool(size_t line)>& designTimeWhen() {
  static std::function<bool(size_t)> hook;
  return hook;
}

namespace windows {

namespace {

constexpr int kEscape = 27;

QString q(const std::string& s) { return QString::fromStdString(s); }
bool runtimeForm(const std::string& formType) { return rt::chars::upper(rt::chars::trim(formType)) == "RUNTIME"; }
size_t lineOf(double filterLine) { return filterLine < 1 ? 1 : static_cast<size_t>(filterLine); }

}  // namespace

aartextbox::aartextbox(QWidget* parent) : ui::vxtextbox(parent) {
  allowzoom = false;  // F2 belongs to the expression editor here
  resize(104, 24);
}

void aartextbox::focusInEvent(QFocusEvent* e) {
  const rt::Value help =
      shell::vxmsghlp(rt::Value::number(142), rt::Value::number(0), rt::Value::text("Ask at Runtime - Filter value"));
  if (help.isText()) statusbartext = help.asString();
  if (runtimeForm(cformtype)) {
    // When the number reading gives 0, the setting is read as text: "7" gives 7, and text that is
    // no number gives 0.
    const double row = shell::numberSetting("ask_rowstr") ? shell::numberSetting("ask_rowstr")
                                                          : std::atof(shell::textSetting("ask_rowstr").c_str());
    // The address of f2_ goes along so that the rule can set it; keyPressEvent opens the
    // expression editor only while it is true.
    ask_val_when(row, shell::numberSetting("ask_colval") + shell::numberSetting("dos_offset"), lineOf(FilterLine),
                 &f2_);
  } else if (designTimeWhen()) {
    designTimeWhen()(lineOf(FilterLine));
  }
  ui::vxtextbox::focusInEvent(e);  // the box takes the focus whatever the rule answers
}

void aartextbox::focusOutEvent(QFocusEvent* e) {
  // Stored before the tests below, so the setting is updated even when the check is skipped.
  shell::setSetting("pcvalue", value(), false);
  rt::Runtime& run = rt::current();
  const bool escaped = run.hasHost() && run.host().lastKey() == kEscape;
  // A window that is already hidden is being closed, and its value is no longer checked.
  const bool closing = !window()->isVisible();
  if (!escaped && !closing) {
    FilterValueCheck check;
    check.mode = runtimeForm(cformtype) ? "GET_ASK" : "GET_FILTER";
    check.line = lineOf(FilterLine);
    // Going back with Shift+Tab counts as a mouse move here, while a plain Tab does not.
    check.mouse = e->reason() == Qt::MouseFocusReason || e->reason() == Qt::BacktabFocusReason;
    vxfltval(check);
    refresh();
  }
  // The permission for F2 lasts for one stay in the box; the next focus must grant it again.
  f2_ = false;
  ui::vxtextbox::focusOutEvent(e);
}

void aartextbox::keyPressEvent(QKeyEvent* e) {
  // A plain F2 is swallowed even when the editor may not open, so the base box never sees it. F2
  // with Shift, Ctrl or Alt goes on to the base class.
  if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
    if (f2_) {
      ask_edit_exp(controlsource);
      refresh();
    }
    return;
  }
  ui::vxtextbox::keyPressEvent(e);
}

aarLogical::aarLogical(QWidget* parent) : ui::vxcombobox(parent) {
  // Default choices for a box created by name; build() replaces them with those of the row.
  addItems({"Yes", "No", "Ignore"});
  setCurrentIndex(0);
  resize(80, 24);
}

chkVXIgnore::chkVXIgnore(QWidget* parent) : ui::vxchkbox("Ignore", parent) {
  setChecked(false);
  setToolTip("Check to remove this item from the filter for this run");
}

frmAskFilter::frmAskFilter(std::shared_ptr<AskPrompt> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("frmAskFilter");
  setWindowTitle(" Enter Values ");
  ui::withoutControlBox(*this);
  build();
}

QWidget* frmAskFilter::member(const std::string& name) const {
  // Searches all levels below the dialog, unlike WidgetAdderHost::member, so it also finds
  // controls inside a holder.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->objectName().compare(q(name), Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void frmAskFilter::build() {
  AskPrompt& p = *logic_;
  setWindowTitle(q(p.title));
  QFont text(q(p.textFont.face), static_cast<int>(p.textFont.size));
  auto* desc = new ui::vxlabel(p.description, this);
  desc->setObjectName("lblDesc");
  desc->setWordWrap(true);
  desc->setFont(text);
  if (p.heading) {
    auto* label = new ui::vxlabel("Subtitle", this);
    label->setObjectName("lblHeading");
    label->move(5, p.headingTop + 3);
    auto* box = new ui::vxtextbox(this);
    box->setObjectName("txtHeading");
    box->controlsource = "rpt_head";
    box->setMaxLength(p.headingLength);
    box->setGeometry(p.headingLeft, p.headingTop, p.headingWidth, 24);
  }
  QWidget* first = nullptr;
  for (const AskRow& r : p.rows) {
    auto* prompt = new ui::vxlabel(r.prompt, this);
    prompt->setObjectName(q(r.promptName));
    prompt->setFont(text);
    prompt->setAlignment((r.promptRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    prompt->setGeometry(r.promptLeft, r.top, std::max(r.promptWidth, 1), r.height);
    // If the adder places nothing, this is null and the line gets a standard control instead.
    QWidget* control = r.adderClass.empty() ? nullptr : placeCustom(r);
    const bool custom = control != nullptr;
    if (custom) {
    } else if (r.controlClass == "aarLogical") {
      auto* c = new aarLogical(this);
      c->clear();
      for (const std::string& choice : r.choices) c->addItem(q(choice));
      c->cformtype = "RUNTIME";
      c->coperator = r.opr;
      c->FilterLine = static_cast<double>(r.line);
      c->controlsource = r.binding;
      control = c;
    } else {
      auto* c = new aartextbox(this);
      c->cformtype = "RUNTIME";
      c->coperator = r.opr;
      c->FilterLine = static_cast<double>(r.line);
      c->controlsource = r.binding;
      c->InputMask = r.inputMask;
      c->Format = r.format;
      control = c;
    }
    // A custom control has been named and placed by its adder, so only the standard ones are set
    // here.
    if (!custom) {
      control->setObjectName(q(r.controlName));
      control->setGeometry(r.left, r.top, r.width, r.height);
    }
    if (!first) first = control;
    // Right of the control (both halves of a Between holder): the required mark, or on an optional line
    // with a control of its own the Ignore box.
    const int right = custom ? control->x() + control->width() : r.left + r.width;
    if (!r.markName.empty()) {
      auto* mark = new ui::vxlabel(r.mark, this);
      mark->setObjectName(q(r.markName));
      // With a left of 150 and a width of 100, the right edge is 250 and the mark stands at 255.
      mark->move(right + 5, r.top + 3);
    } else if (custom) {
      auto* ignore = new chkVXIgnore(this);
      ignore->setObjectName(q("chkVXIgnore" + std::to_string(r.line)));
      ignore->move(right + 5, r.top + 2);
      // Works only because r is a reference into p.rows; a copy would have an unrelated address.
      // The handler keeps this index instead of a reference, so it does not depend on where the
      // vector stores its rows.
      const size_t row = static_cast<size_t>(&r - p.rows.data());
      logic_->rows[row].ignoreName = ignore->objectName().toStdString();
      connect(ignore, &QCheckBox::toggled, this, [this, row](bool on) { logic_->rows[row].ignoreTicked = on; });
    }
  }
  cmdok = new ui::vxcmdbtn("\\<OK", this);
  cmdok->setObjectName("cmdok");
  cmdok->setDefault(true);
  cmdcancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdcancel->setObjectName("cmdcancel");
  cmdcancel->cancel = true;
  cmdhelp = new ui::vxlabel("Help", this);
  cmdhelp->setObjectName("cmdhelp");
  cmdhelp->setTextFormat(Qt::RichText);
  cmdhelp->setText("<a href=\"#\">Help</a>");
  lblhelp = new ui::vxtextbox(this);
  lblhelp->setObjectName("lblhelp");
  lblhelp->setReadOnly(true);
  lblhelp->setText(q(p.helpText));
  lblhelp->hide();
  connect(cmdok, &QPushButton::clicked, this, &frmAskFilter::pressOk);
  connect(cmdcancel, &QPushButton::clicked, this, &frmAskFilter::pressCancel);
  connect(cmdhelp, &QLabel::linkActivated, this, [this] { showHelp(); });
  timer = new ui::vxtimer(this);
  if (p.timeout > 0) {
    // The time-out counts from the window's start; typing does not restart it.
    connect(timer, &ui::vxtimer::timer, this, [this] {
      // Switched off first, so that it cannot fire again while the cancel is running.
      timer->setEnabled(false);
      pressCancel();
    });
    // A time-out of 30 gives an interval of 30000; with 0 or less, no interval is set and the
    // dialog waits.
    timer->setInterval(p.timeout * 1000);
  }
  layoutForm();
  // The controls only received their bindings above, so their values are brought in here.
  refreshControls();
  if (first && !p.rows.empty() && p.rows.front().line == 1) first->setFocus();
}

QWidget* frmAskFilter::placeCustom(const AskRow& r) {
  WidgetAdderHost host(this);
  const char* form = "poFormAskFilters";
  // The adder finds this dialog under the form name. The host is a local object, so its entry must
  // be cleared before this method returns.
  enterAdderHost(form, &host);
  AdderRequest a;
  a.adderClass = r.adderClass;
  a.controlClass = r.customClass;
  a.form = form;
  a.controlName = "AAROBJ" + std::to_string(r.line);
  a.dataType = std::string(1, r.type);
  a.top = r.top;
  a.left = r.left;
  a.opr = r.opr;
  a.valueName = r.binding;
  a.displayName = "flt_dval[" + std::to_string(r.line) + "]";
  a.value = ui::boundValue(r.binding);
  a.displayValue = ui::boundValue(a.displayName);
  // A line without a display value yet is passed on as empty text.
  if (a.displayValue.isUndefined()) a.displayValue = rt::Value::text("");
  a.formType = "RUNTIME";
  a.helpMessage = "vxmsghlp(142, 'Ask at Runtime - Filter value')";
  a.width = r.adderWidth;
  a.tabIndex = static_cast<double>(r.line + 1);
  a.format = r.format;
  a.itemName = r.itemName;
  a.customLines = r.customLines;
  const bool placed = placeByAdder(a);
  enterAdderHost(form, nullptr);
  // Even if the adder reports success, the control must be found directly on the form; otherwise
  // the caller falls back to a standard one.
  QWidget* control = placed ? host.member(a.controlName) : nullptr;
  if (!control) return nullptr;
  // The controls find their line by their place among the prompt's value controls.
  const size_t place = askObjectPlace(r.line);
  recordAskPlace(a.controlName, place);
  recordAskPlace(a.controlName + "L", place);
  // A Between line has two value controls. If the line's place is 4, the holder and its left half
  // get 4 and the right half 5; for other operators both halves share one place.
  recordAskPlace(a.controlName + "R", r.opr == "Between" ? place + 1 : place);
  return control;
}

void frmAskFilter::refreshControls() {
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* c = dynamic_cast<ui::BaseControl*>(w)) c->refresh();
}

void frmAskFilter::layoutForm() {
  const AskPrompt& p = *logic_;
  const int w = std::max(p.width, 411);
  const int h = p.height;
  // Only the window grows by the help box. The buttons are placed from h, so they stay put and the
  // help opens below them.
  resize(w, h + (helpShown_ ? lblhelp->height() + 2 : 0));
  QWidget* desc = member("lblDesc");
  const int firstRow = p.rows.empty() ? (p.heading ? p.headingTop : 40) : p.rows.front().top;
  // The description fills the space down to the heading or, without one, the first row. With
  // neither, 40 is taken as the top and the height is 35.
  desc->setGeometry(5, 5, w - 10, std::max(10, (p.heading ? p.headingTop : firstRow) - 5));
  if (QWidget* box = member("txtHeading")) box->setGeometry(p.headingLeft, p.headingTop, w - 10 - p.headingLeft, 24);
  const int buttonTop = h - 5 - 26;
  cmdcancel->setGeometry(w - 10 - 80, buttonTop, 80, 26);
  // At the least width of 411, Cancel starts at 321 and OK at 236.
  cmdok->setGeometry(w - 10 - 80 - 5 - 80, buttonTop, 80, 26);
  // The label needs its final width first, since it is placed leftward from the OK button.
  cmdhelp->adjustSize();
  cmdhelp->move(cmdok->x() - 5 - cmdhelp->width(), buttonTop + 5);
  lblhelp->setGeometry(0, buttonTop + 26 + 10, w, lblhelp->height());
}

void frmAskFilter::showHelp() {
  if (helpShown_) return;
  helpShown_ = true;
  // Two line breaks make three lines; at 16 pixels each, the box is 48 high and the window grows
  // by 50.
  const int lines = 1 + static_cast<int>(std::count(logic_->helpText.begin(), logic_->helpText.end(), '\n'));
  lblhelp->resize(width(), lines * std::max(cmdhelp->height(), 16));
  lblhelp->show();
  resize(width(), height() + lblhelp->height() + 2);
}

void frmAskFilter::pressOk() {
  // Number boxes answer with the text they show; a refused OK leaves them showing it.
  std::vector<std::pair<QLineEdit*, QString>> numberTexts;
  for (AskRow& r : logic_->rows) {
    // Clears what an earlier, refused OK left, so a row whose box is not found carries no old
    // answer.
    r.shownText.reset();
    if (!r.numberBox) continue;
    QWidget* control = member(r.adderClass.empty() ? r.controlName : "AAROBJ" + std::to_string(r.line));
    // A row whose adder placed nothing has a standard control under its usual name.
    if (!control) control = member(r.controlName);
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
      r.shownText = box->text().toStdString();
      numberTexts.emplace_back(box, box->text());
    }
  }
  if (logic_->ok()) {
    accept();
    return;
  }
  // The refresh can replace what the boxes show, so the saved number texts must be put back after
  // it.
  refreshControls();
  for (const auto& [box, shown] : numberTexts) box->setText(shown);
}

void frmAskFilter::pressCancel() {
  logic_->cancel();
  // The base class is called by name because this class's reject() leads back here and would
  // recurse without end.
  QDialog::reject();
}

// Qt calls reject() for Escape and for closing the window, so the prompt learns of those as well.
void frmAskFilter::reject() { pressCancel(); }

namespace {

const ui::QtClassRegistrar textBoxClass("aartextbox", "VXAARCTRLS", ui::widgetFactory<aartextbox>());
const ui::QtClassRegistrar logicalClass("aarLogical", "VXAARCTRLS", ui::widgetFactory<aarLogical>());
const ui::QtClassRegistrar ignoreClass("chkVXIgnore", "VXAARCTRLS", ui::widgetFactory<chkVXIgnore>());
// The dialog registers with the shell, not as a plain widget, and its factory is tied to the
// AskPrompt it needs as its logic.
const shell::ClassRegistrar formClass("frmAskFilter", "vxforms", ui::dialogFactory<frmAskFilter, AskPrompt>());

}  // namespace

}  // namespace windows
}  // namespace editor
