// The layout transporter over rpt::Layout.

#include "platform/transporter.h"

#include <vector>

#include "reports/layout.h"
#include "reports/stamp.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace plat {

namespace {

rt::Value call(const rt::FunctionInfo& fn, std::initializer_list<std::string> texts) {
  std::vector<rt::CallArg> args;
  for (const std::string& t : texts) args.push_back({rt::Value::text(t), nullptr, {}});
  return fn.fn(args);
}

// Says that a conversion cannot be made: through the message service when the program has one (the
// shell registers it at load time), else in a box.
void notAvailable(const std::string& file, std::string_view from, std::string_view to) {
  // Reads for example "sales.lay (DOS to WINDOWS)"; both the message service and the box show this
  // text.
  std::string what = file + " (" + std::string(from) + " to " + std::string(to) + ")";
  for (char& c : what)
    if (c == '~') c = '-';  // "~" would split the message's values
  if (const rt::FunctionInfo* msgsvc = rt::functions().find("MSGSVC")) {
    // MSGSVCVERIFY is optional and runs before MSGSVC with the same key, so the message's text is
    // handed over before the message is asked for.
    if (const rt::FunctionInfo* verify = rt::functions().find("MSGSVCVERIFY"))
      call(*verify, {kTransportNotAvailable, "OK",
                     "This layout cannot be converted: the conversion of  %C1%  is not available on this platform.",
                     "stop.bmp"});
    call(*msgsvc, {kTransportNotAvailable, what});
    return;
  }
  rt::MessageRequest box;
  box.title = "Kelvane!";
  box.text = "The conversion of " + what + " is not available on this platform.";
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
}

}  // namespace

int vxtrnprt(const std::string& file, int type, bool, bool, std::string_view from, std::string_view to, bool) {
  // Tested before the layout is opened, so a refused conversion leaves the file untouched.
  if (type != 0 || !rpt::graphicalPlatform(std::string(from)) || !rpt::graphicalPlatform(std::string(to))) {
    notAvailable(file, from, to);
    return 0;
  }
  try {
    rpt::Layout layout = rpt::Layout::open(file);
    // Counts as success without a save, so a second run does not add the target records twice.
    if (layout.hasPlatform(std::string(to))) return 1;  // nothing to add
    // The loop walks pointers to records, so the copies are gathered aside: growing the layout's
    // own list meanwhile could leave those pointers dangling.
    std::vector<rpt::LayoutRecord> copies;
    for (const rpt::LayoutRecord* r : layout.platformRecords(std::string(from))) {
      rpt::LayoutRecord c = *r;
      c.platform = std::string(to);
      // The copy would otherwise carry the id of the record it came from.
      c.uniqueid = rpt::newUniqueId();
      c.timestamp = rpt::packedStamp(rt::current().clock().now());
      copies.push_back(std::move(c));
    }
    // A layout without records of the source platform counts as a failure and is not saved.
    if (copies.empty()) return 0;
    auto& records = layout.records();
    records.insert(records.end(), copies.begin(), copies.end());
    layout.save(file);
  } catch (const rt::Error&) {
    // Run-time errors from opening or saving become the result 0; other exceptions pass on to the
    // caller.
    return 0;
  }
  return 1;
}

}  // namespace plat
