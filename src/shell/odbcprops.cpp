#include "shell/odbcprops.h"

#include <algorithm>
#include <string>

#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace shell {

namespace {

constexpr int64_t kSecond = 1000;

// "VX" and eight characters that no other cursor name of this run has.
std::string uniqueCursorName() {
  static uint64_t serial = 0;
  uint64_t n = static_cast<uint64_t>(rt::current().clock().now()) * 131 + ++serial;
  std::string out = "VX";
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int i = 0; i < 8; ++i, n /= 36) out += digits[n % 36];
  return out;
}

// The pause before asking again, by the milliseconds that have passed since the first request.
int64_t pauseAfter(int64_t elapsed) {
  if (elapsed <= 8 * kSecond) return kSecond;
  int64_t seconds = (elapsed / kSecond + 19) / 20;
  return std::min<int64_t>(seconds, 30) * kSecond;
}

// Closes a result cursor wherever the run keeps it: in a work area, or in the store of results.
void closeCursor(const std::string& alias) {
  rt::Session& session = rt::session();
  if (rt::WorkArea* area = session.find(alias)) session.close(area->number());
  rt::current().get<rt::ResultCursors>().byAlias.erase(rt::upperName(alias));
}

}  // namespace

int VXSetOpt(int handle, std::string_view property, const rt::Value& value) {
  return rt::odbc().setProp(handle, property, value);
}

rt::Value VXGetOpt(int handle, std::string_view property) { return rt::odbc().getProp(handle, property); }

int VXCols(int handle, std::string_view table, std::string_view format, rt::Array& columns) {
  rt::Runtime& run = rt::current();
  rt::Session& session = rt::session();
  const int selected = session.selected();
  session.select(0);
  std::string cursor = uniqueCursorName();
  int code = -1;
  if (handle > 0) {
    std::string name(text::trimAll(table)), form(text::trimAll(format));
    int64_t start = run.clock().now();
    while ((code = rt::odbc().columns(handle, name, form, cursor)) == 0)
      run.clock().sleep(pauseAfter(run.clock().now() - start));
  }
  if (code > 0) {
    if (const rt::ResultSet* rs = rt::findCursor(cursor); rs && !rs->rows.empty()) {
      size_t cols = rs->columns.size();
      columns.redimension(rs->rows.size(), cols);
      for (size_t r = 0; r < rs->rows.size(); ++r)
        for (size_t c = 0; c < cols; ++c) {
          rt::Value v = rs->rows[r][c];
          if (c == 0 && v.isText()) v = rt::Value::text(std::string(text::trimAll(v.asString())));
          columns.at(r + 1, c + 1) = std::move(v);
        }
    }
    closeCursor(cursor);
    session.select(selected);
  } else {
    rt::MessageRequest notice;
    notice.text = "problem executing sqlcolumns";
    notice.icon = rt::Icon::Stop;
    run.host().messageBox(notice);
  }
  return code;
}

}  // namespace shell
