#pragma once
// plat::XlsxPackage: the parts of a written XLSX file (a ZIP package of XML parts tied together by
// relationship parts), read and changed in place after the file writer has closed it. Parts that are not
// replaced keep their bytes exactly: the package is rewritten from the original entries.
//
// Used by plat::Workbook for what the file writer cannot write itself (3-D charts, a two-run chart title,
// pivot tables); nothing else needs it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace plat {

class XlsxPackage {
 public:
  // Opens the package file. Error 1705 with the reason when it is not a readable package.
  explicit XlsxPackage(std::string path);
  ~XlsxPackage();  // without commit() the file stays as it was
  XlsxPackage(const XlsxPackage&) = delete;
  XlsxPackage& operator=(const XlsxPackage&) = delete;

  bool has(std::string_view part) const;
  // The bytes of a part ("xl/workbook.xml"; no leading slash). Error 1705 when it is missing or unreadable.
  std::string read(std::string_view part) const;
  // Replaces a part or adds a new one; kept until commit().
  void write(std::string_view part, std::string bytes);
  // Writes the changed package over the file. Error 1705 with the reason when that fails.
  void commit();

  // The part a relationship of `source` points to: the target resolved against the source's folder.
  // Relationship types are given by their last segment ("drawing", "chart", "worksheet").
  struct Relationship {
    std::string id, type, target;  // target: the resolved part name
  };
  std::vector<Relationship> relationships(std::string_view source) const;
  // The relationship part of a part ("xl/_rels/workbook.xml.rels" for "xl/workbook.xml").
  static std::string relationshipsPart(std::string_view source);
  // The part of a sheet of the workbook by its name (worksheet or chart sheet), if there is one.
  std::optional<std::string> sheetPart(std::string_view sheetName) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes an OpenDocument package: the "mimetype" entry first and stored uncompressed, as the format asks,
// then `parts` (name, bytes) compressed, and a META-INF/manifest.xml that lists them; written beside `path`
// and renamed into place. Error 202 when the file cannot be written.
void writeOdfPackage(const std::string& path, std::string_view mimetype,
                     const std::vector<std::pair<std::string, std::string>>& parts);

// A part name resolved from a relationship target: relative to `sourceFolder` ("xl/drawings"), or from
// the package root when the target starts with "/"; "." and ".." segments are folded.
std::string resolvePartName(std::string_view sourceFolder, std::string_view target);

// A date or date-time value in the ISO form of the package formats: "2024-03-01" for a date,
// "2024-03-01T09:30:15" for a date-time.
std::string isoDateText(const rt::Value& v);

// Text escaped for XML content and attribute values; characters XML cannot hold are dropped.
std::string xmlEscape(std::string_view text);

}  // namespace plat
