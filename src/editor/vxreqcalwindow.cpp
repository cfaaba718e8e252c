/*
 * Builds the grouping options dialog out of Qt widgets and keeps them a mirror of the form logic.
 * The page holds the controls; the window connects their signals to calls on the logic and then
 * repaints every control from the logic's getters, so the choices themselves live in the logic.
 * Repainting changes list rows and would set off the row handlers again, so a flag shared by both
 * silences them meanwhile. The widgets count rows and options from 0 and the logic from 1, and the
 * conversion happens here. Both classes are registered by name at the end.
 */
#include "editor/vxreqcalwindow.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// The help numbers of the views.
constexpr int kViewHelp[] = {619, 620, 621};

// A fixed-pitch font that draws the double-line corners and bars of the break lines.
QFont listFont() {
  // The system's fixed font is the fallback when no family in the loop passes.
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QString boxes = QString::fromUtf8("\u2554\u2550\u2557");
  for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"}) {
    QFont candidate(family);
    // Qt silently substitutes a family that is not installed, so QFontInfo is asked about the font
    // really matched, not the name requested.
    if (QFontMetrics(candidate).inFont(boxes[0]) && QFontInfo(candidate).fixedPitch()) {
      f = candidate;
      break;
    }
  }
  f.setPointSize(9);
  return f;
}

}  // namespace

// ---- the page ----

sprreqcal::sprreqcal(QWidget* parent) : ui::vxcontainer(parent) {
  auto button = [this](const char* name, const char* caption) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    return b;
  };
  auto group = [this](const char* name, const char* title, std::initializer_list<const char*> captions) {
    auto* g = new ui::vxoptiongrp(this);
    g->setObjectName(name);
    g->setTitle(title);
    for (const char* c : captions) g->addOption(c);
    return g;
  };
  auto list = [this](const char* name) {
    auto* l = new FieldList(this);
    l->setObjectName(name);
    l->setFont(listFont());
    // In a fixed-pitch font the width of 36 letters M is room for 36 characters of any line.
    l->setMinimumSize(QFontMetrics(listFont()).horizontalAdvance(QString(36, 'M')), 240);
    return l;
  };
  opgOptionType = group("opgOptionType", "Option Types", {"Calculations", "Formatting", "Show All Selections"});
  opgOptionType->vxhelpno = rt::Value::number(kViewHelp[0]);
  lblavlprmt = new ui::vxlabel("Show Data Items:", this);
  lblavlprmt->setObjectName("lblavlprmt");
  lstAvailable = list("lstAvailable");
  opgAvailable = group("opgAvailable", "", {"\\<In Request", "\\<All"});
  lblSelPrmt = new ui::vxlabel("Add Calculations to:", this);
  lblSelPrmt->setObjectName("lblSelPrmt");
  lstSelected = list("lstSelected");
  lstSelected->setDragDropMode(QAbstractItemView::InternalMove);
  lstSelected->setDefaultDropAction(Qt::MoveAction);
  opgSelected = group("opgSelected", "", {"Highlighted Group Break", "All Breaks"});
  // The mark \< stands before the access letter, as in Mi\<n for N. The letters marked on this
  // page all differ, so a new caption needs a free one.
  cmdSum = button("cmdSum", "\\<Sum");
  cmdMin = button("cmdMin", "Mi\\<n");
  cmdMax = button("cmdMax", "Ma\\<x");
  cmdAvg = button("cmdAvg", "Av\\<g");
  cmdCount = button("cmdCount", "\\<Count");
  cmdWavg = button("cmdWavg", "\\<W-Avg");
  cmdVariance = button("cmdVariance", "\\<Variance");
  cmdStdDev = button("cmdStdDev", "Std \\<Dev");
  cmdOK = button("cmdOK", "OK");
  cmdOK->setDefault(true);
  cmdCancel = button("cmdCancel", "Cancel");
  cmdCancel->cancel = true;

  auto* body = new QVBoxLayout(this);
  body->addWidget(opgOptionType);
  auto* lists = new QGridLayout;
  lists->addWidget(lblavlprmt, 0, 0);
  lists->addWidget(lstAvailable, 1, 0);
  lists->addWidget(opgAvailable, 2, 0);
  auto* kindsColumn = new QVBoxLayout;
  for (QWidget* b : {cmdSum, cmdMin, cmdMax, cmdAvg, cmdCount, cmdWavg, cmdVariance, cmdStdDev})
    kindsColumn->addWidget(b);
  kindsColumn->addStretch();
  lists->addLayout(kindsColumn, 1, 1);
  lists->addWidget(lblSelPrmt, 0, 2);
  lists->addWidget(lstSelected, 1, 2);
  lists->addWidget(opgSelected, 2, 2);
  // Only the row of the two lists takes up extra height when the window grows.
  lists->setRowStretch(1, 1);
  body->addLayout(lists, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  body->addLayout(buttons);
}

// The order matters: callers take a button's index plus 1 as the option's value. children() gives
// the buttons in the order they were added, as long as none is raised or lowered.
std::vector<QRadioButton*> sprreqcal::options(ui::vxoptiongrp* group) {
  std::vector<QRadioButton*> out;
  for (QObject* child : group->children())
    if (auto* b = qobject_cast<QRadioButton*>(child)) out.push_back(b);
  return out;
}

// ---- the window ----

vxreqcal::vxreqcal(std::shared_ptr<CalcOptionsForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqcal");
  setWindowTitle("Calulation Options");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The page is asked for by name first, and a plain one is made when that yields nothing. Either
  // way it starts without a parent; release() gives up the pointer and setParent makes the window
  // its owner.
  std::unique_ptr<sprreqcal> page = ui::newobjAs<sprreqcal>("sprreqcal_rdf", "vxrdfcustctrls");
  sprReqCal = page ? page.release() : new sprreqcal;
  sprReqCal->setParent(this);
  sprReqCal->setObjectName("sprReqCal");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(sprReqCal);

  sprreqcal& p = *sprReqCal;
  // Repaints after the act even when the logic refused it. A clicked radio button has already
  // checked itself, and only the repaint puts it back to what the logic holds.
  auto after = [this](auto act) {
    return [this, act] {
      act();
      showState();
    };
  };
  // The third button has i = 2 and passes 3, which is c_all. The signal is clicked, not toggled,
  // because setChecked in showState does not emit clicked and so cannot call back into the logic.
  const std::vector<QRadioButton*> views = sprreqcal::options(p.opgOptionType);
  for (size_t i = 0; i < views.size(); ++i)
    connect(views[i], &QRadioButton::clicked, this,
            after([this, i] { logic_->chooseView(static_cast<int>(i) + 1); }));
  const std::vector<QRadioButton*> picks = sprreqcal::options(p.opgAvailable);
  for (size_t i = 0; i < picks.size(); ++i)
    connect(picks[i], &QRadioButton::clicked, this,
            after([this, i] { logic_->choosePickFrom(static_cast<int>(i) + 1); }));
  const std::vector<QRadioButton*> addTo = sprreqcal::options(p.opgSelected);
  for (size_t i = 0; i < addTo.size(); ++i)
    connect(addTo[i], &QRadioButton::clicked, this,
            after([this, i] { logic_->chooseAddTo(static_cast<int>(i) + 1); }));

  p.lstAvailable->activated = after([this] { logic_->availableActivated(); });
  // The answer of cal_avlwhen is not used here; the repaint that follows sets the list's focus
  // policy.
  p.lstAvailable->entered = after([this] { logic_->cal_avlwhen(); });
  connect(p.lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that no row is current, as after clear(); adding 1 to it would give the logic
    // position 0.
    if (filling_ || row < 0) return;
    logic_->highlightAvailable(static_cast<size_t>(row) + 1);
    showState();
  });
  connect(p.lstSelected, &QListWidget::itemDoubleClicked, this, after([this] { logic_->cal_delone(); }));
  p.lstSelected->removed = after([this] { logic_->cal_delone(); });
  p.lstSelected->onMoves([this] { return logic_->selpos(); }, [this](size_t from, size_t to) { logic_->moveLine(from, to); },
                         [this] { showState(); }, [this] { return filling_; });

  connect(p.lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    logic_->select(static_cast<size_t>(row) + 1);
    // Queued because showState clears and refills this very list. Done at once, it would delete
    // the rows while the list is still handling the press or key that changed the row.
    QMetaObject::invokeMethod(
        this, [this] { showState(); }, Qt::QueuedConnection);
  });
  // The name is copied into the handler, which outlives the vector returned by kinds().
  for (const auto& [b, kind] : kinds())
    connect(b, &QPushButton::clicked, this, after([this, kind = kind] { logic_->cal_addone(kind); }));
  connect(p.cmdOK, &QPushButton::clicked, this, [this] {
    // Asks the logic again, since the button shows only the state of the last repaint.
    if (!logic_->okEnabled()) return;
    logic_->ok();
    accept();
  });
  connect(p.cmdCancel, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    reject();
  });

  // Init.
  logic_->cal_readwhen();
  // cal_readwhen has to come before the first repaint, which shows the view and rights it decides.
  // The size is adjusted last, when the final texts are in place.
  setCaption(logic_->title());
  showState();
  adjustSize();
}

// The names go to both cal_addone and kindEnabled, so they must match the logic's spelling, not
// the captions: cmdStdDev stands for "Std Dev" without the access mark.
std::vector<std::pair<ui::vxcmdbtn*, std::string>> vxreqcal::kinds() const {
  const sprreqcal& p = *sprReqCal;
  return {{p.cmdSum, "Sum"},     {p.cmdMin, "Min"},       {p.cmdMax, "Max"},           {p.cmdAvg, "Avg"},
          {p.cmdCount, "Count"}, {p.cmdWavg, "W-Avg"}, {p.cmdVariance, "Variance"}, {p.cmdStdDev, "Std Dev"}};
}

void vxreqcal::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  // A window gets a show event each time it is shown again, but the logic is told only the first
  // time.
  if (displayed_) return;
  displayed_ = true;
  // Queued so that a message raised by displayed() comes up after the show event has been dealt
  // with, not in the middle of it.
  QMetaObject::invokeMethod(
      this, [this] { logic_->displayed(); }, Qt::QueuedConnection);
}

// While filling_ is true the row handlers return at once; otherwise clear() and setCurrentRow
// would report rows to the logic and move its highlights. An early return added here would leave
// the flag set and the lists deaf to the user.
void vxreqcal::showState() {
  filling_ = true;
  sprreqcal& p = *sprReqCal;
  const CalcOptionsForm& l = *logic_;

  const std::vector<QRadioButton*> views = sprreqcal::options(p.opgOptionType);
  // View 2 takes kViewHelp[1], which is 620. A value outside 1 to 3 keeps the former help number.
  if (l.view() >= 1 && l.view() <= 3) p.opgOptionType->vxhelpno = rt::Value::number(kViewHelp[l.view() - 1]);
  for (size_t i = 0; i < views.size(); ++i) {
    views[i]->setEnabled(l.viewEnabled(static_cast<int>(i) + 1));
    // An exclusive group ignores unchecking its checked button. Going from view 1 to 2, the first
    // call changes nothing, and checking the second button then clears the first.
    views[i]->setChecked(l.view() == static_cast<int>(i) + 1);
  }
  const std::vector<QRadioButton*> picks = sprreqcal::options(p.opgAvailable);
  if (!picks.empty()) picks[0]->setText(ui::uiText(l.requestItemsCaption()));
  for (size_t i = 0; i < picks.size(); ++i) {
    picks[i]->setChecked(l.pickFrom() == static_cast<int>(i) + 1);
    picks[i]->setEnabled(l.pickFromEnabled());
  }
  const std::vector<QRadioButton*> addTo = sprreqcal::options(p.opgSelected);
  for (size_t i = 0; i < addTo.size(); ++i) {
    addTo[i]->setChecked(l.addTo() == static_cast<int>(i) + 1);
    addTo[i]->setEnabled(l.addToEnabled());
  }
  // Radio buttons of one group stay exclusive; none is shown chosen for a value of 0.
  for (ui::vxoptiongrp* g : {p.opgAvailable, p.opgSelected}) {
    if ((g == p.opgAvailable ? l.pickFrom() : l.addTo()) != 0) continue;
    for (QRadioButton* b : sprreqcal::options(g)) {
      // With exclusivity on, the last checked button could not be cleared, so it is lifted for the
      // moment.
      b->setAutoExclusive(false);
      b->setChecked(false);
      b->setAutoExclusive(true);
    }
  }

  p.lblavlprmt->setText(QString::fromStdString(l.availablePrompt()));
  p.lblSelPrmt->setText(QString::fromStdString(l.selectedPrompt()));

  p.lstAvailable->clear();
  bool offered = false;
  for (const CalcOptionsForm::AvailableRow& row : l.available()) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.shown), p.lstAvailable);
    // Without flags a separator can be neither highlighted nor activated, and it does not count as
    // an offered row.
    if (row.separator)
      item->setFlags(Qt::NoItemFlags);
    else
      offered = true;
  }
  // Position 3 becomes row 2. With an empty list no position passes the test, so no row is made
  // current.
  if (l.avlpos() >= 1 && l.avlpos() <= l.available().size())
    p.lstAvailable->setCurrentRow(static_cast<int>(l.avlpos()) - 1);
  p.lstAvailable->setEnabled(l.availableEnabled());
  // A list that is empty or holds only separators is skipped by Tab and clicks.
  p.lstAvailable->setFocusPolicy(offered && l.availableEnabled() ? Qt::StrongFocus : Qt::NoFocus);

  p.lstSelected->clear();
  for (const CalcListLine& line : l.selected()) {
    auto* item = new QListWidgetItem(QString::fromStdString(l.visible(line.line)), p.lstSelected);
    item->setData(Qt::UserRole, QString::fromStdString(line.line));
  }
  if (l.selpos() >= 1) p.lstSelected->setCurrentRow(static_cast<int>(l.selpos()) - 1);
  p.lstSelected->setDragDropMode(l.readOnly() ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);

  for (const auto& [b, kind] : kinds()) b->setEnabled(l.kindEnabled(kind));
  p.cmdOK->setEnabled(l.okEnabled());
  filling_ = false;
}

namespace {

// The factory ties the window class to the logic class it is built over.
const shell::ClassRegistrar formClass("vxreqcal", "vxforms", ui::dialogFactory<vxreqcal, CalcOptionsForm>());
const ui::QtClassRegistrar pageClass("sprreqcal", "vxcustctrls",
                                     [](shell::ObjectArgs&) -> QObject* { return new sprreqcal; });

}  // namespace

}  // namespace editor::windows
