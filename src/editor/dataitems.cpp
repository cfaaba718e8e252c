#include "editor/dataitems.h"

#include <functional>

#include "runtime/error.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace editor {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

// The widest name the data-item table holds.
constexpr size_t kNameWidth = 28;

std::string textOf(const Value& v) {
  return v.isText() && !v.isNull() ? std::string(trimAll(v.asString())) : std::string();
}

rt::WorkArea* opened(std::string_view alias) {
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used() ? a : nullptr;
}

// Puts an area back on a row, or at its end when the row is gone.
void putBack(rt::WorkArea& area, uint32_t row) {
  if (row >= 1 && row <= area.table().recordCount())
    area.goTo(row);
  else
    area.place(0, false);
}

// Seeks `key` in a tag and checks that the row found is the one wanted (a seek also finds a longer key
// that begins with it); when the seek does not give it, or the table has no such tag, the table is read
// through, so that a key stored in another letter case is found too. False leaves the area at its end.
bool seekOrScan(rt::WorkArea& area, std::string_view tag, const std::string& key,
                const std::function<bool()>& wanted) {
  try {
    if (rt::seek(area, Value::text(key), tag) && !area.eof() && wanted()) return true;
  } catch (const rt::Error&) {
  }
  for (area.goTop(); !area.eof(); area.skip())
    if (wanted()) return true;
  area.place(0, false);
  return false;
}

}  // namespace

DataItems::DataItems() : selected_(rt::session().selected()) {
  items_ = opened("Rpt_Ditem");
  if (items_) startRow_ = items_->recno();
}

DataItems::~DataItems() {
  try {
    if (items_) putBack(*items_, startRow_);
  } catch (const rt::Error&) {
  }
  rt::session().select(selected_);
}

bool DataItems::findBy(std::string_view tag, std::string_view field, std::string_view wanted, bool upperKey) {
  if (!items_ || wanted.empty()) return false;
  const std::string want = upper(wanted);
  auto matches = [&] { return upper(textOf(items_->get(field))) == want; };
  return seekOrScan(*items_, tag, upperKey ? want : std::string(wanted), matches);
}

bool DataItems::findName(const Value& key) {
  if (!key.isText() || key.isNull()) return false;
  const std::string name(trimAll(key.asString()));
  if (name.empty() || shell::text::charCount(name) > kNameWidth) return false;
  return findBy("rdi_name", "rdi_name", name, true);
}

bool DataItems::findField(std::string_view fieldName) {
  return findBy("rdi_fldnam", "rdi_fldnam", trimAll(fieldName), false);
}

std::string DataItems::text(std::string_view field) const {
  if (!items_ || items_->eof() || items_->table().fieldIndex(field) < 0) return {};
  return textOf(items_->get(field));
}

bool DataItems::flag(std::string_view field) const {
  if (!items_ || items_->eof() || items_->table().fieldIndex(field) < 0) return false;
  const Value v = items_->get(field);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

double DataItems::number(std::string_view field) const {
  if (!items_ || items_->eof() || items_->table().fieldIndex(field) < 0) return 0;
  const Value v = items_->get(field);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
}

uint32_t DataItems::row() const {
  return items_ ? items_->recno() : 0;
}

void DataItems::goTo(uint32_t row) {
  if (items_) putBack(*items_, row);
}

bool findRelationship(std::string_view alias1, std::string_view alias2, Relationship& found) {
  rt::WorkArea* joins = opened("Rpt_Join");
  const std::string a1 = upper(trimAll(alias1)), a2 = upper(trimAll(alias2));
  if (!joins || a1.empty() || a2.empty()) return false;
  const int former = rt::session().selected();
  const uint32_t at = joins->recno();
  auto wanted = [&] {
    return upper(textOf(joins->get("alias1"))) == a1 && upper(textOf(joins->get("alias2"))) == a2;
  };
  // The order's key is alias1 filled to its width, then alias2.
  const int field = joins->table().fieldIndex("alias1");
  const size_t width =
      field < 0 ? 0 : static_cast<size_t>(joins->table().fields()[static_cast<size_t>(field)].width);
  bool ok = false;
  try {
    ok = seekOrScan(*joins, "Join",
                    shell::text::padRight(std::string(trimAll(alias1)), width) + std::string(trimAll(alias2)),
                    wanted);
    if (ok) {
      auto memo = [&](const char* f) {
        return joins->table().fieldIndex(f) < 0 ? std::string() : textOf(joins->get(f));
      };
      found = {memo("join_cond"), memo("alias1desc"), memo("alias2desc")};
    }
    putBack(*joins, at);
  } catch (const rt::Error&) {
    ok = false;
  }
  rt::session().select(former);
  return ok;
}

}  // namespace editor
