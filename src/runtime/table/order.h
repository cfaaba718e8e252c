#pragma once
// How an index joins a table. An Order ranks the records for navigation (GO TOP/BOTTOM, SKIP); a
// TableObserver is told of every write so that it can keep its keys in step with the records. A table
// without indexes moves in record-number order (NaturalOrder) and has no observers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace rt {

class Table;

class Order {
 public:
  virtual ~Order() = default;
  // The tag's name; empty for record-number order.
  virtual std::string name() const = 0;
  // First and last record in this order, 0 when there is none.
  virtual uint32_t first() = 0;
  virtual uint32_t last() = 0;
  // The record after / before `recno` in this order, 0 past either end.
  virtual uint32_t next(uint32_t recno) = 0;
  virtual uint32_t prev(uint32_t recno) = 0;
  // The first record whose key equals `key`, 0 when there is none (a relation into an ordered area moves
  // the child this way). Record-number order has no keys.
  virtual uint32_t seek(const Value& key) {
    (void)key;
    return 0;
  }
};

class NaturalOrder final : public Order {
 public:
  explicit NaturalOrder(Table& table) : table_(table) {}
  std::string name() const override { return {}; }
  uint32_t first() override;
  uint32_t last() override;
  uint32_t next(uint32_t recno) override;
  uint32_t prev(uint32_t recno) override;

 private:
  Table& table_;
};

class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void appended(uint32_t recno, std::string_view record) = 0;
  // A record changed in place (REPLACE, GATHER, DELETE, RECALL): its bytes before and after.
  virtual void replaced(uint32_t recno, std::string_view before, std::string_view after) = 0;
  // PACK: newNumber[old - 1] is the record's new number, 0 for a record that went.
  virtual void packed(const std::vector<uint32_t>& newNumber) = 0;
  virtual void zapped() = 0;
};

// Opens the indexes that belong with a table when it opens (its structural index). The index layer installs
// one; without it tables open with no indexes.
using IndexOpener = std::function<void(Table&)>;
void setIndexOpener(IndexOpener opener);
const IndexOpener& indexOpener();

}  // namespace rt
