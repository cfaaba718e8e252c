/*
 * Translates between the summary calculation shown in a list and the flags and codes stored for it
 * on items and columns. Every conversion to an entry goes through one constant table or the first
 * letter of a stored flag. Input that matches nothing comes back as an empty optional, so callers
 * can tell it from the real entry None.
 */
#include "workbench/summarymap.h"

#include <cmath>

#include "runtime/expr/chars.h"

namespace workbench {

namespace {

using E = SummaryEntry;
using I = ItemSubTotal;
using C = ColumnSubtotal;

// The codes are those of the report engine's totals (1 count, 2 sum, 3 average, 4 lowest, 5 highest,
// 6 standard deviation, 7 variance) and 8 for the weighted average.
const std::array<SummaryRow, 9> kRows = {{
    {E::None, "None", I::None, 0, "", -1, C::No},
    {E::Sum, "Sum", I::Sum, 2, "Sum", 2, C::Yes},
    {E::Count, "Count", I::Other, 1, "Count", 1, C::Yes},
    {E::Average, "Average", I::Other, 3, "Average", 3, C::Yes},
    {E::Min, "Min", I::Other, 4, "Min", 4, C::Yes},
    {E::Max, "Max", I::Other, 5, "Max", 5, C::Yes},
    {E::StdDeviation, "Std Deviation", I::Other, 6, "Std Deviation", 6, C::Yes},
    {E::Variance, "Variance", I::Other, 7, "Variance", 7, C::Yes},
    {E::WeightedAverage, "Weighted Average", I::Other, 8, "Weighted Average", 8, C::Yes},
}};

// Gives 0 for blank text, which matches no case in the switches below; only ASCII letters are
// raised.
char firstLetter(std::string_view s) {
  s = rt::chars::trimLeft(s);
  if (s.empty()) return 0;
  const char c = s.front();
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Keeps the casts to int below from dropping a fraction: 2.5 must not be read as code 2.
// Infinities and NaN fail too.
bool wholeNumber(double v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace

const std::array<SummaryRow, 9>& summaryRows() { return kRows; }

// Indexes by the enum's value, so the rows of kRows must stand in the order SummaryEntry declares
// them.
const SummaryRow& summaryRow(SummaryEntry entry) { return kRows[static_cast<size_t>(entry)]; }

std::string summaryListText() {
  std::string out;
  for (const SummaryRow& r : kRows) out += (out.empty() ? "" : ",") + std::string(r.text);
  return out;
}

std::optional<SummaryEntry> summaryEntryNamed(std::string_view text) {
  for (const SummaryRow& r : kRows)
    if (text == r.text) return r.entry;
  return std::nullopt;
}

// Position 1 is None and position 9 is WeightedAverage; 0 and 10 give nothing.
std::optional<SummaryEntry> summaryEntryAt(int position) {
  if (position < 1 || position > static_cast<int>(kRows.size())) return std::nullopt;
  return kRows[static_cast<size_t>(position - 1)].entry;
}

std::string itemSubTotalCode(ItemSubTotal flag) {
  switch (flag) {
    case I::None: return "N";
    case I::Sum: return "Y";
    case I::Other: return "O";
  }
  // Reached only by a value outside the enum, which is stored as no subtotal.
  return "N";
}

std::optional<ItemSubTotal> itemSubTotalOf(std::string_view stored) {
  switch (firstLetter(stored)) {
    case 'N': return I::None;
    case 'Y': return I::Sum;
    case 'O': return I::Other;
    default: return std::nullopt;
  }
}

std::string columnSubtotalText(ColumnSubtotal subtotal) { return subtotal == C::Yes ? "Yes" : "No"; }

std::optional<ColumnSubtotal> columnSubtotalOf(std::string_view stored) {
  switch (firstLetter(stored)) {
    case 'Y': return C::Yes;
    case 'N': return C::No;
    default: return std::nullopt;
  }
}

// The code counts only under "O": "Y" with code 5 is still Sum, while "O" with code 5 is Max.
std::optional<SummaryEntry> entryOfItem(std::string_view subTotal, double code) {
  const std::optional<ItemSubTotal> flag = itemSubTotalOf(subTotal);
  if (!flag) return std::nullopt;
  if (*flag == I::None) return E::None;
  if (*flag == I::Sum) return E::Sum;
  if (!wholeNumber(code)) return std::nullopt;
  for (const SummaryRow& r : kRows)
    if (r.code == static_cast<int>(code)) return r.entry;
  return std::nullopt;
}

std::optional<SummaryEntry> entryOfColumnCode(double customCalculation) {
  if (!wholeNumber(customCalculation) || customCalculation == 0) return std::nullopt;
  for (const SummaryRow& r : kRows)
    if (r.columnCalculation == static_cast<int>(customCalculation)) return r.entry;
  return std::nullopt;
}

// A nonzero calculation of the column decides alone: 9 gives nothing and does not fall back to the
// subtotal.
std::optional<SummaryEntry> entryOfColumn(double customCalculation, std::string_view subtotal, double itemCode) {
  if (customCalculation != 0) return entryOfColumnCode(customCalculation);
  // Read with the item's flag letters because a column's subtotal may also be "O", which
  // columnSubtotalOf does not know.
  const std::optional<ItemSubTotal> flag = itemSubTotalOf(subtotal);
  if (!flag) return std::nullopt;
  // The flag is turned back into its one-letter code, so "Yes" goes on as "Y" and gives Sum.
  return entryOfItem(itemSubTotalCode(*flag), itemCode);
}

}  // namespace workbench
