#pragma once
// The character, lookup and Between value controls (class library VXAARCTRLS) and the Filter Lookup Value
// dialog, over their logic (charcontrols.h, lookupval.h). Settings are Qt properties under their own
// names, so adders and custom property lines set them by name; members carry their names as object names.

#include <QString>

#include "editor/ask/charcontrols.h"
#include "editor/ask/lookupval.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QListView;

namespace ui {
class ValueListModel;
}

namespace editor::windows {

class aarchartextbox : public ui::vxtextbox {
  Q_OBJECT
  Q_PROPERTY(QString cFormType READ cFormType WRITE setcFormType)
  Q_PROPERTY(QString cOperator READ cOperator WRITE setcOperator)

 public:
  explicit aarchartextbox(QWidget* parent = nullptr);
  QString cFormType() const { return QString::fromStdString(box_.cFormType); }
  void setcFormType(const QString& v) { box_.cFormType = v.toStdString(); }
  QString cOperator() const { return QString::fromStdString(box_.cOperator); }
  void setcOperator(const QString& v) { box_.cOperator = v.toStdString(); }
  // The logic as the box stands now (its name and binding taken from the widget).
  const CharBox& logic();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  virtual bool lookup() const { return false; }
  CharBox box_;
};

class aarlookupbox : public aarchartextbox {
  Q_OBJECT
  Q_PROPERTY(QString cTable READ cTable WRITE setcTable)
  Q_PROPERTY(QString cRowSource READ cRowSource WRITE setcRowSource)
  Q_PROPERTY(bool lOdbc READ lOdbc WRITE setlOdbc)
  Q_PROPERTY(double nConnection READ nConnection WRITE setnConnection)

 public:
  explicit aarlookupbox(QWidget* parent = nullptr);
  QString cTable() const { return QString::fromStdString(lookup_.cTable); }
  void setcTable(const QString& v) { lookup_.cTable = v.toStdString(); }
  QString cRowSource() const { return QString::fromStdString(lookup_.cRowSource); }
  void setcRowSource(const QString& v) { lookup_.cRowSource = v.toStdString(); }
  bool lOdbc() const { return lookup_.lOdbc; }
  void setlOdbc(bool v) { lookup_.lOdbc = v; }
  double nConnection() const { return lookup_.nConnection; }
  void setnConnection(double v) { lookup_.nConnection = v; }

  // The right-click: the host form hidden while the lookup is open, the answer stored.
  void rightClick();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool lookup() const override { return true; }

 private:
  LookupBoxSettings lookup_;
};

class aarbetweencontainer : public ui::vxcontainer {
  Q_OBJECT
  Q_PROPERTY(QString aar_fltvar READ aar_fltvar WRITE setaar_fltvar)
  Q_PROPERTY(double aarsizedt MEMBER aarsizedt)
  Q_PROPERTY(double aarsizert MEMBER aarsizert)

 public:
  explicit aarbetweencontainer(QWidget* parent = nullptr);
  ~aarbetweencontainer() override;
  QString aar_fltvar() const { return QString::fromStdString(fltvar_); }
  void setaar_fltvar(const QString& v) { fltvar_ = v.toStdString(); }
  double aarsizedt = 250;
  double aarsizert = 250;
  ui::vxlabel* label = nullptr;  // the "," between the halves, the first member

  // The lost focus: both halves written into the filter value; answers the stored text.
  QString LostFocus();
  // The text of a half: its GetValue when it has one, a date in the date format, or its value.
  static std::string halfText(QWidget* half);

 private:
  void focusMoved(QWidget* from, QWidget* to);
  std::string fltvar_;
};

class frmLookupVal : public ui::vxform {
  Q_OBJECT
 public:
  explicit frmLookupVal(LookupValForm& logic, QWidget* parent = nullptr);
  LookupValForm& logic() const { return logic_; }
  QListView* lstValues = nullptr;
  ui::vxtextbox* txtValue = nullptr;
  ui::vxcmdbtn* cmdOK = nullptr;
  ui::vxcmdbtn* cmdCancel = nullptr;

  void pressOk();
  void pressCancel();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LookupValForm& logic_;
  ui::ValueListModel* model_ = nullptr;
};

}  // namespace editor::windows
