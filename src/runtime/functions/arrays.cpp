// Array functions. Arrays arrive by name (a bare name or @name of an array), so changes reach the caller.

#include <algorithm>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/compare.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

Value count(size_t n) {
  return Value::number(static_cast<double>(n), -1, 0);
}

Value fnAlen(Args& a) {
  Array& arr = args::array(a, 0);
  int64_t what = args::integerOr(a, 1, 0);
  if (what == 0) return count(arr.size());
  if (what == 1) return count(arr.rows());
  if (what == 2) return count(arr.cols());
  args::invalid();
}

// ASCAN(array, value [, start [, count [, column [, flags]]]]): the element number of the first match,
// or 0. Flags: 1 ignores case, 4 takes the exactness from flag 2 instead of SET EXACT, 8 answers the row.
Value fnAscan(Args& a) {
  Array& arr = args::array(a, 0);
  const Value& what = args::value(a, 1);
  int64_t start = a.size() > 2 && a[2].value.isNumeric() ? args::integer(a, 2) : 1;
  int64_t n = a.size() > 3 && a[3].value.isNumeric() ? args::integer(a, 3) : -1;
  int64_t col = a.size() > 4 && a[4].value.isNumeric() ? args::integer(a, 4) : -1;
  int64_t flags = args::integerOr(a, 5, 0);
  if (start < 1) start = 1;
  TextMatch m = (flags & 4) ? ((flags & 2) ? TextMatch::Padded : TextMatch::Prefix) : exactMatch();
  bool nocase = flags & 1;
  std::string key = what.isText() ? what.asString() : std::string();
  if (nocase) chars::toUpper(key);
  size_t last = n < 0 ? arr.size() : std::min(arr.size(), static_cast<size_t>(start - 1 + n));
  for (size_t i = static_cast<size_t>(start); i <= last; ++i) {
    if (col > 0 && arr.twoDimensional() && ((i - 1) % arr.cols()) + 1 != static_cast<size_t>(col)) continue;
    const Value& e = arr.at(i);
    bool hit;
    if (e.isNull() || what.isNull()) {
      hit = e.isNull() && what.isNull();
    } else if (e.isText() && what.isText()) {
      std::string t = e.asString();
      if (nocase) chars::toUpper(t);
      hit = compareText(t, key, m) == 0;
    } else {
      try {
        hit = compareValues(e, what, m) == 0;
      } catch (const Error&) {
        hit = false;  // elements of other types are passed over
      }
    }
    if (hit) return count((flags & 8) && arr.twoDimensional() ? (i - 1) / arr.cols() + 1 : i);
  }
  return count(0);
}

// The order ASORT puts values of any types in: by type first, then by value.
bool lessForSort(const Value& x, const Value& y, bool nocase) {
  if (x.isNull() != y.isNull()) return x.isNull();
  bool comparable = (x.isNumeric() && y.isNumeric()) || (x.isText() && y.isText()) ||
                    (x.isDateLike() && y.isDateLike()) || x.type() == y.type();
  if (!comparable) return x.typeLetter() < y.typeLetter();
  if (x.isNull()) return false;
  if (nocase && x.isText()) return chars::upper(x.asString()) < chars::upper(y.asString());
  try {
    return compareValues(x, y, TextMatch::Exact) < 0;
  } catch (const Error&) {
    return x.typeLetter() < y.typeLetter();
  }
}

// ASORT(array [, start [, count [, descending [, flags]]]]): a two-dimensional array sorts whole rows on
// the column of the start element.
Value fnAsort(Args& a) {
  Array& arr = args::array(a, 0);
  int64_t start = a.size() > 1 && a[1].value.isNumeric() ? args::integer(a, 1) : 1;
  int64_t n = a.size() > 2 && a[2].value.isNumeric() ? args::integer(a, 2) : -1;
  bool desc = args::integerOr(a, 3, 0) == 1;
  bool nocase = args::integerOr(a, 4, 0) & 1;
  if (start < 1 || static_cast<size_t>(start) > std::max<size_t>(arr.size(), 1)) args::invalid();
  auto& items = arr.items();
  if (!arr.twoDimensional()) {
    size_t b = static_cast<size_t>(start - 1);
    size_t e = n < 0 ? items.size() : std::min(items.size(), b + static_cast<size_t>(n));
    std::stable_sort(items.begin() + static_cast<long>(b), items.begin() + static_cast<long>(e),
                     [&](const Value& x, const Value& y) {
                       return desc ? lessForSort(y, x, nocase) : lessForSort(x, y, nocase);
                     });
    return count(1);
  }
  size_t cols = arr.cols();
  size_t col = static_cast<size_t>(start - 1) % cols;
  size_t firstRow = static_cast<size_t>(start - 1) / cols;
  size_t lastRow = n < 0 ? arr.rows() : std::min(arr.rows(), firstRow + static_cast<size_t>(n));
  std::vector<std::vector<Value>> rows;
  for (size_t r = firstRow; r < lastRow; ++r)
    rows.emplace_back(items.begin() + static_cast<long>(r * cols),
                      items.begin() + static_cast<long>((r + 1) * cols));
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& x, const auto& y) {
    return desc ? lessForSort(y[col], x[col], nocase) : lessForSort(x[col], y[col], nocase);
  });
  for (size_t r = 0; r < rows.size(); ++r)
    std::copy(rows[r].begin(), rows[r].end(), items.begin() + static_cast<long>((firstRow + r) * cols));
  return count(1);
}

// ADEL and AINS move elements (rows, or columns with 2) and leave .F. in the freed place; the size stays.
Value shift(Args& a, bool insert) {
  Array& arr = args::array(a, 0);
  int64_t at = args::integer(a, 1);
  bool column = args::integerOr(a, 2, 1) == 2;
  auto& items = arr.items();
  if (!arr.twoDimensional()) {
    if (at < 1 || static_cast<size_t>(at) > items.size()) args::invalid();
    size_t i = static_cast<size_t>(at - 1);
    if (insert) {
      std::rotate(items.begin() + static_cast<long>(i), items.end() - 1, items.end());
      items[i] = Value::logical(false);
    } else {
      std::rotate(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(i) + 1,
                  items.end());
      items.back() = Value::logical(false);
    }
    return count(1);
  }
  size_t rows = arr.rows(), cols = arr.cols();
  if (!column) {
    if (at < 1 || static_cast<size_t>(at) > rows) args::invalid();
    size_t r = static_cast<size_t>(at - 1);
    if (insert) {
      for (size_t k = rows - 1; k > r; --k)
        for (size_t c = 1; c <= cols; ++c) arr.at(k + 1, c) = arr.at(k, c);
      for (size_t c = 1; c <= cols; ++c) arr.at(r + 1, c) = Value::logical(false);
    } else {
      for (size_t k = r + 1; k < rows; ++k)
        for (size_t c = 1; c <= cols; ++c) arr.at(k, c) = arr.at(k + 1, c);
      for (size_t c = 1; c <= cols; ++c) arr.at(rows, c) = Value::logical(false);
    }
  } else {
    if (at < 1 || static_cast<size_t>(at) > cols) args::invalid();
    size_t c0 = static_cast<size_t>(at);
    for (size_t r = 1; r <= rows; ++r) {
      if (insert) {
        for (size_t c = cols; c > c0; --c) arr.at(r, c) = arr.at(r, c - 1);
        arr.at(r, c0) = Value::logical(false);
      } else {
        for (size_t c = c0; c < cols; ++c) arr.at(r, c) = arr.at(r, c + 1);
        arr.at(r, cols) = Value::logical(false);
      }
    }
  }
  return count(1);
}

Value fnAdel(Args& a) {
  return shift(a, false);
}
Value fnAins(Args& a) {
  return shift(a, true);
}

// ACOPY(source, target [, from [, count [, to]]]): the number of elements copied; a one-dimensional
// target grows to take them.
Value fnAcopy(Args& a) {
  Array& src = args::array(a, 0);
  Array& dst = args::array(a, 1);
  if (&src == &dst) args::invalid();
  int64_t from = args::integerOr(a, 2, 1);
  int64_t n = a.size() > 3 && args::integer(a, 3) >= 0 ? args::integer(a, 3) : -1;
  int64_t to = args::integerOr(a, 4, 1);
  if (from < 1 || static_cast<size_t>(from) > src.size() || to < 1) args::invalid();
  size_t avail = src.size() - static_cast<size_t>(from - 1);
  size_t k = n < 0 ? avail : std::min(avail, static_cast<size_t>(n));
  size_t need = static_cast<size_t>(to - 1) + k;
  if (need > dst.size()) {
    if (dst.twoDimensional())
      dst.redimension((need + dst.cols() - 1) / dst.cols(), dst.cols());
    else
      dst.redimension(need, 0);
  }
  for (size_t i = 0; i < k; ++i) dst.at(static_cast<size_t>(to) + i) = src.at(static_cast<size_t>(from) + i);
  return count(k);
}

Value fnAelement(Args& a) {
  Array& arr = args::array(a, 0);
  int64_t r = args::integer(a, 1);
  int64_t c = args::integerOr(a, 2, 1);
  if (r < 1 || c < 1) args::invalid();
  if (!arr.twoDimensional()) {
    if (static_cast<size_t>(r) > arr.size() || c != 1) args::invalid();
    return count(static_cast<size_t>(r));
  }
  if (static_cast<size_t>(r) > arr.rows() || static_cast<size_t>(c) > arr.cols()) args::invalid();
  return count(arr.element(static_cast<size_t>(r), static_cast<size_t>(c)));
}

Value fnAsubscript(Args& a) {
  Array& arr = args::array(a, 0);
  int64_t e = args::integer(a, 1);
  int64_t which = args::integer(a, 2);
  if (e < 1 || static_cast<size_t>(e) > arr.size() || (which != 1 && which != 2)) args::invalid();
  if (!arr.twoDimensional()) {
    if (which == 2) args::invalid();
    return count(static_cast<size_t>(e));
  }
  size_t i = static_cast<size_t>(e - 1);
  return count(which == 1 ? i / arr.cols() + 1 : i % arr.cols() + 1);
}

// ALINES(array, text [, flags [, separators...]]): the lines of a text (CR, LF or CR LF, or the
// separators given) into the array; flags 1 trims each line, 4 leaves out empty lines, 8 ignores case
// of the separators. Answers the number of lines.
Value fnAlines(Args& a) {
  Array& arr = args::array(a, 0);
  if (a[1].value.isNull()) return count(0);
  const std::string& s = args::text(a, 1);
  int64_t flags = a.size() > 2 && a[2].value.isNumeric() ? args::integer(a, 2) : 0;
  std::vector<std::string> seps;
  for (size_t i = 3; i < a.size(); ++i)
    if (!args::text(a, i).empty()) seps.push_back(args::text(a, i));
  bool nocase = flags & 8;
  std::string hay = nocase ? chars::upper(s) : s;
  if (nocase)
    for (auto& sp : seps) chars::toUpper(sp);
  std::vector<std::string> lines;
  size_t pos = 0, i = 0;
  while (i < s.size()) {
    size_t cut = 0;
    if (seps.empty()) {
      if (s[i] == '\r')
        cut = i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
      else if (s[i] == '\n')
        cut = 1;
    } else {
      for (const auto& sp : seps)
        if (hay.compare(i, sp.size(), sp) == 0) {
          cut = sp.size();
          break;
        }
    }
    if (cut) {
      lines.push_back(s.substr(pos, i - pos));
      i += cut;
      pos = i;
    } else {
      ++i;
    }
  }
  if (pos < s.size() || lines.empty())  // a final line break starts no further line
    lines.push_back(s.substr(pos));
  std::vector<std::string> kept;
  for (auto& l : lines) {
    if (flags & 1) l = std::string(chars::trim(l));
    if ((flags & 4) && l.empty()) continue;
    kept.push_back(std::move(l));
  }
  arr.redimension(std::max<size_t>(kept.size(), 1), 0);
  if (kept.empty()) arr.at(1) = Value::logical(false);
  for (size_t k = 0; k < kept.size(); ++k) arr.at(k + 1) = Value::text(std::move(kept[k]));
  return count(kept.size());
}

FunctionInfo withArrays(FunctionInfo f, uint32_t bits) {
  f.arrayArgs = bits;
  return f;
}

const PureFunctionRegistrar pureFns{
    {"ALEN", 1, 2, fnAlen},
    {"ASCAN", 2, 6, fnAscan},
    {"AELEMENT", 2, 3, fnAelement},
    {"ASUBSCRIPT", 3, 3, fnAsubscript},
};
// These change or fill the arrays they are given.
const FunctionRegistrar registrar{
    {"ASORT", 1, 5, fnAsort},
    {"ADEL", 2, 3, fnAdel},
    {"AINS", 2, 3, fnAins},
    withArrays({"ACOPY", 2, 5, fnAcopy}, 0b10),
    withArrays({"ALINES", 2, -1, fnAlines}, 0b1),
};

}  // namespace

}  // namespace rt
