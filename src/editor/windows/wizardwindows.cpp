/*
 * Builds the wizard's common frame around a step's page and ties its controls to that step's
 * WizardPage. The constructor makes the controls as children of the page and lays them out above
 * and below the page's own; show() then brings the enabled states and the step list up to date.
 * connect() gives the step list and every button but Help the same path: prepare, run the
 * operation, then close or refresh. The step list may come from a replacement class, so the frame
 * handles it as a plain QComboBox.
 */
#include "editor/windows/wizardwindows.h"

#include <QBoxLayout>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "runtime/error.h"
#include "shell/filecase.h"
#include "shell/prompts.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

cbowizardselector::cbowizardselector(QWidget* parent) : ui::vxcombobox(parent) {
  setObjectName("cbowizardselector");
  // The list's width follows its entries, which are refilled at each show().
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

namespace {

// Any step list, also one a plug-in puts in place of the program's.
void fillSteps(QComboBox& list, const std::vector<std::string>& entries, int position) {
  // Clearing and refilling would otherwise send index changes to whatever listens, though the user
  // chose nothing. The block ends with the function.
  const QSignalBlocker quiet(&list);
  list.clear();
  for (const std::string& e : entries) {
    // A leading backslash marks a disabled step: "\Step 3" is listed as "Step 3" and its item
    // switched off, so the user cannot pick it. The items are reached through QStandardItemModel,
    // a combo box's default model; a plug-in's list may have another, hence the checked cast.
    const bool off = !e.empty() && e[0] == '\\';
    list.addItem(QString::fromStdString(off ? e.substr(1) : e));
    if (off)
      if (auto* m = qobject_cast<QStandardItemModel*>(list.model()))
        m->item(list.count() - 1)->setEnabled(false);
  }
  list.setCurrentIndex(position - 1);
}

// The step list by its replaceable class; the plain list when the layer has none.
QComboBox* makeSelector(QWidget& page) {
  std::unique_ptr<QComboBox> made;
  try {
    made = ui::newobjAs<QComboBox>("cbowizardselector_rdf", "vxrdfcustctrls");
  } catch (const rt::Error& e) {
    // Only a missing class leads to the plain list; any other error goes on to the caller.
    if (e.number() != rt::err::ClassNotFound) throw;
  }
  // release() gives up ownership and setParent hands it to the page, which deletes the list along
  // with itself.
  QComboBox* list = made ? made.release() : new cbowizardselector;
  list->setParent(&page);
  // Set after creation because the class may have named itself, as cbowizardselector does.
  list->setObjectName("cboSelector");
  return list;
}

}  // namespace

void cbowizardselector::setSteps(const std::vector<std::string>& entries, int position) {
  fillSteps(*this, entries, position);
}

WizardFrame::WizardFrame(QWidget& page, QBoxLayout& body, const WizardStep& step) : help_(step.help) {
  auto button = [&page](const char* name, const char* caption) {
    auto* b = new ui::vxcmdbtn(caption, &page);
    b->setObjectName(name);
    return b;
  };
  lblStepDesc = new ui::vxlabel(wizardPrompt(step), &page);
  lblStepDesc->setObjectName("lblStepDesc");
  QFont big = lblStepDesc->font();
  big.setBold(true);
  // A 9 point font becomes 11.25 points, which the fractional setter keeps.
  big.setPointSizeF(big.pointSizeF() * 1.25);
  lblStepDesc->setFont(big);
  lblStepDesc->setWordWrap(true);
  imgStep = new ui::vximage(&page);
  imgStep->setObjectName("imgStep");
  // When no file is found the image stays empty and the step works without it.
  if (auto file = shell::findFile("BMPS\\" + step.picture))
    imgStep->setPixmap(QPixmap(QString::fromStdString(*file)));
  cboSelector = makeSelector(page);
  cmdNext = button("cmdNext", "\\<Next  >");
  cmdBack = button("cmdBack", "<  \\<Back");
  cmdFinish = button("cmdFinish", "\\<Finish");
  cmdCancel = button("cmdCancel", "\\<Cancel");
  cmdCancel->cancel = true;
  cmdPreview = button("cmdPreview", "Pre\\<view...");
  cmdHelp = button("cmdHelp", "\\<Help...");

  // The picture beside the prompt and the step list, above the page's own controls.
  auto* header = new QHBoxLayout;
  header->addWidget(imgStep, 0, Qt::AlignTop);
  auto* says = new QVBoxLayout;
  says->addWidget(lblStepDesc);
  says->addWidget(cboSelector, 0, Qt::AlignLeft);
  says->addStretch();
  header->addLayout(says, 1);
  // Index 0 puts the header above whatever the page has laid out already. The button row goes to
  // the end as it is now, so controls added later land below it until keepButtonsLast moves it.
  body.insertLayout(0, header);

  auto* buttons = buttonRow = new QHBoxLayout;
  buttons->addWidget(cmdPreview);
  buttons->addWidget(cmdHelp);
  buttons->addStretch();
  for (QWidget* b : {static_cast<QWidget*>(cmdBack), static_cast<QWidget*>(cmdNext),
                     static_cast<QWidget*>(cmdFinish), static_cast<QWidget*>(cmdCancel)})
    buttons->addWidget(b);
  body.addLayout(buttons);
}

void WizardFrame::show(const WizardButtons& shown, int position) {
  fillSteps(*cboSelector, wizardEntries(shown), position);
  cmdNext->setEnabled(shown.next);
  cmdBack->setEnabled(shown.back);
  cmdFinish->setEnabled(shown.finish);
  cmdPreview->setEnabled(shown.preview);
  cmdCancel->setEnabled(shown.cancel);
}

// steps is captured by reference and must outlive these connections; the three functions are
// copied. before and shown may be empty, but close is called without a check and must be set.
// before runs first, so the operation finds what it prepared.
void WizardFrame::connect(WizardPage& steps, std::function<void()> close, std::function<void()> shown,
                          std::function<void()> before) {
  auto act = [close, shown, before](std::function<bool()> operation) {
    return [operation = std::move(operation), close, shown, before] {
      if (before) before();
      if (operation())
        close();
      else if (shown)
        shown();
    };
  };
  QObject::connect(cmdNext, &QPushButton::clicked, cmdNext, act([&steps] { return steps.next(); }));
  QObject::connect(cmdBack, &QPushButton::clicked, cmdBack, act([&steps] { return steps.back(); }));
  QObject::connect(cmdFinish, &QPushButton::clicked, cmdFinish, act([&steps] { return steps.finish(); }));
  QObject::connect(cmdPreview, &QPushButton::clicked, cmdPreview, act([&steps] { return steps.preview(); }));
  QObject::connect(cmdCancel, &QPushButton::clicked, cmdCancel, act([&steps] { return steps.cancel(); }));
  // Help has no operation to answer and nothing to close, so it bypasses act. The number is
  // copied, so the handler does not depend on the frame object.
  QObject::connect(cmdHelp, &QPushButton::clicked, cmdHelp, [help = help_] { shell::vxexplan(help); });
  // activated comes from a choice by the user, also when the current entry is chosen again;
  // choose() then answers false and shown runs. The index counts from 0, the position from 1.
  QObject::connect(cboSelector, &QComboBox::activated, cboSelector,
                   [&steps, close, shown, before](int index) {
                     if (before) before();
                     if (steps.choose(index + 1))
                       close();
                     else if (shown)
                       shown();
                   });
}

void WizardFrame::keepButtonsLast(QBoxLayout& body) {
  // removeItem takes the row out without deleting it, so the same buttons can be added again below
  // controls the page added since.
  body.removeItem(buttonRow);
  body.addLayout(buttonRow);
}

// Going through click() gives Esc the same path as the button, with before, close and shown. Once
// the request was saved in the wizard, show() has Cancel disabled and Esc does nothing.
void WizardFrame::escape() {
  if (cmdCancel->isEnabled()) cmdCancel->click();
}

namespace {

// A static object, so the class is registered as the program loads. The factory returns a list
// without a parent, and whoever asks for it has to take ownership.
const ui::QtClassRegistrar selectorClass("cbowizardselector", "vxcustctrls",
                                         [](shell::ObjectArgs&) -> QObject* {
                                           return new cbowizardselector;
                                         });

}  // namespace

}  // namespace editor::windows
