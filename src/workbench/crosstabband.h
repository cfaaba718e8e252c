#pragma once
// The cross-tab band of the live preview without its widgets: a mock-up of the pivoted result (the row
// item's samples down the side, the column item's across the top, the sums), the row and column boxes,
// the calculation and value-item lists, the sort directions, the two summaries and the sentence that
// describes the cross-tab, and what every user action does to the request. The definition lives in the
// request's columns: column 1 the row item, column 2 the column item (both hidden), column 3 the value
// item, `TypeAG`, `XTabTotalRow`, `XTabTotalCol`, `SampleX`, `SampleY`, and sort lines 1 and 2.
//
// The axis samples come through the query engine, from the statement it builds for the request; the band
// opens no table and evaluates no expression of a data item. They are read again only when the axis item
// or the statement changes. List entries are counted from 0.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/panelhost.h"

namespace model {
class orequest;
}

namespace workbench {

// One distinct value of an axis column with the key it is ordered by.
struct AxisSample {
  std::string label;
  rt::Value key;
};

// Where the band's axis samples come from.
class AxisSampleSource {
 public:
  virtual ~AxisSampleSource() = default;
  // The statement the request's sample comes from as the request stands now; empty when none was read.
  virtual std::string statement(model::orequest& request) = 0;
  // Up to three distinct non-empty values of column `axis` (1 the rows, 2 the columns) in the report's
  // order; nullopt when the statement could not be run.
  virtual std::optional<std::vector<AxisSample>> read(model::orequest& request, int axis) = 0;
};

// The query engine as the source: the statement "SQL-STRING" builds for the request, and each axis's first
// distinct values read through it, each value its own key.
class QueryAxisSource : public AxisSampleSource {
 public:
  std::string statement(model::orequest& request) override;
  std::optional<std::vector<AxisSample>> read(model::orequest& request, int axis) override;
};

inline constexpr const char* kChooseCalculation = "Choose Calculation";
inline constexpr const char* kChooseValueItem = "Choose Data Item";
inline constexpr const char* kDefaultSum = "999,999";
inline constexpr const char* kSampleCaption = "Sample";
inline constexpr const char* kNoSampleData = "Unable to display sample data!";
inline constexpr const char* kValueIsAnAxis = "The value item must be another data item than the row and column items.";
inline constexpr const char* kSameAxisItem = "Row and column contents must be different data items.";

class CrossTabBandLogic {
 public:
  explicit CrossTabBandLogic(PanelHost* host = nullptr, AxisSampleSource* source = nullptr)
      : host_(host), source_(source) {}
  void setHost(PanelHost* host) { host_ = host; }
  void setSource(AxisSampleSource* source) { source_ = source; }
  const std::shared_ptr<model::orequest>& request() const { return request_; }

  // ---- what the band shows
  // The calculation list: entries as supplied, a leading "\" marking one that cannot be chosen.
  std::vector<std::string> calculations;
  int calculation = -1;
  std::vector<std::string> values;  // "Choose Data Item", then the value items
  int value = -1;
  std::string rowText, columnText;
  bool columnBoxEnabled = false, rowSortsEnabled = false, columnSortsEnabled = false;
  bool columnSummaryEnabled = false, valueListEnabled = false;
  bool rowDescending = false, columnDescending = false;  // the selected button of each pair
  std::array<std::string, 3> rowValues{kSampleCaption, kSampleCaption, kSampleCaption};
  std::array<std::string, 3> columnValues{kSampleCaption, kSampleCaption, kSampleCaption};
  std::string sumText = kDefaultSum;
  bool rowSummary = false, columnSummary = false;  // the boxes' ticks, and so whether the sums show
  std::string title;
  // The owner locked the data items or the sorts against the logged-on user.
  bool itemsLocked = false, sortsLocked = false;

  // Redraws the band from the request (the kept one when none is given).
  void Requery(std::shared_ptr<model::orequest> request = nullptr);

  // Whether column 1 holds a real row item and column 2 a real column item (not a placeholder).
  bool hasRowItem() const;
  bool hasColumnItem() const;
  // Whether the axes may be changed by drops (neither the data items nor the sorts are locked).
  bool axesEditable() const { return request_ && !itemsLocked && !sortsLocked; }

  // ---- the user's actions; each answers whether the request changed
  bool dropOnRows(const std::string& text);
  bool dropOnColumns(const std::string& text);
  bool flipRowSort() { return flipSort(1); }
  bool flipColumnSort() { return flipSort(2); }
  bool chooseCalculation(int entry);
  bool chooseValue(int entry);
  bool setRowSummary(bool on);
  bool setColumnSummary(bool on);

  // The calculation list's entry as shown (without its mark).
  static std::string shown(const std::string& entry);

 private:
  struct AxisCache {
    std::string item, statement;
    std::array<rt::Value, 3> samples;
    bool valid = false;
  };
  void fillCalculations();
  void fillValues();
  void axisState();
  void valueAndSums();
  void sampleAxis(int axis);
  std::array<rt::Value, 3> readSamples(int axis, const std::string& item);
  void showSamples();
  void buildTitle();
  bool axisChange(const std::string& rows, const std::string& columns);
  void setAxisColumn(size_t n, const std::string& text, const char* placeholder);
  bool flipSort(size_t axis);
  void fullRedraw();
  void lightRedraw();

  PanelHost* host_;
  AxisSampleSource* source_;
  std::shared_ptr<model::orequest> request_;
  std::array<AxisCache, 2> cache_;
  std::optional<std::string> failedStatement_;
  bool drawing_ = false;  // the statement whose failure was last told
};

}  // namespace workbench
