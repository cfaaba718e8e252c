#include "shell/site.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/xml/cursorxml.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A file of the folder in any letter case; nothing when there is none.
std::optional<std::string> inFolder(const std::string& folder, std::string_view name) {
  return findFile((fs::path(folder) / std::string(name)).string());
}

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string* siteValue(std::string_view field, const SiteInfo& info) {
  std::string name = lower(trimmed(field));
  if (name.rfind("m.", 0) == 0) name = trimmed(name.substr(2));
  if (name == "vx_company") return &info.company;
  if (name == "vx_contact") return &info.contact;
  if (name == "vx_supportemail") return &info.supportEmail;
  if (name == "vx_salesemail") return &info.salesEmail;
  if (name == "vx_telephone") return &info.telephone;
  return nullptr;
}

}  // namespace

std::string escapeHtml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<SiteInfo> readSiteFile(const std::string& folder) {
  auto path = inFolder(folder, kSiteFile);
  if (!path) return std::nullopt;
  SiteInfo info;
  auto text = readText(*path);
  if (!text) return info;
  try {
    rt::XmlReadOptions options;
    options.row = "cursetappenv";
    rt::ResultSet rs = rt::xmlToCursor(*text, options);
    if (rs.rows.empty()) return info;
    auto field = [&](std::string_view name) -> std::optional<std::string> {
      int i = rs.columnIndex(name);
      if (i < 0) return std::nullopt;
      const rt::Value& v = rs.rows.front()[static_cast<size_t>(i)];
      return trimmed(v.isText() ? v.asString() : std::string());
    };
    info.company = field("CompanyName").value_or("");
    info.supportEmail = field("SupportEmail").value_or("");
    info.telephone = field("TelephoneNumber").value_or("");
    info.salesEmail = field("SalesEmail").value_or(info.supportEmail);
    info.contact = field("Contact").value_or("");
  } catch (const rt::Error&) {
    // Not readable XML: the site values stay empty and the file is left for the site to mend.
  }
  return info;
}

void writeSiteFile(const std::string& folder, const SiteInfo& info) {
  rt::ResultSet rs;
  std::vector<rt::Value> row;
  for (const SiteField& f : kSiteFields) {
    rs.columns.push_back({std::string(f.name), 'C', f.width, 0, false});
    std::string v = trimmed(info.*f.value);
    if (v.size() > static_cast<size_t>(f.width)) v.resize(static_cast<size_t>(f.width));
    row.push_back(rt::Value::text(v));
  }
  rs.rows.push_back(std::move(row));
  rt::XmlWriteOptions options;
  options.root = "KelvaneData";
  options.row = "cursetappenv";
  options.schema = true;
  std::string xml = rt::cursorToXml(rs, "curSetAppEnv", options);
  std::string target = targetPath((fs::path(folder) / std::string(kSiteFile)).string());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << xml;
  if (!out.flush()) throw rt::Error(102, "Cannot create file " + target);
}

std::string mergeSupportPage(std::string_view templ, const SiteInfo& info) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = templ.find("<<", pos);
    size_t close = open == std::string_view::npos ? open : templ.find(">>", open + 2);
    if (close == std::string_view::npos) break;
    out.append(templ.substr(pos, open - pos));
    const std::string* v = siteValue(templ.substr(open + 2, close - open - 2), info);
    if (v)
      out += escapeHtml(*v);
    else
      out.append(templ.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(templ.substr(pos));
  return out;
}

bool writeSupportPage(const std::string& folder, const SiteInfo& info) {
  auto templ = inFolder(folder, "SUPPORT.TEM");
  if (!templ) return false;
  auto text = readText(*templ);
  if (!text) return false;
  const std::string into = ownFilesFolder(folder);
  if (into.empty()) return false;
  std::string target = targetPath((fs::path(into) / "support.htm").string());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << mergeSupportPage(*text, info);
  return static_cast<bool>(out.flush());
}

std::optional<std::string> supportPage(const std::string& folder) {
  if (auto page = inFolder(folder, "support.htm")) return page;
  const std::string own = ownFilesFolder(folder);
  return own.empty() || own == folder ? std::nullopt : inFolder(own, "support.htm");
}

void assignSiteValues(const SiteInfo& info) {
  rt::Names& names = rt::current().names();
  names.assign("vx_company", rt::Value::text(info.company));
  names.assign("vx_contact", rt::Value::text(info.contact));
  names.assign("vx_supportemail", rt::Value::text(info.supportEmail));
  names.assign("vx_salesemail", rt::Value::text(info.salesEmail));
  names.assign("vx_telephone", rt::Value::text(info.telephone));
}

SiteCheck checkSite(const SiteInfo& info) {
  static const struct {
    int field;
    const char* message;
  } checks[] = {{0, "Please enter a Company Name"},
                {2, "Please enter a Support Email"},
                {4, "Please enter a Telephone Number"}};
  for (const auto& c : checks)
    if (trimmed(info.*kSiteFields[c.field].value).empty()) return {c.message, c.field};
  return {};
}

bool vxsetappenv(const std::string& folder) {
  rt::Host& host = rt::current().host();
  SiteInfo info;
  bool complained = false;
  while (true) {
    SiteInfo before = info;
    for (int i = 0; i < static_cast<int>(std::size(kSiteFields)); ++i) {
      const SiteField& f = kSiteFields[i];
      rt::InputRequest request;
      request.title = "Kelvane! Site Information";
      request.prompt = std::string(f.label);
      if (i == 0) request.prompt = "Welcome to Kelvane! \n\nPlease fill in the following default site settings to continue.\n\n" + request.prompt;
      request.text = info.*f.value;
      rt::InputAnswer answer = host.inputBox(request);
      if (!answer.ok) return false;  // Cancel: nothing is written
      std::string v = answer.text;
      if (v.size() > static_cast<size_t>(f.width)) v.resize(static_cast<size_t>(f.width));
      info.*f.value = v;
    }
    bool changed = false;
    for (const SiteField& f : kSiteFields) changed |= before.*f.value != info.*f.value;
    if (complained && !changed) return false;  // shown again and left as it was: closed without OK
    SiteCheck check = checkSite(info);
    if (check.message.empty()) break;
    msgsvc(rt::Value::text(check.message));
    complained = true;
  }
  for (const SiteField& f : kSiteFields) info.*f.value = trimmed(info.*f.value);
  assignSiteValues(info);
  try {
    writeSiteFile(folder, info);
  } catch (const rt::Error& e) {
    msgsvc(rt::Value::text(" %C1%   "), rt::Value::text(e.message()));
    return false;
  }
  writeSupportPage(folder, info);
  return true;
}

}  // namespace shell
