/*
 * Edits field lists, resolves conversion names to routines and rebuilds an open table into a new
 * structure. An upgrade changes a FieldList, collects conversion calls as text with add_cvt, and
 * hands both to rebuild, which fills a new table, runs the conversions over pairs of new and old
 * rows, and swaps the files. RuntimeUpgradeTables offers the same work through the upgrade's table
 * interface, without conversions. The registered routines and the record of converted files are
 * held in function statics shared by the whole program, so a routine must be registered before a
 * rebuild names it.
 */
#include "maintenance/structedit.h"

#include "maintenance/reindex.h"

#include "maintenance/conversions.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/session/transfer.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "systables/tagbuild.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

// The remote back ends whose field names keep the caller's spelling in mod_field and chg_name.
bool namesKeepCase() {
  // The names are searched for inside the setting, in upper case, so a longer value that contains
  // one of them counts too.
  const std::string type = rt::chars::upper(shell::textSetting("pf_rmdtype"));
  for (const char* kept : {"ORACLE", "SYBASE ASE", "SQL SERVER"})
    if (type.find(kept) != std::string::npos) return true;
  return false;
}

// Gives the index of the field, negative when it is missing. The spelling must match exactly when
// names keep their case.
int findEdited(const FieldList& fields, std::string_view name) {
  return namesKeepCase() ? fields.findExact(name) : fields.find(name);
}

// A static inside a function is built on first use, so a registration made during program start
// finds a finished map.
std::map<std::string, Conversion>& routines() {
  static std::map<std::string, Conversion> named;
  return named;
}
// The built-in conversions are registered once, at the first lookup. registerConversion writes to
// routines() and not to this function, since a registration made while the static below is being
// initialised must not enter it again.
std::map<std::string, Conversion>& registry() {
  static const bool builtin = (registerUpgradeConversions(), true);
  (void)builtin;
  return routines();
}

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

// Missing files and failed deletions are ignored through the error code, and an empty path does
// nothing, so callers can pass the name of a file that may not exist.
void removeQuietly(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove(path, ec);
}

// The structural index file of a table, when there is one.
std::string structuralIndex(const std::string& table) {
  std::string cdx = rt::resolveCompanionCase(table, fs::path(table).replace_extension(".cdx").string());
  return fs::exists(cdx) ? cdx : std::string();
}

// The memo file a table of this name has or would have, spelled as the table is.
std::string memoFor(const std::string& table) {
  fs::path p(table);
  std::string ext = p.extension().string();
  // The last letter of the extension decides: ORDERS.DBF gives ORDERS.FPT, while orders.dbf or a
  // name without an extension gets .fpt.
  bool upperCase = !ext.empty() && std::isupper(static_cast<unsigned char>(ext.back()));
  return p.replace_extension(upperCase ? ".FPT" : ".fpt").string();
}

}  // namespace

// ---- the field list -----------------------------------------------------------------------------------------

bool add_field(FieldList& fields, std::string_view name, char type, int width, int decimals, std::string_view after) {
  return fields.addField(name, type, width, decimals, after);
}

bool drop_field(FieldList& fields, std::string_view name) {
  int i = fields.find(name);
  if (i < 0) return false;
  fields.erase(i);
  return true;
}

bool mod_field(FieldList& fields, std::string_view name, char type, int width, int decimals) {
  int i = findEdited(fields, name);
  if (i < 0) {
    shell::msgsvc(rt::Value::text("Can't find field  %C1% "), rt::Value::text(std::string(name)));
    return false;
  }
  systables::FieldSpec& f = fields.at(i);
  // Setting the values a field already has reports no change, so a caller can tell from the result
  // whether the list differs.
  if (f.type == type && f.width == width && f.decimals == decimals) return false;
  f.type = type, f.width = width, f.decimals = decimals;
  return true;
}

bool chg_name(FieldList& fields, std::string_view oldName, std::string_view newName) {
  const bool keep = namesKeepCase();
  int i = keep ? fields.findExact(oldName) : fields.find(oldName);
  if (i < 0) return false;
  if (keep) {
    // The cut comes before the blanks are stripped, so blanks that end up last because of the cut
    // go as well: "Customer  ID" is cut to "Customer  " and stored as "Customer".
    std::string n(rt::chars::slice(newName, 0, 10));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    fields.at(i).name = n;
  } else {
    fields.at(i).name = FieldList::normalName(newName);
  }
  return true;
}

// Builds the text that conversionCalls takes apart: "a()" added to an empty text gives "=a()", and
// adding "b()" gives "=a() AND b()".
std::string add_cvt(std::string_view conversions, std::string_view call) {
  return std::string(conversions) + (conversions.empty() ? "=" : " AND ") + std::string(call);
}

// The record lasts as long as the program, and callers get a reference to the one instance, so
// their changes are seen by converted().
systables::ConvertedFiles& convertedFiles() {
  static systables::ConvertedFiles done;
  return done;
}

bool converted(std::string_view file) {
  return convertedFiles().converted(file);
}

// ---- conversions --------------------------------------------------------------------------------------------

void ConversionRows::each(const std::function<void()>& fn) {
  // Row r of the new table came from old record oldRecords_[r - 1]. With old record 2 deleted the
  // list is 1, 3, 4, so new row 2 is paired with old record 3. A conversion must therefore keep
  // the rows in the order they were appended.
  for (uint32_t r = 1; r <= oldRecords_.size(); ++r) {
    rebuilt_.goTo(r);
    old_.goTo(oldRecords_[r - 1]);
    fn();
  }
}

// Names are stored in upper case and without parentheses, the form conversionCalls looks up.
// Registering a name again replaces its routine.
void registerConversion(std::string_view name, Conversion routine) {
  routines()[rt::chars::upper(name)] = std::move(routine);
}

// Splits at " AND " after turning the text to upper case: "=fix_a() and fix_b()" looks up FIX_A
// and then FIX_B. An empty text succeeds with no calls. On failure `calls` may already hold the
// routines found before the unknown name.
bool conversionCalls(std::string_view conversions, std::vector<Conversion>& calls, std::string& unknown) {
  calls.clear();
  std::string text = trimmed(conversions);
  if (!text.empty() && text.front() == '=') text.erase(0, 1);
  std::string upperText = rt::chars::upper(text);
  size_t start = 0;
  while (start < upperText.size()) {
    size_t end = upperText.find(" AND ", start);
    std::string call = trimmed(std::string_view(upperText).substr(start, end == std::string::npos ? end : end - start));
    // The separator " AND " is five characters long.
    start = end == std::string::npos ? upperText.size() : end + 5;
    if (call.size() > 2 && call.compare(call.size() - 2, 2, "()") == 0) call.resize(call.size() - 2);
    if (call.empty()) continue;
    auto found = registry().find(call);
    if (found == registry().end()) {
      unknown = call;
      return false;
    }
    calls.push_back(found->second);
  }
  return true;
}

// ---- rebuild ------------------------------------------------------------------------------------------------

bool rebuild(std::string_view aliasArg, const FieldList& fields, std::string_view conversions,
             std::string_view displayName, const RebuildOptions& options) {
  auto progress = [&](const char* key) {
    if (options.progress) options.progress(key, displayName);
  };
  // An own copy, because the alias is needed again after the work area that carries it has been
  // closed.
  const std::string alias(aliasArg);
  rt::Session& s = rt::session();
  rt::WorkArea* open = s.find(alias);
  if (!open) return false;

  // Everything that can be refused is refused before the old table is touched.
  std::vector<rt::FieldDef> defs = fields.fieldDefs();
  std::vector<Conversion> calls;
  std::string unknown;
  try {
    rt::Table::checkFields(defs, rt::DbfVersion::Older);
  } catch (const rt::Error&) {
    return false;
  }
  if (defs.empty() || !conversionCalls(conversions, calls, unknown)) return false;

  progress("Updating %C1% file structure...");
  const int area = open->number();
  const std::string path = open->table().path();
  const bool wasExclusive = open->table().exclusive();
  const int codePage = open->table().codePage();
  // Zero means the table stood at its end, and then no row is restored.
  const uint32_t wasRecord = open->eof() ? 0 : open->recno();

  // Puts the old table back as it was found.
  auto reopenAsBefore = [&] {
    rt::WorkArea* a = s.find(alias);
    // Nothing to do while the alias still has the same file open. A caller that wants the sharing
    // mode changed back must close the table first.
    if (a && a->tablePtr() && a->table().path() == path) return;
    try {
      s.select(area);
      rt::WorkArea& back = s.use(path, {.alias = alias, .exclusive = wasExclusive, .area = area});
      if (wasRecord) back.goTo(wasRecord);
    } catch (const rt::Error&) {
      // Another user took the table meanwhile: it stays closed here, its files untouched.
    }
  };

  s.select(area);
  // The files are going to be replaced, so no other user may have them open.
  if (!wasExclusive) {
    shell::NetUseOptions use;
    use.exclusive = true;
    use.alias = alias;
    // Waits 30 when waitCount() is zero or negative, so the request never goes out without a limit
    // above zero.
    use.wait = std::max(1, shell::waitCount() > 0 ? shell::waitCount() : 30);
    if (!shell::vxnetuse(path, use)) {
      reopenAsBefore();
      return false;
    }
  }
  // Fetched again by number, since the table may just have been reopened and `open` may no longer
  // be valid.
  rt::WorkArea& old = s.area(area);

  const fs::path folder = fs::path(path).parent_path();
  const std::string stem = fs::path(path).stem().string();
  // orders.dbf is rebuilt as orders.~new.dbf in the same folder, which keeps the later rename
  // within one file system. Files left under these names by an interrupted run are removed first.
  const std::string newPath = (folder / (stem + ".~new.dbf")).string();
  const std::string newMemo = fs::path(newPath).replace_extension(".fpt").string();
  removeQuietly(newPath);
  removeQuietly(newMemo);
  int newArea = 0;
  // The new table is closed before its files are deleted. newArea stays 0 until the table is open,
  // so this also works when creating it failed.
  auto dropNew = [&] {
    if (newArea && s.area(newArea).used()) s.close(newArea);
    removeQuietly(newPath);
    removeQuietly(newMemo);
  };

  try {
    rt::CreateOptions create;
    create.version = rt::DbfVersion::Older;
    create.codePage = codePage;
    std::shared_ptr<rt::Table> made = rt::Table::create(newPath, defs, create);
    rt::WorkArea& fresh = s.open(made, "new_stru");
    newArea = fresh.number();

    // The old rows that are not deleted, fields matched by name.
    const std::vector<rt::FieldDef>& newFields = made->fields();
    // For each new field the index of the old field with the same name, or -1. Old ID, NAME and
    // new NAME, CITY, ID give 1, -1, 0; CITY then stays blank in every row until a conversion
    // fills it.
    std::vector<int> from;
    for (const rt::FieldDef& f : newFields) {
      int j = -1;
      const auto& oldFields = old.table().fields();
      for (size_t k = 0; k < oldFields.size(); ++k)
        if (rt::chars::upper(oldFields[k].name) == rt::chars::upper(f.name)) j = static_cast<int>(k);
      from.push_back(j);
    }
    std::vector<uint32_t> oldRecords;
    const uint32_t count = old.table().recordCount();
    // Goes by record number, so neither an index order nor a filter on the old table can hide or
    // reorder rows.
    for (uint32_t r = 1; r <= count; ++r) {
      old.goTo(r);
      if (old.deleted()) continue;
      std::vector<std::pair<int, rt::Value>> values;
      for (size_t i = 0; i < newFields.size(); ++i)
        if (from[i] >= 0) values.emplace_back(static_cast<int>(i), rt::convertForField(newFields[i], old.get(from[i])));
      fresh.appendBlank();
      fresh.replace(values);
      oldRecords.push_back(r);
    }

    // The conversions, in the order they were added, with the new table selected.
    s.select(newArea);
    ConversionRows rows(fresh, old, oldRecords);
    for (const Conversion& c : calls) c(rows);

    // A conversion may change values but not the number of rows. The exception goes to the handler
    // below, which discards the new table like any other failure.
    if (made->recordCount() != oldRecords.size())
      throw std::runtime_error("rows were lost");
    if (options.beforeReplace) options.beforeReplace();
  } catch (const std::exception&) {
    dropNew();
    s.select(area);
    // Closing is what makes reopenAsBefore act: with the alias still open on this path it would
    // return at once and the table would stay exclusive.
    if (!wasExclusive) {
      s.close(area);
      reopenAsBefore();
    }
    return false;
  }

  // The new table is complete: it takes the old one's place, and the old tags go with the old file.
  const std::string oldMemo = old.table().hasMemo() ? old.table().memoPath() : std::string();
  // The old file names are gathered while the work area is open; `old` must not be used after the
  // close below.
  const std::string oldIndex = structuralIndex(path);
  const bool memoMade = fs::exists(newMemo);
  s.close(newArea);
  s.close(area);
  std::error_code ec;
  // The memo goes first, and the table is renamed only if that succeeded. It takes the old memo's
  // name, or one spelled like the table when there was no memo before.
  if (memoMade) fs::rename(newMemo, oldMemo.empty() ? memoFor(path) : oldMemo, ec);
  if (!ec) fs::rename(newPath, path, ec);
  if (ec) {
    dropNew();
    reopenAsBefore();
    return false;
  }
  // A structure without memo fields leaves the old memo file without an owner.
  if (!memoMade) removeQuietly(oldMemo);
  // The index points to the old record numbers, which shift when deleted rows are left out, so it
  // cannot serve the new file.
  removeQuietly(oldIndex);

  s.select(area);
  s.use(path, {.alias = alias, .exclusive = true, .area = area});
  progress("Now using new %C1% file");
  return true;
}

// ---- the upgrade's tables -----------------------------------------------------------------------------------

bool RuntimeUpgradeTables::openExclusive(std::string_view alias, const std::string& file,
                                         std::string_view locatePrompt) {
  rt::Session& s = rt::session();
  // An alias can be open once in a session, so a table already using it is closed first.
  if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
  std::string path = shell::vxlocfil(file, "DBF", locatePrompt);
  if (path.empty()) return false;
  s.select(0);
  shell::NetUseOptions use;
  use.exclusive = true;
  use.alias = std::string(alias);
  use.wait = std::max(1, shell::waitCount() > 0 ? shell::waitCount() : 30);
  return shell::vxnetuse(path, use);
}

FieldList RuntimeUpgradeTables::structure(std::string_view alias) {
  return FieldList::fromListing(rt::fieldListing(rt::session().byAlias(alias).table()));
}

bool RuntimeUpgradeTables::rebuild(std::string_view alias, const FieldList& fields, std::string_view displayName) {
  // The qualified name is needed, as a plain rebuild would find this member function. With no
  // conversion text, values are carried by field name alone.
  return maintenance::rebuild(alias, fields, {}, displayName, options_);
}

void RuntimeUpgradeTables::reindex(std::string_view tableName) {
  // Binding the loop to a member keeps the temporary result alive until the loop ends. The skipped
  // tables add up over all calls.
  for (std::string& skipped : upgradeReindex(tableName).skipped) problems_.push_back(std::move(skipped));
}

void RuntimeUpgradeTables::message(std::string_view key) {
  shell::msgsvc(rt::Value::text(std::string(key)));
}

}  // namespace maintenance
