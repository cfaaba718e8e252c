#pragma once
// The In the List controls and pickers (class library VXAARCTRLS) over their logic (inthelist.h,
// inlistentry.h): the two-list panel aarinthelistcontainer, the picker dialog aarinthelistform that
// vxinthelist opens, the date list dialog vxinthedatelist, and the entry controls aarInListCombo,
// aarInListListCombo and aarInListDateCombo. Every member carries its own name as its Qt object name, so
// adders, sites and tests find it by name; settings and the value protocol are Qt properties.

#include <QString>
#include <functional>
#include <memory>

#include "editor/ask/inlistentry.h"
#include "editor/ask/inthelist.h"
#include "ui/basecontrols.h"
#include "ui/vx80listbox.h"
#include "ui/vxform.h"

class QMimeData;

namespace editor::windows {

class txtdatedropdown;

// A list of the panel. A drag carries the list's name; a drop is handed on with the name it came from,
// and shows the copy effect.
class InTheListBox : public ui::vx80listbox {
  Q_OBJECT
 public:
  static constexpr const char* kMimeType = "application/x-kelvane-listname";
  InTheListBox(const QString& name, QWidget* parent);
  // Asked with the source list's name; answers whether the drop was taken.
  std::function<bool(const QString& from)> dropped;
  // Takes a drop of this data as a drop event does.
  bool takeDrop(const QMimeData* data);
  QMimeData* dragData() const;

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class aarinthelistcontainer : public ui::vxcontainer {
  Q_OBJECT
  Q_PROPERTY(QString Selected READ Selected)
  Q_PROPERTY(int nLimit READ nLimit WRITE setnLimit)
  Q_PROPERTY(bool lWarningGiven READ lWarningGiven WRITE setlWarningGiven)

 public:
  explicit aarinthelistcontainer(QWidget* parent = nullptr);
  // Shows another panel (a picker's) in place of its own.
  void attach(InTheListPanel& panel);
  InTheListPanel& logic() const { return *panel_; }

  InTheListBox* lstAvailable = nullptr;
  InTheListBox* lstSelected = nullptr;
  ui::vxcmdbtn* cmdAdd = nullptr;
  ui::vxcmdbtn* cmdRemove = nullptr;
  ui::vxlabel* lblFrom = nullptr;
  ui::vxlabel* lblTo = nullptr;

  QString Selected() const;
  int nLimit() const;
  void setnLimit(int limit);
  bool lWarningGiven() const;
  void setlWarningGiven(bool given);

  Q_INVOKABLE void addavailable(const QString& item);
  Q_INVOKABLE void clearavailable();
  Q_INVOKABLE void addselected(const QString& item);
  Q_INVOKABLE void removeselected(const QString& item);
  Q_INVOKABLE void clearselected();
  Q_INVOKABLE void removeavailable(const QString& item);
  Q_INVOKABLE void addmultipletoselected();
  Q_INVOKABLE void removemultiplefromselected();

  // Shows the logic's lists and highlights again.
  void showLogic();

 private:
  // Applies the lists' highlights to the logic, runs an operation and shows the result.
  void act(const std::function<void()>& operation);
  void takeHighlights();
  void fetchMoreAtEnd();
  std::unique_ptr<InTheListPanel> own_;
  InTheListPanel* panel_;
  bool showing_ = false;
};

class aarinthelistform : public ui::vxform {
  Q_OBJECT
 public:
  explicit aarinthelistform(InTheListPicker& picker, QWidget* parent = nullptr);
  InTheListPicker& logic() const { return picker_; }
  aarinthelistcontainer* Interface = nullptr;
  ui::vxcmdbtn* cmdOK = nullptr;
  ui::vxcmdbtn* cmdCancel = nullptr;

  void pressOk();
  void pressCancel();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  InTheListPicker& picker_;
};

class vxinthedatelist : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxinthedatelist(DateListPicker& picker, QWidget* parent = nullptr);
  DateListPicker& logic() const { return picker_; }
  txtdatedropdown* ctlDate = nullptr;
  ui::vxcmdbtn* cmdAdd = nullptr;
  ui::vx80listbox* lstSelected = nullptr;
  ui::vxcmdbtn* cmdRemove = nullptr;
  ui::vxcmdbtn* cmdOK = nullptr;
  ui::vxcmdbtn* cmdCancel = nullptr;

  void pressAdd();
  void pressRemove();
  void pressOk();
  void pressCancel();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showLogic();
  DateListPicker& picker_;
};

// The entry controls: a text box and "Choose...".
class InListEntryBox : public ui::vxcontainer {
  Q_OBJECT
  Q_PROPERTY(QString cAlias READ cAlias WRITE setcAlias)
  Q_PROPERTY(QString cFile READ cFile WRITE setcFile)
  Q_PROPERTY(QString cField READ cField WRITE setcField)
  Q_PROPERTY(QString cFieldDef READ cFieldDef WRITE setcFieldDef)
  Q_PROPERTY(QString cFilterDef READ cFilterDef WRITE setcFilterDef)
  Q_PROPERTY(QString cTmpAlias READ cTmpAlias WRITE setcTmpAlias)
  Q_PROPERTY(QString cList READ cList WRITE setcList)
  Q_PROPERTY(bool lEnforce READ lEnforce WRITE setlEnforce)
  Q_PROPERTY(bool Setup READ Setup WRITE setSetup)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)

 public:
  InListEntryBox(InListEntry::Kind kind, QWidget* parent);
  InListEntry& logic() { return logic_; }
  ui::vxtextbox* textbox = nullptr;
  ui::vxcmdbtn* cmdDoIt = nullptr;

  QString cAlias() const;
  void setcAlias(const QString& v);
  QString cFile() const;
  void setcFile(const QString& v);
  QString cField() const;
  void setcField(const QString& v);
  QString cFieldDef() const;
  void setcFieldDef(const QString& v);
  QString cFilterDef() const;
  void setcFilterDef(const QString& v);
  QString cTmpAlias() const;
  void setcTmpAlias(const QString& v);
  QString cList() const;
  void setcList(const QString& v);
  bool lEnforce() const;
  void setlEnforce(bool v);
  bool Setup() const;
  void setSetup(bool v);
  QString Value() const;
  void setValue(const QString& v);
  QString ControlSource() const;
  void setControlSource(const QString& v);

  // Choose...
  void choose();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showText();
  InListEntry logic_;
};

class aarInListCombo : public InListEntryBox {
  Q_OBJECT
 public:
  explicit aarInListCombo(QWidget* parent = nullptr) : InListEntryBox(InListEntry::Kind::Table, parent) {}
};

class aarInListListCombo : public InListEntryBox {
  Q_OBJECT
 public:
  explicit aarInListListCombo(QWidget* parent = nullptr) : InListEntryBox(InListEntry::Kind::List, parent) {}
};

class aarInListDateCombo : public InListEntryBox {
  Q_OBJECT
 public:
  explicit aarInListDateCombo(QWidget* parent = nullptr) : InListEntryBox(InListEntry::Kind::Date, parent) {}
};

}  // namespace editor::windows
