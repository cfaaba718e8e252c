#pragma once
// odataitem: one item of the data dictionary (a record of the data item table, open as `_VXITEMS`) as an
// object. Stored codes read as the words the windows show (type names, justification, filter mode,
// bitmap units) and are stored back as codes; the item answers which saved requests use it, keeps the
// items that come along with it when it is added to a request, and writes itself back with a result code.

#include <optional>
#include <string>
#include <vector>

#include "model/sitem.h"

namespace rt {
class WorkArea;
}

namespace model {

// An ordered list of names, each optionally with a key: the associated items of a data item.
class namelist : public DynamicObject {
 public:
  std::string className() const override { return "namelist"; }
  struct Entry {
    std::string name;
    std::string key;
  };
  void Add(std::string name, std::string key = {}) { entries_.push_back({std::move(name), std::move(key)}); }
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const noexcept { return entries_; }

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::vector<Entry> entries_;
};

class odataitem : public sitem {
 public:
  odataitem();
  std::string className() const override { return "odataitem"; }

  // Reads the data item table's current record (the table is left selected), or prepares a new item.
  void Init(bool adding, const rt::ObjectRef& app) override;
  void Destroy() { setKelvane(nullptr); }

  // Writes the item to its record: 0, or -4999 (table not open), -4401 to -4404 (nothing written),
  // -4405 (a renamed item in use: written except its name and field name), -4410 (its record stayed
  // locked by another user: nothing written), -4411 (another user changed its record since this object
  // read or wrote it: nothing written, so that change is not lost).
  int update();
  bool Update() override { return update() == 0; }

  // Evaluates the report expression without effects; false with cMessage set when it cannot be.
  bool verify();
  bool rename(const std::string&, const std::string&) { return false; }
  // The usage test over the saved requests: the number of requests that use the item's name (or `name`).
  int usedtest(const std::string& name = {});
  // Whether a saved request uses the name (default: the item's own); the application's selected request,
  // the caller's work area and its record are as they were afterwards.
  bool used(const std::string& name = {});
  int UsedCount() { return usedtest(); }
  // The entry of the usage lists at a 1-based index; "" for 0 or beyond the list.
  std::string UsedIn(size_t index);
  std::string aUsedIn(size_t index);

  static std::string cnvttype(const std::string& value, const std::string& direction);
  static std::string setfilters(const std::string& typeLetter);
  // The text of the first block of a tag in ivc_misc2 of the selected table's current record.
  static std::string getmiscval(const std::string& tag);
  // The printed width in pixels of a column of this item in a layout style.
  int getestimatedstylewidth(const std::string& style = {});
  std::string fillassociateditems();
  std::string getassociateditems() const;

  // The sample as the dictionary stores it, before the reading rules (a numeric item's empty sample
  // reads "0" as Sample).
  const std::string& storedSample() const { return storedSample_; }

  bool lBeenUsed = false;
  int dataitemlength = 28;
  std::string cMessage;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string text(std::string_view property) const;
  double number(std::string_view property) const;
  bool flag(std::string_view property) const;
  void readRecord(rt::WorkArea& area);
  void writeRecord(rt::WorkArea& area, bool withName);
  std::string blocksToStore(const std::string& stored) const;
  // Keeps the record's fields as they stand, to tell later whether someone else changed them.
  void keepLoaded(const rt::WorkArea& area);
  bool changedSinceLoaded(const rt::WorkArea& area) const;

  std::shared_ptr<namelist> associated_;
  std::vector<std::string> usedIn_, aUsedIn_;
  int usedCount_ = 0;
  std::vector<rt::Value> loaded_;  // the record's fields when it was read or last written
  std::string storedSample_;
};

}  // namespace model
