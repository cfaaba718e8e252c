#pragma once
// The rows of the classic filter list: every filter line is one text row of fixed columns. The first 72
// columns are what the user reads (item, Is/Not, operator, value, lined up under the list's headings in
// a fixed-pitch font); the columns after them carry the stored forms the row is read back from:
//
//   1-28 item as shown  30-35 Is/Not shown  37-48 operator shown  50-72 value cut to 23
//   74-78 aggregate  80-107 key  109-118 value kind  120-125 Is/Not  127-138 operator  140-142 modify mode
//   144 "P" prompt / "Y" required / "N"  146 "Y" asked / "N"  148 on the value slot's number
//
// OR lines, parenthesis lines and the group bar have rows of their own. A row is never longer than 254
// characters. The row list (fl_pop) keeps the rows in position order, each with a number that only
// grows (fl_barcnt), so a row whose number differs from its position shows that rows were moved.

#include <string>
#include <string_view>
#include <vector>

#include "model/filtergroup.h"
#include "runtime/value/value.h"

namespace editor {

inline constexpr size_t kVisibleWidth = 72, kItemWidth = 28, kValueWidth = 23, kRowLimit = 254;

class fl_pop : public rt::Object {
 public:
  struct Row {
    int number = 0;
    std::string text;
  };
  std::string className() const override { return "fl_pop"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }

  size_t count() const noexcept { return rows_.size(); }
  const std::vector<Row>& rows() const noexcept { return rows_; }
  // Row at a position (from 1); error 11 past the rows.
  const Row& row(size_t position) const;
  const std::string& text(size_t position) const { return row(position).text; }

  // Every change keeps fl_cnt at the number of rows. A new row takes the next number of fl_barcnt.
  void add(std::string text);
  // Before `position`; one past the last appends.
  void insert(size_t position, std::string text);
  // A new text for a row that keeps its number.
  void rewrite(size_t position, std::string text);
  void remove(size_t position);
  // The row taken out and put back at `to` as a new row (a new number), as a drag does.
  void move(size_t from, size_t to);
  void clear();
  // Whether some row's number differs from its position.
  bool moved() const;

 private:
  Row fresh(std::string text) const;
  void counted() const;
  std::vector<Row> rows_;
};

// The OR line's row: " OR " centred in 72 columns of the single-line bar character (gf_snglbar).
std::string orRowText();
// The group bar's row: the double corners (gf_dlcorner, gf_drcorner) around "  Group Filters  "
// centred in 70 columns of the double-line bar (gf_dblbar).
std::string groupBarText();

// The row of a line, its value stored into its slot (prmt_val) unless it is a subquery line. A line
// asked at run time without a value shows the ask text of its required flag; in run-time mode the ask
// texts show, and are kept, as the run-time ones.
std::string flt_prompt(const model::FilterLine& line, size_t slot);

// A row read back: the line and its slot (0 for OR, parenthesis and group-bar rows); `choice` the
// value-kind choice its kind gives, or -1 when the kind gives none.
struct ListRow {
  model::FilterLine line;
  size_t slot = 0;
  int choice = -1;
};
ListRow readRow(std::string_view text);
// Reads a row into the working line fields (fl_key ... fl_prmptpos, fl_voprad).
void flt_parse(std::string_view text);

// What a row is.
enum class RowKind { Condition, Or, Open, Close, GroupBar };
RowKind rowKind(const model::FilterLine& line);
// A condition with an aggregate: it stands below the group bar.
bool isGroupLine(const model::FilterLine& line);
// The group bar's position in the rows (0 without one) and the number of group lines.
size_t groupBarPosition(const fl_pop& rows);
size_t groupLineCount(const fl_pop& rows);

}  // namespace editor
