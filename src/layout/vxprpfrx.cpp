// The layout preparation of a run, and its entry in the query engine's RunServices table.

#include "layout/vxprpfrx.h"

#include "layout/genlabel.h"
#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "layout/records.h"
#include "reports/transporter.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/graphical.h"
#include "shell/lists.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

// Both sizes are zeroed first, so each early return, a missing header and a failed open all report
// 0, which the caller reads as no size known.
void fnGetFrxHW(const std::string& file, double& height, double& width) {
  height = width = 0;
  const std::string type = upper(trimAll(shell::textSetting("out_type")));
  if (!startsWith(type, "REPORT") || shell::flagSetting("glxtab")) return;
  // A layout that cannot be opened is not an error here; the run goes on without a page size.
  try {
    const rpt::Layout layout = rpt::Layout::open(file);
    if (const rpt::LayoutRecord* h = layout.header("DOS")) {
      height = h->height;
      width = h->width;
    }
  } catch (const rt::Error&) {
  }
}

bool vxprpfrx(const PrepareSteps& steps) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  // The destructor puts the selected work area back on every way out, including an exception from
  // a generator or the conversion.
  struct Restore {
    rt::Session& s;
    int former;
    ~Restore() {
      if (former > 0) s.select(former);
    }
  } restore{s, former};
  bool result = true;

  const std::string type(trimAll(shell::textSetting("out_type")));
  const std::string option = upper(trimAll(shell::textSetting("run_opt")));
  const bool vantoris = same(shell::textSetting("out_sendto"), "VANTORIS");
  const bool report = startsWith(type, "Report"), label = startsWith(type, "Label");
  // These run options need no layout, so the preparation is skipped and the answer is true, unless
  // the output goes to VANTORIS.
  const bool quiet = startsWith(option, "COUNT") || startsWith(option, "SQL") || startsWith(option, "FILTER STRING");
  rt::Names& names = rt::current().names();
  if ((report || label) && (!quiet || vantoris)) {
    const std::string custom(trimAll(shell::textSetting("out_frx")));
    const std::string file(trimAll(shell::textSetting("ed_frxname")));
    const bool crossTab = shell::flagSetting("glxtab");
    if (custom.empty()) {
      // 2 stands for graphical output and 1 for character output, as the custom branch below
      // shows; a generated layout always gets 2.
      shell::setSetting("gnrptpform", rt::Value::number(2), false);
      // The generators take their fonts from the style table's current row: the request's style.
      shell::fngui(shell::textSetting("out_style"));
      // For a cross-tab nothing is generated at this point; result stays true and the print
      // settings are still completed.
      if (!crossTab) {
        if (label)
          result = steps.label ? steps.label(file, type) : vxlbxgen(file, type, "");
        else
          result = steps.report ? steps.report(file, type) : vxfrxgen(file, type, "");
      }
    } else {
      // The platform list is read from the file only when the setting is blank, and is then stored
      // so that later readers find it.
      std::string platforms = shell::textSetting("lccurpform");
      if (trimAll(platforms).empty()) {
        platforms = textOf(shell::vxpltfrm(file));
        shell::setSetting("lccurpform", rt::Value::text(platforms), false);
      }
      const std::string upperPlatforms = upper(platforms);
      // A working copy whose platforms cannot be read is judged by the style and the custom layout.
      const bool graphical = trimAll(platforms).empty()
                                 ? shell::fngui(shell::textSetting("out_style"), custom, "", shell::textSetting("out_sendto"))
                                 : contains(upperPlatforms, "WINDOWS") || contains(upperPlatforms, "MAC");
      // Conversion is needed only when MAC records are the sole graphical ones: "MAC" is
      // converted, a list that also has "WINDOWS" is left alone. A blank list never gets here,
      // even when the style makes the run graphical.
      if (graphical && !contains(upperPlatforms, "WINDOWS") && contains(upperPlatforms, "MAC")) {
        const int converted = steps.transport ? steps.transport(file)
                                              : rpt::vxtrnprt(file, 0, false, false, "MAC", "WINDOWS",
                                                               shell::flagSetting("pg_tranopt"));
        // A count below 1 means failure; the false result also skips the print settings below.
        if (converted < 1) {
          // The run stops rather than print a layout without records for this platform.
          shell::msgsvcverify("The layout could not be conv", "OK",
                              "The layout %C1% could not be converted for this platform.");
          shell::msgsvc(rt::Value::text("The layout could not be conv"), rt::Value::text(file));
          result = false;
        }
      }
      shell::setSetting("gnrptpform", rt::Value::number(graphical ? 2 : 1), false);
    }
    if (result) {
      double height = 0, width = 0;
      fnGetFrxHW(file, height, width);
      rt::Variable* settings = names.find("gapsettings");
      // A missing variable is declared first, while one that holds no array is only dimensioned.
      // Either way it becomes five zeros and is looked up again, since the first pointer may be
      // null.
      if (!settings || !settings->isArray()) {
        if (!settings) names.declarePublic("gapsettings");
        names.dimension("gapsettings", 5).fill(rt::Value::number(0));
        settings = names.find("gapsettings");
      }
      rt::Array& a = *settings->array;
      // Only a shorter array is resized, so one with a sixth element keeps it.
      if (a.size() < 5) a.redimension(5, 0);
      // Zero counts as not set, so a value the run already has wins. With a DOS header width of
      // 80, element 2 changes from 0 to 80; without such a header it stays 0.
      if (numberOf(a.at(2)) == 0 && width > 0) a.at(2) = rt::Value::number(width);
      if (numberOf(a.at(5)) == 0) a.at(5) = rt::Value::number(1);
    }
  }
  return result;
}

namespace {
// The query engine prepares a run's layout through this folder.
const bool registered = [] {
  // Initialising this constant fills the table entry at load time. The lambda takes no arguments
  // and passes the default steps, so runs started by the query engine use the real generators and
  // conversion.
  query::runServices().vxprpfrx = [] { return vxprpfrx(); };
  return true;
}();
}  // namespace

}  // namespace layout
