/*
 * Lets the user build a label by putting data items and texts on its lines, and draws the sheet
 * that results. The entries are records of the VX_LblSel work area; the texts in lbl_aline are
 * derived from them, so an operation changes the records first, then rebuilds the lines concerned
 * and then redraws. Positions and choices live in shared settings, which show_it reads and brings
 * into range. The exits store their outcome in lbl_ok or as a verb and set closed_, after which
 * the operations do nothing. The wizard's Preview and Finish write the entries back to the request
 * themselves before they run the dispatcher.
 */
#include "editor/windows/labelfields.h"

#include <algorithm>
#include <cmath>

#include "editor/dataitems.h"
#include "editor/edtbutton.h"
#include "editor/edtsummary.h"
#include "editor/labellines.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/textdialogs.h"
#include "editor/vxlblpck.h"
#include "editor/vxojfunc.h"
#include "editor/windows/mockup.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "platform/adminprogram.h"
#include "reqmgr/menubtn.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dialogs.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/prompts.h"
#include "shell/shellprocs.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

constexpr size_t kPreviewSamples = 8;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
// A text entry's key starts with a double quote, as add_one builds it; a data item's key is its
// bare name.
bool isText(std::string_view key) { return trimmed(key).starts_with('"'); }

rt::Names& names() { return rt::current().names(); }
// Fractions are cut off, not rounded.
int number(const char* name, double fallback = 0) { return static_cast<int>(shell::numberSetting(name, fallback)); }
void setNumber(const char* name, double n) { shell::setSetting(name, Value::number(n), false); }
void setFlag(const char* name, bool on) { shell::setSetting(name, Value::logical(on), false); }
void setText(const char* name, std::string s) { shell::setSetting(name, Value::text(std::move(s)), false); }

// Accepts the number 1 or a logical true; null and anything else count as no.
bool isYes(const Value& answer) {
  if (answer.isNumeric() && !answer.isNull()) return answer.asNumber() == 1;
  return answer.type() == rt::Type::Logical && !answer.isNull() && answer.asLogical();
}

// An area that is found but not in use is reported as null, so callers need only the one test.
rt::WorkArea* area(const char* alias) {
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used() ? a : nullptr;
}

// A value array of the window, as texts.
std::vector<std::string> texts(const char* name) {
  // A missing setting or a plain value gives an empty list, which callers treat as no lines.
  std::vector<std::string> out;
  const rt::Variable* v = names().find(name);
  if (!v || !v->isArray()) return out;
  for (const Value& e : v->array->items()) out.push_back(textOf(e));
  return out;
}
void setElement(const char* name, int i, Value v) {
  rt::Array& a = names().array(name);
  // Indexes count from 1; one outside the array is ignored and the value dropped.
  if (i >= 1 && static_cast<size_t>(i) <= a.size()) a.at(static_cast<size_t>(i)) = std::move(v);
}
// Resizes a one-dimensional array, new elements taking `fill`.
void resize(const char* name, size_t size, const Value& fill) {
  std::vector<Value> items;
  const rt::Variable* v = names().find(name);
  if (v && v->isArray()) items = v->array->items();
  // At least one element is kept, even for size 0; elements beyond the new size are lost.
  items.resize(std::max<size_t>(size, 1), fill);
  if (!names().exists(name)) names().declarePrivate(name);
  RequestValues().setArray(name, items);
}

// The rows of the available list in its order, the list left on its first row.
struct Available {
  uint32_t recno;
  std::string name, prefix, field, alias;
  double width;
};
// Copies the rows out, so callers can index them freely while the work area moves.
std::vector<Available> availableItems() {
  std::vector<Available> out;
  rt::WorkArea* avl = area("VX_LblAvl");
  if (!avl) return out;
  for (avl->goTop(); !avl->eof(); avl->skip()) {
    // Deleted rows are left out, so a position in the result need not equal the record number.
    if (avl->deleted()) continue;
    Available a{avl->recno(),
                trimmed(textOf(avl->get("rdi_name"))),
                trimmed(textOf(avl->get("rdi_srtprf"))),
                trimmed(textOf(avl->get("rdi_fldnam"))),
                trimmed(textOf(avl->get("rdi_alias1"))),
                avl->get("rdi_rptwid").isNumeric() && !avl->get("rdi_rptwid").isNull() ? avl->get("rdi_rptwid").asNumber()
                                                                                      : 0};
    out.push_back(std::move(a));
  }
  avl->goTop();
  return out;
}

// Puts the width right-aligned in three places after the name: 7 becomes "  7", and a width of
// zero or less is left blank.
std::string availableRow(const Available& a) {
  std::string width = "   ";
  if (a.width > 0) {
    width = std::to_string(static_cast<long long>(std::llround(a.width)));
    // Only the last three digits fit, so 1234 shows as "234".
    if (width.size() > 3) width = width.substr(width.size() - 3);
    width = std::string(3 - width.size(), ' ') + width;
  }
  return a.name + " " + width;
}

// The entries on a line.
std::vector<LabelEntry> entriesOn(int line) {
  std::vector<LabelEntry> out;
  for (LabelEntry& e : labelEntries())
    if (e.line == line) out.push_back(std::move(e));
  return out;
}

// Moves an entry to another line, as the last of that line when `last`: it is added again, so that it
// comes after the entries already there.
void moveEntry(const LabelEntry& e, int line, bool last) {
  rt::WorkArea* sel = area("VX_LblSel");
  if (!sel) return;
  // Remembers the current record so it can be restored; 0 stands for end of file, where there is
  // none to return to.
  const uint32_t at = sel->eof() ? 0 : sel->recno();
  sel->goTo(e.recno);
  if (!last) {
    // Only the line number changes, so the record stays where it was among the entries.
    sel->replace("sel_line", Value::number(line));
  } else {
    // Read before the deletion and the append, because the append makes another record current.
    const Value key = sel->get("sel_key"), prefix = sel->get("sel_srtprf"), name = sel->get("sel_name");
    sel->deleteRecord();
    sel->appendBlank();
    sel->replace({{0, key}, {1, prefix}, {2, Value::number(line)}, {3, name}});
  }
  // The record number is checked against the table's size before going back to it.
  if (at && at <= sel->table().recordCount()) sel->goTo(at);
}

void addEntry(const std::string& key, const std::string& prefix, int line, const std::string& field) {
  rt::WorkArea* sel = area("VX_LblSel");
  if (!sel) return;
  // Appending puts the new entry after those the line already has.
  sel->appendBlank();
  sel->replace({{0, Value::text(key)}, {1, Value::text(prefix)}, {2, Value::number(line)}, {3, Value::text(field)}});
}

std::string fill() { return shell::textSetting("lbl_fill"); }
bool lineEmpty(int line) { return entriesOn(line).empty(); }

// The right that the preference set and the user both carry: the set's switch, unless the user
// overrides the set's privileges and lacks it.
bool applicationRight(std::string_view right) {
  const rt::Variable* lo = names().find("loVX");
  if (!lo || lo->isArray() || lo->value.type() != rt::Type::Object || lo->value.isNull()) return false;
  // A property that is missing or not logical counts as false. A missing user object therefore
  // overrides nothing, and the preference set's switch decides.
  auto flag = [](const rt::Value& object, std::string_view name) {
    rt::Value v;
    return object.type() == rt::Type::Object && !object.isNull() && object.asObject()->getProperty(name, v) &&
           v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
  };
  rt::Value preference, user;
  if (!lo->value.asObject()->getProperty("Preference", preference) || !flag(preference, right)) return false;
  lo->value.asObject()->getProperty("User", user);
  return !(flag(user, "OverridePrivileges") && !flag(user, right));
}

}  // namespace

LabelFieldsLogic::LabelFieldsLogic() {
  wizard_ = shell::flagSetting("rq_wizard");
  // Taken once when the window is made, and handed to the dictionary program later.
  firstItem_ = xtb_ditem();
}

bool LabelFieldsLogic::readOnly() const {
  // An existing lbl_readonly decides alone; otherwise the data item lock does, with a request that
  // has no name treated as new.
  if (names().exists("lbl_readonly")) return shell::flagSetting("lbl_readonly");
  const bool fresh = shell::flagSetting("ed_new") || trimmed(shell::textSetting("rq_name")).empty();
  return model::partLocked(shell::flagSetting("rq_lockfld"), shell::textSetting("rq_user"), fresh);
}

std::string LabelFieldsLogic::caption() const { return shell::textSetting("lbl_title"); }

const LabelSheet& LabelFieldsLogic::Init() {
  displaylabels(areaTop(), kLeft, kHeight, kWidth, 0, samples(), trimmed(shell::textSetting("ot_label")),
                number("fd_cnt"), number("lbl_indent"));
  return sheet_;
}

bool LabelFieldsLogic::takeRedraw() {
  // Reading the flag clears it, so one change is reported to one caller only.
  const bool r = redraw_;
  redraw_ = false;
  return r;
}

std::vector<std::string> LabelFieldsLogic::samples() const {
  std::vector<std::string> s = texts("lbl_sample");
  if (s.size() > kSampleLines) s.resize(kSampleLines);
  return s;
}

// ---- the state ----

LabelFieldsLogic::Shown LabelFieldsLogic::show_it() {
  // Not a pure query: it also writes the corrected line and list position back to the settings,
  // which is why the operations call it and ignore the result.
  Shown s;
  s.lines = texts("lbl_aline");
  // With no lines at all the upper limit is still 1, so the clamp has a valid range and the line
  // becomes 1.
  const int line = std::clamp(number("lbl_nline", 1), 1, std::max(1, static_cast<int>(s.lines.size())));
  setNumber("lbl_nline", line);
  s.line = line;
  s.editable = !readOnly() && !closed_;
  const std::string filler = fill();
  // The bounds test must come before the indexing, as the list of lines can be empty.
  s.remove = s.editable && line <= static_cast<int>(s.lines.size()) && s.lines[static_cast<size_t>(line - 1)] != filler;
  const std::vector<Available> avl = availableItems();
  for (const Available& a : avl) s.available.push_back(availableRow(a));
  int position = number("lbl_avlpos", 1);
  // An empty list has position 0; otherwise the position is brought into 1 to the number of rows.
  position = avl.empty() ? 0 : std::clamp(position, 1, static_cast<int>(avl.size()));
  setNumber("lbl_avlpos", position);
  s.availablePosition = position;
  s.select = s.editable && !avl.empty();
  s.format = shell::textSetting("lbl_fmt");
  s.sources = texts("lbl_asrc");
  s.source = number("lbl_nsrc", 1);
  s.indent = number("lbl_indent");

  // The wizard: the later steps open once a line holds an entry.
  const bool anyEntry =
      std::any_of(s.lines.begin(), s.lines.end(), [](const std::string& l) { return !l.empty() && l[0] != '.'; });
  const std::string type = trimmed(shell::textSetting("out_type"));
  // A line counts as filled here when it is not empty and does not begin with a full stop.
  s.next = s.finish = anyEntry;
  s.preview = anyEntry && (model::beginsWith(type, "Report") || model::beginsWith(type, "Label"));
  s.cancel = !shell::flagSetting("rq_wizsav");
  s.steps = {{"Step 1: Specify the Request Name", true},
             {"Step 2: Select Data Items", true},
             {"Step 3: Filter Request Results (Optional)", anyEntry},
             {"Step 4: Sort and Group Request Results (Optional)", anyEntry},
             {"Step 5: Select Output Type", anyEntry}};
  s.step = 2;
  return s;
}

void LabelFieldsLogic::setLine(int line) {
  const int lines = static_cast<int>(texts("lbl_aline").size());
  setNumber("lbl_nline", std::clamp(line, 1, std::max(1, lines)));
}
// Only the lower limit is applied here; show_it applies the upper one, since the list may have
// changed by then.
void LabelFieldsLogic::setAvailablePosition(int position) { setNumber("lbl_avlpos", std::max(1, position)); }
void LabelFieldsLogic::setSource(int source) { setNumber("lbl_nsrc", std::max(1, source)); }
void LabelFieldsLogic::setIndent(int blanks) {
  if (readOnly()) return;
  // Limits only the top; a negative indent is raised to 0 in indent().
  setNumber("lbl_indent", std::min(blanks, 99));
}

void LabelFieldsLogic::changed() { setFlag("lbl_change", true); }

void LabelFieldsLogic::rebuildLine(int line) {
  if (line >= 1 && static_cast<size_t>(line) <= texts("lbl_aline").size())
    setElement("lbl_aline", line, Value::text(fnDspline(line)));
}

bool LabelFieldsLogic::drawWhole() {
  // The zeros stand in for the drawing area; the fifth argument, 0, selects the whole sheet.
  displaylabels(0, 0, 0, 0, 0, samples(), trimmed(shell::textSetting("ot_label")), number("fd_cnt"),
                number("lbl_indent"));
  return true;
}

void LabelFieldsLogic::drawLine(int line) {
  displaylabels(0, 0, 0, 0, line, samples(), trimmed(shell::textSetting("ot_label")), number("fd_cnt"),
                number("lbl_indent"));
}

// ---- the line operations ----

bool LabelFieldsLogic::add_one(std::string_view itemArg) {
  // An empty argument adds the highlighted data item, *LBL TEXT* asks for a text, *SPACE* adds a
  // blank, and anything else is itself added as text. Every early return comes before the first
  // change to the entries or counts, so a refusal leaves the label as it was.
  if (readOnly() || closed_) return false;
  const std::string item(itemArg);
  int line = number("lbl_nline", 1);
  const int lines = number("lbl_lines", 1);
  std::string key, prefix, field;
  bool newLine = false, dataItem = false;
  size_t availableCount = 0;
  int position = number("lbl_avlpos", 1);

  if (item.empty()) {
    // 1
    const std::vector<Available> avl = availableItems();
    if (avl.empty()) return false;
    // The stored position may be out of date or 0, so it is brought into range before it is used
    // as an index.
    position = std::clamp(position, 1, static_cast<int>(avl.size()));
    const Available& chosen = avl[static_cast<size_t>(position - 1)];
    availableCount = avl.size();
    key = chosen.name, prefix = chosen.prefix, field = chosen.field;
    dataItem = true;
    // The question is put only if the line already holds something and TextlastonLine() is false
    // for it; otherwise the item joins the line directly.
    if (!lineEmpty(line) && !TextlastonLine(line)) {
      int empty = 0;
      // Looks for the nearest empty line below. If there is none, nothing can be pushed down and
      // the item goes on the current line without a question.
      for (int l = line + 1; l <= lines && !empty; ++l)
        if (lineEmpty(l)) empty = l;
      if (empty) {
        shell::msgsvcverify(kNewLine, "YN", "Start a new line for %C1%?");
        if (isYes(shell::msgsvc(Value::text(kNewLine), Value::text(key)))) {
          ++line;
          for (int l = empty - 1; l >= line; --l)
            for (const LabelEntry& e : entriesOn(l)) moveEntry(e, l + 1, false);
          setNumber("lbl_nline", line);
          newLine = true;
          addEntry(key, prefix, line, field);
          // Lines beyond the one that was empty are unaffected and keep their texts.
          for (int l = line; l <= empty; ++l) rebuildLine(l);
        }
      }
    }
  } else if (item == "*LBL TEXT*") {
    // 2
    const std::string typed = vxedtmsg("", kTextPrompt);
    if (trimmed(typed).empty()) return false;
    // The key is delimited by double quotes, so one inside the text would end it early.
    if (typed.find('"') != std::string::npos) {
      shell::msgsvcverify(kQuoteInText, "OK", "A label text cannot hold a double quote (\").");
      shell::msgsvc(Value::text(kQuoteInText));
      return false;
    }
    // The text goes in untrimmed, so blanks typed at either end stay part of the label.
    key = "\"" + typed + "\"";
  } else if (item == "*SPACE*") {
    key = "\" \"";
  } else {
    key = "\"" + item + "\"";
  }

  // 3
  setNumber("fd_cnt", number("fd_cnt") + 1);
  // The new-line case has already added its entry and changed several lines, so it needs no second
  // entry but a full redraw.
  if (!newLine) {
    addEntry(key, prefix, line, field);
    rebuildLine(line);
    drawLine(line);
  } else {
    drawWhole();
  }
  redraw_ = true;
  // 4: the next item takes the place of the one added.
  if (dataItem && static_cast<size_t>(position) >= availableCount) setNumber("lbl_avlpos", std::max(1, position - 1));
  // 5
  changed();
  show_it();
  return true;
}

bool LabelFieldsLogic::del_one() {
  // Takes the last entry off the current line. If that empties the line, the lines below it move
  // up by one.
  if (readOnly() || closed_) return false;
  const int line = number("lbl_nline", 1);
  const int lines = number("lbl_lines", 1);
  // 1
  const std::vector<LabelEntry> on = entriesOn(line);
  if (on.empty()) {
    // An empty line has nothing to remove; the user hears a beep and nothing is marked as changed.
    rt::current().host().beep();
    return false;
  }
  // 2
  const LabelEntry removed = on.back();
  if (rt::WorkArea* sel = area("VX_LblSel")) {
    const uint32_t at = sel->eof() ? 0 : sel->recno();
    sel->goTo(removed.recno);
    sel->deleteRecord();
    // Goes back to the former record unless that is the one just deleted.
    if (at && at != removed.recno) sel->goTo(at);
  }
  setNumber("fd_cnt", std::max(0, number("fd_cnt") - 1));
  // 3
  if (on.size() == 1 && line != lines) {
    for (const LabelEntry& e : labelEntries())
      if (e.line > line) moveEntry(e, e.line - 1, false);
    // Runs to the last line, which is now empty and must show that too.
    for (int l = line; l <= lines; ++l) {
      rebuildLine(l);
      drawLine(l);
    }
  } else {
    rebuildLine(line);
    drawLine(line);
  }
  redraw_ = true;
  // 4: a data item of the chosen source is highlighted again.
  if (!isText(removed.key)) {
    DataItems items;
    const bool found = items.findName(trimmed(removed.key));
    const std::string alias = found ? items.text("rdi_alias1") : std::string();
    // Source 1 means all sources, so any data item qualifies; otherwise the item's alias must
    // match the current source.
    const bool ofSource =
        number("lbl_nsrc", 1) == 1 || upper(trimmed(alias)) == upper(trimmed(shell::textSetting("lbl_csrc")));
    if (found && ofSource) {
      // Its row in the list's own order, which puts a blank sort prefix first.
      const std::vector<Available> avl = availableItems();
      const std::string name = upper(trimmed(removed.key));
      const auto at = std::find_if(avl.begin(), avl.end(), [&](const Available& a) { return upper(a.name) == name; });
      // The list position counts from 1, hence the added 1.
      if (at != avl.end()) setNumber("lbl_avlpos", static_cast<double>(at - avl.begin() + 1));
    }
  }
  // 5
  changed();
  show_it();
  return true;
}

void LabelFieldsLogic::indent() {
  if (readOnly() || closed_) return;
  // The lower limit that setIndent leaves open is applied here, before the drawing uses the value.
  if (number("lbl_indent") < 0) setNumber("lbl_indent", 0);
  changed();
  drawWhole();
  redraw_ = true;
}

void LabelFieldsLogic::srcdisp() {
  if (closed_) return;
  const int chosen = number("lbl_nsrc", 1);
  std::string alias = "All";
  if (chosen > 1)
    if (rt::WorkArea* src = area("VX_LblSrc")) {
      // The source list is walked only to look up a name, so its current record is kept and
      // restored below.
      const uint32_t at = src->eof() ? 0 : src->recno();
      int row = 0;
      for (src->goTop(); !src->eof(); src->skip())
        if (++row == chosen - 1) {
          alias = trimmed(textOf(src->get("srcalias")));
          break;
        }
      if (at) src->goTo(at);
    }
  setText("lbl_csrc", alias);
  // The former position belonged to another selection of items, so the highlight returns to the
  // first row.
  setNumber("lbl_avlpos", 1);
  changed();
  show_it();
}

void LabelFieldsLogic::lblbtn_val() {
  if (readOnly() || closed_) return;
  // 1
  const std::string former = trimmed(shell::textSetting("ot_label"));
  const std::string chosen = trimmed(vxlblpck(former));
  // Choosing the same format again, even in different letter case, does not count as a change by
  // itself.
  if (upper(chosen) != upper(former)) changed();
  setText("ot_label", chosen);
  // 2
  setText("lbl_fmt", trimmed(shell::fnLblPrompt(chosen)));
  // 4: the lines of the new format; the entries of the lines it drops go onto its last line.
  const int lines = std::max(1, displaylabels(chosen));
  setNumber("lbl_lines", lines);
  // Lines that remain keep their texts, and added ones start with the filler.
  resize("lbl_aline", static_cast<size_t>(lines), Value::text(fill()));
  resize("lbl_sample", std::min(static_cast<size_t>(lines), kSampleLines), Value::text(""));
  bool moved = false;
  for (const LabelEntry& e : labelEntries())
    if (e.line > lines) moveEntry(e, lines, true), moved = true;
  if (moved) {
    rebuildLine(lines);
    changed();
  }
  // The current line may have been dropped with the old format; it then becomes the last one.
  setNumber("lbl_nline", std::min(number("lbl_nline", 1), lines));
  // 3
  drawWhole();
  redraw_ = true;
  show_it();
}

// ---- the sheet ----

LabelSheet LabelFieldsLogic::displaylabels(double top, double left, double height, double width, int line,
                                           const std::vector<std::string>& sampleLines, const std::string& format,
                                           int, int indentBlanks) {
  SheetRequest r;
  r.top = top, r.left = left, r.height = height, r.width = width;
  r.line = line;
  r.samples = sampleLines;
  // Applied again here because the caller may pass a longer list than samples() gives.
  if (r.samples.size() > kSampleLines) r.samples.resize(kSampleLines);
  r.format = format;
  r.indent = indentBlanks;
  SheetStyle style;
  style.reference = rt::Font{"Arial", 9, "B"};
  style.offset = graphicalRequest() ? 0.40 : 0.25;
  style.shadowRed = style.shadowGreen = style.shadowBlue = 128;
  LabelSheet drawn = vxdsplbl(r, style);
  for (SheetPicture& p : drawn.pictures)
    if (p.file.empty()) p.file = pictureFile(p);
  // A whole drawing replaces the stored sheet. A single line replaces just its own text, so the
  // rest of the stored sheet stays as it was.
  if (line <= 0) {
    sheet_ = drawn;
  } else if (!drawn.texts.empty()) {
    const size_t at = static_cast<size_t>(line - 1);
    if (at < sheet_.texts.size())
      sheet_.texts[at] = drawn.texts.front();
    else if (at == sheet_.texts.size())
      sheet_.texts.push_back(drawn.texts.front());
  }
  return drawn;
}

// lblbtn_val uses the result as the number of lines the format has.
int LabelFieldsLogic::displaylabels(std::string_view format) const { return vxdsplbl(format); }

double LabelFieldsLogic::screenwidth(std::string_view text, std::string_view face, double size, std::string_view style) {
  return ScreenWidth(text, face, size, style);
}

// An edge picture the installation lacks is asked for once.
std::string LabelFieldsLogic::pictureFile(const SheetPicture& p) {
  // An answer is remembered by picture name even when it is empty, so the user is not asked again
  // at each drawing.
  for (const auto& [name, file] : located_)
    if (name == p.name) return file;
  const bool bottom = p.name == "labelbtm.bmp";
  const std::string file = shell::vxlocfil(std::string("BMPS\\") + p.name, "bmp",
                                           bottom ? "Where is LabelBtm.bmp?" : "Where is LabelRgt.bmp?");
  located_.emplace_back(p.name, file);
  return file;
}

// ---- the exits ----

void LabelFieldsLogic::close() { closed_ = true; }

void LabelFieldsLogic::closeCursors(bool all) {
  rt::Session& s = rt::session();
  // The available list goes in either case; the other cursors are closed only on request.
  if (rt::WorkArea* avl = s.find("VX_LblAvl")) s.close(avl->number());
  if (rt::WorkArea* items = area("Rpt_Ditem")) rt::setOrder(*items, "rdi_name");
  // VX_LblSel holds the entries, so a caller that still has to write the lines passes false first
  // and true afterwards.
  if (!all) return;
  for (const char* alias : {"VX_LblSel", "VX_LblTmp", "VX_LblSrc"})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
}

void LabelFieldsLogic::ok() {
  if (closed_) return;
  // Only the outcome is recorded here; the entries are not written to the request by this method.
  setText("lbl_ok", "OK");
  if (shell::flagSetting("rq_reqmgr")) reqmgr::rq_menubtn(1);
  close();
}

void LabelFieldsLogic::cancel() {
  if (closed_) return;
  // Cancel keeps no edit, also on the way back to the request manager.
  setText("lbl_ok", "Cancel");
  if (shell::flagSetting("rq_reqmgr")) reqmgr::rq_menubtn(1);
  close();
}

void LabelFieldsLogic::Unload() {
  // Closing the window without a button counts as Cancel; after any exit closed_ is set and the
  // recorded outcome stands.
  if (!closed_) cancel();
}

void LabelFieldsLogic::wiznext() {
  if (closed_) return;
  reqmgr::rq_menubtn(3);
  setFlag("rq_wizfin", false);
  close();
}

void LabelFieldsLogic::wizback() {
  if (closed_) return;
  optbtn_val("");
  setFlag("rq_wizfin", false);
  close();
}

void LabelFieldsLogic::wizcancel() {
  if (closed_) return;
  // The verb depends on whether the request as a whole was changed, not on lbl_change.
  optbtn_val(shell::flagSetting("ed_change") ? "CANCEL" : "DONE");
  setText("lbl_ok", "Cancel");
  close();
}

namespace {

// The eight sample lines of the label request, for the dispatcher's preview and save.
void labelSample() {
  rt::Names& n = names();
  if (!n.exists("lbl_sample")) n.declarePrivate("lbl_sample");
  // Starts from blank lines so that nothing from an earlier sample remains where edt_lblsmpl
  // writes no text.
  RequestValues().setArray("lbl_sample", std::vector<Value>(kPreviewSamples, Value::text("")));
  edt_lblsmpl(n.array("lbl_sample"));
}

}  // namespace

void LabelFieldsLogic::wizpreview() {
  if (closed_) return;
  setText("lbl_ok", "OK");
  closeCursors(false);
  // Must come before the sample and the dispatcher, which work from the request; without a change,
  // or when read-only, the request is left alone.
  if (shell::flagSetting("lbl_change") && !readOnly()) writeLabelLines();
  closeCursors(true);
  optbtn_val("PREVIEW");
  setNumber("lnMenuCur", 0);
  labelSample();
  edt_button();
  // Replaces PREVIEW, which has just been carried out, so that it is not left as the pending verb.
  optbtn_val("FIELD");
  setFlag("rq_wizfin", true);
  close();
}

void LabelFieldsLogic::wizfinish() {
  if (closed_) return;
  shell::setSetting("fin_preview", Value::number(1));
  // Cleared first, so that an "OK" left from an earlier run is not taken for the user's answer to
  // this one.
  shell::setSetting("fin_ok", Value::text(""));
  shell::vxreqfin();
  if (trimmed(shell::textSetting("fin_ok")) != "OK") return;
  // The choice 2 saves; any other value previews.
  const int choice = number("fin_preview", 1);
  setText("lbl_ok", "OK");
  setFlag("rq_wizfin", true);
  closeCursors(false);
  if (shell::flagSetting("lbl_change") && !readOnly()) {
    if (outerJoinSet()) {
      // The entries as they were, should the outer-join settings be kept.
      std::string before1, before2;
      // These two texts are compared with those taken after the writing, to see whether the change
      // affected the outer-join settings.
      vxojfunc(before1, before2);
      const Value count = names().value("fld_cnt");
      // Holds copies, because the arrays themselves are overwritten by the writing; arrays that do
      // not exist are not recorded.
      std::vector<std::pair<const char*, std::vector<Value>>> kept;
      for (const char* name : {"fld_key", "fld_line", "fld_agop", "fld_name", "fld_rpt"})
        if (const rt::Variable* v = names().find(name); v && v->isArray()) kept.emplace_back(name, v->array->items());
      // The function passed in judges the newly written entries: true accepts them, false rejects
      // them once the old ones are back.
      writeLabelLines([&] {
        std::string after1, after2;
        vxojfunc(after1, after2);
        // Equal texts mean the outer joins are unaffected, so there is nothing to ask.
        if (after1 == before1 && after2 == before2) return true;
        shell::msgsvcverify(kResetOuterJoins, "YN",
                            "The data items of this %C1% changed the tables that an outer join can use.|Reset "
                            "the outer join settings?");
        if (isYes(shell::msgsvc(Value::text(kResetOuterJoins), Value::text(shell::textSetting("lb_request", "Request"))))) {
          setFlag("oj_1no2", false);
          setFlag("oj_2no1", false);
          setText("oj_leftout", "");
          return true;
        }
        // The user kept the outer-join settings, so the item count and the arrays return together
        // to the state that matches them.
        names().assign("fld_cnt", count);
        for (const auto& [name, items] : kept) RequestValues().setArray(name, items);
        return false;
      });
    } else {
      writeLabelLines();
    }
  }
  closeCursors(true);
  const std::string verb = choice == 2 ? "SAVE" : "PREVIEW";
  optbtn_val(verb);
  labelSample();
  edt_button();
  if (upper(trimmed(shell::textSetting("ed_optbtn"))) == verb) optbtn_val("");
  // Read after the dispatcher has run: a request that is still changed leaves with CANCEL,
  // otherwise with DONE.
  optbtn_val(shell::flagSetting("ed_change") ? "CANCEL" : "DONE");
  close();
}

void LabelFieldsLogic::chooseStep(int step) {
  // Step 2 is this window, so choosing it does nothing, like a number outside 1 to 5.
  if (closed_ || step == 2 || step < 1 || step > 5) return;
  if (step == 1)
    optbtn_val("");
  else
    reqmgr::rq_menubtn(step);
  setFlag("rq_wizfin", false);
  close();
}

// ---- Dictionary and Help ----

bool LabelFieldsLogic::dictionaryShown() const {
  // Shown outside the wizard only, and only if the user has the right and the administration
  // program is available.
  return !wizard_ && applicationRight("AccessDataItems") && plat::adminProgramAvailable();
}

void LabelFieldsLogic::dictionary() {
  // The same conditions are tested again, so a call that does not come from the visible button has
  // no effect.
  if (!dictionaryShown()) return;
  plat::runAdminProgram({Value::text("REQUEST DATA ITEMS"), Value::logical(true), Value::text(firstItem_)});
}

void LabelFieldsLogic::help() { shell::vxexplan(kHelpTopic); }

}  // namespace editor
