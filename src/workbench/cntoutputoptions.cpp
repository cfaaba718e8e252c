/*
 * Builds the Output tab and carries out, as an OutputTabView, what logic_ asks of it. Requery
 * hands the request to the logic, which works through the view methods: filling the type list,
 * swapping the option panel, adding and loading the side panels. arrange turns the panels' own
 * size properties into frame and panel rectangles, and runs again on each resize. The option panel
 * is held twice, as a guarded widget pointer and as the plain OptionPanel pointer that is handed
 * out. layout_ reaches the floating Workbench and the tab through three callbacks set in the
 * constructor.
 */
#include "workbench/cntoutputoptions.h"

#include <QFrame>
#include <QIcon>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "model/orequest.h"
#include "shell/filecase.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/cntoptlist.h"
#include "workbench/frmvxreport.h"
#include "workbench/panelcontrols.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The widths the side panels keep for themselves, and the height of the send-to panel, unless a panel
// says otherwise.
constexpr int kSendToWidth = 342, kLayoutWidth = 246, kSidePanelHeight = 90;
constexpr int kFrameLeft = 4, kOptionsTop = 34;

QFrame* frame(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::Box);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

ui::vx80label* frameCaption(QWidget* parent, const char* name, const char* text) {
  ui::vx80label* l = panelLabel(parent, name, text);
  l->setAutoFillBackground(true);
  return l;
}

// A null object, a property that is absent or no number, and a value of 0 or less all give the
// fallback. A panel whose "MaxWidth" is 0 is therefore laid out with the width the caller passes.
int intProperty(const QObject* o, const char* name, int fallback) {
  bool ok = false;
  const int v = o ? o->property(name).toInt(&ok) : 0;
  return ok && v > 0 ? v : fallback;
}

// A tab too small for its parts can yield negative sizes; they become 0, while the position is
// kept.
QRect qRect(const WindowRect& r) { return QRect(r.left, r.top, std::max(r.width, 0), std::max(r.height, 0)); }

}  // namespace

cntoutputoptions::cntoutputoptions(QWidget* parent)
    : cnttabcontainer(parent),
      lblType(panelLabel(this, "lblType", "&Type")),
      cboType(new ui::vx80combo(this)),
      shpOptions(frame(this, "shpOptions")),
      shpSendTo(frame(this, "shpSendTo")),
      shpLayout(frame(this, "shpLayout")),
      lblOptions(frameCaption(this, "lblOptions", "Options")),
      lblSendTo(frameCaption(this, "lblSendTo", "Send to")),
      lblLayout(frameCaption(this, "lblLayout", "Layout")),
      logic_(*this),
      types_(new QStandardItemModel(0, 2, this)) {
  setObjectName("cntoutputoptions");
  cboType->setObjectName("cboType");
  cboType->vxhelpno = rt::Value::number(1401);
  cboType->setFocusPolicy(Qt::StrongFocus);
  // Two columns, the caption and the type value; the value is the one bound.
  cboType->setModel(types_);
  cboType->setModelColumn(0);
  lblType->setBuddy(cboType);
  lblType->setGeometry(kFrameLeft, 7, 34, 16);
  cboType->setGeometry(kFrameLeft + 36, 4, 300, 22);
  // Qt emits activated for a pick by the user and not for setCurrentIndex, so selecting a row from
  // code never comes back as a pick.
  connect(cboType, QOverload<int>::of(&QComboBox::activated), this, [this](int row) { logic_.pick(row); });
  setFocusPolicy(Qt::NoFocus);
  // The floating Workbench of the window that holds the tab.
  const auto floating = [this]() -> EditorWindow* {
    auto* window = dynamic_cast<EditorWindow*>(logic_.host());
    vxrepset* set = window ? window->formSet() : nullptr;
    return set ? set->Form2() : nullptr;
  };
  layout_.workbenchShown = [floating] {
    EditorWindow* w = floating();
    return w && w->isShown();
  };
  layout_.showWorkbench = [floating](bool shown) {
    if (EditorWindow* w = floating()) w->setShown(shown);
  };
  layout_.requeryTab = [this] {
    if (logic_.oRequest()) Requery(logic_.oRequest());
  };
}

void cntoutputoptions::ModifyLayout(const std::string& mode) { layout_.ModifyLayout(logic_.oRequest(), mode); }

cntoutputoptions::~cntoutputoptions() { panel_ = nullptr; }

void cntoutputoptions::Requery(rt::ObjectRef request) {
  // A null reference or an object of another class leaves the tab as it is.
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r) return;
  cnttabcontainer::Requery(request);
  logic_.Requery(r);
}

void cntoutputoptions::pageActivated() {
  if (oRequest) Requery(oRequest);
}

void cntoutputoptions::Destroy() {
  panel_ = nullptr;
  cnttabcontainer::Destroy();
}

QWidget* cntoutputoptions::grdOpts() const { return options_; }

void cntoutputoptions::showTypeRows(const std::vector<OutputTypeRow>& rows) {
  // The signals stay blocked while the rows are replaced, as removing and adding rows moves the
  // combo's current index. The list ends with no row chosen; selectTypeRow sets the choice
  // afterwards.
  const QSignalBlocker block(cboType);
  types_->removeRows(0, types_->rowCount());
  for (const OutputTypeRow& row : rows) {
    auto* caption = new QStandardItem(q(shell::vxmemloc(row.caption)));
    if (!row.picture.empty())
      if (std::optional<std::string> file = shell::findFile(row.picture)) caption->setIcon(QIcon(q(*file)));
    types_->appendRow({caption, new QStandardItem(q(row.value))});
  }
  cboType->setCurrentIndex(-1);
}

void cntoutputoptions::selectTypeRow(int row) {
  const QSignalBlocker block(cboType);
  cboType->setCurrentIndex(row);
}

OptionPanel* cntoutputoptions::replaceOptionPanel(const std::string& className, const std::string& key) {
  // The old panel goes first, so there is never a second child named "grdOpts". When the class
  // cannot be made, a plain cntoptlist stands in and takes its file extension from the key, so the
  // caller always gets a panel.
  removeOptionPanel();
  std::unique_ptr<cntoptlist> made = madeByName<cntoptlist>(className, "vxui");
  if (!made) {
    made = std::make_unique<cntoptlist>();
    made->cFileExt = fileExtOfKey(key);
  }
  cntoptlist* panel = made.release();
  // The parent takes over ownership from the released pointer. Changing the parent hides a widget,
  // hence the show() below.
  panel->setParent(this);
  panel->setObjectName("grdOpts");
  options_ = panel;
  panel_ = panel;
  panel->show();
  // The panel's controls follow the type list in the tab order.
  QWidget::setTabOrder(cboType, panel);
  return panel;
}

void cntoutputoptions::removeOptionPanel() {
  // The plain pointer is cleared before the widget is given up. deleteLater keeps the object alive
  // until control is back in the event loop, so a call still running inside the panel can return.
  // Hiding comes before detaching, because a widget without a parent is a window of its own.
  panel_ = nullptr;
  if (options_) {
    options_->hide();
    options_->deleteLater();
    options_->setParent(nullptr);
  }
  options_ = nullptr;
}

// options_ turns null by itself when the widget is destroyed elsewhere, and panel_ does not;
// testing the first keeps a stale second from being returned.
OptionPanel* cntoutputoptions::optionPanel() { return options_ ? panel_ : nullptr; }

ui::cntobjcontainer* cntoutputoptions::sidePanel(const std::string& className, const char* name, int maxWidth) {
  std::unique_ptr<ui::cntobjcontainer> made = madeByName<ui::cntobjcontainer>(className, "vxui");
  if (!made) made = madeByName<ui::cntobjcontainer>(className, "vxworkbench");
  if (!made) {
    made = std::make_unique<ui::cntobjcontainer>();
    made->setProperty("MaxWidth", maxWidth);
    made->setFocusPolicy(Qt::TabFocus);
  }
  ui::cntobjcontainer* panel = made.release();
  panel->setParent(this);
  panel->setObjectName(name);
  panel->show();
  return panel;
}

void cntoutputoptions::addSendTo(const std::string& className) { optSend_ = sidePanel(className, "OptSend", kSendToWidth); }

void cntoutputoptions::addLayout(const std::string& className) {
  optLayout_ = sidePanel(className, "OptLayout", kLayoutWidth);
}

void cntoutputoptions::requerySendTo(const rt::ObjectRef& request) {
  if (optSend_) optSend_->Requery(request);
}

void cntoutputoptions::requeryLayout(const rt::ObjectRef& request) {
  if (optLayout_) optLayout_->Requery(request);
}

void cntoutputoptions::placeCaption(ui::vx80label* caption, const QFrame* f) {
  // The size must fit the text before the move. A frame at (4, 34) puts its caption at (8, 28),
  // across the top border, which the caption's filled background covers.
  caption->adjustSize();
  caption->move(f->x() + 4, f->y() - 6);
  caption->raise();
}

void cntoutputoptions::arrange() {
  // A side panel that is not there gives the "missing" width; one that is there without a usable
  // "MaxWidth" gives the same, through intProperty.
  const OutputArrangement a = arrangeOutputTab(
      width(), height(), kFrameLeft, kOptionsTop, kFrameLeft, intProperty(optSend_, "MaxWidth", kSendToMissingWidth),
      intProperty(optLayout_, "MaxWidth", kLayoutMissingWidth), intProperty(optSend_, "PanelHeight", kSidePanelHeight));
  shpOptions->setGeometry(qRect(a.options));
  shpSendTo->setGeometry(qRect(a.sendTo));
  shpLayout->setGeometry(qRect(a.layout));
  if (options_) options_->setGeometry(qRect(a.optionsPanel));
  if (optSend_) optSend_->setGeometry(qRect(a.sendToPanel));
  if (optLayout_) optLayout_->setGeometry(qRect(a.layoutPanel));
  // Panels are raised over the frames first and the captions last, so that no panel covers a
  // caption.
  for (QWidget* panel : {static_cast<QWidget*>(options_), static_cast<QWidget*>(optSend_), static_cast<QWidget*>(optLayout_)})
    if (panel) panel->raise();
  placeCaption(lblOptions, shpOptions);
  placeCaption(lblSendTo, shpSendTo);
  placeCaption(lblLayout, shpLayout);
}

void cntoutputoptions::setReadOnly(bool locked) {
  locked_ = locked;
  cboType->setEnabled(!locked);
  // The option panel decides itself what a lock means for its controls; the side panels are simply
  // disabled as a whole.
  if (OptionPanel* panel = optionPanel()) panel->setReadOnly(locked);
  for (QWidget* side : {static_cast<QWidget*>(optSend_), static_cast<QWidget*>(optLayout_)})
    if (side) side->setEnabled(!locked);
}

void cntoutputoptions::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  arrange();
}

namespace {

const ui::QtClassRegistrar registrar{"cntoutputoptions", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoutputoptions(); }};

}  // namespace

}  // namespace workbench
