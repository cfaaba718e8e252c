#pragma once
// The linked-report dialog, "Link a child request to this parent request": chooses the child request that
// the columns of one data item link to, in the parent request's columns, from the requests of the
// preference set; can create a new child request on the spot and can remove the link. Made by class name
// as "vxlinkreport" of vxworkbench with the data item name and the column's present link; the opener then
// gives it the parent request (setRequest). cntreqselect is its request picker.

#include <memory>
#include <string>

#include "model/orequest.h"
#include "ui/frmdialog.h"

class QFrame;
class QLabel;
class QRadioButton;

namespace ui {
class ListView;
class cmdrolloverbutton;
}  // namespace ui

namespace workbench {

// The request picker: a read-only list in its details view, one row per request with a key, a text and
// three more columns.
class cntreqselect : public QWidget {
  Q_OBJECT
 public:
  explicit cntreqselect(QWidget* parent = nullptr);
  // Adds a row; the texts are trimmed.
  void AddItem(const std::string& key, const std::string& text, const std::string& description = {},
               const std::string& third = {}, const std::string& fourth = {});
  void ClearItems();
  // The list in font size 8, as high as the picker and as wide as the picker less its left and 20 pixels.
  void Requery();
  // The key of the selected row; empty when none is.
  std::string SelectedReport() const;
  // Selects the row of a key; false when no row has it.
  bool selectKey(const std::string& key);
  ui::ListView* list() const { return list_; }

 private:
  ui::ListView* list_ = nullptr;
};

class vxlinkreport : public ui::frmdialog {
  Q_OBJECT
 public:
  vxlinkreport(const std::string& dataItem, const std::string& linkedReport, QWidget* parent = nullptr);

  // The parent request, whose columns the dialog changes; fills the picker again.
  void setRequest(const std::shared_ptr<model::orequest>& request);
  // Stores the item and the link, sets the height that hides the explanation and fills the picker.
  void Init(const std::string& dataItem, const std::string& linkedReport);
  // The item's name in the texts that name it.
  void Activate();
  // Fills the picker for the chosen option and selects the row of the present link.
  void Requery();
  // "Clear": no column of the item links any more.
  void clear();
  // "What's a linked request?": shows the explanation below the list.
  void explain();

  std::string cDataItem;
  std::string cReport;
  std::shared_ptr<model::orequest> oRequest;

  cntreqselect* RequestList;
  QRadioButton* optInclude;
  QRadioButton* optExclude;
  ui::cmdrolloverbutton* cmdClear;
  ui::cmdrolloverbutton* cmdExplain;
  QLabel* lblChoose;
  QLabel* lblFromBefore;
  QLabel* lblFromAfter;
  QLabel* lblLocked;
  QFrame* shpExplain;

 protected:
  void onOK() override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyLock();
  std::string chooseText_, fromAfterText_;
};

}  // namespace workbench
