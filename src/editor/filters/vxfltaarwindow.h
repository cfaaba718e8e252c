#pragma once
// The Ask at Runtime Options window over its logic (vxfltaar.h). Every control carries its name as its
// Qt object name. Registered as vxfltaar in the class library vxforms and made through vxfltaar_rdf of
// vxformsrdf.

#include <QMenu>
#include <functional>
#include <memory>

#include "editor/filters/vxfltaar.h"
#include "shell/newobj.h"
#include "ui/vxforms.h"

class QRadioButton;

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxlistbox;
class vxoptiongrp;
class vxtextbox;
}  // namespace ui

namespace editor::windows {

class vxfltaar : public ui::FormDialog {
  Q_OBJECT
 public:
  vxfltaar(std::shared_ptr<AskOptionsLogic> logic, shell::ObjectArgs& args);
  AskOptionsLogic& logic() const { return *logic_; }
  // The choice list as a pop-up menu: the title, a separator and the five modes, the highlighted one
  // active.
  static std::unique_ptr<QMenu> choiceMenu(const std::vector<AskOptionsLogic::Choice>& entries, int highlighted);
  // Shows the choice list and answers the entry chosen (AskOptionsLogic::kEscape for none); tests put
  // their own in its place.
  std::function<int(const std::vector<AskOptionsLogic::Choice>&, int)> chooser;

  // Opens the choice list for the current row (cmdChange, or a row confirmed in the list).
  void change();
  // Shows the logic's state again.
  void showState();

 private:
  std::shared_ptr<AskOptionsLogic> logic_;
  ui::vxlistbox* list_ = nullptr;
  ui::vxoptiongrp* option_ = nullptr;
  ui::vxchkbox* addDelete_ = nullptr;
  ui::vxcmdbtn* change_ = nullptr;
  ui::vxtextbox* prompt_ = nullptr;
  ui::vxtextbox* help_ = nullptr;
  ui::vxcmdbtn* editHelp_ = nullptr;
  bool showing_ = false;
};

}  // namespace editor::windows
