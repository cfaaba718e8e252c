/*
 * Turns the request's arrays, read through RequestValues, into display lines, with no state kept
 * between calls. For the filter, a display line is first mapped to a filter line, which then
 * becomes a parenthesis, an OR bar, a group bar or an item text. Item texts and the label sample
 * share one lookup in Rpt_Ditem, which puts the row and the selected work area back. The label
 * sample is the one result written into the caller's array.
 */
#include "editor/edtsummary.h"

#include <string>
#include <string_view>

#include "editor/requestvalues.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/addag.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

using model::beginsWith;
using model::padRight;
using rt::Value;

constexpr size_t kOrWideFull = 43, kOrWideCollapsed = 26;
constexpr size_t kBarWideFull = 43, kBarWideCollapsed = 34;
constexpr size_t kValueWidth = 22;
constexpr size_t kSortWidth = 30;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string trimRight(std::string_view s) { return std::string(rt::chars::trimRight(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }

std::string textOf(const Value& v) { return v.isText() ? v.asString() : std::string(); }
std::string elementText(std::string_view name, size_t i) { return textOf(RequestValues().element(name, i)); }
bool elementFlag(std::string_view name, size_t i) {
  const Value v = RequestValues().element(name, i);
  return v.type() == rt::Type::Logical && v.asLogical();
}

// `text` centred in `width` characters of `fill` (the odd one goes to the right).
std::string centred(std::string_view text, size_t width, std::string_view fill) {
  // Counts characters and not bytes, since a drawing mark may take several bytes. " OR " in 43
  // leaves 39, so 19 marks go to the left and 20 to the right.
  const size_t n = rt::chars::count(text);
  if (n >= width) return std::string(text);
  const size_t left = (width - n) / 2, right = width - n - left;
  std::string out;
  for (size_t i = 0; i < left; ++i) out += fill;
  out += text;
  for (size_t i = 0; i < right; ++i) out += fill;
  return out;
}
// A drawing mark: the setting's first character, a blank when it is not set.
std::string mark(const char* name) {
  const std::string s = shell::textSetting(name);
  return s.empty() ? std::string(" ") : std::string(rt::chars::slice(s, 0, 1));
}

// A blank operator must be ruled out first, because find_first_not_of finds nothing in an empty
// text either and would make it a parenthesis line.
bool opening(std::string_view opr) {
  const std::string o = trimmed(opr);
  return !o.empty() && o.find_first_not_of('(') == std::string::npos;
}
bool closing(std::string_view opr) {
  const std::string o = trimmed(opr);
  return !o.empty() && o.find_first_not_of(')') == std::string::npos;
}

// The data item of a key, found in Rpt_Ditem without moving its pointer for long or saying anything:
// the fields the summary reads.
struct ItemFacts {
  // These defaults also serve a key that is not found: such a line is shown as an ordinary
  // comparison with its value.
  bool found = false, subquery = false, takesValues = true, numeric = false;
  std::string sample;
};
// Answers with found false when the dictionary is not open, the key is blank or no row has exactly
// that name, ignoring case.
ItemFacts lookUp(std::string_view key) {
  ItemFacts facts;
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  const std::string wanted = upper(trimmed(key));
  if (!items || !items->used() || wanted.empty()) return facts;
  const int former = s.selected();
  const uint32_t at = items->recno();
  auto read = [&] {
    facts.found = true;
    // A field that cannot be read gives the fallback, so the other facts of the row are still
    // collected.
    auto flag = [&](const char* f, bool fallback) {
      try {
        const Value v = items->get(f);
        return v.type() == rt::Type::Logical ? v.asLogical() : fallback;
      } catch (const rt::Error&) {
        return fallback;
      }
    };
    facts.subquery = flag("rdi_subqry", false);
    facts.takesValues = flag("rdi_fltval", true);
    facts.numeric = trimmed(textOf(items->get("rdi_fldtyp"))) == "N";
    try {
      facts.sample = trimmed(textOf(items->get("rdi_sample")));
    } catch (const rt::Error&) {
    }
  };
  try {
    // The name order's key is the upper-cased name; a seek finds a name that begins with the key, so the
    // row found must be the whole name. Without the order the table is read through.
    bool found = false;
    try {
      found = rt::seek(*items, Value::text(wanted), "rdi_name") && !items->eof() &&
              upper(trimmed(textOf(items->get("rdi_name")))) == wanted;
    } catch (const rt::Error&) {
      // Leaves the loop before the next skip, so that read finds the table on the matching row.
      for (items->goTop(); !items->eof() && !found; items->skip())
        if (upper(trimmed(textOf(items->get("rdi_name")))) == wanted) {
          found = true;
          break;
        }
    }
    if (found) read();
  } catch (const rt::Error&) {
  }
  // The summary is drawn while other code may be using the dictionary, so its row and the selected
  // area are restored on the failing paths too.
  if (at >= 1 && at <= items->table().recordCount())
    items->goTo(at);
  else
    items->place(0, false);
  s.select(former);
  return facts;
}

// A VX_FILTERS that is missing or closed counts as empty.
bool filterableItemsEmpty() {
  rt::WorkArea* f = rt::session().find("VX_FILTERS");
  return !f || !f->used() || f->table().recordCount() == 0;
}

// The filter line shown on display line n of the collapsed form, and whether an opening parenthesis
// folds into it.
size_t collapsedLine(int n, size_t lines, bool& folded) {
  size_t k = 1;
  for (int i = 1; i < n && k <= lines; ++i) {
    if (opening(elementText("flt_opr", k))) ++k;
    ++k;
    if (k <= lines && closing(elementText("flt_opr", k))) ++k;
  }
  folded = k <= lines && opening(elementText("flt_opr", k));
  if (folded) ++k;
  return k;
}

std::string itemLine(size_t k, bool full, bool folded) {
  RequestValues v;
  const std::string key = elementText("flt_key", k);
  const std::string agop = elementText("flt_agop", k);
  const bool countLine = beginsWith(trimmed(agop), "Count");
  const ItemFacts item = lookUp(key);
  // A count over a subquery item still compares with a number, so it goes on to the full
  // comparison text.
  if (item.subquery && !countLine)
    return padRight(trimmed(key) + "  " + shell::textSetting("lb_subquery", "(Subquery)"), kFilterTextWidth);
  if (item.found && !item.takesValues)
    return padRight(trimmed(key) + "  " + shell::textSetting("lb_nofltval"), kFilterTextWidth);

  const std::string opr = elementText("flt_opr", k);
  // The display value is preferred, but a list operator or a blank display value falls back to the
  // stored flt_val.
  const Value shownValue = [&] {
    const Value dval = v.element("flt_dval", k);
    if (trimmed(textOf(dval)).empty() || upper(opr).find("IN THE LIST") != std::string::npos)
      return v.element("flt_val", k);
    return dval;
  }();
  std::string value = textOf(shownValue);
  // Numbers and counts lose their padding and are shown whole; other values keep leading blanks
  // and are cut to 22 characters.
  value = item.numeric || countLine ? trimmed(value) : trimRight(rt::chars::slice(value, 0, kValueWidth));
  if (!full) {
    const std::string vop = trimmed(elementText("flt_vop", k));
    if (beginsWith(vop, "Expr") || beginsWith(vop, "Data_Item")) value = "(" + value + ")";
    const std::string ask = shell::textSetting("lb_asktxt", "(ask at runtime)");
    const std::string optional = shell::textSetting("lb_askigtxt", "(ask [optional])");
    // The value may already hold one of the ask texts, which must not be added a second time.
    const bool asked = value.find(ask) != std::string::npos || value.find(optional) != std::string::npos;
    if (elementFlag("flt_ask", k) && shownValue.isText() && !asked)
      value += " " + (elementFlag("flt_rqd", k) ? ask : optional);
  }
  std::string text = folded ? "(" : "";
  text += trimmed(shell::Add_ag(key, agop)) + " " + trimmed(shell::vxmemloc(elementText("flt_not", k))) + " " +
          trimmed(shell::vxmemloc(trimmed(opr))) + " " + value;
  return padRight(text, kFilterTextWidth);
}

std::string sortKey(int srt) { return elementText("srt_key", static_cast<size_t>(srt)); }
// Callers test this before they turn srt into a size_t, where a negative level would become a huge
// index.
bool withinSorts(int srt) { return srt >= 1 && srt <= RequestValues().number("srt_cnt"); }

}  // namespace

std::string edt_dspflt(int dsp_line, bool nocollapse) {
  RequestValues v;
  const double count = v.number("flt_cnt");
  if (count <= 0) {
    if (dsp_line == 2)
      return filterableItemsEmpty() ? std::string("(There are no filterable data items.)") : std::string();
    if (dsp_line == 3) return std::string(kFilterTextWidth, ' ');
    return {};
  }
  const size_t lines = static_cast<size_t>(count);
  bool folded = false;
  // A negative display line becomes 0, which the range check below answers with an empty text.
  const size_t k = nocollapse ? static_cast<size_t>(std::max(dsp_line, 0)) : collapsedLine(dsp_line, lines, folded);
  if (k < 1 || k > lines) return {};

  const std::string opr = trimmed(elementText("flt_opr", k));
  if (nocollapse && (opening(opr) || closing(opr))) return opr;
  std::string text;
  if (upper(opr) == "OR") {
    text = nocollapse ? centred(" OR ", kOrWideFull, mark("gf_snglbar"))
                      : centred(" OR ", kOrWideCollapsed, mark("gf_psnglbar"));
  } else if (upper(trimmed(elementText("flt_key", k))) == "*GROUP FILTER BAR*") {
    const std::string down = mark("gf_dnarrow");
    text = nocollapse ? centred(" " + down + " Group Filters " + down + " ", kBarWideFull, mark("gf_dblbar"))
                      : centred(" (Group Filters) ", kBarWideCollapsed, mark("gf_pdblbar"));
  } else {
    text = itemLine(k, nocollapse, folded);
  }
  // The padding goes first so that the parenthesis follows the text directly; such a line is
  // therefore not padded to the full width again.
  if (!nocollapse && k + 1 <= lines && closing(elementText("flt_opr", k + 1))) text = trimRight(text) + ")";
  return text;
}

std::string edt_dspsrt(int srt) {
  // Level 1 gets 29 characters and level 12 gets 18; from level 30 on the width is 0, which keeps
  // the subtraction from wrapping.
  const size_t width = srt < static_cast<int>(kSortWidth) ? kSortWidth - static_cast<size_t>(std::max(srt, 0)) : 0;
  if (!withinSorts(srt)) return std::string(width, ' ');
  return padRight(shell::Add_ag(sortKey(srt), elementText("srt_agop", static_cast<size_t>(srt))), width);
}

std::string edt_dsparrow(int srt) {
  if (!withinSorts(srt)) return " ";
  const bool ascending = trimmed(elementText("srt_ord", static_cast<size_t>(srt))) == "A";
  return mark(ascending ? "gf_uparrow" : "gf_dnarrow") + " ";
}

std::string edt_dspgrp(int srt) {
  if (!withinSorts(srt)) return {};
  const std::string options = upper(elementText("srt_opt", static_cast<size_t>(srt)));
  const bool group = elementFlag("srt_grp", static_cast<size_t>(srt));
  // Looks for the words anywhere in the options, whatever their case.
  const bool calculated = options.find("CAL") != std::string::npos || options.find("FORM") != std::string::npos;
  std::string out = group ? "Grp" : "";
  // The cut leaves "& Op", so a group level with calculations reads "Grp & Op".
  if (calculated) out += " " + std::string(std::string_view("& Opt").substr(0, 4));
  return out;
}

void edt_lblsmpl(rt::Array& lbl_sample) {
  RequestValues v;
  const size_t items = static_cast<size_t>(std::max(v.number("fld_cnt"), 0.0));
  for (size_t i = 1; i <= items; ++i) {
    const Value line = v.element("fld_line", i);
    const double n = line.isNumeric() ? line.asNumber() : 0;
    // An item beyond the sample's last line ends the run, while one with no line or a line below 1
    // is passed over.
    if (n > static_cast<double>(lbl_sample.size())) break;
    if (n < 1) continue;
    const std::string key = elementText("fld_key", i);
    std::string entry;
    // Drops the opening quote and everything from the last quote on; a text without a closing
    // quote is kept to its end.
    if (beginsWith(key, "\"")) {
      entry = key.substr(1);
      if (const size_t end = entry.rfind('"'); end != std::string::npos) entry.erase(end);
    } else {
      const ItemFacts item = lookUp(key);
      entry = item.found ? item.sample : std::string("(Can't find data item!)");
    }
    Value& shown = lbl_sample.at(static_cast<size_t>(n));
    // Appends, so several items on one line run together in item order. The caller must hand in
    // cleared lines, since a second run on the same array would add the texts again.
    shown = Value::text(textOf(shown) + entry);
  }
}

}  // namespace editor
