// Cutting an exchange file at the children of its root, a block of the file at a time (recordsplit.h).
#include "exchange/recordsplit.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace exchange {

namespace {

constexpr size_t kBlock = 1 << 20;  // bytes read at a time

bool nameCharacter(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>';
}

}  // namespace

// Leaves pos_ just past the root's start tag, where next() goes on. After a fault here root_ stays
// empty, and next() returns nullopt at once because fault_ is set.
RecordSplitter::RecordSplitter(std::istream& in) : in_(&in) {
  fill(4096);
  encoding_ = fileEncoding(buf_);
  if (encoding_.kind == FileEncoding::Kind::Utf16Mark) {
    // Cut on its UTF-8 text: the markup of UTF-16 is not found byte by byte.
    const std::string all = buf_ + std::string(std::istreambuf_iterator<char>(*in_), {});
    buf_ = decodeText(encoding_, all, true);
    // Without a stream fill() can add nothing, and next() takes buf_ as UTF-8 already.
    in_ = nullptr;
  } else if (encoding_.kind == FileEncoding::Kind::Utf8Mark && buf_.size() >= 3) {
    // The mark is skipped but stays in buf_, so offsets still count from the file's first byte.
    pos_ = 3;
  }
  // Up to the root's start tag: the declaration, processing instructions, comments and a document type.
  for (;;) {
    const std::optional<size_t> lt = find("<", pos_);
    if (!lt) {
      failAt("No document element found");
      return;
    }
    consume(*lt);
    const std::optional<size_t> end = markupEnd();
    if (!end) {
      failAt("Start-end tags mismatch");
      return;
    }
    const char second = *end > pos_ + 1 ? buf_[pos_ + 1] : '>';
    if (second == '?' || second == '!') {
      consume(*end);
      continue;
    }
    size_t n = pos_ + 1;
    while (n < *end && nameCharacter(buf_[n])) ++n;
    root_ = buf_.substr(pos_ + 1, n - pos_ - 1);
    const bool empty = buf_[*end - 2] == '/';
    consume(*end);
    depth_ = empty ? 0 : 1;
    rootClosed_ = empty;
    return;
  }
}

// Only appends, so positions in buf_ stay valid across a call, while pointers into it may not. It
// can return true with fewer than `wanted` bytes when some were added, so find() searches again
// until it gets false.
bool RecordSplitter::fill(size_t wanted) {
  const size_t before = buf_.size();
  while (buf_.size() - pos_ < wanted && in_) {
    const size_t had = buf_.size();
    buf_.resize(had + kBlock);
    in_->read(buf_.data() + had, static_cast<std::streamsize>(kBlock));
    buf_.resize(had + static_cast<size_t>(in_->gcount()));
    if (buf_.size() == had) break;  // the end of the file
  }
  return buf_.size() - pos_ >= wanted || buf_.size() > before;
}

std::optional<size_t> RecordSplitter::find(std::string_view what, size_t from) {
  for (;;) {
    const size_t at = buf_.find(what, from);
    if (at != std::string::npos) return at;
    const size_t searched = buf_.size();
    if (!fill(buf_.size() - pos_ + kBlock)) return std::nullopt;
    // Steps back to catch a match split between two blocks: for a three-byte mark with 100 bytes
    // searched it resumes at 98, so bytes 98 and 99 join the new byte 100.
    from = searched >= what.size() ? searched - what.size() + 1 : 0;
  }
}

std::optional<size_t> RecordSplitter::markupEnd() {
  // Nine bytes hold the longest opening compared below, that of a CDATA section.
  fill(9);
  auto startsHere = [&](std::string_view s) { return buf_.compare(pos_, s.size(), s) == 0; };
  auto past = [&](std::string_view close, size_t from) -> std::optional<size_t> {
    const std::optional<size_t> at = find(close, from);
    if (!at) return std::nullopt;
    return *at + close.size();
  };
  if (startsHere("<?")) return past("?>", pos_ + 2);
  if (startsHere("<!--")) return past("-->", pos_ + 4);
  if (startsHere("<![CDATA[")) return past("]]>", pos_ + 9);
  // A tag, or a declaration: to the first '>' outside quotes.
  char quote = 0;
  // Goes byte by byte because a '>' inside a quoted value does not end the tag, and the other kind
  // of quote does not end the value.
  for (size_t i = pos_ + 1;; ++i) {
    if (i >= buf_.size() && !fill(i - pos_ + 1)) return std::nullopt;
    const char c = buf_[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
}

// For markup that never ends, line_ is the line it begins on, as callers consume up to its '<'
// first. `why` must not be empty: an empty fault_ means no fault.
void RecordSplitter::failAt(std::string why) {
  fault_ = std::move(why);
  faultLine_ = line_;
}

// `to` must not lie before pos_, or the line count goes wrong.
void RecordSplitter::consume(size_t to) {
  line_ += static_cast<int>(std::count(buf_.begin() + static_cast<ptrdiff_t>(pos_), buf_.begin() + static_cast<ptrdiff_t>(to), '\n'));
  pos_ = to;
}

std::optional<std::string> RecordSplitter::next(RecordSpan& where) {
  if (!fault_.empty()) return std::nullopt;
  // What has been read stays behind.
  if (pos_ > kBlock) {
    // Done before any position is taken, since the erase shifts them all; waiting for more than a
    // block spares moving the rest of the buffer after every small record. From base_ 0 and pos_
    // 1,048,600, a record then found at buf_[10] gets offset 1,048,610.
    buf_.erase(0, pos_);
    base_ += pos_;
    pos_ = 0;
  }
  for (;;) {
    const std::optional<size_t> lt = find("<", pos_);
    if (!lt) {
      if (depth_ > 0) failAt("Start-end tags mismatch");
      return std::nullopt;
    }
    consume(*lt);
    const size_t start = pos_;
    const int startLine = line_;
    std::optional<size_t> end = markupEnd();
    if (!end) {
      failAt("Start-end tags mismatch");
      return std::nullopt;
    }
    const char second = buf_[pos_ + 1];
    if (second == '?' || second == '!') {  // a comment, instruction or CDATA between records: nothing
      consume(*end);
      continue;
    }
    if (second == '/') {  // the root's end tag
      // A record's own end tags are consumed further down and do not arrive here. The search goes
      // on past the root to catch a second top-level element.
      consume(*end);
      depth_ = 0;
      rootClosed_ = true;
      continue;
    }
    if (rootClosed_) {
      size_t n = pos_ + 1;
      while (n < *end && nameCharacter(buf_[n])) ++n;
      // This name is what makes secondRoot() true and tells this fault from the others.
      secondRoot_ = buf_.substr(pos_ + 1, n - pos_ - 1);
      failAt("the file holds more than one top-level element (<" + root_ + ">, <" + secondRoot_ +
             ">) where an exchange file has one");
      return std::nullopt;
    }
    // A record: to the end tag that closes it.
    int depth = buf_[*end - 2] == '/' ? 0 : 1;
    consume(*end);
    // For a record holding an empty element and then an element with text, depth starts at 1,
    // stays 1, rises to 2, falls to 1 and ends at 0.
    while (depth > 0) {
      const std::optional<size_t> open = find("<", pos_);
      if (!open) {
        failAt("Start-end tags mismatch");
        return std::nullopt;
      }
      consume(*open);
      end = markupEnd();
      if (!end) {
        failAt("Start-end tags mismatch");
        return std::nullopt;
      }
      const char kind = buf_[pos_ + 1];
      if (kind == '/') --depth;
      else if (kind != '?' && kind != '!' && buf_[*end - 2] != '/') ++depth;
      consume(*end);
    }
    where.offset = base_ + start;
    where.length = pos_ - start;
    where.line = startLine;
    const std::string_view bytes(buf_.data() + start, pos_ - start);
    if (in_ == nullptr || encoding_.kind == FileEncoding::Kind::Utf8Mark) return std::string(bytes);
    return decodeText(encoding_, bytes, false);
  }
}

std::optional<std::string> RecordSplitter::readAgain(const std::string& file, const FileEncoding& encoding,
                                                     const RecordSpan& where) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  if (encoding.kind == FileEncoding::Kind::Utf16Mark) {
    // The span counts bytes of the decoded text here, so the whole file is decoded before the cut;
    // seeking to that offset in the file would land elsewhere.
    const std::string all = decodeText(encoding, std::string(std::istreambuf_iterator<char>(in), {}), true);
    if (where.offset + where.length > all.size()) return std::nullopt;
    return all.substr(where.offset, where.length);
  }
  std::string bytes(where.length, '\0');
  in.seekg(static_cast<std::streamoff>(where.offset));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file too short for the span gives nullopt, not part of a record.
  if (static_cast<uint64_t>(in.gcount()) != where.length) return std::nullopt;
  if (encoding.kind == FileEncoding::Kind::Utf8Mark) return bytes;
  return decodeText(encoding, bytes, false);
}

}  // namespace exchange
