#pragma once
// What the output dialogs' tests share: a scripted dialog, a class of the registry replaced for a test and
// put back afterwards, a small style table, keys sent to the window that has the focus, and a modal window
// played once it is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include "../ui/uitest.h"
#include "windowdriving.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/newobj.h"

namespace editor::testing {

// A dialog that runs a script when it is shown.
class ScriptedDialog : public shell::ShellForm {
 public:
  explicit ScriptedDialog(std::function<void()> script) : script_(std::move(script)) {}
  void showModal() override { script_(); }

 private:
  std::function<void()> script_;
};

// A class of the class registry that a test replaces: the program's own entries of that name are back
// when the test ends, so that later tests in the same program still make the real windows.
class ScopedClass {
 public:
  explicit ScopedClass(std::string className) : name_(std::move(className)) {
    for (const char* library : {"", "VXFORMSRDF", "VXFORMSEXT"})
      if (const shell::ClassRegistry::Entry* e = shell::classes().findIn(name_, library)) former_.push_back(*e);
  }
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;
  ~ScopedClass() {
    shell::classes().remove(name_);
    for (const shell::ClassRegistry::Entry& e : former_) shell::classes().add(e.className, e.library, e.factory);
  }

 private:
  std::string name_;
  std::vector<shell::ClassRegistry::Entry> former_;
};

// The style table Rpt_Style with a graphical style "Presentation" and a character style "DOS".
inline void styleTable() {
  auto field = [](const char* name, char type, int width) {
    rt::FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
  };
  rt::WorkArea& s = rt::session().createCursor(
      "Rpt_Style", {field("style_name", 'C', 20), field("character", 'L', 1), field("displayord", 'N', 3)});
  int order = 0;
  for (auto [name, character] : {std::pair{"Presentation", false}, {"DOS", true}}) {
    s.appendBlank();
    s.replace("style_name", rt::Value::text(name));
    s.replace("character", rt::Value::logical(character));
    s.replace("displayord", rt::Value::number(++order));
  }
  for (auto [tag, key] : {std::pair{"style_name", "UPPER(style_name)"}, {"displayord", "displayord"}}) {
    rt::IndexOnOptions o;
    o.tag = tag;
    rt::indexOn(s, key, o);
  }
}

// A key pressed and released in the widget that has the focus (else `window`); the events are handled.
inline void pressKey(QWidget& window, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, k, m), release(QEvent::KeyRelease, k, m);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
  QApplication::processEvents();
}
// Text typed into the widget that has the focus.
inline void typeText(QWidget& window, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &window, &press);
  }
  QApplication::processEvents();
}

}  // namespace editor::testing
