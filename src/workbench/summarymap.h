#pragma once
// The summary calculations a column or a data dictionary item can have, as the calculation lists of the
// data item and appearance dialogs show them, and how each is stored: on the item as its SubTotal flag
// ("N", "Y", "O"), its SummaryCalculation code and its SummaryLabel; on a column as its CustomCalculation
// code and its Subtotal ("Yes", "No"). One table holds all of it, read both ways. Qt-free.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace workbench {

// The list's entries, in the list's order.
enum class SummaryEntry { None, Sum, Count, Average, Min, Max, StdDeviation, Variance, WeightedAverage };

// The dictionary item's SubTotal flag.
enum class ItemSubTotal { None, Sum, Other };
// A column's Subtotal.
enum class ColumnSubtotal { No, Yes };

struct SummaryRow {
  SummaryEntry entry;
  const char* text;  // the list's entry, and the summary label of a column
  ItemSubTotal subTotal;
  int code;               // the item's SummaryCalculation
  const char* itemLabel;  // the item's SummaryLabel
  int columnCalculation;  // the column's CustomCalculation
  ColumnSubtotal columnSubtotal;
};

const std::array<SummaryRow, 9>& summaryRows();
const SummaryRow& summaryRow(SummaryEntry entry);
// The list's entries joined by commas.
std::string summaryListText();

// The entry a list text names (exactly); nothing for another text.
std::optional<SummaryEntry> summaryEntryNamed(std::string_view text);
// The entry at a position of the list (from 1); nothing outside it.
std::optional<SummaryEntry> summaryEntryAt(int position);

// "N", "Y" or "O", and back by the first letter (any case, leading blanks ignored); nothing for another.
std::string itemSubTotalCode(ItemSubTotal flag);
std::optional<ItemSubTotal> itemSubTotalOf(std::string_view stored);
// "Yes" or "No", and back: a text beginning with "Y" or "N" (any case).
std::string columnSubtotalText(ColumnSubtotal subtotal);
std::optional<ColumnSubtotal> columnSubtotalOf(std::string_view stored);

// The entry a dictionary item's SubTotal and SummaryCalculation stand for: "N" none, "Y" sum, "O" by the
// code (0 none, 1 count, 2 sum, 3 to 8 the entry at the code's position plus one). Nothing for any other
// flag or code.
std::optional<SummaryEntry> entryOfItem(std::string_view subTotal, double code);
// The entry of a column's own CustomCalculation (-1 none, 1 to 8 by code); nothing for 0 (the column
// follows its item) and for any other code.
std::optional<SummaryEntry> entryOfColumnCode(double customCalculation);
// The entry a column shows: its own calculation when it has one, else its Subtotal ("N" none, "Y" sum, "O"
// by its item's SummaryCalculation). Nothing for anything else.
std::optional<SummaryEntry> entryOfColumn(double customCalculation, std::string_view subtotal, double itemCode);

}  // namespace workbench
