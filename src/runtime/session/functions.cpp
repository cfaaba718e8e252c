// The record and table functions of the expression language: where a work area is, what its table is,
// and its locks. An optional last argument names the work area by alias or number; without it the
// selected area answers.

#include <algorithm>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"

namespace rt {

namespace {

// A work-area or field number from a number argument (out-of-range values become 0 or the largest).
int whole(const Value& v) { return static_cast<int>(std::clamp(v.asNumber(), -1.0, 2147483647.0)); }

// The work area an argument names (alias text or number); the selected one when absent.
WorkArea& areaArg(std::vector<CallArg>& args, size_t i) {
  Session& s = session();
  if (i >= args.size()) return s.current();
  const Value& v = args[i].value;
  if (v.isNumeric()) return v.asNumber() == 0 ? s.current() : s.area(whole(v));
  if (v.isText()) return s.byAlias(v.asString());
  throw Error(err::InvalidArgument);
}

// Like areaArg, but an empty area answers `empty` instead of an error.
template <class F>
Value onTable(std::vector<CallArg>& args, size_t i, Value empty, F&& f) {
  WorkArea& a = areaArg(args, i);
  if (!a.used()) return empty;
  return f(a);
}

Value num(double d) { return Value::number(d, 10, 0); }

// Record numbers for RLOCK("1,3,5", alias).
std::vector<uint32_t> recordList(const std::string& text) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    std::string part = text.substr(i, j - i);
    i = j + 1;
    size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
    if (b == std::string::npos) continue;
    part = part.substr(b, e - b + 1);
    if (part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos) throw Error(err::InvalidArgument);
    uint64_t n = std::stoull(part);
    if (n > 0xFFFFFFFFu) throw Error(err::RecordOutOfRange);
    out.push_back(static_cast<uint32_t>(n));
  }
  return out;
}

// RLOCK() the current record, RLOCK(alias) that area's, RLOCK("1,3,5", alias) the listed ones.
Value rlockFn(std::vector<CallArg>& args) {
  if (args.size() == 2) return Value::logical(areaArg(args, 1).rlock(recordList(args[0].value.asString())));
  return Value::logical(areaArg(args, 0).rlock());
}

const PureFunctionRegistrar pureFns{
    {"RECNO", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.recno()); }); }},
    {"RECCOUNT", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.table().recordCount()); }); }},
    {"EOF", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.eof()); }); }},
    {"BOF", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.bof()); }); }},
    {"FOUND", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.found()); }); }},
    {"DELETED", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.deleted()); }); }},
    {"FIELD", 1, 2, [](std::vector<CallArg>& a) {
       return onTable(a, 1, Value::text(""), [&](WorkArea& w) {
         int n = whole(a[0].value);
         if (n < 1 || n > w.table().fieldCount()) return Value::text("");
         return Value::text(w.table().fields()[static_cast<size_t>(n - 1)].name);
       });
     }},
    {"FCOUNT", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.table().fieldCount()); }); }},
    {"ALIAS", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::text(""), [](WorkArea& w) { return Value::text(w.alias()); }); }},
    {"SELECT", 0, 1, [](std::vector<CallArg>& a) {
       Session& s = session();
       if (a.empty()) return num(s.selected());
       const Value& v = a[0].value;
       if (v.isNumeric()) {
         // SELECT(0): the selected area; SELECT(1): the highest unused one.
         if (v.asNumber() != 1) return num(s.selected());
         int n = Session::kMaxAreas;
         while (n > 1 && s.areas().count(n) && s.areas().at(n)->used()) --n;
         return num(n);
       }
       WorkArea* w = s.find(v.asString());
       return num(w ? w->number() : 0);
     }},
    {"USED", 0, 1, [](std::vector<CallArg>& a) {
       Session& s = session();
       if (a.empty()) return Value::logical(s.current().used());
       const Value& v = a[0].value;
       if (v.isNumeric()) return Value::logical(s.area(whole(v)).used());
       return Value::logical(s.find(v.asString()) != nullptr);
     }},
    {"DBF", 0, 1, [](std::vector<CallArg>& a) {
       return onTable(a, 0, Value::text(""), [](WorkArea& w) {
         std::string p = w.table().isCursor() ? w.table().name() : w.table().path();
         return Value::text(upperName(p));
       });
     }},
    {"ISRLOCKED", 0, 2, [](std::vector<CallArg>& a) {
       WorkArea& w = areaArg(a, 1);
       if (!w.used()) return Value::logical(false);
       uint32_t r = a.empty() || !a[0].value.isNumeric() ? w.recno() : static_cast<uint32_t>(std::max(0, whole(a[0].value)));
       return Value::logical(w.table().fileLocked() || std::find(w.table().lockedRecords().begin(), w.table().lockedRecords().end(), r) != w.table().lockedRecords().end());
     }},
    {"ISFLOCKED", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.isFLocked()); }); }},
    {"RECSIZE", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.table().recordLength()); }); }},
    {"HEADER", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.table().headerLength()); }); }},
    {"LUPDATE", 0, 1, [](std::vector<CallArg>& a) {
       return onTable(a, 0, Value::date(0), [](WorkArea& w) {
         Ymd d = w.table().lastUpdate();
         return Value::date(julianFromYmd(d.year, d.month, d.day));
       });
     }},
    {"CPDBF", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, num(0), [](WorkArea& w) { return num(w.table().codePage()); }); }},
    {"ISREADONLY", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.table().readOnly()); }); }},
    {"ISEXCLUSIVE", 0, 1, [](std::vector<CallArg>& a) { return onTable(a, 0, Value::logical(false), [](WorkArea& w) { return Value::logical(w.table().exclusive()); }); }},
};
// Locks, and AFIELDS that fills the array it is given.
const FunctionRegistrar registrar{
    {"RLOCK", 0, 2, rlockFn},
    {"LOCK", 0, 2, rlockFn},
    {"FLOCK", 0, 1, [](std::vector<CallArg>& a) { return Value::logical(areaArg(a, 0).flock()); }},
    {"AFIELDS", 1, 2, [](std::vector<CallArg>& a) {
       WorkArea& w = areaArg(a, 1);
       if (!w.used()) return num(0);
       Array listing = fieldListing(w.table());
       if (a[0].byRef() || !a[0].refName.empty()) {
         current().names().dimension(a[0].refName, listing.rows(), listing.cols()) = listing;
       } else if (a[0].isArray()) {
         *a[0].array = listing;
       } else {
         throw Error(err::InvalidArgument);
       }
       return num(static_cast<double>(listing.rows()));
     }},
};

}  // namespace

}  // namespace rt
