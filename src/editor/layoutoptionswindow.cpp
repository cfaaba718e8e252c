/*
 * Builds the layout options dialog by hand and leaves the decisions to the shared logic object.
 * The constructor makes the controls, lays them out, sets the tab chain, connects the handlers and
 * only then loads the starting values and calls opts_show, which reads the logic to set captions,
 * enabled states and visibility. Most controls carry the name of the value they are bound to,
 * while the filter options and the summary box report clicks to the logic instead. OK and Cancel
 * each tell the logic first and close the window after.
 */
#include "editor/layoutoptionswindow.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/status.h"
#include "shell/values.h"
#include "ui/controllogic.h"
#include "ui/shellforms.h"
#include "ui/vxgenforms.h"

namespace editor::windows {

namespace {

// The status-line help numbers; the filter options share the group's help number for F1.
constexpr int kFilterHelp = 332, kFilterAllHelp = 445, kFilterAskHelp = 446, kHeaderHelp = 218, kSummaryHelp = 24,
              kZerosHelp = 588, kSpacingHelp = 600, kRepeatHelp = 534, kLinesHelp = 562;

// Sets the help number and the status-line text from one number, so the two cannot drift apart.
void statusHelp(ui::BaseControl& c, int number) {
  c.vxhelpno = rt::Value::number(number);
  c.statusbartext = ui::helpStatusText(number);
}

double number(const char* name, double otherwise) { return shell::numberSetting(name, otherwise); }

// A spinner of a range and step, showing its bound value, then bound to it.
ui::vxspinner* spinner(QWidget* parent, const char* name, double low, double high, double step, int decimals,
                       const char* bound, int help) {
  // The caller sets controlsource after this returns, so filling in the first value happens while
  // the spinner is still unbound.
  auto* s = new ui::vxspinner(parent);
  s->setObjectName(name);
  s->setDecimals(decimals);
  s->setRange(low, high);
  s->setSingleStep(step);
  {
    // Signals are held back so that the first value is not taken for an edit by the user.
    const QSignalBlocker quiet(s);
    // A missing setting starts at the low end, and a value outside the range is pulled into it: 0
    // in a range of 1 to 99 shows as 1.
    s->setValue(number(bound, low));
  }
  statusHelp(*s, help);
  return s;
}

}  // namespace

// The order of the steps matters: the layouts and the tab chain need the controls to exist,
// opts_show needs all of them made, and the size is fixed only after opts_show has chosen the
// captions and the visible spinner.
vxrpopts::vxrpopts(std::shared_ptr<output::LayoutOptions> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxrpopts");
  setCaption("Layout Options");
  auto label = [this](const char* caption, QWidget* buddy = nullptr) {
    auto* l = new ui::vxlabel(caption, this);
    if (buddy) l->setBuddy(buddy);
    return l;
  };
  auto check = [this](const char* name, const char* caption, const char* bound) {
    auto* c = new ui::vxchkbox(caption, this);
    c->setObjectName(name);
    // A null name leaves the box unbound. The summary box is made that way, since its clicks go
    // through the logic's setSummary.
    if (bound) c->controlsource = bound;
    return c;
  };
  auto count = [this](const char* name, const char* bound) {
    auto* t = new ui::vxtextbox(this);
    t->setObjectName(name);
    t->controlsource = bound;
    // As wide as the text it holds (at least the 110 pixels of a short one), so the text is whole and the
    // box never squeezes over its label.
    const QString shown = QString::fromStdString(std::string(rt::chars::trim(shell::textSetting(bound))));
    // The 16 pixels leave room around the text: a text 150 pixels wide asks for 166, while one of
    // 40 pixels stays at 110. The width is measured once, from the value held when the window
    // opens.
    t->setMinimumWidth(std::max(110, t->fontMetrics().horizontalAdvance(shown) + 16));
    return t;
  };

  // Made in the window's tab order.
  auto* lblFilter = label("Show filter conditions on report");
  opgShowFilter = new ui::vxoptiongrp(this);
  opgShowFilter->setObjectName("opgShowFilter");
  opgShowFilter->vxhelpno = rt::Value::number(kFilterHelp);
  for (const char* caption : {"\\<None", "\\<All", "As\\<k-at-Runtime conditions only"}) opgShowFilter->addOption(caption);
  // The buttons come back in the order they were added, so the indexes below follow the caption
  // list. A caption put in or moved there must be matched here.
  const QList<QRadioButton*> filters = opgShowFilter->findChildren<QRadioButton*>();
  optNone = filters.at(0);
  optAll = filters.at(1);
  optAsk = filters.at(2);
  optNone->setObjectName("optNone");
  optAll->setObjectName("optAll");
  optAsk->setObjectName("optAsk");
  auto* lblFormatting = label("Formatting");
  chkHdrPrompt = check("chkHdrPrompt", "Always \\<Prompt for Header", "ot_askhdr");
  statusHelp(*chkHdrPrompt, kHeaderHelp);
  chkSummary = check("chkSummary", "", nullptr);
  chkFit2pg = check("chkFit2pg", "\\<Fit to page", "ot_fit2pg");
  spnColumnSpaces = spinner(this, "spnColumnSpaces", 1, 99, 1, 0, "ot_colspc", kSpacingHelp);
  spnColumnSpaces->controlsource = "ot_colspc";
  spnRepeatValues = spinner(this, "spnRepeatValues", 0, 99, 1, 0, "ot_repeat", kRepeatHelp);
  spnRepeatValues->controlsource = "ot_repeat";
  spnOtLines1 = spinner(this, "spnOtLines1", 1, 9, 0.1, 1, "ot_lines", kLinesHelp);
  // Both spinners start from the same value, but this one has no decimals: a spacing of 1.4 would
  // show here as 1.
  spnOtlines2 = spinner(this, "spnOtlines2", 1, 9, 1, 0, "ot_lines", kLinesHelp);
  // Only the spinner shown is bound, so the other one never rounds the spacing.
  (logic_->characterLayout() ? spnOtlines2 : spnOtLines1)->controlsource = "ot_lines";
  txtFldDispCnt = count("txtFldDispCnt", "fld_dispcnt");
  txtFldLblCnt = count("txtFldLblCnt", "fld_lblcnt");
  txtfldlblTot = count("txtfldlblTot", "fld_lbltot");
  cmdOK = new ui::vxcmdbtn("OK", this);
  cmdOK->setObjectName("cmdOK");
  // Makes Enter press OK from the other controls.
  cmdOK->setDefault(true);
  cmdCancel = new ui::vxcmdbtn("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->cancel = true;

  auto* body = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* filterColumn = new QVBoxLayout;
  filterColumn->addWidget(lblFilter);
  filterColumn->addWidget(opgShowFilter);
  filterColumn->addStretch();
  top->addLayout(filterColumn);
  auto* formatColumn = new QVBoxLayout;
  formatColumn->addWidget(lblFormatting);
  for (QWidget* c : {chkHdrPrompt, chkSummary, chkFit2pg}) formatColumn->addWidget(c);
  formatColumn->addStretch();
  top->addLayout(formatColumn);
  body->addLayout(top);

  auto* grid = new QGridLayout;
  grid->addWidget(label("Column Spacing"), 0, 0, 1, 4);
  grid->addWidget(spnColumnSpaces, 1, 1);
  grid->addWidget(label("Spaces \\<between Columns", spnColumnSpaces), 1, 2, 1, 2);
  grid->addWidget(label("Suppress \\<repeat values", spnRepeatValues), 2, 0);
  grid->addWidget(label("in first"), 2, 1, Qt::AlignRight);
  grid->addWidget(spnRepeatValues, 2, 2);
  grid->addWidget(label("Columns"), 2, 3);
  grid->addWidget(label("Detail Line Spacing"), 3, 0, 1, 4);
  // The access key must reach the spinner that is visible, so the buddy is picked by the same test
  // as the bound spinner.
  grid->addWidget(label("\\<Use", logic_->characterLayout() ? spnOtlines2 : spnOtLines1), 4, 0, Qt::AlignRight);
  // Both line spinners share one grid cell. opts_show hides one of them, and the other takes the
  // room.
  auto* lines = new QHBoxLayout;
  lines->addWidget(spnOtLines1);
  lines->addWidget(spnOtlines2);
  grid->addLayout(lines, 4, 1, 1, 1);
  grid->addWidget(label("Line(s) per Detail Line"), 4, 2, 1, 2);
  grid->setColumnStretch(3, 1);
  body->addLayout(grid);

  body->addWidget(label("Display Item Counts As "));
  auto* counts = new QHBoxLayout;
  counts->addWidget(label("\\<Item", txtFldDispCnt));
  counts->addWidget(txtFldDispCnt);
  counts->addWidget(label("C\\<ount", txtFldLblCnt));
  counts->addWidget(txtFldLblCnt);
  counts->addWidget(label("\\<Total", txtfldlblTot));
  counts->addWidget(txtfldlblTot);
  body->addLayout(counts);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  body->addLayout(buttons);

  // Both line spinners are listed although one is hidden, since Tab passes over a hidden widget. A
  // new control has to be added here as well as to a layout.
  std::vector<QWidget*> order{optNone,         optAll,          optAsk,      chkHdrPrompt,  chkSummary,
                              chkFit2pg,       spnColumnSpaces, spnRepeatValues, spnOtLines1, spnOtlines2,
                              txtFldDispCnt,   txtFldLblCnt,    txtfldlblTot, cmdOK,        cmdCancel};
  // Each call places one widget after the one before it, so the pairs must be linked from first to
  // last.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  const std::pair<QRadioButton*, const char*> choices[] = {{optNone, "None"}, {optAll, "All"}, {optAsk, "Ask"}};
  for (const auto& [option, word] : choices) {
    // Focus on a radio button is watched from the window, because each option shows its own status
    // text.
    option->installEventFilter(this);
    // The word is copied into the handler, which outlives the table above. The clicked signal does
    // not fire for setChecked, so loading the starting option does not call chooseFilter.
    connect(option, &QRadioButton::clicked, this, [this, w = std::string(word)] { logic_->chooseFilter(w); });
  }
  connect(chkSummary, &QCheckBox::clicked, this, [this](bool on) { logic_->setSummary(on); });
  // The logic finishes its work before accept closes the window, so whoever waits on the dialog
  // finds the outcome settled.
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    logic_->ok();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

  // Init.
  shell::vxhilite();
  {
    // The box is unbound, so its state is loaded by hand, quietly. The filter option follows the
    // same way: ot_fltall wins over ot_fltask, and None is chosen when neither is 1.
    const QSignalBlocker quiet(chkSummary);
    chkSummary->setChecked(shell::flagSetting("ot_summary"));
  }
  (number("ot_fltall", 0) == 1 ? optAll : number("ot_fltask", 0) == 1 ? optAsk : optNone)->setChecked(true);
  // Has to run before the window is sized, as captions and hidden spinners change the space
  // needed.
  opts_show();
  adjustSize();
  // Locks the window at the size its present contents ask for. A later opts_show that needs more
  // room would not enlarge it.
  setFixedSize(sizeHint());
  optNone->setFocus();
}

// Can be called again whenever the logic's answers change: it reads everything afresh and alters
// no option value.
void vxrpopts::opts_show() {
  const output::LayoutOptions& l = *logic_;
  // Only the exact detail caption selects the first text, and any other answer shows the one about
  // zeros. The help number is chosen separately, by whether the layout is a cross-tab.
  chkSummary->setText(ui::uiText(l.summaryCaption() == "Suppress detail lines" ? "\\<Suppress detail lines"
                                                                               : "\\<Suppress Zeros in Cells"));
  statusHelp(*chkSummary, l.crossTab() ? kZerosHelp : kSummaryHelp);
  // A read-only request disables every option, whatever the logic allows for it singly. OK and
  // Cancel are left alone.
  const bool open = !l.readOnly();
  for (QWidget* option : {static_cast<QWidget*>(optNone), static_cast<QWidget*>(optAll), static_cast<QWidget*>(optAsk)})
    option->setEnabled(open && l.filterButtonsEnabled());
  chkHdrPrompt->setEnabled(open);
  chkSummary->setEnabled(open);
  chkFit2pg->setEnabled(open && l.fitToPageEnabled());
  spnColumnSpaces->setEnabled(open && l.spacingEnabled());
  spnRepeatValues->setEnabled(open && l.repeatEnabled());
  spnOtLines1->setEnabled(open && l.linesEnabled());
  spnOtlines2->setEnabled(open && l.linesEnabled());
  // Exactly one line spinner shows: the whole-number one for a character layout, the one with
  // tenths otherwise.
  spnOtLines1->setVisible(!l.characterLayout());
  spnOtlines2->setVisible(l.characterLayout());
  for (ui::vxtextbox* t : {txtFldDispCnt, txtFldLblCnt, txtfldlblTot}) t->setEnabled(open);
}

bool vxrpopts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const std::pair<QObject*, int> options[] = {
        {optNone, kFilterHelp}, {optAll, kFilterAllHelp}, {optAsk, kFilterAskHelp}};
    for (const auto& [option, help] : options)
      if (watched == option) {
        // F1 help stays that of the whole group, while the status line gets the option's own text.
        // The status is set last so that the option's text is the one that remains.
        ui::controlFocused(rt::Value::number(kFilterHelp), "");
        if (rt::current().hasHost()) rt::current().host().setStatus(ui::helpStatusText(help));
      }
  }
  // The event is only observed and goes on to the base class, so focus still moves as usual.
  return ui::vxform::eventFilter(watched, event);
}

// The logic is told before the window closes. OK goes through accept and does not pass here, so a
// confirmed choice is not cancelled afterwards.
void vxrpopts::reject() {
  // Cancel, Esc and the title bar's close box.
  logic_->cancel();
  ui::vxform::reject();
}

namespace {
// Registered during static initialisation, which lets the window be made by class and library name
// without its caller including this header.
const shell::ClassRegistrar formClass("vxrpopts", "vxforms",
                                      ui::dialogFactory<vxrpopts, output::LayoutOptions>());
}  // namespace

}  // namespace editor::windows
