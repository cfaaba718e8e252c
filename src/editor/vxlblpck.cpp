/*
 * Lets the user choose a label format by moving through the label table itself: the record the
 * table stands on when the window closes is the choice. vxlblpck finds a starting format, declares
 * the private values the window works with, sets the filter and opens the form; LabelPicker then
 * changes those values and the table's position. The filter reads the values afresh at each test,
 * so a setter must store its value before it goes back to the first row. Kept puts the table's own
 * order and filter back on every way out.
 */
#include "editor/vxlblpck.h"

#include <optional>

#include "editor/labelsheet.h"
#include "model/prefprocs.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;
using shell::text::padRight;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
bool flagOf(const Value& v) { return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical(); }

// The picker's values, private to one picking.
void setValue(const char* name, Value v) { rt::current().names().assign(name, std::move(v)); }

// The order and filter of the table, put back when the picking ends.
struct Kept {
  // Copies the order, direction and filter, so it must be made before vxlblpck changes any of
  // them.
  explicit Kept(rt::WorkArea& a) : area(a), order(a.order().name()), reversed(a.reversed()), filter(a.filter()) {}
  ~Kept() {
    area.setFilter(filter);
    if (order.empty())
      area.setOrder({});
    else
      area.setOrder(order, reversed);
  }
  rt::WorkArea& area;
  std::string order;
  bool reversed;
  rt::Condition filter;
};

// Formats of the number across in `columns`, of the unit system in `engmet` or not standard stocks, on
// top of the filter the table had.
rt::Condition pickerFilter(rt::WorkArea& table, const rt::Condition& before) {
  // The text and the function below state the same condition and must be changed together. With
  // engmet 2 and columns "2", a metric format two across passes, and an inch format two across
  // passes only when its avery flag is off.
  std::string text = "columns == m.columns AND (metric == (m.engmet = 2) OR !avery)";
  if (before) text = "(" + before.text + ") AND " + text;
  return rt::Condition{text, [&table, before] {
                         if (before && !before.test()) return false;
                         const std::string across = trimmed(shell::textSetting("columns"));
                         if (trimmed(textOf(table.get("columns"))) != across) return false;
                         const bool metric = shell::numberSetting("engmet", 1) == 2;
                         return flagOf(table.get("metric")) == metric || !flagOf(table.get("avery"));
                       }};
}

}  // namespace

// ---- the window's logic ----

LabelPicker::LabelPicker(rt::WorkArea& table, bool defaultAllowed) : table_(table), defaultAllowed_(defaultAllowed) {
  select(0);
}

std::vector<LabelPicker::Row> LabelPicker::rows() const {
  std::vector<Row> out;
  // Zero stands for a table at its end. Otherwise the walk below is undone by going back to this
  // record, because the table's position is the user's choice and listing must not move it.
  const uint32_t at = table_.eof() ? 0 : table_.recno();
  for (table_.goTop(); !table_.eof(); table_.skip()) {
    Row r{trimmed(textOf(table_.get("name"))), textOf(table_.get("dspheight")), textOf(table_.get("dspwidth")), {}};
    // The line is built from the untrimmed height and width so that its columns keep their places;
    // they are trimmed only afterwards.
    r.text = padRight(r.name, 25) + " " + r.height + r.width;
    r.height = trimmed(r.height);
    r.width = trimmed(r.width);
    out.push_back(std::move(r));
  }
  if (at) table_.goTo(at);
  return out;
}

// Counts records in the present order and under the present filter, so a row number loses its
// meaning once either changes. An empty list gives row 0.
void LabelPicker::select(size_t row) {
  size_t i = 0;
  for (table_.goTop(); !table_.eof() && i < row; table_.skip()) ++i;
  if (table_.eof()) table_.goTop();
  row_ = table_.eof() ? 0 : i;
}

int LabelPicker::across() const { return std::atoi(trimmed(shell::textSetting("columns", "1")).c_str()); }
bool LabelPicker::millimetres() const { return shell::numberSetting("engmet", 1) == 2; }
bool LabelPicker::byHeight() const { return shell::numberSetting("lblsort", 1) == 2; }
bool LabelPicker::makeDefault() const { return shell::flagSetting("lbldefault"); }

// A number outside 1 to 4 changes nothing. The value is kept as text because the filter compares
// it with the trimmed text of the field.
void LabelPicker::setAcross(int n) {
  if (n < 1 || n > 4) return;
  setValue("columns", Value::text(std::to_string(n)));
  select(0);
}
void LabelPicker::setMillimetres(bool on) {
  setValue("engmet", Value::number(on ? 2 : 1));
  select(0);
}
void LabelPicker::setByHeight(bool on) {
  setValue("lblsort", Value::number(on ? 2 : 1));
  // The order is switched before select, so that the first row is the first of the new order.
  rt::setOrder(table_, on ? "height" : "averyfirst");
  select(0);
}
// Where the default box is not allowed, the value stays false whatever is asked.
void LabelPicker::setMakeDefault(bool on) { setValue("lbldefault", Value::logical(on && defaultAllowed_)); }
void LabelPicker::ok() { setValue("av_okcan", Value::text("OK")); }
void LabelPicker::cancel() { setValue("av_okcan", Value::text("Cancel")); }
void LabelPicker::focused(int helpNumber) { shell::setSetting("help_textno", Value::number(helpNumber)); }

// ---- the routine ----

std::string vxlblpck(std::string_view nameArg, bool noupdate) {
  LabelTable labels;  // 1, 7: the selected work area comes back
  rt::WorkArea* table = labels.area();
  if (!table) return {};
  // Declared after labels and so destroyed before it: order and filter are restored before labels
  // ends.
  Kept kept(*table);
  rt::setOrder(*table, "name");
  // The table's own filter is lifted for the search, so a given name is found even if that filter
  // hides it; pickerFilter adds it again from kept.
  table->setFilter({});

  // 2
  std::optional<LabelFormat> given = labels.find(nameArg);
  std::optional<LabelFormat> current = given;
  // Without a given format the first one of the preferred unit system is taken, and failing that
  // the first in the table. Only an empty table leaves nothing to start from.
  if (!current) {
    const bool metric = shell::flagSetting("pf_metric");
    for (table->goTop(); !table->eof() && !current; table->skip())
      if (flagOf(table->get("metric")) == metric) current = labels.current();
    if (!current) {
      table->goTop();
      if (!table->eof()) current = labels.current();
    }
  }
  // The name as the table has it, or blank when the given name is not there; the substitute found
  // above is never returned on Cancel.
  const std::string fallback = given ? given->name : std::string();
  if (!current) return fallback;

  // 3
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  for (const char* name : {"engmet", "columns", "lblsort", "av_okcan", "lbldefault"}) names.declarePrivate(name);
  setValue("engmet", Value::number(current->metric ? 2 : 1));
  setValue("columns", Value::text(std::to_string(current->columns)));
  setValue("lblsort", Value::number(1));
  setValue("av_okcan", Value::text(""));
  const bool noDefault = trimmed(shell::textSetting("pf_label")).empty();
  // This can be true for a user who lacks the right to set the default, which is why the saving
  // step below also asks defaultShown.
  setValue("lbldefault", Value::logical(noDefault && !noupdate));
  const bool right = shell::flagSetting("pf_prtrdef") || shell::fullAccessLevel();

  // 4, 5
  table->setFilter(pickerFilter(*table, kept.filter));
  auto logic = std::make_shared<LabelPicker>(*table, !noupdate && noDefault && right);
  // If no form can be made, av_okcan keeps its empty text and the routine ends as if cancelled.
  if (auto form = shell::makeForm("vxlblpck_rdf", "vxformsrdf", logic)) form->showModal();

  // 6
  if (trimmed(shell::textSetting("av_okcan")) != "OK" || table->eof()) return fallback;
  const std::string chosen = trimmed(textOf(table->get("name")));
  if (logic->defaultShown() && shell::flagSetting("lbldefault"))
    model::upd_pref("PF_LABEL", Value::text(chosen));  // reports its own failures
  return chosen;
}

namespace {

const rt::FunctionRegistrar registerPicker{{"VXLBLPCK", 0, 2, [](std::vector<rt::CallArg>& a) {
  const std::string name = !a.empty() && a[0].value.isText() ? a[0].value.asString() : std::string();
  const bool noupdate = a.size() > 1 && flagOf(a[1].value);
  return Value::text(vxlblpck(name, noupdate));
}}};

}  // namespace

}  // namespace editor
