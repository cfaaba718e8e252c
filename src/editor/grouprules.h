#pragma once
// The rules of a request's group calculations and group formats (the cal_ values), on which the
// grouping options dialog works: the working lines in the cursor VX_Select, the text of a list line and
// how it is read back, the calculation kinds and the items they accept, the weighting item of a weighted
// average, and the commit that writes the working lines back into the cal_ values.
//
// The stored form. The calculation list (cal_key, cal_cagop, cal_fagop, cal_weight; cal_cnt entries) is a
// sequence of blocks, each a "Group Break" entry followed by that group's calculations, the innermost
// group first and the grand total ("#Grand Totals#") last. The format list (cal_form, cal_lines;
// cal_formcn entries) holds per group a marker (the group's key, lines -1) followed by its format
// options, each padded to 28 characters. cal_name, cal_caption, cal_pckfrm and the members the request
// object and the exchange file write (cal_desc aside, see the commit) are carried as loaded.
//
// VX_Select (grp_no N 2, bartype C 5, key C 28, fagop C 5, cagop C 11, weight C 28, lines N 2) holds one
// row per working line: grp_no 1 for the innermost group up to cl_grpcnt for the grand total, 0 for an
// entry in front of the first break; bartype "Break", "Calc" or "Form"; its tag "grpkind" orders the rows
// by group number and kind.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr const char* kCalcLines = "VX_Select";
inline constexpr const char* kQueriedItems = "VX_Queried";
inline constexpr const char* kGroupBreak = "Group Break";
inline constexpr const char* kGrandTotalKey = "#Grand Totals#";
inline constexpr const char* kLinesOption = "New pg if < # lines for grp";

// One working line, as VX_Select holds it (texts without trailing blanks, the aggregate whole).
struct CalcLine {
  int grp_no = 0;
  std::string bartype, key, fagop, cagop, weight;
  int lines = 0;
  bool operator==(const CalcLine&) const = default;
};

// The working lines of one visit of the grouping options dialog and the values the dialog reads back.
class CalcWorkingLines {
 public:
  // Reads the screen font setting (vx_largefont) for the visible width.
  CalcWorkingLines();

  // Makes VX_Select anew from the cal_ values and counts the groups (cl_grpcnt). The selected work area
  // stays selected.
  void prepare();

  // The text of a list line: the visible text cut or filled to cl_promptwidth, a blank, then the kind (5),
  // the calculation (11), the aggregate (5), the key (28), the weight (28) and the lines right-aligned in
  // two characters. A break line of group g (indent cl_grpcnt - g) is drawn with the double-line corners.
  std::string cal_prompt(std::string_view bartype, std::string_view key, std::string_view agop,
                         std::string_view cagop, std::string_view weight, size_t indent, int lines = 0) const;
  // Reads a line back into cl_bartype, cl_cagop, cl_fagop, cl_key, cl_weight and cl_lines; a short line
  // reads as blanks.
  void cal_parse(std::string_view line);
  // The number of leading blanks of a line.
  static size_t indentOf(std::string_view line);

  // The rows of VX_Select in record order (none when it is not open).
  static std::vector<CalcLine> lines();
  // Appends a row to VX_Select.
  static void addLine(const CalcLine& line);

  // Writes the working lines into the cal_ values and brings what follows them into line (the option
  // flags, the custom layout, the outer joins, the stored SQL). The caller runs it after OK with a change.
  void commit();

  size_t cl_promptwidth = 34;  // 33 with large screen fonts
  size_t cl_grpcnt = 0;        // groups, the grand total included
  int cl_opt = 1;              // the dialog's view: 1 calculations, 2 formatting, 3 all lines
  int cl_addto = 1;            // 1 the highlighted group, 2 every group, 0 in the all-lines view
  std::string cl_bartype, cl_cagop, cl_fagop, cl_key, cl_weight;
  int cl_lines = 0;

 private:
  // The entries of the calculation list as loaded, as VX_Select keeps them: the commit finds in them the
  // caption (cal_desc) and the stored form of each entry it writes.
  struct Loaded {
    CalcLine line;
    size_t entry = 0;
  };
  std::vector<Loaded> loaded_;
};

// The display text of a format option: for "New pg if < # lines for grp" the message "Lines After
// Header" with the number of lines, otherwise the option's vocabulary word.
std::string xlate_format(std::string_view option, int lines);

// Whether the dialog offers a kind for a column with this aggregate: in a summary request not "Sum",
// "Avg", "Variance" or "Std Dev" on an "Avg" column, and "W-Avg" only on a column without aggregate.
bool kindOffered(std::string_view kind, std::string_view agop);

// The checks before a calculation of `kind` on `item` (with its aggregate) is added: a kind that is not
// offered, an item that is neither numeric nor a count, and a weighted average of an item that may hold
// nulls while pg_nullinwgtavg is false are refused with a message (false); any other kind but "Count" on
// such an item is accepted with the nulls warning while vx_WarnNullsInSubtotals is true.
bool calculationAccepted(std::string_view kind, std::string_view item, std::string_view agop);

// Whether a format option may go to a group: the grand total takes "New page" only; any other is refused
// with the message "No formats in Grand totals".
bool formatAccepted(std::string_view option, bool grandTotal);

// The weight dialog: shows the weighting candidates and leaves the chosen one current in the table it
// shows, selected; true after OK. The default is the program's window (none without a screen).
using WeightWindow = std::function<bool()>;
bool weightWindow();

// The weighting item for a weighted average of `item`: numeric, not the item itself, no aggregate item
// of the dictionary, and holding no nulls unless pg_nullinwgtavg allows them; blank when there is none or
// the dialog is cancelled. `cl_pckfrm` is the list the dialog offers for calculations (1 the request's
// items in VX_Queried, 2 the dictionary). The filters, the selected area and its record are as before.
std::string vxwgtavg(std::string_view item, int cl_pckfrm = 1, const WeightWindow& window = {});

}  // namespace editor
