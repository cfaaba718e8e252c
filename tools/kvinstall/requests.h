#pragma once
// The sample requests of the installation. They are data: data/sample's folders.csv (the request
// folders), requests.csv (one request a row: its name, folder, type, description, output and notes) and
// request_lines.csv (its columns, filter lines, sorts, groups, group and grand-total calculations and
// the cross-tab cell calculation, in order). Each request is built and saved through the request object
// on the installation's own report set, as a user's request is, so it loads, verifies and runs the same.

#include <filesystem>
#include <string>
#include <vector>

#include "systables/install/tabledata.h"

namespace kvinstall {

// Adds the folders and requests to the installation in `root`, whose tables are written already. The
// problems found (a source line that names an unknown request, kind, item or group; a request that the
// request object refuses, with its reason); empty when every one was saved.
std::vector<std::string> buildRequests(const std::filesystem::path& root, const std::filesystem::path& sampleDir);

// Replaces the rows of an installation table by those its file holds now, so that the manifest describes
// the tables as they were left.
void readRows(const std::filesystem::path& root, systables::install::TableData& t);

}  // namespace kvinstall
