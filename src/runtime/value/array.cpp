#include "runtime/value/array.h"

#include "runtime/error.h"

namespace rt {

namespace {
size_t count(size_t rows, size_t cols) { return cols == 0 ? rows : rows * cols; }
}  // namespace

Array::Array(size_t rows, size_t cols) : rows_(rows), cols_(cols) {
  if (rows == 0) throw Error(err::ArrayDimensions);
  items_.assign(count(rows, cols), Value::logical(false));
}

Value& Array::at(size_t index) {
  if (index < 1 || index > items_.size()) throw Error(err::SubscriptOutOfBounds);
  return items_[index - 1];
}

const Value& Array::at(size_t index) const { return const_cast<Array*>(this)->at(index); }

size_t Array::element(size_t row, size_t col) const {
  if (cols_ == 0) {
    if (col != 1) throw Error(err::SubscriptOutOfBounds);
    return row;
  }
  if (row < 1 || row > rows_ || col < 1 || col > cols_) throw Error(err::SubscriptOutOfBounds);
  return (row - 1) * cols_ + col;
}

Value& Array::at(size_t row, size_t col) { return at(element(row, col)); }

const Value& Array::at(size_t row, size_t col) const { return const_cast<Array*>(this)->at(row, col); }

void Array::redimension(size_t rows, size_t cols) {
  if (rows == 0) throw Error(err::ArrayDimensions);
  items_.resize(count(rows, cols), Value::logical(false));
  rows_ = rows;
  cols_ = cols;
}

void Array::fill(const Value& v) {
  for (auto& item : items_) item = v;
}

}  // namespace rt
