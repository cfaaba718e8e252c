/*
 * Builds the entries a filled form's name can be composed of, keeps the row chosen for each part
 * and puts the sample name together. Requery takes a request, has FillDataItems rebuild the list,
 * looks up each stored part in it and ends in BuildSampleFileName, as choosePart does. Order
 * matters in FillDataItems: ShowReqItems records the columns' names in AUSED, and ShowRelatedItems
 * leaves out names found there. The parts are row numbers into aItems, so they must be looked up
 * again once the list is rebuilt. Writes to the request are skipped while locked() holds.
 */
#include "workbench/formfilloptions.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

using rt::chars::upper;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// A cell that is null or not text reads as an empty string, so callers test for empty alone. Rows
// and columns are passed to the array counted from 1.
std::string cellText(const rt::Array& a, size_t row, size_t column) {
  const rt::Value& v = a.at(row, column);
  return v.isText() && !v.isNull() ? trimmed(v.asString()) : std::string();
}

// Whether a view list (names separated by commas) names the view, whole names compared in capitals.
bool viewListed(const std::string& views, const std::string& view) {
  size_t start = 0;
  // The bound includes the size itself, so a list ending in a comma yields one last empty piece
  // and the loop then stops. For "A,B" the pieces start at 0 and 2, and start becomes 4, past the
  // size of 3. An empty view would match an empty piece, so the caller tests for that first.
  while (start <= views.size()) {
    size_t end = views.find(',', start);
    if (end == std::string::npos) end = views.size();
    if (upper(trimmed(std::string_view(views).substr(start, end - start))) == upper(view)) return true;
    start = end + 1;
  }
  return false;
}

// The output file's name without its folder; either separator counts.
std::string fileNameOf(const std::string& file) {
  const size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}
// Its name without the extension, and the extension.
std::string baseName(const std::string& file) {
  const std::string name = fileNameOf(file);
  // Without a dot the search gives npos and the whole name is kept; ".PDF" gives an empty string,
  // which FillDataItems relies on to fall back to the request's name.
  return name.substr(0, name.find_last_of('.'));
}
std::string extensionOf(const std::string& file) {
  const std::string name = fileNameOf(file);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

// Without a request this is false, so code that writes must test request_ as well.
bool FormFillOptionsLogic::locked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

bool FormFillOptionsLogic::used(const std::string& name) const {
  return std::find(AUSED.begin(), AUSED.end(), upper(trimmed(name))) != AUSED.end();
}

void FormFillOptionsLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  request_ = std::move(request);
  if (!locked()) request_->set("SendTo", rt::Value::text("PDF"));
  FillDataItems();
  for (int p = 0; p < kNameParts; ++p) {
    // A stored value that matches no entry leaves the part at -1. BuildSampleFileName passes over
    // such a part, so the stored value stays in the request untouched.
    parts[static_cast<size_t>(p)] = -1;
    const std::string stored = trimmed(request_->getcustomcontent("FileNamePart" + std::to_string(p + 1)));
    if (stored.empty()) continue;
    // The first match wins, so the fixed entries come before a column, and a column before a
    // related item, with the same stored value.
    for (size_t i = 0; i < aItems.size(); ++i)
      if (!aItems[i].separator && upper(aItems[i].stored) == upper(stored)) {
        parts[static_cast<size_t>(p)] = static_cast<int>(i);
        break;
      }
  }
  BuildSampleFileName();
}

void FormFillOptionsLogic::FillDataItems() {
  aItems.clear();
  AUSED.clear();
  if (!request_) return;
  // The output file's name stands for the request's name, which the run uses; a request whose output file
  // has no name of its own yet (".PDF") shows its name.
  std::string formName = baseName(trimmed(request_->text("OutputFile")));
  if (trimmed(formName).empty()) formName = trimmed(request_->text("RequestName"));
  aItems.push_back({"Form Name", "RequestName", formName});
  aItems.push_back({"None", "None", ""});
  aItems.push_back({"Choose", "Choose", ""});
  ShowReqItems();
  aItems.push_back({"", "", "", true});
  ShowRelatedItems();
}

void FormFillOptionsLogic::ShowReqItems() {
  auto columns = request_->columns();
  if (!columns) return;
  for (size_t i = 1; i <= columns->Count(); ++i) {
    auto c = columns->column(i);
    if (!c) continue;
    const std::string field = trimmed(c->text("FieldName"));
    if (field.empty()) continue;
    // A column without a sample value shows its caption in the sample name, as a related item its name.
    const std::string sample = trimmed(c->text("Sample"));
    aItems.push_back({trimmed(c->text("Caption")), field, sample.empty() ? trimmed(c->text("Caption")) : sample});
    // Both names are recorded because a dictionary item's name may equal a column's caption or its
    // item name; either one keeps it out of the related items.
    for (const char* name : {"Caption", "DataItemName"}) AUSED.push_back(upper(trimmed(c->text(name))));
  }
}

void FormFillOptionsLogic::ShowRelatedItems() {
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "DataItems"));
  auto columns = request_->columns();
  if (!items || !columns) return;
  // The list's columns follow the order of the fields named here: 1 name, 2 group, 3 filter, 4
  // aggregate, 5 views, 6 field. The cell numbers below depend on it, so a new field belongs at
  // the end.
  const int n = items->GetList("rdi_name, rdi_group, rdi_filter, rdi_aggreg, rdi_views, rdi_fldnam");
  const rt::Array& list = items->aRetList();
  // The groups of the columns' dictionary items.
  std::vector<std::string> groups;
  for (size_t i = 1; i <= columns->Count(); ++i) {
    auto c = columns->column(i);
    const std::string name = c ? upper(trimmed(c->text("DataItemName"))) : std::string();
    // Stops at the first row with the column's item name; each group is kept once, and an empty
    // one is dropped.
    for (int r = 1; r <= n && !name.empty(); ++r) {
      const size_t row = static_cast<size_t>(r);
      if (upper(cellText(list, row, 1)) != name) continue;
      const std::string group = upper(cellText(list, row, 2));
      if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
      break;
    }
  }
  const bool summary = upper(trimmed(request_->text("RequestType"))).starts_with("SUMMARY");
  const std::string view = trimmed(request_->text("View"));
  std::vector<PartEntry> related;
  for (int r = 1; r <= n; ++r) {
    const size_t row = static_cast<size_t>(r);
    const std::string name = cellText(list, row, 1), field = cellText(list, row, 6);
    if (name.empty() || field.empty() || used(name)) continue;
    // An item without a group is left out here as well, since groups never holds an empty string.
    if (std::find(groups.begin(), groups.end(), upper(cellText(list, row, 2))) == groups.end()) continue;
    // Usable in filters: "Y", "O" (only in filters) or the older "1" and "3", not "N" or "2".
    if (const std::string filter = upper(cellText(list, row, 3)); filter.starts_with("N") || filter == "2") continue;
    if (!summary && model::isTrue(list.at(row, 4))) continue;
    if (!view.empty() && viewListed(cellText(list, row, 5), view)) continue;
    // Recording the name at once makes used() reject a later row with the same name, even one
    // written in other capitals.
    AUSED.push_back(upper(name));
    related.push_back({name, field, name});
  }
  // Sorting a separate list, by name in capitals, leaves the fixed entries and the columns in
  // their own order ahead of the separator.
  std::sort(related.begin(), related.end(), [](const PartEntry& a, const PartEntry& b) { return upper(a.shown) < upper(b.shown); });
  aItems.insert(aItems.end(), related.begin(), related.end());
}

void FormFillOptionsLogic::choosePart(int part, int row) {
  if (part < 0 || part >= kNameParts) return;
  // A negative row passes and clears the selection; a row past the end or on the separator changes
  // nothing.
  if (row >= 0 && (row >= static_cast<int>(aItems.size()) || aItems[static_cast<size_t>(row)].separator)) return;
  parts[static_cast<size_t>(part)] = row;
  BuildSampleFileName();
}

void FormFillOptionsLogic::BuildSampleFileName() {
  if (!request_) return;
  // The range is checked on each use because FillDataItems can be called by itself and leave parts
  // pointing past a shorter list.
  auto entry = [&](int p) -> const PartEntry* {
    const int row = parts[static_cast<size_t>(p)];
    return row >= 0 && row < static_cast<int>(aItems.size()) ? &aItems[static_cast<size_t>(row)] : nullptr;
  };
  std::string name;
  for (int p = 0; p < kNameParts; ++p) {
    const PartEntry* e = entry(p);
    if (!e) continue;
    const std::string text(rt::chars::trimRight(e->sample));
    // A later part with an empty sample, such as "None", adds no dash: "Invoice", "" and "Smith"
    // give "Invoice-Smith".
    if (p == 0) name = text;
    else if (!text.empty()) name += "-" + text;
  }
  if (!locked())
    for (int p = 0; p < kNameParts; ++p)
      if (const PartEntry* e = entry(p)) request_->setcustomcontent("FileNamePart" + std::to_string(p + 1), e->stored);
  // The first two parts are required.
  bool required = true;
  for (int p = 0; p < 2; ++p) required = required && entry(p) && entry(p)->stored != "None";
  // The extension comes from the request's output file: with the name "Invoice-Smith" and the file
  // "out.PDF" the sample reads "Invoice-Smith.PDF".
  sample = required ? name + "." + extensionOf(trimmed(request_->text("OutputFile"))) : kRequiredPartsMissing;
  if (windowChanged) windowChanged();
}

}  // namespace workbench
