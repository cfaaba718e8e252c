#pragma once
// orequest: one saved request as an object. It is loaded from a row of the request table (open as
// `_VXREQS`) and the row's six saved value groups: the row's plain columns become named properties
// (requestProperties() says which column each reads, its class default, and whether a load reads it and a
// refresh pushes it into the current request value of the column's name), the groups become the line
// collections `DataItems`, `Filters`, `GroupFilters`, `Sorts`, `Calculations` and `Joins`, and the
// display lists the windows show are rebuilt from the groups.
//
// The object handles the run-time errors of its own steps: a column that an older table lacks, or a name
// that a group lacks, leaves the property it feeds as it was. A row that cannot be read or a damaged
// value group ends the load with false and `cErrorMsg` set, so that no half-loaded object passes for a
// loaded one.
//
// The application object (`oKelvane`) is reached by name: its `Styles`, `Preference`, `DataItems` and
// `logactivity`.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/sitem.h"

namespace model {

class crqstitems;
class crqstfilter;
class crqstgfilter;
class crqstsorts;
class crqstcalcs;
class crqstjoins;

// How a property moves between the row, the object and the current request values.
enum class PropertyRule {
  Plain,      // the column as it stands
  Trimmed,    // the column without trailing blanks
  Special,    // read or pushed by its own rule (see orequest.cpp)
  CharStyle,  // pushed only for a character style
};

struct RequestProperty {
  const char* name;
  const char* field;  // "" for none
  rt::Value classDefault;
  bool load;
  bool push;
  PropertyRule rule;
};

// Every property stored in the request row.
const std::vector<RequestProperty>& requestProperties();

// A display list: rows of text cells.
using DisplayList = std::vector<std::vector<std::string>>;

class orequest : public sitem, public std::enable_shared_from_this<orequest> {
 public:
  orequest();
  std::string className() const override { return "orequest"; }

  // Keeps the application object and loads the request: the row `_VXREQS` stands on, or the defaults
  // of a new request (adding).
  void Init(bool adding, const rt::ObjectRef& app) override;
  // Reads the row `_VXREQS` stands on (or the defaults, while adding) into the object. False when the
  // table is not open, or (with cErrorMsg set) when the row cannot be read or a group is damaged.
  bool loadrequest(const rt::ObjectRef& app = nullptr);
  void loadnewrequest();
  // Pushes the properties into the current request values and rebuilds the value groups without
  // writing them: 0, or false when `_VXREQS` is not open.
  rt::Value refresh();
  // Repairs the properties before they leave the object (see the save).
  void verify();
  // Rebuilds the fld_, flt_, srt_, cal_ and join_ groups in the current request values.
  void buildGroups();
  // The group builders: each rebuilds its family in the current request values and, while saving, keeps
  // the group for the row. saveitems refuses a cross-tab without its two items or without a value item
  // for a calculation other than a count; savefilters refuses a last line "OR" (cErrorMsg says why).
  bool saveitems();
  bool savefilters();
  bool savesorts();
  bool savecalcs();
  bool savejoins();
  // Writes the request into its row of `_VXREQS`: 0, or kNotOpen (no table, or no column), -1 (a group
  // refused, the row locked by another user, a write error), kNoName (no name), kNameTaken (another row
  // has the name). Every group is built and checked first, and the row and its groups are written in one
  // record write under the row's lock, so a refusal leaves the row as it was. Then the object is loaded
  // again from the row.
  int update();
  bool Update() override { return update() == 0; }
  // Whether a filter line is asked at run time, as aFilters lists them.
  bool hasruntimeprompts() const;
  // aFilters again from the filter collections: a row per record filter line (its caption, item and
  // "ask at runtime" when it is asked), a bar row and the group filter lines; "No Filters Defined" when
  // there is none. The collections call it whenever their lines change, and so does the filter-line
  // editor when it writes a line.
  void listFilters();
  // The named current request value, or `fallback` when no value has that name.
  rt::Value getvarvalue(std::string_view name, const rt::Value& fallback) const;
  std::string getcustomcontent(std::string_view type);
  void setcustomcontent(std::string_view type, std::string_view value);
  // Recomputes the page budget from the detail font of the style.
  void getpapersize();
  // One line of the activity log, through the application object.
  void logactivity(std::string_view text) const;
  // Counts the tables the columns, sorts and detail filters use; a changed count clears the join lines,
  // otherwise they are recomputed (unless the user's lines are kept).
  void updatedatasourcecount();
  // Recomputes the join lines through the request's join-path builder, unless ModifiedJoins keeps them;
  // the editor's change flag ed_change is set only when the lines change.
  void verifyjoins();
  // Clears the join lines (ModifiedJoins false) and rebuilds the join_ group.
  void resetjoins();
  void Destroy();

  // The stored ShowFilters as it reads ("Ask at runtime" for "Ask...").
  std::string showFilters() const;
  void setStyle(const rt::Value& name);

  std::string text(std::string_view property) const;
  double number(std::string_view property) const;
  bool flag(std::string_view property) const;
  rt::Value value(std::string_view property) const;
  void set(std::string_view property, rt::Value v) { addProperty(property, std::move(v)); }

  std::shared_ptr<crqstitems> columns() const { return columns_; }
  std::shared_ptr<crqstfilter> filters() const { return filters_; }
  std::shared_ptr<crqstgfilter> groupFilters() const { return groupFilters_; }
  std::shared_ptr<crqstsorts> sorts() const { return sorts_; }
  std::shared_ptr<crqstcalcs> calculations() const { return calcs_; }
  std::shared_ptr<crqstjoins> joins() const { return joins_; }
  rt::ObjectRef oStyle() const { return style_; }

  DisplayList aDataItems, aSorts, aFilters, aGroupCalculations;
  std::vector<std::string> aDataSources{std::string()};
  double DataSourceCount = 0;
  bool lSaving = false;
  std::string cErrorMsg;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 protected:
  // Reads the row's columns into the properties (step 3 of a load).
  void readRow(rt::WorkArea& area);
  // Creates the line collections from the current request values.
  void makeCollections(bool newRequest);
  void buildDisplayLists();
  void runStatistics();
  // The application object's style of a name, or its first style; nullptr when it has none.
  rt::ObjectRef findStyle(const std::string& name, bool* found = nullptr) const;
  bool characterStyle() const;
  // The request table's area, or nullptr when it is not open.
  static rt::WorkArea* requestArea();

 private:
  // Keeps a family's group for the row while saving.
  void keepGroup(const char* family, const char* field);

  std::map<std::string, std::string> pending_;  // memo field -> group, while saving
  std::shared_ptr<crqstitems> columns_;
  std::shared_ptr<crqstfilter> filters_;
  std::shared_ptr<crqstgfilter> groupFilters_;
  std::shared_ptr<crqstsorts> sorts_;
  std::shared_ptr<crqstcalcs> calcs_;
  std::shared_ptr<crqstjoins> joins_;
  rt::ObjectRef style_;
};

// The short output type of an output type ("Report-Columns" -> "Rpt"); every writer of rq_type uses it.
std::string shortOutputType(std::string_view outputType);

inline constexpr int kNotOpen = -4451;    // the request table is not open, or the request has no column
inline constexpr int kNameTaken = -4452;  // another request has the name
inline constexpr int kNoName = -4459;     // a request without a name

// The first row of the request table other than `own` (deleted rows skipped) whose name is `name`,
// compared trimmed in capitals; 0 for none. The table's row stays.
uint32_t rowNamed(rt::WorkArea& area, const std::string& name, uint32_t own = 0);

// Writes the current request values into the row of the request table that `area` stands on, a row whose
// lock the caller holds and keeps: every column from the value of its name (a column without one keeps
// its own), the six groups exactly as the families hold them, with the same checks as update: 0, or
// kNotOpen (no row), kNoName, kNameTaken, -1 (the row not locked, a group refused, a write error), with
// `message` saying why. Nothing is written unless everything passes.
int writeRequestRow(rt::WorkArea& area, std::string& message);

// Value makers for the request object's own files.
namespace requestvalues {
inline rt::Value t(std::string s) {
  return rt::Value::text(std::move(s));
}
inline rt::Value n(double v) {
  return rt::Value::number(v);
}
inline rt::Value b(bool v) {
  return rt::Value::logical(v);
}
}  // namespace requestvalues

inline constexpr const char* kRequestAlias = "_VXREQS";
inline constexpr const char* kContentCursor = "tmpcontent";

}  // namespace model
