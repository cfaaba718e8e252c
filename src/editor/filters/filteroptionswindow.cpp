/*
 * Builds the dialogs that limit a result to its first N values and merge it with another request,
 * as widgets over a FilterOptionsLogic object that holds the values and decides what is enabled.
 * The concrete constructors build one or both control groups and finish with buildButtons, which
 * initialises the logic and paints the first state. From then on the signal handlers hand the
 * user's input to the logic and call showState, which copies values and enabled flags back into
 * the widgets. The first show event places the dialog relative to the calling widget. Registrar
 * objects at the end offer the dialogs by class name.
 */
#include "editor/filters/filteroptionswindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

using Logic = FilterOptionsLogic;

// The caller is taken from the second argument. Fewer than two arguments, a non-object value or an
// object that does not wrap a QWidget give null, and reposition() then works from the dialog's own
// screen.
QWidget* callerWidget(const shell::ObjectArgs& args) {
  if (args.size() < 2 || args[1].type() != rt::Type::Object) return nullptr;
  auto* object = dynamic_cast<ui::UiObject*>(args[1].asObject().get());
  return object ? qobject_cast<QWidget*>(object->object()) : nullptr;
}

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}
std::string trimmed(const std::string& s) {
  return std::string(rt::chars::trim(s));
}

// Returns the concrete type W, so a control can be created, named and stored in its typed field in
// one expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

void helpNumber(ui::BaseControl& control, int number) {
  control.vxhelpno = rt::Value::number(number);
}

}  // namespace

// Of `args` only the calling widget is kept. caller_ is a QPointer, so it turns null if that
// widget is destroyed before the dialog is placed.
FilterOptionsWindow::FilterOptionsWindow(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args,
                                         const std::string& caption)
    : FormDialog(caption), logic_(std::move(logic)), caller_(callerWidget(args)) {
  // CustomizeWindowHint switches off the default title bar hints, which is why the title and close
  // button are requested explicitly.
  setWindowFlags(
      (windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
      ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
}

// Fills top_. A non-null chkTopN is what tells showState() that this group exists, so a dialog
// without the group must leave top_ untouched.
void FilterOptionsWindow::buildTopN(QWidget* parent, QBoxLayout* into) {
  TopNControls& c = top_;
  c.lblTopN = named(new ui::vxlabel("Number of Data Item Values", parent), "lblTopN");
  into->addWidget(c.lblTopN);
  auto* line = new QHBoxLayout;
  c.chkTopN = named(new ui::vxchkbox("Include only the first", parent), "chkTopN");
  c.spnTopN = named(new ui::vxspinner(parent), "spnTopN");
  // The spinner works in doubles; zero decimals make it a whole-number count. A value outside 0 to
  // 99999 would be clamped when showState() sets it.
  c.spnTopN->setDecimals(0);
  c.spnTopN->setRange(0, 99999);
  c.cboType = named(new ui::vxcombobox(parent), "cboType");
  // The order matters: showState() selects index 1 (percent) when ln_percent is 2 and index 0
  // (values) otherwise.
  c.cboType->addItems({"values", "percent"});
  c.lblOF = named(new ui::vxlabel("of", parent), "lblOF");
  c.cboTopN = named(new ui::vxcombobox(parent), "cboTopN");
  c.cboTopN->setMinimumContentsLength(24);
  // The width follows the 24-character minimum and not the entries, so refilling the list in
  // showState() does not resize the line.
  c.cboTopN->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (QWidget* w : std::initializer_list<QWidget*>{c.chkTopN, c.spnTopN, c.cboType, c.lblOF, c.cboTopN})
    line->addWidget(w);
  line->addStretch();
  into->addLayout(line);
  c.chkWithTies = named(new ui::vxchkbox("WITH TIES", parent), "chkWithTies");
  into->addWidget(c.chkWithTies);
  // Visibility is settled here, once; showState() changes only the checked and enabled state of
  // this box.
  c.chkWithTies->setVisible(logic_->withTiesShown());

  // clicked comes from user action and not from setChecked(), so showState() can update the box
  // without calling this handler again.
  connect(c.chkTopN, &QCheckBox::clicked, this, [this](bool on) {
    logic_->val_lltopn(on);
    showState();
  });
  connect(c.spnTopN, &QDoubleSpinBox::valueChanged, this, [this](double n) {
    // valueChanged also fires for setValue(). The guard keeps a value being displayed by
    // showState() from going back into the logic as if the user had typed it.
    if (showing_) return;
    logic_->val_topno(n);
    showState();
  });
  // The count's text is selected on entry, so typing replaces it.
  onFocus(c.spnTopN, [spinner = c.spnTopN] { QTimer::singleShot(0, spinner, &QAbstractSpinBox::selectAll); });
  // The combo counts from 0 and the logic from 1: picking the first entry sends 1. showState()
  // subtracts the 1 again.
  connect(c.cboTopN, &QComboBox::activated, this, [this](int index) {
    logic_->chooseLevel(static_cast<size_t>(index + 1));
    showState();
  });
  connect(c.chkWithTies, &QCheckBox::clicked, this, [this](bool on) {
    logic_->setWithTies(on);
    showState();
  });
}

// The combo rows are filled once, in the order of logic_->requests(). The activated handler and
// showState() use the same index for both, so the two lists must stay in step.
void FilterOptionsWindow::buildUnion(QWidget* parent, QBoxLayout* into) {
  UnionControls& c = union_;
  c.chkUnion = named(new ui::vxchkbox(logic_->unionCaption(), parent), "chkUnion");
  helpNumber(*c.chkUnion, Logic::kUnionBoxHelp);
  c.cboReqs = named(new ui::vxcombobox(parent), "cboReqs");
  // Two columns, name and description, of widths 90 and 200.
  requests_ = new QStandardItemModel(0, 2, c.cboReqs);
  for (const Logic::RequestEntry& r : logic_->requests())
    requests_->appendRow({new QStandardItem(qs(trimmed(r.name))), new QStandardItem(qs(r.description))});
  // A combo's standard popup shows one column; the table view lets it show name and description
  // side by side.
  auto* view = new QTableView(c.cboReqs);
  view->horizontalHeader()->hide();
  view->verticalHeader()->hide();
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setShowGrid(false);
  c.cboReqs->setModel(requests_);
  c.cboReqs->setView(view);
  // The widths are set after setView(), because the view has no columns to size until it has the
  // combo's model.
  view->setColumnWidth(0, 90);
  view->setColumnWidth(1, 200);
  // The popup needs 310 pixels, the two columns plus 20 to spare, although the closed combo is
  // sized for only 15 characters of the name.
  view->setMinimumWidth(90 + 200 + 20);
  c.cboReqs->setModelColumn(0);
  c.cboReqs->setMinimumContentsLength(15);
  auto* line = new QHBoxLayout;
  line->addWidget(c.chkUnion);
  line->addWidget(c.cboReqs);
  line->addStretch();
  into->addLayout(line);
  c.lblMergeText = named(new ui::vxlabel(logic_->values().mergetext, parent), "lblMergeText");
  c.lblMergeText->setWordWrap(true);
  into->addWidget(c.lblMergeText);
  c.chkduplicates = named(new ui::vxchkbox(Logic::kDuplicates, parent), "chkduplicates");
  helpNumber(*c.chkduplicates, Logic::kDuplicatesHelp);
  into->addWidget(c.chkduplicates);

  connect(c.chkUnion, &QCheckBox::clicked, this, [this](bool on) {
    logic_->val_llunion(on);
    showState();
    // This comes after showState(), which may just have enabled the list; a disabled widget cannot
    // take the focus.
    if (logic_->takeRequestFocus()) union_.cboReqs->setFocus();
  });
  connect(c.cboReqs, &QComboBox::activated, this, [this](int index) {
    const auto& list = logic_->requests();
    // An index outside the list leaves the logic unchanged. The name passed on is the logic's own,
    // not the trimmed text of the row.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    logic_->val_union(list[static_cast<size_t>(index)].name);
    showState();
  });
  connect(c.chkduplicates, &QCheckBox::clicked, this, [this](bool on) {
    logic_->setOmitDuplicates(on);
    showState();
  });
}

// Must be the last build step of a constructor: it finishes the layout and shows the first state,
// which reaches only the controls that already exist.
void FilterOptionsWindow::buildButtons(const char* cancelName, int helpContext) {
  helpContext_ = helpContext;
  ok_ = named(addButton({"OK", 1, true, false}, [this] { logic_->ok(); }), "cmdOk");
  cancel_ = named(addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); }), cancelName);
  onFocus(ok_, [] { shell::setSetting("help_textno", rt::Value::number(Logic::kOkHelp)); });
  onFocus(cancel_, [] { shell::setSetting("help_textno", rt::Value::number(Logic::kCancelHelp)); });
  finishLayout();
  // Init() runs before showState(), so the first display reflects the initialised logic.
  logic_->Init();
  showState();
}

// Copies in one direction, from the logic to the widgets. It can be called with either group
// absent, as each block first tests that its leading check box was built.
void FilterOptionsWindow::showState() {
  showing_ = true;
  const FilterOptionValues& v = logic_->values();
  const Logic::Display& d = logic_->display();
  if (top_.chkTopN) {
    // Refilling a combo and setting a value emit change signals; the blockers silence them until
    // the end of this block.
    QSignalBlocker b1(top_.spnTopN), b2(top_.cboTopN), b3(top_.cboType);
    top_.chkTopN->setChecked(v.ll_topn);
    top_.chkTopN->setEnabled(d.topNBox);
    top_.spnTopN->setValue(v.tp_no);
    top_.spnTopN->setEnabled(d.count);
    top_.cboType->setCurrentIndex(v.ln_percent == 2 ? 1 : 0);
    top_.cboType->setEnabled(d.type);
    // Clearing drops the selection, so it is set again from lntopsrt, which counts from 1. With
    // five entries, 3 selects index 2, while 0 or 6 selects nothing (-1).
    top_.cboTopN->clear();
    for (const std::string& entry : v.latopsrt) top_.cboTopN->addItem(qs(entry));
    top_.cboTopN->setCurrentIndex(
        v.lntopsrt >= 1 && v.lntopsrt <= v.latopsrt.size() ? static_cast<int>(v.lntopsrt) - 1 : -1);
    top_.cboTopN->setEnabled(d.levelList);
    top_.chkWithTies->setChecked(v.ll_wthties);
    top_.chkWithTies->setEnabled(d.withTies);
  }
  if (union_.chkUnion) {
    QSignalBlocker b(union_.cboReqs);
    union_.chkUnion->setChecked(v.ll_union);
    union_.chkUnion->setEnabled(d.unionBox);
    // Names are compared without surrounding blanks. A blank ot_union matches nothing and leaves
    // the combo empty; if two requests share a name, the last one is selected, since the loop does
    // not stop at a match.
    int at = -1;
    const auto& list = logic_->requests();
    for (size_t i = 0; i < list.size(); ++i)
      if (!trimmed(v.ot_union).empty() && trimmed(list[i].name) == trimmed(v.ot_union))
        at = static_cast<int>(i);
    union_.cboReqs->setCurrentIndex(at);
    union_.cboReqs->setEnabled(d.requestList);
    union_.lblMergeText->setEnabled(d.mergeLabel);
    union_.chkduplicates->setChecked(v.ot_udupes);
    union_.chkduplicates->setEnabled(d.duplicates);
  }
  if (ok_) ok_->setEnabled(d.ok);
  showing_ = false;
}

// Without a caller, `control` stays empty and placeDialog gets only the screen area and the dialog
// size. The 1024 by 768 rectangle serves when no screen is known.
void FilterOptionsWindow::reposition() {
  QScreen* where = caller_ ? caller_->screen() : screen();
  const QRect s = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<ScreenRect> control;
  if (caller_) {
    // Global coordinates are needed because the screen rectangle is global too, while the caller's
    // own position is relative to its parent.
    const QPoint at = caller_->mapToGlobal(QPoint(0, 0));
    control = ScreenRect{at.x(), at.y(), caller_->width(), caller_->height()};
  }
  // The frame size is used to match move(), which positions the corner of the frame and not of the
  // client area.
  const QSize size = frameGeometry().size();
  const auto [left, top] =
      placeDialog(control, {s.left(), s.top(), s.width(), s.height()}, size.width(), size.height());
  move(left, top);
}

// The help context is set at every show, but the placing happens only at the first, so a dialog
// hidden and shown again stays where the user put it.
void FilterOptionsWindow::showEvent(QShowEvent* event) {
  ui::FormDialog::showEvent(event);
  if (helpContext_) rt::current().get<shell::ActiveWindow>().helpContextId = helpContext_;
  if (!placed_) {
    placed_ = true;
    reposition();
  }
}

vxtopten::vxtopten(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args)
    : FilterOptionsWindow(std::move(logic), args, Logic::kTopNCaption) {
  setObjectName("vxtopten");
  buildTopN(this, body_);
  buildButtons("Vxcmdbtn1", Logic::kTopNHelp);
}

vxunion::vxunion(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args)
    : FilterOptionsWindow(std::move(logic), args, Logic::kUnionCaption) {
  setObjectName("vxunion");
  buildUnion(this, body_);
  buildButtons("cmdCancel", Logic::kUnionHelp);
}

// `logic` is copied here, not moved: the caption argument reads logic->values() in the same call,
// and argument order is unspecified, so a move could empty the pointer before that read.
vxfltopt::vxfltopt(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args)
    : FilterOptionsWindow(logic, args, logic->values().tmp_title) {
  setObjectName("vxfltopt");
  topGroup_ = named(new QGroupBox("Top N Values", this), "grpTopN");
  auto* topLayout = new QVBoxLayout(topGroup_);
  // The controls get the group box as parent, but their pointers land in the same top_ and union_
  // as in the single dialogs, so showState() serves both groups.
  buildTopN(topGroup_, topLayout);
  body_->addWidget(topGroup_);
  unionGroup_ = named(new QGroupBox("Merge Results (Union)", this), "grpUnion");
  auto* unionLayout = new QVBoxLayout(unionGroup_);
  buildUnion(unionGroup_, unionLayout);
  body_->addWidget(unionGroup_);
  // Help context 0 makes showEvent() leave the active window's context as it is.
  buildButtons("cmdCancel", 0);
}

namespace {
// These are namespace-scope objects, so registration happens during static initialisation and
// needs no call from elsewhere.
const shell::ClassRegistrar topNClass("vxtopten", "vxforms",
                                      ui::dialogFactory<vxtopten, FilterOptionsLogic>());
const shell::ClassRegistrar unionClass("vxunion", "vxforms",
                                       ui::dialogFactory<vxunion, FilterOptionsLogic>());
const shell::ClassRegistrar optionsClass("vxfltopt", "vxforms",
                                         ui::dialogFactory<vxfltopt, FilterOptionsLogic>());
}  // namespace

}  // namespace editor::windows
