/*
 * Gives an edited report or label layout its lasting place and answers the name under which it is
 * stored. vxsavfrm first settles a name, either automatically or in a dialog loop that repeats
 * until the name is accepted or given up, with the layout folder current meanwhile. The name is
 * then made absolute, turned into its stored form, and turned back into a path for copyLayout. The
 * old layout is deleted only after that copy has succeeded. Settings supply the folder, request
 * name and style, and verifyMessages must run before ask or tell uses a message.
 */
#include "output/vxsavfrm.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <fstream>
#include <optional>
#include <vector>

#include "layout/templates.h"
#include "output/charprint.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/validate.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::flagSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

// These strings are message keys, not the wording shown: verifyMessages pairs each with its
// buttons and text, and ask and tell must pass the same constant.
constexpr const char* kAlreadyThere = "WARNING: There is already a  %";
constexpr const char* kTemplate = "That file is current assigned ";
constexpr const char* kOverwriteStandard = "Report %C1%  already exists.|Do you ";
constexpr const char* kOverwriteOwn = " %C1%  already exists.|Do you ";
constexpr const char* kTooLong = "File names for  %C1%  are limi";
constexpr const char* kDeleteOld = "Do you want to delete the frm ";
constexpr const char* kCopyFailed = "Could not save the layout as  %";

std::function<void(const std::string&)>& copyHook() {
  static std::function<void(const std::string&)> h;
  return h;
}

void verifyMessages() {
  shell::msgsvcverify(kAlreadyThere, "OK", "WARNING: There is already a layout named %C1%.%C2%. Please choose another name.");
  shell::msgsvcverify(kTemplate, "OK", "That file is currently assigned as the %C1% template. Please choose another name.");
  shell::msgsvcverify(kOverwriteStandard, "YN", "The report %C1% already exists. Are you sure you want to overwrite it?");
  shell::msgsvcverify(kOverwriteOwn, "YN", " %C1%  already exists.|Do you want to overwrite it?");
  shell::msgsvcverify(kTooLong, "OK", "File names for %C1% are limited to %C2% characters.");
  shell::msgsvcverify(kDeleteOld, "YN", "Do you want to delete the former %C1% layout %C2%?");
  shell::msgsvcverify(kCopyFailed, "OK", "Could not save the layout as %C1%: %C2%", "stop.bmp");
}

// Values for %C1% and %C2% are joined by "~": "ORDERS~FRX" fills "%C1%.%C2%" as ORDERS.FRX. An
// answer that is not logical counts as no.
bool ask(const char* key, const std::string& values) {
  Value v = shell::msgsvc(Value::text(key), Value::text(values));
  return v.type() == rt::Type::Logical && v.asLogical();
}
void tell(const char* key, const std::string& values) { shell::msgsvc(Value::text(key), Value::text(values)); }

// The trimmed text is also written back, so later readers of the setting, such as the exact
// comparison of vx_seclvl with "*", see no stray blanks.
std::string trimText(std::string_view name) {
  std::string v = std::string(trimAll(textSetting(name)));
  setSetting(name, Value::text(v));
  return v;
}

// A path as this platform finds it (any letter case), else as given, absolute.
fs::path located(const std::string& path) {
  std::error_code ec;
  fs::path p = shell::findFile(path).value_or(shell::targetPath(path));
  // A relative path is completed from the current folder, so the result depends on whether an
  // InFolder is alive at the time of the call.
  return fs::absolute(p, ec).lexically_normal();
}
bool exists(const std::string& path) { return shell::findFile(path).has_value(); }
bool sameFile(const std::string& a, const std::string& b) {
  // An empty path matches nothing, so a missing template or request name never counts as the same
  // file.
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  fs::path pa = located(a), pb = located(b);
  // Two existing files are compared by identity, which also catches links and different spellings;
  // otherwise the absolute names are compared without regard to case.
  if (fs::exists(pa, ec) && fs::exists(pb, ec)) return fs::equivalent(pa, pb, ec);
  return upper(pa.string()) == upper(pb.string());
}

std::string memoOf(const std::string& path) {
  if (path.empty()) return path;
  std::string m = path;
  // Only the last letter changes, and it keeps its case: ORDERS.FRX gives ORDERS.FRT, and
  // orders.lbx gives orders.lbt.
  m.back() = std::islower(static_cast<unsigned char>(m.back())) ? 't' : 'T';
  return m;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return (fs::path(shell::targetPath(folder)) / name).string();
}

// The layout and its memo file copied to `target`: written beside it under temporary names and renamed
// into place only when both are complete, so a failure leaves the target as it was.
void copyLayout(const std::string& from, const std::string& target) {
  const std::vector<std::pair<fs::path, fs::path>> files{{located(from), located(target)},
                                                         {located(memoOf(from)), located(memoOf(target))}};
  // Both copies are made before either is renamed, the memo file first: no layout stands without its memo.
  std::vector<std::unique_ptr<rt::BesideFile>> copies;
  const char* steps[] = {"layout", "memo"};
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [src, dst] = files[i];
    std::error_code ec;
    // A missing source is skipped, so a layout without a memo file is copied alone.
    if (!fs::exists(src, ec)) continue;
    copies.push_back(std::make_unique<rt::BesideFile>(dst));
    fs::copy_file(src, copies.back()->path(), fs::copy_options::overwrite_existing);
    if (copyHook()) copyHook()(steps[i]);
  }
  // With two copies i takes the values 1 and 0, memo before layout. The test comes before the
  // decrement because the index is unsigned and cannot go below zero.
  for (size_t i = copies.size(); i-- > 0;) copies[i]->commit();
}

void deleteLayout(const std::string& path) {
  // The second branch clears away a memo file whose layout is already gone.
  if (exists(path)) shell::vxfiler("DELETE", located(path).string());
  else if (exists(memoOf(path))) fs::remove(located(memoOf(path)));
}

// Changes the current folder while the dialogs are shown.
struct InFolder {
  fs::path previous;
  explicit InFolder(const std::string& folder) {
    std::error_code ec;
    previous = fs::current_path(ec);
    // A folder that cannot be entered raises no error; the dialogs then open in the folder that
    // was current.
    if (!folder.empty()) fs::current_path(shell::targetPath(folder), ec);
  }
  ~InFolder() {
    std::error_code ec;
    if (!previous.empty()) fs::current_path(previous, ec);
  }
};

// Folder and extension do not count towards the limit: MONTHLY.FRX has length 7.
size_t stemLength(const std::string& name) { return shell::text::charCount(shell::stripext(shell::Strippath(name))); }

}  // namespace

void setCopyStepHook(std::function<void(const std::string&)> hook) { copyHook() = std::move(hook); }

std::string storedLayoutName(const std::string& path) {
  const std::string folder = std::string(trimAll(textSetting("pf_frxdir")));
  std::error_code ec;
  fs::path full = located(path);
  fs::path dir = fs::absolute(shell::targetPath(folder.empty() ? "." : folder), ec).lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();  // "layouts/" names the folder "layouts"
  // Only a file directly in the layout folder is stored by its bare name; one in a subfolder keeps
  // its full path. The second comparison accepts a folder that differs only in letter case.
  if (full.parent_path() == dir || upper(full.parent_path().string()) == upper(dir.string()))
    return full.filename().string();
  return full.string();
}

std::string vxsavfrm(std::string_view oldArg, std::string_view typeWord, bool temporary, int limit, bool alwaysAsk) {
  verifyMessages();
  // 1. Kind, extensions, settings, template.
  const std::string old(trimAll(oldArg));
  // Any extension other than FRX, in either case, is handled as a label.
  const bool report = upper(shell::text::lastChars(old, 3)) == "FRX";
  const std::string ext = report ? "FRX" : "LBX", memoExt = report ? "FRT" : "LBT";
  const std::string folder = trimText("pf_frxdir");
  trimText("vx_seclvl"), trimText("pg_frxhdr"), trimText("pg_lbxhdr");
  const bool standardDialog = flagSetting("pf_chgdir") || textSetting("vx_seclvl") == "*";
  if (limit <= 0) limit = 8;
  const std::string templ = layout::vxtempla(ext, "NAME", "", textSetting("out_style"));
  const std::string templWord = report ? "Report" : "Label";
  const std::string requestName = fileComponent(textSetting("rq_name"));
  // The request's own name: one component inside the layout folder, never cut to the limit.
  const std::string defaultName = requestName.empty() ? std::string() : inFolder(folder, requestName + "." + ext);

  std::string name;
  // 2. The automatic name.
  if (temporary && !alwaysAsk && !defaultName.empty() && (!exists(defaultName) || sameFile(defaultName, old)) &&
      !sameFile(defaultName, templ)) {
    // Reached without a dialog when the default name is free or already belongs to this layout,
    // and is not the template. For request ORDERS and no ORDERS.FRX in the folder, that file name
    // is taken at once.
    name = defaultName;
  } else {
    // 3. Asking.
    if (temporary && !defaultName.empty() && exists(defaultName)) tell(kAlreadyThere, requestName + "~" + ext);
    InFolder inLayoutFolder(folder);
    // The name of a temporary layout is not offered as a suggestion unless alwaysAsk is set.
    std::string start = temporary && !alwaysAsk ? std::string() : shell::Strippath(old);
    if (standardDialog) {
      // 4. The platform's save dialog.
      for (;;) {
        rt::FileRequest req;
        req.title = "Save layout as:";
        req.fileName = start;
        req.extensions = {ext};
        std::optional<std::string> chosen = rt::current().host().putFile(req);
        // Cancelling and a blank name are treated alike: the empty name means below that nothing
        // is saved.
        if (!chosen || trimAll(*chosen).empty()) {
          name.clear();
          break;
        }
        name = std::string(trimAll(*chosen));
        // A name typed without a dot gets the layout's extension, so SALES becomes SALES.FRX; a
        // name with a dot is left as typed.
        if (shell::Strippath(name).find('.') == std::string::npos) name += "." + ext;
        // Every refusal below returns to the dialog, which then opens with the name just tried.
        start = shell::Strippath(name);
        if (!shell::vxvalfil(name, memoExt)) continue;
        // Saving a layout over itself needs no warning. For another existing file the template
        // test comes before the question, so the user cannot agree to overwrite the template.
        if (exists(name) && !sameFile(name, old)) {
          if (sameFile(name, templ)) {
            tell(kTemplate, templWord);
            continue;
          }
          if (!ask(kOverwriteStandard, name)) continue;
        }
        // With a limit of 8, MONTHLY1 is accepted and QUARTERLY, with 9 characters, is asked for
        // again.
        if (stemLength(name) <= static_cast<size_t>(limit)) break;
        tell(kTooLong, std::string(typeWord) + "~" + std::to_string(limit));
      }
    } else {
      // 5. The program's own dialog over the layout folder's files.
      for (;;) {
        name = vxputfil("Save layout as:", start, ext);
        if (trimAll(name).empty()) {
          name.clear();
          break;
        }
        start = shell::Strippath(name);
        // The same order of tests as in the platform dialog: own file, template, then the
        // overwrite question.
        if (exists(name) && !sameFile(name, old)) {
          if (sameFile(name, templ)) {
            tell(kTemplate, templWord);
            continue;
          }
          if (!ask(kOverwriteOwn, name)) continue;
        }
        break;
      }
    }
    if (!name.empty()) name = located(name).string();  // relative to the layout folder, while it is current
  }  // 6. The previous folder is current again.

  // 7-9. Store the name, copy the layout to it, remove what is no longer wanted.
  if (name.empty()) {
    if (temporary) deleteLayout(old);
    return temporary ? std::string() : old;
  }
  std::string stored;
  // A registered VXFRMPTH decides the stored form in place of storedLayoutName. An answer that is
  // not text becomes empty and ends the save below.
  if (const rt::FunctionInfo* fn = rt::functions().find("VXFRMPTH")) {
    std::vector<rt::CallArg> args(1);
    args[0].value = Value::text(name);
    Value v = fn->fn(args);
    stored = v.isText() ? std::string(trimAll(v.asString())) : std::string();
  } else {
    stored = storedLayoutName(name);
  }
  // Nothing has been copied yet, so an empty stored name ends just as a cancelled dialog does.
  if (stored.empty()) {
    if (temporary) deleteLayout(old);
    return temporary ? std::string() : old;
  }
  // A bare stored name needs the layout folder in front again, because that folder is no longer
  // current: ORDERS.FRX becomes a path inside pf_frxdir.
  const std::string target = shell::JUSTPATH(stored).empty() ? inFolder(folder, stored) : stored;
  // When the target is the old file itself, both steps are skipped; deleting the old layout would
  // remove the one just saved.
  if (!sameFile(target, old)) {
    try {
      copyLayout(old, target);
    } catch (const std::exception& e) {
      // The edited layout stays where it is; nothing is stored.
      tell(kCopyFailed, target + "~" + e.what());
      // The answer is empty for a temporary layout, although its file is kept here, unlike after a
      // cancelled dialog.
      return temporary ? std::string() : old;
    }
    // A temporary layout goes without a question; for a lasting one the user decides, and the new
    // name is answered either way.
    if (temporary || ask(kDeleteOld, std::string(typeWord) + "~" + old)) deleteLayout(old);
  }
  return stored;
}

}  // namespace output
