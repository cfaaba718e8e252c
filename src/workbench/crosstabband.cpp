/*
 * Derives what the band shows from one kept request, and writes the user's actions back into that
 * request before drawing again from it. Requery runs its steps in a fixed order, since later ones
 * read what earlier ones set: the calculation, the axis texts and the value list come before the
 * sums, the samples and the title. Samples travel from the source through a cache for each axis
 * into the request's SampleX and SampleY, and from there to the labels. Actions test locks and
 * input first, then change columns or sort lines, then redraw through the host, or directly when
 * there is none.
 */
#include "workbench/crosstabband.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "query/vxreqpro.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/vocabulary.h"
#include "workbench/crosstabitems.h"
#include "workbench/previewsample.h"

namespace workbench {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
// A text shorter than the prefix is simply unequal: substr from 0 clamps its length, so an empty
// text needs no test of its own.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
// A property the item does not have counts as false.
bool itemFlag(const rt::ObjectRef& item, std::string_view property) {
  rt::Value v;
  return item->getProperty(property, v) && model::isTrue(v);
}
rt::Value t(std::string s) { return rt::Value::text(std::move(s)); }

// The opening quote belongs to the text: rowItemUnset and columnItemUnset look for 'Select with
// its quote at the start of a caption.
constexpr const char* kRowPlaceholder = "'Select Row Item'";
constexpr const char* kColumnPlaceholder = "'Select Column Item'";
constexpr const char* kWords[] = {"Count", "Sum", "Average", "Minimum", "Maximum"};
constexpr int kFirstValueCalculation = 2;  // "Sum": from here on the cells need a value item

// The fixed samples of each axis when none can be read.
const std::array<const char*, 3> kFixedRows = {"1", "2", "3"};
// Padded to five characters, so the three labels are equally long.
const std::array<const char*, 3> kFixedColumns = {"One  ", "Two  ", "Three"};

std::array<rt::Value, 3> fixedSamples(int axis) {
  const auto& words = axis == 1 ? kFixedRows : kFixedColumns;
  return {t(words[0]), t(words[1]), t(words[2])};
}

}  // namespace

// ---- the query engine as the source

std::string QueryAxisSource::statement(model::orequest& request) {
  // The empty string tells readSamples that there is nothing to read, which is not a failure and
  // shows no message.
  if (!request.columns() || request.columns()->Count() == 0) return {};
  std::string out;
  // A statement that cannot be built yet (an axis still unchosen) is no sample, not a box of the engine's.
  shell::MessageCapture quiet;
  withRequestValues(request, [&] { out = PreviewSample::queryEngine().statement(); });
  return out;
}

std::optional<std::vector<AxisSample>> QueryAxisSource::read(model::orequest& request, int axis) {
  // The axis's values in the order of its sort line.
  auto sorts = request.sorts();
  // Sort line n belongs to axis n. Without sorts, or without such a line, the axis is read in
  // ascending order.
  auto line = sorts ? std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(static_cast<size_t>(axis))) : nullptr;
  const bool descending = line && startsWith(upper(line->order()), "D");
  query::AxisValues got;
  shell::MessageCapture quiet;  // a read that fails is told once by the band
  withRequestValues(request, [&] { got = query::axisValuesQuery(static_cast<size_t>(axis), descending); });
  // Only a failure that is not a stop yields nullopt. A stopped read goes on with the values that
  // had arrived, perhaps fewer than three.
  if (!got.ok && !got.stopped) return std::nullopt;
  std::vector<AxisSample> out;
  for (const rt::Value& v : got.values) {
    // The limit counts kept values, not rows read: null, A, empty, B, C gives A, B and C.
    if (out.size() == 3) break;
    if (v.isNull() || v.isEmptyValue()) continue;
    // The label is for showing and the untouched value is for ordering, so that numbers can later
    // be compared as numbers and not as text.
    out.push_back({std::string(rt::chars::trim(rt::displayText(v, rt::current().sets()))), v});
  }
  return out;
}

// ---- the redraw

std::string CrossTabBandLogic::shown(const std::string& entry) {
  // Only one leading mark is dropped: "\Sum" becomes "Sum", and "Sum" stays as it is. TypeAG is
  // stored and matched in this form.
  return startsWith(entry, "\\") ? entry.substr(1) : entry;
}

bool CrossTabBandLogic::hasRowItem() const { return request_ && !rowItemUnset(*request_); }

bool CrossTabBandLogic::hasColumnItem() const { return request_ && !columnItemUnset(*request_); }

void CrossTabBandLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (request) request_ = std::move(request);
  // A redraw asked for while a remote read waits keeps what the band shows.
  if (!request_ || !request_->columns() || drawing_) return;
  drawing_ = true;
  // Clears the flag however Requery is left, by an exception too; a flag left set would block all
  // later redraws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{drawing_};
  itemsLocked = model::partLocked(*request_, "LockDataItems");
  sortsLocked = model::partLocked(*request_, "LockSorts");
  // Must run before valueAndSums, which takes the value list's state from the calculation index
  // found here.
  fillCalculations();
  axisState();
  fillValues();
  valueAndSums();
  auto columns = request_->columns();
  // Sampling writes into the request, so it must come before showSamples, which reads the labels
  // back from there. An axis without a column is not sampled.
  if (columns->Count() >= 1) sampleAxis(1);
  if (columns->Count() >= 2) sampleAxis(2);
  showSamples();
  columnSummary = columns->XTabTotalCol == 1;
  rowSummary = columns->XTabTotalRow == 1;
  // Last, because the sentence is put together from the row and column texts, the calculation and
  // the value settled above.
  buildTitle();
}

// The list is built once and kept, while the selected entry is looked up again at each redraw.
void CrossTabBandLogic::fillCalculations() {
  if (calculations.empty()) {
    calculations.push_back(kChooseCalculation);
    // The words the cross-tab entry supplies while the editor is open, each in the interface language.
    rt::Names& names = rt::current().names();
    const rt::Variable* supplied = names.find("gaAgtypes");
    if (supplied && supplied->isArray() && supplied->array->size() > 0) {
      // The runtime's arrays count from 1, unlike the vectors here.
      for (size_t i = 1; i <= supplied->array->size(); ++i) {
        const rt::Value& word = supplied->array->at(i);
        if (word.isText() && !trimmed(word.asString()).empty()) calculations.push_back(shell::vxmemloc(word.asString()));
      }
    } else {
      for (const char* word : kWords) calculations.emplace_back(word);
    }
  }
  // Stays -1 when the request's type matches no entry. With the built-in words, "Sum" is entry 2,
  // after "Choose Calculation" and "Count".
  calculation = -1;
  const std::string type = trimmed(request_->columns()->TypeAG);
  for (size_t i = 0; i < calculations.size(); ++i)
    if (shown(calculations[i]) == type) calculation = static_cast<int>(i);
}

// Everything is switched off and cleared first, so an unset axis ends with an empty text;
// axisChange and the drops rely on that. The column box and the column summary depend on the row
// item, as a column is chosen only after a row.
void CrossTabBandLogic::axisState() {
  auto columns = request_->columns();
  rowSortsEnabled = columnSortsEnabled = false;
  columnBoxEnabled = columnSummaryEnabled = false;
  rowText.clear();
  columnText.clear();
  if (hasRowItem()) {
    rowText = trimmed(columns->column(1)->text("DataItemName"));
    columnBoxEnabled = rowSortsEnabled = columnSummaryEnabled = true;
  }
  if (hasColumnItem()) {
    columnText = trimmed(columns->column(2)->text("DataItemName"));
    columnSortsEnabled = true;
  }
}

void CrossTabBandLogic::fillValues() {
  // Later redraws keep the list, so entry numbers keep their meaning between a redraw and the
  // user's choice.
  if (!values.empty()) return;
  values.push_back(kChooseValueItem);
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "DataItems"));
  if (!items) return;
  // The dictionary's order: the sort prefix, then the name.
  const int n = items->GetList("rdi_name, rdi_filter, rdi_xtcalc AS usable, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey", "4");
  const rt::Array& list = items->aRetList();
  for (int r = 1; r <= n; ++r) {
    const size_t row = static_cast<size_t>(r);
    if (!model::isTrue(list.at(row, 3))) continue;
    if (startsWith(upper(trimmed(model::listCell(list, row, 2))), "O")) continue;  // a filter only
    const std::string name = trimmed(model::listCell(list, row, 1));
    if (!name.empty()) values.push_back(name);
  }
}

void CrossTabBandLogic::valueAndSums() {
  auto columns = request_->columns();
  sumText = kDefaultSum;
  // Entry 0 is the prompt and stands for no value item. The search below starts at 1, so a data
  // item can never select the prompt.
  value = 0;
  if (columns->Count() >= 3) {
    auto column = columns->column(3);
    const std::string name = trimmed(column->text("DataItemName"));
    for (size_t i = 1; i < values.size(); ++i)
      if (upper(values[i]) == upper(name)) value = static_cast<int>(i);
    // The picture is tried first, then the sample, then the default. A dictionary item with no
    // stored sample skips the second step, so that it shows 999,999 and not a bare 0.
    if (rt::ObjectRef item = column->DataItem()) {
      sumText = trimmed(model::textProperty(item, "SummaryPicture"));
      // The stored sample: a numeric item's empty sample reads "0" as the item's Sample.
      const auto* dictionary = dynamic_cast<const model::odataitem*>(item.get());
      if (sumText.empty() && !(dictionary && dictionary->storedSample().empty()))
        sumText = trimmed(model::textProperty(item, "Sample"));
    }
    if (sumText.empty()) sumText = kDefaultSum;
  }
  // With the built-in list, Count (1) and no calculation (-1) leave the value list off; Sum (2)
  // and those after it turn it on.
  valueListEnabled = calculation >= kFirstValueCalculation;
}

// ---- the samples

void CrossTabBandLogic::sampleAxis(int axis) {
  // Picks one of three sources: fixed words for a logical item, a read for an item flagged
  // CrossTabSample, and the numbered samples for the rest. Whichever it is, exactly three values
  // are stored in the request.
  auto columns = request_->columns();
  auto column = columns->column(static_cast<size_t>(axis));
  std::array<rt::Value, 3> samples = fixedSamples(axis);
  rt::ObjectRef item = column ? column->DataItem() : nullptr;
  // Axes count from 1 and the cache from 0, so axis 1 uses cache_[0].
  AxisCache& cache = cache_[static_cast<size_t>(axis - 1)];
  if (!item) {
    cache.valid = false;
  } else if (startsWith(upper(model::textProperty(item, "FieldType")), "L")) {
    samples = {t("Yes"), t("No "), t("   ")};
  } else if (itemFlag(item, "CrossTabSample")) {
    // The name goes in upper case because it is part of the cache's key; a mere difference in case
    // then causes no new read.
    samples = readSamples(axis, upper(trimmed(column->text("DataItemName"))));
  }
  std::vector<rt::Value>& stored = axis == 1 ? columns->SampleX : columns->SampleY;
  stored.assign(samples.begin(), samples.end());
}

std::array<rt::Value, 3> CrossTabBandLogic::readSamples(int axis, const std::string& item) {
  AxisCache& cache = cache_[static_cast<size_t>(axis - 1)];
  const std::string statement = source_ ? source_->statement(*request_) : std::string();
  // Both the item and the statement must be unchanged. The statement alone would not do, as
  // another item could be put on the axis, and a changed statement may yield other values for the
  // same item.
  if (cache.valid && cache.item == item && cache.statement == statement && !statement.empty()) return cache.samples;
  std::array<rt::Value, 3> samples = fixedSamples(axis);
  const bool cacheable = !statement.empty();
  // Without a statement (a placeholder on an axis) there is nothing to read: the fixed samples, untold.
  if (!cacheable) {
    cache.valid = false;
    return samples;
  }
  std::optional<std::vector<AxisSample>> read;
  if (source_) read = source_->read(*request_, axis);
  if (!read) {
    // Told once for a statement, whichever axis meets it first.
    if (source_ && failedStatement_ != statement) {
      failedStatement_ = statement;
      shell::msgsvcverify(kNoSampleData, "OK", kNoSampleData);
      shell::msgsvc(t(kNoSampleData));
    }
  } else if (read->size() >= 3 && !(*read)[0].key.isNull() && !(*read)[1].key.isNull()) {
    std::vector<AxisSample> three(read->begin(), read->begin() + 3);
    // Stored in ascending order of their keys; a descending axis shows them the other way round.
    std::stable_sort(three.begin(), three.end(), [](const AxisSample& a, const AxisSample& b) {
      if (a.key.isNull() || b.key.isNull()) return false;
      return rt::compareValues(a.key, b.key, rt::TextMatch::Padded) < 0;
    });
    for (size_t i = 0; i < 3; ++i) samples[i] = t(three[i].label);
  }
  // A failed read is kept as well, with the fixed samples, so redraws do not run the same
  // statement again until it or the item changes.
  if (cacheable) cache = {item, statement, samples, true};
  else cache.valid = false;
  return samples;
}

void CrossTabBandLogic::showSamples() {
  auto columns = request_->columns();
  auto sorts = request_->sorts();
  const size_t lines = sorts ? sorts->Count() : 0;
  auto descending = [&](size_t line) {
    auto l = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(line));
    return l && startsWith(upper(l->order()), "D");
  };
  auto show = [&](size_t axis, std::array<std::string, 3>& labels, bool& down) {
    const std::vector<rt::Value>& samples = axis == 1 ? columns->SampleX : columns->SampleY;
    // Returning here leaves the labels and the direction as they were, so "Sample" stays until
    // there is something to show.
    if (samples.size() < 3 || model::textValue(samples[0]).empty()) return;
    // A chosen axis item without a sort line of its own (a stored cross-tab may have fewer lines than
    // axes) shows its samples too, in ascending order.
    const bool sorted = lines >= axis;
    if (!sorted && !(axis == 1 ? hasRowItem() : hasColumnItem())) return;
    // The test of sorted must come first: it is true only when sorts exists, and descending uses
    // sorts without a check.
    down = sorted && columns->Count() >= axis && descending(axis);
    // Descending reads from the end: label 0 takes sample 2, label 1 takes sample 1 and label 2
    // takes sample 0.
    for (size_t i = 0; i < 3; ++i) labels[i] = model::textValue(samples[down ? 2 - i : i]);
  };
  show(1, rowValues, rowDescending);
  show(2, columnValues, columnDescending);
}

// Row Region, column Year and the Sum of Sales give "For each Region, show the Sum of Sales by
// Year"; with Count the middle part is dropped: "For each Region, show the Count by Year". Below
// two columns the title stays empty.
void CrossTabBandLogic::buildTitle() {
  title.clear();
  if (request_->columns()->Count() < 2) return;
  const std::string calc = calculation >= 0 ? shown(calculations[static_cast<size_t>(calculation)]) : std::string();
  title = "For each " + std::string(trimRight(rowText)) + ", show the " + calc;
  if (!startsWith(calc, "Count")) {
    const std::string valueShown = value >= 0 && value < static_cast<int>(values.size()) ? values[static_cast<size_t>(value)] : "";
    title += " of " + valueShown;
  }
  title += " by " + std::string(trimRight(columnText));
}

// ---- the user's actions

bool CrossTabBandLogic::dropOnRows(const std::string& text) {
  if (!axesEditable() || trimmed(text).empty()) return false;
  // Tested before anything is changed, so a refused drop leaves the request as it was.
  if (hasColumnItem() && upper(trimmed(text)) == upper(columnText)) {
    rt::current().host().setStatus(kSameAxisItem);
    return false;
  }
  return axisChange(trimmed(text), columnText);
}

bool CrossTabBandLogic::dropOnColumns(const std::string& text) {
  // columnBoxEnabled is set only when there is a row item, so a drop on the columns is refused
  // until the rows are chosen.
  if (!axesEditable() || trimmed(text).empty() || !columnBoxEnabled) return false;
  if (hasRowItem() && upper(trimmed(text)) == upper(rowText)) {
    rt::current().host().setStatus(kSameAxisItem);
    return false;
  }
  return axisChange(rowText, trimmed(text));
}

void CrossTabBandLogic::setAxisColumn(size_t n, const std::string& text, const char* placeholder) {
  auto columns = request_->columns();
  rt::ObjectRef item = model::findItemIn(request_->oKelvane(), text);
  // The lookup's answer counts only if its name equals the text, apart from case; otherwise the
  // text is treated as naming no item. The text must arrive trimmed, as the drops pass it.
  if (item && upper(trimmed(model::textProperty(item, "DataItemName"))) != upper(text)) item = nullptr;
  if (!item) {
    columns->additem(placeholder);
    return;
  }
  // A column already there takes the new item in place, which keeps its position, and the position
  // is what makes it the row or the column axis.
  if (auto present = columns->column(n)) present->loaditem(item);
  else columns->additem(text);
  if (auto c = columns->column(n)) c->setProperty("Hidden", rt::Value::logical(true));
  // The collection finds its columns by the names it keeps for them.
  columns->refreshitemsarray();
}

// Writes the row before the column, so that column 1 exists when column 2 is added. An empty text
// leaves its axis alone.
bool CrossTabBandLogic::axisChange(const std::string& rows, const std::string& columns) {
  if (!rows.empty()) setAxisColumn(1, rows, kRowPlaceholder);
  if (!columns.empty()) setAxisColumn(2, columns, kColumnPlaceholder);
  // The sort lines follow the items the axes hold now: a text that names no item leaves its axis unset
  // (and the other axis's line where it belongs).
  axisState();
  auto sorts = request_->sorts();
  if (sorts && !rowText.empty()) {
    sorts->ClearItems();
    auto add = [&](const std::string& name, bool descending) {
      const size_t before = sorts->Count();
      // The order is set only if a line was really added. Otherwise the last line would be the
      // other axis's, and its direction would be overwritten.
      if (sorts->additem(name) && sorts->Count() > before)
        sorts->line(sorts->Count())->setProperty("Order", t(descending ? "D" : "A"));
    };
    add(rowText, rowDescending);
    if (!columnText.empty()) add(columnText, columnDescending);
  }
  fullRedraw();
  return true;
}

bool CrossTabBandLogic::flipSort(size_t axis) {
  if (!request_ || sortsLocked) return false;
  if (axis == 1 ? !rowSortsEnabled : !columnSortsEnabled) return false;
  auto sorts = request_->sorts();
  auto columns = request_->columns();
  if (!sorts) return false;
  // A stored request may have fewer sort lines than axes, so a missing one is added before it is
  // flipped.
  if (sorts->Count() < axis)
    if (auto c = columns->column(axis)) sorts->additem(trimmed(c->text("DataItemName")));
  auto line = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(axis));
  if (!line) return false;
  // An order beginning with A becomes D, and anything else, a blank one included, becomes A.
  line->setProperty("Order", t(startsWith(upper(line->order()), "A") ? "D" : "A"));
  fullRedraw();
  return true;
}

bool CrossTabBandLogic::chooseCalculation(int entry) {
  if (!request_ || itemsLocked || entry < 0 || entry >= static_cast<int>(calculations.size())) return false;
  if (startsWith(calculations[static_cast<size_t>(entry)], "\\")) return false;  // listed, not to be chosen
  request_->columns()->TypeAG = shown(calculations[static_cast<size_t>(entry)]);
  calculation = entry;
  valueListEnabled = entry >= kFirstValueCalculation;
  fullRedraw();
  return true;
}

// Entry 0 is refused, being the prompt. An axis item is refused before the columns are touched.
bool CrossTabBandLogic::chooseValue(int entry) {
  if (!request_ || itemsLocked || entry <= 0 || entry >= static_cast<int>(values.size())) return false;
  const std::string name = values[static_cast<size_t>(entry)];
  rt::ObjectRef item = model::findItemIn(request_->oKelvane(), name);
  if (!item) return false;
  auto columns = request_->columns();
  // The row or column item cannot be counted in the cells as well: the axes stay as they are.
  if ((hasRowItem() && upper(name) == upper(rowText)) || (hasColumnItem() && upper(name) == upper(columnText))) {
    rt::current().host().setStatus(kValueIsAnAxis);
    return false;
  }
  // The value must land in column 3, so missing axes are filled with placeholders first. Count is
  // read again for each test: from 0 columns all three additions run, from 2 only the last.
  if (columns->Count() == 0) columns->additem(kRowPlaceholder);
  if (columns->Count() == 1) columns->additem(kColumnPlaceholder);
  if (columns->Count() == 2) columns->additem(name);
  if (auto c = columns->column(3)) {
    c->loaditem(item);
    columns->refreshitemsarray();
  }
  value = entry;
  fullRedraw();
  return true;
}

bool CrossTabBandLogic::setRowSummary(bool on) {
  if (!request_ || itemsLocked) return false;
  request_->columns()->XTabTotalRow = on ? 1 : 0;
  rowSummary = on;
  lightRedraw();
  return true;
}

bool CrossTabBandLogic::setColumnSummary(bool on) {
  // Follows the row item, through the flag axisState sets.
  if (!request_ || itemsLocked || !columnSummaryEnabled) return false;
  request_->columns()->XTabTotalCol = on ? 1 : 0;
  columnSummary = on;
  lightRedraw();
  return true;
}

// For changes that affect the definition: the host is asked to requery, and without a host the
// band redraws itself.
void CrossTabBandLogic::fullRedraw() {
  if (host_) host_->Requery(0);
  else Requery();
}

// For the summaries, which alter neither items nor order; the host is only told to show the
// changes.
void CrossTabBandLogic::lightRedraw() {
  if (host_) host_->ShowChanges();
  else Requery();
}

}  // namespace workbench
