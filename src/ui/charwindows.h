#pragma once
// Windows and drawing of the character-style helpers: the pop-up pick list (class "vxpoplst"), the tree
// control class "tvwSetupTree" (a Qt tree), and the painter of the shapes a 3-D box is made of.

#include <QDialog>
#include <memory>
#include <vector>

#include "runtime/value/value.h"
#include "shell/box3d.h"
#include "shell/charwin.h"

class QListWidget;
class QPainter;
class QTreeWidget;

namespace ui {

class vxpoplst : public QDialog {
  Q_OBJECT
 public:
  vxpoplst(std::shared_ptr<shell::PopList> logic, shell::ObjectArgs& args);
  QListWidget* list() const { return list_; }
  // The activation step: the list scrolled so that the current entry shows on the cursor's row.
  void activate();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // The list cycles: Down on the last entry goes to the first one that can be chosen, Up on the first to
  // the last.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<shell::PopList> logic_;
  QListWidget* list_;
};

// The tree control: a Qt tree widget held for the window that places it.
class TreeControl : public rt::Object {
 public:
  TreeControl();
  ~TreeControl() override;
  std::string className() const override { return "tvwSetupTree"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  QTreeWidget* widget() const { return tree_.get(); }

 private:
  std::unique_ptr<QTreeWidget> tree_;
};

// Paints the shapes of a 3-D box.
void paintShapes(QPainter& painter, const std::vector<shell::BoxShape>& shapes);

}  // namespace ui
