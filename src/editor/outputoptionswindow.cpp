/*
 * Builds the output options dialog and keeps its controls in step with the logic object behind it.
 * A page class creates and lays out the controls, a wizard variant hides some of them and swaps in
 * the wizard frame's buttons, and the window puts one of the two on itself and wires it up. A
 * click, or the focus leaving a list, passes the choice to the logic, and showState then fills the
 * controls again from what show_it answers, so no decision is kept in the controls. While they are
 * being filled, filling_ is set and the focus events this causes are not taken as choices. Closing
 * goes through done, which lets the logic put back what is not to be kept.
 */
#include "editor/outputoptionswindow.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/controllogic.h"
#include "ui/custompages.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"
#include "ui/vxgenforms.h"

namespace editor::windows {

namespace {

// The help numbers of the page's controls: the focus help, and the one-line text for the status line.
struct Help {
  // Zero means that the control has no such text: helpOf skips it, so {561, 0} sets the focus help
  // and leaves the status line text as it was.
  int focus, status;
};
// The three kSend entries belong to radio buttons, which helpOf does not handle; eventFilter shows
// their texts on focus, and kSendFile serves both the file and the PDF button.
constexpr Help kOk{30, 30}, kType{650, 650}, kSub{651, 651}, kStyle{315, 315}, kEdit{173, 173}, kChoose{172, 172},
    kSaveAs{25, 25}, kAutoFrx{174, 174}, kRptOptions{561, 0}, kPrinters{27, 27}, kSetup{220, 220},
    kPrintOptions{221, 221}, kRptSpec{0, 331}, kCancel{31, 424}, kSendPrinter{26, 26}, kSendScreen{26, 451},
    kSendFile{26, 452};

void helpOf(ui::BaseControl& c, Help h) {
  if (h.focus) c.vxhelpno = rt::Value::number(h.focus);
  if (h.status) c.statusbartext = ui::helpStatusText(h.status);
}

// Fills a drop-down list with entries, a leading "\" showing one disabled, and chooses `current` (an entry
// as listed, "\" included); a current value the entries lack is shown as an entry of its own.
void fill(QComboBox& box, const std::vector<std::string>& entries, const std::string& current) {
  box.clear();
  int chosen = -1;
  for (const std::string& e : entries) {
    // The entry "\Labels" is shown as "Labels" and greyed out, but its item data keeps the
    // backslash, so the comparison with `current` and the answer of `listed` both work on the
    // entry as the logic wrote it.
    const bool off = !e.empty() && e[0] == '\\';
    box.addItem(QString::fromStdString(off ? e.substr(1) : e), QString::fromStdString(e));
    if (off)
      if (auto* m = qobject_cast<QStandardItemModel*>(box.model())) m->item(box.count() - 1)->setEnabled(false);
    // There is no break here, so among equal entries the last one is chosen.
    if (!current.empty() && e == current) chosen = box.count() - 1;
  }
  if (chosen < 0 && !current.empty()) {
    box.addItem(QString::fromStdString(current), QString::fromStdString(current));
    chosen = box.count() - 1;
  }
  // Needed for -1 as well: Qt selects the first item by itself when items are added to an empty
  // list, and this takes that selection away when `current` is blank.
  box.setCurrentIndex(chosen);
}

// Gives the chosen entry as the logic listed it, from the item data and not from the visible text;
// empty when nothing is chosen.
std::string listed(const QComboBox& box) {
  return box.currentIndex() < 0 ? std::string() : box.currentData().toString().toStdString();
}

}  // namespace

// ---- the page ----

sprreqout::sprreqout(QWidget* parent) : ui::vxcontainer(parent) {
  auto button = [this](const char* name, const char* caption, Help h) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    // Qt makes buttons in a dialog auto-default, so Enter would press whichever has the focus;
    // with this off, Enter goes to the default button, which is OK.
    b->setAutoDefault(false);
    helpOf(*b, h);
    return b;
  };
  auto list = [this](const char* name, Help h) {
    auto* c = new ui::vxcombobox(this);
    c->setObjectName(name);
    helpOf(*c, h);
    return c;
  };
  // Labels get no object name and most are not kept in members, so sproutwiz has to find them by
  // their captions.
  auto label = [this](const char* caption) { return new ui::vxlabel(caption, this); };
  auto box = [this](const char* name) {
    auto* t = new ui::vxtextbox(this);
    t->setObjectName(name);
    t->setEnabled(false);
    t->setMinimumWidth(260);
    return t;
  };

  // Made in the page's tab order.
  cmdOk = button("cmdOk", "OK", kOk);
  cmdOk->setDefault(true);
  auto* lblType = label("Output Type");
  cboRptType = list("cboRptType", kType);
  cboRptOption = list("cboRptOption", kSub);
  cboRptOption->setMinimumWidth(260);
  txt_ntv_frx = box("txt_ntv_frx");
  cboStyle = list("cboStyle", kStyle);
  auto* lblCustom = label("Customization");
  cmdEdit = button("cmdEdit", "\\<Edit...", kEdit);
  cmdChoose = button("cmdChoose", "\\<Choose...", kChoose);
  cmdSaveAs = button("cmdSaveAs", "S\\<ave as", kSaveAs);
  cmdAutoFrx = button("cmdAutoFrx", "Auto \\<Format", kAutoFrx);
  cmdRptOptions = button("cmdRptOptions", "Options...", kRptOptions);
  cboDosPrint = list("cboDosPrint", kPrinters);
  txt_ntv_file = box("txt_ntv_file");
  cmdPrintSetup = button("cmdPrintSetup", "Setup...", kSetup);
  cmdPrintOptions = button("cmdPrintOptions", "Options...", kPrintOptions);
  auto* lblProcessing = label("Custom Processing");
  cmdRptSpec = button("cmdRptSpec", "Options...", kRptSpec);
  cmdCancel = button("cmdCancel", "Cancel", kCancel);
  cmdCancel->cancel = true;
  auto* lblLayout = label("Layout");
  auto* lblTemplate = label("Template");
  opgSendTo = new ui::vxoptiongrp(this);
  opgSendTo->setObjectName("opgSendTo");
  opgSendTo->vxhelpno = rt::Value::number(kSendPrinter.focus);
  for (const char* caption : {"Printer", "Screen", "File...", "PDF"}) opgSendTo->addOption(caption);
  // The positions taken below follow the order of the captions above; a caption inserted in the
  // middle would shift the buttons after it to the wrong members.
  const QList<QRadioButton*> options = opgSendTo->findChildren<QRadioButton*>();
  optPrinter = options.at(0);
  optScreen = options.at(1);
  optFile = options.at(2);
  optPdf = options.at(3);
  optPrinter->setObjectName("optPrinter");
  optScreen->setObjectName("optScreen");
  optFile->setObjectName("optFile");
  optPdf->setObjectName("optPdf");
  auto* lblSendTo = label("Send To");
  cmdHelp = button("cmdHelp", "\\<Help...", {0, 0});

  // Output type and layout on the left, destination on the right.
  auto* body = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(lblType, 0, 0);
  top->addWidget(cboRptType, 0, 1);
  top->addWidget(cboRptOption, 0, 2, 1, 2);
  body->addLayout(top);

  auto* middle = new QHBoxLayout;
  auto* layoutGrid = new QGridLayout;
  layoutGrid->addWidget(lblLayout, 0, 0);
  layoutGrid->addWidget(txt_ntv_frx, 0, 1, 1, 2);
  layoutGrid->addWidget(lblTemplate, 1, 0);
  layoutGrid->addWidget(cboStyle, 1, 1);
  layoutGrid->addWidget(cmdRptOptions, 1, 2);
  layoutGrid->addWidget(lblCustom, 2, 0);
  auto* custom = new QHBoxLayout;
  for (QWidget* b : {cmdEdit, cmdChoose, cmdSaveAs, cmdAutoFrx}) custom->addWidget(b);
  layoutGrid->addLayout(custom, 2, 1, 1, 2);
  layoutGrid->addWidget(lblProcessing, 3, 0);
  layoutGrid->addWidget(cmdRptSpec, 3, 1, Qt::AlignLeft);
  layoutGrid->setRowStretch(4, 1);
  middle->addLayout(layoutGrid, 3);

  auto* sendGrid = new QGridLayout;
  sendGrid->addWidget(lblSendTo, 0, 0);
  sendGrid->addWidget(opgSendTo, 1, 0, 3, 1, Qt::AlignTop);
  sendGrid->addWidget(cboDosPrint, 1, 1, 1, 2);
  sendGrid->addWidget(cmdPrintSetup, 2, 1);
  sendGrid->addWidget(cmdPrintOptions, 2, 2);
  sendGrid->addWidget(txt_ntv_file, 3, 1, 1, 2, Qt::AlignTop);
  sendGrid->setRowStretch(4, 1);
  middle->addLayout(sendGrid, 2);
  body->addLayout(middle);

  // Kept as a member because the window takes this row out and appends it again, to stay below
  // controls added later.
  buttonRow = new QHBoxLayout;
  buttonRow->addWidget(cmdOk);
  buttonRow->addWidget(cmdCancel);
  buttonRow->addStretch();
  buttonRow->addWidget(cmdHelp);
  body->addLayout(buttonRow);
}

sproutwiz::sproutwiz(QWidget* parent) : sprreqout(parent) {
  // Hidden and not deleted, because the window still connects these controls and sets their state
  // through the same members as on the plain page.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdOk, txt_ntv_frx, cmdEdit, cmdChoose, cmdSaveAs, cmdAutoFrx,
                                                    cmdRptSpec})
    w->hide();
  // The texts compared here must match those the base constructor gives its labels; a caption
  // changed there alone would leave its label visible or unrenamed.
  for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QString caption = l->text();
    if (caption == "Customization" || caption == "Layout" || caption == "Custom Processing") l->hide();
    if (caption == "Template") l->setText("Layout Template");
  }
  // The file box takes a typed name.
  txt_ntv_file->setEnabled(true);
  // Without a box layout no frame is made and the page keeps its own Cancel and Help, which is why
  // the window tests `frame` before each use.
  auto* body = qobject_cast<QBoxLayout*>(layout());
  if (!body) return;
  frame = std::make_unique<WizardFrame>(*this, *body, wizardStep(5));
  // The frame's Cancel and Help are the page's.
  delete cmdCancel;
  delete cmdHelp;
  // The members pointed at the buttons just deleted, so they must be set to the frame's before the
  // window connects them or puts them in the tab order.
  cmdCancel = frame->cmdCancel;
  cmdHelp = frame->cmdHelp;
}

// ---- the window ----

vxrptype::vxrptype(std::shared_ptr<output::OutputTypes> handed, shell::ObjectArgs&) : logic_(std::move(handed)) {
  setObjectName("vxrptype");
  // The logic is built first, since it tells whether this is a wizard step, and that decides the
  // title bar, the page class and the wiring below.
  const bool wizard = logic_.wizard();
  if (wizard) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    ui::withoutControlBox(*this);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  }
  setCaption("Report type");
  // A customised page class is tried first; if none comes back, the built-in page is made. The
  // page has no parent until setParent below, which hands its ownership to the window.
  std::unique_ptr<sprreqout> page =
      ui::newobjAs<sprreqout>(wizard ? "sproutwiz_rdf" : "sprreqout_rdf", "vxrdfcustctrls");
  sprReqOut = page ? page.release() : wizard ? new sproutwiz : new sprreqout;
  sprOutWiz = qobject_cast<sproutwiz*>(sprReqOut);
  sprReqOut->setParent(this);
  sprReqOut->setObjectName(sprOutWiz ? "sprOutWiz" : "sprReqOut");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(sprReqOut);
  // What the customisation added stays above OK, Cancel and Help (in the wizard: the frame's buttons).
  if (auto* pageBody = qobject_cast<QBoxLayout*>(sprReqOut->layout())) {
    if (sprOutWiz && sprOutWiz->frame) {
      sprOutWiz->frame->keepButtonsLast(*pageBody);
    } else {
      // removeItem takes the row out without deleting it, so it can be added again as the last
      // item.
      pageBody->removeItem(sprReqOut->buttonRow);
      pageBody->addLayout(sprReqOut->buttonRow);
    }
  }
  // Must come after the page has its parent and its added controls, because Qt chains the tab
  // order between widgets of the same window.
  tabOrder();

  sprreqout& p = *sprReqOut;
  // For the four lists the filter sees when they are entered and left; for the four radio buttons
  // it serves the help and status texts.
  for (QObject* watched : std::initializer_list<QObject*>{p.cboRptType, p.cboRptOption, p.cboStyle, p.cboDosPrint,
                                                           p.optPrinter, p.optScreen, p.optFile, p.optPdf})
    watched->installEventFilter(this);
  // The state is shown again after each action, because one choice can change which other controls
  // are offered.
  auto clicked = [this](ui::vxcmdbtn* b, std::function<void()> act) {
    connect(b, &QPushButton::clicked, this, [this, act] {
      act();
      showState();
    });
  };
  clicked(p.cmdEdit, [this] { logic_.layoutOperation("Modify..."); });
  clicked(p.cmdChoose, [this] { logic_.layoutOperation("Choose..."); });
  clicked(p.cmdSaveAs, [this] { logic_.layoutOperation("Save as..."); });
  clicked(p.cmdAutoFrx, [this] { logic_.layoutOperation("Re-Gen"); });
  clicked(p.cmdRptOptions, [this] { logic_.reportOptions(); });
  clicked(p.cmdPrintOptions, [this] { logic_.printoptionsclick(); });
  clicked(p.cmdRptSpec, [this] { logic_.customProcessing(); });
  connect(p.cmdPrintSetup, &QPushButton::clicked, this, [this] { setupPrinter(); });
  // The wizard frame gets callbacks to close the window, to show the state again and to take the
  // pick of a list that still has the focus. Its Help is left to the frame, so the page's Help is
  // connected in the other branch.
  if (sprOutWiz && sprOutWiz->frame)
    sprOutWiz->frame->connect(
        logic_.steps(), [this] { done(QDialog::Accepted); }, [this] { showState(); },
        [this] {
          if (QWidget* focus = focusWidget()) leave(focus);
        });
  else
    connect(p.cmdHelp, &QPushButton::clicked, this, [this] { logic_.help(); });
  const std::pair<QRadioButton*, OutputOptions::SendTo> destinations[] = {
      {p.optPrinter, OutputOptions::Printer},
      {p.optScreen, OutputOptions::Screen},
      {p.optFile, OutputOptions::File},
      {p.optPdf, OutputOptions::Pdf}};
  for (const auto& [option, to] : destinations)
    connect(option, &QRadioButton::clicked, this, [this, to = to] {
      // The clicked signal comes from the user and not from setChecked, so showState can tick
      // these buttons without coming back here. The focus moves after showState, when it is known
      // whether the printer list is enabled.
      const bool toPrinters = logic_.pressSendTo(to);
      showState();
      if (toPrinters && sprReqOut->cboDosPrint->isEnabled()) sprReqOut->cboDosPrint->setFocus();
    });
  connect(p.cmdOk, &QPushButton::clicked, this, [this] {
    // Enter presses OK without moving the focus, so a list still being used gets no focus-out
    // event; its pick is taken here before the logic checks and keeps the values. When ok answers
    // false the dialog stays open.
    if (QWidget* focus = focusWidget()) leave(focus);
    if (logic_.ok()) accept();
  });
  connect(p.cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  // The layout operations show the state again when they end.
  logic_.choice().show_it = [this] { showState(); };

  // Init.
  logic_.Init();
  // Init comes first because it reads back the type and destination that the caption and the first
  // showState depend on.
  setCaption(logic_.caption());
  showState();
  // The size is fixed only now, with the lists filled and any added controls in place.
  adjustSize();
  setFixedSize(sizeHint());
  if (logic_.styleFocusFirst() && p.cboStyle->isEnabled())
    p.cboStyle->setFocus();
  else
    p.cmdOk->setFocus();
}

void vxrptype::tabOrder() {
  sprreqout& p = *sprReqOut;
  std::vector<QWidget*> order{p.cmdOk,         p.cboRptType,   p.cboRptOption,    p.txt_ntv_frx, p.cboStyle,
                              p.cmdEdit,       p.cmdChoose,    p.cmdSaveAs,       p.cmdAutoFrx,  p.cmdRptOptions,
                              p.cboDosPrint,   p.txt_ntv_file, p.cmdPrintSetup,   p.cmdPrintOptions,
                              p.cmdRptSpec,    p.cmdCancel,    p.optPrinter,      p.optScreen,   p.optFile,
                              p.optPdf,        p.cmdHelp};
  // These two exist only on a page that was customised to have them; when found they go to the end
  // of the chain.
  for (const char* added : {"chkEmail", "txtEmail"})
    if (auto* w = p.findChild<QWidget*>(added)) order.push_back(w);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool vxrptype::eventFilter(QObject* watched, QEvent* event) {
  sprreqout& p = *sprReqOut;
  if (event->type() == QEvent::FocusOut && !filling_) {
    // Opening a list's own drop-down also takes its focus away, with the popup reason; the user
    // has not picked yet, so nothing is passed on.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) leave(watched);
  } else if (event->type() == QEvent::FocusIn) {
    // Coming back from its own drop-down, the list holds the user's pick, which is taken when the list is
    // left: filling it again here would drop the pick.
    const bool fromPopup = static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
    // Entering the sub-option list lets the logic act first, and the list is then filled again
    // from its answer.
    if (watched == p.cboRptOption && !filling_ && !fromPopup) {
      logic_.enterSubOption();
      showState();
    }
    // The destination buttons' help and status texts.
    const std::pair<QObject*, Help> options[] = {
        {p.optPrinter, kSendPrinter}, {p.optScreen, kSendScreen}, {p.optFile, kSendFile}, {p.optPdf, kSendFile}};
    for (const auto& [option, h] : options)
      if (watched == option) {
        ui::controlFocused(rt::Value::number(h.focus), "");
        if (rt::current().hasHost()) rt::current().host().setStatus(ui::helpStatusText(h.status));
      }
  }
  // The event is passed on in each case, so the controls still handle their own focus changes.
  return ui::vxform::eventFilter(watched, event);
}

// Passes the pick of a list to the logic. It is called on focus-out, and also directly by OK and
// the wizard frame for the control that still has the focus.
void vxrptype::leave(QObject* list) {
  sprreqout& p = *sprReqOut;
  if (filling_) return;
  if (list == p.cboRptType) {
    // The logic counts entries from 1, so the first item, index 0, is passed as 1; an empty
    // choice, index -1, is passed as 0, which means none.
    logic_.chooseType(p.cboRptType->currentIndex() + 1);
  } else if (list == p.cboRptOption) {
    // With nothing chosen the logic keeps its value, unlike for the type and the style, where an
    // empty choice is passed on.
    if (p.cboRptOption->currentIndex() < 0) return;
    logic_.chooseSubOption(p.cboRptOption->currentIndex() + 1);
  } else if (list == p.cboStyle) {
    logic_.val_style(listed(*p.cboStyle));
  } else if (list == p.cboDosPrint) {
    if (p.cboDosPrint->currentIndex() < 0) return;
    logic_.choosePrinter(listed(*p.cboDosPrint));
  } else {
    // Buttons and text boxes have no pick to take, so the state is not shown again for them.
    return;
  }
  showState();
}

void vxrptype::setupPrinter() {
  QMenu menu(this);
  menu.setObjectName("setupMenu");
  QAction* add = menu.addAction("&New");
  QAction* modify = menu.addAction("&Modify");
  QAction* remove = menu.addAction("&Delete");
  modify->setEnabled(logic_.modifyOffered());
  remove->setEnabled(logic_.modifyOffered());
  QWidget* at = sprReqOut->cmdPrintSetup;
  QAction* chosen = menu.exec(at->mapToGlobal(QPoint(0, at->height())));
  // Esc makes exec return null, which matches none of the three actions, so the logic gets an
  // empty string.
  logic_.fnsetupprinter(chosen == add ? "New" : chosen == modify ? "Modify" : chosen == remove ? "Delete" : "");
  showState();
}

void vxrptype::showState() {
  if (filling_) return;
  // Set before show_it is called and the lists are filled: disabling the control with the focus
  // sends a focus-out, which would otherwise be taken as a pick, and a nested call to showState
  // returns at once. A return added further down would have to clear it, or the dialog would stop
  // taking picks.
  filling_ = true;
  sprreqout& p = *sprReqOut;
  const OutputOptions::Shown s = logic_.show_it();

  std::vector<std::string> types = s.types;
  // The logic's type counts from 1: 3 selects types[2], while 0 or a number past the end gives a
  // blank and leaves the list with nothing chosen.
  fill(*p.cboRptType, types, s.type >= 1 && s.type <= static_cast<int>(types.size()) ? types[s.type - 1] : "");
  p.cboRptType->setEnabled(s.typeList);
  fill(*p.cboRptOption, s.subOptions,
       s.subOption >= 1 && s.subOption <= static_cast<int>(s.subOptions.size()) ? s.subOptions[s.subOption - 1] : "");
  p.cboRptOption->setEnabled(s.subList);
  // A style value that is not among the entries, such as "<Custom>", is added by fill as an entry
  // of its own.
  fill(*p.cboStyle, s.styles, s.styleValue);
  p.cboStyle->setEnabled(s.style);
  fill(*p.cboDosPrint, s.printers, s.printerValue);
  if (s.printerValue.empty()) p.cboDosPrint->setCurrentIndex(-1);
  p.cboDosPrint->setEnabled(s.printerList);

  p.txt_ntv_frx->setText(QString::fromStdString(s.layout));
  p.txt_ntv_file->setText(QString::fromStdString(s.file));

  const std::pair<QRadioButton*, OutputOptions::SendTo> destinations[] = {
      {p.optPrinter, OutputOptions::Printer},
      {p.optScreen, OutputOptions::Screen},
      {p.optFile, OutputOptions::File},
      {p.optPdf, OutputOptions::Pdf}};
  // No destination ("None") leaves every button unticked, which an exclusive group would refuse.
  QButtonGroup* group = p.optPrinter->group();
  // Exclusive mode is back on straight after the ticks are set, so the user's next click again
  // leaves a single button ticked.
  if (group) group->setExclusive(false);
  for (const auto& [option, to] : destinations) option->setChecked(s.sendTo == to);
  if (group) group->setExclusive(true);
  p.optPrinter->setEnabled(s.printerButton);
  p.optScreen->setEnabled(s.screenButton);
  p.optFile->setEnabled(s.fileButton);
  p.optPdf->setEnabled(s.pdfButton);

  p.cmdSaveAs->setEnabled(s.saveAs);
  p.cmdChoose->setEnabled(s.chooseLayout);
  p.cmdEdit->setEnabled(s.edit);
  p.cmdAutoFrx->setEnabled(s.autoFormat);
  p.cmdPrintSetup->setEnabled(s.setup);
  p.cmdPrintOptions->setEnabled(s.printOptions);
  p.cmdRptOptions->setEnabled(s.reportOptions);
  p.cmdRptSpec->setEnabled(s.customProcessing);
  p.cmdOk->setEnabled(s.ok);
  p.cmdCancel->setEnabled(true);
  if (sprOutWiz && sprOutWiz->frame) sprOutWiz->frame->show(logic_.wizardShown(), logic_.steps().position());

  // The e-mail pair: off and empty while the destination is not a file.
  auto* check = p.findChild<ui::vxchkbox*>("chkEmail");
  auto* recipients = p.findChild<ui::EmailTextBox*>("txtEmail");
  if (check && recipients) {
    // The tick is removed before refresh, so the recipients box is brought up to date with the
    // tick already gone.
    if (s.sendTo != OutputOptions::File) check->setChecked(false);
    recipients->refresh();
    check->setEnabled(s.emailCheck);
    // Applied after refresh, so that the lock has the last word; nothing here switches the box on
    // again.
    if (s.emailLocked) recipients->setEnabled(false);
  }
  filling_ = false;
}

void vxrptype::reject() {
  // In the wizard only the frame's Cancel ends the step.
  if (sprOutWiz) return;
  // Cancel, Esc and the title bar's close box.
  logic_.cancel();
  // Cancel has already been recorded by now; the base class then ends the dialog through done,
  // where unload puts the edited values back.
  ui::vxform::reject();
}

// Accepting and rejecting a Qt dialog both end here, and the wizard frame calls it directly, so
// unload runs on each of these ways out, after ok or cancel has set whether the values are kept.
void vxrptype::done(int result) {
  logic_.unload();
  ui::vxform::done(result);
}

namespace {

// These static objects register the window and both pages at program start, so they can be created
// by class name.
const shell::ClassRegistrar formClass("vxrptype", "vxforms", ui::dialogFactory<vxrptype, output::OutputTypes>());
const ui::QtClassRegistrar pageClass("sprreqout", "vxcustctrls",
                                     [](shell::ObjectArgs&) -> QObject* { return new sprreqout; });
const ui::QtClassRegistrar wizardPageClass("sproutwiz", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sproutwiz; });

}  // namespace

}  // namespace editor::windows
