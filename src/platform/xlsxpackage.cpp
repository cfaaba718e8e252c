#include "platform/xlsxpackage.h"

#include <zip.h>

#include <pugixml.hpp>

#include <deque>

#include "runtime/error.h"

namespace plat {

namespace {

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

std::string resolvePartName(std::string_view sourceFolder, std::string_view target) {
  std::vector<std::string> segments;
  auto push = [&](std::string_view path) {
    size_t from = 0;
    while (from <= path.size()) {
      size_t slash = path.find('/', from);
      std::string_view seg = path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
      if (seg == "..") {
        if (!segments.empty()) segments.pop_back();
      } else if (!seg.empty() && seg != ".") {
        segments.emplace_back(seg);
      }
      if (slash == std::string_view::npos) break;
      from = slash + 1;
    }
  };
  if (target.empty() || target.front() != '/') push(sourceFolder);
  push(target);
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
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
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

struct XlsxPackage::Impl {
  std::string path;
  zip_t* zip = nullptr;
  std::map<std::string, std::string, std::less<>> pending;  // parts written, by name
  std::deque<std::string> buffers;                           // the bytes libzip reads at commit
};

XlsxPackage::XlsxPackage(std::string path) : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  int error = 0;
  impl_->zip = zip_open(impl_->path.c_str(), 0, &error);
  if (!impl_->zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    failed(impl_->path, why);
  }
}

XlsxPackage::~XlsxPackage() {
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
  if (zip_stat_index(impl_->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    failed(impl_->path, "the part " + name + " cannot be read");
  zip_file_t* f = zip_fopen_index(impl_->zip, static_cast<zip_uint64_t>(index), 0);
  if (!f) failed(impl_->path, "the part " + name + " cannot be read");
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) failed(impl_->path, "the part " + name + " cannot be read");
  return bytes;
}

void XlsxPackage::write(std::string_view part, std::string bytes) { impl_->pending[std::string(part)] = std::move(bytes); }

void XlsxPackage::commit() {
  for (auto& [name, bytes] : impl_->pending) {
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    zip_source_t* src = zip_source_buffer(impl_->zip, kept.data(), kept.size(), 0);
    if (!src) failed(impl_->path, zip_strerror(impl_->zip));
    zip_int64_t index = zip_name_locate(impl_->zip, name.c_str(), 0);
    if (index >= 0) {
      if (zip_file_replace(impl_->zip, static_cast<zip_uint64_t>(index), src, 0) != 0) {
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
  impl_->buffers.clear();
}

std::string XlsxPackage::relationshipsPart(std::string_view source) {
  std::string folder = folderOf(source);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + std::string(lastSegment(source)) + ".rels";
}

std::vector<XlsxPackage::Relationship> XlsxPackage::relationships(std::string_view source) const {
  std::vector<Relationship> out;
  std::string rels = relationshipsPart(source);
  if (!has(rels)) return out;
  std::string bytes = read(rels);
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) failed(impl_->path, "the part " + rels + " is not XML");
  std::string folder = folderOf(source);
  for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
    if (std::string_view(r.attribute("TargetMode").as_string()) == "External") continue;
    out.push_back({r.attribute("Id").as_string(), std::string(lastSegment(r.attribute("Type").as_string())),
                   resolvePartName(folder, r.attribute("Target").as_string())});
  }
  return out;
}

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

}  // namespace plat
