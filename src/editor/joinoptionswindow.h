#pragma once
// The Outer Join Options window (class "vxojopts" of vxforms, made as vxojopts_rdf of vxformsrdf with
// JoinOptionsLogic and the calling control): the joins in a list with a box on each side, the join picture
// of the described row, its explanation, and the buttons. It shows what the logic decides and passes every
// box and button on to it.
//
// The join picture is the live design's "joinsimage" of vxlivedesign, made by name. The window uses it
// through Qt's meta-object system: the slots SetAlias1(QString), SetAlias2(QString) and
// SetJoinType(QString), the property JoinType, and the signal pictureShown(), which the picture emits after
// its ShowPicture has run on a tick of one of its boxes. Without such a class the window shows no picture
// and the list's boxes do the work.

#include <QPointer>
#include <memory>

#include "editor/joinoptions.h"
#include "shell/newobj.h"
#include "ui/vxform.h"

class QLabel;

namespace ui {
class vxcmdbtn;
class vxeditbox;
class vxgrid;
}  // namespace ui

namespace editor::windows {

class vxojopts : public ui::vxform {
  Q_OBJECT
 public:
  vxojopts(std::shared_ptr<JoinOptionsLogic> logic, shell::ObjectArgs& args);
  ~vxojopts() override;

  JoinOptionsLogic& logic() { return *logic_; }
  // Shows the logic's state in every control again.
  void showState();
  // Places the form below the calling control (Init does it before the form is first shown).
  void reposition();

  ui::vxgrid* grdJoins;
  QWidget* JoinsImage = nullptr;  // nullptr when no picture class is registered
  ui::vxeditbox* edtJoinDesc;
  ui::vxcmdbtn *cmdReset, *cmdViewTree, *cmdOK, *cmdCancel, *cmdHelp;

  // The list's columns.
  enum Column { LeftBox = 0, FirstName = 1, RightBox = 2, SecondName = 3, Description = 4 };

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void pictureTicked();

 private:
  void fillList();
  void boxChanged(int row, int column);
  void showPicture();

  std::shared_ptr<JoinOptionsLogic> logic_;
  QPointer<QWidget> caller_;
  bool filling_ = false;
  bool placed_ = false;
};

}  // namespace editor::windows
