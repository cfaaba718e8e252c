#pragma once
// crqstcalcs: the calculations of one group of a request (owned by the group's sort line) or of its
// grand totals (owned by the request, made for the group "#Grand Totals#"). It is built from the
// calculation rows of the saved value group rq_calvars, which the request object restores into the
// current request values before it creates its collections: parallel arrays cal_key, cal_cagop,
// cal_fagop, cal_weight, cal_name and cal_desc, in sections that each begin with a "Group Break" row
// keyed by the group. A missing cal_key or cal_cagop means no saved calculations.
//
// The grand-total collection also carries the request's chart settings (saved as cal_outgraph ...).

#include <string>
#include <string_view>
#include <vector>

#include "model/crqstcollections.h"

namespace model {

class crqstcalcline;

// One saved calculation row. A break row has no text in cal_desc (logical false).
struct CalcRow {
  std::string key, cagop, fagop, weight, name;
  rt::Value desc = rt::Value::logical(false);
};

inline constexpr const char* kGrandTotals = "#Grand Totals#";
inline constexpr const char* kGroupBreak = "Group Break";

class crqstcalcs : public crqstcollections {
 public:
  crqstcalcs();
  std::string className() const override { return "crqstcalcs"; }

  using crqstcollections::Init;
  // Builds the lines of the group `group` (a data item name, or "#Grand Totals#") from the saved
  // calculation rows, and the chart settings.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request, std::string_view group);
  // Appends a line of calculation `calculation` on `item` (a request column, a dictionary item, a
  // name beginning with "*", or any other text), weighted by `weight`; always true.
  bool additem(std::string_view calculation, std::string_view item, std::string_view weight = {});
  // Removes line n, or the first line whose caption begins with the text (any letter case): true when
  // a line was removed.
  bool remove(const rt::Value& captionOrNumber);

  // The rows these lines are saved as: a group's rows (cal_desc filled), or the grand totals' rows.
  void appendRows(std::vector<CalcRow>& rows, bool groupRows) const;
  // Whether a chart is set (GraphType not 0).
  bool hasChart() const;

  // The chart settings.
  rt::Value GraphType = rt::Value::number(0);
  rt::Value GraphCalculation = rt::Value::text("Count");
  std::string GraphXAxisField = "Field1", GraphXAxisName = "Name";
  std::string GraphYAxisField = "Field1", GraphYAxisName = "Name";
  std::string GraphYAxisField2, GraphYAxisName2;
  rt::Value CustomChart = rt::Value::logical(false);
  std::string GraphContent;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  void loadChart();
  // Fills a loaded line from calculation row r.
  void fillFromRow(crqstcalcline& line, size_t r) const;
};

}  // namespace model
