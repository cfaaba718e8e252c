#pragma once
// rt::Array: an xBase array of one or two dimensions, counted from 1. Elements may be of mixed types;
// new elements are logical false. Elements are stored row-major, so redimensioning keeps them in that
// order as the platform does (a 2x3 array made 3x2 keeps its six elements in sequence).

#include <cstddef>
#include <vector>

#include "runtime/value/value.h"

namespace rt {

class Array {
 public:
  Array() : Array(1, 0) {}
  // rows x cols; cols == 0 makes a one-dimensional array of `rows` elements.
  Array(size_t rows, size_t cols);

  size_t rows() const noexcept { return rows_; }
  size_t cols() const noexcept { return cols_; }  // 0: one-dimensional
  bool twoDimensional() const noexcept { return cols_ > 0; }
  size_t size() const noexcept { return items_.size(); }  // ALEN(a, 0)

  // Element by 1-based index (row-major for two dimensions); errors for an out-of-range subscript.
  Value& at(size_t index);
  const Value& at(size_t index) const;
  Value& at(size_t row, size_t col);
  const Value& at(size_t row, size_t col) const;

  // DIMENSION again: keeps existing elements in row-major order, new ones .F.
  void redimension(size_t rows, size_t cols);
  // Sets every element (STORE x TO array).
  void fill(const Value& v);

  // Row and column of a 1-based element number (ASUBSCRIPT), and the other way round (AELEMENT).
  size_t element(size_t row, size_t col) const;

  std::vector<Value>& items() noexcept { return items_; }
  const std::vector<Value>& items() const noexcept { return items_; }

 private:
  size_t rows_;
  size_t cols_;
  std::vector<Value> items_;
};

}  // namespace rt
