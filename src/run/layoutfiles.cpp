/*
 * Picks the layout a run works on, moves it through temporary copies and deletes what the run
 * made. chooseLayout comes first and records both the source (realfrx) and the layout in use
 * (ed_frxname). fnFrxIsolate may later point ed_frxname at a copy reduced to one platform.
 * removeRunLayout comes last and compares these names, together with run_genfrx and run_frxcopy,
 * to tell the run's files from the request's own.
 */
#include "run/layoutfiles.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "layout/vxgenxtb.h"
#include "output/vxrunrpt.h"
#include "output/vxsavfrm.h"
#include "reports/layout.h"
#include "run/runvalues.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/filer.h"
#include "shell/lists.h"
#include "shell/paths.h"
#include "shell/vxbatch.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

// For example, reports\sales.frx gives reports\sales, while data.v2\sales stays whole because its
// dot stands before the last separator.
std::string STRIPEXT(std::string_view name) {
  const size_t sep = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string fnCopyFrx(const std::string& file) {
  const std::string copy = (fs::path(runTempFolder()) / fs::path(file).filename()).string();
  // A layout that already lies in the temporary folder must not be copied onto itself, so the
  // absolute, normalized paths are compared first.
  if (fs::absolute(copy).lexically_normal() != fs::absolute(file).lexically_normal())
    shell::vxfiler("COPY", file, copy);
  // Kept so the clean-up removes this copy even when the run goes on to an isolated one.
  if (rt::current().names().exists("run_frxcopy")) assignValue("run_frxcopy", Value::text(copy));
  return copy;
}

bool fnFrxIsolate(const std::string& platform) {
  // Set ahead of the tests, so both successful exits leave 2; the exit without matching records
  // sets 0.
  assignValue("gnrptpform", Value::number(2));
  const std::string current = text("ed_frxname");
  const std::string folder = runTempFolder();
  const std::string fileName = fs::path(current).filename().string();
  std::string target = (fs::path(folder) / fileName).string();
  rpt::Layout layout = rpt::Layout::open(current);
  const std::string wanted = upper(platform);
  bool other = false;
  // Case and surrounding blanks do not count. A layout without records has no other platform
  // either and is left as it is.
  for (const rpt::LayoutRecord& r : layout.records()) other = other || upper(trim(r.platform)) != wanted;
  if (!other) return true;
  std::error_code ec;
  // Saving under the same name would overwrite the layout being read, so the name changes:
  // QUARTERLY.frx becomes QUARTERX.frx and SALES.frx becomes SALESX.frx. A target that does not
  // exist yet counts as different.
  if (fs::equivalent(fs::path(current), fs::path(target), ec)) {
    const std::string stem = STRIPEXT(fileName);
    const std::string ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : std::string();
    target = (fs::path(folder) / (stem.substr(0, std::min<size_t>(7, stem.size())) + "X" + ext)).string();
  }
  const rpt::Layout kept = layout.platformCopy(platform);
  if (kept.records().empty()) {
    assignValue("gnrptpform", Value::number(0));
    return false;
  }
  kept.save(target);
  assignValue("ed_frxname", Value::text(target));
  return true;
}

bool StuffTags(const std::string& file) { return output::stufftags(file); }

std::string generatedLayoutName(const std::string& folder, const std::string& request, bool report) {
  // Request SALES in process 4711 gives SALES_4711_1.frx, and the next label layout ends in
  // _2.lbx. The counter is atomic, so two threads cannot draw the same number.
  static std::atomic<unsigned> runs{0};
  const std::string stem = output::fileComponent(trim(request), "layout") + "_" + std::to_string(::getpid()) + "_" +
                           std::to_string(++runs);
  fs::path dir(folder.empty() ? std::string(".") : folder);
  return (dir / (stem + (report ? ".frx" : ".lbx"))).string();
}

bool chooseLayout(std::string_view option) {
  const std::string custom = trim(text("out_frx"));
  if (custom.empty()) {
    const std::string folder = flag("lg_ovrpath") ? trim(text("lg_outdir")) : trim(text("pf_outdir"));
    assignValue("ed_outdir", Value::text(folder));
    // A cross-tab gets a report layout whatever its output type is.
    const bool report = begins(text("out_type"), "Report") || flag("glxtab");
    assignValue("ed_frxname", Value::text(generatedLayoutName(folder, text("rq_name"), report)));
    assignValue("gnrptpform", Value::number(2));
    assignValue("run_genfrx", Value::logical(true));
  } else {
    assignValue("ed_outdir", Value::text(trim(text("pf_frxdir"))));
    const std::string file = shell::Addfrxpath(custom);
    assignValue("ed_frxname", Value::text(file));
    const Value platforms = shell::vxpltfrm(file);
    const std::string list = platforms.isText() ? trim(platforms.asString()) : std::string();
    assignValue("lccurpform", Value::text(list));
    if (list.empty()) return false;
  }
  // SQL-SHOW begins with SQL as well and has to be excluded by name.
  if (begins(option, "SQL") && !begins(option, "SQL-SHOW"))
    shell::UpdBatch("vx_frxname", Value::memo(text("ed_frxname")));
  // Must be stored before the next statement turns ed_frxname into the working copy; otherwise the
  // clean-up could not tell the request's layout from the copy.
  assignValue("realfrx", Value::text(text("ed_frxname")));
  if (!custom.empty()) assignValue("ed_frxname", Value::text(fnCopyFrx(text("ed_frxname"))));
  return true;
}

void removeRunLayout() {
  const std::string realfrx = text("realfrx"), frx = text("ed_frxname"), copy = text("run_frxcopy");
  const bool generated = flag("run_genfrx");
  std::error_code ec;
  const auto remove = [&](const std::string& file) {
    if (!file.empty() && fs::exists(file, ec)) shell::vxfiler("DELETE", file);
  };
  // The request's own layout is never removed: only what this run made.
  if (!realfrx.empty() && frx != realfrx) remove(frx);
  if (!copy.empty() && copy != realfrx && copy != frx) remove(copy);
  if (generated && !realfrx.empty()) remove(realfrx);
  // A cross-tab's stripes are named after the layout the run worked on; none of them is kept.
  if (flag("glxtab") && !frx.empty())
    for (int n = 1; n <= 26; ++n) remove(layout::stripeFile(frx, n));
  // Comes last because the working copies deleted above lie in this folder.
  removeRunTempFolder();
}

namespace {

const rt::PureFunctionRegistrar pureRegistrar{
    {"STRIPEXT", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::text(STRIPEXT(a[0].value.asString())); }},
};
const rt::FunctionRegistrar registrar{
    {"FNCOPYFRX", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::text(fnCopyFrx(a[0].value.asString())); }},
    {"FNFRXISOLATE", 1, 1,
     [](std::vector<rt::CallArg>& a) { return Value::logical(fnFrxIsolate(a[0].value.asString())); }},
};

}  // namespace

}  // namespace run
