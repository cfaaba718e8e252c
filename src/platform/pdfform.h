#pragma once
// PDF forms (qpdf): open a form, list its fields by name and by position, set text, check-box and choice
// values and the text and background colours of fields, and save the filled form. A file that is not a
// readable PDF, a PDF without form fields, an unknown field or a value a field cannot take is a clear
// error; saving writes a new file beside the target and renames it, so a failed save leaves the target
// as it was.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class PdfFormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PdfFieldKind { Text, CheckBox, Radio, Choice, PushButton, Signature, Other };

struct PdfField {
  int position = 0;  // from 1, in the order in which the form lists its fields
  std::string name;  // the full name ("address.street")
  PdfFieldKind kind = PdfFieldKind::Other;
  std::string value;                 // as text; a check box "Yes"-like when ticked, "Off" when not
  std::vector<std::string> choices;  // the options of a choice field, the states of radio buttons
};

class PdfForm {
 public:
  // Opens a form; the password may be empty (a file without one, or with an empty user password).
  // Throws PdfFormError.
  explicit PdfForm(const std::filesystem::path& file, const std::string& password = "");
  ~PdfForm();
  PdfForm(PdfForm&&) noexcept;
  PdfForm& operator=(PdfForm&&) noexcept;

  const std::vector<PdfField>& fields() const;
  int fieldCount() const;
  // The name of the field at a position (from 1); empty beyond the last.
  std::string fieldTitle(int position) const;

  // Sets a field's value. A check box takes "Yes", "On", "True", "T", ".T.", "Y", "1" or its own on-state
  // name to be ticked, and "Off", "No", "False", "F", ".F.", "N", "0" or nothing to be cleared; a radio
  // button or a choice takes one of its choices (an editable combo box any text). Throws PdfFormError.
  void setValue(std::string_view name, std::string_view value);
  void setValue(int position, std::string_view value);
  // Colours as red, green and blue from 0 to 1. Throws PdfFormError.
  void setBackgroundColor(int position, double r, double g, double b);
  void setTextColor(int position, double r, double g, double b);

  // Writes the form to a file (the one it came from too). Throws PdfFormError.
  void save(const std::filesystem::path& file);

 private:
  struct Impl;
  int positionOf(std::string_view name) const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
