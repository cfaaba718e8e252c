/*
 * Ties the fields of a form file to the data items of a request. useForm reads the field names out
 * of the chosen file, puts the file into the forms folder and merges one row a field into the
 * field map, where a row names the output field that fills it. LoadFields turns the rows into the
 * panel's list by matching them with the request's columns, and AddItem and RemoveItem change row
 * and column together. Panels on the same map file share one map through held(). Requery comes
 * first, since it takes the request and loads the map, and it keeps lists and selections in step
 * afterwards.
 */
#include "workbench/pdffiller.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "output/formfill.h"
#include "platform/adminprogram.h"
#include "platform/pdfform.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"
#include "workbench/labelitems.h"

namespace workbench {

namespace fs = std::filesystem;

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
rt::Value t(std::string s) { return rt::Value::text(std::move(s)); }

// Each key goes with the text that is its default. The first four keys are the first 30 characters
// of their text with a closing blank dropped, such as "The file name %C% cannot be us", so a
// changed text needs its key changed too.
constexpr const char* kMapKey = "The field map cannot be read:";
constexpr const char* kMapText = "The field map cannot be read: %C%";
constexpr const char* kReplaceKey = "A different file named %C% is";
constexpr const char* kReplaceText =
    "A different file named %C% is already in the forms folder. Replace it with the file you chose?";
constexpr const char* kBadNameKey = "The file name %C% cannot be us";
constexpr const char* kBadNameText = "The file name %C% cannot be used for a form.";
constexpr const char* kNotCopiedKey = "The form file could not be cop";
constexpr const char* kNotCopiedText = "The form file could not be copied into the forms folder %C1%: %C2%";
constexpr const char* kUsedKey = "Item Used In %C% Requests";
constexpr const char* kUsedText =
    "This data item is currently being used in %C% request(s) and therefore cannot be deleted.";
constexpr const char* kConfirmDeleteKey = "Confirm Delete Custom Data Item?";
constexpr const char* kConfirmDeleteText = "Are you sure you want to delete this data item?";

// Gives the message its buttons and default text before showing it. An empty value is passed on as
// an empty rt::Value rather than as empty text.
void tell(const char* key, const char* buttons, const char* text, const std::string& value = {}) {
  shell::msgsvcverify(key, buttons, text);
  shell::msgsvc(t(key), value.empty() ? rt::Value() : t(value));
}

void plainMessage(const std::string& text) {
  rt::MessageRequest r;
  r.text = text;
  rt::current().host().messageBox(r);
}

// A missing object or property counts as off, so callers can pass the result of objectProperty
// unchecked.
bool flagOf(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  return o && o->getProperty(name, v) && model::isTrue(v);
}

// The width is counted in characters by rt::chars, not in bytes, so names with accented letters
// line up too. A longer string comes back uncut.
std::string padded(std::string s, size_t width) {
  const size_t n = rt::chars::count(s);
  if (n < width) s.append(width - n, ' ');
  return s;
}

// Right-aligns a width in three places: "8" becomes two blanks and 8, while "120" stays as it is.
std::string inThree(const std::string& s) { return s.size() >= 3 ? s : std::string(3 - s.size(), ' ') + s; }

// The extension in capitals without its dot: "w9.pdf" gives "PDF", a name without an extension
// gives an empty string.
std::string extensionOf(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  return upper(ext);
}

bool isHtml(const std::string& ext) { return ext == "HTM" || ext == "HTML"; }

// A form file's name as the map and the after-output command hold it: a plain name with no folder, no
// control character, and one of the three text delimiters free.
bool usableFormName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
  // negative and count as control characters.
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return false;
  return FormFillLogic::textConstant(name).has_value();
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tries first whether both paths lead to one file, as when the user picks a form straight from the
// forms folder. Otherwise sizes are compared before contents, so files of different length are not
// read. If neither size can be had, both calls return the same error value, and the test of ec
// keeps that from passing as equal.
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::file_size(a, ec) == fs::file_size(b, ec) && !ec && fileBytes(a) == fileBytes(b);
}

// The request's data dictionary, or nullptr when the program object's DataItems is not a vkelinfo;
// callers test for that.
std::shared_ptr<model::vkelinfo> dictionaryOf(const std::shared_ptr<model::orequest>& request) {
  return std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request->oKelvane(), "DataItems"));
}

// The column (from 1) of a data item; 0 when the request has none.
size_t columnOf(const model::crqstitems& columns, const std::string& item) {
  // Names are compared without outer blanks and in capitals, so " total" finds "Total". The first
  // match wins.
  for (size_t n = 1; n <= columns.Count(); ++n)
    if (auto c = columns.column(n); c && upper(trimmed(c->text("DataItemName"))) == upper(trimmed(item))) return n;
  return 0;
}

}  // namespace

// ---- rights

bool FormFillLogic::itemsLocked() const { return request_ && model::partLocked(*request_, "LockDataItems"); }
bool FormFillLogic::outputLocked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

// The preference must allow access in any case. A user whose OverridePrivileges is on needs his
// own AccessDataItems as well: preference on, override on and own flag off gives false. The user's
// flags can thus take the right away but not grant it.
bool FormFillLogic::dataItemAccess() const {
  if (!request_) return false;
  const rt::ObjectRef app = request_->oKelvane();
  if (!flagOf(model::objectProperty(app, "Preference"), "AccessDataItems")) return false;
  const rt::ObjectRef user = model::objectProperty(app, "User");
  return !flagOf(user, "OverridePrivileges") || flagOf(user, "AccessDataItems");
}

bool FormFillLogic::showDescription() const {
  return request_ && flagOf(model::objectProperty(request_->oKelvane(), "Preference"), "DisplayDescription");
}

bool FormFillLogic::showGroupList() const { return itemGroupsShown(); }

bool FormFillLogic::showEditDefinition() const { return dataItemAccess() && plat::adminProgramAvailable(); }

// Names what is locked, both parts in one sentence if need be; empty when nothing is, so there is
// nothing to show.
std::string FormFillLogic::lockCaption() const {
  const bool items = itemsLocked(), output = outputLocked();
  if (items && output) return "The request's owner has locked its data items and its output options";
  if (items) return kLabelItemsLockedText;
  if (output) return "The request's owner has locked its output options";
  return {};
}

// ---- the refill

void FormFillLogic::Requery(std::shared_ptr<model::orequest> request) {
  // A call without a request refills from the one already held; it is an error if none was ever
  // given.
  if (request) request_ = std::move(request);
  if (!request_) throw rt::Error::withMessage(rt::err::InvalidArgument, "Not an object");
  // The flag belongs to the shared map, so a second panel on the same file takes over what the
  // first has loaded, with its unsaved changes.
  if (!held().loaded) LoadFiles();
  const std::string shownFile = trimmed(request_->getcustomcontent("FileName"));
  fileName = shownFile;
  addEnabled = newEnabled = !shownFile.empty();
  if (shownFile.empty()) removeEnabled = false;
  const std::vector<int> remembered = availableSelected;
  const std::string shownGroup = group >= 0 && group < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(group)] : "";
  // PopulateAvailableList only adds what is missing. When the group has changed, the rows of the
  // former group must therefore go first, together with the entries that mark them as shown.
  if (trimRight(shownGroup) != trimRight(cLastGroup)) {
    available.clear();
    aAvailableList = {"****"};
  }
  LoadFields();
  PopulateDataGroups();
  PopulateAvailableList();
  // The group is -1 here after PopulateDataGroups has rebuilt the groups. With "All Data Items" on
  // top the list just filled already fits group 0. Without it the list was filled for an empty
  // group name and has to be built again.
  if (group < 0 && !groups.empty()) {
    group = 0;
    // Without "All Data Items" the first group is a choice of its own.
    if (shell::flagSetting("pg_hideallgroups")) {
      available.clear();
      aAvailableList = {"****"};
      PopulateAvailableList();
    }
  }
  cLastGroup = group >= 0 && group < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(group)] : "";
  // Recorded only after PopulateDataGroups has compared the new view with the former one. Set
  // earlier, the two would be equal and the groups would stay those of the old view.
  cView = trimmed(request_->text("View"));
  if (availableSelected.empty() && !remembered.empty() && !available.empty())
    availableSelected = {std::min(remembered.back(), static_cast<int>(available.size()) - 1)};
  // The lists may have become shorter, and other methods index them with the selected rows
  // unchecked, so rows past the end are dropped from both selections.
  availableSelected.erase(std::remove_if(availableSelected.begin(), availableSelected.end(),
                                         [&](int r) { return r < 0 || r >= static_cast<int>(available.size()); }),
                          availableSelected.end());
  fieldsSelected.erase(std::remove_if(fieldsSelected.begin(), fieldsSelected.end(),
                                      [&](int r) { return r < 0 || r >= static_cast<int>(fields.size()); }),
                       fieldsSelected.end());
  if (!fields.empty() && fieldsSelected.empty()) fieldsSelected = {0};
  selectFields(fieldsSelected);
}

// Rebuilds the groups only when there are none yet or the request's view has changed; otherwise
// the chosen index stays valid. A rebuild sets the group to -1, which tells Requery to choose the
// first one.
void FormFillLogic::PopulateDataGroups() {
  const std::string view = trimmed(request_->text("View"));
  if (!groups.empty() && view == cView) return;
  groups.clear();
  group = -1;
  if (!shell::flagSetting("pg_hideallgroups")) groups.push_back(kAllDataItemsEntry);
  auto items = dictionaryOf(request_);
  if (!items) return;
  const int n = items->GetList("rdi_group, rdi_srtprf, rdi_name, rdi_views", "2, 3, 1");
  const rt::Array& list = items->aRetList();
  const std::string shownView = upper(view);
  for (int r = 1; r <= n; ++r) {
    const std::string raw = model::listCell(list, static_cast<size_t>(r), 1);
    const std::string g = trimmed(raw);
    if (g.empty()) continue;
    // rdi_views lists the views an item is left out of. The item's group is passed over here, so a
    // group whose items are all left out does not appear. A blank view leaves nothing out.
    if (!shownView.empty() && upper(model::listCell(list, static_cast<size_t>(r), 4)).find(shownView) != std::string::npos) continue;
    // The length with its padding, taken before trimming; PopulateAvailableList pads the chosen
    // group to it.
    nGroupLength = static_cast<int>(rt::chars::count(raw));
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
}

bool FormFillLogic::InAvailableList(const std::string& entry) const {
  return std::find(aAvailableList.begin(), aAvailableList.end(), entry) != aAvailableList.end();
}

// Adds the dictionary's items that belong to the chosen group, request type and view and are not
// listed yet, each at its place in the sort order. Rows already shown stay, so a refill of the
// same group keeps them.
void FormFillLogic::PopulateAvailableList() {
  const bool tips = shell::flagSetting("pg_desctips", true), widths = shell::flagSetting("pg_showwidth");
  // With tips a row has four columns, the first two of width 0; without them it has two. A width
  // of 0 in the last place hides the item's width when pg_showwidth is off.
  if (tips) columnWidths = widths ? std::vector<int>{0, 0, 170, 60} : std::vector<int>{0, 0, 200, 0};
  else columnWidths = widths ? std::vector<int>{170, 60} : std::vector<int>{200, 0};
  auto items = dictionaryOf(request_);
  if (!items) return;
  const bool hideAll = shell::flagSetting("pg_hideallgroups");
  // Group 0 stands for all items only while "All Data Items" heads the list. With pg_hideallgroups
  // on, index 0 is an ordinary group.
  const bool all = !hideAll && group <= 0;
  const std::string chosen = group >= 0 && group < static_cast<int>(groups.size())
                                 ? trimmed(padded(groups[static_cast<size_t>(group)], static_cast<size_t>(nGroupLength)))
                                 : std::string();
  const bool summary = upper(trimmed(request_->text("RequestType"))).rfind("SUMMARY", 0) == 0;
  const std::string view = upper(trimmed(request_->text("View")));
  // Sorted by the fifth column, the sort prefix followed by the name in capitals. The insertion
  // below relies on getting the same order at each refill.
  const int n = items->GetList(
      "rdi_name, rdi_group, rdi_rptwid, rdi_filter, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey, rdi_desc, "
      "rdi_aggreg, rdi_views",
      "5");
  const rt::Array& list = items->aRetList();
  // position counts the dictionary rows that passed the filters, insertAt those of them that also
  // have a name. If A and C are shown and the dictionary gives A, B, C, then at B position is 2
  // and insertAt 1: the list already has two rows, so B goes in at index 1, between them. While
  // the list is shorter than position, rows are simply appended.
  size_t position = 0, insertAt = 0;
  for (int r = 1; r <= n; ++r) {
    const size_t row = static_cast<size_t>(r);
    if (upper(trimmed(model::listCell(list, row, 4))).rfind("O", 0) == 0) continue;  // a filter only
    if (!all && trimmed(model::listCell(list, row, 2)) != chosen) continue;
    // Aggregate items are offered to summary requests only.
    if (!summary && model::isTrue(list.at(row, 7))) continue;
    if (!view.empty() && upper(model::listCell(list, row, 8)).find(view) != std::string::npos) continue;
    ++position;
    const std::string name = trimmed(model::listCell(list, row, 1));
    if (name.empty()) continue;
    // The star closes the name, and the search compares whole entries, so "Total" is not taken for
    // "Total Due".
    const std::string entry = name + "*";
    if (!InAvailableList(entry)) {
      const std::string width = trimmed(model::listCell(list, row, 3));
      FormItemRow item{name, inThree(width), name, width};
      if (tips) {
        item.caption = name + " (Width: " + width + ")";
        const std::string desc(trimRight(model::listCell(list, row, 6)));
        // A short description is filled up to 30 characters and closed with a full stop; one of 30
        // or more is appended as it is.
        if (!desc.empty()) item.caption += " -- " + (rt::chars::count(desc) < 30 ? padded(desc, 30) + "." : desc);
      }
      if (available.size() < position) available.push_back(item);
      else available.insert(available.begin() + static_cast<std::ptrdiff_t>(std::min(insertAt, available.size())), item);
      aAvailableList.push_back(entry);
    }
    ++insertAt;
  }
}

// ---- the field map

FormFillLogic::HeldMap& FormFillLogic::held() {
  if (!held_) {
    static std::map<std::string, std::weak_ptr<HeldMap>> maps;
    std::error_code ec;
    std::weak_ptr<HeldMap>& shared = maps[fs::absolute(mapFile, ec).lexically_normal().string()];
    held_ = shared.lock();
    if (!held_) shared = held_ = std::make_shared<HeldMap>();
  }
  return *held_;
}

void FormFillLogic::LoadFiles() {
  HeldMap& h = held();
  // Set before the read, so that a damaged file is reported once and not again at each refill.
  h.loaded = true;
  try {
    h.rows = output::FieldMap::read(mapFile);
    h.damaged = false;
  } catch (const rt::Error& e) {
    h.rows = {};
    // The rows are empty now, and Update tests this flag so as not to write them over the file
    // that could not be read.
    h.damaged = true;
    tell(kMapKey, "OK", kMapText, e.message());
  }
}

// Builds the field list from the map rows of the current form. A row's output field is looked up
// among the request's columns to get the item's name. A field filled by an output field this
// request has no column for shows as empty, though its row keeps the name, since other requests
// may use the same form.
void FormFillLogic::LoadFields() {
  fields.clear();
  filledCount = 0;
  const std::string form = trimmed(fileName);
  auto columns = request_ ? request_->columns() : nullptr;
  if (!form.empty()) {
    for (const output::FieldMapRow& row : map().rowsOf(form)) {
      if (trimmed(row.cpdffield).empty()) continue;
      FormFieldRow f{"", std::string(trimRight(row.cpdffield))};
      const std::string output = trimmed(row.coutputfield);
      for (size_t n = 1; columns && !output.empty() && n <= columns->Count(); ++n) {
        auto c = columns->column(n);
        if (c && trimmed(c->text("FieldName")) == output) {
          f.item = trimmed(c->text("DataItemName"));
          break;
        }
      }
      if (!f.item.empty()) ++filledCount;
      fields.push_back(std::move(f));
    }
  }
  addEnabled = newEnabled = !fields.empty();
}

// The pointer leads into the shared rows and goes stale once map() is assigned anew, as Update and
// useForm do. Look the row up again rather than keep it.
output::FieldMapRow* FormFillLogic::mapRow(const std::string& field) {
  const std::string wanted(trimRight(field));
  for (output::FieldMapRow& r : map().rows())
    if (output::sameForm(r.filename, fileName) && trimRight(r.cpdffield) == wanted) return &r;
  return nullptr;
}

// One item can fill several fields of the form, so every row with this output field is cleared.
// Rows of other forms keep theirs.
void FormFillLogic::forgetOutputField(const std::string& fieldName) {
  const std::string wanted = trimmed(fieldName);
  if (wanted.empty()) return;
  for (output::FieldMapRow& r : map().rows())
    if (output::sameForm(r.filename, fileName) && trimmed(r.coutputfield) == wanted) r.coutputfield.clear();
}

void FormFillLogic::Update() {
  if (!request_) return;
  const std::string form = trimmed(fileName);
  request_->setcustomcontent("FileName", form);
  // The request keeps its form name even when the map is damaged; just the writing of the map is
  // left out.
  if (form.empty() || held().damaged) return;
  try {
    // The rows saveForm returns replace the shared ones, so all panels on this file go on with the
    // same state.
    map() = output::FieldMap::saveForm(mapFile, form, map().rowsOf(form), false);
  } catch (const rt::Error& e) {
    tell(kMapKey, "OK", kMapText, e.message());
  }
}

// ---- picking the form

std::optional<std::string> FormFillLogic::textConstant(const std::string& text) {
  // Takes the first delimiter the text does not contain: W9.pdf is put in single quotes,
  // O'Neil.pdf in double quotes. For square brackets only the closing one matters, as it would end
  // the constant early. A text with all three has no constant.
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find(']') == std::string::npos) return "[" + text + "]";
  return std::nullopt;
}

// For "W9.pdf" this gives DO vxmergepdf WITH 'W9.pdf'. An extension without a filler, such as DOC,
// gives no command.
std::optional<std::string> FormFillLogic::afterOutputCommand(const std::string& formName) {
  const std::string ext = extensionOf(formName);
  const char* filler = ext == "PDF" ? "vxmergepdf" : isHtml(ext) ? "vxmergehtml" : nullptr;
  const std::optional<std::string> name = textConstant(formName);
  if (!filler || !name) return std::nullopt;
  return std::string("DO ") + filler + " WITH " + *name;
}

fs::path FormFillLogic::formsFolder() const {
  const std::string folder = trimmed(shell::textSetting("vx_pdfdir"));
  // A blank setting means the current folder.
  return folder.empty() ? fs::path(".") : fs::path(folder);
}

bool FormFillLogic::pickForm() {
  if (!request_ || outputLocked()) return false;
  rt::FileRequest r;
  r.title = "Form File";
  r.extensions = {"PDF", "HTM", "DOC"};
  const std::optional<std::string> picked = rt::current().host().getFile(r);
  if (!picked || picked->empty()) return false;
  return useForm(*picked);
}

// Takes a file over as the request's form. The fields are read before anything is copied or set,
// so a PDF that cannot be read, or a PDF or HTML page without fields, leaves folder, request and
// map as they were.
bool FormFillLogic::useForm(const std::string& picked) {
  if (!request_ || outputLocked()) return false;
  const std::string name = fs::path(picked).filename().string();
  if (!usableFormName(name)) {
    tell(kBadNameKey, "OK", kBadNameText, name);
    return false;
  }
  // The forms folder keeps a different file of the same name unless the user says to replace it; the
  // fields are then read from the file the fillers will use.
  const fs::path target = formsFolder() / name;
  fs::path source = picked;
  bool copy = true;
  std::error_code ec;
  if (fs::exists(target, ec)) {
    // Three cases when the name is taken: the same file needs no copy, a different one is copied
    // over it after a YES, and after any other answer the form already in the folder is used and
    // read instead of the picked one.
    copy = false;
    if (!sameFile(target, picked)) {
      shell::msgsvcverify(kReplaceKey, "NY", kReplaceText);
      copy = upper(model::textValue(shell::msgsvc(t(kReplaceKey), t(name)))) == "YES";
      if (!copy) source = target;
    }
  }

  const std::string ext = extensionOf(name);
  std::vector<std::string> found;
  if (ext == "PDF") {
    try {
      plat::PdfForm pdf(source, "");
      for (int i = 1; i <= pdf.fieldCount(); ++i) found.push_back(pdf.fieldTitle(i));
    } catch (const plat::PdfFormError& e) {
      plainMessage(e.what());
      return false;
    }
    if (found.empty()) return false;
  } else if (isHtml(ext)) {
    output::chtmlform page;
    page.loadfromfile(source.string());
    found = page.aFormFields();
    if (found.empty()) return false;
  }

  if (copy) {
    // The forms folder is made when the installation has none yet.
    try {
      fs::create_directories(formsFolder());
      rt::copyFileBeside(picked, target);
    } catch (const std::exception& e) {
      // The tilde separates the two values for %C1% and %C2%.
      tell(kNotCopiedKey, "OK", kNotCopiedText, formsFolder().string() + "~" + e.what());
      return false;
    }
  }
  // The extension becomes part of the type, as in "Form-PDF".
  request_->set("OutputType", t("Form-" + ext));
  // Only a file that is neither PDF nor HTML gets here without fields; it is used all the same,
  // after a message.
  if (found.empty()) tell(kNoFormFields, "OK", kNoFormFields);

  // The form's rows anew, one a field; a field whose name the form still has keeps what fills it, as
  // this panel holds it or else as the file does (other requests of the same form filled it).
  const std::vector<output::FieldMapRow> mine = map().rowsOf(name);
  auto rowsFor = [&](const std::vector<output::FieldMapRow>& inFile) {
    // Without field names there is nothing to build rows from, so the rows the file has for this
    // form stay.
    if (found.empty()) return inFile;
    auto kept = [&](const std::vector<output::FieldMapRow>& rows, const std::string& field) {
      for (const output::FieldMapRow& r : rows)
        if (trimRight(r.cpdffield) == trimRight(field) && !trimmed(r.coutputfield).empty()) return trimmed(r.coutputfield);
      return std::string();
    };
    std::vector<output::FieldMapRow> rows;
    for (size_t i = 0; i < found.size(); ++i) {
      // What this panel holds comes before the file's entry, so a change not yet saved survives
      // picking the form again.
      std::string output = kept(mine, found[i]);
      if (output.empty()) output = kept(inFile, found[i]);
      // Fields are numbered from 1 in the order they were found.
      rows.push_back({name, static_cast<int>(i + 1), found[i], output});
    }
    return rows;
  };
  try {
    map() = output::FieldMap::mergeForm(mapFile, name, rowsFor, true, true);
    // The map now comes from a successful merge, so Update may write again even if an earlier read
    // had failed.
    held().damaged = false;
    held().loaded = true;
  } catch (const rt::Error& e) {
    tell(kMapKey, "OK", kMapText, e.message());
  }
  fileName = name;
  LoadFieldsFromFile();
  return true;
}

void FormFillLogic::LoadFieldsFromFile() {
  LoadFields();
  if (!request_) return;
  const std::string form = trimmed(fileName);
  request_->setcustomcontent("FileName", form);
  // A form without a filler leaves RunAfterOutput untouched.
  if (const std::optional<std::string> command = afterOutputCommand(form)) request_->set("RunAfterOutput", t(*command));
  if (host_) {
    // ShowChanges(true) marks the request as changed but redraws just the title band; the preview
    // is then redrawn in full by its own Requery.
    host_->ShowChanges(true);
    if (RequestPreview* preview = host_->Preview()) preview->Requery(request_);
  }
}

// ---- selecting

void FormFillLogic::describe(const std::string& name) {
  rt::ObjectRef item = request_ && !name.empty() ? model::findItemIn(request_->oKelvane(), name) : nullptr;
  // The found item's own name is checked, so a near match is not described in place of the one
  // asked for. Without a match cKey keeps the last item that was found.
  if (item && upper(trimmed(model::textProperty(item, "DataItemName"))) == upper(trimmed(name))) {
    description = model::textProperty(item, "Description");
    cKey = trimmed(name);
  } else {
    description = kNoDescription;
  }
}

// Rows outside the list are dropped. The last one chosen decides the description, as it is also
// the one Fill uses.
void FormFillLogic::selectAvailable(std::vector<int> rows) {
  availableSelected.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(available.size())) availableSelected.push_back(r);
  if (!availableSelected.empty()) describe(available[static_cast<size_t>(availableSelected.back())].name);
}

// The rows come by value on purpose: Requery passes fieldsSelected itself, and a reference to it
// would be emptied by the clear() below before it was read.
void FormFillLogic::selectFields(std::vector<int> rows) {
  fieldsSelected.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(fields.size())) fieldsSelected.push_back(r);
  removeEnabled = false;
  if (fieldsSelected.empty()) return;
  const FormFieldRow& f = fields[static_cast<size_t>(fieldsSelected.back())];
  describe(f.item);
  // There must be an item to take away, and the request's data items must not be locked.
  removeEnabled = !f.item.empty() && !itemsLocked();
}

void FormFillLogic::chooseGroup(int index) {
  if (index < 0 || index >= static_cast<int>(groups.size())) return;
  // Requery sees that the group differs from cLastGroup and builds the list of items anew.
  group = index;
  Requery();
}

// ---- filling and clearing

void FormFillLogic::requeryWindow() {
  if (host_) host_->Requery(kDataItemsPage);
  else Requery();
}

std::string FormFillLogic::fieldNameOf(const std::string& item) const {
  return trimmed(model::textProperty(model::findItemIn(request_->oKelvane(), item), "FieldName"));
}

// Puts the last selected item into the last selected field. AddItem still reads fieldsSelected, so
// the selections are cleared only at the end.
bool FormFillLogic::Fill() {
  if (!request_ || itemsLocked() || availableSelected.empty() || fieldsSelected.empty()) return false;
  const std::string item = available[static_cast<size_t>(availableSelected.back())].name;
  fields[static_cast<size_t>(fieldsSelected.back())].item = item;
  const bool added = AddItem(item);
  // The rows are built again from the map, so the name written above stays only if map and request
  // really have it.
  LoadFields();
  if (host_) host_->ShowChanges();
  availableSelected.clear();
  fieldsSelected.clear();
  removeEnabled = false;
  return added;
}

// Writes the item's output field into the map row first and then sees that the request has the
// column, putting the row back if it gets none. An item that is already a column is not added
// twice; it just fills one more field.
bool FormFillLogic::AddItem(const std::string& name) {
  if (!request_ || itemsLocked() || fieldsSelected.empty() || !request_->columns()) return false;
  const rt::ObjectRef item = model::findItemIn(request_->oKelvane(), name);
  if (!item) return false;
  const std::string field = fields[static_cast<size_t>(fieldsSelected.back())].field;
  output::FieldMapRow* row = mapRow(field);
  // Without a map row the column would fill nothing: it is not added.
  if (!row) {
    plainMessage(kCannotFind + field);
    return false;
  }
  const std::string earlier = row->coutputfield;
  row->coutputfield = trimmed(model::textProperty(item, "FieldName"));

  Placement placement = Placement::Line1;
  if (auto dataItem = std::dynamic_pointer_cast<model::odataitem>(item)) {
    // Called for its effect on the request, before the two space values are read; its result is
    // not used.
    request_->getpapersize();
    const double needed = request_->number("PageUsedSpace") + dataItem->getestimatedstylewidth(request_->text("Style"));
    // With 70 used, an item of 15 and a total of 80, 85 is over the limit and placeOverflow
    // decides. An item that fills the page exactly still fits.
    if (needed > request_->number("PageTotalSpace")) {
      // The second-line switch is the window's when there is one, otherwise the panel's own, and
      // it is stored back where it came from after placeOverflow has had it.
      bool second = host_ ? host_->AutoSecondLine() : ownSecondLine_;
      placement = placeOverflow(*request_, second, ask, "Report-");
      if (host_) host_->setAutoSecondLine(second);
      else ownSecondLine_ = second;
    }
  }
  auto columns = request_->columns();
  bool present = columnOf(*columns, name) != 0;
  if (placement != Placement::Cancelled && !present && columns->additem(name, false, {})) {
    present = true;
    // additem has put the new column last, so Count() is its number.
    if (placement == Placement::Line2)
      if (auto c = columns->column(columns->Count())) c->setProperty("Line2", rt::Value::logical(true));
  }
  if (!present) {
    // The row must not name a field the request does not have.
    if ((row = mapRow(field))) row->coutputfield = earlier;
    return false;
  }
  return true;
}

// Takes the item's column out of the request and clears the form's rows it filled. The rows are
// touched only after the column has really gone.
bool FormFillLogic::RemoveItem(const std::string& name) {
  if (!request_ || itemsLocked() || !request_->columns()) return false;
  auto columns = request_->columns();
  const size_t n = columnOf(*columns, name);
  if (n == 0) return false;
  // Read while the column still exists. A column without a field name falls back on the
  // dictionary's.
  std::string fieldName = trimmed(columns->column(n)->text("FieldName"));
  if (fieldName.empty()) fieldName = fieldNameOf(name);
  if (!columns->remove(rt::Value::number(static_cast<double>(n)))) return false;
  forgetOutputField(fieldName);
  LoadFields();
  return true;
}

bool FormFillLogic::Clear() {
  if (!request_ || itemsLocked() || fieldsSelected.empty()) return false;
  const int former = fieldsSelected.front();
  // The names are gathered first because RemoveItem calls LoadFields, which rebuilds fields while
  // the loop would still be reading it.
  std::vector<std::string> items;
  for (int r : fieldsSelected)
    if (!fields[static_cast<size_t>(r)].item.empty()) items.push_back(fields[static_cast<size_t>(r)].item);
  bool removed = false;
  // RemoveItem stands on the left so that it runs for every item; the other way round, the first
  // success would skip the rest.
  for (const std::string& item : items) removed = RemoveItem(item) || removed;
  if (host_) host_->ShowChanges();
  requeryWindow();
  fieldsSelected.clear();
  // The selection returns to the first row that was cleared, or to the last row if the list is
  // shorter now: row 4 of a list with 3 rows left becomes row 2.
  if (!fields.empty()) selectFields({std::min(former, static_cast<int>(fields.size()) - 1)});
  return removed;
}

bool FormFillLogic::dropColumn(int itemNumber) {
  // Column numbers start at 1.
  if (!request_ || itemsLocked() || !request_->columns() || itemNumber < 1) return false;
  auto c = request_->columns()->column(static_cast<size_t>(itemNumber));
  const bool removed = c && RemoveItem(trimmed(c->text("DataItemName")));
  requeryWindow();
  return removed;
}

// ---- the dictionary

bool FormFillLogic::IsUserDataItem(const std::string& name) const {
  if (!request_) return false;
  // Compared exactly, capitals included; an item that is not found is not the user's.
  return trimmed(model::textProperty(model::findItemIn(request_->oKelvane(), name), "Access")) == "User";
}

// Deletes an item from the dictionary itself, not just from the request. It must be the user's
// own, be used by no request, and be confirmed.
bool FormFillLogic::Delete(const std::string& name) {
  if (!request_ || itemsLocked() || !IsUserDataItem(name)) return false;
  auto item = std::dynamic_pointer_cast<model::odataitem>(model::findItemIn(request_->oKelvane(), name));
  auto items = dictionaryOf(request_);
  if (!item || !items) return false;
  if (const int used = item->UsedCount(); used > 0) {
    tell(kUsedKey, "OK", kUsedText, std::to_string(used));
    return false;
  }
  shell::msgsvcverify(kConfirmDeleteKey, "YN", kConfirmDeleteText);
  if (!model::isTrue(shell::msgsvc(t(kConfirmDeleteKey)))) return false;
  // Remove takes no name, so Find has to settle which item it acts on.
  if (!items->Find(trimmed(name))) return false;
  items->Remove();
  const std::string wanted = trimmed(name);
  available.erase(std::remove_if(available.begin(), available.end(), [&](const FormItemRow& r) { return r.name == wanted; }),
                  available.end());
  // The entry with its star has to go along with the row. Otherwise a later item of the same name
  // would count as already shown and not be listed.
  aAvailableList.erase(std::remove(aAvailableList.begin(), aAvailableList.end(), wanted + "*"), aAvailableList.end());
  // Row numbers have shifted, so the old selection no longer fits.
  availableSelected.clear();
  return false;
}

std::vector<FormMenuEntry> FormFillLogic::availableMenu(int row) const {
  using A = FormMenuEntry::Action;
  const bool open = !itemsLocked();
  // The empty entry is the separator. Adding needs at least one form field and unlocked data
  // items.
  std::vector<FormMenuEntry> menu = {{"&Add to selected", A::Fill, true, open && !fields.empty()}, {}};
  const bool onItem = row >= 0 && row < static_cast<int>(available.size());
  if (dataItemAccess() && onItem) {
    menu.push_back({"&Edit Data Item...", A::EditDataItem});
    // Offered for the user's own items only, and greyed while the request's data items are locked.
    if (IsUserDataItem(available[static_cast<size_t>(row)].name)) menu.push_back({"&Delete Data Item", A::DeleteDataItem, false, open});
  }
  return menu;
}

std::vector<FormMenuEntry> FormFillLogic::fieldMenu(int row) const {
  using A = FormMenuEntry::Action;
  // A row outside the list counts as not filled, so a click beside the rows gives a menu whose
  // entries are disabled.
  const bool filled = row >= 0 && row < static_cast<int>(fields.size()) && !fields[static_cast<size_t>(row)].item.empty();
  std::vector<FormMenuEntry> menu = {{"&Remove", A::Clear, true, filled && !itemsLocked()},
                                     {},
                                     {"Change &Appearance...", A::ChangeAppearance, false, filled}};
  if (dataItemAccess()) menu.push_back({"&Edit Data Item...", A::EditDataItem, false, filled});
  return menu;
}

// Hands the request's columns and the last described item to expressions by name. cur_item is
// declared only if it does not exist yet; otherwise the existing variable gets the new value.
void FormFillLogic::publishColumns() const {
  publishColumnNames(request_.get());
  rt::Names& names = rt::current().names();
  if (!names.exists("cur_item")) names.declarePrivate("cur_item");
  names.assign("cur_item", t(cKey));
}

}  // namespace workbench
