#pragma once
// The start-up import: an exchange file imported without the request manager window, for a command
// row whose action is "IMPORT". It reads the file as the importer does (rqstimp.h), into the report set's
// request and data-item files (pf_rqstfl, pf_ditemfl), and takes either one named request of the file or
// all of them, asking the same overwrite question for each one that exists already. The site's
// configuration program hears "BEFORE XML IMPORT" and "AFTER XML IMPORT SUCCESS".

#include <memory>
#include <string>

#include "exchange/rqstimp.h"

namespace exchange {

// Imports `file`; `request` names the one request to take, blank for every request of the file. True
// when the file was loaded and merged.
bool vximpprep(const std::string& file, const std::string& request);

// Opens the request and data-item tables again as rqstcur and itemscur and creates the chosen-request
// table rqstin; false after its message.
bool fn_prepimpfiles(const std::string& requestTable, const std::string& dataItemTable);

// Loads the file into the working tables; the document in `doc`. False without a message when the file
// is missing or does not parse.
bool fn_impXML(const std::string& file, std::shared_ptr<XmlDocument>& doc);

// Merges the requests listed in rqstin.
void vximprqst(const XmlDocument& doc);

}  // namespace exchange
