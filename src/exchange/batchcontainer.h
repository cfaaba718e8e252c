#pragma once
// batchcontainer: the panel beside the request manager's batch list that shows the selected step's
// ask-at-runtime filters and, in rows the window keeps hidden, its run conditions and whether the batch
// is in the scheduler's run queue. Its buttons hand the editing back to the window.

#include <QResizeEvent>

#include "reqmgr/exchangeservices.h"

namespace ui {
class vxlabel;
class cmdrolloverbutton;
}  // namespace ui

namespace exchange {

class batchcontainer : public reqmgr::BatchPanel {
  Q_OBJECT
 public:
  explicit batchcontainer(QWidget* parent = nullptr);

  void showfilter(const rt::ObjectRef& request) override;
  // Reads the step's before-generation text from TMP_BATCH; the queue is looked for in the working folder.
  void showbatchoptions(uint32_t stepRecord, const std::string& batchName) override;
  // Places the buttons at the right and widens the captions to them.
  void Resize();

  ui::vxlabel* lblPrompt;
  ui::vxlabel* lblRuntime;
  ui::cmdrolloverbutton* cmdEditFilter;
  ui::vxlabel* lblRunCaption;
  ui::vxlabel* lblRunConditions;
  ui::cmdrolloverbutton* cmdRunConditions;
  ui::vxlabel* lblBatch;
  ui::cmdrolloverbutton* cmdQueue;
  ui::vxlabel* lblNotYet;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace exchange
