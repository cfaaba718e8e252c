/*
 * Builds a panel of four text rows, fills in the texts and places everything by hand instead of
 * with a Qt layout. The constructor makes the controls and hides all but the first row. The two
 * show methods set captions from a request or a batch step, and Resize turns the panel's width and
 * the filter caption's width into positions through panelLayout. Clicks go out through callbacks,
 * and an empty callback makes the click do nothing.
 */
#include "exchange/batchcontainer.h"

#include <filesystem>

#include "exchange/batchpanel.h"
#include "runtime/session/session.h"
#include "shell/batchfile.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"

namespace exchange {

namespace {

constexpr int kRow = 22;  // height of a row of the panel

// The label starts 3 pixels below the row's top and is 18 high (22 - 4), which centres it roughly
// beside a 22 pixel button in the same row.
ui::vxlabel* label(const std::string& caption, QWidget* parent, int left, int top, int width) {
  auto* l = new ui::vxlabel(caption, parent);
  l->setGeometry(left, top + 3, width, kRow - 4);
  return l;
}

// Made at x 0 because Resize gives the button its real left edge. The panel is the connection's
// context object, so the connection ends with it.
ui::cmdrolloverbutton* button(QWidget* parent, int top, const std::function<void()>& action) {
  auto* b = new ui::cmdrolloverbutton("Edit...", parent);
  b->setGeometry(0, top, 60, kRow);
  QObject::connect(b, &QPushButton::clicked, parent, [action] {
    if (action) action();
  });
  return b;
}

}  // namespace

batchcontainer::batchcontainer(QWidget* parent) : reqmgr::BatchPanel(parent) {
  setObjectName("cntBatch");
  lblPrompt = label("Prompt", this, 5, 2, 80);
  lblRuntime = label("(no ask at runtime filters)", this, 90, 2, 200);
  lblRuntime->setObjectName("lblRuntime");
  // The callback is looked up at the click, not copied here, so it may be set after the panel is
  // built.
  cmdEditFilter = button(this, 2, [this] { if (editrequest) editrequest(); });
  cmdEditFilter->setObjectName("cmdEditFilter");
  lblRunCaption = label("Run Conditions", this, 5, 2 + kRow, 80);
  lblRunConditions = label("(no conditions)", this, 90, 2 + kRow, 200);
  lblRunConditions->setObjectName("lblRunConditions");
  cmdRunConditions = button(this, 2 + kRow, [this] { if (editrunconditions) editrunconditions(); });
  cmdRunConditions->setObjectName("cmdRunConditions");
  lblBatch = label("Scheduler Option", this, 5, 2 + 2 * kRow, 160);
  lblBatch->setObjectName("lblBatch");
  cmdQueue = button(this, 2 + 2 * kRow, [this] { if (queueupdate) queueupdate(); });
  cmdQueue->setText("Add");
  cmdQueue->setObjectName("cmdQueue");
  lblNotYet = label("NOT IMPLEMENTED YET", this, 5, 2 + 3 * kRow, 200);
  // Only the prompt row is shown; the others work as well when a window shows them.
  for (QWidget* w : std::initializer_list<QWidget*>{lblRunCaption, lblRunConditions, cmdRunConditions, lblBatch,
                                                    cmdQueue, lblNotYet})
    w->hide();
  // Has to come last: it moves controls from every row, so they must exist by now.
  Resize();
}

void batchcontainer::showfilter(const rt::ObjectRef& request) {
  // The caption's width is an input of the layout, so a new text needs a new Resize.
  lblRuntime->setText(QString::fromStdString(runtimeCaption(request)));
  Resize();
}

void batchcontainer::showbatchoptions(uint32_t stepRecord, const std::string& batchName) {
  lblRunConditions->clear();
  rt::WorkArea* set = rt::session().find(shell::kWorkingBatch);
  // Records count from 1. A step outside the table leaves the caption blank, as cleared above.
  if (set && stepRecord >= 1 && stepRecord <= set->table().recordCount()) {
    shell::KeepPosition keep(*set);
    set->goTo(stepRecord);
    lblRunConditions->setText(QString::fromStdString(conditionsCaption(set->get("out_b4gen").asString())));
  }
  std::error_code ec;
  // Without a value from schedulerCaption the label keeps its former text.
  if (std::optional<std::string> queued = schedulerCaption(std::filesystem::current_path(ec).string(), batchName))
    lblBatch->setText(QString::fromStdString(*queued));
}

void batchcontainer::Resize() {
  const int text = lblRuntime->fontMetrics().horizontalAdvance(lblRuntime->text()) + 4;
  const PanelLayout l = panelLayout(width(), cmdEditFilter->width(), lblRunConditions->x(), kRow, text);
  // The lower rows move down by whole rows. With a rowShift of 1 the run conditions button goes
  // from y 24 to y 46.
  const int shift = l.rowShift * kRow;
  cmdEditFilter->move(l.buttonLeft, cmdEditFilter->y());
  lblRuntime->setGeometry(l.promptLeft, 2 + l.promptTop + 3, l.promptWidth, kRow - 4);
  lblRunCaption->move(lblRunCaption->x(), 2 + kRow + shift + 3);
  lblRunConditions->setGeometry(lblRunConditions->x(), 2 + kRow + shift + 3, l.captionWidth, kRow - 4);
  cmdRunConditions->move(l.buttonLeft, 2 + kRow + shift);
  // The width is cut off at 0, as a narrow panel can put the button left of the label.
  lblBatch->setGeometry(lblBatch->x(), 2 + 2 * kRow + shift + 3, std::max(0, l.buttonLeft - lblBatch->x() - 5), kRow - 4);
  cmdQueue->move(l.buttonLeft, 2 + 2 * kRow + shift);
  lblNotYet->move(lblNotYet->x(), 2 + 3 * kRow + shift + 3);
  setMinimumHeight(l.height);
}

void batchcontainer::resizeEvent(QResizeEvent* event) {
  reqmgr::BatchPanel::resizeEvent(event);
  // no
  Resize();
}

}  // namespace exchange
