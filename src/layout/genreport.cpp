// The generator object: its constants, the band fonts, the readers of the current data item and the
// request's column arrays, and the forwarders to the shared routines.

#include "layout/genreport.h"

#include <cmath>

#include "layout/printertags.h"
#include "layout/records.h"
#include "layout/templates.h"
#include "platform/printerservices.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/features.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tochar.h"
#include "shell/types.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::upper;

genreport::genreport() = default;
genreport::~genreport() = default;

// Both band measures convert pixels to layout units at 10000/96, about 104.17 per pixel: the
// 19-pixel band bar is about 1979.17 and the fudge about 45.31. prepfrx adds them to band heights
// when it places objects, so these constants must be set before it runs.
void genreport::setConstants() {
  npixelsperinch = 96;
  none_pixel = 10000.0 / 96;
  nband_height = 19 * 10000.0 / 96;
  nband_fudge = 4350.0 / 96;
  cplatform = kWindows;
  nbnd_title = rpt::band::Title;
  nbnd_pghdr = rpt::band::PageHeader;
  nbnd_grphdr = rpt::band::GroupHeader;
  nbnd_detail = rpt::band::Detail;
  nbnd_grpftr = rpt::band::GroupFooter;
  nbnd_pgftr = rpt::band::PageFooter;
  nbnd_summ = rpt::band::Summary;
  ccount_pict = shell::textSetting("pg_cntoutpict", "999,999");
  // The width counts the picture's characters, separators included: "999,999" gives 7.
  ncount_width = static_cast<double>(shell::text::charCount(ccount_pict));
}

// Replaces the whole layout with an empty one, so a record reference or pointer obtained earlier,
// as from last() or append(), must not be used afterwards.
void genreport::closeForm() {
  formOpen = false;
  theForm = rpt::Layout();
}

// Works from literals rather than none_pixel, so it is right even before setConstants; pixels(12)
// gives 1250.
double genreport::pixels(double p) const { return p * 10000.0 / 96; }

int genreport::grpCnt() const { return static_cast<int>(shell::numberSetting("grp_cnt")); }

// The glxtab flag decides first; without it the request type is compared with the configured
// label. An empty label is ruled out beforehand, or it would match a request that has no type.
bool genreport::isCrossTab() const {
  if (shell::flagSetting("glxtab")) return true;
  std::string xtab = shell::textSetting("lb_xtab", "Cross-Tab");
  return !xtab.empty() && trimAll(shell::textSetting("rq_reqtype")) == trimAll(xtab);
}

// Longer codes share the font of their first four letters, in either case: "PHDR-COLUMN" becomes
// "PHDR" and takes the page header font.
rt::Font genreport::bandFont(std::string_view band) const {
  std::string b = upper(band.substr(0, 4));
  auto font = [](const std::string& face, double size, const std::string& style) {
    rt::Font f;
    f.face = std::string(trimAll(face));
    f.size = size;
    f.style = std::string(trimAll(style));
    return f;
  };
  if (b == "TITL") return font(ctitl_face, ntitl_size, ctitl_style);
  if (b == "PHDR") return font(cphdr_face, nphdr_size, cphdr_style);
  if (b == "GHDR") return font(cghdr_face, nghdr_size, cghdr_style);
  if (b == "GFTR") return font(cgftr_face, ngftr_size, cgftr_style);
  if (b == "SUMM") return font(csumm_face, nsumm_size, csumm_style);
  if (b == "DESC") return font(cdesc_face, ndesc_size, cdesc_style);
  return font(cdetl_face, ndetl_size, cdetl_style);  // DETL and the column codes
}

// The pointer leads into this object's own field, so writing through it changes what bandFont
// returns next. Unlike bandFont, an unknown code does not fall back to the detail band but gives
// null, which the caller has to test.
double* genreport::bandSize(std::string_view band) {
  std::string b = upper(band.substr(0, 4));
  if (b == "TITL") return &ntitl_size;
  if (b == "PHDR") return &nphdr_size;
  if (b == "GHDR") return &nghdr_size;
  if (b == "DETL") return &ndetl_size;
  if (b == "GFTR") return &ngftr_size;
  if (b == "SUMM") return &nsumm_size;
  if (b == "DESC") return &ndesc_size;
  return nullptr;
}

// The checks come before the read, so a missing table, a position off either end or an unknown
// field all give an undefined value.
rt::Value genreport::item(std::string_view field) const {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !items->used() || items->eof() || items->bof()) return {};
  if (items->table().fieldIndex(field) < 0) return {};
  return items->get(field);
}

// Scans from the top and stops at the first item whose name matches without regard to case or
// outer blanks. It moves the shared current record, so a caller that still needs the old item must
// restore it.
bool genreport::seekItem(std::string_view key) {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items) return false;
  const std::string wanted = upper(trimAll(key));
  if (!wanted.empty())
    for (items->goTop(); !items->eof(); items->skip())
      if (upper(trimAll(items->get("rdi_name").asString())) == wanted) return true;
  // Reached for a blank key too. Leaving the table past its end makes item() answer undefined
  // instead of reading a record that has nothing to do with the key.
  goeof();
  return false;
}

void genreport::goeof() {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || items->eof()) return;
  items->goBottom();
  // After goBottom an empty table is already at its end, so the step past the last record is taken
  // only when there is one.
  if (!items->eof()) items->skip();
}

void genreport::pollEscape() {
  if (rt::current().host().escapePressed()) trapescape();
}

// Indexes count from 1, so 0, a negative number or one beyond the array gives an undefined value,
// as does a name that is not an array.
rt::Value genreport::column(std::string_view array, int n) const {
  const rt::Variable* v = rt::current().names().find(array);
  if (!v || !v->isArray() || n < 1 || static_cast<size_t>(n) > v->array->size()) return {};
  return v->array->at(static_cast<size_t>(n));
}

bool genreport::monospaced(const rt::Font& font) const {
  rt::Host& host = rt::current().host();
  return host.textWidth("WWW", font) == host.textWidth("iii", font);
}

rpt::LayoutRecord& genreport::last() {
  if (theForm.records().empty()) throw rt::Error::withMessage(1098, "The layout has no record to change.");
  return theForm.records().back();
}

rpt::LayoutRecord& genreport::append(rpt::LayoutRecord r) {
  // Polling comes first, so an interruption leaves before the record is added.
  pollEscape();
  // An unset platform falls back to kWindows, the same default prepfrx and bandcheck use when they
  // look for records by platform.
  vxstamp(r, cplatform.empty() ? std::string_view(kWindows) : std::string_view(cplatform));
  r.timestamp = vxtstamp();
  theForm.records().push_back(std::move(r));
  return theForm.records().back();
}

// A delimiter is usable when its closing character is absent from the text, so for brackets only
// "]" matters. Empty text gives a pair of double quotes.
std::string textLiteral(std::string_view text) {
  if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  if (text.find(']') == std::string_view::npos) return "[" + std::string(text) + "]";
  // Every delimiter occurs: runs without a double quote in double quotes, each double quote in single ones.
  std::string out, run;
  // The text a"b'c] holds all three delimiters and becomes "a"+'"'+"b'c]"; the plus sign is
  // written only between pieces.
  auto flush = [&](std::string piece) {
    if (!out.empty()) out += "+";
    out += piece;
  };
  for (char c : text) {
    if (c == '"') {
      // An empty run is skipped, so a leading quote or two quotes in a row add no empty literals.
      if (!run.empty()) flush("\"" + run + "\"");
      run.clear();
      flush("'\"'");
    } else {
      run += c;
    }
  }
  if (!run.empty()) flush("\"" + run + "\"");
  return out;
}

// ---- forwarders ----

rt::Value genreport::winprn(int code, rt::Value& a, rt::Value& b) { return layout::vxwinprn(code, a, b); }

rt::Value genreport::devmode(const std::string& tags, int code) {
  return rt::Value::number(plat::vxqdevmode(tags, code));
}

void genreport::message(const rt::Value& text) { shell::vxmessag(text); }

void genreport::configcheck() { shell::vxcfgchk(); }

// The base class has no cross-tab body and reports failure; a subclass supplies one by overriding
// this.
bool genreport::xtab_main() { return false; }

std::string genreport::vxtempla(std::string_view type, std::string_view mode, std::string_view platform,
                                std::string_view style) {
  // The namespace qualifier matters here and in the forwarders of the same name below: the bare
  // name would find this member first and call itself without end.
  return layout::vxtempla(type, mode, platform, style);
}

bool genreport::vxnetuse(const std::string& file, bool exclusive, int wait, const std::string& alias) {
  shell::NetUseOptions o;
  o.exclusive = exclusive;
  o.wait = wait;
  o.alias = alias;
  return shell::vxnetuse(file, o);
}

double genreport::vxtstamp() { return layout::vxtstamp(); }

std::string genreport::vxparser(std::string& text, std::string_view delimiter) {
  return shell::vxparser(text, delimiter);
}

// The record number arrives as a double, and the cast drops any fraction.
void genreport::vxgorecn(double recno) { shell::vxgorecn(static_cast<int64_t>(recno)); }

rt::Value genreport::vxmsgsvc(const rt::Value& key, const rt::Value& values) { return shell::vxmsgsvc(key, values); }

rt::Value genreport::msgsvc(const rt::Value& key, const rt::Value& values) { return shell::msgsvc(key, values); }

void genreport::msgsvcverify(std::string_view key, std::string_view function, std::string_view text) {
  shell::msgsvcverify(key, function, text);
}

// Dictionary text is evaluated without effects: a call of anything that would show, write or open fails,
// and the text is taken as it stands.
std::string genreport::evalmacro(std::string_view text) {
  rt::PureScope pure;
  // Only rt::Error falls back to the original text; any other exception, such as
  // GenerationInterrupted, passes through to the caller.
  try {
    return shell::evalmacro(text);
  } catch (const rt::Error&) {
    return std::string(text);
  }
}

std::string genreport::addpictfn(std::string_view picture, std::string_view functions) {
  return shell::AddPictFn(picture, functions);
}

std::string genreport::macro_type(std::string_view expression) {
  // Evaluation is free of effects as in evalmacro, but nothing is caught here, so an error in the
  // expression reaches the caller.
  rt::PureScope pure;
  return shell::macro_type(expression);
}

}  // namespace layout
