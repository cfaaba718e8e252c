#pragma once
// The attachments of a mail message (an .eml file, or the message/rfc822 data a desktop mail program gives
// a drag), read with GMime: multipart messages, base64 and quoted-printable contents, RFC 2047 and RFC 2231
// file names. Nothing of the message is run or interpreted beyond that.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ReceivedAttachment {
  std::string fileName;  // as the message names it (decoded); may hold folder parts: the caller makes it safe
  std::string bytes;     // the decoded content; empty when tooLarge
  bool tooLarge = false;  // larger than the limit: not decoded
};

// The parts of the message that carry a file name, in the message's order. Error 11 with the reason when the
// file is no mail message.
std::vector<ReceivedAttachment> mailAttachments(const std::string& path, uint64_t limit);

}  // namespace plat
