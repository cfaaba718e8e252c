#pragma once
// The Save As dialog's window over its logic (vxsaveas.h): the name and title boxes, the request list,
// the four "Allow other users to change:" boxes, the layout and output-file options, OK and Cancel.

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <memory>

#include "editor/vxsaveas.h"
#include "shell/newobj.h"
#include "ui/vxforms.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace editor::windows {

// The request list: name and description of each request the logic lists.
class RequestListModel : public QAbstractTableModel {
 public:
  explicit RequestListModel(std::shared_ptr<SaveAsForm> logic, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void refresh();

 private:
  std::shared_ptr<SaveAsForm> logic_;
};

class vxsaveas : public ui::FormDialog {
 public:
  vxsaveas(std::shared_ptr<SaveAsForm> logic, shell::ObjectArgs& args);
  QLineEdit* nameBox() const { return name_; }
  QLineEdit* titleBox() const { return title_; }
  QTableView* list() const { return list_; }
  QCheckBox* allowBox(size_t part) const { return allow_.at(part); }
  QGroupBox* layoutGroup() const { return layout_; }
  QGroupBox* outputGroup() const { return output_; }
  QRadioButton* layoutOption(int option) const { return option == 1 ? copy_ : share_; }
  QRadioButton* outputOption(int option) const { return option == 1 ? newFile_ : sameFile_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 public:
  void reject() override;  // Esc and the close box: Cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool nameLeft();  // false when the focus stays in the name box
  void choose(const QModelIndex& index);
  void showState();

  std::shared_ptr<SaveAsForm> logic_;
  RequestListModel* model_;
  QLineEdit* name_;
  QLineEdit* title_;
  QTableView* list_;
  std::array<QCheckBox*, 4> allow_{};
  QGroupBox* layout_;
  QGroupBox* output_;
  QRadioButton *copy_, *share_, *newFile_, *sameFile_;
  QPushButton *ok_, *cancel_;
  bool closing_ = false, checking_ = false;
  QString accepted_;  // the name last accepted in the box
};

}  // namespace editor::windows
