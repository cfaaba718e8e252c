// The template lookup vxtempla and the restore of a missing template from VXSYSOBJ.

#include "layout/templates.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "reports/transporter.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/openfl.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

namespace {

namespace fs = std::filesystem;
using shell::textSetting;
using shell::text::padRight;
using shell::text::trimAll;
using shell::text::upper;

void show(std::string_view key, const std::string& values = {}) {
  shell::msgsvc(rt::Value::text(std::string(key)), values.empty() ? rt::Value() : rt::Value::text(values));
}

// A run-time error through the program's error handler; when the handler returns, the caller goes on.
void raise(int number, const std::string& message) { raiseRunError(number, message, "VXTEMPLA"); }

// Puts the selected work area back when the lookup ends, however it ends.
struct KeepSelected {
  rt::Session& s = rt::session();
  int former = s.selected();
  ~KeepSelected() {
    if (former > 0) s.select(former);
  }
};

std::string firstWord(const std::string& description) {
  std::string d = upper(description);
  size_t end = d.find_first_of(" -");
  return d.substr(0, end);
}

bool exists(const std::string& path) { return shell::findFile(path).has_value(); }

bool isFolder(const std::string& path) {
  std::string p(trimAll(path));
  if (p.empty()) return true;  // the current folder
  std::optional<std::string> found = shell::findFile(p);
  std::error_code ec;
  return found && fs::is_directory(*found, ec);
}

// A setting's path made absolute against the working folder; "\" counts as a separator.
std::string fullPath(std::string path) {
  path = std::string(trimAll(path));
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return path;
  std::error_code ec;
  return fs::absolute(fs::path(path), ec).lexically_normal().string();
}

// Opens the style table unless it is open, ordered by STYLE_NAME. False when it could not be opened.
bool openStyles() {
  rt::Session& s = rt::session();
  rt::WorkArea* styles = s.find("Rpt_Style");
  if (!styles) {
    std::string filter = textSetting("pf_fltstyl");
    shell::OpenFlOptions o;
    o.filter = filter;
    o.order = "style_name";
    o.firstField = "STYLE_NAME";
    o.newField = "VER3X";
    if (!shell::vxopenfl("Rpt Style", "Rpt_Style", textSetting("pf_stylfl"), o)) {
      rt::WaitRequest w;
      w.text = "Cannot open Template File";
      w.wait = false;
      w.timeoutMs = 2000;
      rt::current().host().waitWindow(w);
      return false;
    }
    styles = s.find("Rpt_Style");
    if (!styles) return false;
  }
  try {
    styles->setOrder("STYLE_NAME");
  } catch (const rt::Error&) {
    // A style table without its index is still scanned below.
  }
  return true;
}

// Positions Rpt_Style on the style: a seek of the upper-cased name padded to the field's width, then a
// scan. False when there is none.
bool findStyle(rt::WorkArea& styles, const std::string& style) {
  rt::session().select(styles.number());  // its filter reads its own fields
  const auto& fields = styles.table().fields();
  int f = styles.table().fieldIndex("style_name");
  size_t width = f >= 0 ? static_cast<size_t>(fields[static_cast<size_t>(f)].width) : style.size();
  std::string key = padRight(upper(style), width);
  try {
    if (rt::seek(styles, rt::Value::text(key))) return true;
  } catch (const rt::Error&) {
    // No order to seek in: the scan finds it.
  }
  std::string wanted = upper(trimAll(style));
  for (styles.goTop(); !styles.eof(); styles.skip())
    if (upper(trimAll(styles.get("style_name").asString())) == wanted) return true;
  return false;
}

std::string fieldText(rt::WorkArea& area, std::string_view name) {
  try {
    return std::string(trimAll(area.get(name).asString()));
  } catch (const rt::Error&) {
    return {};
  }
}

bool fieldFlag(rt::WorkArea& area, std::string_view name) {
  try {
    rt::Value v = area.get(name);
    return v.type() == rt::Type::Logical && v.asLogical();
  } catch (const rt::Error&) {
    return false;
  }
}

// Opens a template shared under the alias "Template" in a free work area. Null when it cannot be opened.
rt::WorkArea* openTemplate(const std::string& path) {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find("Template")) s.close(open->number());
  std::optional<std::string> file = shell::findFile(path);
  if (!file) return nullptr;
  s.select(0);
  shell::NetUseOptions o;
  o.alias = "Template";
  o.wait = shell::waitCount();
  o.update = false;
  if (!shell::vxnetuse(*file, o)) return nullptr;
  return s.find("Template");
}

void closeTemplate() {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find("Template")) s.close(open->number());
}

bool firstFieldIsPlatform(rt::WorkArea& area) {
  const auto& fields = area.table().fields();
  return !fields.empty() && upper(fields.front().name) == "PLATFORM";
}

bool hasPlatformRecord(rt::WorkArea& area, const std::string& platform) {
  rt::session().select(area.number());
  std::string wanted = upper(platform);
  for (area.goTop(); !area.eof(); area.skip())
    if (upper(trimAll(area.get("platform").asString())) == wanted) return true;
  return false;
}

// The platform check of a report or label template: records of the wanted platform, converting an
// oldest-format file or one without them through the transporter. The path, or empty.
std::string checkPlatform(const std::string& path, const std::string& type, const std::string& platform,
                          const std::string& description, const std::string& version) {
  rt::WorkArea* area = openTemplate(path);
  if (!area) return {};
  if (!firstFieldIsPlatform(*area)) {
    closeTemplate();
    if (type == "LBX") {
      show("Obsolete Label template detect");
      std::string file = shell::findFile(path).value_or(path);
      std::string old = shell::JUSTPATH(file) + "OLDLABEL.LBX";
      shell::vxfiler("RENAME", file, old);
      if (!fnTemplCpy(path, description, version)) return {};
    } else {
      int done = rpt::vxtrnprt(path, 3, false, false, "DOS", "WINDOWS", shell::flagSetting("pg_tranopt"));
      if (done < 1) return {};
    }
    area = openTemplate(path);
    if (!area || !firstFieldIsPlatform(*area)) {
      closeTemplate();
      return {};
    }
  }
  if (!hasPlatformRecord(*area, platform)) {
    closeTemplate();
    if (rpt::vxtrnprt(path, 13, false, false, "DOS", platform) < 1) return {};
    area = openTemplate(path);
    if (!area || !hasPlatformRecord(*area, platform)) {
      closeTemplate();
      return {};
    }
  }
  closeTemplate();
  return path;
}

// Whether the file can be opened for reading and writing.
bool writable(const std::string& path) {
  std::optional<std::string> file = shell::findFile(path);
  if (!file) return false;
  std::fstream f(*file, std::ios::in | std::ios::out | std::ios::binary);
  return f.is_open();
}

// The memo of the VXSYSOBJ row of class and type (both padded to their fields' widths); nothing when there
// is no such row.
std::optional<std::string> storedFile(rt::WorkArea& sysobj, const std::string& cls, const std::string& type) {
  rt::session().select(sysobj.number());  // its filter reads its own fields
  const auto& fields = sysobj.table().fields();
  auto width = [&](const char* name) {
    int f = sysobj.table().fieldIndex(name);
    return f >= 0 ? static_cast<size_t>(fields[static_cast<size_t>(f)].width) : 0;
  };
  std::string key = padRight(cls, width("obj_class")) + padRight(type, width("obj_type"));
  if (!rt::seek(sysobj, rt::Value::text(key))) return std::nullopt;
  return sysobj.get("obj_memo").asString();
}

}  // namespace

void raiseRunError(int number, const std::string& message, const std::string& procedure) {
  rt::ScriptState& st = rt::scriptState();
  rt::ErrorInfo info{number, message, "", procedure, 0, ""};
  st.lastError = info;
  if (!st.nativeTrap) throw rt::Error::withMessage(number, message);
  auto trap = st.nativeTrap;
  trap(info);
}

std::string memoFileOf(std::string_view layoutPath) {
  std::string p(trimAll(layoutPath));
  if (!p.empty()) p.back() = std::islower(static_cast<unsigned char>(p.back())) ? 't' : 'T';
  return p;
}

std::string vxtempla(std::string_view typeArg, std::string_view modeArg, std::string_view platformArg,
                     std::string_view styleArg, std::string* versionOut) {
  KeepSelected keep;
  rt::Session& s = rt::session();
  bool stylesOpen = openStyles();

  std::string type = upper(trimAll(typeArg));
  std::string mode = upper(trimAll(modeArg));
  std::string platform = upper(trimAll(platformArg));
  if (platform.empty()) platform = "WINDOWS";
  std::string style(trimAll(styleArg));

  // A site-wide template takes the place of every style's.
  std::string frxhdr(trimAll(textSetting("pg_frxhdr"))), lbxhdr(trimAll(textSetting("pg_lbxhdr")));
  if ((type == "FRX" && !frxhdr.empty()) || (type == "LBX" && !lbxhdr.empty())) {
    style.clear();
  } else if (style.empty() && type != "WP5") {
    raise(templerr::InvalidCall, "Invalid call for style " + type);
    return {};
  }

  rt::WorkArea* styles = stylesOpen ? s.find("Rpt_Style") : nullptr;
  if (!style.empty()) {
    if (upper(style) == upper(trimAll(textSetting("lb_defstyle", "Default")))) style = trimAll(textSetting("pf_style"));
    if (!styles || !findStyle(*styles, style)) {
      raise(templerr::StyleNotFound, "Report Style Not Found");
      return {};
    }
  }
  std::string version = style.empty() ? "Custom" : "3.x";
  if (versionOut) *versionOut = version;

  std::string path, description;
  std::string frxdir = textSetting("pf_frxdir");
  if (type == "FRX") {
    description = "Report-" + version;
    if (style.empty()) {
      path = fullPath(frxhdr);
      if (upper(path).find(".FRX") == std::string::npos) {
        show("The template report variable, ", frxhdr);
        return {};
      }
    } else {
      path = frxdir + fieldText(*styles, "frx3x");
      if (upper(path).find(".FRX") == std::string::npos) {
        show("The report template for style", style);
        return {};
      }
    }
  } else if (type == "LBX") {
    description = "Label-" + version;
    if (style.empty()) {
      path = fullPath(lbxhdr);
      if (upper(lbxhdr).find(".LBX") == std::string::npos) {
        show("The template Label variable, p", lbxhdr);
        return {};
      }
    } else {
      path = frxdir + fieldText(*styles, fieldFlag(*styles, "character") ? "lbx2x" : "lbx3x");
      if (upper(path).find(".LBX") == std::string::npos) {
        show("The label template for style", style);
        return {};
      }
    }
  } else if (type == "WP5") {
    description = "WordPerfect header";
    path = fullPath(textSetting("pg_wpheadr"));
  } else {
    show("Unsupported template type: %C1", type);
    return {};
  }

  path = upper(trimAll(path));
  if (mode == "NAME") return path;

  bool layoutFile = type != "WP5";
  bool present = exists(path) && (!layoutFile || exists(memoFileOf(path)));
  std::string result;
  if (present) {
    if (mode == "EDIT" && !writable(path)) {
      show(" %C1%  template is read-only!", description);
      return {};
    }
    result = path;
  } else if (style.empty()) {
    show("Can't find the template", description + "~" + path);
    return {};
  } else if (isFolder(frxdir)) {
    if (fnTemplCpy(path, description, version)) result = path;
  } else {
    show("Reports directory missing - fi", frxdir);
    return {};
  }

  if (layoutFile && !result.empty()) result = checkPlatform(result, type, platform, description, version);
  return result;
}

bool fnTemplCpy(const std::string& path, const std::string& description, const std::string& version) {
  KeepSelected keep;
  rt::Session& s = rt::session();
  rt::WorkArea* sysobj = s.find("VXSysObj");
  if (!sysobj) {
    bool failed = false, opened = false;
    try {
      std::string filter = textSetting("pg_fltsys");
      shell::OpenFlOptions o;
      o.filter = filter;
      o.order = "VXSYSOBJ";
      opened = shell::vxopenfl("System Object", "VXSysObj", textSetting("pg_sysobj"), o);
    } catch (const rt::Error&) {
      failed = true;  // what the recording handler notes
    }
    if (failed) {
      show("Unable to create  %C1%  templa", description);
      return false;
    }
    if (!opened || !(sysobj = s.find("VXSysObj"))) return false;
  }
  try {
    sysobj->setOrder("VXSYSOBJ");
  } catch (const rt::Error&) {
    show("Unable to create  %C1%  templa", description);
    return false;
  }

  std::string kind = firstWord(description);
  std::string key = upper(version) + "-";
  std::string cls, first, second;
  if (kind == "REPORT") {
    cls = "REPORT TEMPLATE", first = key + "FRX", second = key + "FRT";
  } else if (kind == "LABEL") {
    cls = "LABEL TEMPLATE", first = key + "LBX", second = key + "LBT";
  } else {
    cls = "WORDPERFECT HEADER", first = "WP5";
  }

  // Both stored files are found before anything is asked or written.
  std::optional<std::string> layoutBytes = storedFile(*sysobj, cls, first);
  std::optional<std::string> memoBytes = second.empty() ? std::optional<std::string>("") : storedFile(*sysobj, cls, second);
  if (!layoutBytes || !memoBytes) {
    show("Unable to create  %C1%  templa", description);
    return false;
  }
  shell::msgsvcverify("The specified + %C1%  template", "YN",
                      "The specified  %C1%  template ( %C2% ) is missing. Restore it from the system file?");
  rt::Value agreed = shell::msgsvc(rt::Value::text("The specified + %C1%  template"),
                                   rt::Value::text(description + "~" + path));
  if (agreed.type() != rt::Type::Logical || !agreed.asLogical()) return false;

  // Both files are written beside their targets under temporary names and renamed into place only when
  // both are complete, so no lone or half-written layout is ever left.
  std::vector<std::pair<fs::path, std::string>> files{{fs::path(shell::targetPath(path)), *layoutBytes}};
  if (!second.empty()) files.emplace_back(fs::path(shell::targetPath(memoFileOf(path))), *memoBytes);
  try {
    std::vector<std::unique_ptr<rt::BesideFile>> written;
    for (const auto& [target, bytes] : files) {
      written.push_back(std::make_unique<rt::BesideFile>(target));
      written.back()->write(bytes);
    }
    // The memo file first: a layout file never stands without its memo file.
    for (size_t i = written.size(); i-- > 0;) written[i]->commit();
  } catch (const rt::Error&) {
    show("Unable to create  %C1%  templa", description);
    return false;
  }
  return true;
}

}  // namespace layout
