#pragma once
// The toolbars above report previews: vxtlbar ("Output Options"), vxreqinfotlbar ("Request Info") and
// dynamicfiltertoolbar ("Dynamic Filters"), with the toolbar label lbltoolbar. Each shows its logic
// (previewtoolbars.h) and passes its clicks there. vxtlbar and vxreqinfotlbar are registered by name, so
// that the "Report Preview" host form docks them; the drill-down viewer docks its own toolbars itself.

#include <QToolBar>
#include <QPointer>
#include <functional>
#include <memory>

#include "output/previewtoolbars.h"
#include "ui/basecontrols.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace output {

class vxtlbar : public QToolBar {
 public:
  explicit vxtlbar(QWidget* parent = nullptr);
  OutputToolbar& logic() { return logic_; }

  // The host form (oform): the "hostform" property its host sets, else the window it sits in.
  QWidget* oform() const;

  QLineEdit* sendToLabel = nullptr;
  QComboBox* sendTo = nullptr;
  QToolButton *cmdSend = nullptr, *cmdClose = nullptr, *cmdBrowse = nullptr, *cmdEditRequest = nullptr,
              *cmdEditLayout = nullptr, *cmdShowSql = nullptr, *cmdHelp = nullptr, *cmdPrevStripe = nullptr,
              *cmdNextStripe = nullptr;
  QLabel* lblStripe = nullptr;  // "Stripe n of m" on a cross-tab

 private:
  QToolButton* button(const QString& caption, const QString& objectName, const QString& tip, int helpNumber,
                      void (OutputToolbar::*action)());
  OutputToolbar logic_;
};

// "Request Info": "Request: " and a read-only box with the current request's name, description and record
// count (requestInfo()), read once when the toolbar is made; the request's notes are the box's tooltip.
class vxreqinfotlbar : public QToolBar {
 public:
  explicit vxreqinfotlbar(QWidget* parent = nullptr);
  QPlainTextEdit* txtDesc = nullptr;
};

// A toolbar's text label: a disabled text box whose Caption sets the text and fits the width to it (the
// text's length in average characters of the box's font, plus 10).
class lbltoolbar : public ui::vxtextbox {
 public:
  explicit lbltoolbar(QWidget* parent = nullptr);
  const QString& caption() const { return caption_; }
  void setCaption(const QString& caption);

 private:
  QString caption_;
};

class dynamicfiltertoolbar : public QToolBar {
 public:
  // `viewer`: the drill-down viewer the pages go to (the one the toolbar sits in).
  explicit dynamicfiltertoolbar(std::function<std::shared_ptr<DrillDownViewer>()> viewer, QWidget* parent = nullptr);
  DynamicFilters& logic() { return logic_; }
  // The labels (lbltoolbar) and lists of the three slots; the unused ones stay hidden.
  lbltoolbar* labels[3] = {};
  QComboBox* lists[3] = {};
  // A choice in list `slot` (from 0).
  void choose(int slot, int index);

 private:
  DynamicFilters logic_;
  std::function<std::shared_ptr<DrillDownViewer>()> viewer_;
};

}  // namespace output
