/*
 * Treats a spreadsheet file as a ZIP archive of named parts and builds document packages of the
 * same kind. For an existing package, changed parts collect in a map that lookups consult before
 * the archive, so a caller sees its own changes; commit hands them to libzip and closes the
 * archive. Reads and writes therefore belong before commit. Sheets are found by following
 * relationship ids from the workbook part, with targets folded into archive names. The
 * OpenDocument writer makes its archive in one call and shares only the escaping with the rest.
 */
#include "platform/xlsxpackage.h"

#include <zip.h>

#include <pugixml.hpp>

#include <cstdio>
#include <deque>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/value/date.h"

namespace plat {

namespace {

// Never returns, so callers go on after a check as if it had passed. The text reads "path:
// reason".
[[noreturn]] void failed(const std::string& path, const std::string& why) {
  throw rt::Error::withMessage(rt::err::AccessDenied, path + ": " + why);
}

std::string_view lastSegment(std::string_view uri) {
  size_t slash = uri.rfind('/');
  return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

std::string folderOf(std::string_view part) {
  size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

}  // namespace

// Keeps a stack of segments: "xl/worksheets" with "../drawings/drawing1.xml" pushes xl and
// worksheets, pops worksheets, and gives "xl/drawings/drawing1.xml".
std::string resolvePartName(std::string_view sourceFolder, std::string_view target) {
  std::vector<std::string> segments;
  auto push = [&](std::string_view path) {
    size_t from = 0;
    while (from <= path.size()) {
      size_t slash = path.find('/', from);
      std::string_view seg = path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
      if (seg == "..") {
        // A ".." at the root is ignored, so a name cannot climb out of the package.
        if (!segments.empty()) segments.pop_back();
      } else if (!seg.empty() && seg != ".") {
        segments.emplace_back(seg);
      }
      if (slash == std::string_view::npos) break;
      from = slash + 1;
    }
  };
  // The empty test must come first, because front() needs a character. An empty target yields the
  // source folder itself.
  if (target.empty() || target.front() != '/') push(sourceFolder);
  push(target);
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

// Every type other than Date is read as milliseconds; fractions of a second are not written.
std::string isoDateText(const rt::Value& v) {
  char buf[32];
  if (v.type() == rt::Type::Date) {
    rt::Ymd d = rt::ymdFromJulian(v.julianDay());
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
  }
  const int64_t ms = v.millis();
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(ms));
  int64_t secs = (ms / 1000) % 86400;
  // The remainder of a negative number is negative in C++: -1000 ms gives -1, which becomes 86399,
  // or 23:59:59.
  if (secs < 0) secs += 86400;
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return buf;
}

std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Tabs and line breaks become character references because an XML parser turns literal ones
      // in attribute values into spaces.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is
        // signed, and would be dropped.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

struct XlsxPackage::Impl {
  std::string path;
  zip_t* zip = nullptr;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, std::string, std::less<>> pending;  // parts written, by name
  // A deque keeps its elements in place as it grows; libzip holds pointers into these strings
  // until the archive closes.
  std::deque<std::string> buffers;                           // the bytes libzip reads at commit
};

XlsxPackage::XlsxPackage(std::string path) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  int error = 0;
  // With no flags libzip opens only an existing archive and does not create one.
  impl_->zip = zip_open(impl_->path.c_str(), 0, &error);
  if (!impl_->zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    // The text is copied before zip_error_fini frees the storage it may point to.
    std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    failed(impl_->path, why);
  }
}

XlsxPackage::~XlsxPackage() {
  // Discarding drops uncommitted changes; after a successful commit the handle is null and nothing
  // is left to do.
  if (impl_->zip) zip_discard(impl_->zip);
}

bool XlsxPackage::has(std::string_view part) const {
  if (impl_->pending.count(part)) return true;
  return zip_name_locate(impl_->zip, std::string(part).c_str(), 0) >= 0;
}

std::string XlsxPackage::read(std::string_view part) const {
  if (auto it = impl_->pending.find(part); it != impl_->pending.end()) return it->second;
  const std::string name(part);
  zip_int64_t index = zip_name_locate(impl_->zip, name.c_str(), 0);
  if (index < 0) failed(impl_->path, "the part " + name + " is missing");
  zip_stat_t st;
  zip_stat_init(&st);
  // The size sets the length of the buffer, so an entry whose size libzip does not know is
  // refused.
  if (zip_stat_index(impl_->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    failed(impl_->path, "the part " + name + " cannot be read");
  zip_file_t* f = zip_fopen_index(impl_->zip, static_cast<zip_uint64_t>(index), 0);
  if (!f) failed(impl_->path, "the part " + name + " cannot be read");
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
  // The entry is closed before the count is checked, so a short read does not leak it when the
  // error is thrown.
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) failed(impl_->path, "the part " + name + " cannot be read");
  return bytes;
}

void XlsxPackage::write(std::string_view part, std::string bytes) { impl_->pending[std::string(part)] = std::move(bytes); }

void XlsxPackage::commit() {
  for (auto& [name, bytes] : impl_->pending) {
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    // The final 0 leaves ownership of the bytes with the buffers, so libzip does not free them.
    zip_source_t* src = zip_source_buffer(impl_->zip, kept.data(), kept.size(), 0);
    if (!src) failed(impl_->path, zip_strerror(impl_->zip));
    zip_int64_t index = zip_name_locate(impl_->zip, name.c_str(), 0);
    if (index >= 0) {
      if (zip_file_replace(impl_->zip, static_cast<zip_uint64_t>(index), src, 0) != 0) {
        // libzip takes over the source only when the call succeeds; after a failure it must be
        // freed here.
        zip_source_free(src);
        failed(impl_->path, zip_strerror(impl_->zip));
      }
    } else {
      index = zip_file_add(impl_->zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(src);
        failed(impl_->path, zip_strerror(impl_->zip));
      }
    }
    zip_set_file_compression(impl_->zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(impl_->zip) != 0) failed(impl_->path, zip_strerror(impl_->zip));  // the package is then discarded
  impl_->zip = nullptr;
  impl_->pending.clear();
  // The buffers may go only now, since zip_close is what reads them.
  impl_->buffers.clear();
}

// An empty source gives "_rels/.rels", the relationships of the package itself.
std::string XlsxPackage::relationshipsPart(std::string_view source) {
  std::string folder = folderOf(source);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + std::string(lastSegment(source)) + ".rels";
}

std::vector<XlsxPackage::Relationship> XlsxPackage::relationships(std::string_view source) const {
  std::vector<Relationship> out;
  std::string rels = relationshipsPart(source);
  // A part without a relationship part simply has no relationships, which is no error.
  if (!has(rels)) return out;
  std::string bytes = read(rels);
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) failed(impl_->path, "the part " + rels + " is not XML");
  std::string folder = folderOf(source);
  for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
    // An external target is an address outside the package, so it must not be resolved as a part
    // name.
    if (std::string_view(r.attribute("TargetMode").as_string()) == "External") continue;
    out.push_back({r.attribute("Id").as_string(), std::string(lastSegment(r.attribute("Type").as_string())),
                   resolvePartName(folder, r.attribute("Target").as_string())});
  }
  return out;
}

// The name must match exactly, including case. An unknown sheet gives nothing, but a missing
// workbook part throws.
std::optional<std::string> XlsxPackage::sheetPart(std::string_view sheetName) const {
  std::string bytes = read("xl/workbook.xml");
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) failed(impl_->path, "the workbook part is not XML");
  std::string id;
  for (pugi::xml_node s : doc.child("workbook").child("sheets").children("sheet"))
    if (sheetName == s.attribute("name").as_string()) id = s.attribute("r:id").as_string();
  if (id.empty()) return std::nullopt;
  for (const Relationship& r : relationships("xl/workbook.xml"))
    if (r.id == id) return r.target;
  return std::nullopt;
}

void writeOdfPackage(const std::string& path, std::string_view mimetype,
                     const std::vector<std::pair<std::string, std::string>>& parts) {
  rt::BesideFile file(path);
  int error = 0;
  zip_t* zip = zip_open(file.path().c_str(), ZIP_TRUNCATE, &error);
  if (!zip) throw rt::Error::withMessage(rt::err::InvalidPath, path + ": the package cannot be made");
  std::string manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                         "manifest:version=\"1.2\">"
                         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"" +
                         xmlEscape(mimetype) + "\"/>";
  for (const auto& [name, bytes] : parts)
    manifest += "<manifest:file-entry manifest:full-path=\"" + xmlEscape(name) + "\" manifest:media-type=\"text/xml\"/>";
  manifest += "</manifest:manifest>";
  // The entries only view their bytes, so the manifest must be complete before it is added and
  // must outlive zip_close.
  std::vector<std::pair<std::string, std::string_view>> entries{{"mimetype", mimetype}};
  for (const auto& [name, bytes] : parts) entries.emplace_back(name, bytes);
  entries.emplace_back("META-INF/manifest.xml", manifest);
  bool ok = true;
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      ok = false;
      break;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // After a failed entry the close is skipped, so no partial archive is written. The reason is
  // copied before the discard frees the handle.
  if (!ok || zip_close(zip) != 0) {
    std::string why = zip_strerror(zip);
    zip_discard(zip);
    throw rt::Error::withMessage(rt::err::InvalidPath, path + ": " + why);
  }
  // Reached only after a successful close, so a failure never puts an incomplete package in place
  // of the target.
  file.commit();
}

}  // namespace plat
