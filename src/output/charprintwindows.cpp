/*
 * Two modal Qt dialogs edit the option objects of character printing. Each constructor builds the
 * controls, connects them so that every edit goes straight into the shared logic object, and then
 * calls `refresh` to show that object's values. Choosing Default or Custom lets the logic set a
 * new number, and `refresh` brings it back to the screen. OK closes a dialog only when the logic
 * accepts the values; the routine that opened it then reads `okcan`. The registrations at the end
 * let the dialogs be made by class name.
 */
#include "output/charprintwindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/shellforms.h"

namespace output {

namespace {

// Hands back the pointer it was given, with its own type, so a control can be created and given
// its help number in one expression.
template <class W>
W* helped(W* w, int help) {
  w->setProperty("vxhelpno", help);
  return w;
}

QSpinBox* spinner(QWidget* parent, int max, int help, const char* name) {
  auto* s = helped(new QSpinBox(parent), help);
  // `setValue` clamps to this range, so the spinner cannot show a negative number or one above
  // `max`.
  s->setRange(0, max);
  s->setMaximumWidth(90);
  s->setObjectName(name);
  return s;
}

// An option group of captions numbered from 1 (or 0 for "Default" / "Custom").
QButtonGroup* options(QWidget* parent, QBoxLayout* into, const QStringList& captions, int help, const char* name,
                      int first = 1) {
  auto* g = new QButtonGroup(parent);
  g->setObjectName(name);
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = helped(new QRadioButton(captions[i], parent), help);
    r->setObjectName(QString(name) + "_" + captions[i]);
    // The ids are given explicitly because the logic stores or tests them directly: 1, 2, 3 for
    // On, Off, Auto, and 0, 1 for Default, Custom.
    g->addButton(r, first + i);
    into->addWidget(r);
  }
  return g;
}

void place(QDialog& d, bool centred) {
  // The size must be settled before centring, which uses it. On a free area of 1920 by 1040 at the
  // origin, a dialog of 400 by 300 moves to 959 - 199 = 760 across and 519 - 149 = 370 down.
  d.adjustSize();
  if (!centred) return;
  if (QScreen* s = QGuiApplication::primaryScreen()) d.move(s->availableGeometry().center() - d.rect().center());
}

}  // namespace

// ---- "Printing Options for Reports and Labels" ----

frmvxrpcprt::frmvxrpcprt(std::shared_ptr<RequestCharPrint> logic, shell::ObjectArgs&) : o_(std::move(logic)) {
  setObjectName("frmvxrpcprt");
  setWindowTitle(RequestCharPrint::kTitle);
  setModal(true);
  ui::withoutControlBox(*this);
  auto* grid = new QGridLayout(this);
  int row = 0;
  // Writes into the current row without moving on; the control added after it advances `row`. A
  // label placed after its control would land one row too low.
  auto label = [&](const char* text) { grid->addWidget(new QLabel(text, this), row, 0, Qt::AlignLeft | Qt::AlignVCenter); };

  label("Indent");
  indent_ = spinner(this, 999, RequestCharPrint::HelpIndent, "indent");
  grid->addWidget(indent_, row++, 1);

  // The button group and spinner are passed as references to the member pointers, which are filled
  // in here. The row and its caption are returned so that a caller can hide both.
  auto group = [&](const char* caption, QButtonGroup*& g, QSpinBox*& spin, int max, int groupHelp, int spinHelp,
                   const char* name) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    g = options(w, h, {"Default", "Custom"}, groupHelp, name, 0);
    // The spinner gets the same object name as its button group, so a lookup by name must also
    // give the type.
    spin = spinner(w, max, spinHelp, name);
    h->addWidget(spin);
    h->addStretch();
    auto* l = new QLabel(caption, this);
    grid->addWidget(l, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(w, row++, 1);
    return std::make_pair(w, l);
  };
  group("Top Margin", topGroup_, top_, 999, RequestCharPrint::HelpTopGroup, RequestCharPrint::HelpTop, "top");

  label("Ejects");
  {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    before_ = helped(new QCheckBox("Page Eject Before", w), RequestCharPrint::HelpEjectBefore);
    after_ = helped(new QCheckBox("Page Eject After", w), RequestCharPrint::HelpEjectAfter);
    h->addWidget(before_), h->addWidget(after_), h->addStretch();
    grid->addWidget(w, row++, 1);
  }
  // The columns only for a cross-tab.
  auto [colsRow, colsLabel] =
      group("Cols per Page", colsGroup_, cols_, 254, RequestCharPrint::HelpColsGroup, RequestCharPrint::HelpCols, "cols");
  colsRow_ = colsRow;
  // The columns row is hidden, not left out: `refresh` and the connections below use its controls
  // in either case. The caption is a separate grid item and has to be hidden too.
  colsRow->setVisible(o_->crossTab), colsLabel->setVisible(o_->crossTab);
  group("Lines per Page\n(Including Margins)", linesGroup_, lines_, 999, RequestCharPrint::HelpLinesGroup,
        RequestCharPrint::HelpLines, "lines");

  auto triple = [&](const char* caption, QButtonGroup*& g, int help, const char* name) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The ids start at 1 by default, which matches the 1 on, 2 off, 3 auto of the logic's
    // `compressed` and `landscape`.
    g = options(w, h, {"On", "Off", "Auto"}, help, name);
    h->addStretch();
    label(caption);
    grid->addWidget(w, row++, 1);
  };
  triple("Compressed", compressed_, RequestCharPrint::HelpCompressed, "compressed");
  triple("Landscape", landscape_, RequestCharPrint::HelpLandscape, "landscape");

  label("Bottom Margin");
  bottom_ = spinner(this, 999, RequestCharPrint::HelpBottom, "bottom");
  grid->addWidget(bottom_, row++, 1);
  label("at Runtime");
  prompt_ = helped(new QCheckBox("Prompt for Print Options", this), RequestCharPrint::HelpPrompt);
  grid->addWidget(prompt_, row++, 1);

  auto* buttons = new QHBoxLayout;
  auto* ok = helped(new QPushButton("OK", this), RequestCharPrint::HelpOk);
  auto* cancel = helped(new QPushButton("Cancel", this), RequestCharPrint::HelpCancel);
  ok->setObjectName("ok"), cancel->setObjectName("cancel");
  ok->setDefault(true);
  buttons->addStretch(), buttons->addWidget(ok), buttons->addWidget(cancel), buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, 2);

  // The controls write the working values; the groups propose their values.
  connect(indent_, &QSpinBox::valueChanged, this, [this](int v) { o_->indent = v; });
  connect(bottom_, &QSpinBox::valueChanged, this, [this](int v) { o_->bottom = v; });
  connect(top_, &QSpinBox::valueChanged, this, [this](int v) { o_->top.value = v; });
  connect(cols_, &QSpinBox::valueChanged, this, [this](int v) { o_->cols.value = v; });
  connect(lines_, &QSpinBox::valueChanged, this, [this](int v) { o_->lines.value = v; });
  // `idClicked` comes from a click, not from `setChecked`, so the `refresh` called here cannot set
  // this off again. The logic must change first, since `refresh` only shows what it holds.
  connect(topGroup_, &QButtonGroup::idClicked, this, [this](int id) { o_->setTopCustom(id == 1), refresh(); });
  connect(colsGroup_, &QButtonGroup::idClicked, this, [this](int id) { o_->setColsCustom(id == 1), refresh(); });
  connect(linesGroup_, &QButtonGroup::idClicked, this, [this](int id) { o_->setLinesCustom(id == 1), refresh(); });
  connect(compressed_, &QButtonGroup::idClicked, this, [this](int id) { o_->compressed = id; });
  connect(landscape_, &QButtonGroup::idClicked, this, [this](int id) { o_->landscape = id; });
  connect(before_, &QCheckBox::toggled, this, [this](bool on) { o_->ejectBefore = on; });
  connect(after_, &QCheckBox::toggled, this, [this](bool on) { o_->ejectAfter = on; });
  connect(prompt_, &QCheckBox::toggled, this, [this](bool on) { o_->prompt = on; });
  connect(ok, &QPushButton::clicked, this, [this] { tryOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    o_->okcan = "Cancel";
    reject();
  });
  // Needed once at the start, because the controls were built without values.
  refresh();
  // Comes last, when the contents and the visible rows are settled, so that the size used for
  // centring is the final one.
  place(*this, o_->centred);
}

// When the last key was Esc, the logic skips its margin check and accepts the values as they are.
// On a refusal the dialog stays open with everything the user entered.
bool frmvxrpcprt::tryOk() {
  const bool escape = rt::current().host().lastKey() == rt::key::Esc;
  if (!o_->ok(escape)) return false;
  accept();
  return true;
}

void frmvxrpcprt::refresh() {
  // Without the blockers each `setValue` would write back through `valueChanged`. A stored bottom
  // margin of -5, for example, is shown as 0 and would be overwritten just by being displayed.
  const QSignalBlocker b1(indent_), b2(top_), b3(cols_), b4(lines_), b5(bottom_);
  indent_->setValue(o_->indent), bottom_->setValue(o_->bottom);
  top_->setValue(o_->top.value), cols_->setValue(o_->cols.value), lines_->setValue(o_->lines.value);
  // The ids 0 and 1 both exist in these groups, so the button is used without a test.
  topGroup_->button(o_->top.custom ? 1 : 0)->setChecked(true);
  colsGroup_->button(o_->cols.custom ? 1 : 0)->setChecked(true);
  linesGroup_->button(o_->lines.custom ? 1 : 0)->setChecked(true);
  // The number can be edited only under Custom; under Default the spinner shows the logic's value,
  // greyed.
  top_->setEnabled(o_->top.custom), cols_->setEnabled(o_->cols.custom), lines_->setEnabled(o_->lines.custom);
  // A stored number outside 1 to 3, such as 0, has no button, and `button` then returns null. The
  // choice is left as it is, and the logic keeps its number.
  if (auto* b = compressed_->button(o_->compressed)) b->setChecked(true);
  if (auto* b = landscape_->button(o_->landscape)) b->setChecked(true);
  // `toggled` also fires on `setChecked`, so the check boxes need blocking where the radio groups
  // do not.
  const QSignalBlocker b6(before_), b7(after_), b8(prompt_);
  before_->setChecked(o_->ejectBefore), after_->setChecked(o_->ejectAfter), prompt_->setChecked(o_->prompt);
}

// ---- the options of one print ----

frmvxpropts::frmvxpropts(std::shared_ptr<PrintSettingsOptions> logic, shell::ObjectArgs&) : o_(std::move(logic)) {
  setObjectName("frmvxpropts");
  setWindowTitle("Options");
  setModal(true);
  ui::withoutControlBox(*this);
  auto* grid = new QGridLayout(this);
  int row = 0;
  before_ = helped(new QCheckBox("Page Eject Before", this), PrintSettingsOptions::HelpEjectBefore);
  after_ = helped(new QCheckBox("Page Eject After", this), PrintSettingsOptions::HelpEjectAfter);
  // Both boxes share one row, so only the second call advances it.
  grid->addWidget(before_, row, 0), grid->addWidget(after_, row++, 1);

  // Differs from the other dialog's helper in its fixed limit of 999 and in returning nothing,
  // since no row is hidden here.
  auto group = [&](const char* caption, QButtonGroup*& g, QSpinBox*& spin, int groupHelp, int spinHelp, const char* name) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    g = options(w, h, {"Default", "Custom"}, groupHelp, name, 0);
    spin = spinner(w, 999, spinHelp, name);
    h->addWidget(spin), h->addStretch();
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(w, row++, 1);
  };
  group("Top Margin", topGroup_, top_, PrintSettingsOptions::HelpTopGroup, PrintSettingsOptions::HelpTop, "top");
  grid->addWidget(new QLabel("Bottom Margin", this), row, 0);
  bottom_ = spinner(this, 999, 0, "bottom");
  grid->addWidget(bottom_, row++, 1);
  grid->addWidget(new QLabel("Indent", this), row, 0);
  indent_ = spinner(this, 999, PrintSettingsOptions::HelpIndent, "indent");
  grid->addWidget(indent_, row++, 1);
  group("Columns per Page", colsGroup_, cols_, 0, PrintSettingsOptions::HelpCols, "cols");

  auto* buttons = new QHBoxLayout;
  auto* ok = helped(new QPushButton("OK", this), PrintSettingsOptions::HelpOk);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setObjectName("ok"), cancel->setObjectName("cancel");
  ok->setDefault(true);
  buttons->addStretch(), buttons->addWidget(ok), buttons->addWidget(cancel), buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, 2);

  // The numbers are positions in the settings array: 7 top margin, 8 bottom margin, 6 indent, 2
  // columns. They must agree with those in `refresh` and in the logic. Entries 1, 3, 4 and 5 have
  // no control here and pass through unchanged.
  connect(top_, &QSpinBox::valueChanged, this, [this](int v) { o_->setEntry(7, v); });
  connect(bottom_, &QSpinBox::valueChanged, this, [this](int v) { o_->setEntry(8, v); });
  connect(indent_, &QSpinBox::valueChanged, this, [this](int v) { o_->setEntry(6, v); });
  connect(cols_, &QSpinBox::valueChanged, this, [this](int v) { o_->setEntry(2, v); });
  connect(topGroup_, &QButtonGroup::idClicked, this, [this](int id) { o_->setTopCustom(id == 1), refresh(); });
  connect(colsGroup_, &QButtonGroup::idClicked, this, [this](int id) { o_->setColsCustom(id == 1), refresh(); });
  // The eject boxes set flags only; the logic's `ok` turns them into entry 9.
  connect(before_, &QCheckBox::toggled, this, [this](bool on) { o_->ejectBefore = on; });
  connect(after_, &QCheckBox::toggled, this, [this](bool on) { o_->ejectAfter = on; });
  connect(ok, &QPushButton::clicked, this, [this] { tryOk(); });
  // Edits already made stay in the logic's working copy; `okcan` is what tells the caller to
  // discard them.
  connect(cancel, &QPushButton::clicked, this, [this] {
    o_->okcan = "Cancel";
    reject();
  });
  refresh();
  adjustSize();
}

// No key is looked at here: the margins are checked whichever way OK was reached.
bool frmvxpropts::tryOk() {
  if (!o_->ok()) return false;
  accept();
  return true;
}

void frmvxpropts::refresh() {
  const QSignalBlocker b1(top_), b2(bottom_), b3(indent_), b4(cols_), b5(before_), b6(after_);
  // `entry` gives 0 for a value that is not a number, so such an entry appears as 0 and stays
  // unchanged in the array until the user edits it.
  top_->setValue(o_->entry(7)), bottom_->setValue(o_->entry(8)), indent_->setValue(o_->entry(6));
  cols_->setValue(o_->entry(2));
  topGroup_->button(o_->topCustom ? 1 : 0)->setChecked(true);
  colsGroup_->button(o_->colsCustom ? 1 : 0)->setChecked(true);
  top_->setEnabled(o_->topCustom), cols_->setEnabled(o_->colsCustom);
  before_->setChecked(o_->ejectBefore), after_->setChecked(o_->ejectAfter);
}

namespace {
// These objects are constructed at program start. The names must match those given to `makeForm`
// in the option routines, and the logic type must be the one passed there; if no window is made,
// the routines answer as on Cancel.
const shell::ClassRegistrar rpcprt("frmvxrpcprt", "", ui::dialogFactory<frmvxrpcprt, RequestCharPrint>());
const shell::ClassRegistrar propts("frmvxpropts", "", ui::dialogFactory<frmvxpropts, PrintSettingsOptions>());
}  // namespace

}  // namespace output
