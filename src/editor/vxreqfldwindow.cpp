/*
 * Lets the user move data items from an available to a selected list, plain or with an aggregate,
 * while a DataItemsForm holds the state. Keys, clicks, drops and focus reach callbacks that the
 * window sets on the page's controls; these change the logic, and showState then rebuilds the
 * controls from it. Rebuilding raises the same row signals as a user does, so filling_ marks it
 * and the handlers stand back. List rows count from 0, the logic's positions from 1, with 0 for no
 * entry. The page must exist before it is wired, and be wired before it is first shown and sized.
 */
#include "editor/vxreqfldwindow.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/custompages.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// The help numbers of the page's controls.
constexpr int kAvailableHelp = 11, kSelectedHelp = 12, kCountHelp = 13, kSumHelp = 14, kMinHelp = 15,
              kAvgHelp = 410, kMaxHelp = 411, kHideHelp = 275;

QFont listFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(9);
  return f;
}

}  // namespace

// ---- the lists ----

FieldList::FieldList(QWidget* parent) : ui::vxlistbox(parent) {
  setFont(listFont());
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (activated) activated();
  });
}

// A key whose callback is not set falls through to the base class, as does Ctrl+Enter. A handled
// key is accepted, so Enter does not travel on to the dialog and its default button.
void FieldList::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !ctrl && activated) {
    activated();
  } else if (e->key() == Qt::Key_Delete && removed) {
    removed();
  } else if (ctrl && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && moved) {
    moved(e->key() == Qt::Key_Up ? -1 : 1);
  } else {
    ui::vxlistbox::keyPressEvent(e);
    return;
  }
  e->accept();
}

void FieldList::onMoves(std::function<size_t()> current, std::function<void(size_t, size_t)> move,
                        std::function<void()> shown, std::function<bool()> quiet) {
  moved = [current, move, shown](int step) {
    const size_t from = current();
    // Position 0 means there is no current entry, and the first entry cannot go up: 1 - 1 would
    // give 0, which is no position.
    if (from == 0 || (step < 0 && from == 1)) return;
    // The step -1 wraps to the largest size_t, and the unsigned sum wraps back: from 3 the target
    // is 2.
    move(from, from + static_cast<size_t>(step));
    shown();
  };
  // A drop moves the entry in the list itself; the logic follows, then the lists are shown again.
  connect(model(), &QAbstractItemModel::rowsMoved, this,
          [this, move, shown, quiet](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            if (quiet()) return;
            const size_t from = static_cast<size_t>(start) + 1;
            // Qt gives the row before which the entry is inserted, counted before the move. Going
            // down, the entry's own removal shifts that by one: the first entry (start 0) dropped
            // before row 3 ends as entry 3. Going up nothing shifts: start 3 dropped before row 1
            // ends as entry 2.
            const size_t to = row > start ? static_cast<size_t>(row) : static_cast<size_t>(row) + 1;
            move(from, to);
            // Queued because `shown` clears and refills this list, which must wait until Qt has
            // finished with the move it is still reporting.
            QMetaObject::invokeMethod(this, shown, Qt::QueuedConnection);
          });
}

void FieldList::focusInEvent(QFocusEvent* e) {
  ui::vxlistbox::focusInEvent(e);
  if (entered) entered();
}

// ---- the page ----

sprreqfld::sprreqfld(QWidget* parent) : ui::vxcontainer(parent) {
  // A help number of 0 leaves the button's vxhelpno as it was.
  auto button = [this](const char* name, const char* caption, int help) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    if (help) b->vxhelpno = rt::Value::number(help);
    return b;
  };
  auto label = [this](const char* name, const std::string& caption) {
    auto* l = new ui::vxlabel(caption, this);
    l->setObjectName(name);
    return l;
  };
  auto list = [this](const char* name, int help) {
    auto* l = new FieldList(this);
    l->setObjectName(name);
    l->vxhelpno = rt::Value::number(help);
    // The font has a fixed pitch, so the width of 46 letters M is room for 46 characters of any
    // kind.
    l->setMinimumSize(QFontMetrics(listFont()).horizontalAdvance(QString(46, 'M')), 220);
    return l;
  };
  lblAvailable = label("lblAvailable", "Available");
  lstAvailable = list("lstAvailable", kAvailableHelp);
  cmdSum = button("cmdSum", "\\<Sum", kSumHelp);
  cmdAvg = button("cmdAvg", "\\<Avg", kAvgHelp);
  cmdMin = button("cmdMin", "M\\<in", kMinHelp);
  cmdMax = button("cmdMax", "Ma\\<x", kMaxHelp);
  cmdCount = button("cmdCount", "C\\<ount of records in group", kCountHelp);
  lblSelected = label("lblSelected", "Selected");
  lstSelected = list("lstSelected", kSelectedHelp);
  lstSelected->setDragDropMode(QAbstractItemView::InternalMove);
  lstSelected->setDefaultDropAction(Qt::MoveAction);
  cmdHide = button("cmdHide", "\\<Hide", kHideHelp);
  lblLine1 = label("lblLine1", "Characters Selected");
  lblTotal1 = label("lblTotal1", "0");
  lblLine2 = label("lblLine2", "");
  lblTotal2 = label("lblTotal2", "");
  cmdDictionary = button("cmdDictionary", "Dictionary...", 0);
  cmdOK = button("cmdOK", "Ok", 0);
  cmdOK->setDefault(true);
  cmdCancel = button("cmdCancel", "Cancel", 0);
  cmdCancel->cancel = true;

  auto* body = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(lblAvailable, 0, 0);
  lists->addWidget(lstAvailable, 1, 0);
  auto* aggregates = new QVBoxLayout;
  for (QWidget* b : {cmdSum, cmdAvg, cmdMin, cmdMax, cmdCount}) aggregates->addWidget(b);
  aggregates->addStretch();
  lists->addLayout(aggregates, 1, 1);
  lists->addWidget(lblSelected, 0, 2);
  lists->addWidget(lstSelected, 1, 2);
  lists->setRowStretch(1, 1);  // the lists follow the height
  body->addLayout(lists, 1);

  auto* totals = new QGridLayout;
  totals->addWidget(cmdHide, 0, 0);
  totals->addWidget(lblLine1, 0, 2, Qt::AlignRight);
  totals->addWidget(lblTotal1, 0, 3, Qt::AlignRight);
  totals->addWidget(lblLine2, 1, 2, Qt::AlignRight);
  totals->addWidget(lblTotal2, 1, 3, Qt::AlignRight);
  // Column 1 holds nothing; its stretch pushes the totals to the right edge, away from the Hide
  // button.
  totals->setColumnStretch(1, 1);
  totals->setColumnMinimumWidth(3, 40);
  body->addLayout(totals);

  buttonRow = new QHBoxLayout;
  buttonRow->addWidget(cmdDictionary);
  buttonRow->addStretch();
  buttonRow->addWidget(cmdOK);
  buttonRow->addWidget(cmdCancel);
  body->addLayout(buttonRow);
}

// OK and Dictionary are only hidden, not deleted, because the window connects and updates them on
// either kind of page. Without a box layout there is no frame and the hidden Cancel stays, so
// users of `frame` test it for null.
sprfldwiz::sprfldwiz(QWidget* parent) : sprreqfld(parent) {
  for (QWidget* w : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel),
                     static_cast<QWidget*>(cmdDictionary)})
    w->hide();
  auto* body = qobject_cast<QBoxLayout*>(layout());
  if (!body) return;
  frame = std::make_unique<WizardFrame>(*this, *body, wizardStep(2));
  // The frame's Cancel is the page's.
  delete cmdCancel;
  // The member must point to a live button again, since the window connects to it after this
  // constructor.
  cmdCancel = frame->cmdCancel;
}

// ---- the window ----

vxreqfld::vxreqfld(std::shared_ptr<DataItemsForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqfld");
  const bool wizard = logic_->wizard();
  if (wizard) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    ui::withoutControlBox(*this);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
  }
  std::unique_ptr<sprreqfld> page =
      ui::newobjAs<sprreqfld>(wizard ? "sprfldwiz_rdf" : "sprreqfld_rdf", "vxrdfcustctrls");
  // When the customised page cannot be made, the plain class takes its place. The released pointer
  // has no owner until setParent below hands the page to the window.
  sprReqFld = page ? page.release() : wizard ? new sprfldwiz : new sprreqfld;
  // Null outside the wizard; later code tests this pointer, not the logic, to tell which page it
  // has.
  sprFldWiz = qobject_cast<sprfldwiz*>(sprReqFld);
  sprReqFld->setParent(this);
  sprReqFld->setObjectName("sprReqFld");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(sprReqFld);
  if (sprFldWiz && sprFldWiz->frame)
    sprFldWiz->frame->connect(
        logic_->steps(), [this] { done(QDialog::Accepted); }, [this] { showState(); });
  // What the customisation added stays above the OK and Cancel buttons.
  if (auto* pageBody = qobject_cast<QBoxLayout*>(sprReqFld->layout()); pageBody && !sprFldWiz) {
    // removeItem takes the row out without deleting it, so the same layout can be appended again
    // as the last item.
    pageBody->removeItem(sprReqFld->buttonRow);
    pageBody->addLayout(sprReqFld->buttonRow);
  }

  sprreqfld& p = *sprReqFld;
  // An empty word adds the item without an aggregate.
  p.lstAvailable->activated = [this] { add(""); };
  p.lstAvailable->entered = [this] {
    logic_->avlwhen();
    showState();
  };
  p.lstSelected->activated = p.lstSelected->removed = [this] {
    logic_->fld_delone();
    showState();
  };
  p.lstSelected->entered = [this] { selectedEntered(); };
  // Clearing the list reports row -1, which is no choice either.
  connect(p.lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
    // The Group combo refills the list itself before the logic takes its rows: that is no highlight.
    if (filling_ || row < 0 || !showsLogicsRows()) return;
    logic_->highlight(static_cast<size_t>(row) + 1);
    showState();
  });
  connect(p.lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    logic_->setCurrent(static_cast<size_t>(row) + 1);
    showState();
  });
  // While showState fills the list, filling_ is true and a reported move is not passed to the
  // logic.
  p.lstSelected->onMoves([this] { return logic_->selpos(); }, [this](size_t from, size_t to) { logic_->moveEntry(from, to); },
                         [this] { showState(); }, [this] { return filling_; });
  const std::pair<ui::vxcmdbtn*, const char*> aggregates[] = {
      {p.cmdSum, "Sum"}, {p.cmdAvg, "Avg"}, {p.cmdMin, "Min"}, {p.cmdMax, "Max"}, {p.cmdCount, "Count"}};
  // Each lambda keeps its own copy of the word, as the loop's variables are gone when a click
  // arrives.
  for (const auto& [b, word] : aggregates)
    connect(b, &QPushButton::clicked, this, [this, agop = std::string(word)] { add(agop); });
  connect(p.cmdHide, &QPushButton::clicked, this, [this] {
    logic_->fld_rptbtn();
    showState();
  });
  connect(p.cmdDictionary, &QPushButton::clicked, this, [this] { logic_->fld_ditemedit(); });
  connect(p.cmdOK, &QPushButton::clicked, this, [this] {
    logic_->ok();
    accept();
  });
  connect(p.cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

  // The combo is there only if the page's customisation added it; otherwise groups_ stays null.
  // shownGroup_ keeps the value the logic last took, so that selectedEntered can notice a change
  // that came without a user's choice.
  groups_ = p.findChild<ui::GroupComboBox*>("vxGroupBox");
  if (groups_) {
    shownGroup_ = groups_->logic().value();
    // Connected after the combo's own handler, which rebuilds the available rows.
    connect(groups_, &QComboBox::activated, this, [this] {
      logic_->groupChanged();
      shownGroup_ = groups_->logic().value();
      showState();
    });
  }

  // Init.
  setCaption(logic_->title());
  // The first fill comes before the sizing, because captions and hidden buttons affect the size
  // that adjustSize takes and resize_controls then fixes as the width.
  showState();
  resize_controls();
}

void vxreqfld::resize_controls() {
  adjustSize();
  // The window keeps the page's width; the lists take the height.
  setMinimumWidth(width());
  setMaximumWidth(width());
}

// Compares count and texts, row by row. As long as they differ, a row number in the list may stand
// for another item in the logic.
bool vxreqfld::showsLogicsRows() const {
  const QListWidget* list = sprReqFld->lstAvailable;
  const std::vector<std::string>& rows = logic_->available();
  if (static_cast<size_t>(list->count()) != rows.size()) return false;
  for (size_t i = 0; i < rows.size(); ++i)
    if (list->item(static_cast<int>(i))->text().toStdString() != rows[i]) return false;
  return true;
}

// QComboBox sends activated only for a user's choice, so a value set by code is found here by
// comparison. The logic takes the new group before selwhen runs.
void vxreqfld::selectedEntered() {
  // The Group combo went back to "All" when it showed a group.
  if (groups_ && groups_->logic().value() != shownGroup_) {
    logic_->groupChanged();
    shownGroup_ = groups_->logic().value();
  }
  logic_->selwhen();
  showState();
}

void vxreqfld::add(const std::string& agop) {
  // An aggregate button works on the list's current row, so the logic is brought to it first. Row
  // 4 becomes position 5; with no current row, -1 is raised to 0 and position 1 is used.
  if (!agop.empty())
    logic_->highlight(static_cast<size_t>(std::max(0, sprReqFld->lstAvailable->currentRow())) + 1);
  logic_->fld_addone(agop);
  showState();
}

// Rebuilds both lists and refreshes the other controls from the logic. clear and setCurrentRow
// emit currentRowChanged, whose handlers would write back to the logic and call this method again
// if filling_ were not set. It must therefore stay set until the lists are done, and a return
// added in between would leave the handlers switched off.
void vxreqfld::showState() {
  filling_ = true;
  sprreqfld& p = *sprReqFld;
  const DataItemsForm& l = *logic_;

  p.lstAvailable->clear();
  bool offered = false;
  for (const std::string& row : l.available()) {
    // Giving the list as parent appends the item. Separator rows get no flags, so they can be
    // neither selected nor clicked.
    auto* item = new QListWidgetItem(QString::fromStdString(row), p.lstAvailable);
    if (DataItemsForm::separator(row))
      item->setFlags(Qt::NoItemFlags);
    else
      offered = true;
  }
  if (l.avlpos() > 0) p.lstAvailable->setCurrentRow(static_cast<int>(l.avlpos()) - 1);
  // A list that is empty or holds only separators is left out of the Tab order.
  p.lstAvailable->setFocusPolicy(offered ? Qt::StrongFocus : Qt::NoFocus);

  p.lstSelected->clear();
  for (const std::string& line : l.selectedLines()) p.lstSelected->addItem(QString::fromStdString(line));
  if (l.selpos() > 0) p.lstSelected->setCurrentRow(static_cast<int>(l.selpos()) - 1);
  p.lstSelected->setFocusPolicy(l.selectedLines().empty() ? Qt::NoFocus : Qt::StrongFocus);
  p.lstSelected->setDragDropMode(l.readOnly() ? QAbstractItemView::NoDragDrop
                                              : QAbstractItemView::InternalMove);

  // The words must match those the constructor connects, as the logic is asked about an aggregate
  // by the same word that a click passes to it.
  const std::pair<ui::vxcmdbtn*, const char*> aggregates[] = {
      {p.cmdSum, "Sum"}, {p.cmdAvg, "Avg"}, {p.cmdMin, "Min"}, {p.cmdMax, "Max"}, {p.cmdCount, "Count"}};
  for (const auto& [b, word] : aggregates) {
    b->setVisible(l.summary());
    b->setEnabled(l.aggregateEnabled(word));
  }
  const DataItemsForm::Shown s = l.show_it();
  p.cmdHide->setVisible(l.hideVisible());
  p.cmdHide->setEnabled(s.hideEnabled);
  p.cmdHide->setText(ui::uiText(s.hideCaption));
  p.cmdDictionary->setVisible(l.dictionaryVisible());
  p.cmdOK->setEnabled(s.okEnabled);
  p.lblLine1->setText(QString::fromStdString(s.line1Caption));
  p.lblTotal1->setText(QString::fromStdString(s.total1));
  p.lblLine2->setText(QString::fromStdString(s.line2Caption));
  p.lblTotal2->setText(QString::fromStdString(s.total2));
  // txtDesc comes from the customisation and may be absent.
  if (auto* desc = p.findChild<ui::vxtextbox*>("txtDesc"))
    desc->setText(QString::fromStdString(l.description()));
  if (sprFldWiz && sprFldWiz->frame) sprFldWiz->frame->show(l.wizardShown(), logic_->steps().position());
  filling_ = false;
}

void vxreqfld::reject() {
  // In the wizard only the frame's Cancel ends the step.
  if (sprFldWiz) return;
  // Cancel, Esc and the title bar's close box.
  logic_->cancel();
  ui::vxform::reject();
}

// Unloads the logic before the base class ends the dialog, whatever the result. The wizard's frame
// calls this directly, so its steps unload too.
void vxreqfld::done(int result) {
  logic_->unload();
  ui::vxform::done(result);
}

namespace {

// These constants register the classes by name when they are constructed at program start, so the
// window and its pages can be made from their names. The pages are made without a parent; the
// window becomes it later.
const shell::ClassRegistrar formClass("vxreqfld", "vxforms", ui::dialogFactory<vxreqfld, DataItemsForm>());
const ui::QtClassRegistrar pageClass("sprreqfld", "vxcustctrls",
                                     [](shell::ObjectArgs&) -> QObject* { return new sprreqfld; });
const ui::QtClassRegistrar wizardPageClass("sprfldwiz", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sprfldwiz; });

}  // namespace

}  // namespace editor::windows
