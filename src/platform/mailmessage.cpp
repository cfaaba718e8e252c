/*
 * Parses a mail file with GMime and copies its named parts out as decoded bytes, each held to a
 * size limit. The stream feeds the parser, the parser builds the message, and an iterator walks
 * the message's parts. GMime objects are released through owning pointers, so the error that is
 * thrown for an unreadable file leaks nothing.
 */
#include "platform/mailmessage.h"

#include <gmime/gmime.h>

#include <fcntl.h>

#include <memory>
#include <mutex>

#include "runtime/error.h"

namespace plat {

namespace {

template <typename T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

[[noreturn]] void notAMessage(const std::string& path, const std::string& why) {
  throw rt::Error::withMessage(rt::err::InvalidArgument, path + " is no mail message: " + why);
}

}  // namespace

std::vector<ReceivedAttachment> mailAttachments(const std::string& path, uint64_t limit) {
  static std::once_flag init;
  // GMime must be initialised before its first use, and call_once keeps that to one time even when
  // threads call this together.
  std::call_once(init, [] { g_mime_init(); });
  GError* error = nullptr;
  Ref<GMimeStream> stream(g_mime_stream_fs_open(path.c_str(), O_RDONLY, 0, &error));
  if (!stream) {
    std::string why = error ? error->message : "it cannot be opened";
    if (error) g_error_free(error);
    notAMessage(path, why);
  }
  Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!message || !g_mime_message_get_mime_part(message.get())) notAMessage(path, "it has no message body");

  std::vector<ReceivedAttachment> out;
  GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message.get()));
  // Declared after message, so it is destroyed first: the iterator is freed while the message it
  // walks still exists, on the early return as well.
  struct FreeIter {
    GMimePartIter* it;
    ~FreeIter() { g_mime_part_iter_free(it); }
  } freeIter{iter};
  if (!g_mime_part_iter_is_valid(iter)) return out;
  do {
    GMimeObject* current = g_mime_part_iter_get_current(iter);
    // In a do-while loop, continue jumps to the condition, so a skipped part still moves the
    // iterator on. Multipart containers are not parts and are passed over here.
    if (!current || !GMIME_IS_PART(current)) continue;
    GMimePart* part = GMIME_PART(current);
    const char* name = g_mime_part_get_filename(part);
    if (!name || !*name) continue;
    ReceivedAttachment a;
    a.fileName = name;
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* encoded = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    // The length is checked before decoding to spare the memory. With a limit of 300, a length of
    // 400 passes (400 / 4 * 3 = 300) and 404 is marked (303). An unknown length is negative and is
    // left to the check after decoding.
    const gint64 encodedLength = encoded ? g_mime_stream_length(encoded) : 0;
    // Base64 takes four bytes for three: an encoded part longer than that of the limit is too large.
    if (encodedLength > 0 && static_cast<uint64_t>(encodedLength) / 4 * 3 > limit) {
      a.tooLarge = true;
      out.push_back(std::move(a));
      continue;
    }
    if (content) {
      Ref<GMimeStream> decoded(g_mime_stream_mem_new());
      g_mime_data_wrapper_write_to_stream(content, decoded.get());
      GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded.get()));
      // Content that is not base64 can pass the estimate and still be too long: 350 plain bytes
      // count as 261 above, but exceed a limit of 300 here. The array belongs to the decoded
      // stream, so its bytes are copied out before that is released.
      if (bytes && bytes->len > limit) a.tooLarge = true;
      else if (bytes) a.bytes.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    }
    out.push_back(std::move(a));
  } while (g_mime_part_iter_next(iter));
  return out;
}

}  // namespace plat
