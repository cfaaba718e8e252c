// vxgenxtb: the cross-tab stripe layouts. The entry sets up the generation (handlers, progress, the three
// items' pictures and comments) and cleans up after it; the body lays out the base layout and the stripes.

#include "layout/vxgenxtb.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "layout/genvalues.h"
#include "layout/records.h"
#include "layout/vxfrxgui.h"
#include "layout/vxotpict.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace layout {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;
using namespace gen;

namespace {

// Stripe n is named with the letter of code 64 + n (see stripeFile), so 1 gives A and 26 gives Z;
// a 27th stripe would get a character that is no letter.
constexpr int kMaxStripes = 26;

// An error met inside a script (the configuration program at a hook) while the generator traps errors.
struct Trapped {
  // The text of the error. The trap set in vxgenxtb throws this type and vxgenxtb catches it; as
  // it is no rt::Error, the rt::Error handlers in between, such as those of fnTemplCpy, let it
  // pass.
  std::string message;
};


// Two heading lines, trimmed, joined with one blank when the first is not empty.
std::string joined(const std::string& one, const std::string& two) {
  std::string a(trimAll(one)), b(trimAll(two));
  // The right trim drops the joining blank again when the second line is empty: "Region" and ""
  // give "Region", and two empty lines give "".
  return a.empty() ? b : std::string(trimRight(a + " " + b));
}

// A field of the data item of a key; empty when there is none.
std::string itemField(genreport& g, std::string_view key, std::string_view field) {
  // The seek moves Rpt_Ditem, which is why vxgenxtb saves its record beforehand and puts it back
  // at the end.
  if (!g.seekItem(key)) return {};
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  return items && items->table().fieldIndex(field) >= 0 ? textOf(items->get(field)) : std::string();
}

// A list cell as text: text loses only its trailing blanks, a number is written without
// surrounding blanks, and a null number or another type gives an empty string.
std::string listText(const rt::Array& list, size_t row, size_t col) {
  const rt::Value& v = list.at(row, col);
  if (v.isText()) return std::string(trimRight(v.asString()));
  if (v.isNumeric() && !v.isNull()) return std::string(trimAll(rt::Value::number(v.asNumber()).asString()));
  return {};
}

}  // namespace

// ---- the body ----

bool xtabgen::xtab_main() {
  thermopercent(10);
  clayout_type = "XTAB";
  cfrx_fit2page = kFullSize;  // fonts and widths are never reduced for a cross-tab
  pageWidth_ = npaper_width;
  // A heading-only run returns before the stripe loop, so its count is set here and vxgenxtb
  // reports 1 to the caller.
  if (llheadonly) lnfrxcount = 1;
  const int spaces = static_cast<int>(shell::numberSetting("out_colspc"));
  nspace_width = spaces > 0 ? getwidth(std::string(static_cast<size_t>(spaces), ' '), "DETL") : 0;
  goeof();  // no data item's own font or picture counts in a cross-tab

  std::error_code ec;
  // The base layout is generated only when out_frx is blank and no file of that name exists;
  // otherwise customBase adapts the file. With ec passed, a failing existence test does not throw
  // but counts as "not there".
  const bool generated = llheadonly || (trimAll(shell::textSetting("out_frx")).empty() && !fs::exists(lcfrxfile, ec));
  if (generated) {
    thermopercent(llheadonly ? 60 : 20);
    if (!fnCreateFrx()) return false;
    if (llheadonly) return true;
  } else if (!customBase()) {
    return false;
  }

  // The stripes.
  thermopercent(45);
  double position = 0;
  int stripes = 0;
  // Row 1 of the list is the row item, which fnNewStripe places at the left of each stripe, so the
  // value columns start at row 2.
  for (int row = 2; row <= lncolcount; ++row) {
    // The list holds the width in characters in column 1, the heading in column 2 and the field
    // expression in column 3.
    const double chars = numberOf(lafrxlist->at(static_cast<size_t>(row), 1));
    const std::string heading = listText(*lafrxlist, static_cast<size_t>(row), 2);
    const std::string field = listText(*lafrxlist, static_cast<size_t>(row), 3);
    const double width = cols2width(chars, "COLUMN-CALC", heading);
    // Position 0 means "start a new stripe", both here and before the first column. With a page
    // width of 80, position 60, width 15, gap 2 and offset 5 the sum is 82, so the column moves to
    // the next stripe. A column too wide for any stripe is still placed, alone beside the row
    // item, so the loop always advances.
    if (position + width + nspace_width + offset > pageWidth_) position = 0;
    if (position == 0) {
      if (++stripes > kMaxStripes) {
        // The count goes back to 26, as no further stripe was opened and the closing message
        // reports it. The columns left out include the current one: with lncolcount 40 and row 38
        // they are 40 - 38 + 1 = 3.
        stripes = kMaxStripes;
        leftOut = lncolcount - row + 1;
        msgsvcverify("The crosstab generator has det", "OK",
                     "The crosstab generator has detected more columns than 26 stripes can hold.|%C1% value "
                     "column(s) are left out of the report.");
        msgsvc(rt::Value::text("The crosstab generator has det"), rt::Value::text(std::to_string(leftOut)));
        break;
      }
      // fnNewStripe returns the width of the row item's column without a gap, so the gap is added
      // before the first value column.
      position = fnNewStripe(stripes) + nspace_width;
    }
    fnAddObject(5, heading, "PHDR", 3, position, width, "", "", columnComment);
    fnAddObject(7, shell::textSetting("pg_boxsingle", "SINGLE BOX"), "PHDR", 4, position, width, "", "", columnComment);
    fnAddObject(8, field, "DETL", 1, position, width, "N", valuePicture, valueComment);
    position += width + nspace_width;
    // The stripes take the progress from 45 to 95, in whole numbers: row 5 of 10 gives 45 + 250 /
    // 10 = 70.
    thermopercent(45 + 50 * row / std::max(1, lncolcount));
  }
  // Each earlier stripe was saved when the next one was opened; the last one has to be saved here.
  closeStripe();
  thermopercent(100);
  msgsvcverify("Cross-Tab Report Stripe(s)", "TEXT", "%C1% Cross-Tab Report Stripe(s) generated.");
  message(msgsvc(rt::Value::text("Cross-Tab Report Stripe(s)"), rt::Value::text(std::to_string(stripes))));
  return true;
}

// Builds the base layout from the style's template, adds the titles and the column item's heading,
// and saves it to lcfrxfile, from which fnNewStripe copies every stripe.
bool xtabgen::fnCreateFrx() {
  const std::string path = vxtempla("FRX", "COPY", "", shell::textSetting("out_style"));
  if (path.empty()) return false;
  rpt::Layout templ;
  if (!openTemplate(path, templ)) return false;
  // The WINDOWS records with the font resources, whatever the caller's platform word.
  theForm = templ.platformCopy(kWindows, true);
  theForm.setKind(rpt::Layout::Kind::Report);
  formOpen = true;
  ndetladdheight = rows2height(std::max(1.0, shell::numberSetting("out_lines", 1)), "DETL");
  // The 3.1 page header rows must agree with the 3.1 rows customBase takes off the height of an
  // existing layout's page header.
  if (!prepfrx(3, 3.1)) return false;

  const std::string aggregate(trimAll(shell::textSetting("fld_agtype")));
  std::string title1;
  // A count names only the row item, so its message has one insert; the other message takes two,
  // separated by "~".
  if (same(aggregate, "Count")) {
    msgsvcverify("Xtab Header Count", "TEXT", "For each %C1%, show the count");
    title1 = textOf(msgsvc(rt::Value::text("Xtab Header Count"), rt::Value::text(rowHeading)));
  } else {
    msgsvcverify("Xtab Header No Count", "TEXT", "For each %C1%, show the %c2% of");
    title1 = textOf(msgsvc(rt::Value::text("Xtab Header No Count"),
                           rt::Value::text(rowHeading + "~" + shell::vxmemloc(aggregate))));
  }
  msgsvcverify("Xtab by", "TEXT", "%c1% by %c2%");
  const std::string title2 = textOf(msgsvc(rt::Value::text("Xtab by"), rt::Value::text(valueName + "~" + columnHeading)));
  // Position -1 makes text_obj write the text with alignment "C" and ignore the width, hence the
  // 0.
  text_obj("TITL", 1, -1, title1, 0, "");
  text_obj("TITL", 2, -1, title2, 0, "");
  text_obj("PHDR", 1, -1, columnHeading, 0, "");
  thermopercent(llheadonly ? 80 : 30);
  theForm.save(lcfrxfile);
  thermopercent(llheadonly ? 100 : 35);
  closeForm();
  return true;
}

// Adapts an existing layout in place of generating one: it checks the bands, sets the header
// record, takes over the band heights and saves the file. A false result leaves the file as it
// was, since the save comes after the checks.
bool xtabgen::customBase() {
  thermopercent(20);
  if (!openTemplate(lcfrxfile, theForm)) return false;
  formOpen = true;
  if (!bandcheck()) return false;
  auto& records = theForm.records();
  const double bb = nband_height + nband_fudge;
  for (rpt::LayoutRecord& r : records) {
    if (!isHeader(r)) continue;
    // "ORIENTATION=0" is 13 characters long and is replaced in place; a text with neither value
    // gets "ORIENTATION=2" as a new first line. Any other orientation leaves the printer text
    // alone.
    if (ctmp_orient == "Landscape") {
      const size_t at = r.expr.find("ORIENTATION=0");
      if (at != std::string::npos)
        r.expr.replace(at, 13, "ORIENTATION=2");
      else if (r.expr.find("ORIENTATION=2") == std::string::npos)
        r.expr = "ORIENTATION=2\r\n" + r.expr;
    }
    r.hpos = 2000;
    break;
  }
  double pageHeader = 0, detail = 0;
  for (const rpt::LayoutRecord& r : records) {
    if (isBand(r, rpt::band::Title)) nttl_height = r.height + bb;
    if (isBand(r, rpt::band::PageHeader)) pageHeader = r.height;
    // The first detail band with a height counts; later ones are ignored.
    if (isBand(r, rpt::band::Detail) && detail == 0) detail = r.height;
  }
  // The headings take the last rows of the page header.
  const double least = rows2height(4, "PHDR");
  // The small tolerance keeps a header of exactly four rows from failing through floating-point
  // rounding.
  if (pageHeader + 0.001 < least) {
    msgsvcverify("Page Header must be at least 4", "OK",
                 "Page Header must be at least 4 rows high in a Cross-Tab layout.");
    msgsvc(rt::Value::text("Page Header must be at least 4"));
    return false;
  }
  // bandcheck has set this to the full height of the band; it is overwritten with what remains
  // above the heading rows, so this must come after bandcheck.
  npghdr_origheight = pageHeader - rows2height(3.1, "PHDR");
  npghdr_height = pageHeader + bb;
  ndetl_height = detail + bb;
  theForm.save(lcfrxfile);
  closeForm();
  thermopercent(40);
  return true;
}

// Starts stripe n as a copy of the base layout, places the row item in it and returns that
// column's width. The former stripe is closed first, because theForm is about to be replaced.
double xtabgen::fnNewStripe(int n) {
  closeStripe();
  const std::string stripe = stripeName(n);
  // Counted before the copy, so that the clean-up after a failure also deletes a stripe that was
  // only partly made.
  lnfrxcount = n;
  filer("COPY", lcfrxfile, stripe);
  theForm = rpt::Layout::open(stripe);
  theForm.setKind(rpt::Layout::Kind::Report);
  formOpen = true;
  stripeOpen_ = stripe;

  const double chars = numberOf(lafrxlist->at(1, 1));
  const std::string field = listText(*lafrxlist, 1, 3);
  // The headings and the line take this width in layout units, while the row field below gets
  // chars, since expr_obj reads a width up to 1000 as characters.
  const double width = cols2width(chars, "COLUMN-CALC", rowHeading1, rowHeading2);
  if (!trimAll(rowHeading1).empty()) fnAddObject(5, rowHeading1, "PHDR", 2, 0, width, "", "", rowComment);
  fnAddObject(5, rowHeading2, "PHDR", 3, 0, width, "", "", rowComment);
  fnAddObject(7, shell::textSetting("pg_boxsingle", "SINGLE BOX"), "PHDR", 4, 0, width, "", "", rowComment);
  // A logical row item is printed as text: both words are three characters long, the type becomes
  // "C" and the picture is dropped.
  if (same(rowType, "L"))
    fnAddObject(8, "IIF(" + field + ", 'Yes', 'No ')", "DETL", 1, 0, chars, "C", "", rowFieldComment);
  else
    fnAddObject(8, field, "DETL", 1, 0, chars, rowType, rowPicture, rowFieldComment);
  return width;
}

// Passes an object to its writer by type code: 7 is a line, 5 a text, and every other code a
// field.
bool xtabgen::fnAddObject(int type, std::string_view value, std::string_view band, double row, double hpos,
                          double width, std::string_view dataType, std::string_view pictureArg,
                          std::string_view comment) {
  if (type == 7) {
    box_obj(band, row, hpos, value, width, comment);
  } else if (type == 5) {
    text_obj(band, row, hpos, value, width, comment);
  } else {
    std::string picture(pictureArg);
    // The zero-suppressing function Z is added to numeric fields only, and not when the picture
    // already has "@Z".
    if (same(dataType, "N") && same(shell::textSetting("out_detsum"), "NO ZERO") &&
        upper(picture).find("@Z") == std::string::npos)
      picture = std::string(trimRight(addpictfn(picture, "Z")));
    expr_obj(band, row, hpos, value, width, picture, dataType, comment);
  }
  return true;
}

// stripeOpen_ is set only while a stripe is loaded, so a base layout is not saved under a stripe's
// name. The clean-up in vxgenxtb calls closeForm directly and so skips this save.
void xtabgen::closeStripe() {
  if (formOpen && !stripeOpen_.empty()) theForm.save(stripeOpen_);
  stripeOpen_.clear();
  closeForm();
}

// ---- the entry ----

bool vxgenxtb(const rt::Array* lafrxlist, double& lnfrxcount, int lncolcount, const rt::Array* gapsettings,
              const std::string& lcfrxfile, bool llheadonly, const std::string& lcfrx_pform, int* leftOut,
              xtabgen* generator) {
  (void)upper(trimAll(lcfrx_pform));  // the platform word has no effect: the layouts are graphical
  std::unique_ptr<xtabgen> own;
  if (!generator) own = std::make_unique<xtabgen>();
  xtabgen& g = generator ? *generator : *own;
  if (leftOut) *leftOut = 0;
  rt::Array empty(1, 3);
  // Stands in for the list in a heading-only run or when none is passed, so the body has no null
  // pointer to deal with.
  g.lafrxlist = llheadonly || !lafrxlist ? &empty : lafrxlist;
  // Limited to the rows the list has, as the body reads every row up to this count: 12 columns
  // asked for with 8 rows give 8.
  g.lncolcount = llheadonly ? 0 : std::min<int>(lncolcount, static_cast<int>(g.lafrxlist->rows()));
  g.offset = !llheadonly && gapsettings && gapsettings->size() >= 6 ? numberOf(gapsettings->at(6)) : 0;
  g.lcfrxfile = lcfrxfile;
  g.llheadonly = llheadonly;
  g.lnfrxcount = 0;
  g.leftOut = 0;

  // The handlers, the work area and the data item's record, put back however the call ends.
  rt::Session& s = rt::session();
  rt::ScriptState& st = rt::scriptState();
  struct Restore {
    rt::Session& s;
    rt::ScriptState& st;
    int area = s.selected();
    std::string onError = st.onError, onEscape = st.onEscape;
    std::function<void(const rt::ErrorInfo&)> trap = st.nativeTrap;
    // -1 means Rpt_Ditem was not open at the start; its record is then left alone.
    int64_t item = -1;
    ~Restore() {
      st.onError = onError;
      st.onEscape = onEscape;
      st.nativeTrap = trap;
      if (rt::WorkArea* items = s.find("Rpt_Ditem"); items && item > 0) {
        // A number beyond the last record stands for end of file, which is reached by skipping
        // past the bottom record. An empty table is at its end already, so the skip is left out.
        if (item > static_cast<int64_t>(items->table().recordCount())) {
          items->goBottom();
          if (!items->eof()) items->skip();
        } else {
          items->goTo(static_cast<uint32_t>(item));
        }
      }
      if (area > 0) s.select(area);
    }
  } restore{s, st};
  // Read before the item lookups below move the record. End of file is kept as the record count
  // plus one: 13 for a table of 12.
  if (rt::WorkArea* items = s.find("Rpt_Ditem"))
    restore.item = items->eof() ? static_cast<int64_t>(items->table().recordCount()) + 1 : static_cast<int64_t>(items->recno());
  const bool trapErrors = shell::flagSetting("pg_erhandl", true);
  g.trapEscape = shell::flagSetting("pg_eschandl", true);
  // Throwing from the trap ends the generation at once; a trap that returned would let
  // raiseRunError's caller go on. Restore has already saved the former trap.
  if (trapErrors) st.nativeTrap = [](const rt::ErrorInfo& e) { throw Trapped{e.message}; };

  rt::Names& names = rt::current().names();
  rt::Names::Frame frame = names.pushFrame();
  for (auto [name, value] : {std::pair<const char*, rt::Value>{"glxtab", rt::Value::logical(true)},
                             {"grp_cnt", rt::Value::number(0)},
                             {"warned_fonts", rt::Value::text("")}}) {
    names.declarePrivate(name);
    names.assign(name, value);
  }

  g.lshowthermo = true;
  g.thermo("CREATE", rt::Value::text("Generating Cross-Tab Report Layouts"),
           rt::Value::text("for " + proper(shell::textSetting("lb_request", "Request")) + " " +
                           std::string(trimAll(shell::textSetting("rq_name")))));
  g.thermopercent(2);

  // The three items: row, column and value.
  auto key = [](size_t n) {
    // A missing fld_key, one that is no array, or one with too few elements gives an empty key.
    const rt::Variable* v = rt::current().names().find("fld_key");
    return v && v->isArray() && n <= v->array->size() ? textOf(v->array->at(n)) : std::string();
  };
  const std::string rowKey = key(1), columnKey = key(2), valueKey = key(3);
  const std::string aggregate(trimAll(shell::textSetting("fld_agtype")));
  g.rowHeading1 = std::string(trimAll(itemField(g, rowKey, "rdi_hdr1")));
  g.rowHeading2 = std::string(trimAll(itemField(g, rowKey, "rdi_hdr2")));
  g.rowHeading = joined(g.rowHeading1, g.rowHeading2);
  g.columnHeading = joined(itemField(g, columnKey, "rdi_hdr1"), itemField(g, columnKey, "rdi_hdr2"));
  g.rowType = upper(trimAll(itemField(g, rowKey, "rdi_fldtyp")));
  g.rowComment = itemField(g, rowKey, "rdi_cmtlbl");
  g.rowFieldComment = itemField(g, rowKey, "rdi_cmtfld");
  g.columnComment = itemField(g, columnKey, "rdi_cmtlbl");
  g.rowPicture = vxotpict("", rowKey);
  g.valuePicture = vxotpict(aggregate, valueKey, "RDI_OTPICT");
  g.valueComment = vxotpict(aggregate, valueKey, "RDI_CMTFLD");
  g.valueName = std::string(trimAll(valueKey));
  // The lookups may have left another work area selected; the body starts with the caller's.
  if (restore.area > 0) s.select(restore.area);

  bool ok = false;
  auto failed = [&](const std::string& text) {
    g.msgsvcverify("Error:  %C1% Has occurred in C", "OK",
                   "Error:  %C1% Has occurred in Cross-Tab layout generation.");
    g.msgsvc(rt::Value::text("Error:  %C1% Has occurred in C"), rt::Value::text(text));
  };
  // Runs once on every handled way out and reads ok, which must therefore be final before the
  // call. The form is closed before its files are deleted.
  auto cleanUp = [&] {
    g.thermo("DESTROY");
    g.closeForm();
    // Stripe A is deleted even when the count is still 0. The base layout stays.
    if (!ok)
      for (int n = 1; n <= std::max(1, g.lnfrxcount); ++n) shell::vxfiler("DELETE", g.stripeName(n));
    lnfrxcount = ok ? g.lnfrxcount : 0;
    if (leftOut) *leftOut = ok ? g.leftOut : 0;
  };
  try {
    ok = vxfrxgui(g, lcfrxfile, "XTAB", "FRX");
  } catch (const GenerationInterrupted&) {
    // An interruption by the user is no error, so no message is shown.
    ok = false;
  } catch (const Trapped& e) {
    failed(e.message);
    ok = false;
  } catch (const rt::Error& e) {
    ok = false;
    // With error trapping off the error goes on to the caller. The clean-up has to run first,
    // because the rethrow skips the one at the end.
    if (!trapErrors) {
      cleanUp();
      throw;
    }
    failed(e.what());
  }
  cleanUp();
  return ok;
}

}  // namespace layout
