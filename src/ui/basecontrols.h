#pragma once
// The base controls every window is built from (class library vxbasectrls). Each is the Qt widget of its
// kind under the program's class name; what a control decides lives in controllogic.h and inrequest.h.
//
// Every control carries a help number (`vxhelpno`, 0 for none) and may be bound to a named value
// (`controlsource`), which it shows at each refresh and writes as the user changes it. A control's
// creation work (its tooltip from the help table, a label's in-request rule) runs in init(), which its
// form calls once before the form is first shown (code that builds a control without a form calls it
// itself); refresh() applies the in-request rules and shows the bound value again.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <optional>
#include <string>

#include "runtime/value/value.h"

class QButtonGroup;

namespace ui {

// What the base controls share.
class BaseControl {
 public:
  virtual ~BaseControl() = default;
  virtual void init() {}
  virtual void refresh() {}

  rt::Value vxhelpno = rt::Value::number(0);
  std::string controlsource;  // the named value the control shows and changes; empty: none
  std::string statusbartext;  // shown on the status line while the control has the focus

 protected:
  // The control has received the focus: its help number, its binding and its status-line text.
  void focused() const;
  // The tooltip from the help table when the widget has none of its own.
  void tooltipFromHelp(QWidget& self) const;
  // Applies a rule's answer to the widget's visibility.
  static void applyVisibility(QWidget& self, std::optional<bool> shown);
};

// A label; an access key in its caption moves the focus to the control after it in the tab order.
class vxlabel : public QLabel, public BaseControl {
  Q_OBJECT
 public:
  explicit vxlabel(const std::string& caption = {}, QWidget* parent = nullptr);
  void init() override;
  int ninrequest = 0;
};

class vxtextbox : public QLineEdit, public BaseControl {
  Q_OBJECT
 public:
  explicit vxtextbox(QWidget* parent = nullptr);
  void init() override;
  void refresh() override;

  // The value shown, of its own type (text, number, date, ...); typing keeps the type.
  const rt::Value& value() const { return value_; }
  void setValue(const rt::Value& value);
  // Opens the zoom editor on a text value ("Edit Window"); any other value is left alone.
  void zoom();

  int ninrequest = 0;
  bool allowzoom = true;
  bool allowbuilder = true;
  // Entry by picture (pictureentry.h); both empty: any text, shown as it is.
  std::string InputMask;
  std::string Format;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void edited(const QString& text);
  rt::Value value_ = rt::Value::text("");
};

class vxeditbox : public QPlainTextEdit, public BaseControl {
  Q_OBJECT
 public:
  explicit vxeditbox(QWidget* parent = nullptr);
  void refresh() override;

  std::string value() const;
  void setValue(const std::string& text);
  // Opens the zoom editor on the text with this box's caption, case, type and builder settings.
  void zoom();
  // Puts the clipboard text at the end of the text; false when the clipboard holds no text.
  bool pasteAtEnd();

  bool lallowzoom = true;
  std::string ccaption = "Zoom Expression";
  bool forceupper = false;
  std::string ctype;
  bool nobuilder = false;
  bool ldisableinrequest = false;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool showing_ = false;
};

// A drop-down list: the user picks one of its items and cannot type.
class vxcombobox : public QComboBox, public BaseControl {
  Q_OBJECT
 public:
  explicit vxcombobox(QWidget* parent = nullptr);
  void init() override;
  void refresh() override;
  bool ldisableinrequest = false;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

class vxchkbox : public QCheckBox, public BaseControl {
  Q_OBJECT
 public:
  explicit vxchkbox(const std::string& caption = {}, QWidget* parent = nullptr);
  void init() override;
  void refresh() override;
  bool ldisableinrequest = false;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

class vxcmdbtn : public QPushButton, public BaseControl {
  Q_OBJECT
 public:
  explicit vxcmdbtn(const std::string& caption = {}, QWidget* parent = nullptr);
  void init() override;
  void refresh() override;
  bool ldisableinrequest = false;
  bool cancel = false;  // Esc on its form presses it

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

class vxlistbox : public QListWidget, public BaseControl {
  Q_OBJECT
 public:
  explicit vxlistbox(QWidget* parent = nullptr);
  void refresh() override;
  bool ldisableinrequest = false;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

class vxspinner : public QDoubleSpinBox, public BaseControl {
  Q_OBJECT
 public:
  explicit vxspinner(QWidget* parent = nullptr);
  void refresh() override;
  bool ldisableinrequest = false;
};

// An option group: a frame of option buttons, one of them chosen; its value is the chosen one's number
// (from 1), 0 when none is.
class vxoptiongrp : public QGroupBox, public BaseControl {
  Q_OBJECT
 public:
  explicit vxoptiongrp(QWidget* parent = nullptr);
  void refresh() override;
  void addOption(const std::string& caption);
  int value() const;
  void setValue(int option);
  int ninrequest = 0;

 private:
  QButtonGroup* buttons_;
};

// A page frame whose tabs are as wide as their captions.
class vxpageframe : public QTabWidget, public BaseControl {
  Q_OBJECT
 public:
  explicit vxpageframe(QWidget* parent = nullptr);
};

// A container without a border.
class vxcontainer : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit vxcontainer(QWidget* parent = nullptr);
};

class vxgrid : public QTableWidget, public BaseControl {
  Q_OBJECT
 public:
  explicit vxgrid(QWidget* parent = nullptr);
};

class vxshape : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit vxshape(QWidget* parent = nullptr);
};

class vximage : public QLabel, public BaseControl {
  Q_OBJECT
 public:
  explicit vximage(QWidget* parent = nullptr);
};

// A non-visual object of its own.
class vxcustom : public QObject {
  Q_OBJECT
 public:
  explicit vxcustom(QObject* parent = nullptr) : QObject(parent) {}
};

// A timer: while enabled, timer() is signalled every `interval` milliseconds. It runs on the host's
// scheduler, so tests fire it without waiting.
class vxtimer : public QObject {
  Q_OBJECT
 public:
  explicit vxtimer(QObject* parent = nullptr) : QObject(parent) {}
  void setInterval(int ms);
  int interval() const { return interval_; }
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Starts counting the interval again.
  void reset();

 signals:
  void timer();

 private:
  void arm();
  int interval_ = 0;
  bool enabled_ = true;
  unsigned generation_ = 0;
};

// A command group: a frame of command buttons; its value is the number of the one last pressed.
class vxcmdgroup : public QGroupBox, public BaseControl {
  Q_OBJECT
 public:
  explicit vxcmdgroup(QWidget* parent = nullptr);
  vxcmdbtn* addButton(const std::string& caption);
  int value() const { return value_; }

 signals:
  void clicked(int button);

 private:
  QButtonGroup* buttons_;
  int value_ = 0;
};

// A description bar: one line of text along the bottom edge of its form.
class vxdescbar : public QStatusBar {
  Q_OBJECT
 public:
  explicit vxdescbar(QWidget* parent = nullptr);
  void setText(const std::string& text);
  std::string text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dock();
  QLabel* label_;
};

}  // namespace ui
