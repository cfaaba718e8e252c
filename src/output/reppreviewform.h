#pragma once
// The "Report Preview" host form of vxreppreview.

#include <QDialog>
#include <QPointer>
#include <exception>

#include "reports/command.h"

class QVBoxLayout;

namespace rpt {
class PreviewWindow;
}

namespace output {

class ReportPreviewForm : public QDialog {
 public:
  explicit ReportPreviewForm(rpt::ReportCommand command, QWidget* parent = nullptr);
  ~ReportPreviewForm() override;

  // The command it runs, as the text a person reads, and whether it has not run yet.
  QString commandText() const;
  bool startup() const { return startup_; }
  // The docked toolbars (nullptr when the class is not registered) and the preview shown inside.
  QWidget* requestInfoBar() const { return infoBar_; }
  QWidget* outputBar() const { return outputBar_; }
  rpt::PreviewWindow* preview() const { return preview_; }
  // The error of the preview, when it failed.
  std::exception_ptr failure() const { return failure_; }

  // Runs the command inside the form (done once, on the first showing).
  void start();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void previewGone();

  rpt::ReportCommand command_;
  bool startup_ = true;
  QVBoxLayout* layout_ = nullptr;
  QWidget* infoBar_ = nullptr;
  QWidget* outputBar_ = nullptr;
  QPointer<rpt::PreviewWindow> preview_;
  std::exception_ptr failure_;
};

}  // namespace output
