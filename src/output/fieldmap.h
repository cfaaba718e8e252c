#pragma once
// The field map of the form-fill requests: which result field fills which field of which form file. All
// forms share one file, PDFFIELDS.XML in the working folder; the form-fill tab writes it and the form
// fillers read it after a run, both through this codec, so the file has one reader and one writer.
//
// The file is a root element (whose name readers do not interpret) holding one `pdffields` element per
// row, each with exactly `filename`, `nfield`, `cpdffield` and `coutputfield` in that order, text without
// trailing blanks and an empty value as an empty element. Readers take rows and columns by element name
// and pass over white space. The declaration says UTF-8; a map declared in a single-byte code page that
// the run time knows ("windows-1252", "cp850", ...) is converted before it is read.
//
// Several users who work from one folder share the file: a save takes a lock on a companion lock file,
// reads the file again, replaces only the rows of its own form, and writes the whole file beside the old
// one before renaming it over it, so two savers keep each other's forms and a reader never sees half a
// file. Qt-free.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace output {

inline constexpr const char* kFieldMapFile = "PDFFIELDS.XML";

struct FieldMapRow {
  std::string filename;      // the form file's name with its extension, without folder
  int nfield = 0;            // the field's position in the form, from 1
  std::string cpdffield;     // the field's name: a PDF field title or an HTML input's id
  std::string coutputfield;  // the result field that fills it; empty while it is not filled
  bool operator==(const FieldMapRow&) const = default;
};

class FieldMap {
 public:
  FieldMap() = default;
  explicit FieldMap(std::vector<FieldMapRow> rows) : rows_(std::move(rows)) {}

  const std::vector<FieldMapRow>& rows() const { return rows_; }
  std::vector<FieldMapRow>& rows() { return rows_; }

  // The rows of one form file (its name compared in any case), in field order.
  std::vector<FieldMapRow> rowsOf(std::string_view form) const;
  // Replaces the rows of one form file by `rows`, which go where the form's first row stood (at the end
  // for a form the map did not have).
  void replaceForm(std::string_view form, const std::vector<FieldMapRow>& rows);

  // The map as the file's text: indented, or on one line.
  std::string toXml(bool indented) const;
  // A map from the file's text. Error 2034 for a text that is not a field map.
  static FieldMap parse(std::string_view xml);
  // The map in a file; an empty map when the file does not exist. Error 2034, naming the file, for a
  // damaged one.
  static FieldMap read(const std::filesystem::path& file);

  // Writes the rows of one form into the shared file, keeping every other form's rows as the file holds
  // them now; the map as written. Error 2034 when the file is damaged (it is then left as it is), 1705
  // when it cannot be written.
  static FieldMap saveForm(const std::filesystem::path& file, std::string_view form,
                           const std::vector<FieldMapRow>& rows, bool indented);
  // The same with the form's rows made from those the file holds now, under the file's lock. With
  // `replaceDamaged` a damaged file counts as an empty map and is replaced.
  using FormRows = std::function<std::vector<FieldMapRow>(const std::vector<FieldMapRow>& inFile)>;
  static FieldMap mergeForm(const std::filesystem::path& file, std::string_view form, const FormRows& rows,
                            bool indented, bool replaceDamaged = false);

 private:
  std::vector<FieldMapRow> rows_;
};

// Whether two form file names name one form: the fillers find a form's rows in any letter case.
bool sameForm(std::string_view a, std::string_view b);

}  // namespace output
