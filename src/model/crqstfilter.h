#pragma once
// The filter collections of a request: crqstfilter holds the record filters (the WHERE part of a run's
// query), crqstgfilter the group filters (its HAVING part). Both are built from the saved filter rows,
// the flt_ values of the request's saved value group rq_fltvars, which the request object restores into
// the current request values before it creates them; a missing flt_key means no saved filters. The
// record filter collection writes both collections back into the same values (writefilters).
//
// The request object is reached by name: its `DataItems` (the columns, with Find, SelectedItem and
// DataItemLength) and `cErrorMsg`; the application object's `DataItems` is the dictionary (Find and
// SelectedItem). A column or dictionary item answers DataItemName, Caption, FieldType and, for a
// calculated column, Calculation.

#include <string>
#include <string_view>

#include "model/crqstcollections.h"

namespace model {

class crqstgfilter;

// What both filter collections share: the run-time options of the request's filters, moving lines.
class FilterLines : public crqstcollections {
 public:
  FilterLines();

  // Moves line `from` to position `to` (3 to 1 of four lines gives 3, 1, 2, 4), re-creating it from its
  // values so that the line's rules apply; false when either is not a line number.
  bool moveitem(const rt::Value& from, const rt::Value& to);
  // Appends a line; removes line n (see each collection).
  virtual bool additem(std::string_view item, std::string_view is = "is", std::string_view relationship = {},
                       std::string_view value = {}, bool runtime = false) = 0;
  virtual bool remove(const rt::Value& n) = 0;
  // Removes every line.
  void ClearItems();

  std::string Prompt = "Instructions for the user are displayed here.  Press HELP for an explanation.";
  std::string RuntimeHelp;
  bool Distinct = false, AllowAdd = false, AllowDelete = false, AdvancedRuntime = false;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

  // Lists the lines again in the owning request's aFilters, after any change of the lines.
  void linesChanged() const;

 protected:
  // Calls linesChanged when the change it guards is done, on every way out.
  struct Relist {
    const FilterLines& lines;
    ~Relist() { lines.linesChanged(); }
  };
  size_t pastEnd() const override { return Count(); }
  // The options from the saved single values.
  void loadOptions();
  // A request column (by item name or field name) or else, unless columnsOnly, a dictionary item.
  rt::ObjectRef findItem(std::string_view name, bool columnsOnly = false) const;
  rt::ObjectRef findInDictionary(std::string_view name) const;
  rt::ObjectRef findColumn(std::string_view name) const;
  // Fills an added line on an item: caption and description, data item, test and run-time flag.
  void fillAdded(const rt::ObjectRef& line, std::string_view item, const rt::ObjectRef& dataItem,
                 const std::string& itemName, std::string_view is, std::string_view relationship,
                 std::string_view value, bool runtime) const;
  // Fills an added line without data item: a parenthesis, a connector or the editor's placeholder.
  void fillWithoutItem(const rt::ObjectRef& line, std::string_view item, std::string_view relationship,
                       std::string_view value) const;
};

class crqstfilter : public FilterLines {
 public:
  std::string className() const override { return "crqstfilter"; }

  // Builds the lines from the saved rows before the separator.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request) override;
  // Appends a line on a request column, a dictionary item, or (otherwise) a line without data item such
  // as "(", ")", "Or" or the editor's "Choose Item"; always true.
  bool additem(std::string_view item, std::string_view is = "is", std::string_view relationship = {},
               std::string_view value = {}, bool runtime = false) override;
  // False when n is not a number; removes line n when there is one.
  bool remove(const rt::Value& n) override;
  // The first line whose data item name is the name (trailing blanks and letter case ignored); an empty
  // name gives the first line that has one. 0 when none is.
  size_t itemused(std::string_view name) const;

  // Writes these record filters and the group filters into the saved filter rows (the flt_ values of
  // the caller's frame). A final Or is refused before anything is written: false, and "The Last filter
  // cannot be an OR." appended to the request's cErrorMsg. Lines that cannot be written (no data item
  // name, no operator) leave the collection.
  bool writefilters(crqstgfilter* groups);

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

class crqstgfilter : public FilterLines {
 public:
  std::string className() const override { return "crqstgfilter"; }

  // Builds the lines from the saved rows after the separator.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request) override;
  // Appends a line in every case; true for a request column or a parenthesis, false otherwise (the line
  // then has its new-line values).
  bool additem(std::string_view item, std::string_view is = "is", std::string_view relationship = {},
               std::string_view value = {}, bool runtime = false) override;
  bool remove(const rt::Value& n) override;
  // Removes the first line whose data item name is the name (an empty name: the first that has one).
  void trytoremove(std::string_view name);

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

inline constexpr const char* kGroupFilterBar = "*Group Filter Bar*";
inline constexpr const char* kLastOrMessage = "The Last filter cannot be an OR.";

}  // namespace model
