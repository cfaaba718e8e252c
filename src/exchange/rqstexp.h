#pragma once
// cRqstExport: the request exporter. It keeps the export list RQSTOUT (the requests chosen for the next
// export, a table of its own in a folder private to the process, removed with it) and writes the listed requests into a request
// exchange file (exchangefile.h) with the data items they use, their custom layouts, the relationship
// table and their folder names.
//
// A run-time object of the class library "vxrqstexp", reached by name: properties cExpFile,
// IncludeDataitems, IncludeLayouts, IncludeJoins and IncludeFolder; methods AddRequest, RemRequest,
// RunExport, VarsToXML and Destroy. An error of AddRequest or RunExport called by name goes to the
// program's error handler.
//
// What it reads: the request table open as Rpt_Rqst; the data-item table open as Rpt_Ditem (when data
// items are included); the relationship table named by pf_joinfl, through a second handle of its own; the
// layout folder pf_frxdir; the folder names of the application object's Groups; the settings
// pg_exportencoding, lb_xtab, pf_outdir, lg_outdir and lg_ovrpath.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "runtime/names/names.h"

namespace exchange {

class cRqstExport : public model::DynamicObject {
 public:
  cRqstExport();  // Init: makes the export list
  ~cRqstExport() override;
  std::string className() const override { return "cRqstExport"; }

  // The path of the file to write; emptied after each completed export.
  std::string cExpFile;
  bool IncludeDataitems = true;
  bool IncludeLayouts = true;
  bool IncludeJoins = true;
  bool IncludeFolder = true;

  // Creates and opens a new, empty export list under the alias RQSTOUT.
  void Init();
  // Closes the table under the alias RQSTOUT when one is open.
  void Destroy();
  // Adds a request of Rpt_Rqst to the list once (names compared without case and trailing blanks), with
  // the export mark `exportMark` ("NEW" when empty). A list that is not the exporter's own (the importer's
  // table under RQSTOUT) is replaced by a new one first. Errors (rt::Error 1098): "Request File Not Open",
  // "Request " + name + " not found".
  void AddRequest(const std::string& name, const std::string& exportMark = {});
  // Deletes the list row of that request; an empty name does nothing.
  void RemRequest(const std::string& name);
  // Writes the exchange file (asking for a path when cExpFile is empty) beside the target and renames it
  // over it, then empties the list and cExpFile and answers true. With no listed request, an encoding that
  // is not known or cannot hold a character, or a file that cannot be written, it says why, writes
  // nothing, keeps the list and cExpFile and answers false. Data items and layouts left out are named in
  // one "Warning" after the file is written.
  bool RunExport();

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

  // The file of the export list.
  const std::string& listFile() const noexcept { return listFile_; }

 private:
  std::string listFile_;
  std::string folder_;  // the private folder of the list
  std::shared_ptr<bool> alive_;  // false once the run that made the list has ended
};

// One list member of a request's column group: the member name in upper case four tabs deep, one line per
// entry with `itemTag` around the entry's value five tabs deep, and the closing line, each ending in CR LF.
// `entries` entries are written (3 for a cross-tab request, the column count otherwise); an entry is
// converted by its type (a number as a whole number, a logical as "1" or empty text, a date as date text,
// text unchanged), and one that the list lacks is empty.
std::string VarsToXML(std::string_view member, const rt::Variable* list, std::string_view itemTag, size_t entries);

}  // namespace exchange
