#pragma once
// Reading an exchange file a record at a time: the file is read in blocks and cut at the children of its
// root element, so that a load needs memory in proportion to its largest record (a request, a data item,
// a layout), not to the whole file. The cutting follows only what XML needs for it (tags and their quoted
// attribute values, comments, processing instructions, CDATA sections, declarations); each record is
// then parsed on its own. A file marked UTF-16 is turned into UTF-8 whole first.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "exchange/exchangefile.h"

namespace exchange {

// Where a record lies in the file, for reading it again and for the line of a parse error.
struct RecordSpan {
  uint64_t offset = 0, length = 0;  // bytes of the file (of its UTF-8 text when the file is UTF-16)
  int line = 1;                     // the line it begins on
};

class RecordSplitter {
 public:
  // Reads up to the root element's start tag.
  explicit RecordSplitter(std::istream& in);

  const FileEncoding& encoding() const noexcept { return encoding_; }
  const std::string& rootName() const noexcept { return root_; }
  // The next child element of the root, whole, decoded to UTF-8, with its place; nullopt at the end of
  // the root or on a fault (then fault() is set).
  std::optional<std::string> next(RecordSpan& where);
  // Why the file cannot be cut into records: a second top-level element, an end before the root closes,
  // a tag that does not end. Empty when there is no fault.
  const std::string& fault() const noexcept { return fault_; }
  int faultLine() const noexcept { return faultLine_; }
  // The fault is not one of XML but a second top-level element, which an exchange file does not have.
  bool secondRoot() const noexcept { return !secondRoot_.empty(); }

  // The record at `where` of the same file, read again and decoded (for a layout the merge writes).
  static std::optional<std::string> readAgain(const std::string& file, const FileEncoding& encoding,
                                              const RecordSpan& where);

 private:
  // Reads until `wanted` bytes from pos_ are there or the file ends; false when neither that nor any
  // byte more could be had.
  bool fill(size_t wanted);
  std::optional<size_t> find(std::string_view what, size_t from);
  // The end of the markup starting at pos_ ('<'), past its closing '>'; nullopt at the end of the file.
  std::optional<size_t> markupEnd();
  void failAt(std::string why);
  void consume(size_t to);  // moves pos_ to `to`, counting lines

  std::istream* in_;       // none once a UTF-16 file is in buf_ whole, as UTF-8
  std::string buf_;        // bytes from base_ on
  uint64_t base_ = 0;      // file offset of buf_[0]
  size_t pos_ = 0;         // in buf_
  int line_ = 1;
  int depth_ = 0;
  bool rootClosed_ = false;
  FileEncoding encoding_;
  std::string root_;
  std::string fault_, secondRoot_;
  int faultLine_ = 0;
};

}  // namespace exchange
