/*
 * Builds the sort page's controls and binds them to a SortOptionsForm, which makes the decisions.
 * A user's act runs from a Qt signal to a call on the logic, and showState() then refills the
 * controls from the logic's answers. Refilling makes the lists emit row changes of their own, so
 * filling_ stays set meanwhile and the row handlers ignore them. The wizard variant reuses the
 * same page with the buttons of a frame, which is why the window branches on it in places.
 */
#include "editor/vxreqsrtwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/vxreqcalwindow.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// The help numbers of the page's controls.
constexpr int kAvailableHelp = 19, kSelectedHelp = 20, kOrderHelp = 21, kGroupHelp = 214, kDisplayHelp = 303,
              kOptionsHelp = 266;
// The visible part of a sort line: the order, the name and the group mark; the key behind it stays in
// the row's data.
constexpr int kVisibleWidth = 36;

}  // namespace

// ---- the page ----

sprreqsrt::sprreqsrt(QWidget* parent) : ui::vxcontainer(parent) {
  auto button = [this](const char* name, const char* caption, int help) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    if (help) b->vxhelpno = rt::Value::number(help);
    return b;
  };
  auto label = [this](const char* name, const char* caption) {
    auto* l = new ui::vxlabel(caption, this);
    l->setObjectName(name);
    return l;
  };
  auto list = [this](const char* name, int help, int columns) {
    auto* l = new FieldList(this);
    l->setObjectName(name);
    l->vxhelpno = rt::Value::number(help);
    l->setMinimumSize(QFontMetrics(l->font()).horizontalAdvance(QString(columns, 'M')), 240);
    return l;
  };
  lblAvailable = label("lblAvailable", "Available");
  lstAvailable = list("lstAvailable", kAvailableHelp, 30);
  lblSortBy = label("lblSortBy", "Sort by");
  lblGroup = label("lblGroup", "Group");
  lstSelected = list("lstSelected", kSelectedHelp, kVisibleWidth + 2);
  lstSelected->setDragDropMode(QAbstractItemView::InternalMove);
  lstSelected->setDefaultDropAction(Qt::MoveAction);
  cmdOrder = button("cmdOrder", "\\<Descending", kOrderHelp);
  cmdGroup = button("cmdGroup", "\\<Group", kGroupHelp);
  opgDisplay = new ui::vxoptiongrp(this);
  opgDisplay->setObjectName("opgDisplay");
  opgDisplay->setTitle("Display Data Items:");
  opgDisplay->addOption("\\<In");
  opgDisplay->addOption("\\<All");
  opgDisplay->vxhelpno = rt::Value::number(kDisplayHelp);
  cmdOptions = button("cmdOptions", "Options...", kOptionsHelp);
  cmdDictionary = button("cmdDictionary", "Dictionary...", 0);
  cmdHelp = button("cmdHelp", "\\<Help...", 0);
  chkAskRuntime = new ui::vxchkbox("Display at ask at runtime", this);
  chkAskRuntime->setObjectName("chkAskRuntime");
  cmdOK = button("cmdOK", "OK", 0);
  cmdOK->setDefault(true);
  cmdCancel = button("cmdCancel", "Cancel", 0);
  cmdCancel->cancel = true;

  auto* body = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(lblAvailable, 0, 0);
  lists->addWidget(lstAvailable, 1, 0);
  lists->addWidget(opgDisplay, 2, 0);
  auto* middle = new QVBoxLayout;
  for (QWidget* w : {cmdOrder, cmdGroup, cmdOptions, cmdDictionary, cmdHelp}) middle->addWidget(w);
  middle->addStretch();
  lists->addLayout(middle, 1, 1);
  auto* heads = new QHBoxLayout;
  heads->addWidget(lblSortBy);
  heads->addStretch();
  heads->addWidget(lblGroup);
  lists->addLayout(heads, 0, 2);
  lists->addWidget(lstSelected, 1, 2);
  lists->addWidget(chkAskRuntime, 2, 2, Qt::AlignTop);
  lists->setRowStretch(1, 1);
  body->addLayout(lists, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  body->addLayout(buttons);
}

// The base constructor has already built the complete page; this one takes away what the wizard
// does not use. cmdOK and cmdDictionary are hidden rather than deleted because the window still
// connects to them and sets their state.
sprsrtwiz::sprsrtwiz(QWidget* parent) : sprreqsrt(parent) {
  for (QWidget* w : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel),
                     static_cast<QWidget*>(cmdDictionary)})
    w->hide();
  auto* body = qobject_cast<QBoxLayout*>(layout());
  if (!body) return;
  frame = std::make_unique<WizardFrame>(*this, *body, wizardStep(4));
  // The frame's Help and Cancel are the page's.
  delete cmdHelp;
  delete cmdCancel;
  // Both pointers must be set anew after the deletes: the window reads cmdCancel when it connects
  // signals and would otherwise reach a destroyed button.
  cmdHelp = frame->cmdHelp;
  cmdCancel = frame->cmdCancel;
}

// ---- the window ----

vxreqsrt::vxreqsrt(std::shared_ptr<SortOptionsForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqsrt");
  setWindowTitle("Sort Options");
  const bool wizard = logic_->wizard();
  if (wizard) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    ui::withoutControlBox(*this);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  }
  // The page is asked for by class name first; if nothing comes back, the matching class is built
  // directly, so sprReqSrt is not null below. release() gives up the ownership that setParent()
  // then hands to the window.
  std::unique_ptr<sprreqsrt> page =
      ui::newobjAs<sprreqsrt>(wizard ? "sprsrtwiz_rdf" : "sprreqsrt_rdf", "vxrdfcustctrls");
  sprReqSrt = page ? page.release() : wizard ? new sprsrtwiz : new sprreqsrt;
  sprSrtWiz = qobject_cast<sprsrtwiz*>(sprReqSrt);
  sprReqSrt->setParent(this);
  sprReqSrt->setObjectName("sprReqSrt");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(sprReqSrt);

  sprreqsrt& p = *sprReqSrt;
  // Wraps an act so that the controls are refilled once it has run. The act is captured by copy
  // because the handler outlives this constructor.
  auto after = [this](auto act) {
    return [this, act] {
      act();
      showState();
    };
  };
  p.lstAvailable->activated = after([this] { logic_->srt_addone(); });
  p.lstAvailable->entered = after([this] { logic_->avlwhen(); });
  p.lstSelected->activated = p.lstSelected->removed = after([this] { logic_->srt_delone(); });
  p.lstSelected->entered = after([this] { logic_->selwhen(); });
  p.lstSelected->onMoves([this] { return logic_->selpos(); }, [this](size_t from, size_t to) { logic_->moveLine(from, to); },
                         [this] { showState(); }, [this] { return filling_; });

  // Rows count from 0 in Qt and from 1 in the logic, so row 2 becomes position 3. A row of -1,
  // sent when the list has no current line, is passed over.
  connect(p.lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    logic_->highlightAvailable(static_cast<size_t>(row) + 1);
  });
  // showState() clears the very list that is sending this signal, so it is queued to run after the
  // list has finished its own handling; a direct call would delete rows under it.
  connect(p.lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    logic_->setCurrent(static_cast<size_t>(row) + 1);
    QMetaObject::invokeMethod(
        this, [this] { showState(); }, Qt::QueuedConnection);
  });
  connect(p.cmdOrder, &QPushButton::clicked, this, after([this] { logic_->srt_ordgrp("ORDER"); }));
  connect(p.cmdGroup, &QPushButton::clicked, this, after([this] { logic_->toggleGroup(); }));
  const std::vector<QRadioButton*> picks = sprreqcal::options(p.opgDisplay);
  // Button index 0 is passed on as value 1, index 1 as value 2.
  for (size_t i = 0; i < picks.size(); ++i)
    connect(picks[i], &QRadioButton::clicked, this,
            after([this, i] { logic_->pckfrmval(static_cast<int>(i) + 1); }));
  connect(p.cmdOptions, &QPushButton::clicked, this, after([this] { logic_->srt_options(); }));
  connect(p.cmdDictionary, &QPushButton::clicked, this, [this] { logic_->srt_ditem(); });
  // With a frame, cmdHelp already belongs to it and is not bound to the logic's help here. The two
  // callbacks end the window through done() or refill it.
  if (sprSrtWiz && sprSrtWiz->frame)
    sprSrtWiz->frame->connect(
        logic_->steps(), [this] { done(QDialog::Accepted); }, [this] { showState(); });
  else
    connect(p.cmdHelp, &QPushButton::clicked, this, [this] { logic_->help(); });
  // clicked, unlike toggled, is not sent by setChecked(), so showState() can set the box without
  // calling back into the logic.
  connect(p.chkAskRuntime, &QCheckBox::clicked, this, [this](bool on) { logic_->srt_chgask(on); });
  // ok() comes before accept(): closing ends in done(), which unloads the logic.
  connect(p.cmdOK, &QPushButton::clicked, this, [this] {
    if (!logic_->okEnabled()) return;
    logic_->ok();
    accept();
  });
  connect(p.cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

  // Init.
  setCaption(logic_->title());
  if (!picks.empty()) picks[0]->setText(ui::uiText(logic_->requestItemsCaption()));
  showState();
  adjustSize();
}

void vxreqsrt::showState() {
  // Held until the end of the method, because clear() and setCurrentRow() make the lists report
  // row changes that are not the user's.
  filling_ = true;
  sprreqsrt& p = *sprReqSrt;
  SortOptionsForm& l = *logic_;
  l.srt_show();

  p.lstAvailable->clear();
  bool offered = false;
  for (const SortOptionsForm::AvailableRow& row : l.available()) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.shown), p.lstAvailable);
    // A separator has no flags, so it can be neither selected nor activated, and it does not count
    // as something to offer.
    if (row.separator)
      item->setFlags(Qt::NoItemFlags);
    else
      offered = true;
  }
  // avlpos() counts from 1: 3 selects row 2. With 0 or a position past the list, no line is chosen
  // here.
  if (l.avlpos() >= 1 && l.avlpos() <= l.available().size())
    p.lstAvailable->setCurrentRow(static_cast<int>(l.avlpos()) - 1);
  p.lstAvailable->setFocusPolicy(offered && !l.readOnly() ? Qt::StrongFocus : Qt::NoFocus);

  p.lstSelected->clear();
  for (const std::string& line : l.selectedLines()) {
    auto* item = new QListWidgetItem(QString::fromStdString(line).left(kVisibleWidth), p.lstSelected);
    item->setData(Qt::UserRole, QString::fromStdString(line));
  }
  if (l.selpos() > 0) p.lstSelected->setCurrentRow(static_cast<int>(l.selpos()) - 1);
  // Read-only does not matter here, unlike for the available list: the lines can still be walked
  // through, while dragging is switched off below.
  p.lstSelected->setFocusPolicy(l.selectedLines().empty() ? Qt::NoFocus : Qt::StrongFocus);
  p.lstSelected->setDragDropMode(l.readOnly() ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);

  p.cmdOrder->setText(ui::uiText(l.orderCaption()));
  p.cmdOrder->setEnabled(l.orderEnabled());
  p.cmdGroup->setText(ui::uiText(l.groupCaption()));
  p.cmdGroup->setEnabled(l.groupEnabled());
  p.opgDisplay->setVisible(l.pickFromVisible());
  p.opgDisplay->setValue(l.pickFrom());
  p.opgDisplay->setEnabled(!l.readOnly());
  p.cmdOptions->setVisible(l.optionsVisible());
  p.cmdOptions->setEnabled(!l.readOnly());
  p.cmdDictionary->setVisible(l.dictionaryVisible());
  p.chkAskRuntime->setVisible(l.askVisible());
  p.chkAskRuntime->setChecked(l.askRuntime());
  p.chkAskRuntime->setEnabled(!l.readOnly());
  p.cmdOK->setEnabled(l.okEnabled());
  if (sprSrtWiz && sprSrtWiz->frame) sprSrtWiz->frame->show(l.wizardShown(), logic_->steps().position());

  // Comes after the focus policies are set, because setFocus() by itself would put the focus even
  // on a list marked NoFocus.
  switch (l.takeFocus()) {
    case SortOptionsForm::Focus::Available:
      if (p.lstAvailable->focusPolicy() != Qt::NoFocus) p.lstAvailable->setFocus();
      break;
    case SortOptionsForm::Focus::Selected:
      if (p.lstSelected->focusPolicy() != Qt::NoFocus) p.lstSelected->setFocus();
      break;
    case SortOptionsForm::Focus::Stay:
      break;
  }
  filling_ = false;
}

// The frame's Cancel button is also connected here, as cmdCancel; in the wizard that call returns
// at once and leaves the ending to the frame. Otherwise the logic is told before the base class
// closes the window.
void vxreqsrt::reject() {
  // In the wizard only the frame's Cancel ends the step.
  if (sprSrtWiz) return;
  // Cancel, Esc and the title bar's close box.
  logic_->cancel();
  ui::vxform::reject();
}

void vxreqsrt::done(int result) {
  logic_->unload();
  ui::vxform::done(result);
}

namespace {

const shell::ClassRegistrar formClass("vxreqsrt", "vxforms", ui::dialogFactory<vxreqsrt, SortOptionsForm>());
// The page is made without a parent; the window that asks for it adopts it with setParent().
const ui::QtClassRegistrar pageClass("sprreqsrt", "vxcustctrls",
                                     [](shell::ObjectArgs&) -> QObject* { return new sprreqsrt; });
const ui::QtClassRegistrar wizardPageClass("sprsrtwiz", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sprsrtwiz; });

}  // namespace

}  // namespace editor::windows
