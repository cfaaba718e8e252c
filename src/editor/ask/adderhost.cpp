/*
 * Lets control adders work on a form's widgets by text alone: a dotted path names the widget, and
 * a setting or method name says what to do with it. Paths are resolved by member(), one level of
 * direct children per part. Settings are tried in a fixed order: position, size and state first,
 * then the class's own Qt property, then the base control's bindings and value. An unknown path,
 * class or name gives false or an empty result instead of an error. The form is held by a
 * QPointer, so once it is destroyed all paths resolve to nothing.
 */
#include "editor/ask/adderhost.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMetaProperty>

#include "editor/ask/txtdatedropdown.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace editor::windows {

namespace {

namespace chars = rt::chars;
using rt::Value;

// A string_view need not end in a zero byte, so the length is passed along.
QString q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A direct member of a widget by its name, in any letter case.
QWidget* child(QWidget* of, const QString& name) {
  // When two children share a name, the one that comes first in the child list is found.
  for (QObject* o : of->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

// A Qt property of the widget's class by its name in any letter case; an invalid property when none.
QMetaProperty ownProperty(const QWidget& w, std::string_view name) {
  const QMetaObject* meta = w.metaObject();
  // The count includes inherited properties, base classes first. The property found may therefore
  // belong to QWidget or QObject, which is why set() and get() check the enclosing class.
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (q(name).compare(QString::fromLatin1(p.name()), Qt::CaseInsensitive) == 0) return p;
  }
  return {};
}

// Fractions are cut off toward zero, so 12.9 gives 12 and -3.7 gives -3; a value that is not
// numeric gives 0.
int whole(const Value& v) {
  return static_cast<int>(v.isNumeric() ? v.asNumber() : 0);
}

// The declared type of the property decides the conversion, not the type of the value. A number 1
// sets a Bool property to true, while a logical true written to a string property arrives as
// ".T.".
QVariant variantOf(const Value& v, const QMetaProperty& p) {
  switch (p.typeId()) {
    case QMetaType::Bool: return v.type() == rt::Type::Logical ? v.asLogical() : v.isNumeric() && v.asNumber() != 0;
    case QMetaType::Int: return whole(v);
    case QMetaType::Double: return v.isNumeric() ? v.asNumber() : 0.0;
    default: return q(v.isText() ? v.asString() : v.type() == rt::Type::Logical ? (v.asLogical() ? ".T." : ".F.") : v.asString());
  }
}

// Integers and doubles both become plain numbers; a type without a string form ends up as empty
// text.
Value valueOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool: return Value::logical(v.toBool());
    case QMetaType::Int:
    case QMetaType::Double: return Value::number(v.toDouble());
    default: return Value::text(v.toString().toStdString());
  }
}

}  // namespace

QWidget* WidgetAdderHost::member(std::string_view path) const {
  QWidget* at = form_;
  if (!at) return nullptr;
  // Empty parts are skipped, so "a..b" means the same as "a.b". A blank path gives null, not the
  // form itself; add() handles a blank holder on its own.
  const QStringList parts = q(chars::trim(path)).split('.', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return nullptr;
  for (const QString& part : parts)
    if (!(at = child(at, part))) return nullptr;
  return at;
}

void WidgetAdderHost::remove(std::string_view path) {
  // The widget and its children are destroyed at once, so pointers to them held elsewhere become
  // invalid. For an unknown path this deletes null, which does nothing.
  delete member(path);
}

bool WidgetAdderHost::add(std::string_view holder, std::string_view className, std::string_view name) {
  QWidget* parent = chars::trim(holder).empty() ? form_.data() : member(holder);
  if (!parent || chars::trim(className).empty()) return false;
  // Owns the new object until it proves to be a widget; anything else is destroyed on the early
  // return.
  std::unique_ptr<QObject> made;
  try {
    made = ui::newobj(chars::trim(className));
  } catch (const rt::Error&) {
    return false;  // no class of that name is registered
  }
  auto* widget = qobject_cast<QWidget*>(made.get());
  if (!widget) return false;
  // From here the Qt parent owns the widget, so the unique_ptr must let go of it first.
  made.release();
  widget->setParent(parent);
  widget->setObjectName(q(chars::trim(name)));
  // Explicitly hidden, the widget stays out of sight even when its form is shown, until VISIBLE is
  // set.
  widget->hide();
  return true;
}

bool WidgetAdderHost::set(std::string_view path, std::string_view setting, const Value& v) {
  QWidget* w = member(path);
  if (!w) return false;
  const std::string s = chars::upper(setting);
  if (s == "TOP") return w->move(w->x(), whole(v)), true;
  if (s == "LEFT") return w->move(whole(v), w->y()), true;
  // Sizes are kept at 1 pixel or more, so a width of 0 becomes 1.
  if (s == "WIDTH") return w->resize(std::max(1, whole(v)), w->height()), true;
  if (s == "HEIGHT") return w->resize(w->width(), std::max(1, whole(v))), true;
  // Only a logical true shows the widget; a number such as 1 hides it, unlike with Bool properties
  // in variantOf.
  if (s == "VISIBLE") return w->setVisible(v.type() == rt::Type::Logical && v.asLogical()), true;
  if (s == "ENABLED") return w->setEnabled(v.type() == rt::Type::Logical && v.asLogical()), true;
  if (s == "TOOLTIPTEXT") return w->setToolTip(q(v.asString())), true;
  if (s == "TABINDEX") return w->setProperty("TabIndex", whole(v)), true;
  if (s == "FONTNAME" || s == "FONTSIZE" || s == "FONTBOLD" || s == "FONTITALIC") {
    // Works on a copy of the font, so the other attributes survive. A size that is zero, negative
    // or not numeric leaves the size as it is.
    QFont f = w->font();
    if (s == "FONTNAME") f.setFamily(q(v.asString()));
    else if (s == "FONTSIZE" && v.isNumeric() && v.asNumber() > 0) f.setPointSizeF(v.asNumber());
    else if (s == "FONTBOLD") f.setBold(v.type() == rt::Type::Logical && v.asLogical());
    else if (s == "FONTITALIC") f.setItalic(v.type() == rt::Type::Logical && v.asLogical());
    w->setFont(f);
    return true;
  }
  // The class's own property comes before the base control's setting of the same name.
  if (const QMetaProperty p = ownProperty(*w, setting); p.isValid() && p.isWritable() &&
                                                       p.enclosingMetaObject() != &QWidget::staticMetaObject &&
                                                       p.enclosingMetaObject() != &QObject::staticMetaObject)
    return p.write(w, variantOf(v, p));
  auto* box = dynamic_cast<ui::vxtextbox*>(w);
  if (s == "FORMAT" && box) return box->Format = v.asString(), true;
  if (s == "INPUTMASK" && box) return box->InputMask = v.asString(), true;
  if (s == "MAXLENGTH")
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->setMaxLength(std::max(1, whole(v))), true;
  if (s == "CONTROLSOURCE")
    if (auto* base = dynamic_cast<ui::BaseControl*>(w)) {
      base->controlsource = std::string(chars::trim(v.asString()));
      base->refresh();
      return true;
    }
  // A LookupComboBox does not get this far, because its own Value property has been written above;
  // a combo without such a property gets the value as text.
  if (s == "VALUE") {
    if (auto* date = qobject_cast<txtdatedropdown*>(w)) return date->SetValue(v), true;
    if (box) return box->setValue(v), true;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->setCurrentText(q(v.asString())), true;
  }
  return false;
}

bool WidgetAdderHost::get(std::string_view path, std::string_view setting, Value& out) const {
  QWidget* w = member(path);
  if (!w) return false;
  const std::string s = chars::upper(setting);
  if (s == "TOP") return out = Value::number(w->y()), true;
  if (s == "LEFT") return out = Value::number(w->x()), true;
  if (s == "WIDTH") return out = Value::number(w->width()), true;
  if (s == "HEIGHT") return out = Value::number(w->height()), true;
  // isHidden is asked because isVisible would also be false for a widget whose window is not on
  // screen yet.
  if (s == "VISIBLE") return out = Value::logical(!w->isHidden()), true;
  if (s == "ENABLED") return out = Value::logical(w->isEnabled()), true;
  // Reading needs no write access, so a property such as RowSource can be read here although set()
  // skips it.
  if (const QMetaProperty p = ownProperty(*w, setting); p.isValid() && p.isReadable() &&
                                                       p.enclosingMetaObject() != &QWidget::staticMetaObject &&
                                                       p.enclosingMetaObject() != &QObject::staticMetaObject)
    return out = valueOf(p.read(w)), true;
  if (s == "CONTROLSOURCE")
    if (auto* base = dynamic_cast<ui::BaseControl*>(w)) return out = Value::text(base->controlsource), true;
  if (s == "VALUE") {
    if (auto* box = dynamic_cast<ui::vxtextbox*>(w)) return out = box->value(), true;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return out = Value::text(combo->currentText().toStdString()), true;
  }
  return false;
}

bool WidgetAdderHost::call(std::string_view path, std::string_view method, const std::vector<Value>& args) {
  QWidget* w = member(path);
  if (!w) return false;
  const std::string m = chars::upper(method);
  if (auto* date = qobject_cast<txtdatedropdown*>(w)) {
    if (m == "SETVALUE") return date->SetValue(args.empty() ? Value::text("") : args[0]), true;
    if (m == "CHANGE") return date->logic().Change(), true;
    if (m == "REFRESH") return date->Refresh(), true;
  }
  if (m == "REFRESH")
    if (auto* base = dynamic_cast<ui::BaseControl*>(w)) return base->refresh(), true;
  // Apart from the cases above, only methods without parameters can be called, so arguments mean
  // no match.
  if (!args.empty()) return false;
  const QMetaObject* meta = w->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod mm = meta->method(i);
    // Signals and slots have other method types and are passed over. The result tells whether the
    // call could be made; a value returned by the method is lost.
    if (mm.parameterCount() == 0 && mm.methodType() == QMetaMethod::Method &&
        QString::fromLatin1(mm.name()).compare(q(method), Qt::CaseInsensitive) == 0)
      return mm.invoke(w);
  }
  return false;
}

std::vector<std::string> WidgetAdderHost::members(std::string_view path) const {
  std::vector<std::string> out;
  // Lists direct child widgets only; one without an object name adds an empty string.
  if (QWidget* w = member(path))
    for (QObject* o : w->children())
      if (auto* c = qobject_cast<QWidget*>(o)) out.push_back(c->objectName().toStdString());
  return out;
}

double WidgetAdderHost::charHeight(const rt::Font& font) const {
  QFont f(q(font.face));
  // Without a positive size, 9 points is assumed. charWidth must use the same fallback so that
  // both measure the same font.
  f.setPointSizeF(font.size > 0 ? font.size : 9);
  return QFontMetrics(f).height();
}

double WidgetAdderHost::charWidth(const rt::Font& font) const {
  QFont f(q(font.face));
  f.setPointSizeF(font.size > 0 ? font.size : 9);
  return QFontMetrics(f).averageCharWidth();
}

}  // namespace editor::windows
