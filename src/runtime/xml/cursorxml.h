#pragma once
// Cursors as XML text and back. The form is element-centric: a root element (the table element) holds
// one element per row, and each row one element per field, named by the field in lower case. Dates are
// written as YYYY-MM-DD, date-times as YYYY-MM-DDThh:mm:ss[.mmm], logicals as true/false, binary fields
// in base64; a null is an absent field element.
//
// With an inline schema, an XSD document before the rows declares every field with its XSD type and
// facets (maxLength for text, totalDigits/fractionDigits for numbers) and, in this program's own
// namespace, the exact field type, width, decimals and whether nulls are allowed, so that a cursor
// read back has the structure it was written with. Readers match element names in any case.

#include <string>
#include <string_view>

#include "runtime/resultset.h"

namespace rt {

struct XmlWriteOptions {
  // The element that holds the rows; "outer/inner" nests one element in another.
  std::string root = "data";
  // The element of one row; empty: the alias in lower case.
  std::string row;
  bool schema = false;      // write the inline schema
  bool declaration = true;  // begin with the XML declaration
  bool indented = true;     // one element a line, indented; else all on one line
  long long maxRows = -1;   // rows written at most; -1: all
};

std::string cursorToXml(const ResultSet& rs, const std::string& alias, const XmlWriteOptions& options = {});

struct XmlReadOptions {
  // The element of one row; empty: the one the schema declares, else the first element whose children
  // are all plain values.
  std::string row;
};

// Without a schema every field is text (C, as wide as its longest value, or M beyond 254 characters) and
// a missing element reads as empty text. Raises error 2034 for a text that is not well-formed XML.
ResultSet xmlToCursor(std::string_view xml, const XmlReadOptions& options = {});

// Base64 of any bytes, and back (characters outside the alphabet, padding and line breaks are passed over).
std::string base64(std::string_view bytes);
std::string unbase64(std::string_view text);

}  // namespace rt
