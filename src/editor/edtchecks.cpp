/*
 * Checks a proposed request name and fits a font, both for the editor's windows. The name check
 * goes from the plain refusals, which leave the request table untouched, to a read through its
 * rows. Where that read leaves the table is part of the answer: back puts the former row back,
 * while a match that may be overwritten stays current for the caller. The font check works
 * directly on the caller's three variables.
 */
#include "editor/edtchecks.h"

#include <string>

#include "editor/requesttable.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/msgsvc.h"
#include "shell/savedsql.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

// Each key is the first 30 characters of its message text, except kOverwrite. say passes the same
// key to msgsvcverify and to msgsvc, so a key is changed here and not at a call.
constexpr std::string_view kOpenAlias = "The  %C1%  name matches an ope";
constexpr std::string_view kFirstLetter = "Request names must start with ";
constexpr std::string_view kOverwrite = "%C1% - Y/N";
constexpr std::string_view kOtherUser = "That  %C1%  name is being used";
// The tallest character a fitted font may have, in pixels, and the smallest size it is lowered to.
constexpr int kTallest = 15;
constexpr double kSmallest = 4;
constexpr double kScreenFamilySize = 7;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string textOf(const Value& v) { return v.isText() ? v.asString() : std::string(); }

void say(std::string_view key, std::string_view text, const std::string& values) {
  shell::msgsvcverify(key, "OK", text, "STOP.BMP");
  shell::msgsvc(Value::text(std::string(key)), Value::text(values));
}

// Capitalises after a blank and lowers the rest, so "MY REQUEST" gives "My Request".
std::string properCase(std::string_view s) {
  std::string out = rt::chars::lower(s);
  bool start = true;
  std::string result;
  rt::chars::forEach(out, [&](std::string_view ch) {
    result += start ? upper(ch) : std::string(ch);
    start = ch == " ";
  });
  return result;
}

}  // namespace

bool edt_valnam(std::string_view new_name) {
  const std::string name = upper(trimmed(new_name));
  const std::string word = shell::textSetting("lb_request", "Request");
  rt::WorkArea* table = requestTable();
  const uint32_t remembered = table ? table->recno() : 0;
  // A remembered row of 0 or beyond the record count cannot be reached with goTo, so place stands
  // in for it.
  auto back = [&] {
    if (!table) return;
    if (remembered >= 1 && remembered <= table->table().recordCount())
      table->goTo(remembered);
    else
      table->place(0, false);
  };

  // An empty name is not looked up here; the letter check below refuses it.
  if (rt::WorkArea* open = name.empty() ? nullptr : rt::session().find(name); open && open->used()) {
    say(kOpenAlias, "The  %C1%  name matches an open table's name.|Please choose another name.", word);
    return false;
  }
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') {
    say(kFirstLetter, "Request names must start with a letter from A to Z.", word);
    return false;
  }

  bool exists = false;
  if (table) {
    for (table->goTop(); !table->eof(); table->skip())
      if (upper(trimmed(textOf(table->get("rq_name")))) == name) {
        exists = true;
        break;
      }
  }
  if (!exists) {
    back();
    shell::rq_killsql(name);
    return true;
  }
  // exists is set solely while reading the table, so table is not null from here on.
  const bool own = upper(trimmed(textOf(table->get("rq_user")))) == upper(trimmed(shell::textSetting("pf_user")));
  if (own || shell::fullAccessLevel()) {
    shell::msgsvcverify(kOverwrite, "YN", "%C1%");
    const Value answer = shell::msgsvc(
        Value::text(std::string(kOverwrite)),
        Value::text(properCase(word) + " " + name + " already exists. Do you want to overwrite it?"));
    return answer.type() == rt::Type::Logical && answer.asLogical();
  }
  back();
  say(kOtherUser, "That  %C1%  name is being used by another user.|Please choose another name.", word);
  return false;
}

void verify_font(std::string& face, double& size, std::string& style) {
  face = trimmed(face);
  style = trimmed(style);
  // The program's own screen family is drawn at its one size, offered or not.
  if (model::beginsWith(upper(face), "OVREN")) {
    size = kScreenFamilySize;
    return;
  }
  rt::Host& host = rt::current().host();
  auto fits = [&] {
    rt::Font font;
    font.face = face;
    font.size = size;
    font.style = style;
    return host.fontOffered(face, size) && host.lineHeight(font) <= kTallest;
  };
  // Noted before the loop, because a size that starts at 4 or less must not take the text font. A
  // 6 that fits nowhere goes to 5 and then 4, where the loop ends without another test and
  // vx_txtfont takes over.
  const bool lowered = size > kSmallest;
  while (size > kSmallest && !fits()) size -= 1;
  if (lowered && size <= kSmallest) {
    if (const rt::Variable* text = rt::current().names().find("vx_txtfont"); text && text->isArray()) {
      const rt::Array& a = *text->array;
      if (a.size() >= 1 && a.at(1).isText()) face = trimmed(a.at(1).asString());
      if (a.size() >= 2 && a.at(2).isNumeric()) size = a.at(2).asNumber();
      if (a.size() >= 3 && a.at(3).isText()) style = trimmed(a.at(3).asString());
    }
  }
}

}  // namespace editor
