#include "shell/recipients.h"

#include "platform/mail.h"
#include "runtime/value/value.h"
#include "shell/msgsvc.h"

namespace shell {

namespace {
constexpr const char* kLineBreak = "The e-mail recipients may not ";
constexpr const char* kNotAddress = "The e-mail recipient %C1% is ";
}  // namespace

std::optional<std::vector<std::string>> recipientAddresses(std::string_view list, std::string* why) {
  if (list.find_first_of("\r\n") != std::string_view::npos) {
    if (why) *why = "line break";
    return std::nullopt;
  }
  std::vector<std::string> addresses = plat::splitAddresses(list);
  for (const std::string& a : addresses)
    if (!plat::isMailAddress(a)) {
      if (why) *why = a;
      return std::nullopt;
    }
  return addresses;
}

bool recipientsAccepted(std::string_view list) {
  std::string why;
  if (recipientAddresses(list, &why)) return true;
  if (list.find_first_of("\r\n") != std::string_view::npos) {
    msgsvcverify(kLineBreak, "OK",
                 "The e-mail recipients may not hold a line break.|Separate the addresses with \";\".");
    msgsvc(rt::Value::text(kLineBreak));
  } else {
    msgsvcverify(kNotAddress, "OK",
                 "The e-mail recipient %C1% is not an e-mail address.|Type addresses such as ann@example.com, "
                 "separated by \";\".");
    msgsvc(rt::Value::text(kNotAddress), rt::Value::text(why));
  }
  return false;
}

}  // namespace shell
