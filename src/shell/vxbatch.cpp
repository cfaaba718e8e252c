#include "shell/vxbatch.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime/error.h"
#include "runtime/expr/compare.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "systables/tabledef.h"

namespace shell {

namespace {

using text::charCount;
using text::trimAll;
using text::trimRight;
using text::upper;

constexpr std::string_view kBatchAlias = "VX_Batch";

// Text comparison as the command table's rules are written: a value matches a word it begins with.
bool begins(std::string_view value, std::string_view word) {
  return rt::compareText(value, word, rt::TextMatch::Prefix) == 0;
}

bool beginsWithAny(std::string_view value, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (begins(value, w)) return true;
  return false;
}

rt::Names& names() { return rt::current().names(); }

// A named value, or .F. when there is none (a parameter the caller left out).
rt::Value param(std::string_view name) {
  const rt::Variable* v = names().find(name);
  if (!v) return rt::Value::logical(false);
  return v->isArray() ? v->array->at(1) : v->value;
}

std::string textParam(std::string_view name) {
  rt::Value v = param(name);
  return v.isText() ? v.asString() : std::string();
}

bool logicalParam(std::string_view name) {
  rt::Value v = param(name);
  return v.type() == rt::Type::Logical && v.asLogical();
}

void waitWindow(std::string text, bool wait = true) {
  rt::WaitRequest request;
  request.text = std::move(text);
  request.wait = wait;
  rt::current().host().waitWindow(request);
}

// Step 1: the temporary folder must take a file.
bool tempFolderWritable(const std::string& folder) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name = "_";
  uint64_t seed = static_cast<uint64_t>(::getpid()) * 2654435761u + static_cast<uint64_t>(rt::current().clock().now());
  for (int i = 0; i < 7; ++i, seed /= 36) name += digits[seed % 36];
  std::filesystem::path path = std::filesystem::path(folder.empty() ? "." : folder) / (name + ".tmp");
  {
    std::ofstream f(path);
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return true;
}

// The width user_id and user_dept get: the preference table's when it is open, else at least 15.
int columnWidth(std::string_view prefField, const std::string& value) {
  if (rt::WorkArea* pref = rt::session().find("VXPREFER")) {
    int index = pref->table().fieldIndex(prefField);
    if (index >= 0) return pref->table().fields()[static_cast<size_t>(index)].width;
  }
  return std::max<int>(15, static_cast<int>(charCount(value)));
}

// The type letter the engine reports for a field of a table, as the structure check compares them.
char reportedType(const rt::Table& table, std::string_view name) {
  int index = table.fieldIndex(name);
  if (index < 0) return 'U';
  char t = table.fields()[static_cast<size_t>(index)].type;
  switch (t) {
    case 'F':
    case 'I':
    case 'Y':
    case 'B': return 'N';
    default: return t;
  }
}

// Puts the rows of the entry call into the new command table (step 3 of vxlbatch).
void fillFromParameters(rt::WorkArea& batch, const std::string& function) {
  const std::string user = textParam("vx_parm1");
  const std::string dept = textParam("vx_parm2");
  if (begins(function, "REQUEST")) {
    const rt::Variable* parm3 = names().find("vx_parm3");
    bool empty = !parm3 || (!parm3->isArray() && parm3->value.isEmptyValue());
    if (empty) {
      batch.appendBlank();
      batch.replace("action", rt::Value::text("REQUEST MANAGER"));
    } else if (!parm3->isArray()) {
      batch.appendBlank();
      rt::Value name = parm3->value;
      batch.replace("request", name.isText() ? rt::Value::text(upper(name.asString())) : name);
      batch.replace("action", rt::Value::text("RUN"));
    } else if (!parm3->array->twoDimensional() || parm3->array->cols() == 1) {
      for (const rt::Value& item : parm3->array->items()) {
        batch.appendBlank();
        batch.replace("request", item.isText() ? rt::Value::text(upper(item.asString())) : item);
        batch.replace("action", rt::Value::text("RUN"));
      }
    } else {
      // A wider array: its columns fill the table's fields in order.
      const rt::Array& rows = *parm3->array;
      int fields = batch.table().fieldCount();
      for (size_t r = 1; r <= rows.rows(); ++r) {
        batch.appendBlank();
        for (size_t c = 1; c <= rows.cols() && static_cast<int>(c) <= fields; ++c) {
          const rt::Value& v = rows.at(r, c);
          if (v.isNull() || v.isUndefined()) continue;
          try {
            batch.replace(static_cast<int>(c - 1), v);
          } catch (const rt::Error&) {
            // An element whose type does not fit its field is left out, as an append from an array does.
          }
        }
        batch.replace("action", rt::Value::text("RUN"));
      }
    }
    batch.goTop();
  } else {
    batch.appendBlank();
    std::string action = function;
    if (begins(action, "UTILITIES") && !trimAll(user).empty()) action = "UTILITIES:" + upper(user);
    batch.replace("action", rt::Value::text(action));
  }

  rt::Value timeout = param("vx_timeout");
  double seconds = timeout.isNumeric() ? timeout.asNumber() : 0;
  rt::Value macroOk = param("vx_macrook");
  rt::Value importFile = param("pcvximpxml");
  batch.forEach(rt::RecordScope::all(), {}, {}, [&] {
    batch.replace("user_id", rt::Value::text(user));
    batch.replace("user_dept", rt::Value::text(dept));
    batch.replace("config", rt::Value::memo(textParam("pg_config")));
    batch.replace("timeout", rt::Value::number(seconds));
    batch.replace("use_login", rt::Value::logical(true));
    batch.replace("macrook", rt::Value::logical(macroOk.type() == rt::Type::Logical && macroOk.asLogical()));
    if (importFile.isText()) batch.replace("cxmlfile", rt::Value::memo(importFile.asString()));
    return true;
  });
}

// Step 6: every row's action normalised and checked. An empty text when all are valid.
std::string normaliseActions(rt::WorkArea& batch) {
  static const std::initializer_list<std::string_view> valid = {
      "EDIT DATA ITEMS", "REQUEST MANAGER", "RUN",     "PREVIEW", "PREFERENCE SETS", "BATCH BUILDER",
      "COUNT",           "UPDATE",          "IMPORT",  "FILTER STRING", "UTILITIES", "NEW",
      "EDIT",            "ABOUT KELVANE!",  "SETUP WIZARD", "SQL", "REQUEST", "JOB QUEUE"};
  static const std::initializer_list<std::string_view> server = {"SERVER START", "SERVER STOP", "SERVER PAUSE",
                                                                  "SERVER RESTART"};
  const bool serverMode = logicalParam("vx_server");
  const bool debug = logicalParam("vx_debug");
  std::string failure;
  for (batch.goTop(); !batch.eof(); batch.skip()) {
    if (batch.deleted()) continue;
    if (begins(batch.get("system").asString(), "TEMP")) {
      batch.deleteRecord();
      continue;
    }
    std::string action(trimRight(batch.get("action").asString()));
    std::string trimmed(trimAll(action));
    if (trimmed.empty() || trimmed == "REQUEST") action = "REQUEST MANAGER";
    action = upper(action);
    if (begins(action, "DATA ITEM")) action = "EDIT DATA ITEMS";
    if (action != trimRight(batch.get("action").asString())) batch.replace("action", rt::Value::text(action));
    if (!beginsWithAny(action, valid) && !(serverMode && beginsWithAny(action, server))) {
      failure = "Invalid VX_BATCH Action:" + std::string(trimAll(action));
      break;
    }
    if (begins(action, "UPDATE")) {
      std::string config(trimAll(batch.get("config").asString()));
      if (config.empty() && debug) batch.replace("config", rt::Value::memo("VXCONFIG"));
      if (trimAll(batch.get("config").asString()).empty()) {
        failure =
            "Update requires a valid Kelvane! configuration file.\n"
            "Example:  DO KELVANE WITH \"UPDATE\", \"\", \"\", \"VXCONFIG\"";
        break;
      }
    }
  }
  return failure;
}

}  // namespace

std::vector<rt::FieldDef> batchFields(int userWidth, int deptWidth) {
  std::vector<rt::FieldDef> fields;
  for (const systables::FieldDef& d : systables::batchTable().fields) {
    rt::FieldDef f;
    f.name = upper(d.name);
    f.type = d.type;
    f.width = d.name == "user_id" ? userWidth : d.name == "user_dept" ? deptWidth : d.width;
    f.decimals = d.decimals;
    fields.push_back(std::move(f));
  }
  return fields;
}

std::vector<rt::FieldDef> batchFieldsOfRun() {
  return batchFields(columnWidth("pf_user", textParam("vx_parm1")), columnWidth("pf_dept", textParam("vx_parm2")));
}

void CreateBatch(std::string_view alias) {
  std::string name(alias.empty() ? kBatchAlias : alias);
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find(name)) s.close(open->number());
  s.createCursor(name, batchFieldsOfRun());
}

std::string ValBatch(std::string_view alias) {
  rt::Session& s = rt::session();
  int former = s.selected();
  const bool serverMode = logicalParam("vx_server");
  std::string failure;
  {
    rt::WorkArea& area = s.byAlias(alias);
    for (const rt::FieldDef& want : batchFields()) {
      std::string lower = want.name;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!serverMode && (lower == "fltdisplay" || lower == "error" || lower == "prefset" || begins(want.name, "SERVER")))
        continue;
      char have = reportedType(area.table(), want.name);
      bool textual = (have == 'C' || have == 'M') && (want.type == 'C' || want.type == 'M');
      if (have == want.type || textual) continue;
      if (have == 'U') {
        if (lower == "cxmlfile" || lower == "norder" || lower == "out_b4gen") continue;
        failure = "VX_Batch field " + want.name + " does not exist.";
      } else {
        failure = "VX_Batch field " + want.name + " is the wrong type (should be " + std::string(1, want.type) + ")";
      }
      failure += "\rInvalid Batch Structure";
      break;
    }
  }
  s.select(former);
  return failure;
}

bool vxlbatch() {
  rt::Runtime& run = rt::current();
  rt::Settings& sets = run.sets();
  const bool formerExact = sets.exact;
  sets.exact = false;
  struct Restore {
    rt::Settings& sets;
    bool exact;
    ~Restore() { sets.exact = exact; }
  } restore{sets, formerExact};

  rt::Session& s = rt::session();
  const int former = s.selected();

  if (!tempFolderWritable(textParam("vx_tempdir"))) {
    waitWindow("Can't write to the Temporary Files directory: " + textParam("vx_tempdir"));
    return false;
  }

  rt::Value func = param("vx_func");
  std::string function = func.isText() ? upper(func.asString()) : std::string();
  if (func.isText()) names().assign("vx_func", rt::Value::text(function));
  for (const char* p : {"vx_parm1", "vx_parm2"})
    if (!param(p).isText()) names().assign(p, rt::Value::text(""));

  const bool created = s.find(kBatchAlias) == nullptr;
  auto fail = [&](std::string text, bool wait = true) {
    if (created)
      if (rt::WorkArea* batch = s.find(kBatchAlias)) s.close(batch->number());
    s.select(former);
    waitWindow(std::move(text), wait);
    return false;
  };

  if (created) {
    if (!beginsWithAny(function, {"IMPORT", "REQUEST", "DATA ITEM", "UTILITIES", "UPDATE", "SERVER START",
                                  "SERVER STOP"}))
      return fail("Application must be started using \"DO VERARUD\"...", /*wait=*/false);
    CreateBatch();
    fillFromParameters(s.byAlias(kBatchAlias), function);
  }

  rt::WorkArea& batch = s.byAlias(kBatchAlias);
  batch.goTop();
  if (logicalParam("fen_server") && !batch.eof() && begins(batch.get("action").asString(), "SERVER START"))
    names().assign("vx_server", rt::Value::logical(true));

  std::string structure = ValBatch(kBatchAlias);
  if (!structure.empty()) return fail(structure + " - " + "Kelvane! can not continue!");

  std::string actions = normaliseActions(batch);
  if (!actions.empty()) return fail(actions);

  batch.goTop();
  s.select(former);
  return true;
}

std::string commandRowUser(std::string_view rowUserId) {
  std::string user(trimAll(rowUserId));
  if (user.empty()) user = std::string(trimAll(textParam("vx_parm1")));
  return user;
}

bool UpdBatch(std::string_view fieldName, const rt::Value& value) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea* batch = s.find(kBatchAlias);
  if (!batch || batch->eof()) {
    logProblem("The result " + std::string(fieldName) + " could not be written back: VX_Batch has no current row.");
    return false;
  }
  s.select(batch->number());
  const uint32_t recno = batch->recno();
  const bool heldBefore = batch->isRLocked(recno);
  bool locked = heldBefore;
  int attempts = std::max(1, static_cast<int>(param("vx_wait").isNumeric() ? param("vx_wait").asNumber() : 30));
  for (int i = 0; !locked && i < attempts; ++i) {
    locked = batch->rlock();
    if (!locked) rt::current().clock().sleep(1000);
  }
  if (!locked) {
    s.select(former);
    logProblem("The result " + std::string(fieldName) + " could not be written back: the VX_Batch row " +
               std::to_string(recno) + " is locked by another user.");
    return false;
  }
  int index = batch->field(fieldName);
  const rt::FieldDef& def = batch->table().fields()[static_cast<size_t>(index)];
  rt::Value current = batch->get(index);
  bool appendText = value.isText() && current.isText() && !trimAll(current.asString()).empty() &&
                    (def.type == 'C' || upper(fieldName) == "ERROR");
  try {
    if (appendText) {
      std::string joined = std::string(trimRight(current.asString())) + "\r" + value.asString();
      batch->replace(index, def.type == 'M' ? rt::Value::memo(joined) : rt::Value::text(joined));
    } else {
      batch->replace(index, value);
    }
  } catch (...) {
    if (!heldBefore) batch->unlock(recno);
    s.select(former);
    throw;
  }
  if (!heldBefore) batch->unlock(recno);
  s.select(former);
  return true;
}

std::string dumpBatch() {
  rt::WorkArea* batch = rt::session().find(kBatchAlias);
  if (!batch) return {};
  std::string out;
  const auto& fields = batch->table().fields();
  uint32_t keep = batch->recno();
  for (batch->goTop(); !batch->eof(); batch->skip()) {
    if (batch->deleted()) continue;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      rt::Value v = batch->get(static_cast<int>(i));
      std::string shown;
      if (v.isText()) shown = std::string(trimRight(v.asString()));
      else if (v.type() == rt::Type::Logical) shown = v.asLogical() ? ".T." : ".F.";
      else if (v.isNumeric() && v.asNumber() != 0) shown = std::to_string(static_cast<long long>(v.asNumber()));
      if (shown.empty() || (v.type() == rt::Type::Logical && !v.asLogical())) continue;
      if (!line.empty()) line += '\t';
      std::string name = fields[i].name;
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      line += name + "=" + shown;
    }
    out += line + "\n";
  }
  if (keep <= batch->table().recordCount()) batch->goTo(keep);
  return out;
}

}  // namespace shell
