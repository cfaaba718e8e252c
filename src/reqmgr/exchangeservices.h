#pragma once
// What the request manager window reaches of request exchange, batches and dashboards, which live in a
// folder above it. The exporter, importer and batch builder are run-time objects made by class name
// (cRqstExport, cImpRqst, cBatchrequest; their properties and methods by name) and the dashboard form is
// the class "dashboard" (an object with the methods arrange, Show and the one that adds a step's result);
// the dialogs and the step panel are the members of the table below, which the exchange folder fills when
// it loads. Tests put fakes in. A member nobody has filled leaves the window saying that the step is not
// available yet.
//
// The dialogs read and write the caller's named values as the caller declares them before it opens them
// (plDefs, plFolder, plEmail and pcMailTo for the export dialog; pcBatch for the run dialogs) and write
// their other results straight into the working batch TMP_BATCH.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "runtime/value/value.h"

namespace reqmgr {

// The step detail panel of the batch list.
class BatchPanel : public QWidget {
 public:
  using QWidget::QWidget;
  // The captions of the request's filters asked at run time, or the "no filters" text without any (or
  // without a request).
  virtual void showfilter(const rt::ObjectRef& request) = 0;
  // The run-condition and scheduler captions of the step at `stepRecord` of TMP_BATCH.
  virtual void showbatchoptions(uint32_t stepRecord, const std::string& batchName) = 0;
  // The panel's "Edit..." button: the window opens the step options.
  std::function<void()> editrequest;
  // The run-conditions "Edit..." and the scheduler "Add" buttons (not shown in the window): the window
  // opens "Run If" for the step, and adds the batch's rows to the run queue VXQUEUE.
  std::function<void()> editrunconditions, queueupdate;
};

struct ExchangeServices {
  // "Export Request Definition": the proposed path in, the trimmed chosen path out, empty on Cancel.
  std::function<std::string(const std::string& proposed)> vxexp;
  // "Batch Run Options" and "Dashboard Options" for a batch file name: "Now" (run now), an empty text
  // (OK), nothing (Cancel).
  std::function<std::optional<std::string>(const std::string& batchFile)> vxrunbatch, vxrundash;
  // "Request Runtime Options" and "Request Dashboard Options" for the step at `stepRecord` of TMP_BATCH,
  // whose request is `request`.
  std::function<void(const std::string& request, uint32_t stepRecord)> vxreqbatchoptions, vxreqdashoptions;
  // "Run If" for a step's request name, before-generation text and record number in TMP_BATCH: the
  // conditions text, nothing on Cancel.
  std::function<std::optional<std::string>(const std::string& request, const std::string& b4gen, uint32_t stepRecord)>
      vxbatchconditions;
  // "Batch Options": writes the information row of TMP_BATCH.
  std::function<void(const std::string& batchName)> vxbatchoptions;
  // The step detail panel, made on `parent`.
  std::function<BatchPanel*(QWidget* parent)> batchcontainer;
};

// The program's one table.
ExchangeServices& exchangeServices();

// The exchange object the screen holds under `property` ("_vxExp", "_vxImp", "_vxBatch"); null when the
// window made none.
rt::ObjectRef exchangeObject(std::string_view property);
// Tells the user that an exchange step could not be done (a stop box titled with the program's name).
void exchangeProblem(const std::string& text);

}  // namespace reqmgr
