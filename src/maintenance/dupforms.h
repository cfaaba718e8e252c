#pragma once
// The windows of the duplicate checks: "Duplicate Item Found" (class "vxdupitem"), which shows the items
// found and lets the user save under another name or copy an item's properties, and the prefix and
// suffix dialog (class "vxdupfix"). Neither can be closed by its title bar; what they decide is in
// their logic (duplicates.h).

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <memory>

#include "maintenance/duplicates.h"
#include "shell/newobj.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
}

namespace maintenance {

class frmDupItems : public ui::vxform {
 public:
  frmDupItems(std::shared_ptr<DupItemForm> logic, shell::ObjectArgs& args);

  QLabel* lblCaption() const { return caption_; }
  QTreeWidget* lstDupes() const { return list_; }
  QLineEdit* txtExp() const { return exp_; }
  QLabel* lblRename() const { return rename_; }
  QLineEdit* txtItem() const { return item_; }
  QCheckBox* chkCopy() const { return copy_; }
  ui::vxcmdbtn* cmdContinue() const { return continue_; }
  ui::vxcmdbtn* cmdCancel() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_();
  std::shared_ptr<DupItemForm> logic_;
  QLabel *caption_, *rename_;
  QTreeWidget* list_;
  QLineEdit *exp_, *item_;
  QCheckBox* copy_;
  ui::vxcmdbtn *continue_, *cancel_;
};

class frmDupFix : public ui::vxform {
 public:
  frmDupFix(std::shared_ptr<DupFixForm> logic, shell::ObjectArgs& args);

  QLineEdit* txtPrefix() const { return prefix_; }
  QLineEdit* txtSuffix() const { return suffix_; }
  QRadioButton* optAll() const { return all_; }
  QRadioButton* optDuplicates() const { return dups_; }
  ui::vxcmdbtn* cmdOk() const { return ok_; }
  ui::vxcmdbtn* cmdCancel() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_();
  std::shared_ptr<DupFixForm> logic_;
  QLineEdit *prefix_, *suffix_;
  QRadioButton *all_, *dups_;
  ui::vxcmdbtn *ok_, *cancel_;
};

}  // namespace maintenance
