#pragma once
// crqstsorts: the sort lines of a request (crqstsortline), in sort order. It is built from the saved
// sort rows, the srt_ values of the saved value group rq_srtvars, and reads each group's options from
// the group option rows cal_form and cal_lines of rq_calvars; the request object restores both into the
// current request values before it creates the collection. A missing srt_key means no saved sorts.
//
// The collection also writes what the request object saves: the sort rows (writesorts) and the
// calculation and group option rows with the chart values (writecalcs), from its lines, their group
// calculations and the request's grand-total calculations.
//
// The request is reached by name: its `DataItems` (the columns: Find, SelectedItem, Count, Items),
// `GroupCount`, `RequestType`, `TotalCaption` and `setcustomcontent`.

#include <string>
#include <string_view>
#include <vector>

#include "model/crqstcollections.h"

namespace model {

class crqstcalcs;
class crqstsortline;

class crqstsorts : public crqstcollections {
 public:
  crqstsorts();
  std::string className() const override { return "crqstsorts"; }

  // Builds the lines from the saved sort rows and their group options from the group option rows.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request) override;
  // Adds a line on a dictionary item or a request column: true, also when a line on the item exists
  // already (nothing is added then); false when the item is neither.
  bool additem(std::string_view item, std::string_view order = "A", bool grouped = false);
  // Removes the line at a position or on an item: true when a line was removed.
  bool remove(const rt::Value& positionOrItem);
  // Moves line `from` to position `to`, re-creating it from its values; the request's GroupCount stays.
  bool moveitem(const rt::Value& from, const rt::Value& to);
  // Whether a line is on the item (its caption, or its caption without " (Grouped)"); any letter case.
  bool alreadysorted(const rt::Value& item) const { return getsortnumber(item) > 0; }
  // The position of the first line on the item; 0 when none is.
  size_t getsortnumber(const rt::Value& item) const;
  // Reads line n's group options from its section of the group option rows.
  void getformatting(size_t n);
  // Removes every line; the request's GroupCount stays.
  void ClearItems();

  // Writes the saved sort rows (the srt_ values of the caller's frame). With grand-total calculations
  // the summary markers are first marked "CAL".
  void writesorts(const crqstcalcs* grandTotals);
  // Writes the calculation rows, the group option rows, their single values and the chart values (the
  // cal_ values), and stores a set chart's options as the request's custom content "ChartOptions".
  void writecalcs(const crqstcalcs* grandTotals);

  double ItemsPerRow = 2;
  bool AskAtRuntime = false;
  std::string SummaryCalc;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::shared_ptr<crqstsortline> sortLine(size_t n) const;
  // A new calculation collection for a group.
  rt::ObjectRef newCalculations(const std::string& group) const;
  void setGroupCount(double n) const;
  bool crossTab() const;
};

}  // namespace model
