#pragma once
// The Data Items window (class "vxreqfld" of vxforms, made as vxreqfld_rdf of vxformsrdf over
// DataItemsForm) and its page (class "sprreqfld" of vxcustctrls, made as sprreqfld_rdf of vxrdfcustctrls,
// whose customisation adds the Group combo vxGroupBox and the description txtDesc). The page only holds
// the controls; the window shows what the logic decides and passes every key, click, drop and focus on to
// it.
//
// In the guided wizard the window holds the wizard's page sprfldwiz (class "sprfldwiz" of vxcustctrls,
// made as sprfldwiz_rdf of vxrdfcustctrls): the same lists and buttons without OK, Cancel and Dictionary,
// inside the wizard's frame; no maximize button and no close box, Esc is the wizard's Cancel.
//
// Keys: Enter on the available list adds the highlighted item; Enter or Del on the selected list removes
// the current entry, Ctrl+Up and Ctrl+Down move it; the aggregate and Hide buttons have access keys; Esc
// and the title bar's close box cancel.

#include <functional>
#include <memory>
#include <string>

#include "editor/vxreqfld.h"
#include "editor/windows/wizardwindows.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QBoxLayout;

namespace ui {
class GroupComboBox;
}

namespace editor::windows {

// One of the page's two lists: its keys, double-click and focus go to the window.
class FieldList : public ui::vxlistbox {
  Q_OBJECT
 public:
  explicit FieldList(QWidget* parent = nullptr);
  std::function<void()> activated;      // Enter or double-click
  std::function<void()> removed;        // Del
  std::function<void(int step)> moved;  // Ctrl+Up (-1) and Ctrl+Down (+1)
  std::function<void()> entered;        // the list received the focus

  // Moves of the current entry by Ctrl+Up and Ctrl+Down and of any entry by a drop: `move(from, to)`
  // (from 1) for each, then `shown` once the list may be filled again; a drop while `quiet` answers true
  // (the window filling the list) is none.
  void onMoves(std::function<size_t()> current, std::function<void(size_t, size_t)> move,
               std::function<void()> shown, std::function<bool()> quiet);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

class sprreqfld : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqfld(QWidget* parent = nullptr);

  FieldList *lstAvailable, *lstSelected;
  ui::vxlabel *lblAvailable, *lblSelected, *lblLine1, *lblTotal1, *lblLine2, *lblTotal2;
  ui::vxcmdbtn *cmdSum, *cmdAvg, *cmdMin, *cmdMax, *cmdCount, *cmdHide, *cmdDictionary, *cmdOK, *cmdCancel;
  QBoxLayout* buttonRow;  // OK, Cancel and Dictionary: kept last under what the customisation adds
};

class sprfldwiz : public sprreqfld {
  Q_OBJECT
 public:
  explicit sprfldwiz(QWidget* parent = nullptr);
  std::unique_ptr<WizardFrame> frame;
};

class vxreqfld : public ui::vxform {
  Q_OBJECT
 public:
  vxreqfld(std::shared_ptr<DataItemsForm> logic, shell::ObjectArgs& args);

  DataItemsForm& logic() { return *logic_; }
  sprreqfld* sprReqFld;
  sprfldwiz* sprFldWiz = nullptr;  // the same page, in the wizard
  // Shows the logic's state in every control again.
  void showState();

  void done(int result) override;
  void reject() override;

 private:
  void add(const std::string& agop);
  void selectedEntered();
  bool showsLogicsRows() const;
  void resize_controls();

  std::shared_ptr<DataItemsForm> logic_;
  ui::GroupComboBox* groups_ = nullptr;
  std::string shownGroup_;
  bool filling_ = false;
};

}  // namespace editor::windows
