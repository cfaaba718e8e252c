#pragma once
// A request's join lines: one line (crqstjoinline) per join of the request's FROM list, as the join
// builder computed it or as the user changed it, kept in the request's `Joins` collection (crqstjoins).
// The lines are built from the saved join rows (the join_ values of the saved value group rq_joins, which
// the request object restores into the current request values first) and written back into them.

#include <string>
#include <vector>

#include "model/crqstcollections.h"

namespace model {

// One join: every property is empty (empty text, 0, false) when the line is made; callers fill it.
class crqstjoinline : public DynamicObject {
 public:
  crqstjoinline();
  std::string className() const override { return "crqstjoinline"; }
  void Init(const rt::Value&, const rt::ObjectRef&) {}
};

class crqstjoins : public crqstcollections {
 public:
  crqstjoins();
  std::string className() const override { return "crqstjoins"; }

  // Builds one line per saved row whose join_cond is not empty, in row order; its key is the condition.
  // Without join_cond the collection stays empty.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request) override;
  // Appends an empty line and records its key; true.
  bool additem(std::string_view key = {});
  // Removes line n with its key: false when n is not a number or not a line.
  bool remove(const rt::Value& n);
  // The key recorded for each line, in line order.
  const std::vector<std::string>& keys() const noexcept { return keys_; }

  // Writes the lines into the saved join rows (the join_ arrays and join_count, in the caller's frame):
  // one element per line, or one empty element per array when there are none. Sets the request's
  // ModifiedJoins to whether there are lines.
  void writejoins();

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::vector<std::string> keys_;
};

}  // namespace model
