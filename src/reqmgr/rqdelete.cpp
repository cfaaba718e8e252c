#include "reqmgr/rqdelete.h"

#include "reqmgr/folders.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/paths.h"
#include "shell/registry.h"
#include "shell/runlog.h"
#include "shell/savedsql.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace reqmgr {

namespace {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr std::string_view kInUse = "Someone else is using this  %C";
constexpr std::string_view kDeleteLayout = "Do you want to delete the repo";
constexpr std::string_view kDeletePartner = "Do you want to delete the UNIO";
constexpr std::string_view kDeleteReferrer = "The  %C1%   %C2% ";
constexpr std::string_view kLinkCleared = " %C1%  has been updated to not";

// The rows of the messages this routine shows, added when the message table lacks them. The questions
// have No as their default button, so that an unattended delete keeps what it was not told to remove.
void verifyMessages() {
  shell::msgsvcverify(kInUse, "OK", "Someone else is using this %C1%. Please try again later.", "STOP.BMP");
  shell::msgsvcverify(kDeleteLayout, "NY", "Do you want to delete the report layout %C1% as well?", "qmark.bmp");
  shell::msgsvcverify(kDeletePartner, "NY", "Do you want to delete the UNION %C1% %C2% as well?", "qmark.bmp");
  shell::msgsvcverify(kDeleteReferrer, "NY",
                      "The %C1% %C2% is a union with this %C3%.|Do you want to delete it as well?", "qmark.bmp");
  shell::msgsvcverify(kLinkCleared, "OK", "The %C1% has been updated to not be a union with the deleted %C2%.",
                      "INFO.BMP");
}

rt::Value say(std::string_view key, const std::string& values) {
  return shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(values));
}

bool isYes(const rt::Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isText()) return upper(trimAll(v.asString())) == "YES";
  if (v.isNumeric()) return v.asNumber() == 6;  // the message-box code of Yes
  return false;
}

std::string field(const rt::WorkArea& area, std::string_view name) {
  return std::string(trimAll(area.get(name).asString()));
}

// The proper-case form of a word: "Request" for "REQUEST".
std::string proper(std::string_view word) {
  std::string out = shell::text::upper(word.substr(0, word.empty() ? 0 : 1));
  for (char c : word.substr(word.empty() ? 0 : 1)) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Whether an existing file lies inside the output folder, both with every link resolved.
bool insideOutputFolder(const std::string& file) {
  std::string folder = shell::JUSTPATH(shell::AddOutPath("x"));
  std::optional<std::string> found = shell::findFile(folder.empty() ? "." : folder);
  if (!found) return false;
  std::error_code ec1, ec2;
  const fs::path base = fs::canonical(*found, ec1);
  const fs::path real = fs::canonical(file, ec2);
  if (ec1 || ec2) return false;
  const fs::path rel = real.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Step 3: the request's output file, when it has one and it exists.
void deleteOutputFile(const std::string& name, const std::string& outFile) {
  if (outFile.empty()) return;
  std::optional<std::string> found = shell::findFile(shell::AddOutPath(outFile));
  if (!found) return;
  if (!insideOutputFolder(*found)) {
    shell::logProblem("The output file " + *found + " of the deleted request " + name +
                      " lies outside the output folder and was left in place.");
    return;
  }
  std::error_code ec;
  fs::remove(*found, ec);
}

// Step 4: the custom layout with its memo file, after a question; without questions it is kept.
void deleteLayout(const std::string& layout, bool ask) {
  if (layout.empty() || !ask) return;
  std::optional<std::string> found = shell::findFile(shell::Addfrxpath(layout));
  if (!found) return;
  if (isYes(say(kDeleteLayout, *found))) shell::vxfiler("DELETE", *found);
}

// The rows, in natural order and whatever the display filter hides, that are not deleted and whose field
// holds the name (compared trimmed, in capitals).
std::vector<uint32_t> rowsNaming(rt::WorkArea& area, std::string_view fieldName, const std::string& name) {
  std::vector<uint32_t> rows;
  const int column = area.field(fieldName);
  for (area.goTop(); !area.eof(); area.skip())
    if (!area.deleted() && upper(trimAll(area.get(column).asString())) == name) rows.push_back(area.recno());
  return rows;
}

// Step 6: the union partner and the requests that name this one as theirs. Without questions the
// partner stays and every link to the deleted request is cleared.
void unionPartners(rt::WorkArea& area, uint32_t deletedRow, const std::string& name, const std::string& partner,
                   const std::string& requestWord, bool ask) {
  const rt::Condition filter = area.filter();
  const std::string tag = area.order().name();
  const bool reversed = area.reversed();
  area.setFilter({});
  area.setOrder("");
  try {
    if (ask && !partner.empty() && isYes(say(kDeletePartner, requestWord + "~" + partner))) {
      for (uint32_t row : rowsNaming(area, "rq_name", partner))
        if (row != deletedRow) {
          area.goTo(row);
          rq_delete(true);
          break;
        }
      area.setFilter({});
      area.setOrder("");
    }
    for (uint32_t row : rowsNaming(area, "out_union", upper(name))) {
      area.goTo(row);
      if (area.deleted()) continue;  // went with the partner just now
      const std::string other = field(area, "rq_name");
      if (ask && isYes(say(kDeleteReferrer, requestWord + "~" + other + "~" + requestWord))) {
        rq_delete(true);
        area.setFilter({});
        area.setOrder("");
        area.goTo(row);
        if (area.deleted()) continue;
        // Refused (another's request) or held: it stays, so its link to the deleted request goes.
      }
      area.goTo(row);
      if (lockOnce(area) || shell::vxnetrlk(shell::waitCount())) {
        area.replace("out_union", rt::Value::text(""));
        area.unlock(row);
        if (ask) say(kLinkCleared, proper(requestWord) + "~" + requestWord);
      }
    }
  } catch (...) {
    area.setOrder(tag, reversed);
    area.setFilter(filter);
    throw;
  }
  area.setOrder(tag, reversed);
  area.setFilter(filter);
}

void deleteCurrent(rt::WorkArea& area, bool recurse, bool ask) {
  verifyMessages();
  const std::string requestWord(trimAll(shell::textSetting("lb_request", "Request")));
  if (!mayDeleteRequest(field(area, "rq_user"))) {
    rt::WaitRequest refusal;
    refusal.text = shell::vxtranslate("You do not have access to delete this Request");
    refusal.timeoutMs = 2000;
    rt::current().host().waitWindow(refusal);
    return;
  }
  if (!lockOnce(area)) {
    say(kInUse, requestWord);
    return;
  }
  const uint32_t row = area.recno();
  const std::string name = field(area, "rq_name");
  shell::rq_killsql(name);
  deleteOutputFile(name, field(area, "out_file"));
  deleteLayout(field(area, "out_frx"), ask);
  const std::string partner = upper(field(area, "out_union"));
  area.deleteRecord();
  if (!recurse) unionPartners(area, row, name, partner, requestWord, ask);

  // Step 7: the row after the deleted one is noted before the row is emptied, since an emptied row moves
  // in the name order.
  area.goTo(row);
  area.skip();
  const uint32_t next = area.eof() ? 0 : area.recno();
  area.goTo(row);
  const rt::Array blank = area.scatterToArray({}, true, true);
  area.scatterToNames({}, true, true);  // the current request values, where the caller has them
  area.gatherFromArray(blank, {}, true);
  area.unlock(row);
  if (next)
    area.goTo(next);
  else
    area.goBottom();
}

}  // namespace

bool lockOnce(rt::WorkArea& area) {
  rt::Settings& sets = rt::current().sets();
  const int saved = sets.reprocess;
  sets.reprocess = 1;
  bool locked = false;
  try {
    locked = area.rlock();
  } catch (...) {
    sets.reprocess = saved;
    throw;
  }
  sets.reprocess = saved;
  return locked;
}

bool mayDeleteRequest(std::string_view owner) {
  if (shell::fullAccessLevel()) return true;
  if (shell::flagSetting("pf_lockdel")) return false;
  const std::string user = upper(trimAll(shell::textSetting("pf_user")));
  return !user.empty() && user == upper(trimAll(owner));
}

bool mayDeleteByKey(bool deleteCommand, std::string_view owner) {
  if (!deleteCommand || runOnlyUser()) return false;
  if (shell::fullAccessLevel()) return true;
  const std::string user = upper(trimAll(shell::textSetting("pf_user")));
  return !user.empty() && user == upper(trimAll(owner));
}

void rq_delete(bool recurse, bool ask) {
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find("Rpt_Rqst");
  if (!area || area->eof()) return;
  auto frame = rt::current().names().pushFrame();  // blank values of names the caller lacks end here
  const int former = s.selected();
  s.select(area->number());
  try {
    deleteCurrent(*area, recurse, ask);
  } catch (...) {
    s.select(former);
    throw;
  }
  s.select(former);
}

namespace {
const rt::FunctionRegistrar registrar{
    {"rq_delete", 0, 1,
     [](std::vector<rt::CallArg>& a) {
       rq_delete(shell::optionalFlag(a, 0));
       return rt::Value::logical(true);
     }},
};
}  // namespace

}  // namespace reqmgr
