#include "ui/inrequest.h"

#include "runtime/runtime.h"

namespace ui {

std::optional<bool> inRequest() {
  const rt::Variable* v = rt::current().names().find("in_request");
  if (!v || v->isArray() || v->value.type() != rt::Type::Logical || v->value.isNull()) return std::nullopt;
  return v->value.asLogical();
}

std::optional<bool> ninrequestRule(int ninrequest, std::optional<bool> inRequest) {
  if (!inRequest) return std::nullopt;
  if (ninrequest == 1) return !*inRequest;
  if (ninrequest == 2) return *inRequest;
  return std::nullopt;
}

std::optional<bool> labelRule(int ninrequest, std::optional<bool> inRequest, bool visible) {
  if (!visible) return std::nullopt;
  if (inRequest && ninrequest != 0) return ninrequestRule(ninrequest, inRequest);
  if (ninrequest == 2) return false;
  return std::nullopt;
}

std::optional<bool> disableRule(bool ldisableinrequest, std::optional<bool> inRequest) {
  if (!ldisableinrequest || !inRequest) return std::nullopt;
  return !*inRequest;
}

}  // namespace ui
