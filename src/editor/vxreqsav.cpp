#include "editor/vxreqsav.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/edtchecks.h"
#include "editor/requestdefaults.h"
#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "editor/vxsaveas.h"
#include "editor/vxvalnam.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/netuse.h"
#include "shell/paths.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;
using shell::ShippedMessage;
using shell::text::trimAll;
using shell::text::upper;

constexpr ShippedMessage kInUse{"Request name in use by another",
                                "This %C1% is in use by another user.|It cannot be saved now; please try again later."};
constexpr ShippedMessage kMissingItem{"Can't find data item:  %C1% It",
                                      "Can't find data item: %C1%|It is removed from the group calculations."};
constexpr ShippedMessage kLostCalc{"The Group Option calculation: ",
                                   "The Group Option calculation: %C1%%C2% no longer matches a column of the "
                                   "%C3%.|The calculation on %C4% is removed."};
constexpr ShippedMessage kReplaceLayout{"The layout file  %C1%  exists",
                                        "The layout file %C1% already exists.|Replace it with a copy of this "
                                        "layout? (No keeps it and gives the copy a name of its own.)",
                                        "YN", "QUESTION.BMP"};
constexpr ShippedMessage kFileTrouble{"The layout files could not be",
                                      "The layout files could not be copied or moved: %C1%|Nothing was saved."};
constexpr ShippedMessage kNotWritten{"The request could not be saved",
                                     "The %C1% could not be saved: %C2%|Nothing was written."};
constexpr ShippedMessage kNotYours{"You may not change this  %C1%",
                                   "You may not change this %C1%: it belongs to another user.|Nothing was saved."};
constexpr ShippedMessage kPartLocked{"The  %C1%  of this request ar",
                                     "The %C1% of this request are locked by its owner.|Your changes were not saved."};

std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
std::string word() { return shell::textSetting("lb_request", "Request"); }

// Whether a path is named after a request: "\" + name + "." occurs in "\" + the path, in upper case, with
// either separator.
bool namedAfter(std::string_view path, std::string_view name) {
  if (trimAll(name).empty()) return false;
  std::string p = "\\" + upper(trimAll(path));
  for (char& c : p)
    if (c == '/') c = '\\';
  return p.find("\\" + upper(trimAll(name)) + ".") != std::string::npos;
}

// The extension of a name from its last "." on; empty when the last "." lies in a folder name.
std::string extensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t sep = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return {};
  return std::string(name.substr(dot));
}

// The row of the request of that name, seen without the filter (0 when none); the table stands on it, or
// where it stood.
uint32_t rowNamed(rt::WorkArea& table, const std::string& name) {
  const uint32_t row = findStoredRequest(name).row;
  if (row) table.goTo(row);
  return row;
}

// What the save changes in the current request values, so that a save that fails leaves them as they
// were.
class Remembered {
 public:
  Remembered() {
    rt::Names& n = rt::current().names();
    for (const char* name : {"rq_name", "rq_user", "rq_dept", "rq_group", "rq_date", "rq_type", "out_file",
                             "out_frx"})
      if (const rt::Variable* v = n.find(name); v && !v->isArray()) values_[name] = v->value;
    calculations_ = n.saveGroup("cal_*");
  }
  void putBack() const {
    rt::Names& n = rt::current().names();
    for (const auto& [name, v] : values_) n.assign(name, v);
    n.restoreGroup(calculations_);
  }

 private:
  std::map<std::string, Value> values_;
  std::string calculations_;
};

// A name of eight characters that no file of that extension has in the folder.
std::string uniqueBase(const std::string& folder, const std::string& ext) {
  for (unsigned n = 1; n < 1000000; ++n) {
    std::string digits = std::to_string(n);
    std::string base = "KV" + std::string(6 - digits.size(), '0') + digits;
    if (!shell::fileExists(folder + base + ext)) return base;
  }
  throw rt::Error::withMessage(rt::err::AccessDenied, "no free layout file name in " + folder);
}

// The layout pair's copy under the new name: made before the row is written, then kept or taken back.
class LayoutCopy {
 public:
  // Copies `oldMain` to `newMain`. An existing file of the new name is moved aside first and comes back
  // if the save fails.
  void make(const std::string& oldMain, const std::string& newMain, const std::string& folder,
            const std::string& ext) {
    if (shell::fileExists(newMain)) {
      aside_ = folder + uniqueBase(folder, ext) + ext;
      shell::vxfiler("RENAME", newMain, aside_);
    }
    made_ = newMain;
    shell::vxfiler("COPY", oldMain, newMain);
    old_ = oldMain;
  }
  // The save failed: the copy goes, the file moved aside comes back.
  void takeBack() noexcept {
    try {
      if (!made_.empty()) shell::vxfiler("DELETE", made_);
      if (!aside_.empty()) shell::vxfiler("RENAME", aside_, made_);
    } catch (const rt::Error&) {
      // What could not be put back stays under its own name beside the layout.
    }
    made_.clear();
    aside_.clear();
  }
  // The save succeeded: the file moved aside goes; on a rename the old pair goes too.
  void keep(bool rename) {
    try {
      if (!aside_.empty()) shell::vxfiler("DELETE", aside_);
      if (rename && !old_.empty()) shell::vxfiler("DELETE", old_);
    } catch (const rt::Error&) {
      // The row is written; a file left over only takes room.
    }
  }
  bool made() const { return !made_.empty(); }

 private:
  std::string made_, aside_, old_;
};

enum class Mode { Copy, New, Plain, Rename };

// The folder key of the request manager window, or empty for its root or without the window.
std::string currentFolder() {
  const Value window = reqmgr::ManagerState::window();
  Value key;
  if (window.type() != rt::Type::Object || window.isNull() || !window.asObject()->getProperty("cCurrentKey", key))
    return {};
  const std::string folder = trimmed(textOf(key));
  return beginsWith(folder, "Requests") ? std::string() : folder;
}

// Whether two column values are the same, as the editor compares them: texts without trailing blanks.
bool sameValue(const Value& a, const Value& b) {
  if (a.isText() || b.isText())
    return a.isText() && b.isText() &&
           shell::text::trimRight(textOf(a)) == shell::text::trimRight(textOf(b));
  if (a.type() == rt::Type::Logical || b.type() == rt::Type::Logical)
    return a.type() == b.type() && a.asLogical() == b.asLogical();
  if (a.isNumeric() && b.isNumeric() && !a.isNull() && !b.isNull()) return a.asNumber() == b.asNumber();
  return a.type() == b.type();
}

// Whether a family's values differ from the group stored in the row: each value the stored group holds
// compared with the current one, and a line count the stored group lacks that now counts lines. (Other
// values it lacks are the defaults a load adds.)
bool familyChanged(const std::string& family, const std::string& stored) {
  rt::Names scratch;
  if (!trimAll(stored).empty()) try {
      scratch.restoreGroup(stored);
    } catch (const rt::Error&) {
      return true;
    }
  const rt::Names& now = rt::current().names();
  const std::vector<std::string> storedNames = scratch.visible(family + "*");
  for (const std::string& name : storedNames)
    if (!now.exists(name) || now.saveGroup(name) != scratch.saveGroup(name)) return true;
  const std::string count = upper(family) + "CNT";
  if (std::find(storedNames.begin(), storedNames.end(), count) == storedNames.end())
    if (const rt::Variable* v = now.find(count); v && !v->isArray() && v->value.isNumeric() && !v->value.isNull() &&
                                                 v->value.asNumber() != 0)
      return true;
  return false;
}

// The last guard behind the windows: a stored request of another user below level "*" is refused under
// pf_lockmod, and so is a changed part that its owner locked. False with a message.
bool maySave(rt::WorkArea& row) {
  const std::string owner = trimmed(textOf(row.get("rq_user")));
  if (shell::fullAccessLevel()) return true;
  const bool someoneElse = upper(owner) != upper(model::loggedOnUser());
  if (someoneElse && shell::flagSetting("pf_lockmod")) {
    shell::showShipped(kNotYours, word());
    return false;
  }
  auto locked = [&](const char* flag) {
    const Value v = row.get(flag);
    return model::partLocked(v.type() == rt::Type::Logical && v.asLogical(), owner, false);
  };
  struct Part {
    const char* family;
    const char* memo;
    const char* lock;
    const char* shown;
  };
  for (const Part& p : {Part{"fld_", "rq_fldvars", "rq_lockfld", "data items"},
                        Part{"flt_", "rq_fltvars", "rq_lockflt", "filters"},
                        Part{"srt_", "rq_srtvars", "rq_locksrt", "sorts and group breaks"}})
    if (locked(p.lock) && familyChanged(p.family, textOf(row.get(p.memo)))) {
      shell::showShipped(kPartLocked, p.shown);
      return false;
    }
  if (locked("rq_lockout")) {
    const rt::Names& now = rt::current().names();
    for (const rt::FieldDef& f : row.table().fields()) {
      if (!beginsWith(upper(f.name), "OUT_")) continue;
      const rt::Variable* v = now.find(f.name);
      if (v && !v->isArray() && !sameValue(v->value, row.get(f.name))) {
        shell::showShipped(kPartLocked, "output options");
        return false;
      }
    }
  }
  return true;
}

// The group calculations of a Report: names from the columns and the data items, and those that no
// longer resolve removed, each with its message.
void settleCalculations(RequestValues& v) {
  const size_t count = static_cast<size_t>(std::max(0.0, v.number("cal_cnt")));
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  const uint32_t itemsAt = items && items->used() ? items->recno() : 0;
  const bool itemsAtEnd = !items || !items->used() || items->eof();
  auto itemField = [&](const std::string& key, std::string& field) {
    if (!items || !items->used()) return false;
    for (items->goTop(); !items->eof(); items->skip())
      if (upper(trimAll(textOf(items->get("rdi_name")))) == upper(key)) {
        field = trimmed(textOf(items->get("rdi_fldnam")));
        return true;
      }
    return false;
  };
  auto textAt = [&](const char* array, size_t i) { return trimmed(textOf(v.element(array, i))); };

  std::vector<Value> names(count, Value::text(""));
  std::vector<bool> removed(count, false);
  for (size_t i = 1; i <= count; ++i) {
    const std::string cagop = textAt("cal_cagop", i), fagop = textAt("cal_fagop", i), key = textAt("cal_key", i);
    std::string field;
    if (cagop == "Group Break" || cagop == "Count") continue;
    if (fagop == "Count") {
      names[i - 1] = Value::text("Item_Count");
    } else if (!itemField(key, field)) {
      shell::showShipped(kMissingItem, key);
      removed[i - 1] = true;
    } else if (fagop.empty()) {
      names[i - 1] = Value::text(field);
    } else {
      bool found = false;
      for (size_t c = 1; c <= v.length("fld_key") && !found; ++c)
        if (upper(textAt("fld_key", c)) == upper(key) && textAt("fld_agop", c) == fagop) {
          names[i - 1] = Value::text(textAt("fld_name", c));
          found = true;
        }
      if (!found) {
        shell::showShipped(kLostCalc, (cagop.empty() ? std::string() : cagop + " of ") + "~" + key + "~" + word() +
                                          "~" + key);
        removed[i - 1] = true;
      }
    }
  }
  if (items && items->used()) {
    if (!itemsAtEnd && itemsAt >= 1 && itemsAt <= items->table().recordCount())
      items->goTo(itemsAt);
    else
      items->place(0, false);
  }
  v.setArray("cal_name", names);
  if (std::find(removed.begin(), removed.end(), true) == removed.end()) return;
  for (const char* array : {"cal_key", "cal_cagop", "cal_fagop", "cal_weight", "cal_name"}) {
    std::vector<Value> kept;
    for (size_t i = 1; i <= v.length(array); ++i)
      if (i > count || !removed[i - 1]) kept.push_back(v.element(array, i));
    v.setArray(array, kept);
  }
  v.setNumber("cal_cnt", static_cast<double>(std::count(removed.begin(), removed.end(), false)));
}

// The command table's row: the request's name for a host that started the editor, and the "SQL-RETURN"
// row a host reads, one per request.
void reportToHost(const std::string& name) {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || !batch->used() || batch->eof()) return;
  const uint32_t command = batch->recno();
  const std::string action = upper(trimmed(textOf(batch->get("action"))));
  const bool host = upper(trimmed(textOf(batch->get("sendto")))) == "VANTORIS";
  if (beginsWith(action, "NEW") || (host && beginsWith(action, "EDIT"))) batch->replace("request", Value::text(name));
  if (!host || !(beginsWith(action, "NEW") || beginsWith(action, "EDIT"))) return;
  const rt::Array copy = batch->scatterToArray({}, true);
  uint32_t answer = 0;
  for (batch->goTop(); !batch->eof(); batch->skip())
    if (upper(trimmed(textOf(batch->get("action")))) == "SQL-RETURN" &&
        upper(trimmed(textOf(batch->get("request")))) == upper(name)) {
      answer = batch->recno();
      break;
    }
  if (answer == 0) {
    batch->appendBlank();
    answer = batch->recno();
  }
  batch->goTo(answer);
  batch->gatherFromArray(copy, {}, true);
  batch->replace(std::vector<std::pair<int, Value>>{{batch->field("action"), Value::text("SQL-RETURN")},
                                                    {batch->field("request"), Value::text(name)}});
  batch->goTo(command);
}

// Blanks a row in every field and deletes it.
void blankAndDelete(rt::WorkArea& table, uint32_t row) {
  table.goTo(row);
  std::vector<std::pair<int, Value>> blanks;
  const auto& fields = table.table().fields();
  for (size_t i = 0; i < fields.size(); ++i)
    blanks.emplace_back(static_cast<int>(i), Value::emptyOf(static_cast<rt::Type>(fields[i].type)));
  table.replace(blanks);
  table.deleteRecord();
  table.unlock(row);
}

// One save, with the request table unfiltered and selected. The caller restores filter and work area.
bool save(rt::WorkArea& table, std::string_view save_as, bool& wrote) {
  RequestValues v;
  rt::Names& names = rt::current().names();
  const uint32_t entry = table.eof() ? 0 : table.recno();
  auto backToEntry = [&] {
    if (entry >= 1 && entry <= table.table().recordCount())
      table.goTo(entry);
    else
      table.place(0, false);
  };
  v.setText("rq_name", upper(v.text("rq_name")));
  const std::string oldName = entry ? upper(trimmed(textOf(table.get("rq_name")))) : std::string();
  const std::string current = trimmed(v.text("rq_name"));
  const bool saveAs = !trimAll(save_as).empty();
  double frxopt = 0, outopt = 0;
  const std::string layoutPath = shell::Addfrxpath(trimmed(v.text("out_frx")));
  auto preset = [&] {
    outopt = namedAfter(v.text("out_file"), oldName) ? 1 : 2;
    frxopt = namedAfter(layoutPath, oldName) ? 1 : 2;
  };

  Remembered before;
  Mode mode;
  std::string newName = current;
  uint32_t target = entry, added = 0, origin = 0;
  const bool dialog = saveAs || current.empty();
  if (dialog) {
    if (saveAs) preset();
    const std::string chosen = vxsaveas(frxopt, outopt);
    if (trimAll(chosen).empty()) return false;
    newName = upper(trimmed(chosen));
  }
  if (dialog && newName != current)
    mode = Mode::Copy;
  else if (!names.exists("ed_new"))
    return true;
  else if (v.flag("ed_new"))
    mode = Mode::New;
  else if (!v.flag("ed_change"))
    return true;
  else
    mode = newName == oldName ? Mode::Plain : Mode::Rename;

  // Every new name passes the name rules here, whatever the window did.
  if (mode != Mode::Plain) {
    std::string checked = newName;
    if (!validStoredName(checked)) return false;
    newName = trimmed(checked);
  }
  if (mode == Mode::New || mode == Mode::Rename) {
    if (!edt_valnam(newName)) {
      backToEntry();
      return false;
    }
    backToEntry();
  }
  if ((mode == Mode::Plain || mode == Mode::Rename) && entry && !maySave(table)) return false;
  if (mode == Mode::Rename) preset();

  v.setText("rq_name", newName);
  if (mode == Mode::Copy || mode == Mode::New) {
    target = rowNamed(table, newName);
    // Another user's request is not overwritten below level "*", whatever the window allowed.
    if (target != 0 && trimmed(shell::textSetting("vx_seclvl")) != "*" &&
        upper(trimmed(textOf(table.get("rq_user")))) != upper(model::loggedOnUser())) {
      shell::showShipped(kNotYours, word());
      before.putBack();
      backToEntry();
      return false;
    }
    if (target == 0) {
      added = shell::vxnetapn();
      if (added == 0) {
        before.putBack();
        backToEntry();
        return false;
      }
      target = added;
    }
    v.setText("rq_user", shell::textSetting("pf_user"));
    v.setText("rq_dept", shell::textSetting("pf_dept"));
    if (mode == Mode::New) v.setText("rq_group", currentFolder());
  } else if (mode == Mode::Rename) {
    // A rename onto another request of the user's (the overwrite was answered yes) writes into that row
    // and takes the row it came from away after the write.
    if (const uint32_t other = rowNamed(table, newName); other != 0 && other != entry) {
      target = other;
      origin = entry;
    }
    if (shell::flagSetting("pg_updusr")) v.setText("rq_user", shell::textSetting("pf_user"));
    if (shell::flagSetting("pg_upddpt")) v.setText("rq_dept", shell::textSetting("pf_dept"));
  }

  auto fail = [&](LayoutCopy* layout) {
    if (layout) layout->takeBack();
    if (added) {
      table.goTo(added);
      table.deleteRecord();
      table.unlock(added);
    } else if (target != entry && target != 0 && table.isRLocked(target)) {
      table.unlock(target);
    }
    before.putBack();
    backToEntry();
    return false;
  };

  table.goTo(target);
  if (!table.isRLocked(target) && !reqmgr::lockOnce(table)) {
    shell::showShipped(kInUse, word());
    return fail(nullptr);
  }

  shell::vxmessag(Value::text("Saving " + word() + "..."));
  wrote = true;
  v.set("rq_date", Value::date(rt::julianOf(rt::current().clock().now())));
  const bool moving = mode == Mode::Copy || mode == Mode::Rename;

  // The output file follows the new name when asked to, or on a rename when it was named after the old.
  const std::string outFile = v.text("out_file");
  if (!trimAll(outFile).empty() && (outopt == 1 || (mode == Mode::Rename && namedAfter(outFile, oldName))))
    v.setText("out_file", shell::JUSTPATH(outFile) + newName + extensionOf(trimAll(outFile)));

  const std::string outType = trimmed(v.text("out_type"));
  const bool report = beginsWith(outType, "Report");
  LayoutCopy layout;
  const std::string storedFrx = trimmed(v.text("out_frx"));
  if (!storedFrx.empty() && moving && (report || beginsWith(outType, "Label")) && frxopt == 1 &&
      newName != oldName && shell::fileExists(layoutPath)) {
    const std::string folder = shell::JUSTPATH(layoutPath);
    std::string ext = extensionOf(shell::Strippath(storedFrx));
    const std::string fileExt = ext.empty() ? std::string(report ? ".FRX" : ".LBX") : ext;
    std::string base = newName;
    if (mode == Mode::Copy && shell::fileExists(folder + base + fileExt)) {
      const Value yes = shell::showShipped(kReplaceLayout, folder + base + fileExt);
      if (!(yes.type() == rt::Type::Logical && yes.asLogical())) base = uniqueBase(folder, fileExt);
    }
    try {
      layout.make(layoutPath, folder + base + fileExt, folder, fileExt);
    } catch (const rt::Error& e) {
      shell::showShipped(kFileTrouble, e.message());
      return fail(&layout);
    }
    v.setText("out_frx", shell::JUSTPATH(storedFrx) + base + ext);
  }

  if (report && !EditingKind{trimmed(v.text("rq_reqtype")), true}.crossTab()) settleCalculations(v);
  v.setText("rq_type", model::shortOutputType(outType));
  if (beginsWith(outType, "Data-Array") || beginsWith(outType, "Data-Cursor")) v.setText("out_file", newName);

  std::string message;
  table.goTo(target);
  if (const int code = model::writeRequestRow(table, message); code != 0) {
    shell::showShipped(kNotWritten, word() + "~" + message);
    return fail(&layout);
  }
  layout.keep(mode == Mode::Rename);
  if (origin) {
    blankAndDelete(table, origin);
    table.goTo(target);
  } else if (mode == Mode::Copy && entry && entry != target && table.isRLocked(entry)) {
    table.unlock(entry);
  }
  for (const std::string& file : v.filesToDelete()) try {
      shell::vxfiler("DELETE", file);
    } catch (const rt::Error&) {
      // The request is saved; a file that would not go only takes room.
    }
  v.clearFilesToDelete();
  if (names.exists("ed_change")) v.setFlag("ed_change", false);
  if (names.exists("ed_new")) v.setFlag("ed_new", false);
  reportToHost(newName);
  table.goTo(target);
  return true;
}

}  // namespace

bool vxreqsav(std::string_view save_as) {
  rt::Session& s = rt::session();
  const int selected = s.selected();
  rt::WorkArea* table = requestTable();
  if (!table) {
    shell::showShipped(kNotWritten, word() + "~the request table is not open.");
    return false;
  }
  auto frame = rt::current().names().pushFrame();
  rt::current().names().declarePrivate("save_as");
  rt::current().names().assign("save_as", Value::text(std::string(save_as)));
  const rt::Condition filter = table->filter();
  table->setFilter({});
  s.select(table->number());
  bool ok = false, wrote = false;
  try {
    ok = save(*table, save_as, wrote);
  } catch (...) {
    table->setFilter(filter);
    s.select(selected);
    if (wrote) shell::vxmessag(Value::text("#RESET"));
    throw;
  }
  table->setFilter(filter);
  s.select(selected);
  if (wrote) shell::vxmessag(Value::text("#RESET"));
  if (ok && wrote) shell::setSetting("rq_wizsav", Value::logical(true));
  return ok;
}

}  // namespace editor
