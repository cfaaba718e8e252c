#include "shell/valuesource.h"

#include <algorithm>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/names/names.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "shell/sqlconmgr.h"

namespace shell {

namespace {

// The sources of this run that are open, by their address (a source leaves the list when it closes).
struct OpenSources {
  std::vector<ValueSource*> open;
};
OpenSources& openSources() {
  return rt::current().get<OpenSources>();
}

void enlist(ValueSource* s) {
  openSources().open.push_back(s);
}
void delist(ValueSource* s) {
  if (OpenSources* o = rt::current().find<OpenSources>()) std::erase(o->open, s);
}

// The driver's message of the last error, without the driver manager's prefixes in brackets.
std::string driverMessage() {
  const rt::LastErrorDetails& last = rt::current().get<rt::LastErrorDetails>();
  std::string m = !last.odbc.empty() ? last.odbc.front().message : last.message;
  if (size_t at = m.rfind(']'); at != std::string::npos) m = m.substr(at + 1);
  m = std::string(rt::chars::trim(m));
  return m.empty() ? std::string("The statement failed on the remote connection.") : m;
}

}  // namespace

std::shared_ptr<ValueSource> ValueSource::ofCursor(const std::string& cursor, bool owned, int field) {
  std::shared_ptr<ValueSource> s(new ValueSource);
  s->name_ = cursor;
  s->owned_ = owned;
  s->field_ = field;
  s->open_ = true;
  enlist(s.get());
  return s;
}

std::shared_ptr<ValueSource> ValueSource::runNative(std::string_view statement, const std::string& cursor) {
  rt::Session& session = rt::session();
  const int selected = session.selected();
  {
    // A list reads and changes nothing: what the statement evaluates has no effect.
    rt::PureScope pure;
    rt::Sql::execute(statement);
  }
  // The new cursor is selected; the caller's work area is selected again.
  if (session.areas().count(selected)) session.select(selected);
  if (!session.find(cursor)) throw rt::Error(rt::err::AliasNotFound, cursor);
  return ofCursor(cursor, true);
}

std::shared_ptr<ValueSource> ValueSource::runRemote(int handle, const std::string& statement,
                                                    const std::string& name, std::string& error) {
  settleValueSources(handle);
  rt::Odbc& odbc = rt::odbc();
  // The statement fetches a page at a time and waits for the list to ask for the next.
  const rt::Value async = odbc.getProp(handle, "Asynchronous");
  const rt::Value fetchSize = odbc.getProp(handle, "FetchSize");
  const rt::Value maxRecords = odbc.getProp(handle, "MaxRecords");
  odbc.setProp(handle, "Asynchronous", rt::Value::logical(true));
  odbc.setProp(handle, "FetchSize", rt::Value::number(static_cast<double>(kPageRows)));
  odbc.setProp(handle, "MaxRecords", rt::Value::number(-1));
  rt::current().get<rt::LastErrorDetails>().clear();
  if (vxsqlconmgr* mgr = sqlManager()) mgr->logwrite(statement);
  int rc = -1;
  try {
    rc = odbc.exec(handle, statement, name);
  } catch (const rt::Error& e) {
    error = e.message();
  }
  odbc.setProp(handle, "Asynchronous", async);
  odbc.setProp(handle, "FetchSize", fetchSize);
  odbc.setProp(handle, "MaxRecords", maxRecords);
  if (rc < 0) {
    if (error.empty()) error = driverMessage();
    return nullptr;
  }
  std::shared_ptr<ValueSource> s(new ValueSource);
  s->name_ = name;
  s->handle_ = handle;
  s->open_ = true;
  enlist(s.get());
  // A statement that fails on the server fails before its first row: that is an error of the start too.
  if (!s->readRemote() && !s->error_.empty()) {
    error = s->error_;
    return nullptr;
  }
  return s;
}

std::shared_ptr<ValueSource> ValueSource::ofValues(std::vector<rt::Value> values) {
  std::shared_ptr<ValueSource> s(new ValueSource);
  s->rows_ = std::move(values);
  s->ended_ = true;
  return s;
}

ValueSource::~ValueSource() {
  try {
    close();
  } catch (...) {
    // Releasing a list never throws.
  }
}

bool ValueSource::canFetchMore() const {
  if (handed_ < rows_.size()) return true;
  if (ended_ || !open_) return false;
  if (handle_ > 0) return true;
  rt::WorkArea* area = rt::session().find(name_);
  return area && area->used() && area->table().recordCount() > rows_.size();
}

size_t ValueSource::readNative(size_t most) {
  rt::WorkArea* area = rt::session().find(name_);
  if (!area || !area->used()) {
    ended_ = true;
    return 0;
  }
  const size_t total = area->table().recordCount();
  const size_t upTo = std::min(total, rows_.size() + most);
  const uint32_t recno = area->recno();
  const bool eof = area->eof();
  for (size_t r = rows_.size() + 1; r <= upTo; ++r) {
    area->goTo(static_cast<uint32_t>(r));
    rows_.push_back(area->get(field_));
  }
  if (rows_.size() >= total) ended_ = true;
  // The cursor's own pointer stays where it stood.
  if (eof || recno < 1 || recno > total)
    area->place(0, false);
  else
    area->goTo(recno);
  return upTo;
}

// One page from the connection; false when the statement has ended (or failed: error_ says why).
bool ValueSource::readRemote() {
  rt::ResultSet page;
  int rc = -1;
  try {
    rc = rt::odbc().fetchPage(handle_, page);
  } catch (const rt::Error& e) {
    error_ = e.message();
  }
  for (auto& row : page.rows) rows_.push_back(row.empty() ? rt::Value::text("") : std::move(row.front()));
  if (rc == 0) return true;
  if (rc < 0 && error_.empty()) error_ = driverMessage();
  ended_ = true;  // the statement has ended: nothing is left open on the connection
  return false;
}

size_t ValueSource::fetchMore(size_t most) {
  if (handle_ > 0) {
    while (rows_.size() < handed_ + most && !ended_ && open_ && readRemote()) {
    }
  } else if (!ended_ && open_ && rows_.size() < handed_ + most) {
    readNative(handed_ + most - rows_.size());
  }
  const size_t before = handed_;
  handed_ = std::min(rows_.size(), handed_ + most);
  return handed_ - before;
}

void ValueSource::fetchAll() {
  while (canFetchMore()) fetchMore(std::max<size_t>(kPageRows, rows_.size()));
}

std::string ValueSource::text(size_t row) const {
  const rt::Value& v = rows_.at(row);
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isText()) return std::string(rt::chars::trimRight(v.asString()));
  const rt::Settings& sets = rt::current().sets();
  if (v.type() == rt::Type::Date) return rt::dtoc(v.julianDay(), sets);
  if (v.type() == rt::Type::DateTime) return rt::ttoc(v.millis(), sets);
  if (v.type() == rt::Type::Logical) return v.asLogical() ? "Yes" : "No";
  if (v.isNumeric()) return std::string(rt::chars::trim(rt::numberText(v, sets)));
  return v.asString();
}

size_t ValueSource::entryWidth() const {
  if (handed_ == 0) return 0;
  const rt::Value& v = rows_[handed_ - 1];
  return v.isText() ? rt::chars::count(v.asString()) : rt::chars::count(text(handed_ - 1));
}

long ValueSource::find(std::string_view wanted) const {
  const std::string_view w = rt::chars::trimRight(wanted);
  for (size_t i = 0; i < handed_; ++i)
    if (text(i) == w) return static_cast<long>(i);
  return -1;
}

void ValueSource::close() {
  if (!open_) return;
  open_ = false;
  delist(this);
  if (handle_ > 0) {
    rt::Odbc& odbc = rt::odbc();
    if (!ended_ && odbc.isOpen(handle_) && odbc.busy(handle_)) odbc.cancel(handle_);
    ended_ = true;
    return;
  }
  if (!owned_) return;
  rt::Session& session = rt::session();
  if (rt::WorkArea* area = session.find(name_)) session.close(area->number());
}

bool valueSourceOpen(std::string_view name) {
  const std::string wanted = rt::upperName(name);
  for (const ValueSource* s : openSources().open)
    if (rt::upperName(s->name()) == wanted) return true;
  return false;
}

void settleValueSources(int handle) {
  if (handle <= 0) return;
  // Reading a source to its end takes it off the list, so the list is copied first.
  const std::vector<ValueSource*> open = openSources().open;
  for (ValueSource* s : open)
    if (s->connection() == handle) s->settle();
}

void ValueSource::settle() {
  while (handle_ > 0 && open_ && !ended_ && readRemote()) {
  }
}

}  // namespace shell
