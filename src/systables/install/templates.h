#pragma once
// The layout templates an installation ships: text sources in data/templates/ (one file per template,
// listing its records), written as layout files into the layout folder and stored in VXSYSOBJ, from
// which a missing template is restored.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reports/layout.h"

namespace systables::install {

// Reads a template's text source: records opened by a line "record", then "column = value" lines for the
// columns (any case) that differ from a new rpt::LayoutRecord; "\r", "\n" and "\\" in values; "#" starts a
// comment line or ends a "record" line. Throws std::runtime_error naming the file and line of a bad line.
rpt::Layout readTemplateSource(std::string_view text, const std::string& source, rpt::Layout::Kind kind);

// One shipped template.
struct TemplateFile {
  std::string file;       // in the installation, e.g. "REPORTS/VXRPTHD3.FRX"
  rpt::Layout layout;
  std::string objClass;   // its VXSYSOBJ rows' class ("REPORT TEMPLATE"), empty when it is not stored
  std::string objKey;     // the version key in front of the rows' types ("3.X-")
  std::string objDesc;
};

// The templates listed in data/templates/templates.csv, placed in the layout folder `folder` ("REPORTS/").
std::vector<TemplateFile> readTemplates(const std::filesystem::path& templatesDir, const std::string& folder);

// The type of a template's VXSYSOBJ row: the key and the layout file's extension ("3.X-FRX"), or with
// `memo` its memo file's ("3.X-FRT").
std::string templateObjType(const TemplateFile& t, bool memo);

}  // namespace systables::install
