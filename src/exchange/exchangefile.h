#pragma once
// The request exchange file (.VXX): one XML text that carries requests from one installation to another
// (the request rows with their saved value groups, the data items they use, their custom layouts, the
// relationship table and each request's folder name). The exporter writes it and the importers read it;
// the names and small rules below are the ones both sides keep.
//
// Shape: line 1 the declaration, line 2 the root element named after the file (its name without folder,
// in upper case), then the record elements in the order RequestRecord, DataItemRecord, FRX, JoinRecord.
// A record holds one FIELD per column of its table: fldname, datatype, datawidth, datadecimals and
// fldvalue, in that order. A DataItemRecord starts with rq_name; an FRX starts with rq_name and out_frx and
// then holds one LayoutRecord per layout row. Whitespace between elements carries nothing, and readers count
// children without it. Lines end in CR LF and are indented with tabs.
//
// The file is written in the encoding its declaration names: the current code page by its standard name, or
// the encoding a site names in pg_exportencoding. Files of the older form name "UTF-16" over bytes of the
// code page without a byte-order mark; they are read in the current code page. Text in memory is UTF-8.
// A memo whose bytes XML cannot carry is written in base64 (kBase64 on its fldvalue); dates are written as
// yyyy-mm-dd.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace exchange {

// Record elements, children of the root (readers compare them without regard to case).
inline constexpr std::string_view kRequestRecord = "RequestRecord";
inline constexpr std::string_view kDataItemRecord = "DataItemRecord";
inline constexpr std::string_view kFrx = "FRX";
inline constexpr std::string_view kJoinRecord = "JoinRecord";
// A row of a layout table inside an FRX element.
inline constexpr std::string_view kLayoutRecord = "LayoutRecord";

// A column of a record and its five children, in order.
inline constexpr std::string_view kField = "FIELD";
inline constexpr std::string_view kFldName = "fldname";
inline constexpr std::string_view kDataType = "datatype";
inline constexpr std::string_view kDataWidth = "datawidth";
inline constexpr std::string_view kDataDecimals = "datadecimals";
inline constexpr std::string_view kFldValue = "fldvalue";

// The first children of DataItemRecord (rq_name) and FRX (rq_name, out_frx).
inline constexpr std::string_view kRqName = "rq_name";
inline constexpr std::string_view kOutFrx = "out_frx";

// The six request columns whose fldvalue is a block of value-group members, in the request table's usual
// order.
inline constexpr std::string_view kValueGroupColumns[] = {"rq_fldvars", "rq_fltvars", "rq_srtvars",
                                                          "rq_calvars", "rq_joins",   "rq_grpvars"};
bool isValueGroupColumn(std::string_view column);

// Every member of a saved value group travels whole after the positional members of its fldvalue: one
// kGroupMembers element holds one element per name of the family that model::groupNames() describes and the
// group holds, named by it. A single value carries its type letter (t), a number its width and decimals (w,
// d), a null value null="1"; an array carries rows and cols and one kGroupEntry per element, each a value
// of that form. Text is a CDATA section, or base64 (kEncodingAttribute) where XML cannot carry its bytes.
// A reader that finds kGroupMembers takes the group from it alone; an older reader ignores it.
inline constexpr std::string_view kGroupMembers = "members";
inline constexpr std::string_view kGroupEntry = "e";
// A value of a group member as the file writes it: the attributes of its element (each with a leading
// blank) and its content in written form.
struct MemberText {
  std::string attributes;
  std::string content;
};
MemberText memberText(const rt::Value& v);
// A value read back from its element's attributes and its raw content (CDATA or text, not trimmed);
// nullopt with `fault` set when the attributes or the content are not of that form.
struct MemberAttributes {
  std::string type, width, decimals, null, encoding;
};
std::optional<rt::Value> memberValue(const MemberAttributes& a, std::string content, std::string& fault);

// The folders under the current folder that keep copies of written and imported exchange files.
inline constexpr std::string_view kExportedFolder = "Exported";
inline constexpr std::string_view kImportedFolder = "Imported";
// The file type of an exchange file.
inline constexpr std::string_view kExtension = "VXX";

// The value written for a null or empty column value: ten blanks.
inline constexpr std::string_view kEmptyValue = "          ";
// The encoding the older form names in its declaration over bytes of the code page.
inline constexpr std::string_view kOlderEncoding = "UTF-16";
// The attribute and value on a fldvalue written in base64.
inline constexpr std::string_view kEncodingAttribute = "encoding";
inline constexpr std::string_view kBase64 = "base64";
// The line end of the file.
inline constexpr std::string_view kLineEnd = "\r\n";

// The five data-item text columns in which every "<" travels as kLtMark.
inline constexpr std::string_view kLtMark = "%lt%";
bool isLtColumn(std::string_view dataItemColumn);
std::string ltToMark(std::string_view value);  // "<" -> "%lt%"
std::string markToLt(std::string_view value);  // "%lt%" -> "<"

// Line 1: <?xml version="1.0" encoding="windows-1252" ?> (without the line end).
std::string declarationLine(std::string_view encoding);
// The root element's name for a path: the file name without its folder (either kind of separator), in
// upper case, extension included, made a valid XML name: a character a name cannot hold becomes "_", and
// a first character that is not a letter or "_" gets "X" before it.
std::string rootElementName(std::string_view path);

// The standard name of a code page ("windows-1252", "IBM850", ...).
std::string codePageName(int codePage);
// The encoding an export writes in: pg_exportencoding when a site sets it, else the current code page.
std::string exportEncoding();
// Text in an encoding iconv knows. `known` is false for an encoding it does not know; encode answers
// nothing for a text holding a character the encoding cannot hold.
class FileEncoder {
 public:
  explicit FileEncoder(std::string encoding);
  bool known() const noexcept { return known_; }
  const std::string& name() const noexcept { return name_; }
  std::optional<std::string> encode(std::string_view utf8) const;

 private:
  std::string name_;
  bool known_ = false;
  bool utf8_ = false;
};
// Bytes of an encoding iconv knows as UTF-8; nothing when it does not know it or the bytes do not decode.
std::optional<std::string> decodeFrom(std::string_view encoding, std::string_view bytes);
// How a file's bytes are read: a byte-order mark gives UTF-8 or UTF-16; otherwise the declaration's
// encoding when iconv knows it and the bytes decode; a declaration naming UTF-16 (or none) over bytes
// without a mark is a file of the older form, read in the current code page.
struct FileText {
  std::string utf8;
  bool olderForm = false;
};
FileText readFileText(std::string_view bytes);
// The same decision taken from the head of a file (its first line at least), and the decoding of any
// part of the file by it (`fileStart`: the part begins the file, with its byte-order mark). A file
// marked UTF-16 is decoded only whole.
struct FileEncoding {
  enum class Kind { Utf8Mark, Utf16Mark, Named, CodePage } kind = Kind::CodePage;
  std::string name;        // the encoding of Utf16Mark and Named
  bool olderForm = false;  // no declaration, or one naming UTF-16 over bytes of the code page
};
FileEncoding fileEncoding(std::string_view head);
std::string decodeText(const FileEncoding& encoding, std::string_view bytes, bool fileStart);

// Whether a memo's bytes go into the file in base64: it holds a control byte other than TAB, CR and LF,
// or bytes that are not UTF-8 text.
bool needsBase64(std::string_view bytes);

// The shared escape of the join list: "&" "<" ">" and the double quote as entities, the ampersand first.
std::string strtoxml(std::string_view text);
// (Its reverse, xmltostr, is the importer's: rqstimp.h.)

// The CDATA rule: whether a value is written as a CDATA section. True when it spans two or more lines at a
// line width of 50 (it holds a line break or is longer than 50 characters) or holds > < & # or a double
// quote.
bool needsCdata(std::string_view text);
// The text as a CDATA section. A "]]>" inside is split over two sections, so that the value reads back whole.
std::string cdataSection(std::string_view text);
// The value as written by the CDATA rule: a CDATA section when needsCdata, else unchanged.
std::string cdataRule(std::string_view text);
// A value written unchanged but holding "<" or "&" goes into a CDATA section all the same.
std::string plainValue(std::string_view text);

// Reading: a value of blanks only is empty text; a logical is true exactly when the text is "1".
std::string readValue(std::string_view text);
bool readLogical(std::string_view text);

// The file's bytes for a UTF-8 text, in the current code page (a character the code page cannot hold is
// kept as its UTF-8 bytes), and back.
std::string encodeFileText(std::string_view utf8);
std::string decodeFileText(std::string_view bytes);

}  // namespace exchange
