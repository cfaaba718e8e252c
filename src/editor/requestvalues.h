#pragma once
// The current request values of an editing, typed, over the run's named values. The six families of a
// request's lines (fld_ columns, flt_ filter lines, srt_ sorts, cal_ calculations, join_ joins, grp_ group
// options) are private to the editing: every routine the editing calls sees its values, and values of the
// same names that its callers hold are hidden until it ends. The row values (rq_, out_, oj_, top_) stay
// the caller's. A line of a family is one index in every per-line array of that family at once, so a
// line is removed, inserted or moved whole, with every member the saved groups describe.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/names.h"
#include "runtime/value/value.h"

namespace editor {

class RequestValues {
 public:
  explicit RequestValues(rt::Names& names);
  RequestValues();  // over the current run's names

  // Declares every name of the six families private to the current frame: each name the saved groups
  // describe and each one visible now, so that nothing of a caller's families shows through.
  void declareFamilies();

  // A name's value; a missing one (or an array's first element) as the type's empty value.
  rt::Value value(std::string_view name) const;
  std::string text(std::string_view name) const;  // "" unless text
  double number(std::string_view name) const;     // 0 unless a number
  bool flag(std::string_view name) const;         // false unless logical true
  bool exists(std::string_view name) const { return names_.exists(name); }
  void set(std::string_view name, rt::Value v);
  void setText(std::string_view name, std::string_view v) { set(name, rt::Value::text(std::string(v))); }
  void setNumber(std::string_view name, double v) { set(name, rt::Value::number(v)); }
  void setFlag(std::string_view name, bool v) { set(name, rt::Value::logical(v)); }

  // An array made anew with these elements.
  void setArray(std::string_view name, const std::vector<rt::Value>& elements);
  // An array of `count` elements, each `v`.
  void fillArray(std::string_view name, size_t count, const rt::Value& v);
  // The array a name holds: error 176 when it is not an array, 12 when it does not exist.
  rt::Array& array(std::string_view name) { return names_.array(name); }
  // Element i (from 1) of an array, or the undefined value when there is none.
  rt::Value element(std::string_view name, size_t i) const;
  size_t length(std::string_view name) const;  // 0 unless an array

  // The per-line arrays of a family ("fld_", "srt_", ...) that exist now. Two families hold a second
  // list with its own count, whose lines are named by its prefix: "srt_avl" the available sort items
  // (srt_avlkey, srt_avlago) and "cal_form" the group formats (cal_form, cal_lines); the family's own
  // lines leave them alone.
  std::vector<std::string> lineArrays(std::string_view family) const;
  // Line operations on every per-line array of a family. New elements hold logical false; a line number
  // beyond an array leaves that array as it is (insert appends at its end + 1 only).
  void removeLine(std::string_view family, size_t line);
  void insertLine(std::string_view family, size_t line);
  void moveLine(std::string_view family, size_t from, size_t to);
  // Puts the lines in a new order: line i becomes old line order[i - 1]; the lines not named follow in
  // their order.
  void reorderLines(std::string_view family, const std::vector<size_t>& order);

  // The editing's files to delete: a layout the user dropped while editing goes on this list instead of
  // away, and is deleted with its companion files once the request is saved; an editing that ends
  // without a save drops the list (it lives in the editor state ed_dropfiles) and the files stay.
  void deleteAfterSave(std::string_view path);
  std::vector<std::string> filesToDelete() const;
  void clearFilesToDelete();
  static constexpr const char* kFilesToDelete = "ed_dropfiles";

 private:
  rt::Names& names_;
};

}  // namespace editor
