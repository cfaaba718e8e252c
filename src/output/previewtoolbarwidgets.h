#pragma once
// The toolbars above report previews: vxtlbar ("Output Options") and dynamicfiltertoolbar ("Dynamic
// Filters"). Each shows its logic (previewtoolbars.h) and passes its clicks there. vxtlbar is registered
// by name, so that the "Report Preview" host form docks it; the drill-down viewer docks both itself.

#include <QToolBar>
#include <QPointer>
#include <functional>
#include <memory>

#include "output/previewtoolbars.h"

class QComboBox;
class QLabel;
class QLineEdit;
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
              *cmdEditLayout = nullptr, *cmdShowSql = nullptr, *cmdHelp = nullptr;

 private:
  QToolButton* button(const QString& caption, const QString& objectName, const QString& tip, int helpNumber,
                      void (OutputToolbar::*action)());
  OutputToolbar logic_;
};

class dynamicfiltertoolbar : public QToolBar {
 public:
  // `viewer`: the drill-down viewer the pages go to (the one the toolbar sits in).
  explicit dynamicfiltertoolbar(std::function<std::shared_ptr<DrillDownViewer>()> viewer, QWidget* parent = nullptr);
  DynamicFilters& logic() { return logic_; }
  // The labels (lbltoolbar) and lists of the three slots; the unused ones stay hidden.
  QLabel* labels[3] = {};
  QComboBox* lists[3] = {};
  // A choice in list `slot` (from 0).
  void choose(int slot, int index);

 private:
  DynamicFilters logic_;
  std::function<std::shared_ptr<DrillDownViewer>()> viewer_;
};

}  // namespace output
