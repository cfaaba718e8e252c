#pragma once
// The start-up import: an exchange file imported without the request manager window, for a command
// row whose action is "IMPORT". It reads and merges the file as the importer does (rqstimp.h), with its
// checks, rights and undo, into the report set's
// request and data-item files (pf_rqstfl, pf_ditemfl), and takes either one named request of the file or
// all of them, asking the same overwrite question for each one that exists already. The site's
// configuration program hears "BEFORE XML IMPORT" and "AFTER XML IMPORT SUCCESS".

#include <memory>
#include <string>

#include "exchange/rqstimp.h"

namespace exchange {

// Imports `file`; `request` names the one request to take, blank for every request of the file. True
// when the file was loaded and merged. Every failure is told through the host (a headless run writes it
// to its log): a file that does not load, a request name the file does not hold (nothing of the file is
// taken), a merge the checks or the rights refuse. "AFTER XML IMPORT SUCCESS" is heard only when at
// least one request was merged.
bool vximpprep(const std::string& file, const std::string& request);

// Opens the request and data-item tables again as rqstcur and itemscur and creates the chosen-request
// table rqstin; false after its message.
bool fn_prepimpfiles(const std::string& requestTable, const std::string& dataItemTable);

// Loads the file into the working tables with the importer's reading; the document in `doc`. False when
// the file is missing or is refused, with the reason in `reason` when given.
bool fn_impXML(const std::string& file, std::shared_ptr<XmlDocument>& doc, std::string* reason = nullptr);

// Merges the requests listed in rqstin; those answered No leave it.
MergeOutcome vximprqst(const XmlDocument& doc);

}  // namespace exchange
