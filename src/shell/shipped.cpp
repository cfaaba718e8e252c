#include "shell/shipped.h"

#include <string>

#include "shell/msgsvc.h"

namespace shell {

rt::Value showShipped(const ShippedMessage& message, std::string_view values) {
  msgsvcverify(message.key, message.function, message.text, message.icon);
  return msgsvc(rt::Value::text(std::string(message.key)),
                values.empty() ? rt::Value() : rt::Value::text(std::string(values)));
}

}  // namespace shell
