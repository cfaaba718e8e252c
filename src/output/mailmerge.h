#pragma once
// Files for word processors made from the selected result, and the HTML page made from a character
// report's text file. The merge writers write the first `fieldCount` fields of every visible record of
// the selected cursor, top to bottom in its order, and replace the file (written beside it and renamed,
// so a failure leaves an existing file whole). A value is written by its field's type: text and memo as
// each writer says, logical as True or False, numbers, currency, dates and date-times in their display
// form (an empty date as nothing), anything else (general fields) as nothing. Qt-free.

#include <string>

namespace output {

// Word's merge data file: the upper-case field names separated by commas, then one line per record;
// texts have their double quotes turned into apostrophes, are trimmed and go in double quotes. Every
// line ends with CR LF.
void vxmrgdoc(const std::string& file, int fieldCount);

// The generic merge file: no header; a trimmed text goes bare unless it needs quotes: in apostrophes when
// it holds a double quote, in double quotes when it holds an apostrophe or a comma, and in double quotes
// with the inner ones doubled when it holds both quote characters or a line break. CR LF after each line.
void vxmrggrc(const std::string& file, int fieldCount);

// The WordPerfect 5.x secondary merge file: the site's WordPerfect header (vxtempla "WP5" "COPY",
// pg_wpheadr), the field-name list and the records between WordPerfect merge codes. False, writing
// nothing, when the header is missing.
bool vxmrgwp5(const std::string& file, int fieldCount);

// Turns a character report's text file into HTML in place: the text escaped, the tags of pg_webcodes (and
// their end tags) kept as they are, form feeds as CR LF, and label output (out_type beginning with the
// labels word) wrapped in HTML, BODY and PRE. The tags are found in the same single pass that escapes
// the text, so report text that looks like an internal marker stays text. Nothing when the file does
// not exist.
void vxwebxlt(const std::string& file);

// Runs the program pg_webpost names (by default VXWEBXLT) on a text file. It must be a procedure
// registered with the run time; any other name is refused with a message and nothing is run.
void webpost(const std::string& file);

}  // namespace output
