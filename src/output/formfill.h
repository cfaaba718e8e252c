#pragma once
// Form filling: a form-fill request fills an HTML page with input fields (chtmlform) or a PDF form
// (cpdfform, through plat::PdfForm) once per record of the selected result, through the installation's
// field map "PDFFIELDS.XML", and writes one filled copy per record into the output folder pf_outdir.
//
// Output names come from the request's custom content "FileNamePart1" to "FileNamePart5": "RequestName",
// "None", a result field's name (looked up, not run) or a pure expression; each part is one file-name
// component, and the joined path stays inside pf_outdir. A name already written in the same fill gets
// "-2", "-3" and on. What keeps a fill from writing anything (no map, no form, no map rows for the form)
// is reported. vxmergehtml and vxmergepdf, registered functions, fill for the selected request of the
// application object; the after-output code of a form-fill request calls them. Qt-free.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace output {

class cmergeform : public rt::Object {
 public:
  std::string className() const override { return "cmergeform"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
  // The file-name part of an entry for the current record, trimmed.
  std::string evaluatecontent(const rt::ObjectRef& request, std::string_view entry);

 protected:
  // One map row of the form.
  struct Link {
    int position = 0;
    std::string formField, resultField;
  };
  // The common start: the map (written as a sample when missing), the form file (vx_pdfdir first) and
  // its map rows. False, after a report, when the fill cannot write anything.
  bool start(std::string_view formFile, std::string& formPath, std::vector<Link>& links);
  // The output path of the current record: the name parts joined by "-" (else the request's OutputFile,
  // else `given`) with the extension, inside pf_outdir, made unique in this fill; empty when there is
  // none (reported).
  std::string outputPath(const rt::ObjectRef& request, std::string_view given, std::string_view extension);
  // The value of a result field of the current record as text; empty when it cannot be read.
  static std::string fieldValue(std::string_view field, bool trim);
  // Says why a fill wrote nothing (status line and message "Forms not filled").
  static void report(const std::string& why);
  int resultArea_ = 0;
  std::set<std::string> written_;
};

class chtmlform : public cmergeform {
 public:
  std::string className() const override { return "chtmlform"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
  // The input ids of a page, in page order.
  void loadfromfile(std::string_view file);
  std::string getformfieldtitle(int row) const;
  const std::vector<std::string>& aFormFields() const { return fields_; }
  int FormFieldCount() const { return static_cast<int>(fields_.size()); }
  // Fills the page once per record; the number of files written.
  int fill(std::string_view formFile, std::string_view outputFile, const rt::ObjectRef& request = nullptr);

  // The page with every input whose id is `id` given the value (for one record).
  static std::string fillInputs(const std::string& page, std::string_view id, std::string_view value);

 private:
  std::vector<std::string> fields_;
};

class cpdfform : public cmergeform {
 public:
  std::string className() const override { return "cpdfform"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
  int fill(std::string_view formFile, std::string_view outputFile, const rt::ObjectRef& request);
  // Red, green and blue of a colour number, each in three characters, joined by ", ".
  static std::string dec2rgb(double colour);
};

// The fill for the selected request of the application object.
void vxmergehtml(std::string_view formFile);
void vxmergepdf(std::string_view formFile);

}  // namespace output
