#pragma once
// The Custom Processing tab (class "cntspecproc" of the library "vxworkbench", page 6 of the workbench's
// tab frame, made without a customisation subclass): the events frame with the four command boxes and the
// options frame with the query options and the stored SQL. Every step is CustomProcessingLogic's
// (customprocessing.h); the panel shows its state and hands it the user's actions. Its members carry their
// own names as Qt object names; F2 in a command box opens the zoom editor with the box's title.

#include <array>

#include "workbench/cnttabcontainer.h"
#include "workbench/customprocessing.h"

namespace ui {
class vx80label;
class vx80textbox;
class vxchkbox;
class vxcmdbtn;
class vxshape;
}  // namespace ui

namespace workbench {

class cntspecproc : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntspecproc(QWidget* parent = nullptr);

  void setHost(PanelHost* host) { logic_.setHost(host); }
  CustomProcessingLogic& logic() { return logic_; }

  void Requery(rt::ObjectRef request) override;
  void Init();
  void Resize();
  void EditSQL();
  void SaveFilter();
  // The zoom editor on a command box (F2 or the box's menu); the box shows the text it leaves.
  void zoom(size_t box);

  int nDefTextBox = 0, nDefShape = 0;

  ui::vxshape *shpEvents, *shpOptions;
  ui::vx80label *lblEvents, *lblOptions, *lblLocked;
  std::array<ui::vx80label*, 4> captions{};
  std::array<ui::vx80textbox*, 4> boxes{};
  ui::vxchkbox *chkFilter, *chkNested, *chk30Joins, *chkhasSql;
  ui::vxcmdbtn *cmdEdit, *cmdClear;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the logic's state.
  void showState();
  void leaveBox(size_t box);
  CustomProcessingLogic logic_;
  bool showing_ = false;
};

}  // namespace workbench
