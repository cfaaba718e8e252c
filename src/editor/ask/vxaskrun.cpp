/*
 * Settles the asked filter lines of a request, either by prompting a person or, when nobody can
 * answer, by checking the values the lines already hold. vxaskrun makes an AskPrompt, whose
 * constructor collects the asked lines; build lays out one row per line, and ok closes the prompt
 * once ask_readvalid accepts the answers. Answers stay in the flt_val array and operators in
 * flt_opr, so rows reach them by bound name. The outcome travels in the setting fl_btnok, and the
 * value rules leave their choice of operator in fl_opr. The rdi_ texts describe the current data
 * item, so find_rpt_ditem has to be called for a line before they are read.
 */
#include "editor/ask/vxaskrun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/filters/valuetexts.h"
#include "editor/filters/vxfltval.h"
#include "model/filtergroup.h"
#include "query/ditem.h"
#include "query/literals.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/addag.h"
#include "shell/dataitem.h"
#include "shell/libraries.h"
#include "shell/msgsvc.h"
#include "shell/runlog.h"
#include "shell/tochar.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "shell/vxbatch.h"
#include "shell/windows.h"
#include "ui/controllogic.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using rt::Value;

// Takes the place of the request's own prompt text as the form's description when the flag plrerun
// is set.
constexpr const char* kSorry =
    "Sorry - no records were found that met the criteria below. You may want to try changing the values to "
    "broaden your search.";
// Each key goes with the shipped text below it, and message() hands over both. The marks %C1% and
// %C2% are filled from one string whose values are parted by "~", as in "2~reason".
constexpr const char* kRequiredKey = "Required Ask at Runtime";
constexpr const char* kRequiredText = "Required Ask at Runtime: asked filter line %C1% needs a value.";
constexpr const char* kBracketsKey = "You may not use '[' or ']' in ";
constexpr const char* kBracketsText = "You may not use '[' or ']' in the subtitle.";
constexpr const char* kRefusedKey = "Ask at Runtime value refused";
constexpr const char* kRefusedText = "Asked filter line %C1%: %C2%";
constexpr const char* kNoEditorKey = "Expression Editor not supporte";
constexpr const char* kNoEditorText = "Expression Editor not supported for this value.";
// Pixels from the top of one row to the top of the next: rows starting at 40 stand at 40, 70 and
// 100.
constexpr int kRowStep = 30;
constexpr int kBoxHeight = 24;

rt::Names& names() { return rt::current().names(); }
std::string text(std::string_view name, std::string fallback = {}) {
  return shell::textSetting(name, std::move(fallback));
}
bool flag(std::string_view name) { return shell::flagSetting(name); }
std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }
std::string upper(std::string_view s) { return chars::upper(chars::trim(s)); }
// substr stops at the end of s, so a text shorter than start compares unequal instead of failing.
// An empty start matches everything.
bool beginsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }
// The declaration has to come before the assignment, so that the value lands in the private
// variable.
void privateValue(std::string_view name, Value v) {
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}

// Builds the bound name of an element, counted from 1: "flt_val" and 3 give "flt_val[3]".
std::string element(std::string_view array, size_t n) { return std::string(array) + "[" + std::to_string(n) + "]"; }
// Writes one element of a filter line array, when the array has it.
void putElement(std::string_view array, size_t n, const Value& v) { ui::setBoundValue(element(array, n), v); }

// Between counts as a list here because its one text holds two values, so it needs the wide free
// mask and cannot use a number box. Code that must tell the two apart, such as the date masks in
// build, asks model::isListOperator instead.
bool isListOpr(std::string_view opr) { return model::isListOperator(opr) || opr == "Between"; }
// Tests the start of the aggregate, so any aggregate beginning with "Count" in this spelling
// qualifies, not just the bare word.
bool countLine(const model::FilterLine& l) { return beginsWith(trimmed(l.aggregate), "Count"); }

bool askText(const Value& v) {
  if (!v.isText()) return false;
  const std::string t = trimmed(v.asString());
  // Leaving here on an empty text matters: a named text that is not set reads as empty too and
  // would otherwise match below.
  if (t.empty()) return false;
  for (const char* word : {"lb_asktxt", "lb_askigtxt", "lb_rasktxt", "lb_raskigtxt"})
    if (t == trimmed(text(word))) return true;
  return t == "(ask at runtime)" || t == "(ask [optional])";
}

// An answer counts as none when it is empty text, an ask text or an empty date; 0 and false are answers.
bool noAnswer(const Value& v) {
  if (v.isUndefined()) return true;
  if (v.isText()) return trimmed(v.asString()).empty() || askText(v);
  if (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime) return flt_valempty(v);
  return false;
}

// Type letters whose box holds a number when the line takes a single value; build derives
// numberBox from this.
bool numericType(char t) { return t == 'N' || t == 'F' || t == 'I' || t == 'Y' || t == 'B'; }

// A number box's text without a digit: only blanks, "$", the thousands separator and the decimal mark
// (what a cleared box, or one whose picture left its marks, shows).
bool blankNumber(std::string_view shown) {
  const rt::Settings& s = rt::current().sets();
  // With "," as the separator, "$ , ." is blank, while "0" and "-" are not. An empty text is blank
  // as well.
  for (char c : shown)
    if (c != ' ' && c != '$' && s.separator.find(c) == std::string::npos && s.point.find(c) == std::string::npos &&
        c != '.')
      return false;
  return true;
}

// The type letter of the current data item.
char itemType() {
  const std::string t = upper(shell::dataItemText("rdi_fldtyp"));
  // An item without a type letter is treated as character. upper also trims, so a leading blank is
  // not taken for the letter.
  return t.empty() ? 'C' : t[0];
}

// A picture beginning "&" names the value that holds it.
std::string resolvedPicture(std::string picture) {
  // Resolves one level: "&mypict" gives the trimmed text held by mypict, and a "&" at the start of
  // that text is not followed further.
  picture = trimmed(picture);
  if (beginsWith(picture, "&")) return trimmed(text(trimmed(picture.substr(1))));
  return picture;
}

std::string todayText(char type) {
  rt::Runtime& run = rt::current();
  // A run without a clock uses moment 0, which still gives a text in the date format for GetMask
  // to take its separator from.
  const int64_t now = run.clock().now ? run.clock().now() : 0;
  const Value v = type == 'T' ? Value::dateTime(now) : Value::date(rt::julianOf(now));
  return shell::vxtochar(v).asString();
}

rt::Font interfaceFont() {
  rt::Font f;
  const std::string face = trimmed(text("vx_FontName"));
  if (!face.empty()) f.face = face;
  return f;
}

// Shows a message of the prompt, adding its row first.
void message(const char* key, const char* shipped, const std::string& values = {}) {
  shell::msgsvcverify(key, "OK", shipped);
  shell::msgsvc(Value::text(key), Value::text(values));
}

// The text a message of `key` shows with `values`, for the command row's error.
std::string messageShownText(const char* key, const char* shipped, const std::string& values) {
  std::string t = shell::messageText(key);
  if (t.empty()) t = shipped;
  // Fills the first %C1% with the whole of values, which suits messages that carry a single value.
  if (const size_t at = t.find("%C1%"); at != std::string::npos) t.replace(at, 4, values);
  return t;
}

// The text of the last message a person would have seen, for the command row's error: what a scripted
// host recorded, else `fallback`.
std::string lastMessage(std::string fallback) {
  rt::Runtime& run = rt::current();
  // With no host, another kind of host, or nothing recorded, the fallback is returned.
  if (run.hasHost())
    if (auto* scripted = dynamic_cast<rt::ScriptedHost*>(&run.host())) {
      const auto shown = scripted->texts(rt::Shown::Kind::Message);
      if (!shown.empty()) return shown.back();
    }
  return fallback;
}

// The run has ended for `reason`: the command row says why.
void failRun(const std::string& reason) {
  // The button setting is what stops the run; the batch table gets the reason as well when it is
  // open.
  shell::setSetting("fl_btnok", Value::text("Cancel"), false);
  if (rt::session().find("VX_Batch")) shell::UpdBatch("error", Value::memo(reason));
}

// While the prompt runs, the window ASKFILTERS is open for the routines that ask after it.
class AskWindow {
 public:
  AskWindow() {
    shell::WindowPlace p;
    p.name = "ASKFILTERS";
    p.row = 200;  // off the screen
    p.col = 0;
    p.rows = 1;
    p.cols = 1;
    rt::current().get<shell::OpenWindows>().open(p);
  }
  // Closing in the destructor also covers the early return in vxaskrun when build fails.
  ~AskWindow() { rt::current().get<shell::OpenWindows>().close("ASKFILTERS"); }
};

// The six preference pairs, by type letter: whether the line's own is set.
bool preferencePair(char type, bool count) {
  auto set = [](const char* ctl, const char* adr) { return !trimmed(text(ctl)).empty() && !trimmed(text(adr)).empty(); };
  // A count is a number whatever type of item is counted, so the number pair decides.
  if (count) type = 'N';
  switch (type) {
    case 'C': return set("pf_chrctl", "pf_chradr");
    // Needs the adder alone, because customClass answers a fixed class for this type.
    case 'L': return !trimmed(text("pf_logadr")).empty();
    case 'N': return set("pf_numctl", "pf_numadr");
    case 'F': return set("pf_floctl", "pf_floadr");
    case 'T': return set("pf_dtictl", "pf_dtiadr");
    case 'D': return set("pf_datctl", "pf_datadr");
    default: return false;
  }
}
// Tells the constructor whether a Between line may take two control objects.
bool anyPreferencePair() {
  for (char t : {'C', 'L', 'N', 'F', 'T', 'D'})
    if (preferencePair(t, false)) return true;
  return false;
}
// The class a custom control would have, or empty for the default control.
std::string customClass(char type, bool count) {
  // The item's own pair goes before the preferences, but only when both halves are filled. A count
  // line skips it, since that control is meant for the item's values and not for their number.
  if (!count && !trimmed(shell::dataItemText("rdi_contrl")).empty() &&
      !trimmed(shell::dataItemText("rdi_ctladr")).empty())
    return trimmed(shell::dataItemText("rdi_contrl"));
  if (!preferencePair(type, count)) return {};
  if (count) type = 'N';
  switch (type) {
    case 'C': return trimmed(text("pf_chrctl"));
    case 'L': return "aarLogical";  // a local choice: pf_logctl is left as the preference set has it
    case 'N': return trimmed(text("pf_numctl"));
    case 'F': return trimmed(text("pf_floctl"));
    case 'T': return trimmed(text("pf_dtictl"));
    // Only 'D' gets this far, because preferencePair has already turned away letters without a
    // case.
    default: return trimmed(text("pf_datctl"));
  }
}

// The adder of a custom control, and whether the pair is the item's own (which brings its custom lines).
std::string adderClass(char type, bool count, bool& own) {
  // Has to choose between item and preferences exactly as customClass does, or a class would be
  // paired with another control's adder.
  own = !count && !trimmed(shell::dataItemText("rdi_contrl")).empty() &&
        !trimmed(shell::dataItemText("rdi_ctladr")).empty();
  if (own) return trimmed(shell::dataItemText("rdi_ctladr"));
  if (!preferencePair(type, count)) return {};
  switch (count ? 'N' : type) {
    case 'C': return trimmed(text("pf_chradr"));
    case 'L': return trimmed(text("pf_logadr"));
    case 'N': return trimmed(text("pf_numadr"));
    case 'F': return trimmed(text("pf_floadr"));
    case 'T': return trimmed(text("pf_dtiadr"));
    default: return trimmed(text("pf_datadr"));
  }
}

// The lines of a memo, trimmed, without the empty ones.
std::vector<std::string> memoLines(const std::string& memo) {
  std::vector<std::string> out;
  size_t from = 0;
  // The bound includes the size itself, so a memo ending in a line break makes one last empty
  // pass. "a\r\n\r\n b " gives "a" and "b": the "\n" after each "\r" yields an empty line, which
  // is dropped.
  while (from <= memo.size()) {
    const size_t end = memo.find_first_of("\r\n", from);
    const std::string line = trimmed(memo.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (!line.empty()) out.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return out;
}

// The number read from a text: every character other than digits, "-" and "." dropped.
Value numberFromText(const std::string& s) {
  std::string digits;
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') digits += c;
  // std::stod reads the longest number at the start, so "12-3" gives 12. A lone "-" or a number
  // out of range throws; the person is told and the value becomes 0.
  try {
    return Value::number(digits.empty() ? 0 : std::stod(digits));
  } catch (const std::exception& e) {
    shell::msgsvcverify("Filter value is no number", "OK", "%C1%");
    shell::msgsvc(Value::text("Filter value is no number"), Value::text(e.what()));
    return Value::number(0);
  }
}

}  // namespace

// Builds the input mask of a date or date-time from the date format in force, so that typed text
// lines up with what vxtochar shows. Month first with "/" gives "99/99/9999"; type 'T' on a
// 12-hour clock adds " 99:99:99 !!", where "!!" takes AM or PM.
std::string GetMask(char type) {
  const std::string today = todayText(type == 'T' ? 'T' : 'D');
  const rt::DateFormat f = rt::current().sets().date;
  const bool ymd = f == rt::DateFormat::Ansi || f == rt::DateFormat::Japan || f == rt::DateFormat::Taiwan ||
                   f == rt::DateFormat::Ymd;
  std::string mask;
  if (ymd) {
    // The separator is read from today's text just after the four-digit year; in the other formats
    // it follows the first two digits. A text too short to hold one falls back to "/".
    const std::string sep = today.size() > 4 ? today.substr(4, 1) : "/";
    mask = "9999" + sep + "99" + sep + "99";
  } else {
    const std::string sep = today.size() > 2 ? today.substr(2, 1) : "/";
    mask = "99" + sep + "99" + sep + "9999";
  }
  if (type == 'T') mask += rt::current().sets().hours == 12 ? " 99:99:99 !!" : " 99:99:99";
  return mask;
}

// Tests without showing anything, so that unattended can turn a refusal into the run's error text;
// subtitleChecked is the form that also tells the person.
bool subtitleAllowed(std::string_view subtitle) {
  return subtitle.find('[') == std::string_view::npos && subtitle.find(']') == std::string_view::npos;
}

bool subtitleChecked(std::string_view subtitle) {
  if (subtitleAllowed(subtitle)) return true;
  message(kBracketsKey, kBracketsText);
  return false;
}

AskPrompt::AskPrompt() {
  textFont = interfaceFont();
  entryFont = textFont;
  const model::FilterSettings settings = model::filterSettings();
  const size_t count = model::filterCount();
  std::vector<double> objs;
  bool hasOr = false;
  for (size_t n = 1; n <= count; ++n) {
    model::FilterLine l = model::filterLine(n);
    // A request edited as a whole at run time collects no lines here, because the loop ends on its
    // first pass.
    if (settings.advancedRuntime) break;
    // Stands before the asked test, so an Or on a line that is not asked counts too.
    if (model::isOrOperator(l.opr)) hasOr = true;
    if (l.dynamic.value_or(false)) {
      // A dynamic line is taken off the asked lines for good, in the array as well as here.
      putElement("flt_ask", n, Value::logical(false));
      continue;
    }
    if (!l.asked || trimmed(l.opr) == "Ignore") continue;
    asked_.push_back(n);
    objs.push_back(static_cast<double>(n));
    // Besides testing that the item exists, this makes it the current item for the rdi_ texts read
    // below.
    if (!query::find_rpt_ditem(trimmed(l.key))) {
      itemsFound = false;
      failure = "Can't find Data Item  " + trimmed(l.key) + "  in";
      break;
    }
    const bool count = countLine(l);
    const bool ownPair = !count && !trimmed(shell::dataItemText("rdi_contrl")).empty() &&
                         !trimmed(shell::dataItemText("rdi_ctladr")).empty();
    // A Between line with a custom control takes two objects, so its number is entered twice.
    if (trimmed(l.opr) == "Between" && (ownPair || anyPreferencePair())) objs.push_back(static_cast<double>(n));
    // The value kind: a line with a value is no empty test; an empty test of Blank or Empty compares.
    if (trimmed(l.valueKind) == "Empty" && !trimmed(l.value).empty()) putElement("flt_vop", n, Value::text(""));
    else if (trimmed(l.valueKind) == "Empty" && (trimmed(l.opr) == "Blank" || trimmed(l.opr) == "Empty"))
      putElement("flt_opr", n, Value::text("Like"));
  }
  privateValue("ask_has_or", Value::logical(hasOr));
  // The array has at least one element even when nothing is asked, so ask_cnt and not the array's
  // size tells how many entries count.
  rt::Array& no = names().dimension("ask_no", std::max<size_t>(1, asked_.size()));
  for (size_t i = 0; i < asked_.size(); ++i) no.at(i + 1) = Value::number(static_cast<double>(asked_[i]));
  privateValue("ask_cnt", Value::number(static_cast<double>(asked_.size())));
  rt::Array& o = names().dimension("ask_objs", std::max<size_t>(1, objs.size()));
  for (size_t i = 0; i < objs.size(); ++i) o.at(i + 1) = Value::number(objs[i]);
  privateValue("lnobjcnt", Value::number(static_cast<double>(objs.size())));

  // The subtitle box.
  const std::string opt = upper(text("run_opt"));
  const bool report = upper(text("out_type")) == "REPORT";
  const bool askHeading = flag("out_askhdr") || flag("pg_aarhdr");
  std::string action;
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && !batch->eof())
    action = upper(batch->get("action").isText() ? batch->get("action").asString() : std::string());
  // A subtitle box is for reports that ask for one, not for counts or SQL. It is also left out
  // when a batch row with action RUN or PREVIEW has no asked lines, an empty subtitle and
  // out_askhdr off, as the prompt would then have nothing else to show.
  heading = !beginsWith(opt, "COUNT") && !beginsWith(opt, "SQL") && report && askHeading &&
            !(asked_.empty() && trimmed(text("rpt_head")).empty() && !flag("out_askhdr") &&
              (action == "RUN" || action == "PREVIEW"));
  privateValue("ask_heading", Value::logical(heading));
  privateValue("ask_maxvlen", Value::number(30));
  timeout = static_cast<int>(shell::numberSetting("vx_timeout"));
}

// Works out the texts, rows and size of the form and puts each line's starting answer into
// flt_val. It needs a host, which measures the texts. The steps run from top to bottom because
// each one starts at the top left by the step before.
bool AskPrompt::build() {
  rt::Host& host = rt::current().host();
  rt::Font arial;
  // Kept at 1 or more, so that a host measuring 0 does not collapse the columns to nothing.
  const int avg = std::max(1, host.averageCharWidth(arial));
  const int entryAvg = std::max(1, host.averageCharWidth(entryFont));
  const int labelHeight = std::max(1, host.lineHeight(textFont));

  // 4. The title, the description and the help text.
  const model::FilterSettings settings = model::filterSettings();
  title = "Enter filter Values for " + trimmed(text("lb_request", "Request")) + " " + trimmed(text("rq_name"));
  if (!trimmed(text("rq_desc")).empty()) title += " - " + trimmed(text("rq_desc"));
  title += " ";
  description = flag("plrerun") ? kSorry : settings.prompt;
  helpText = settings.runtimeHelp;
  shell::vxsetcls("ADD", "filtline");
  int top = 5 + 2 * labelHeight;

  // 5. The subtitle box, padded to the most that can be typed.
  if (heading) {
    std::string head = text("rpt_head");
    headingLength = 254;
    // In character mode the limit follows the report's width, between 80 and 254: widths of 132
    // and 96 give 132, widths of 60 and 0 give 80.
    if (flag("rpt_charmode"))
      headingLength = std::min(254, std::max({80, static_cast<int>(shell::numberSetting("fld_totwid")),
                                               static_cast<int>(shell::numberSetting("fld_totwd2"))}));
    const size_t len = chars::count(head);
    if (len < static_cast<size_t>(headingLength)) head += std::string(headingLength - len, ' ');
    // The padded text goes back into the setting itself, so the width below is measured on the
    // trimmed text.
    shell::setSetting("rpt_head", Value::text(head), false);
    headingLeft = 5 + host.textWidth("Subtitle", textFont) + 10;
    headingTop = top;
    // A first estimate: 20 characters at 7 pixels give 210. It helps to set the form's width, and
    // step 8 then stretches the box to fit that width.
    headingWidth = static_cast<int>(1.5 * static_cast<double>(chars::count(trimmed(head))) * entryAvg);
    top += 2 * kBoxHeight;
  }

  // 6. The value column from the longest prompt.
  std::vector<std::pair<model::FilterLine, std::string>> lines;
  size_t longest = 0;
  int widest = 0;
  // Every prompt has to be built before the first row is placed, because the longest one fixes the
  // value column. An entry is added even for a line whose item is missing, so that lines[i]
  // belongs to asked_[i].
  for (size_t n : asked_) {
    model::FilterLine l = model::filterLine(n);
    std::string prompt;
    if (query::find_rpt_ditem(trimmed(l.key))) {
      const std::string shown = trimmed(shell::Add_ag(trimmed(l.key), trimmed(l.aggregate)));
      const bool isNot = upper(l.negation) == "IS NOT";
      // Contains is a verb of its own, so it is joined without "Is"; its negation needs a fixed
      // wording for the same reason.
      if (beginsWith(upper(l.opr), "CONTAINS"))
        prompt = shown + " " + (isNot ? std::string("does not contain") : shell::vxmemloc(trimmed(l.opr)));
      else
        prompt = shown + " " + shell::vxmemloc(isNot ? "Is Not" : "Is") + " " + shell::vxmemloc(trimmed(l.opr));
    }
    longest = std::max(longest, chars::count(prompt));
    widest = std::max(widest, host.textWidth(prompt, entryFont));
    lines.emplace_back(std::move(l), std::move(prompt));
  }
  // Six characters are left after the longest prompt: 20 characters at an average of 7 pixels put
  // the column at 182.
  columnLeft = static_cast<int>(longest + 6) * avg;
  firstRow = top;
  privateValue("ask_colval", Value::number(columnLeft));
  privateValue("ask_firstrow", Value::number(firstRow));
  privateValue("dos_offset", Value::number(0));
  const std::string align = upper(text("pg_fltlalign", "Right"));

  // 7. One row per asked line.
  rows.clear();
  for (size_t i = 0; i < asked_.size(); ++i) {
    const size_t n = asked_[i];
    const model::FilterLine& l = lines[i].first;
    // Looked up again because the loop above left the last asked line's item current; without
    // this, every row would read the type and picture of that item.
    if (!query::find_rpt_ditem(trimmed(l.key))) {
      itemsFound = false;
      failure = "Can't find Data Item  " + trimmed(l.key) + "  in";
      break;
    }
    AskRow r;
    r.line = n;
    r.place = i + 1;
    r.opr = trimmed(l.opr);
    r.required = l.required;
    r.countLine = countLine(l);
    r.type = r.countLine ? 'N' : itemType();
    // A count has its own picture, since the item's picture describes the item's values.
    const std::string picture = r.countLine ? text("pg_cntinpict", "999999") : shell::dataItemText("rdi_inpict");
    r.top = top;
    privateValue("ask_rowstr", Value::text(std::to_string(top)));
    r.binding = element("flt_val", n);
    Value v = ui::boundValue(r.binding);
    if (v.isUndefined()) v = Value::text("");

    // Value width, mask and starting value.
    const bool list = isListOpr(r.opr) || r.type == 'M';
    // The box stays 30 characters wide, but its mask takes up to 245, so a long list can still be
    // typed. A leading "@!" of the item's picture is kept, so capitals are still forced.
    if (list) {
      r.valueWidth = 30;
      if (r.type == 'C' || r.type == 'M')
        r.inputMask = (beginsWith(trimmed(picture), "@!") ? std::string("@! ") : std::string()) + std::string(245, 'X');
      if (askText(v)) v = Value::text(" ");
    } else {
      r.valueWidth = r.type == 'L' && !r.required ? 6 : 30;
      r.inputMask = resolvedPicture(picture);
      // An ask text only marks the line as asked and must not show up as an answer, so a starting
      // value replaces it: 0 for a count, "Yes" for a logical, otherwise what qry_tokeytype makes
      // of an empty text.
      if (askText(v) || (r.countLine && v.isText() && trimmed(v.asString()).empty()))
        v = r.countLine ? Value::number(0) : r.type == 'L' ? Value::text("Yes") : query::qry_tokeytype(Value::text(""));
    }
    if (beginsWith(r.inputMask, "@M")) v = Value::text("");

    // The prompt label.
    r.promptName = "lblPrompt" + std::to_string(n);
    r.prompt = lines[i].second;
    if (align == "RIGHT") {
      r.promptLeft = 5;
      // With the column at 182 the label is 167 wide and ends at 172, five pixels short of the
      // control at 177.
      r.promptWidth = std::max(0, columnLeft - 10 - 5);
      r.promptRight = true;
    } else if (align == "LEFT") {
      r.promptLeft = 5;
      r.promptWidth = host.textWidth(r.prompt, entryFont);
      r.promptRight = false;
    } else {
      r.promptLeft = 5;
      r.promptWidth = widest;
      r.promptRight = true;
    }

    // The control: a custom one is placed by its adder when the window is built; the default control
    // stands in when the adder cannot place it.
    const std::string custom = customClass(r.type, r.countLine);
    // aarLogical needs no adder, because the default control chosen below already has that class.
    if (!custom.empty() && custom != "aarLogical") {
      bool own = false;
      r.adderClass = adderClass(r.type, r.countLine, own);
      r.customClass = custom;
      r.itemName = trimmed(l.key);
      // Custom lines belong to the item's own control and are not applied to one taken from the
      // preferences.
      if (own) r.customLines = memoLines(shell::dataItemText("rdi_cprops"));
    }
    r.controlName = "txtField" + std::to_string(n);
    r.controlClass = r.type == 'L' && !r.countLine ? "aarLogical" : "aartextbox";
    // A list keeps a plain text box, since several values in one text cannot be read as one
    // number.
    r.numberBox = numericType(r.type) && !list;
    const int valuePixels = r.valueWidth * entryAvg;
    // At 7 pixels a character, 30 characters are 210 pixels, and 1.65 times that plus 2 gives 348.
    r.width = std::max(valuePixels + 2, static_cast<int>(std::floor(1.65 * valuePixels)) + 2);
    r.left = columnLeft - 5;
    r.adderWidth = r.opr == "Between" ? std::min(18 * entryAvg + 2, width) : r.width;
    if (!trimmed(shell::dataItemText("rdi_inform")).empty()) r.format = trimmed(shell::dataItemText("rdi_inform"));
    if (r.controlClass == "aarLogical") {
      r.choices = {"Yes", "No"};
      if (!r.required) r.choices.push_back("Ignore");
      r.inputMask.clear();
      // Whatever is not one of the choices becomes "Yes", except a logical false, which becomes
      // "No". On a required line a stored "Ignore" therefore turns into "Yes", as that choice is
      // not offered there.
      if (!v.isText() || std::find(r.choices.begin(), r.choices.end(), trimmed(v.asString())) == r.choices.end())
        v = Value::text(v.type() == rt::Type::Logical && !v.asLogical() ? "No" : "Yes");
      else
        v = Value::text(trimmed(v.asString()));
    } else if ((r.type == 'N' || r.type == 'F') && v.isText() && !trimmed(v.asString()).empty() && !list) {
      v = numberFromText(v.asString());
    } else if (r.type == 'D' || r.type == 'T') {
      const std::string mask = GetMask(r.type), today = todayText(r.type);
      std::string start;
      // The list test comes first because a list has no fixed length and so can have no mask.
      // Between holds exactly two dates, so its mask is the single one doubled, as in
      // "99/99/9999,99/99/9999".
      if (model::isListOperator(r.opr)) {
        start = today + "," + today + ", ...";
        r.inputMask.clear();
      } else if (r.opr == "Between") {
        r.inputMask = mask + "," + mask;
        start = today + "," + today;
      } else {
        r.format = "D";
        r.inputMask = mask;
        start = today;
      }
      const std::string shown = v.isText() ? v.asString() : shell::vxtochar(v).asString();
      // An empty date shows as blanks between its separators and is replaced by today's pattern; a
      // date that is already there stays as it is.
      if (trimmed(shown).empty() || beginsWith(shown, "  /  /")) v = Value::text(start);
    }
    // Stored at once, so that a row left untouched is later read back with the value it shows.
    setAnswer(r, v);

    // The required mark.
    if (r.required) {
      r.markName = r.promptName + "rqd";
      r.mark = text("pg_aarrqd", "(Required)");
    }
    rows.push_back(std::move(r));
    top += kRowStep;
  }

  // 8. The size of the form.
  height = top + 80;
  // The form is at least 411 wide and grows to the furthest right edge plus 10. A row at 177 that
  // is 348 wide ends at 525 and asks for 535; a required mark adds its own width and 5 more.
  width = 411;
  if (heading) width = std::max(width, headingLeft + headingWidth + 10);
  for (const AskRow& r : rows) {
    int right = r.left + r.width;
    if (!r.mark.empty()) right += 5 + host.textWidth(r.mark, textFont);
    width = std::max(width, right + 10);
  }
  if (heading) headingWidth = width - 10 - headingLeft;
  privateValue("poFormAskFilters", Value::text("frmAskFilter"));
  return itemsFound;
}

// Text passes unchanged; other values are formatted with the count picture or the item's. For the
// latter the row's item must be current, so callers look it up first.
Value AskPrompt::writtenText(const AskRow& row, const Value& answer) {
  if (answer.isText()) return answer;
  if (row.countLine) {
    const std::string picture = trimmed(text("pg_cntinpict", "999999"));
    return shell::vxtochar(answer, "PICT", picture.empty() ? "999999" : picture);
  }
  return shell::vxtochar(answer, "PICT", trimmed(shell::dataItemText("rdi_inpict")));
}

Value AskPrompt::answer(const AskRow& row) const { return ui::boundValue(row.binding); }
void AskPrompt::setAnswer(const AskRow& row, const Value& value) { ui::setBoundValue(row.binding, value); }

// Works in two passes: the first turns all the answers into text in the lines, the second checks
// them one by one. It stops at the first refusal, by which time the lines before it have already
// been rewritten.
bool AskPrompt::ask_readvalid() {
  // 1. The subtitle.
  if (!subtitleAllowed(text("rpt_head"))) {
    message(kBracketsKey, kBracketsText);
    return false;
  }
  // 2. Every value control, in tab order.
  shell::setSetting("fl_btnok", Value::text("OK"), false);
  shell::setSetting("fl_opr", Value::text(""), false);
  // The answers as typed; the lines hold them as the text the filter builder reads, since the value
  // rules rewrite the lines through their text view.
  std::vector<Value> typed;
  for (const AskRow& r : rows) {
    Value a = answer(r);
    if (a.isUndefined()) a = Value::text("");
    // A number box answers with the text it shows: a number of the box's own type would take a cleared
    // box, or a text that is no number, for 0.
    if (r.numberBox && r.shownText) a = Value::text(*r.shownText);
    typed.push_back(a);
    if (!a.isText() && query::find_rpt_ditem(trimmed(model::filterLine(r.line).key)))
      putElement("flt_val", r.line, writtenText(r, a));
  }
  for (size_t k = 0; k < rows.size(); ++k) {
    const AskRow& r = rows[k];
    const model::FilterLine l = model::filterLine(r.line);
    // The first pass may have left another row's item current, so each row looks its own up again.
    if (!query::find_rpt_ditem(trimmed(l.key))) return false;
    Value a = typed[k];
    if (r.numberBox && a.isText() && !askText(a)) {
      // A cleared number box counts as no answer rather than 0, so that the required test below
      // can catch it.
      if (blankNumber(a.asString())) {
        a = Value::text("");
      } else {
        try {
          const std::string literal = query::numberLiteral(a.asString());
          const size_t point = literal.find('.');
          // The decimals are counted from the literal so that they survive the conversion: "12.50"
          // keeps two, "12" has none.
          a = Value::number(std::strtod(literal.c_str(), nullptr), -1,
                            point == std::string::npos ? 0 : static_cast<int>(literal.size() - point - 1));
        } catch (const query::LiteralRefused& refused) {
          const std::string why =
              messageShownText(refused.key().c_str(), refused.text().c_str(), refused.value());
          message(kRefusedKey, kRefusedText, std::to_string(r.place) + "~" + why);
          return false;
        }
      }
    }
    // The word is a choice only in a logical control; typed into a text box it is an ordinary
    // value.
    const bool ignoreChoice = r.controlClass == "aarLogical" && a.isText() && trimmed(a.asString()) == "Ignore";
    // A required line needs a value; "Ignore" is no answer to it.
    if (r.required && (noAnswer(a) || ignoreChoice)) {
      message(kRequiredKey, kRequiredText, std::to_string(r.place));
      return false;
    }
    std::string opr = trimmed(l.opr);
    if (ignoreChoice) opr = "Ignore";
    if (!r.ignoreName.empty() && r.ignoreTicked) {
      a = Value::text("");
      opr = "Ignore";
    }
    // Operator and value have to be in the line before vxfltval runs, because the check passes the
    // line's number and not the answer.
    putElement("flt_opr", r.line, Value::text(opr));
    shell::setSetting("pcvalue", a, false);
    putElement("flt_val", r.line, a.isText() ? a : writtenText(r, a));
    // The value rules.
    FilterValueCheck check;
    check.mode = "READ_ASK";
    check.line = r.line;
    check.row = firstRow + static_cast<double>(r.place - 1) * 1.5;
    check.col = columnLeft;
    check.window.font = entryFont;
    if (!vxfltval(check)) return false;
    const std::string decision = trimmed(text("fl_opr"));
    // Read again because the value rules may have rewritten the element.
    const Value now = ui::boundValue(element("flt_val", r.line));
    const bool empty = noAnswer(now) && !(now.isText() && askText(now));
    // A decision of "Blank" is taken over only when the value really is empty. An ask text does
    // not count as empty here, so it keeps its operator; any other decision replaces the operator.
    if (!decision.empty() && !(decision == "Blank" && !empty)) putElement("flt_opr", r.line, Value::text(decision));
  }
  return true;
}

bool AskPrompt::ok() {
  // When the answers are refused, closed_ stays false and the prompt goes on.
  if (!ask_readvalid()) return false;
  shell::setSetting("fl_btnok", Value::text("OK"), false);
  closed_ = true;
  return true;
}

void AskPrompt::cancel() {
  // Changes only the button setting; whatever has been written to the lines stays there.
  shell::setSetting("fl_btnok", Value::text("Cancel"), false);
  closed_ = true;
}

// Does the work of ask_readvalid without a form, taking the values from the lines. On refusal it
// leaves the reason in failure, which vxaskrun passes on to failRun.
bool AskPrompt::unattended() {
  if (!subtitleAllowed(text("rpt_head"))) {
    failure = messageShownText(kBracketsKey, kBracketsText, "");
    return false;
  }
  shell::setSetting("fl_opr", Value::text(""), false);
  for (size_t i = 0; i < asked_.size(); ++i) {
    const size_t n = asked_[i];
    const model::FilterLine l = model::filterLine(n);
    if (!query::find_rpt_ditem(trimmed(l.key))) {
      failure = "Can't find Data Item  " + trimmed(l.key) + "  in";
      return false;
    }
    const Value v = ui::boundValue(element("flt_val", n));
    const bool ignoreChoice = v.isText() && trimmed(v.asString()) == "Ignore";
    if (noAnswer(v) || ignoreChoice) {
      if (l.required) {
        message(kRequiredKey, kRequiredText, std::to_string(i + 1));
        failure = messageShownText(kRequiredKey, kRequiredText, std::to_string(i + 1));
        return false;
      }
      // An optional line without an answer is switched off and emptied, so that an ask text does
      // not reach the filter as a value.
      putElement("flt_opr", n, Value::text("Ignore"));
      putElement("flt_val", n, Value::text(""));
      continue;
    }
    FilterValueCheck check;
    check.mode = "READ_ASK";
    check.line = n;
    check.unattended = true;
    if (!vxfltval(check)) {
      failure = lastMessage("Invalid Filter value for asked filter line " + std::to_string(i + 1) + ".");
      return false;
    }
    const std::string decision = trimmed(text("fl_opr"));
    // "Blank" is passed over because lines without an answer have already been dealt with above.
    if (!decision.empty() && decision != "Blank") putElement("flt_opr", n, Value::text(decision));
  }
  return true;
}

size_t askObjectPlace(size_t line) {
  const rt::Variable* objs = rt::current().names().find("ask_objs");
  if (!objs || !objs->isArray()) return 0;
  for (size_t i = 1; i <= objs->array->size(); ++i)
    if (objs->array->at(i).isNumeric() && objs->array->at(i).asNumber() == static_cast<double>(line)) return i;
  return 0;
}

// Returns true when the run may go on. The same outcome is left in fl_btnok for callers that do
// not see the result.
bool vxaskrun() {
  rt::Names& ns = names();
  // Declared before the frame is pushed, so that it outlives this call and the caller can read the
  // outcome. The prompt's own private variables belong to the frame.
  if (!ns.exists("fl_btnok")) ns.declarePrivate("fl_btnok");
  shell::setSetting("fl_btnok", Value::text("OK"), false);
  auto frame = ns.pushFrame();
  rt::Runtime& run = rt::current();
  const bool person = run.hasHost() && run.host().keysCanArrive();
  // A request whose whole filter is edited at run time opens the classic filter list in run-time mode;
  // its OK lets the run go on, its Cancel cancels it.
  if (person && model::filterSettings().advancedRuntime) {
    if (const rt::FunctionInfo* list = rt::functions().find("VXREQFLT")) {
      std::vector<rt::CallArg> args(1);
      args[0].value = Value::logical(true);
      const Value edited = list->fn(args);
      // Anything but a logical true from the filter list cancels the run.
      const bool goOn = edited.type() == rt::Type::Logical && edited.asLogical();
      shell::setSetting("fl_btnok", Value::text(goOn ? "OK" : "Cancel"), false);
      return goOn;
    }
  }
  auto prompt = std::make_shared<AskPrompt>();
  // A missing data item ends the run, so that it is not asked again.
  if (!prompt->itemsFound) {
    failRun(prompt->failure);
    return false;
  }
  // With nothing to ask, the run goes on with fl_btnok still at "OK".
  if (!prompt->needed()) return true;
  std::shared_ptr<shell::ShellForm> form;
  if (person) {
    // Lives to the end of this block, so the window stays open while the form is built and while
    // it is shown.
    AskWindow window;
    if (!prompt->build()) {
      failRun(prompt->failure);
      return false;
    }
    form = shell::makeForm("frmAskFilter", "", prompt);
    // If no form could be made, control drops to the unattended path below.
    if (form) {
      form->showModal();
      // A form left without OK or Cancel counts as cancelled.
      if (!prompt->closed()) prompt->cancel();
      return prompt->itemsFound && upper(text("fl_btnok")) == "OK";
    }
  }
  // Nobody can answer: every asked line runs with the value it has.
  if (!prompt->unattended()) {
    failRun(prompt->failure);
    return false;
  }
  return true;
}

// Decides whether the value box of a line may be entered, by the item's When rule. f2Armed, when
// given, tells whether the expression editor is on offer for it.
bool ask_val_when(double row, double column, size_t line, bool* f2Armed) {
  if (f2Armed) *f2Armed = false;
  if (line == 0) line = 1;
  const model::FilterLine l = model::filterLine(line);
  if (!query::find_rpt_ditem(trimmed(l.key))) return false;
  bool result = true;
  const std::string when = trimmed(shell::dataItemText("rdi_when"));
  // The rule speaks of the item's own values, so a count line is not held to it.
  if (!when.empty() && !countLine(l)) {
    ValueBoxWindow window;
    window.titleBar = true;
    window.font = interfaceFont();
    try {
      const Value v = rt::evaluatePure(vxflttkn(when, row, column, window, element("flt_val", line)));
      // A rule that gives something other than a logical lets the person in, while one that fails
      // to evaluate keeps them out.
      result = v.type() == rt::Type::Logical ? v.asLogical() : true;
    } catch (const rt::Error& e) {
      message("Filter When rule refused", "%C1%", e.what());
      result = false;
    }
  }
  if (result && f2Armed) *f2Armed = trimmed(text("vx_seclvl")) == "*" || flag("pf_expbldr");
  return result;
}

void ask_edit_exp(const std::string& binding) {
  // Only elements of the filter values can be edited; "flt_val[3]" passes whatever its case.
  if (!beginsWith(chars::upper(trimmed(binding)), "FLT_VAL")) {
    message(kNoEditorKey, kNoEditorText);
    return;
  }
  const rt::FunctionInfo* editor = rt::functions().find("VXEDTEXP");
  if (!editor) {
    query::notAvailable("The expression editor");
    return;
  }
  // The editor edits a plain named value; the line's element follows it.
  auto frame = names().pushFrame();
  Value current = ui::boundValue(binding);
  // The editor works on text, so a number or date is converted first.
  privateValue("ask_expvalue", current.isText() ? current : shell::vxtochar(current));
  std::vector<rt::CallArg> args(2);
  args[0].value = Value::text("ask_expvalue");
  args[1].value = Value::text("Filter Value");
  const Value ok = editor->fn(args);
  // Written back only when the editor returns true, so leaving it without accepting keeps the old
  // value.
  if (ok.type() == rt::Type::Logical && ok.asLogical()) ui::setBoundValue(binding, names().value("ask_expvalue"));
}

namespace {
// The engine reaches the prompt through its run services.
const bool registered = [] {
  // Runs while the program starts up, so the engine finds the routine without calling this code by
  // name. The result is dropped here, which leaves fl_btnok to carry the outcome.
  query::runServices().vxaskrun = [] { vxaskrun(); };
  return true;
}();
}  // namespace

}  // namespace editor
