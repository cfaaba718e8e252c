// The index functions of the expression language: KEY(), TAG(), TAGCOUNT(), ATAGINFO(), ORDER(), SEEK()
// and INDEXSEEK(). Where an index file name may come first, it limits the count to that file's tags; an
// alias or area number last names the work area.

#include <filesystem>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/index/tableindexes.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rt {

namespace {

WorkArea& areaOf(std::vector<CallArg>& args, size_t i) {
  Session& s = session();
  if (i >= args.size()) return s.current();
  const Value& v = args[i].value;
  if (v.isNumeric()) return v.asNumber() == 0 ? s.current() : s.area(static_cast<int>(v.asNumber()));
  if (v.isText()) return s.byAlias(v.asString());
  throw Error(err::InvalidArgument);
}

// The tags of an area, limited to one index file when `file` names one.
std::vector<CdxOrder*> tagsOf(WorkArea& area, const std::string& file) {
  std::vector<CdxOrder*> out;
  if (!area.used()) return out;
  TableIndexes* ix = TableIndexes::find(area.table());
  if (!ix) return out;
  std::string want = upperName(std::filesystem::path(file).stem().string());
  for (CdxOrder* o : ix->liveOrders())
    if (file.empty() || upperName(std::filesystem::path(o->file()->path).stem().string()) == want)
      out.push_back(o);
  return out;
}

// The arguments ([file,] n [, alias]) of KEY() and TAG(): the nth tag, or the area's order without n.
CdxOrder* nthTag(std::vector<CallArg>& args) {
  size_t i = 0;
  std::string file;
  if (!args.empty() && args[0].value.isText() && args.size() >= 2 && args[1].value.isNumeric())
    file = args[i++].value.asString();
  if (i >= args.size() || !args[i].value.isNumeric()) {
    WorkArea& a = areaOf(args, i);
    return a.used() ? dynamic_cast<CdxOrder*>(&a.order()) : nullptr;
  }
  double n = args[i].value.asNumber();
  auto tags = tagsOf(areaOf(args, i + 1), file);
  if (n < 1 || n > static_cast<double>(tags.size())) return nullptr;
  return tags[static_cast<size_t>(n) - 1];
}

std::string tagType(const CdxTagInfo& info) {
  return info.candidate ? "CANDIDATE" : info.unique ? "UNIQUE" : "REGULAR";
}

// SEEK(key [, alias [, tag]]), INDEXSEEK(key [, move [, alias [, tag]]]).
Value seekFn(std::vector<CallArg>& args, size_t aliasAt, bool move) {
  WorkArea& a = areaOf(args, aliasAt);
  std::string tag;
  if (args.size() > aliasAt + 1) {
    const Value& t = args[aliasAt + 1].value;
    if (t.isText()) tag = t.asString();
    else if (t.isNumeric()) {
      auto tags = tagsOf(a, {});
      double n = t.asNumber();
      if (n < 1 || n > static_cast<double>(tags.size())) throw Error(err::TagNotFound);
      tag = tags[static_cast<size_t>(n) - 1]->name();
    }
  }
  if (move) return Value::logical(seek(a, args[0].value, tag));
  uint32_t at = a.eof() ? 0 : a.recno();
  bool wasFound = a.found();
  bool hit = seek(a, args[0].value, tag);
  a.place(at, wasFound);
  return Value::logical(hit);
}

const PureFunctionRegistrar pureFns{
    {"KEY", 0, 3, [](std::vector<CallArg>& a) {
       CdxOrder* o = nthTag(a);
       return Value::text(o && o->live() ? o->info().keyExpr : std::string());
     }},
    {"TAG", 0, 3, [](std::vector<CallArg>& a) {
       CdxOrder* o = nthTag(a);
       return Value::text(o && o->live() ? o->name() : std::string());
     }},
    {"ORDER", 0, 2, [](std::vector<CallArg>& a) {
       WorkArea& w = areaOf(a, 0);
       return Value::text(w.used() ? w.order().name() : std::string());
     }},
    {"TAGCOUNT", 0, 2, [](std::vector<CallArg>& a) {
       std::string file = !a.empty() && a[0].value.isText() ? a[0].value.asString() : std::string();
       return Value::number(static_cast<double>(tagsOf(areaOf(a, 1), file).size()), 10, 0);
     }},
    // INDEXSEEK leaves the pointer where it was unless it is asked to move it.
    {"INDEXSEEK", 1, 4, [](std::vector<CallArg>& a) {
       bool move = a.size() > 1 && a[1].value.type() == Type::Logical && a[1].value.asLogical();
       if (move) refuseInPureMode("INDEXSEEK()");
       return seekFn(a, 2, move);
     }},
};
// ATAGINFO fills the array it is given; SEEK moves the pointer.
const FunctionRegistrar registrar{
    {"ATAGINFO", 1, 3,
     [](std::vector<CallArg>& a) {
       std::string file = a.size() > 1 && a[1].value.isText() ? a[1].value.asString() : std::string();
       auto tags = tagsOf(areaOf(a, 2), file);
       if (tags.empty()) return Value::number(0, 10, 0);
       Array listing(tags.size(), 6);
       for (size_t i = 0; i < tags.size(); ++i) {
         const CdxTagInfo& info = tags[i]->info();
         listing.at(i + 1, 1) = Value::text(info.name);
         listing.at(i + 1, 2) = Value::text(tagType(info));
         listing.at(i + 1, 3) = Value::text(info.keyExpr);
         listing.at(i + 1, 4) = Value::text(info.forExpr);
         listing.at(i + 1, 5) = Value::text(info.descending ? "DESCENDING" : "ASCENDING");
         listing.at(i + 1, 6) = Value::text("MACHINE");
       }
       if (a[0].byRef()) current().names().dimension(a[0].refName, listing.rows(), listing.cols()) = listing;
       else if (a[0].isArray()) *a[0].array = listing;
       else throw Error(err::InvalidArgument);
       return Value::number(static_cast<double>(tags.size()), 10, 0);
     },
     1},
    {"SEEK", 1, 3, [](std::vector<CallArg>& a) { return seekFn(a, 1, true); }},
};

}  // namespace

}  // namespace rt
