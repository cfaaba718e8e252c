#include "workbench/previewsample.h"

#include <algorithm>

#include "editor/requestvalues.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/orequest.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"

namespace workbench {

namespace {

// The names refresh() writes beside the request row's fields and the line families.
const char* const kRefreshed[] = {"out_detsum", "rq_snotes", "out_lndscp", "out_pgsize", "grp_key", "grp_count"};
// The row values' prefixes; every visible name of them is private to the frame too.
const char* const kRowFamilies[] = {"rq_*", "out_*", "oj_*", "top_*"};

}  // namespace

void withRequestValues(model::orequest& request, const std::function<void()>& work) {
  rt::Names& names = rt::current().names();
  rt::Session& s = rt::session();
  const int former = s.selected();
  {
    auto frame = names.pushFrame();
    editor::RequestValues(names).declareFamilies();
    std::vector<std::string> own;
    for (const char* family : kRowFamilies)
      for (std::string& n : names.visible(family)) own.push_back(std::move(n));
    for (const model::RequestProperty& p : model::requestProperties())
      if (*p.field) own.emplace_back(p.field);
    for (const char* n : kRefreshed) own.emplace_back(n);
    for (const std::string& n : own) {
      // A private copy that starts with the caller's value, so what refresh() leaves alone reads as before.
      const rt::Variable* outer = names.find(n);
      const bool scalar = outer && !outer->isArray();
      const rt::Value v = scalar ? outer->value : rt::Value();
      names.declarePrivate(n);
      if (scalar) names.assign(n, v);
    }
    request.refresh();
    work();
  }
  s.select(former);
}

PreviewSample::Engine PreviewSample::queryEngine() {
  Engine e;
  e.statement = [] {
    rt::Value display, tally, tallyText, statement;
    query::VXREQPRO("SQL-STRING", display, tally, tallyText, statement);
    return statement.isText() ? statement.asString() : std::string();
  };
  e.read = [] { return query::sampleQuery(); };
  return e;
}

PreviewSample::PreviewSample(Engine engine) : engine_(std::move(engine)) {}

PreviewSample::~PreviewSample() = default;

bool PreviewSample::update(model::orequest& request) {
  if (running_) {
    // Stop the read in progress; it starts again with the new values once it has stopped.
    again_ = true;
    rt::current().host().pushKey(rt::key::Esc);
    return false;
  }
  bool readAny = false;
  do {
    again_ = false;
    readAny = read(request) || readAny;
  } while (again_);
  return readAny;
}

bool PreviewSample::read(model::orequest& request) {
  bool ran = false;
  if (!request.columns() || request.columns()->Count() == 0) {
    // Nothing to read: the bands show their titles and stored texts.
    haveRows_ = false;
    rows_ = {};
    statement_.clear();
    status_.clear();
    return false;
  }
  shell::MessageCapture shown;  // the status line tells what went wrong, not a box
  withRequestValues(request, [&] {
    const std::string statement = engine_.statement();
    if (statement == statement_ && !again_) return;
    if (statement.empty()) {
      // No statement: no columns yet, or one that cannot be built.
      statement_.clear();
      haveRows_ = false;
      rows_ = {};
      const std::string why =
          shown.messages().empty() ? "the request's statement could not be built." : shown.messages().front();
      status_ = "Sample not read: " + why;
      rt::current().host().setStatus(status_);
      return;
    }
    rt::Host& host = rt::current().host();
    const std::string before = host.status();
    running_ = true;
    status_ = kReading;
    host.setStatus(status_);
    query::Sample got;
    try {
      got = engine_.read();
    } catch (...) {
      running_ = false;
      throw;
    }
    running_ = false;
    ran = true;
    statement_ = statement;
    haveRows_ = got.ok;
    rows_ = {};
    if (got.ok) {
      if (const rt::ResultSet* rs = rt::findCursor(query::kSampleAlias)) rows_ = *rs;
      status_.clear();
    } else if (got.stopped) {
      status_ = kStopped;
      statement_.clear();  // read again after the next change
    } else {
      status_ = "Sample not read: " + got.error;
    }
    host.setStatus(status_.empty() ? before : status_);
  });
  return ran;
}

std::vector<std::string> PreviewSample::fields() const {
  std::vector<std::string> out;
  if (!haveRows_) return out;
  for (const rt::ResultColumn& c : rows_.columns) out.push_back(c.name);
  return out;
}

std::vector<std::string> PreviewSample::axisValues(model::orequest& request, int axis) const {
  std::vector<std::string> out;
  if (!haveRows_ || axis < 1 || static_cast<size_t>(axis) > rows_.columns.size()) return out;
  const size_t at = static_cast<size_t>(axis - 1);
  std::vector<rt::Value> seen;
  for (const std::vector<rt::Value>& row : rows_.rows) {
    if (at >= row.size()) continue;
    const rt::Value& v = row[at];
    if (v.isNull() || v.isEmptyValue()) continue;
    if (std::none_of(seen.begin(), seen.end(), [&](const rt::Value& s) { return s.identical(v); })) seen.push_back(v);
  }
  // Ordered as the axis's sort line orders the report; a sample read in another order still shows the
  // first three values the report would.
  auto lines = request.sorts();
  if (lines && lines->Count() >= static_cast<size_t>(axis)) {
    auto line = std::dynamic_pointer_cast<model::crqstsortline>(lines->line(static_cast<size_t>(axis)));
    const bool descending = line && rt::chars::upper(line->order()).rfind('D', 0) == 0;
    std::stable_sort(seen.begin(), seen.end(), [&](const rt::Value& a, const rt::Value& b) {
      const int c = rt::compareValues(a, b, rt::TextMatch::Padded);
      return descending ? c > 0 : c < 0;
    });
  }
  for (const rt::Value& v : seen) {
    if (out.size() == 3) break;
    out.emplace_back(rt::chars::trim(rt::displayText(v, rt::current().sets())));
  }
  return out;
}

void PreviewSample::close() {
  haveRows_ = false;
  rows_ = {};
  statement_.clear();
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find(query::kSampleAlias)) s.close(a->number());
}

}  // namespace workbench
