#pragma once
// A window as the control adders see it (ctladder.h): its members found by path, added by class name
// through the class registry, and their settings set by name, the base control's (position, size,
// visibility, font, format, input mask, maximum length, tooltip, binding, value) and each class's own Qt
// properties (any letter case). Sizes are pixels.

#include <QPointer>
#include <QWidget>

#include "editor/ask/ctladder.h"

namespace editor::windows {

class WidgetAdderHost : public AdderHost {
 public:
  explicit WidgetAdderHost(QWidget* form) : form_(form) {}

  QWidget* member(std::string_view path) const;

  bool has(std::string_view path) const override { return member(path) != nullptr; }
  void remove(std::string_view path) override;
  bool add(std::string_view holder, std::string_view className, std::string_view name) override;
  bool set(std::string_view path, std::string_view setting, const rt::Value& value) override;
  bool get(std::string_view path, std::string_view setting, rt::Value& out) const override;
  bool call(std::string_view path, std::string_view method, const std::vector<rt::Value>& args) override;
  std::vector<std::string> members(std::string_view path) const override;
  double charHeight(const rt::Font& font) const override;
  double charWidth(const rt::Font& font) const override;

 private:
  QPointer<QWidget> form_;
};

}  // namespace editor::windows
