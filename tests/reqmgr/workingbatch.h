#pragma once
// The working batch TMP_BATCH as the batch builder makes it, for tests of the window's batch work: the
// command table's columns with norder before out_b4gen, in a new work area.

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"

namespace reqmgr::testing {

inline rt::WorkArea& makeWorkingBatch() {
  std::vector<rt::FieldDef> fields = shell::batchFields();
  auto named = [&](const char* name) {
    return std::find_if(fields.begin(), fields.end(), [&](const rt::FieldDef& f) { return f.name == name; });
  };
  const rt::FieldDef norder = *named("NORDER");
  fields.erase(named("NORDER"));
  fields.insert(named("OUT_B4GEN"), norder);
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea& batch = s.createCursor("TMP_BATCH", fields);
  s.select(former);
  return batch;
}

// A step row as adding a request makes it.
inline void addStep(rt::WorkArea& batch, const std::string& action, const std::string& request,
                    const std::string& sendto = {}, int norder = 0) {
  batch.appendBlank();
  batch.replace("action", rt::Value::text(action));
  batch.replace("request", rt::Value::text(request));
  batch.replace("sendto", rt::Value::text(sendto));
  batch.replace("norder", rt::Value::number(norder));
}

}  // namespace reqmgr::testing
