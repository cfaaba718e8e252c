/*
 * Turns a report data item into a sample: plain text to store, or a layout expression that pads
 * the value with underscores. vxsample reads the current row of Rpt_Ditem, has sampleValue look
 * for a real value when that is allowed, and otherwise makes one up from the item's type and
 * widths. vxresmpl walks the items table, opens the two files each item names and stores what
 * vxsample returns in rdi_sample. Both depend on the current row and the selected work area of the
 * session, so selections are put back after calls that may move them.
 */
#include "maintenance/samples.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "maintenance/common.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/openfl.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace maintenance {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string field(rt::WorkArea& items, std::string_view name) {
  return std::string(trimAll(items.get(name).asString()));
}
// Null and non-numeric fields count as 0, so the width arithmetic below needs no null checks.
int number(rt::WorkArea& items, std::string_view name) {
  rt::Value v = items.get(name);
  return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : 0;
}

// The inner expression of an aggregate item: " SUM(x)" is evaluated as " (x)".
std::string innerExpression(std::string expr) {
  // The patterns begin with a blank so that a longer name ending in SUM does not match; the blank
  // added here lets a function at the very start match too. "SUM(qty)" becomes " SUM(qty)" and
  // then " (qty)".
  expr = " " + expr;
  for (std::string_view fn : {" MIN(", " MAX(", " AVG(", " SUM(", " COUNT("}) {
    // The search runs on an upper-case copy and the replacement on the original, so the rest of
    // the expression keeps its case. Each function is replaced at its first occurrence.
    size_t at = upper(expr).find(fn);
    if (at != std::string::npos) expr.replace(at, fn.size(), " (");
  }
  return expr;
}

// The sample value: the first value of at most 100 rows of the alias that is neither empty nor null, or
// the expression once; undefined when there is none or the expression fails.
rt::Value sampleValue(const std::string& expression, std::string_view alias) {
  rt::Value found;
  try {
    rt::Expr expr = rt::Expr::compilePure(trimAll(expression));
    if (trimAll(alias).empty()) {
      rt::Value v = expr.eval();
      if (!v.isNull() && !v.isEmptyValue()) found = v;
      return found;
    }
    rt::Session& s = rt::session();
    rt::WorkArea* area = s.find(trimAll(alias));
    if (!area) return found;
    // The expression may name fields without an alias, so the area has to be selected before eval.
    // The caller restores the selection.
    s.select(area->number());
    int rows = 0;
    // Empty rows count towards the 100 as well, which bounds the time spent on a large table whose
    // column is mostly blank.
    for (area->goTop(); !area->eof() && rows < 100; area->skip(), ++rows) {
      rt::Value v = expr.eval();
      if (!v.isNull() && !v.isEmptyValue()) {
        found = v;
        break;
      }
    }
  } catch (const rt::Error&) {
    // A sample that cannot be evaluated stays empty.
  }
  return found;
}

// A text constant of the expression language holding `text`.
std::string quoted(const std::string& text) {
  // The delimiter is picked by what the text holds: It's becomes "It's", and 5'6" becomes [5'6"].
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  return "[" + text + "]";
}

// Pads to at least three digits: 7 gives "007", 1234 stays "1234", and a negative number gives
// "000".
std::string threeDigits(int n) {
  std::string s = std::to_string(std::max(0, n));
  return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

// `inner` formatted with the output picture when one is set.
std::string pictured(const std::string& inner, const std::string& picture) {
  return picture.empty() ? inner : "TRANSFORM(" + inner + "," + quoted(picture) + ")";
}

std::string randomBelow(double limit) {
  rt::Value r = rt::evaluate("RAND()");
  return std::to_string(static_cast<long long>(std::floor(r.asNumber() * limit)));
}

}  // namespace

std::string vxsample(std::string_view alias, bool justData, int maxWidth) {
  rt::Session& s = rt::session();
  // sampleValue selects the area of the alias; this number brings the caller's selection back
  // before the result is built.
  const int remembered = s.selected();
  rt::WorkArea* itemsArea = s.find("Rpt_Ditem");
  if (!itemsArea || itemsArea->eof()) return {};
  rt::WorkArea& items = *itemsArea;
  const std::string type = upper(field(items, "rdi_fldtyp")).substr(0, 1);
  const int width = number(items, "rdi_rptwid");
  const std::string picture = field(items, "rdi_otpict");
  const rt::Settings& sets = rt::current().sets();

  rt::Value value;
  if (type != "G" && shell::flagSetting("pg_realsample")) {
    std::string expression = items.get("rdi_rptexp").asString();
    // An aggregate has no value on a single row, so its argument is sampled instead.
    if (items.get("rdi_aggreg").asLogical()) expression = innerExpression(expression);
    value = sampleValue(expression, alias);
  }
  s.select(remembered);

  std::string result;
  if (type == "C" || type == "M") {
    std::string text;
    if (value.isText()) {
      text = value.asString();
    } else {
      std::string filler;
      // Nine alphabets make 234 letters, which is the upper bound of the clamp below. A width of
      // 30 gives A to Z followed by ABCD; a width of 0 gives an empty text.
      for (int n = 0; n < 9; ++n) filler += kAlphabet;
      text = filler.substr(0, static_cast<size_t>(std::clamp(width, 0, 234)));
    }
    if (justData) {
      // A stored sample is one line: the text ends before the first carriage return or line feed,
      // and is taken whole when it has neither.
      result = text.substr(0, text.find_first_of("\r\n"));
    } else {
      std::string shown(rt::chars::slice(trimAll(text), 0, 21));
      // For example, the text Smith with width 30, maxWidth 12 and no picture gives
      // PADR('Smith',012,'_').
      result =
          "PADR(" + pictured(quoted(shown), picture) + "," + threeDigits(std::min(width, maxWidth)) + ",'_')";
    }
  } else if (type == "D" || type == "T") {
    std::string text;
    if (type == "D") {
      // Without a value of exactly this type, 1 January 1980 stands in; the datetime branch uses
      // midnight of the same day.
      int32_t day = value.type() == rt::Type::Date ? value.julianDay() : rt::julianFromYmd(1980, 1, 1);
      text = rt::dtoc(day, sets);
    } else {
      int64_t millis = value.type() == rt::Type::DateTime
                           ? value.millis()
                           : int64_t{rt::julianFromYmd(1980, 1, 1)} * rt::kMillisPerDay;
      text = rt::ttoc(millis, sets);
    }
    result = justData ? text : "PADR(" + pictured(quoted(text), picture) + "," + threeDigits(width) + ",'_')";
  } else if (type == "N" || type == "F") {
    const int decimals = number(items, "rdi_dec");
    std::string text;
    if (value.isNumeric()) {
      text = std::string(trimAll(rt::strNumber(value.asNumber(), 20, decimals)));
    } else {
      // The made-up number must fit the data width: width 8 with 2 decimals leaves 8 - 2 - 1 = 5
      // whole digits, one place being kept for the decimal point, so the limit is 100000. When
      // nothing is left the exponent is 0 and the number is 0.
      double limit = std::pow(10.0, std::max(0, number(items, "rdi_datwid") - decimals - 1));
      text = std::string(trimAll(rt::strNumber(std::stod(randomBelow(limit)), 20, decimals)));
    }
    // Numbers are padded on the left. ALLTRIM comes first because a picture may add blanks, which
    // would otherwise stand between the underscores and the digits.
    result = justData
                 ? text
                 : "PADL(ALLTRIM(" + pictured(quoted(text), picture) + ")," + threeDigits(width) + ",'_')";
  } else if (type == "L") {
    // The underscore makes "No_" as wide as "Yes". A missing value counts as No.
    std::string text = value.type() == rt::Type::Logical && value.asLogical() ? "Yes" : "No_";
    result = justData ? text : "'" + text + "'";
  } else if (type == "G") {
    result = justData ? "(General)" : "'(General)'";
  } else {
    std::string text =
        value.isUndefined() ? std::string() : std::string(trimAll(rt::displayText(value, sets)));
    std::string letters(21, 'a');
    text = std::string(rt::chars::slice(std::max(text, letters), 0, 21));
    result = justData ? text : "PADR(" + pictured(quoted(text), picture) + "," + threeDigits(width) + ",'_')";
  }
  return result;
}

// Runs in two passes over the items: one counts those to be sampled, the other locks, samples and
// unlocks them one at a time. With pg_realsample off the second pass still shows progress but
// leaves rdi_sample alone.
void vxresmpl() {
  rt::Session& s = rt::session();
  KeepPlace keep;

  if (!s.find("Rpt_Ditem")) {
    std::string filter = shell::textSetting("pf_fltitm");
    shell::OpenFlOptions o;
    o.filter = filter;
    o.firstField = "RDI_NAME";
    o.newField = "RDI_SYSTEM";
    if (!shell::vxopenfl("Data Item", "Rpt_Ditem", shell::textSetting("pf_ditemfl"), o)) return;
  }
  rt::WorkArea& items = s.byAlias("Rpt_Ditem");
  rt::Host& host = rt::current().host();
  const bool real = shell::flagSetting("pg_realsample");
  shell::msgsvcverify("Can't open file, Continue?", "YN", "Can't open file %C1%, Continue?");

  shell::vxmessag(rt::Value::text("Refreshing all Sample Data in Data Items Table..."));
  shell::msgsvc(rt::Value::text("Refreshing Sample Data"), rt::Value::number(0));
  auto sampled = [&] {
    std::string t = upper(field(items, "rdi_fldtyp")).substr(0, 1);
    // The test for an empty type is needed because find on an empty string succeeds at position 0.
    return !t.empty() && std::string_view("CNFMDT").find(t) != std::string_view::npos;
  };
  int count = 0;
  s.select(items.number());
  for (items.goTop(); !items.eof(); items.skip())
    if (sampled()) ++count;

  int position = 0;
  for (items.goTop(); !items.eof(); items.skip()) {
    if (!sampled()) continue;
    ++position;
    // The loop fills the bar up to 95 and the call after it sets 100: item 10 of 40 shows
    // floor(23.75) = 23.
    host.progressUpdate(static_cast<int>(std::floor(static_cast<double>(position) / count * 95)),
                        field(items, "rdi_name"));
    if (host.escapePressed() && shell::vxescape(true, "Abort Tag Regeneration?")) return;
    s.select(items.number());
    // An item that cannot be locked is passed over and keeps its old sample.
    if (!items.rlock() && !shell::vxnetrlk(shell::waitCount())) continue;
    bool goOn = true;
    if (real) {
      std::string messages;
      bool wasOpen1 = true, wasOpen2 = true;
      const std::string file1 = field(items, "rdi_file1"), alias1 = field(items, "rdi_alias1");
      const std::string file2 = field(items, "rdi_file2"), alias2 = field(items, "rdi_alias2");
      std::string failed;
      if (!shell::vxuserfl(file1, alias1, wasOpen1, true, messages))
        failed = file1;
      else if (!shell::vxuserfl(file2, alias2, wasOpen2, true, messages))
        failed = file2;
      // Opening the item's files may have changed the selection.
      s.select(items.number());
      if (failed.empty()) {
        items.replace("rdi_sample", rt::Value::memo(vxsample(alias1, true)));
      } else {
        rt::Value answer =
            shell::msgsvc(rt::Value::text("Can't open file, Continue?"), rt::Value::text(failed));
        // Only a logical true or the text YES carries on with the next item; any other answer ends
        // the pass, after the lock below is released.
        goOn = (answer.type() == rt::Type::Logical && answer.asLogical()) ||
               (answer.isText() && upper(trimAll(answer.asString())) == "YES");
      }
    }
    s.select(items.number());
    items.unlock(items.recno());
    if (!goOn) break;
  }
  host.progressUpdate(100);
  finishPass();
}

}  // namespace maintenance
