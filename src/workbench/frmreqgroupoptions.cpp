/*
 * Builds the tabbed dialog for one group break, with its Appearance page, and keeps the widgets in
 * step with the logic objects that hold the state. A gesture goes to the logic first, then
 * showState or showBoxes paints the result back. The Appearance page works on the dialog's header
 * logic through share(), while the two summaries pages are refilled through a callback. The
 * constructor wires all of this before it opens the group and places the dialog last; setWindow
 * places it again once an opener is known.
 */
#include "workbench/frmreqgroupoptions.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "workbench/cnttabgroupfooter.h"
#include "workbench/cntsortfull.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kBoxHeight = 22, kFrameWidth = 240;

}  // namespace

// ---- the Appearance page

cnttabgroupheader::cnttabgroupheader(QWidget* parent) : cnttabcontainer(parent) {
  setObjectName("cnttabgroupheader");
  Label1 = new ui::vxlabel(kAppearanceHeadingBefore, this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 6, 2 * kFrameWidth + 10, 20);
  QFrame* frames[2];
  for (int f = 0; f < 2; ++f) {
    frames[f] = new QFrame(this);
    frames[f]->setObjectName(f == 0 ? "fraHeader" : "fraFooter");
    frames[f]->setFrameShape(QFrame::StyledPanel);
    frames[f]->setGeometry(8 + f * (kFrameWidth + 10), 30, kFrameWidth, 6 * kBoxHeight + 16);
  }
  // Rows are counted per frame, because the table is one list whose entries may fall in either
  // frame.
  int rows[2] = {0, 0};
  // The table index is also the GroupBox value and the index into boxes, ticked and enabled, so
  // the table's order must match the enum and its length must not pass the 11 places of boxes.
  for (size_t b = 0; b < groupBoxes().size(); ++b) {
    const GroupBoxDef& d = groupBoxes()[b];
    const int f = d.option == model::crqstsortline::NoFooter || d.part == GroupBoxDef::Footer ? 1 : 0;
    auto* box = new ui::vxchkbox(d.caption, frames[f]);
    box->setObjectName(d.name);
    box->vxhelpno = rt::Value::number(d.help);
    // The dependent boxes stand indented under the box they follow.
    const int indent = d.part == GroupBoxDef::Always ? 0 : b == Reset ? 36 : 18;
    // The third box of a frame lands at y = 6 + 2 * 22 = 50. What the indent adds on the left
    // comes off the width, so the right edges stay aligned.
    box->setGeometry(8 + indent, 6 + rows[f]++ * kBoxHeight, kFrameWidth - 12 - indent, kBoxHeight);
    boxes[b] = box;
    // setChecked in showBoxes also fires toggled; without the showing_ test, painting the state
    // would be taken for user ticks. After a real tick all boxes are repainted, since one box can
    // change what others show or allow, and footerShown goes out last, when the logic is up to
    // date.
    connect(box, &QCheckBox::toggled, this, [this, b](bool on) {
      if (showing_) return;
      logic_->tick(static_cast<GroupBox>(b), on);
      showBoxes();
      if (b == ShowFooter) emit footerShown(on);
    });
  }
  chkHeaderBox = new ui::vxchkbox("Draw Box Around Header", this);
  chkFooterBox = new ui::vxchkbox("Draw Box Around Footer", this);
  chkSmartGrouping = new ui::vxchkbox("Use Smart Grouping (Not Enabled)", this);
  txtItems = new ui::vxtextbox(this);
  struct Hidden {
    QWidget* w;
    const char* name;
    double help;
  };
  for (const Hidden& h : {Hidden{chkHeaderBox, "chkHeaderBox", 1727}, Hidden{chkFooterBox, "chkFooterBox", 1729},
                          Hidden{chkSmartGrouping, "chkSmartGrouping", 1723}, Hidden{txtItems, "txtItems", 0}}) {
    h.w->setObjectName(h.name);
    dynamic_cast<ui::BaseControl*>(h.w)->vxhelpno = rt::Value::number(h.help);
    h.w->hide();
  }
  showBoxes();
}

// A null logic puts the page back on its own state. The page does not own the logic it is given,
// which must outlive its use here.
void cnttabgroupheader::share(GroupHeaderLogic* logic) {
  logic_ = logic ? logic : &own_;
  showBoxes();
}

// Keeps the group already shown and changes the request alone. An object of another class becomes
// a null request.
void cnttabgroupheader::Requery(rt::ObjectRef request) {
  Requery(std::dynamic_pointer_cast<model::orequest>(request), logic_->nGroup);
}

void cnttabgroupheader::Requery(const std::shared_ptr<model::orequest>& request, int group) {
  // Group 0 means no group was chosen yet: request and boxes stay as they are.
  if (group == 0) return;
  cnttabcontainer::Requery(request);
  logic_->Requery(request, group);
  showBoxes();
}

void cnttabgroupheader::ApplyChanges() { logic_->ApplyChanges(); }

void cnttabgroupheader::EnableBoxes() {
  logic_->EnableBoxes();
  showBoxes();
}

void cnttabgroupheader::showBoxes() {
  showing_ = true;
  Label1->setText(q(logic_->heading));
  for (size_t b = 0; b < boxes.size(); ++b) {
    boxes[b]->setChecked(logic_->ticked[b]);
    boxes[b]->setEnabled(logic_->enabled[b]);
  }
  boxes[ShowGroupName]->setText(q(logic_->groupNameCaption));
  chkHeaderBox->setChecked(model::isTrue(logic_->HeaderBox));
  chkFooterBox->setChecked(model::isTrue(logic_->FooterBox));
  chkSmartGrouping->setChecked(model::isTrue(logic_->SmartGroup));
  // A numeric value is cut to a whole number, so 3.7 shows as 3; anything else shows as empty
  // text.
  txtItems->setText(q(logic_->ItemsPerRow.isNumeric() ? std::to_string(static_cast<int>(logic_->ItemsPerRow.asNumber())) : ""));
  txtItems->setEnabled(true);
  showing_ = false;
}

// ---- the dialog

frmreqgroupoptions::frmreqgroupoptions(const std::shared_ptr<model::orequest>& request, int group, int page,
                                       QWidget* parent)
    : ui::frmdialog(parent) {
  setObjectName("frmreqgroupoptions");
  setCaption(logic_.caption);
  vxhelpno = rt::Value::number(329);
  Pageframe = new ui::vxpageframe(this);
  Pageframe->setObjectName("Pageframe");
  appearance = ui::newobjAs<cnttabgroupheader>("cnttabgroupheader_rdf", "vxui").release();
  summaries = ui::newobjAs<cnttabgroupfooter>("cnttabgroupfooter_rdf", "vxui").release();
  grandTotals = ui::newobjAs<cnttabgroupfooter>("cnttabtotalfooter_rdf", "vxui").release();
  // When no class is made under the registered name, the built-in page stands in, so the code
  // below can use all three pointers unchecked.
  if (!appearance) appearance = new cnttabgroupheader;
  if (!summaries) summaries = new cnttabgroupfooter;
  if (!grandTotals) grandTotals = new cnttabtotalfooter;
  // Place 0 is left empty so that page numbers 1 to 3 index the captions, panels and pages_
  // directly.
  const char* captions[] = {"", "Appearance", "Summary Calculations ", "Grand Total Calculations"};
  QWidget* panels[] = {nullptr, appearance, summaries, grandTotals};
  for (int p = 1; p <= 3; ++p) {
    pages_[p] = new QWidget;
    panels[p]->setParent(pages_[p]);
    // resizeEvent finds the panel by this name, which replaces the one set in the panel's
    // constructor.
    panels[p]->setObjectName("Interface");
    Pageframe->addTab(pages_[p], captions[p]);
  }
  appearance->share(&logic_.header);
  connect(appearance, &cnttabgroupheader::footerShown, this, [this](bool shown) {
    logic_.summariesEnabled = shown;
    if (!logic_.removed[GroupOptionsLogic::Summaries]) Pageframe->setTabEnabled(Pageframe->indexOf(pages_[2]), shown);
  });
  // Request and group are read from the logic at the time of the call, so the pages follow a step
  // to another group.
  logic_.requeryPages = [this] {
    summaries->Requery(logic_.oRequest, logic_.nGroup);
    grandTotals->Requery(logic_.oRequest, logic_.nGroup);
  };

  cmdPrevious = new ui::vxcmdbtn("<< \\<Previous", this);
  cmdPrevious->setObjectName("cmdPrevious");
  cmdPrevious->vxhelpno = rt::Value::number(1701);
  cmdNext = new ui::vxcmdbtn("\\<Next >>", this);
  cmdNext->setObjectName("cmdNext");
  cmdNext->vxhelpno = rt::Value::number(1702);
  for (ui::vxcmdbtn* b : {cmdPrevious, cmdNext}) b->resize(cmdOK->size());
  connect(cmdPrevious, &QPushButton::clicked, this, [this] { previous(); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { next(); });
  // Keeps the logic's page number right when the user clicks a tab.
  connect(Pageframe, &QTabWidget::currentChanged, this, [this](int index) {
    for (int p = 1; p <= 3; ++p)
      if (Pageframe->widget(index) == pages_[p]) logic_.activePage = p;
  });
  setTabOrder(Pageframe, cmdPrevious);
  setTabOrder(cmdPrevious, cmdNext);
  setTabOrder(cmdNext, cmdOK);

  // The size must be set before PositionPage, which reads the dialog's width and height.
  resize(540, 380);
  opened_ = logic_.open(request, group, page);
  // A number that names no sort line opens nothing.
  if (!opened_) rt::current().host().setStatus("There is no sort line " + std::to_string(group) + " to show group options for.");
  showState();
  PositionPage();
}

void frmreqgroupoptions::setWindow(PanelHost* window) {
  logic_.attach(window);
  PositionPage();
}

void frmreqgroupoptions::showState() {
  setCaption(logic_.caption);
  // Only pages 1 and 2 can be taken away. removeTab does not delete the page widget, so pages_
  // stays valid, and indexOf then gives -1, which makes a repeated call harmless.
  for (int p = 1; p <= 2; ++p) {
    const int at = Pageframe->indexOf(pages_[p]);
    if (logic_.removed[p] && at >= 0) Pageframe->removeTab(at);
  }
  if (int at = Pageframe->indexOf(pages_[2]); at >= 0) Pageframe->setTabEnabled(at, logic_.summariesEnabled);
  Pageframe->setCurrentWidget(pages_[logic_.activePage]);
  appearance->showBoxes();
  ShowNextPrev();
}

void frmreqgroupoptions::Requery() {
  logic_.Requery();
  showState();
}

// The logic may answer with another page than the one asked for, so its answer is what gets stored
// and shown.
void frmreqgroupoptions::showPage(int page) {
  logic_.activePage = logic_.shownPage(page);
  showState();
}

void frmreqgroupoptions::ShowNextPrev() {
  logic_.ShowNextPrev();
  cmdPrevious->setEnabled(logic_.previousEnabled);
  cmdNext->setEnabled(logic_.nextEnabled);
}

void frmreqgroupoptions::ApplyChanges() { logic_.ApplyChanges(); }

void frmreqgroupoptions::previous() {
  logic_.previous();
  showState();
}

void frmreqgroupoptions::next() {
  logic_.next();
  showState();
}

void frmreqgroupoptions::onOK() {
  logic_.ok();
  accept();
}

void frmreqgroupoptions::onCancel() {
  logic_.cancel();
  reject();
}

// The base class goes first, because everything here is measured from cmdOK. With cmdOK at y = 340
// the page frame is 340 - 12 = 328 high and ends at 334, one gap above the buttons.
void frmreqgroupoptions::resizeEvent(QResizeEvent* event) {
  ui::frmdialog::resizeEvent(event);
  const int gap = 6;
  Pageframe->setGeometry(gap, gap, width() - 2 * gap, cmdOK->y() - 2 * gap);
  for (int p = 1; p <= 3; ++p)
    if (QWidget* panel = pages_[p] ? pages_[p]->findChild<QWidget*>("Interface") : nullptr)
      panel->setGeometry(0, 0, Pageframe->width() - 4, Pageframe->height() - 28);
  cmdPrevious->move(gap, cmdOK->y());
  cmdNext->move(gap + cmdPrevious->width() + gap, cmdOK->y());
}

void frmreqgroupoptions::PositionPage() {
  GroupPlacement g;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    g.screenWidth = screen->availableGeometry().width();
    g.screenHeight = screen->availableGeometry().height();
  }
  g.dialogWidth = width();
  g.dialogHeight = height();
  // PanelHost is not itself a widget, hence the cast; with no opener it gives null and the tab is
  // not looked up.
  auto* window = dynamic_cast<QWidget*>(logic_.oForm);
  cntsortfull* tab = window ? window->findChild<cntsortfull*>() : nullptr;
  if (tab && tab->isVisible()) {
    // The panel's place on the screen stands for the window, its tab frame and its page.
    const QPoint at = tab->mapToGlobal(QPoint(0, 0));
    g.window = true;
    g.windowLeft = at.x();
    g.windowTop = at.y();
    // These positions are relative to the panel, which is why the panel's own screen position is
    // passed as the window's.
    g.listTop = tab->List2->y();
    g.listRows = tab->List2->count();
    g.addLeft = tab->cmdAdd->x();
    g.addWidth = tab->cmdAdd->width();
  }
  // The namespace is needed: a plain PositionPage would find this method, which hides the free
  // function.
  const DialogPlace place = workbench::PositionPage(g);
  move(place.left, place.top);
}

namespace {

const ui::QtClassRegistrar headerPage{"cnttabgroupheader", "vxworkbench",
                                      [](shell::ObjectArgs&) -> QObject* { return new cnttabgroupheader(); }};

// Made by class name with the request, the group number and the page to show first.
const ui::QtClassRegistrar dialog{"frmreqgroupoptions", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  std::shared_ptr<model::orequest> request;
  if (!args.empty() && args[0].type() == rt::Type::Object)
    request = std::dynamic_pointer_cast<model::orequest>(args[0].asObject());
  // A missing or non-numeric argument takes the fallback: with the request and 3 alone, the dialog
  // opens group 3 at page 1.
  auto number = [&](size_t n, int fallback) {
    return n < args.size() && args[n].isNumeric() ? static_cast<int>(args[n].asNumber()) : fallback;
  };
  return new frmreqgroupoptions(request, number(1, 0), number(2, 1));
}};

}  // namespace

}  // namespace workbench
