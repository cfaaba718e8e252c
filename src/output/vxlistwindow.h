#pragma once
// The results list window frmvxlist: a read-only grid over the cursor of a VxList, with sortable headings,
// the typed-character jump, the send-to controls and Close / Re-Filter. Opened maximised and modal.

#include <QDialog>
#include <memory>

#include "output/vxlist.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace output {

class ListModel;

class frmvxlist : public QDialog {
 public:
  frmvxlist(const ListArguments& args, QWidget* parent = nullptr);
  ~frmvxlist() override;
  VxList& logic() { return *logic_; }
  QTableView* grdList = nullptr;
  QComboBox* cboExport = nullptr;
  QPushButton *cmdExport = nullptr, *cmdRefilter = nullptr, *cmdFilter = nullptr, *cmdClose = nullptr;
  QLabel *lblSend = nullptr, *lblRecords = nullptr;
  QCheckBox* chkEmail = nullptr;
  QLineEdit* txtEmail = nullptr;
  // Shows the list's rows and headings again (after a sort or a filter).
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closeIfDone();
  bool handleKey(QKeyEvent* event);
  bool firstHeadingDown_ = false;
  void buildMenu(QVBoxLayout* layout);
  std::unique_ptr<VxList> logic_;
  ListModel* model_ = nullptr;
};

// frmvxlist with its first column locked: it stays in view while the grid scrolls sideways (a second view
// over the same model laid over the grid's left edge). Every column in Verdana 8.
class vxxtablist : public frmvxlist {
 public:
  vxxtablist(const ListArguments& args, QWidget* parent = nullptr);
  QTableView* lockedColumn = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeLocked();
};

// Opens the window maximised and modal; returns when it is closed.
void showList(const ListArguments& args);

// The cross-tab browser over the selected cross-tab result, maximised and modal.
void vxxtbbrow();

}  // namespace output
