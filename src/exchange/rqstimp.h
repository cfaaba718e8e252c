#pragma once
// Reading a request exchange file (.VXX) and merging it into the current report set.
//
// The file's records go first into working tables: the import list RQSTOUT (one row per request, in the
// request table's layout), rqstoutitems (one row per data item), the cursor includeditems (the request
// each data item was recorded with) and VXJNTEMP (the relationship rows). The caller shows the import
// list, then the merge asks about every request that exists already, creates the folders the requests
// name, replaces their data items, writes their layouts into the layout folder and, when the file has
// relationship rows, replaces the relationship table with them.
//
// What comes from the file is data only: a column name from the file is compared with the target
// table's column names and never evaluated; a value goes only into a column of that name; a layout file
// name is written only when it is a plain file name (no folder part, no drive, no "..").  A load is whole
// or refused: a file that does not parse, a value that does not fit its column, or a row that fails the
// checks of rqstimpcheck.h leaves no working table and gives the reason. The working tables lie in a
// private folder of the load (mode 0700), removed with them at the next load and when the importer ends.
//
// cImpRqst is the run-time object of the request manager window (class library "vxrqstimp"); the
// start-up import (impprep.h) reads and merges with the same code.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "exchange/recordsplit.h"
#include "model/object.h"

namespace rt {
class WorkArea;
}

namespace exchange {

// The parsed exchange file, held as the run-time object oXML.
class XmlDocument : public model::DynamicObject, public std::enable_shared_from_this<XmlDocument> {
 public:
  std::string className() const override { return "xmldocument"; }
  pugi::xml_document doc;
  // A file of the older form (declaration "UTF-16" over bytes of the code page): its recorded request
  // names are the first 8 characters, and its dates are in the date format in force.
  bool olderForm = false;
  // The file is read a record at a time and `doc` keeps its root element alone: the merge reads each
  // layout (FRX element) of the file again at its place, when the file is still the one loaded.
  std::string file, stamp;
  FileEncoding encoding;
  std::vector<RecordSpan> layouts;
  bool getProperty(std::string_view name, rt::Value& out) const override;
};

// One element of a parsed document, for GetNodeValue called by name.
class XmlElement : public model::DynamicObject {
 public:
  XmlElement(std::shared_ptr<const XmlDocument> owner, pugi::xml_node node)
      : owner_(std::move(owner)), node_(node) {}
  std::string className() const override { return "xmlelement"; }
  pugi::xml_node node() const { return node_; }

 private:
  std::shared_ptr<const XmlDocument> owner_;  // keeps the nodes alive
  pugi::xml_node node_;
};

// The text of the child element `name` (else the upper-cased name) of `element`, or of that child's
// row-th child element (row from 1; 0 the child itself); empty text when there is none.
std::string GetNodeValue(pugi::xml_node element, std::string_view name, int row = 0);

// An element's value: its text and CDATA content; a value of blanks only is empty.
std::string nodeText(pugi::xml_node node);

// Turns the five entity references of strtoxml back into their characters.
std::string xmltostr(std::string_view text);

// The saved value group of one of the six group columns (rq_fldvars ... rq_grpvars), rebuilt from the
// FIELD's fldvalue element for a request of type `requestType`.
std::string rebuildGroup(std::string_view column, pugi::xml_node fldvalue, std::string_view requestType);

// The outcome of loading a file.
struct LoadOutcome {
  bool loaded = false;
  std::string message;  // the reason, a phrase in lower case
  int requests = 0, joins = 0, dataItems = 0;
};

// Loads an exchange file into the working tables and `doc`: the one reading of both importers.
LoadOutcome loadExchangeFile(const std::string& file, XmlDocument& doc);

// Closes the working tables of a load (RQSTOUT, rqstoutitems, includeditems, VXJNTEMP) and deletes the
// files behind them.
void closeWorkingTables();

// The "Overwrite Warning" question (overwrite.h), replaceable for a caller that answers otherwise.
int askOverwrite(const std::string& warning);

// Merges the loaded file. `chosen`: the upper-cased names of the requests to take (the start-up import);
// none: every row of the import list.
//
// The file locks of the request and data-item tables are had first, before a request is looked for, and
// kept to the end. Before anything changes: the user needs the import right (AllowImport) or full access, and replacing
// data items of the dictionary or its relationships needs full access (or no logons); every data item
// the requests left after the overwrite question name is in the dictionary after the import; every new
// folder name is one the folder object takes; the layouts are made ready; the relationship table's file
// lock is had. Then new rows are appended before the rows they replace are
// marked deleted, and layouts are written beside their targets and renamed; any error undoes it all.
// Imported rows belong to the importing user (pf_user) unless the user has full access, and keep their
// hook code only for a user with full access in a set that allows custom processing (pf_execute).
struct MergeOptions {
  std::set<std::string>* chosen = nullptr;  // names answered No are taken out
  bool keepTargets = false;  // rqstcur and itemscur stay open afterwards
};
struct MergeOutcome {
  bool merged = false;
  std::string reason;                      // why nothing was merged, a phrase in lower case
  std::set<std::string> imported;          // the names imported, upper-cased and trimmed
  std::vector<std::string> hooksLeftOut;   // the requests whose hook code was not taken
  std::vector<std::string> notImported;    // "NAME (why)" for each request of the file left out
  std::vector<std::string> replaced;       // what the merge replaced: "request X", "data item Y", ...
  int dataItems = 0;                       // the data items taken from the file
  bool relationships = false;              // the relationship table was replaced by the file's
  // Whether anything of the file went into the report set.
  bool anything() const { return !imported.empty() || dataItems > 0 || relationships; }
};
// What a merge did, for the user and the log: what was imported, what it replaced and what was left out.
std::string mergeSummary(const MergeOutcome& outcome);
MergeOutcome mergeLoaded(const XmlDocument& doc, MergeOptions options = {});

// Shared by the readers: closes the alias when it is open; the run's application object (the main
// window's oVX, else the start-up's loVX), or nullptr; every occurrence of `from` replaced.
void closeAlias(std::string_view alias);
// The rows of an area that are not deleted.
int liveRows(rt::WorkArea& area);
rt::ObjectRef applicationObject();
std::string replaceAll(std::string s, std::string_view from, std::string_view to);

// Whether a layout name from a file may be written under the layout folder: a plain file name.
bool safeLayoutName(std::string_view name);

class cImpRqst : public model::DynamicObject {
 public:
  cImpRqst();
  ~cImpRqst() override;
  std::string className() const override { return "cImpRqst"; }

  bool ImpFile(const std::string& file);
  // True only when the file was merged; otherwise cMsg holds the reason and nothing changed.
  bool Import();
  // Keeps a copy of the imported file in the "Imported" folder and, with lRemove, erases the file once the
  // copy is there; nothing is erased after an Import that did not answer true. Empties the import list.
  void LogImport();

  std::string cImportFile, cMsg;
  std::shared_ptr<XmlDocument> oXML;
  double nReqs = 0, nJoins = 0, nDataItems = 0;
  bool lRemove = false;
  bool merged = false;  // the last Import answered true

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

}  // namespace exchange
