#include "ui/newobj.h"

#include <QApplication>
#include <QVariant>

namespace ui {

UiObject::UiObject(std::string className, QObject* object) : className_(std::move(className)), object_(object) {}

UiObject::~UiObject() {
  if (object_ && !object_->parent()) delete object_.data();
}

std::unique_ptr<QObject> UiObject::take() {
  QObject* o = object_.data();
  object_ = nullptr;
  return std::unique_ptr<QObject>(o);
}

bool UiObject::getProperty(std::string_view name, rt::Value& out) const {
  if (!object_) return false;
  QVariant v = object_->property(std::string(name).c_str());
  if (!v.isValid()) return false;
  switch (v.typeId()) {
    case QMetaType::Bool: out = rt::Value::logical(v.toBool()); return true;
    case QMetaType::Int:
    case QMetaType::Double: out = rt::Value::number(v.toDouble()); return true;
    case QMetaType::QString: out = rt::Value::text(v.toString().toStdString()); return true;
    default: return false;
  }
}

bool UiObject::setProperty(std::string_view name, const rt::Value& v) {
  if (!object_) return false;
  QByteArray key(name.data(), static_cast<qsizetype>(name.size()));
  if (object_->property(key.constData()).isValid() == false) return false;
  if (v.type() == rt::Type::Logical)
    object_->setProperty(key.constData(), v.asLogical());
  else if (v.isText())
    object_->setProperty(key.constData(), QString::fromStdString(v.asString()));
  else
    object_->setProperty(key.constData(), v.asNumber());
  return true;
}

shell::ClassFactory qtClass(std::string className, QtFactory factory) {
  return [className = std::move(className), factory = std::move(factory)](shell::ObjectArgs& args) -> rt::ObjectRef {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QObject* made = factory(args);
    if (!made) return nullptr;
    return std::make_shared<UiObject>(className, made);
  };
}

QtClassRegistrar::QtClassRegistrar(std::string_view className, std::string_view library, QtFactory factory) {
  shell::classes().add(className, library, qtClass(std::string(className), std::move(factory)));
}

std::unique_ptr<QObject> newobj(std::string_view className, std::string_view library, shell::ObjectArgs& args) {
  rt::Value made = shell::vxnewobj(className, library.empty() ? rt::Value() : rt::Value::text(std::string(library)), args);
  if (made.type() != rt::Type::Object) return nullptr;
  auto* ui = dynamic_cast<UiObject*>(made.asObject().get());
  return ui ? ui->take() : nullptr;
}

std::unique_ptr<QObject> newobj(std::string_view className, std::string_view library) {
  shell::ObjectArgs none;
  return newobj(className, library, none);
}

}  // namespace ui
