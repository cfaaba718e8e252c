/*
 * Normalises a request name and tests it against the naming rules in a fixed order, stopping with
 * one message at the first rule broken. vxvalnam takes a name as entered and validStoredName one
 * about to be saved; both hand it to rules, which rewrites it in place before testing, and then
 * select the earlier work area again. The outcome also depends on session state: the open aliases,
 * the settings pg_intlnames and ed_new, and the current row of the request table.
 */
#include "editor/vxvalnam.h"

#include <array>
#include <vector>

#include "editor/requesttable.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/validate.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace editor {

namespace {

using shell::ShippedMessage;
using shell::text::trimAll;
using shell::text::upper;

constexpr ShippedMessage kAlias{" %C1%  tcName matches an alias a",
                                "%C1% name matches an alias already in use.|Please choose another name."};
constexpr ShippedMessage kFirst{" %C1%  names must start with a", "%C1% names must start with a letter from A to Z."};
constexpr ShippedMessage kIntlFirst{"Intl Req names must start with",
                                    "Intl Req names must start with a letter from A to Z or a national letter."};
// The slots %C1% to %C3% take the "~"-separated parts of the values string in order: the request
// word, the name, then its description.
constexpr ShippedMessage kTaken{"There is already a  %C1%  name",
                                "There is already a %C1% named %C2%.|%C3%|Please choose another name."};
constexpr ShippedMessage kIntlChars{"Intl Req names may only contain ",
                                    "Intl Req names may only contain letters, national letters, digits and \"_\"."};
constexpr ShippedMessage kChars{" %C1%  names may only contain ",
                                "%C1% names may only contain the letters A to Z, the digits 0 to 9 and \"_\"."};
constexpr ShippedMessage kDevice{" %C1%  names may not match DOS",
                                 "%C1% names may not match DOS device names (CON, PRN, NUL, AUX, LPT1 ... COM4)."};
constexpr ShippedMessage kSql{" %C1%  names may not match SQL", "%C1% names may not match SQL words."};

constexpr std::array<std::string_view, 12> kDevices = {"CON",  "PRN",  "NUL",  "AUX",  "LPT1", "LPT2",
                                                        "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"};

std::string textOf(const rt::Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

// The request word with its first letter in upper case and the rest in lower case.
std::string requestWord() {
  const std::string word = rt::chars::lower(trimAll(shell::textSetting("lb_request", "Request")));
  if (word.empty()) return word;
  // The byte offset of the second character, so a first letter of several bytes is raised whole.
  const size_t first = rt::chars::offsetOf(word, 1);
  return upper(word.substr(0, first)) + word.substr(first);
}

bool refuse(const ShippedMessage& message, const std::string& values) {
  shell::showShipped(message, values);
  return false;
}

bool plainLetter(uint32_t c) { return c >= 'A' && c <= 'Z'; }

// The request's own stored name while a stored request is edited.
bool ownName(const std::string& name) {
  // Expects the name already in upper case. It relies on the table standing on the edited
  // request's row; with ed_new set that row says nothing about the name, so no match is reported.
  rt::WorkArea* table = requestTable();
  if (!table || table->eof() || shell::flagSetting("ed_new")) return false;
  return upper(trimAll(textOf(table->get("rq_name")))) == name;
}

// Entered looks for another request of the same name and leaves a long name uncut; Stored cuts it
// to the column width and skips that search.
enum class Use { Entered, Stored };

// Rules 2 to 8 over a name that is not empty.
bool rules(std::string& name, Use use) {
  std::string trimmed(trimAll(name));
  std::string normal;
  // Outer blanks are gone by now, so only inner ones become "_": " CARS IN STOCK " gives
  // "CARS_IN_STOCK".
  rt::chars::forEach(trimmed, [&](std::string_view ch) { normal += ch == " " ? std::string("_") : std::string(ch); });
  const size_t width = requestNameWidth();
  if (use == Use::Stored && rt::chars::count(normal) > width)
    normal = std::string(rt::chars::slice(normal, 0, width));
  // Set before the first test, so the caller gets the normalised name back even when it is
  // refused. The tests below use the unpadded text.
  name = shell::text::padRight(normal, width);
  const std::string word = requestWord();

  if (rt::WorkArea* open = rt::session().find(normal); open && open->used()) return refuse(kAlias, word);

  const bool intl = shell::flagSetting("pg_intlnames");
  if (!plainLetter(rt::chars::decode(rt::chars::slice(normal, 0, 1)))) {
    if (!intl) return refuse(kFirst, word);
    if (!HighbitOK(normal)) return refuse(kIntlFirst, word);
  }

  // Upper case for the stored-name, device and SQL word comparisons; the character tests read the
  // name as it was given.
  const std::string key = upper(normal);
  if (use == Use::Entered && !ownName(key))
    if (const StoredRequest found = findStoredRequest(key); found.row != 0)
      return refuse(kTaken, word + "~" + normal + "~" +
                                (found.description.empty() ? std::string("No description")
                                                           : "Description: " + found.description));

  bool allowed = true;
  size_t index = 0;
  rt::chars::forEach(normal, [&](std::string_view ch) {
    // The first character has already passed its own, stricter test, which bars digits and "_".
    if (index++ == 0) return;
    const uint32_t c = rt::chars::decode(ch);
    // HighbitOK is false for everything while pg_intlnames is off, so this one condition serves
    // both settings.
    if (!(plainLetter(c) || (c >= '0' && c <= '9') || c == '_' || HighbitOK(ch))) allowed = false;
  });
  if (!allowed) return refuse(intl ? kIntlChars : kChars, word);

  // The whole name must match: "CON" is refused, "CONTROL" is not.
  for (std::string_view device : kDevices)
    if (key == device) return refuse(kDevice, word);
  if (shell::sqlWord(key)) return refuse(kSql, word);
  return true;
}

}  // namespace

size_t requestNameWidth() {
  const systables::FieldDef* f = systables::requestTable().field("rq_name");
  return f ? static_cast<size_t>(f->width) : 15;
}

bool HighbitOK(std::string_view text) {
  if (!shell::flagSetting("pg_intlnames") || text.empty()) return false;
  return shell::internationalLetter(rt::chars::decode(rt::chars::slice(text, 0, 1)));
}

bool vxvalnam(std::string& name, std::string_view stored) {
  if (rt::current().host().lastKey() == rt::key::Esc || trimAll(name).empty()) return true;
  // Must come before rules, which would turn the blanks of a stored name into "_". The stored
  // spelling comes back trimmed but not padded.
  if (!trimAll(stored).empty() && upper(trimAll(name)) == upper(trimAll(stored))) {
    name = std::string(trimAll(stored));
    return true;
  }
  const int selected = rt::session().selected();
  const bool ok = rules(name, Use::Entered);
  rt::session().select(selected);
  return ok;
}

bool validStoredName(std::string& name) {
  // rules expects a name with at least one character, so an empty one is refused here with the
  // first-letter message.
  if (trimAll(name).empty()) return refuse(kFirst, requestWord());
  const int selected = rt::session().selected();
  const bool ok = rules(name, Use::Stored);
  rt::session().select(selected);
  return ok;
}

namespace {
// VXVALNAM(name [, stored]): a name passed by reference (@name) gets the normalised name back; `stored`
// is the edited request's stored name.
const rt::FunctionRegistrar registerFunctions{{"VXVALNAM", 1, 2, [](std::vector<rt::CallArg>& args) {
                                                 std::string name = textOf(args[0].value);
                                                 const std::string stored = args.size() > 1 ? textOf(args[1].value) : "";
                                                 const bool ok = vxvalnam(name, stored);
                                                 // Written back on refusal too. An argument that is
                                                 // not text was read as empty, hence accepted, and
                                                 // keeps its value.
                                                 if (args[0].value.isText()) args[0].value = rt::Value::text(name);
                                                 return rt::Value::logical(ok);
                                               }}};
}  // namespace

}  // namespace editor
