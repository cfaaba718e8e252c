#pragma once
// crqstcollections: the base of a request's line collections (filters, group filters, sorts, joins,
// calculations). It has no table: its lines live in `Items` in display order, numbered from 1, and an
// empty collection holds one entry, the logical false placeholder. `Count` is derived on every read.
//
// Reading Items with a line number follows an access rule: a missing number or 0 gives entry 1, and a
// number past the last line gives entry 1 here (the filter collections give their last line).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/vkelinfo.h"

namespace model {

class crqstcollections : public vkelinfo {
 public:
  std::string className() const override { return "crqstcollections"; }

  // Stores the application object and the owning request.
  virtual void Init(const rt::ObjectRef& app, const rt::ObjectRef& request);

  size_t Count() const override { return lines_.size(); }
  // The entry the access rule gives for n: a line, or logical false while the collection is empty.
  rt::Value item(const rt::Value& n) const;
  // The same as an object; nullptr for the placeholder.
  rt::ObjectRef Items(const rt::Value& n) override;
  // Line n (from 1), or nullptr outside the lines.
  rt::ObjectRef line(size_t n) const { return n >= 1 && n <= lines_.size() ? lines_[n - 1] : nullptr; }
  const std::vector<rt::ObjectRef>& lines() const noexcept { return lines_; }

  // Appends a line at Count + 1.
  void append(rt::ObjectRef line) { lines_.push_back(std::move(line)); }
  // Takes line n out (later lines move up); false outside the lines.
  bool removeAt(size_t n);
  // Puts a line at position n (from 1; later lines move down).
  void insertAt(size_t n, rt::ObjectRef line);

  rt::ObjectRef Request() const { return request_.lock(); }

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 protected:
  // The entry a number past the last line gives.
  virtual size_t pastEnd() const { return 1; }
  // A new line of the collection's line class.
  rt::ObjectRef newLine() const;
  // Moves line `from` to position `to` by re-creating it: its properties `names` are read, the line is
  // taken out, a new line is made (and handed to `prepare` first) and the values are assigned in the
  // order of `names`, so that the line's rules apply. False when either is not a line number.
  bool moveLine(const rt::Value& from, const rt::Value& to, const std::vector<std::string_view>& names,
                const std::function<void(const rt::ObjectRef&)>& prepare = {});

 private:
  std::vector<rt::ObjectRef> lines_;
  std::weak_ptr<rt::Object> request_;  // the request owns its collections
};

}  // namespace model
