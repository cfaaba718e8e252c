#include "shell/srerrors.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "runtime/expr/chars.h"

namespace shell {

namespace {

std::string cellText(const rt::Value& v) {
  if (v.isText()) return v.asString();
  if (v.isNumeric()) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.0f", v.asNumber());
    return buf;
  }
  return {};
}

// The text shortened or filled with blanks to `width` characters.
std::string padded(const std::string& text, size_t width) {
  std::string out(rt::chars::slice(text, 0, width));
  out.append(width - std::min(width, rt::chars::count(out)), ' ');
  return out;
}

}  // namespace

SrErrorsLogic::SrErrorsLogic(const rt::Array& rows, int count, const std::string& operation)
    : operation_(operation) {
  size_t n = rows.cols() >= 4 && count > 0 ? std::min<size_t>(static_cast<size_t>(count), rows.rows()) : 0;
  for (size_t r = 1; r <= n; ++r) {
    Row row;
    row.message = cellText(rows.at(r, 1));
    row.cells[0] = padded(row.message, kMessageWidth);
    for (size_t c = 2; c <= 4; ++c) row.cells[c - 1] = cellText(rows.at(r, c));
    rows_.push_back(std::move(row));
  }
}

std::string SrErrorsLogic::caption() const {
  std::string op = operation_;
  while (!op.empty() && op.back() == ' ') op.pop_back();
  return "ODBC Errors [" + op + "]";
}

void SrErrorsLogic::doubleClickRow(size_t row) {
  if (row >= rows_.size()) return;
  text_ = rows_[row].message;
  showing_ = true;
}

void SrErrorsLogic::doubleClickText() { showing_ = false; }

void showOdbcErrors(const rt::Array& rows, int count, const std::string& operation) {
  if (auto form = makeForm("frmsrerrors", "vxutilmgrs", std::make_shared<SrErrorsLogic>(rows, count, operation)))
    form->showModal();
}

}  // namespace shell
