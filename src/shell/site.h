#pragma once
// The site information: the company that runs this installation, its technical contact, the support and
// sales addresses and a telephone number. They live in the site file VXAPP.INI in the program folder (an
// XML text despite its name), go into problem reports, and fill the support page support.htm, which is
// made from the template SUPPORT.TEM.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct SiteInfo {
  std::string company;       // CompanyName, required
  std::string contact;       // Contact
  std::string supportEmail;  // SupportEmail, required
  std::string salesEmail;    // SalesEmail
  std::string telephone;     // TelephoneNumber, required
};

// The site file's name and the widths of its fields (the form's boxes are as wide as their fields).
inline constexpr std::string_view kSiteFile = "VXAPP.INI";
struct SiteField {
  std::string_view name;   // the field (element names are its lower case)
  std::string_view label;  // on the form
  int width;
  bool required;
  std::string SiteInfo::*value;
};
inline constexpr SiteField kSiteFields[] = {
    {"CompanyName", "Company Name:", 40, true, &SiteInfo::company},
    {"Contact", "Technical Contact", 40, false, &SiteInfo::contact},
    {"SupportEmail", "Support Email:", 125, true, &SiteInfo::supportEmail},
    {"SalesEmail", "Sales Email:", 125, false, &SiteInfo::salesEmail},
    {"TelephoneNumber", "Telephone Number:", 20, true, &SiteInfo::telephone},
};

// The site file of `folder` read: nothing when it does not exist. A file of an older layout without a
// sales address gives the support address; one without a contact gives an empty contact. A file that is
// not readable XML gives empty values.
std::optional<SiteInfo> readSiteFile(const std::string& folder);
// Writes the site file of `folder` (the one-row cursor curSetAppEnv as XML with its schema), replacing
// an earlier one.
void writeSiteFile(const std::string& folder, const SiteInfo& info);

// The support page from its template: each merge field between "<<" and ">>" that names a site value
// (vx_company, vx_contact, vx_supportemail, vx_salesemail, vx_telephone, with or without "m.") is
// replaced by that value with the characters HTML gives a meaning escaped. Nothing else is evaluated: any
// other merge field stays as it stands.
std::string mergeSupportPage(std::string_view templ, const SiteInfo& info);
// A text with the characters HTML gives a meaning (& < > " ') escaped.
std::string escapeHtml(std::string_view s);
// Reads SUPPORT.TEM of `folder` and writes support.htm beside it, or into this user's own folder when
// `folder` cannot be written (ownFilesFolder); false when there is no template or nowhere to write.
bool writeSupportPage(const std::string& folder, const SiteInfo& info);
// The support page of `folder`: beside the template, else in this user's own folder; nothing when neither
// has one.
std::optional<std::string> supportPage(const std::string& folder);

// Sets vx_company, vx_contact, vx_supportemail, vx_salesemail and vx_telephone.
void assignSiteValues(const SiteInfo& info);

// What the site form's OK finds wrong, in its order: the message of the first empty required box, and
// the box; empty when all is well. Values count without leading and trailing blanks.
struct SiteCheck {
  std::string message;
  int field = -1;  // index into kSiteFields
};
SiteCheck checkSite(const SiteInfo& info);

// The site information form `vxsetappenv`, shown through the host's input boxes: one box per field,
// captioned "Kelvane! Site Information", the first with the welcome text. OK checks the boxes and shows
// the first problem, and the form is shown again; Cancel on any box, or a round that changes nothing
// after a problem (nobody is there to fill it in), closes it and writes nothing. On success the site
// values are set, the site file and support.htm are written. True when the site file was written.
bool vxsetappenv(const std::string& folder);

}  // namespace shell
