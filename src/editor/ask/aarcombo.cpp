/*
 * Keeps a Qt combo box and a LookupCombo logic object in step. What the user picks or types goes
 * to the logic through two signal handlers; Value, DisplayValue and Setup set from code go to the
 * logic first, and showLogic then copies its list, row and text back into the box. The flag
 * showing_ separates the two directions.
 */
#include "editor/ask/aarcombo.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "ui/newobj.h"
#include "ui/valuelistmodel.h"

namespace editor::windows {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string s(const QString& q) {
  return q.toStdString();
}
// Text keeps its blanks, other values are trimmed after conversion, and undefined or null shows as
// an empty string.
QString textOf(const rt::Value& v) {
  if (v.isText()) return q(v.asString());
  if (v.isUndefined() || v.isNull()) return {};
  return q(v.asString()).trimmed();
}

}  // namespace

LookupComboBox::LookupComboBox(LookupCombo::Kind kind, QWidget* parent)
    : ui::vxcombobox(parent),
      logic_(std::make_unique<LookupCombo>(kind)),
      model_(new ui::ValueListModel(this)) {
  setEditable(true);  // the user may type until a list says otherwise
  setInsertPolicy(QComboBox::NoInsert);
  setModel(model_);
  setMaxVisibleItems(12);
  resize(100, QFontMetrics(font()).height() + 8);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    if (!showing_) logic_->pick(row);
  });
  // Qt emits this signal for text set by code too; without the showing_ test, showLogic's own
  // writes would come back as typing.
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!showing_ && isEditable()) logic_->type(s(text));
  });
}

LookupComboBox::~LookupComboBox() {
  logic_->release();
}

// The settings only store their text and do not redraw the box. The pasted name must match the
// Q_PROPERTY line: cAlias gives cAlias() and setcAlias().
#define KV_TEXT_SETTING(name)                        \
  QString LookupComboBox::name() const {             \
    return q(logic_->settings.name);                 \
  }                                                  \
  void LookupComboBox::set##name(const QString& v) { \
    logic_->settings.name = s(v);                    \
  }
KV_TEXT_SETTING(cAlias)
KV_TEXT_SETTING(cFile)
KV_TEXT_SETTING(cField)
KV_TEXT_SETTING(cFieldDef)
KV_TEXT_SETTING(cFilterDef)
KV_TEXT_SETTING(cTmpAlias)
KV_TEXT_SETTING(cList)
#undef KV_TEXT_SETTING

bool LookupComboBox::lEnforce() const {
  return logic_->settings.lEnforce;
}
void LookupComboBox::setlEnforce(bool v) {
  logic_->settings.lEnforce = v;
}
QString LookupComboBox::cValue() const {
  return textOf(logic_->settings.cValue);
}
void LookupComboBox::setcValue(const QString& v) {
  logic_->settings.cValue = rt::Value::text(s(v));
}

QString LookupComboBox::Value() const {
  return textOf(logic_->Value());
}
void LookupComboBox::setValue(const QString& v) {
  logic_->setValue(rt::Value::text(s(v)));
  showLogic();
}
QString LookupComboBox::DisplayValue() const {
  return q(logic_->DisplayValue());
}
void LookupComboBox::setDisplayValue(const QString& v) {
  logic_->setDisplayValue(s(v));
  showLogic();
}
QString LookupComboBox::ControlSource() const {
  return q(logic_->ControlSource);
}
void LookupComboBox::setControlSource(const QString& v) {
  logic_->ControlSource = s(v);
}
bool LookupComboBox::Setup() const {
  return logic_->Setup();
}
// Setting false is ignored, so a setup cannot be undone through this property.
void LookupComboBox::setSetup(bool v) {
  if (!v) return;
  logic_->setSetup(true);
  showLogic();
}
QString LookupComboBox::RowSource() const {
  return q(logic_->RowSource());
}

void LookupComboBox::showLogic() {
  showing_ = true;
  if (model_->source() != logic_->source()) model_->setSource(logic_->source());
  setEditable(!logic_->dropDownList());
  if (isEditable()) setInsertPolicy(QComboBox::NoInsert);
  const long row = logic_->selected();
  // A row outside the model's present count selects nothing: row 5 of 5 rows gives -1.
  setCurrentIndex(row >= 0 && row < model_->rowCount() ? static_cast<int>(row) : -1);
  if (isEditable()) {
    // The text must follow setCurrentIndex, which overwrites the edit text.
    setEditText(q(logic_->DisplayValue()));
    lineEdit()->setCursorPosition(0);  // a value padded to the entries' width shows its beginning
  }
  showing_ = false;
}

void LookupComboBox::focusOutEvent(QFocusEvent* e) {
  logic_->leave();
  ui::vxcombobox::focusOutEvent(e);
}

namespace {

// These static objects register the classes under the names that adders pass to create them.
const ui::QtClassRegistrar comboClass("aarcombo", "VXAARCTRLS", ui::widgetFactory<aarcombo>());
const ui::QtClassRegistrar listComboClass("aarlistcombo", "VXAARCTRLS", ui::widgetFactory<aarlistcombo>());

}  // namespace

}  // namespace editor::windows
