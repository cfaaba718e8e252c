#pragma once
// The date value controls (class library VXAARCTRLS) over their logic (datechoice.h): the date text box
// with hot keys aardatetextbox, the date choice combos aarDatecombo and aarDateTextcombo with their
// Custom Date Range dialog frmDateRange, and the sample makes combo aarcarmakecbo. Settings are Qt
// properties under their own names, so adders and custom property lines set them by name; members carry
// their names as object names.

#include <QString>
#include <memory>

#include "editor/ask/datechoice.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QMenu;

namespace shell {
class ValueSource;
}

namespace editor::windows {

class txtdatedropdown;

class aardatetextbox : public ui::vxtextbox {
  Q_OBJECT
  Q_PROPERTY(bool lCentury READ lCentury WRITE setlCentury)
  Q_PROPERTY(double nCenturyWide READ nCenturyWide WRITE setnCenturyWide)
  Q_PROPERTY(QString cOldCentury READ cOldCentury)
  Q_PROPERTY(bool lContinue READ lContinue WRITE setlContinue)

 public:
  explicit aardatetextbox(QWidget* parent = nullptr);
  DateTextBox& logic() { return box_; }
  // Creation reads no tooltip from the help table.
  void init() override {}

  bool lCentury() const { return box_.lCentury; }
  void setlCentury(bool v) { box_.lCentury = v; }
  double nCenturyWide() const { return box_.nCenturyWide; }
  void setnCenturyWide(double v) { box_.nCenturyWide = v; }
  QString cOldCentury() const { return QString::fromStdString(box_.cOldCentury); }
  bool lContinue() const { return box_.lContinue; }
  void setlContinue(bool v) { box_.lContinue = v; }

  Q_INVOKABLE void togglecentury();
  // The shortcut menu as the right-click, the menu key and Shift+F10 open it.
  std::unique_ptr<QMenu> shortcutMenu();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Runs a step of the logic on the box's value and shows (and stores) the value after it.
  void act(const std::function<double()>& step);
  void openMenu(const QPoint& at);
  DateTextBox box_;
};

// The rows of a date combo: the caption shown, the value bound.
class DateComboBox : public ui::vxcombobox {
  Q_OBJECT
  Q_PROPERTY(QString Operator READ Operator WRITE setOperator)
  Q_PROPERTY(QString cAlias READ cAlias WRITE setcAlias)
  Q_PROPERTY(QString cFile READ cFile WRITE setcFile)
  Q_PROPERTY(QString cTmpAlias READ cTmpAlias WRITE setcTmpAlias)
  Q_PROPERTY(QString cField READ cField WRITE setcField)
  Q_PROPERTY(QString cFieldDef READ cFieldDef WRITE setcFieldDef)
  Q_PROPERTY(QString cFilterDef READ cFilterDef WRITE setcFilterDef)
  Q_PROPERTY(bool lEnforce READ lEnforce WRITE setlEnforce)
  Q_PROPERTY(bool Setup READ Setup WRITE setSetup)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)

 public:
  DateComboBox(DateCombo::Kind kind, QWidget* parent);
  DateCombo& logic();

  QString Operator() const;
  void setOperator(const QString& v);
  QString cAlias() const;
  void setcAlias(const QString& v);
  QString cFile() const;
  void setcFile(const QString& v);
  QString cTmpAlias() const;
  void setcTmpAlias(const QString& v);
  QString cField() const;
  void setcField(const QString& v);
  QString cFieldDef() const;
  void setcFieldDef(const QString& v);
  QString cFilterDef() const;
  void setcFilterDef(const QString& v);
  bool lEnforce() const;
  void setlEnforce(bool v);
  bool Setup() const;
  void setSetup(bool v);
  QString Value() const;
  void setValue(const QString& v);
  QString ControlSource() const;
  void setControlSource(const QString& v);

  // The user picks a row (from 0), as a click in the list does.
  void pickRow(int row);
  Q_INVOKABLE void SelectList();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showLogic();
  DateCombo logic_;
  bool showing_ = false;
};

class aarDatecombo : public DateComboBox {
  Q_OBJECT
 public:
  explicit aarDatecombo(QWidget* parent = nullptr) : DateComboBox(DateCombo::Kind::Ranges, parent) {}
};

class aarDateTextcombo : public DateComboBox {
  Q_OBJECT
 public:
  explicit aarDateTextcombo(QWidget* parent = nullptr) : DateComboBox(DateCombo::Kind::Text, parent) {}
};

class frmDateRange : public ui::vxform {
  Q_OBJECT
 public:
  explicit frmDateRange(QWidget* parent = nullptr);
  txtdatedropdown* txtFrom = nullptr;
  txtdatedropdown* txtTo = nullptr;
  ui::vxcmdbtn* cmdSelect = nullptr;
  ui::vxcmdbtn* cmdOK = nullptr;
  ui::vxcmdbtn* cmdCancel = nullptr;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// The sample makes combo over the bundled sample data: the makes of MAKES (its column make_name) in the
// result cmake, closed when the control goes.
class aarcarmakecbo : public ui::vxcombobox {
  Q_OBJECT
  Q_PROPERTY(QString Value READ Value)

 public:
  explicit aarcarmakecbo(QWidget* parent = nullptr);
  ~aarcarmakecbo() override;
  QString Value() const { return currentText(); }

 private:
  std::shared_ptr<shell::ValueSource> makes_;
};

}  // namespace editor::windows
