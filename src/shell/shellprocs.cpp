#include "shell/shellprocs.h"

#include <array>
#include <filesystem>
#include <optional>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/charwin.h"
#include "shell/environment.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/openfl.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/windows.h"

namespace shell {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using text::trimAll;
using text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

// The document kinds a written output may be; nothing else is handed to the desktop.
constexpr std::array<std::string_view, 16> kDocumentExtensions = {"PDF", "XLSX", "XLS", "CSV", "TXT", "HTM",
                                                                  "HTML", "XML", "RTF", "ODT", "ODS", "JPG",
                                                                  "JPEG", "PNG", "TIF", "TIFF"};

bool documentExtension(const fs::path& p) {
  std::string ext = upper(p.extension().string());
  if (ext.empty()) return false;
  for (std::string_view allowed : kDocumentExtensions)
    if (ext.substr(1) == allowed) return true;
  return false;
}

// A file URL of an absolute path: every byte outside the unreserved characters and "/" percent-encoded.
std::string fileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

void setPdf(bool open, bool close) {
  setSetting("vx_openpdf", Value::logical(open), /*makePublic=*/false);
  setSetting("vx_closepdf", Value::logical(close), /*makePublic=*/false);
}

Value argOf(std::vector<rt::CallArg>& a, size_t i) { return i < a.size() && !a[i].isArray() ? a[i].value : Value(); }

const rt::FunctionRegistrar registrar{
    {"STARTVXPDF", 0, 0, [](std::vector<rt::CallArg>&) { StartVXPDF(); return Value::logical(true); }},
    {"CONTINUEVXPDF", 0, 0, [](std::vector<rt::CallArg>&) { ContinueVXPDF(); return Value::logical(true); }},
    {"CLOSEVXPDF", 0, 0, [](std::vector<rt::CallArg>&) { CloseVXPDF(); return Value::logical(true); }},
    {"FNVIEWOUTPUT", 1, 1, [](std::vector<rt::CallArg>& a) {
       return Value::logical(fnViewOutput(textOf(argOf(a, 0))));
     }},
    {"FNLBLPROMPT", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::text(fnLblPrompt(textOf(argOf(a, 0)))); }},
};
const rt::PureFunctionRegistrar pureRegistrar{
    {"NOTNULL", 1, 1, [](std::vector<rt::CallArg>& a) { return NotNull(argOf(a, 0)); }},
};

}  // namespace

std::string fnLblPrompt(std::string_view label) {
  rt::Session& s = rt::session();
  int former = s.selected();
  bool opened = false;
  if (!s.find("VX_LABELS")) {
    std::string file = textSetting("pg_labelfl", "VXLABELS.DBF");
    if (!vxopenfl("Label", "VX_LABELS", file)) {
      s.select(former);
      return "No Open";
    }
    opened = true;
  }
  rt::WorkArea& labels = s.byAlias("VX_LABELS");
  std::string name = upper(trimmed(label));
  std::string result = "Choose a label format";
  if (!name.empty()) {
    uint32_t at = labels.eof() ? 0 : labels.recno();
    for (labels.goTop(); !labels.eof(); labels.skip()) {
      if (labels.deleted() || upper(trimmed(textOf(labels.get("name")))) != name) continue;
      const Value avery = labels.get("avery");
      if (avery.type() == rt::Type::Logical && !avery.isNull() && avery.asLogical()) {
        msgsvcverify("Avery specs", "TEXT", "%C1%: %C2% across, %C3%");
        result = msgsvc(Value::text("Avery specs"),
                        Value::text(trimmed(textOf(labels.get("name"))) + "~" + trimmed(textOf(labels.get("columns"))) +
                                    "~" + trimmed(textOf(labels.get("dspheight"))) + " x " +
                                    trimmed(textOf(labels.get("dspwidth")))))
                     .asString();
      } else {
        result = trimmed(label);
      }
      break;
    }
    if (!opened && at) labels.goTo(at);
  }
  if (opened) s.close(labels.number());
  s.select(former);
  return result;
}

bool fnViewOutput(std::string_view fileArg) {
  std::string name = trimmed(fileArg);
  std::optional<std::string> found = name.empty() ? std::nullopt : findFile(name);
  std::error_code ec;
  fs::path real;
  if (found) real = fs::canonical(*found, ec);
  bool ok = found && !ec && fs::is_regular_file(real, ec) && documentExtension(fs::path(*found)) && documentExtension(real);
  if (!ok) {
    msgsvcverify("Only documents can be opened:", "OK",
                 "Only documents can be opened: %C1% is not an existing PDF, spreadsheet, text, web page, XML, RTF or "
                 "picture file.");
    msgsvc(Value::text("Only documents can be opened:"), Value::text(name));
    return false;
  }
  return rt::current().host().openDocument(fileUrl(real.string()));
}

bool isViewOutputAction(std::string_view code) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = code.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  code = code.substr(first, code.find_last_not_of(kBlanks) - first + 1);
  return upper(code) == upper(kViewOutputAction);
}

void StartVXPDF() { setPdf(true, false); }
void ContinueVXPDF() { setPdf(false, false); }
void CloseVXPDF() { setPdf(false, true); }

Value NotNull(const Value& v) {
  if (!v.isNull()) return v;
  switch (v.type()) {
    case rt::Type::Object:
    case rt::Type::Blob:
      return Value::text("");
    default:
      return Value::emptyOf(v.type());
  }
}

void Get_top_bot(int64_t& top, int64_t& bottom) {
  rt::WorkArea& area = rt::session().current();
  top = bottom = 0;
  if (!area.used()) return;
  const bool atEnd = area.eof();
  const uint32_t at = area.recno();
  area.goTop();
  if (!area.eof()) top = area.recno();
  area.goBottom();
  if (!area.eof()) bottom = area.recno();
  if (atEnd) {
    area.goBottom();
    if (!area.eof()) area.skip();
  } else {
    area.goTo(at);
  }
}

void CloseData() {
  rt::Session& s = rt::session();
  const HostSnapshot& snap = rt::current().get<HostSnapshot>();
  std::vector<int> closing;
  for (const auto& [number, area] : s.areas()) {
    if (!area->used()) continue;
    std::string alias = upper(area->alias());
    if (alias == "VX_BATCH" || alias == "VX_FILTERS" || alias == "VX_HOLDDS") continue;
    bool hostHad = false;
    for (const SavedTable& t : snap.used) hostHad |= upper(t.alias) == alias;
    if (!hostHad) closing.push_back(number);
  }
  for (int number : closing) s.close(number);
  s.select(0);
}

void Jkeydblclk(int row, int col, bool memoEditing, std::string_view window) {
  OpenWindows& windows = rt::current().get<OpenWindows>();
  int rows = windows.screenRows, cols = windows.screenCols;
  if (!window.empty()) {
    WindowPlace* w = windows.find(window);
    if (!w) return;
    rows = w->rows;
    cols = w->cols;
  }
  if (row < 3 || row > rows - 2 || col < 0 || col > cols - 2) return;
  rt::Runtime& run = rt::current();
  const int64_t now = run.clock().now();
  const bool remembered = run.names().exists("g_lastcllk");
  const bool samePlace = remembered && static_cast<int>(numberSetting("g_lastrow", -1)) == row &&
                         static_cast<int>(numberSetting("g_lastcol", -1)) == col;
  if (!samePlace || now - static_cast<int64_t>(numberSetting("g_lastcllk")) > kDoubleClickMs) {
    setSetting("g_lastrow", Value::number(row));
    setSetting("g_lastcol", Value::number(col));
    setSetting("g_lastcllk", Value::number(static_cast<double>(now)));
    return;
  }
  if (!memoEditing) run.host().pushKey(rt::key::CtrlW);
}

std::string setreadclr() { return ",N/W*"; }

void DATAENV(const Value&) {}

}  // namespace shell
