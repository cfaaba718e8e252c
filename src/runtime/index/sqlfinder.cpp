// The query engine asks for the records of a range on one field; a tag whose key is that field answers
// them by walking its keys from one bound to the other. A range on UPPER(field) or LOWER(field) is served
// by a tag whose key is that expression.
//
// Only tags that hold every record under its own key serve: the key expression is the bare field (or the
// case function of it), there is no FOR condition and the tag is not UNIQUE. The engine checks every
// condition again on what it reads, so text bounds are used leniently (inclusive, compared on their own
// length without trailing blanks): that covers every rule SET ANSI and the padding of fields may apply, at
// the price of a few extra records. Text keys are stored in the table's code page, whose byte order follows
// the text's only in the ASCII range, so a text range whose bounds leave it, or any collation but MACHINE,
// reads the table whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/tableindexes.h"
#include "runtime/runtime.h"
#include "runtime/sql/indexuse.h"

namespace rt {
namespace {

CdxOrder* tagOnField(Table& table, const std::string& field, KeyCase keyCase) {
  TableIndexes* ix = TableIndexes::find(table);
  if (!ix) return nullptr;
  std::string want = chars::upper(field);
  if (keyCase != KeyCase::AsStored) want = (keyCase == KeyCase::Upper ? "UPPER(" : "LOWER(") + want + ")";
  for (CdxOrder* o : ix->liveOrders()) {
    const CdxTagInfo& info = o->info();
    // The key as written, without its blanks: " upper( name ) " is UPPER(NAME).
    std::string key;
    for (char c : info.keyExpr)
      if (c != ' ' && c != '\t') key += c;
    if (info.forExpr.empty() && !info.unique && o->keyType() != KeyType::Unknown && chars::upper(key) == want)
      return o;
  }
  return nullptr;
}

bool ascii(const Value& v) {
  for (unsigned char ch : v.asString())
    if (ch >= 0x80) return false;
  return true;
}

struct Bound {
  bool set = false;
  bool inclusive = true;
  std::string key;  // compared with the same number of bytes of each stored key
};

// -1, 0 or 1 as the start of `key` stands to the bound.
int against(std::string_view key, const Bound& b) {
  int c = key.substr(0, b.key.size()).compare(b.key);
  return (c > 0) - (c < 0);
}

std::optional<std::vector<uint32_t>> recordsInRange(Table& table, const std::string& field, const KeyRange& range) {
  CdxOrder* order = tagOnField(table, field, range.keyCase);
  if (!order) return std::nullopt;
  const Settings& sets = current().sets();
  bool text = order->keyType() == KeyType::Character;
  Bound lo, hi;
  try {
    if (!text) {
      if (!range.low.isUndefined()) lo = {true, range.lowInclusive, order->seekKey(range.low, true)};
      if (!range.high.isUndefined()) hi = {true, range.highInclusive, order->seekKey(range.high, true)};
    } else {
      if (chars::upper(sets.collate) != "MACHINE") return std::nullopt;
      bool same = !range.low.isUndefined() && !range.high.isUndefined() && range.low.isText() &&
                  range.high.isText() && range.low.asString() == range.high.asString();
      if (same && sets.ansi && !range.textPrefix) {
        // Equality with the shorter side padded: the key exactly.
        lo = hi = {true, true, order->seekKey(range.low, true)};
      } else {
        auto lenient = [&](const Value& v) {
          if (!same && v.isText() && !ascii(v)) throw Error(err::DataTypeMismatch);
          std::string k = order->seekKey(v, false);
          while (!k.empty() && k.back() == ' ') k.pop_back();
          return Bound{true, true, k};
        };
        if (!range.low.isUndefined()) lo = lenient(range.low);
        if (!range.high.isUndefined()) hi = lenient(range.high);
      }
    }
  } catch (const Error&) {
    return std::nullopt;  // a constant of another type, or a range the key order cannot serve
  }

  order->cursor();  // the file read again when another process changed it
  // A cursor of its own, so that the work areas showing this order keep their place.
  CdxCursor c(*order->tag());
  bool descending = order->info().descending;
  const Bound& start = descending ? hi : lo;
  if (start.set) c.seek(start.key);
  else c.first();
  // Every entry read is checked against its record, and so is the one before the range: a damaged
  // index stops the query instead of leaving rows out.
  order->confirmAround(c);
  std::vector<uint32_t> out;
  for (bool on = c.onEntry(), moved = false; on; on = c.next(), moved = true) {
    if (moved) order->confirm(c);
    std::string_view k = c.key();
    int h = hi.set ? against(k, hi) : -1;
    int l = lo.set ? against(k, lo) : 1;
    bool past = descending ? l < 0 || (l == 0 && !lo.inclusive) : h > 0 || (h == 0 && !hi.inclusive);
    if (past) break;
    if (h < 0 || (h == 0 && hi.inclusive)) {
      if (l > 0 || (l == 0 && lo.inclusive)) out.push_back(c.recno());
    }
  }
  return out;
}

struct Install {
  Install() { setIndexFinder(recordsInRange); }
} install;

}  // namespace
}  // namespace rt
