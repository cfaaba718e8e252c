#pragma once
// The lookup combos of a filter value (class library VXAARCTRLS) over their logic (lookup.h): aarcombo
// lists a table column's distinct values, aarlistcombo a fixed list. The value protocol and the lookup
// settings are Qt properties under their own names, so adders and custom property lines set them by name
// (ui::UiObject). The list is shown through a paged model: the drop-down reads further rows as it scrolls.

#include <QString>
#include <memory>

#include "editor/ask/lookup.h"
#include "ui/basecontrols.h"

namespace ui {
class ValueListModel;
}

namespace editor::windows {

class LookupComboBox : public ui::vxcombobox {
  Q_OBJECT
  Q_PROPERTY(QString cAlias READ cAlias WRITE setcAlias)
  Q_PROPERTY(QString cFile READ cFile WRITE setcFile)
  Q_PROPERTY(QString cField READ cField WRITE setcField)
  Q_PROPERTY(QString cFieldDef READ cFieldDef WRITE setcFieldDef)
  Q_PROPERTY(QString cFilterDef READ cFilterDef WRITE setcFilterDef)
  Q_PROPERTY(QString cTmpAlias READ cTmpAlias WRITE setcTmpAlias)
  Q_PROPERTY(QString cList READ cList WRITE setcList)
  Q_PROPERTY(bool lEnforce READ lEnforce WRITE setlEnforce)
  Q_PROPERTY(QString cValue READ cValue WRITE setcValue)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString DisplayValue READ DisplayValue WRITE setDisplayValue)
  Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)
  Q_PROPERTY(bool Setup READ Setup WRITE setSetup)
  Q_PROPERTY(QString RowSource READ RowSource)

 public:
  LookupComboBox(LookupCombo::Kind kind, QWidget* parent);
  ~LookupComboBox() override;

  LookupCombo& logic() const { return *logic_; }
  ui::ValueListModel* listModel() const { return model_; }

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
  QString cValue() const;
  void setcValue(const QString& v);
  QString Value() const;
  void setValue(const QString& v);
  QString DisplayValue() const;
  void setDisplayValue(const QString& v);
  QString ControlSource() const;
  void setControlSource(const QString& v);
  bool Setup() const;
  void setSetup(bool v);
  QString RowSource() const;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Shows the logic's list, box text and selected row.
  void showLogic();
  std::unique_ptr<LookupCombo> logic_;
  ui::ValueListModel* model_;
  bool showing_ = false;
};

class aarcombo : public LookupComboBox {
  Q_OBJECT
 public:
  explicit aarcombo(QWidget* parent = nullptr) : LookupComboBox(LookupCombo::Kind::Table, parent) {}
};

class aarlistcombo : public LookupComboBox {
  Q_OBJECT
 public:
  explicit aarlistcombo(QWidget* parent = nullptr) : LookupComboBox(LookupCombo::Kind::List, parent) {}
};

}  // namespace editor::windows
