#pragma once
// vxruntime: the "Runtime Options" window, which hosts one interface container for a request. The
// container is made by class name as the member "Interface"; it is asked to query the request with its
// Requery slot or invokable method (it finds the request through its window: a vxruntime, orequest()).
// OK refreshes the request object from the container's values; Cancel or Esc cancels. The logic is
// runtimeoptions.h.

#include <QDialog>
#include <QPointer>
#include <string>
#include <string_view>

#include "output/runtimeoptions.h"

class QPushButton;

namespace output {

class vxruntime : public QDialog {
 public:
  vxruntime(rt::ObjectRef request, std::string_view interfaceClass, QWidget* parent = nullptr);
  RuntimeOptions& options() { return o_; }
  const rt::ObjectRef& orequest() const { return o_.orequest; }
  QWidget* interfaceWidget() const { return interface_; }
  // Asks the interface to query the request again.
  void requery();
  void showchanges(bool a, bool b) { o_.showchanges(a, b); }
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  RuntimeOptions o_;
  QPointer<QWidget> interface_;
  QPushButton *ok_, *cancel_;
  bool laying_ = false;
};

// Shows the window modally over a request and an interface class; true when the user cancelled.
bool showRuntimeOptions(rt::ObjectRef request, std::string_view interfaceClass);

}  // namespace output
