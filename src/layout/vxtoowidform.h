#pragma once
// The too-wide question's window, the class "vxtoowid" of the form library (made through "vxtoowid_rdf").
// It shows the TooWideForm's texts with the standard warning and question icons, the three choices and
// the three explanation buttons, and presses "Run As Is" when the time-out's timer fires.

#include <QDialog>
#include <memory>

#include "layout/vxtoowid.h"
#include "shell/newobj.h"

class QPushButton;

namespace ui {
class vxtimer;
}

namespace layout {

class vxtoowidform : public QDialog {
 public:
  vxtoowidform(std::shared_ptr<TooWideForm> logic, shell::ObjectArgs& args);
  QPushButton* fitButton() const { return fit_; }
  QPushButton* runButton() const { return run_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* explainFitButton() const { return explainFit_; }
  QPushButton* explainMasterButton() const { return explainMaster_; }
  QPushButton* explainOtherButton() const { return explainOther_; }
  ui::vxtimer* timer() const { return timer_; }
  void reject() override;  // Esc: "Cancel"

 private:
  std::shared_ptr<TooWideForm> logic_;
  QPushButton *fit_, *run_, *cancel_, *explainFit_, *explainMaster_, *explainOther_;
  ui::vxtimer* timer_ = nullptr;
};

}  // namespace layout
