/*
 * Builds MIME messages and sends them over SMTP with libcurl. composeMime checks the addresses,
 * writes the headers and encodes bodies and attachments as parts, which multipart joins when there
 * are several. sendMail composes first and then feeds that text to curl through onRead, while
 * onDebug collects the server's replies in a Conversation, from which failureText can word an
 * error. Composing reports trouble by throwing MailError, which sendMail catches and puts in its
 * result. MailServer::fromText parses a server setting, and effectivePort supplies the port when
 * none is set.
 */
#include "platform/mail.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace plat {
namespace {

// The result is a view into the caller's text, so that text must outlive it. Nothing but blanks
// gives an empty view.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isAtext(unsigned char c) {
  return std::isalnum(c) || std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

// Dot-separated runs of characters that `ok` accepts, none empty.
template <typename Ok>
bool dotted(std::string_view s, Ok ok) {
  // With a leading dot ruled out here, s[i - 1] below never reads before the start. "a..b" fails
  // at its second dot.
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '.') {
      if (s[i - 1] == '.') return false;
    } else if (!ok(c)) {
      return false;
    }
  }
  return true;
}

// ---- header texts ----

bool plainHeaderText(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7f) return false;
  // A mail reader could take "=?" for the start of an encoded word, so text that holds it does not
  // count as plain and gets encoded itself.
  return s.find("=?") == std::string_view::npos;
}

// Control characters (line breaks among them) become blanks: a header is one line.
std::string oneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

std::string base64(std::string_view data) {
  if (data.empty()) return {};
  std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// RFC 2047 encoded words of at most 75 characters, cut between characters, joined by folding white space.
std::string encodedWords(std::string_view s) {
  std::string out;
  size_t at = 0;
  while (at < s.size()) {
    // The markup takes 12 characters, so a full word has 72. The next loop steps back while the
    // byte after the cut is a UTF-8 continuation byte: a three-byte character at 44 to 46 moves
    // the cut from 45 to 44. The loop leaves at least one byte in the word, so malformed text
    // cannot stall the outer loop.
    size_t end = std::min(s.size(), at + 45);  // 45 bytes fill 60 base64 characters
    while (end < s.size() && end > at + 1 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(s.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

// An unstructured header value (the subject): as it is when plain, else encoded words.
std::string headerText(std::string_view s) {
  std::string line = oneLine(s);
  // The bound keeps a plain subject, with its field name, inside the 998 characters a mail line
  // may have; encodedWords folds a longer one.
  if (plainHeaderText(line) && line.size() <= 900) return line;
  return encodedWords(line);
}

std::string formatAddress(const MailAddress& a) {
  std::string name(trim(oneLine(a.name)));
  if (name.empty()) return "<" + a.address + ">";
  // Quotes let a name carry commas and other special characters; a quote or backslash inside it
  // gets a backslash in front. An encoded word is not recognized inside quotes, so the branch
  // below adds none.
  if (plainHeaderText(name)) {
    std::string quoted = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\" <" + a.address + ">";
  }
  return encodedWords(name) + " <" + a.address + ">";
}

std::string addressHeader(const char* field, const std::vector<MailAddress>& list) {
  std::string out = field;
  out += ": ";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ",\r\n ";
    out += formatAddress(list[i]);
  }
  return out + "\r\n";
}

// A default-constructed time means that no date was set and becomes the present moment. The time
// is written in UTC, hence the fixed +0000, and the tables keep the names English whatever the
// locale is.
std::string dateHeader(std::chrono::system_clock::time_point when) {
  if (when == std::chrono::system_clock::time_point{}) when = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

// ---- bodies ----

// Quoted-printable (RFC 2045) of a UTF-8 text; its line ends become CR LF. Every line is ended, the last one
// too: inside a multipart message that line end belongs to the boundary that follows.
std::string quotedPrintable(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Drops the CR of a CR LF pair, which would otherwise go out as =0D in front of the line end
    // added below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      bool last = i + 1 == line.size();
      // A blank at the end of a line could get lost on the way, so it is written as =20 and a tab
      // as =09. The equals sign becomes =3D, and é, two bytes in UTF-8, becomes =C3=A9.
      bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
      // A dot that opens a line is encoded too, so no mail system ever takes it for the end of the data.
      if (c == '.' && width == 0) literal = false;
      std::string piece = literal ? std::string(1, static_cast<char>(c))
                                  : std::string{'=', hex[c >> 4], hex[c & 15]};
      // An escape is never split: at width 73 a three-character piece would reach 76, so a soft
      // break goes in first. A line thus holds at most 75 characters plus the "=" of the break,
      // which is the 76 that RFC 2045 allows. A dot is looked at again because it now opens a
      // line.
      if (width + piece.size() > 75) {
        out += "=\r\n";
        width = 0;
        if (c == '.') piece = "=2E";
      }
      out += piece;
      width += piece.size();
    }
    out += "\r\n";
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// Cuts the text into lines of at most 76 characters. For example, 100 bytes give 136 characters,
// so one line of 76 and one of 60. Empty data gives no line at all.
std::string base64Lines(std::string_view data) {
  std::string b = base64(data);
  std::string out;
  for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

std::string contentTypeOf(std::string_view fileName) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {"pdf", "application/pdf"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"htm", "text/html"},
      {"html", "text/html"},
      {"xml", "application/xml"},
      {"vxx", "application/xml"},
      {"log", "text/plain"},
      {"rtf", "application/rtf"},
      {"doc", "application/msword"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"zip", "application/zip"},
  };
  // Only what follows the last dot counts, in either case: "report.PDF" is application/pdf, while
  // "a.tar.gz" looks up "gz" and falls through to the general type.
  size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext = lower(fileName.substr(dot + 1));
    for (const auto& [e, type] : types)
      if (ext == e) return std::string(type);
  }
  return "application/octet-stream";
}

// The file-name parameters of an attachment: plain when they can be, RFC 2231 and 2047 when not.
std::string fileNameParameter(const char* name, std::string_view fileName, bool encodedWord) {
  bool plain = plainHeaderText(fileName) && fileName.find_first_of("\"\\") == std::string_view::npos;
  if (plain) return std::string(name) + "=\"" + std::string(fileName) + "\"";
  if (encodedWord) return std::string(name) + "=\"" + encodedWords(fileName) + "\"";
  // The RFC 2231 form writes the UTF-8 bytes outside the permitted set as percent codes: with the
  // parameter filename, ä.pdf becomes filename*=UTF-8''%C3%A4.pdf.
  std::string out = std::string(name) + "*=UTF-8''";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : fileName) {
    if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string textPart(std::string_view subtype, std::string_view body) {
  return "Content-Type: text/" + std::string(subtype) +
         "; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(body);
}

std::string attachmentPart(const MailAttachment& a) {
  // The name lands in header lines, so control characters go first. Then the path is cut at either
  // kind of slash: "C:\docs\a.pdf" leaves "a.pdf", and a name that ends in a slash leaves nothing
  // and becomes "attachment".
  std::string name = oneLine(a.fileName);
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty()) name = "attachment";
  std::string type = a.contentType.empty() ? contentTypeOf(name) : oneLine(a.contentType);
  return "Content-Type: " + type + "; " + fileNameParameter("name", name, true) +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
         fileNameParameter("filename", name, false) + "\r\n\r\n" + base64Lines(a.data);
}

// The result opens with its own Content-Type header, as textPart and attachmentPart do, so a
// multipart can be a part of another one. A part must end with CR LF, because the next boundary
// follows it directly and has to start a line.
std::string multipart(std::string_view subtype, const std::vector<std::string>& parts) {
  // "=_" never occurs in base64 or quoted-printable text, so the boundary cannot occur in a part.
  std::string boundary = "=_kv_" + randomHex(12);
  std::string out = "Content-Type: multipart/" + std::string(subtype) + "; boundary=\"" + boundary + "\"\r\n\r\n";
  for (const std::string& p : parts) out += "--" + boundary + "\r\n" + p;
  return out + "--" + boundary + "--\r\n";
}

void checkAddress(const MailAddress& a, const char* role) {
  if (!isMailAddress(a.address)) throw MailError("The " + std::string(role) + " address \"" + oneLine(a.address) + "\" is not a mail address");
}

// ---- sending ----

struct CurlGlobal {
  // sendMail holds this in a static local, so the setup runs once, before the first handle is
  // made, even when several threads send their first mail together.
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The server's replies as the session goes, kept per reply (a reply may take several lines).
struct Conversation {
  std::string partial;  // lines of a reply not yet ended
  std::string lastReply;
  long lastCode = 0;
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // Only what the server says is kept: what is sent may hold the login.
  if (type != CURLINFO_HEADER_IN) return 0;
  auto* c = static_cast<Conversation*>(user);
  std::string_view text(data, size);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (!c->partial.empty()) c->partial += ' ';
    c->partial += line;
    // "250-..." goes on; "250 ..." (or a bare code) ends the reply.
    if (line.size() < 4 || line[3] != '-') {
      // "250-SIZE" followed by "250 OK" is kept as "250-SIZE 250 OK". The code comes from the
      // closing line, and stays 0 when that line does not begin with digits.
      c->lastReply = c->partial;
      c->partial.clear();
      long code = 0;
      std::from_chars(line.data(), line.data() + std::min<size_t>(3, line.size()), code);
      c->lastCode = code;
    }
  }
  return 0;
}

struct Upload {
  std::string_view data;
  size_t at = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  // Once all is handed out, n is 0, which tells curl that the upload has ended.
  size_t n = std::min(size * count, u->data.size() - u->at);
  std::memcpy(buffer, u->data.data() + u->at, n);
  u->at += n;
  return n;
}

// Blanks out the password in case a server repeats it in a reply. The search goes on behind the
// four stars, since a secret of "*" would otherwise match its own replacement for ever.
void redact(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
    text.replace(at, secret.size(), "****");
}

std::string failureText(CURLcode rc, const MailServer& server, const char* curlText, const Conversation& talk) {
  std::string where = "The mail server " + server.describe();
  std::string what;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      what = where + " cannot be reached";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      what = where + " did not answer in time";
      break;
    case CURLE_LOGIN_DENIED:
      what = where + " refused the login";
      break;
    case CURLE_USE_SSL_FAILED:
      what = where + " does not offer STARTTLS, and the connection must be secure";
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      what = "The secure connection to the mail server " + server.describe() + " failed";
      break;
    default:
      what = where + " did not take the message";
      break;
  }
  std::string detail = *curlText ? curlText : curl_easy_strerror(rc);
  // SMTP codes from 400 up are refusals, and then the server's own words explain the failure. When
  // the last reply was a success, say 250 before a timeout, it explains nothing and curl's text is
  // used.
  if (!talk.lastReply.empty() && talk.lastCode >= 400)
    what += ": " + talk.lastReply;
  else
    what += ": " + detail;
  return what;
}

}  // namespace

// ---- servers ----

MailServer MailServer::fromText(std::string_view text) {
  MailServer s;
  std::string_view t = trim(text);
  std::string scheme;
  if (size_t sep = t.find("://"); sep != std::string_view::npos) {
    scheme = lower(t.substr(0, sep));
    t = t.substr(sep + 3);
    if (scheme == "smtps") {
      s.tls = MailTls::Tls;
    } else if (scheme == "smtp") {
      s.tls = MailTls::None;
    } else {
      throw MailError("The mail server \"" + oneLine(text) + "\" is not an SMTP server (smtp:// or smtps://)");
    }
  }
  if (!t.empty() && t.back() == '/') t.remove_suffix(1);
  std::string_view host = t, port;
  if (!t.empty() && t.front() == '[') {  // [IPv6 address]:port
    size_t close = t.find(']');
    if (close == std::string_view::npos) host = {};
    else {
      host = t.substr(1, close - 1);
      std::string_view rest = t.substr(close + 1);
      if (!rest.empty() && rest.front() == ':') port = rest.substr(1);
      else if (!rest.empty()) host = {};
    }
  } else if (size_t colon = t.rfind(':'); colon != std::string_view::npos) {
    host = t.substr(0, colon);
    port = t.substr(colon + 1);
  }
  bool hostOk = !host.empty();
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) hostOk = false;
  if (!hostOk) throw MailError("The mail server \"" + oneLine(text) + "\" is not a server name");
  s.host = std::string(host);
  if (!port.empty()) {
    int p = 0;
    // from_chars stops at the first character that does not fit, so end must have reached the end
    // of the text: "25x" is refused for that, 0 and 70000 for their range.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535)
      throw MailError("The port of the mail server \"" + oneLine(text) + "\" is not a port number");
    s.port = p;
  }
  return s;
}

int MailServer::effectivePort() const {
  if (port) return port;
  switch (tls) {
    case MailTls::None: return 25;
    case MailTls::StartTls: return 587;
    case MailTls::Tls: return 465;
  }
  return 25;
}

std::string MailServer::describe() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::string out = std::string(tls == MailTls::Tls ? "smtps://" : "smtp://") + h + ":" + std::to_string(effectivePort());
  if (tls == MailTls::StartTls) out += " (STARTTLS)";
  if (!user.empty()) out += " as " + oneLine(user);
  return out;
}

// ---- messages ----

void MailMessage::attachFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MailError("The file " + file.string() + " cannot be read to attach it");
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) throw MailError("The file " + file.string() + " cannot be read to attach it");
  // The content type is left empty, so attachmentPart picks one by the file name.
  attachments.push_back({file.filename().string(), "", s.str()});
}

bool isMailAddress(std::string_view address) {
  size_t at = address.rfind('@');
  // The position of the last @ is also the length of the part before it, so the same number rules
  // out an empty local part and one of more than 64 characters.
  if (address.size() > 254 || at == std::string_view::npos || at == 0 || at > 64) return false;
  std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
  if (!dotted(local, isAtext)) return false;
  if (!dotted(domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; })) return false;
  size_t start = 0;
  while (start <= domain.size()) {  // no label begins or ends with a hyphen
    size_t dot = domain.find('.', start);
    std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // dotted() has already refused empty labels, so front() and back() have a character to read.
    if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

// Empty entries are dropped, so "a; , b" gives "a" and "b". Whether a piece is an address is not
// checked here.
std::vector<std::string> splitAddresses(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t sep = list.find_first_of(";,", start);
    std::string_view one = trim(list.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (!one.empty()) out.emplace_back(one);
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return out;
}

std::string composeMime(const MailMessage& m, MimeFor purpose) {
  if (sodium_init() < 0) throw MailError("The mail cannot be composed: no random numbers");
  bool draft = purpose == MimeFor::Draft;
  // A draft may lack a sender and recipients, but the addresses it does have are still checked.
  // Without a sender the From line is left out and the Message-ID ends in "localhost".
  bool hasFrom = !(draft && m.from.address.empty());
  if (hasFrom) checkAddress(m.from, "sender's");
  if (!draft && m.to.empty() && m.cc.empty() && m.bcc.empty()) throw MailError("The mail has no recipient");
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const MailAddress& a : *list) checkAddress(a, "recipient's");

  std::string out = hasFrom ? "From: " + formatAddress(m.from) + "\r\n" : std::string();
  if (!m.to.empty()) out += addressHeader("To", m.to);
  // Bcc gets no header, because the other recipients could read it; sendMail names those addresses
  // in the envelope instead.
  if (!m.cc.empty()) out += addressHeader("Cc", m.cc);
  out += "Subject: " + headerText(m.subject) + "\r\n";
  out += "Date: " + dateHeader(m.date) + "\r\n";
  std::string domain = hasFrom ? m.from.address.substr(m.from.address.rfind('@') + 1) : "localhost";
  out += "Message-ID: <" + randomHex(16) + "@" + domain + ">\r\n";
  out += "MIME-Version: 1.0\r\n";

  std::string body;
  // In multipart/alternative the later part is the preferred one, so plain text goes before HTML.
  // A mail with neither still gets an empty plain part.
  if (!m.html.empty() && !m.text.empty())
    body = multipart("alternative", {textPart("plain", m.text), textPart("html", m.html)});
  else if (!m.html.empty())
    body = textPart("html", m.html);
  else
    body = textPart("plain", m.text);
  // The body begins with its own Content-Type header, so it carries on the header block written so
  // far.
  if (m.attachments.empty()) return out + body;

  std::vector<std::string> parts{body};
  for (const MailAttachment& a : m.attachments) parts.push_back(attachmentPart(a));
  return out + multipart("mixed", parts);
}

MailResult sendMail(const MailMessage& message, const MailServer& server) {
  static CurlGlobal global;
  MailResult result;
  std::string mime;
  try {
    mime = composeMime(message);
  } catch (const MailError& e) {
    result.error = e.what();
    return result;
  }

  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "The mail cannot be sent: the mail library cannot be started";
    return result;
  }
  CURL* c = curl.get();
  std::string host = server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
  std::string url = std::string(server.tls == MailTls::Tls ? "smtps://" : "smtp://") + host + ":" +
                    std::to_string(server.effectivePort());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // CURLUSESSL_ALL makes curl give up when the server offers no STARTTLS, rather than go on
  // unencrypted; failureText reports that as CURLE_USE_SSL_FAILED. With smtps the connection is
  // encrypted from its start.
  curl_easy_setopt(c, CURLOPT_USE_SSL, server.tls == MailTls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL);
  if (!server.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, server.caFile.c_str());
  if (!server.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, server.connectTimeoutSeconds);
  // Together with the next option this gives up after idleTimeoutSeconds at less than one byte a
  // second. No limit is set on the whole transfer, so a large mail on a slow line can still get
  // through.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, server.idleTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, server.idleTimeoutSeconds);

  std::string from = "<" + message.from.address + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl_slist_free_all);
  for (const auto* list : {&message.to, &message.cc, &message.bcc})
    for (const MailAddress& a : *list) rcpt.reset(curl_slist_append(rcpt.release(), ("<" + a.address + ">").c_str()));
  // Unlike the string options, curl does not copy this list, so rcpt must stay alive until the
  // transfer is over.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

  // Upload only views mime, so that string must stay unchanged until curl_easy_perform returns.
  Upload upload{mime};
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));

  Conversation talk;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &talk);
  // curl calls the debug function only in verbose mode; without this line talk would stay empty
  // and the result would lose the server's code and words.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  char curlText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlText);

  CURLcode rc = curl_easy_perform(c);
  result.serverCode = talk.lastCode;
  result.answer = talk.lastReply;
  if (rc == CURLE_OK) {
    result.sent = true;
  } else {
    result.error = failureText(rc, server, curlText, talk);
  }
  redact(result.error, server.password);
  redact(result.answer, server.password);
  return result;
}

}  // namespace plat
