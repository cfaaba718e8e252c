#pragma once
// The dialogs of a dashboard: "Request Dashboard Options" (vxreqdashoptions: one step's time-out, answers
// to the request's run-time filters and chart options) and "Dashboard Scheduler" (vxschedule, which
// stores nothing).

#include <cstdint>
#include <string>

#include "exchange/dashsteps.h"
#include "ui/vxform.h"

class QCheckBox;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace exchange {

class cntchartoptions;

class vxreqdashoptions : public ui::vxform {
  Q_OBJECT
 public:
  // The step of the request named `key` at `stepRecord` of TMP_BATCH (else its first step); `request` is
  // the request object of that name.
  vxreqdashoptions(const rt::ObjectRef& request, const std::string& key, uint32_t stepRecord,
                   QWidget* parent = nullptr);

  std::string cRequest;

  // The dialog's buttons; OK stores the step (an error when its row has gone, see failure()).
  void ok();
  // The reason OK could not store the step; empty when it did.
  const std::string& failure() const { return failure_; }
  // Asks for the answer of the list's row (a row that asks at run time).
  void editAnswer(int row);

  QTreeWidget* filterList() const { return filters_; }
  cntchartoptions* chartOptions() const { return chart_; }
  QSpinBox* timeoutBox() const { return timeout_; }
  QCheckBox* promptBox() const { return prompt_; }

 private:
  uint32_t step_ = 0;
  StepAnswers answers_;
  std::string failure_;
  QSpinBox* timeout_ = nullptr;
  QTreeWidget* filters_ = nullptr;
  QCheckBox* prompt_ = nullptr;
  cntchartoptions* chart_ = nullptr;
};

// Opens the dialog for a step; nothing when the request is not in the collection. An error storing the
// step goes to the global error handler.
void openRequestDashboardOptions(const std::string& request, uint32_t stepRecord);

// "Dashboard Scheduler": returns an empty text on OK, and nothing else it shows is kept.
std::string vxschedule();

}  // namespace exchange
