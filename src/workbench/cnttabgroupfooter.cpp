/*
 * Shows the automatic and additional summaries of one group, or of the grand total, and passes the
 * user's actions to logic_. Each action or row choice changes logic_ first, and showPage then
 * refills both lists and sets the buttons from it. The flag given at construction decides which of
 * the two pages it is, for the panel and for logic_ alike. Rows count from 1 in logic_, with 0 for
 * none.
 */
#include "workbench/cnttabgroupfooter.h"

#include <QKeyEvent>

#include "model/orequest.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "workbench/frmeditsummary.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

ui::vxlistbox* list(QWidget* parent, const char* name, double help) {
  auto* l = new ui::vxlistbox(parent);
  l->setObjectName(name);
  l->vxhelpno = rt::Value::number(help);
  return l;
}

// A current of 0 becomes row -1, which leaves the list without a current row.
void fill(ui::vxlistbox* box, const std::vector<std::string>& rows, int current) {
  box->clear();
  for (const std::string& r : rows) box->addItem(q(r));
  box->setCurrentRow(current - 1);
}

constexpr int kMargin = 6, kButtonWidth = 84, kButtonHeight = 25, kHeadingHeight = 34;

}  // namespace

cnttabgroupfooter::cnttabgroupfooter(QWidget* parent) : cnttabgroupfooter(false, parent) {}

cnttabgroupfooter::cnttabgroupfooter(bool grandTotal, QWidget* parent)
    : cnttabcontainer(parent),
      Label1(panelLabel(this, "Label1", grandTotal ? kTotalHeading : kGroupHeadingBefore)),
      Vx80label1(panelLabel(this, "Vx80label1", "Automatic Summaries")),
      Vx80label2(panelLabel(this, "Vx80label2", "Additional Summaries")),
      lstSummary(list(this, "lstSummary", 1741)),
      lstCalcs(list(this, "lstCalcs", 1746)),
      cmdRemove(panelButton(this, "cmdRemove", "\\<Hide", 1744)),
      cmdAdd(panelButton(this, "cmdAdd", "\\<Add...", 1742)),
      cmdChange(panelButton(this, "cmdChange", "Chan\\<ge", 1743)),
      cmdDelete(panelButton(this, "cmdDelete", "\\<Remove", 1745)),
      logic_(grandTotal) {
  setObjectName(grandTotal ? "cnttabtotalfooter" : "cnttabgroupfooter");
  Label1->setWordWrap(true);
  // Hide/Show, Change and Remove wait for a row.
  for (ui::vxcmdbtn* b : {cmdRemove, cmdChange, cmdDelete}) b->setEnabled(false);
  // Settled once here; showPage changes this button's caption and whether it is enabled, but not
  // whether it is visible.
  cmdRemove->setVisible(logic_.hideVisible());
  // Tab runs down the automatic list and its button, then the additional list and its buttons.
  setTabOrder(lstSummary, cmdRemove);
  setTabOrder(cmdRemove, lstCalcs);
  setTabOrder(lstCalcs, cmdAdd);
  setTabOrder(cmdAdd, cmdChange);
  setTabOrder(cmdChange, cmdDelete);
  lstCalcs->installEventFilter(this);

  // The logic opens its dialog through this hook. When the dialog cannot be made the call does
  // nothing.
  logic_.openDialog = [](const std::shared_ptr<model::orequest>& request, int group, int line) {
    shell::ObjectArgs args{rt::Value::object(request), rt::Value::number(group), rt::Value::number(line)};
    if (auto dialog = ui::newobjAs<frmeditsummary>("frmeditsummary_rdf", "vxui", args)) dialog->Show();
  };

  // With no current row Qt reports -1, which reaches logic_ as 0. The signals from refilling in
  // showPage are dropped, or clearing the list would wipe the remembered row.
  connect(lstSummary, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_) return;
    logic_.selectAuto(row + 1);
    showPage();
  });
  connect(lstCalcs, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_) return;
    logic_.selectCalc(row + 1);
    showPage();
  });
  // Each action, then the page shown again.
  auto act = [this](void (SummaryPagesLogic::*step)()) {
    return [this, step] {
      (logic_.*step)();
      showPage();
    };
  };
  connect(lstCalcs, &QListWidget::itemDoubleClicked, this, act(&SummaryPagesLogic::change));
  connect(cmdRemove, &QPushButton::clicked, this, act(&SummaryPagesLogic::hideShow));
  connect(cmdAdd, &QPushButton::clicked, this, act(&SummaryPagesLogic::add));
  connect(cmdChange, &QPushButton::clicked, this, act(&SummaryPagesLogic::change));
  connect(cmdDelete, &QPushButton::clicked, this, act(&SummaryPagesLogic::remove));
  resize(520, 300);
  arrange();
}

// Keeps the group shown before and changes only the request.
void cnttabgroupfooter::Requery(rt::ObjectRef request) {
  Requery(std::dynamic_pointer_cast<model::orequest>(request), logic_.nGroup);
}

void cnttabgroupfooter::Requery(const std::shared_ptr<model::orequest>& request, int group) {
  // A group page has nothing to show for group 0, so it returns before the request is replaced and
  // the page stays as it was. The grand total page goes on with any number.
  if (!logic_.grandTotal() && group == 0) return;
  cnttabcontainer::Requery(request);
  logic_.Requery(request, group);
  showPage();
}

// Reads again from the request and group that logic_ already holds.
void cnttabgroupfooter::Requery() {
  logic_.Requery();
  showPage();
}

// The logic refers to the request on its own, so its reference is dropped along with the base's.
void cnttabgroupfooter::Destroy() {
  logic_.oRequest.reset();
  cnttabcontainer::Destroy();
}

// The rows are taken from logic_ before the buttons are set, all under showing_, so that no row
// signal starts a second showPage inside this one.
void cnttabgroupfooter::showPage() {
  showing_ = true;
  Label1->setText(q(logic_.heading));
  fill(lstSummary, logic_.autoRows, logic_.autoRow);
  fill(lstCalcs, logic_.calcRows, logic_.calcRow);
  cmdRemove->setText(ui::qtCaption(logic_.hideCaption()));
  cmdRemove->setEnabled(logic_.hideEnabled());
  cmdAdd->setEnabled(logic_.addEnabled());
  cmdChange->setEnabled(logic_.changeEnabled());
  cmdDelete->setEnabled(logic_.removeEnabled());
  showing_ = false;
}

void cnttabgroupfooter::arrange() {
  const int w = width(), h = height();
  // At 520 by 300 the lists are 520 - 18 - 84 = 418 wide and (300 - 34 - 36 - 30) / 2 = 100 high.
  // The buttons start at 430 and end at 514, one margin from the edge.
  const int listWidth = std::max(120, w - 3 * kMargin - kButtonWidth);
  const int buttonsLeft = kMargin + listWidth + kMargin;
  const int listHeight = std::max(40, (h - kHeadingHeight - 2 * 18 - 5 * kMargin) / 2);
  Label1->setGeometry(kMargin, kMargin, w - 2 * kMargin, kHeadingHeight);
  int y = kMargin + kHeadingHeight;
  Vx80label1->setGeometry(kMargin, y, listWidth, 18);
  y += 18;
  lstSummary->setGeometry(kMargin, y, listWidth, listHeight);
  cmdRemove->setGeometry(buttonsLeft, y, kButtonWidth, kButtonHeight);
  y += listHeight + kMargin;
  Vx80label2->setGeometry(kMargin, y, listWidth, 18);
  y += 18;
  lstCalcs->setGeometry(kMargin, y, listWidth, listHeight);
  // The three buttons start level with the additional list and step by 29 pixels: 182, 211 and 240
  // at height 300.
  int by = y;
  for (ui::vxcmdbtn* b : {cmdAdd, cmdChange, cmdDelete}) {
    b->setGeometry(buttonsLeft, by, kButtonWidth, kButtonHeight);
    by += kButtonHeight + 4;
  }
}

void cnttabgroupfooter::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  arrange();
}

// Gives the additional list its keys: Enter changes the current row as a double click does, and
// Delete removes it. Returning true keeps the key from the list, whose rows showPage has just
// replaced.
bool cnttabgroupfooter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstCalcs && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad carries the keypad modifier, so that one is let through too.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        logic_.change();
        showPage();
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        logic_.remove();
        showPage();
        return true;
      }
    }
  }
  return cnttabcontainer::eventFilter(watched, event);
}

// The same panel with the flag set, so that the grand total page can be made under a class name of
// its own.
cnttabtotalfooter::cnttabtotalfooter(QWidget* parent) : cnttabgroupfooter(true, parent) {}

namespace {

// Registers each page by class and library name; the factories ignore their arguments and return
// panels without a parent.
const ui::QtClassRegistrar groupPage{"cnttabgroupfooter", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cnttabgroupfooter(); }};
const ui::QtClassRegistrar totalPage{"cnttabtotalfooter", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cnttabtotalfooter(); }};

}  // namespace

}  // namespace workbench
