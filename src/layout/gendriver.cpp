// The driver of report layout generation: the entry program, the paper choice and the two configuration
// hooks, the template copy each pass starts from, the passes with their fit loop, and the Esc trap.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "layout/printertags.h"
#include "layout/records.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

rt::Names& names() { return rt::current().names(); }
using namespace gen;


// A private value of the generation, declared in the current frame.
void privateValue(std::string_view name, rt::Value v) {
  // Declaring first makes the assignment land in the current frame; a variable of the same name
  // further out keeps its value.
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}

// The number of elements of a request array; 0 when there is none.
size_t lengthOf(std::string_view name) {
  // A plain variable of that name counts as no array and also gives 0, so callers can use the
  // result as a length without a further check.
  const rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array->size() : 0;
}

// Puts the selected work area back however the step ends.
struct KeepSelected {
  // The members are initialised in this order, so the session must stay declared before the number
  // read from it. The destructor also runs when an error unwinds the step, and it selects nothing
  // when the remembered number was not positive.
  rt::Session& s = rt::session();
  int former = s.selected();
  ~KeepSelected() {
    if (former > 0) s.select(former);
  }
};

// Whether another process holds the file open: it cannot be opened exclusively.
bool heldOpen(const std::string& file) {
  // The test is an attempt to open the file exclusively under an alias of its own. A file that
  // does not exist is not held, and the error code form of the check keeps a file system error
  // from being thrown here.
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  rt::Session& s = rt::session();
  KeepSelected keep;
  try {
    rt::UseOptions o;
    o.exclusive = true;
    o.area = 0;
    o.alias = "VXGenCheck";
    o.again = true;
    rt::WorkArea& area = s.use(file, o);
    // The probe is closed by its area number at once, otherwise the test itself would keep the
    // file open. The selection it may have changed is put back by the guard above.
    s.close(area.number());
    return false;
  } catch (const rt::Error&) {
    // Every runtime error from the probe counts as held, whatever its cause, so callers leave the
    // file alone when in doubt.
    return true;
  }
}

// Does nothing when no work area carries the alias, so it can be called without knowing how far a
// generation got.
void closeAlias(std::string_view alias) {
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
}

}  // namespace

bool layoutHeldOpen(const std::string& file) { return heldOpen(file); }

// ---- the entry program ----

bool runGeneration(genreport& g, const std::string& file, const std::string& what, const std::function<bool()>& body) {
  // Turns the ways a generation can end into one result: the body's own answer, false without a
  // message for an interruption, and false with a message box for a runtime error. The
  // interruption is caught first and so never reaches the message.
  bool ok = false;
  try {
    ok = body();
  } catch (const GenerationInterrupted&) {
    ok = false;
  } catch (const rt::Error& e) {
    rt::MessageRequest box;
    box.title = shell::textSetting("vx_title", "Kelvane!");
    // The message names the file that failed: the one the error is about, else the layout file.
    std::string failed = e.detail().empty() ? file : e.detail();
    std::error_code ec;
    // The name is made absolute so that the user sees which folder is meant. If that fails, the
    // name stays as the error or the caller gave it.
    if (fs::path whole = fs::absolute(failed, ec); !ec) failed = whole.string();
    box.text = "The " + what + " layout could not be generated: " + std::string(e.what());
    // The path is added only when the message lacks it in full. An error text that mentions just a
    // relative name therefore still gets the absolute path in brackets behind it.
    if (box.text.find(failed) == std::string::npos) box.text += " (" + failed + ")";
    box.icon = rt::Icon::Stop;
    rt::current().host().messageBox(box);
    ok = false;
  }
  // The form is closed on success and failure alike, and before the file is touched below.
  g.closeForm();
  // No layout of that name is left behind, unless another process holds it.
  if (!ok && !heldOpen(file)) g.filer("DELETE", file);
  return ok;
}

// With a generator passed in, the caller keeps it and can read its state afterwards; without one,
// a temporary generator lives until this call returns. The alias is closed only after a failure,
// so a successful run leaves that work area as it is.
bool vxfrxgen(const std::string& file, const std::string& type, const std::string& pageForm, genreport* generator) {
  std::unique_ptr<genreport> own;
  if (!generator) own = std::make_unique<genreport>();
  genreport& g = generator ? *generator : *own;
  const bool ok = runGeneration(g, file, "report", [&] { return g.generatereport(file, type, pageForm); });
  if (!ok) closeAlias("VXRptHdr");
  return ok;
}

// ---- generatereport ----

bool genreport::generatereport(const std::string& file, const std::string& type, const std::string& pageForm) {
  (void)pageForm;  // every report layout is generated graphical
  // Destruction runs in reverse order: the progress display closes first, then the frame with its
  // private values goes, and the work area is selected again last. Keep this order when adding
  // another guard.
  KeepSelected keep;
  // The values shared by name with the routines of the generation live for this generation only.
  rt::Names::Frame frame = names().pushFrame();
  // All five names are declared before any routine runs, so later assignments by name, such as the
  // one to glxtab below, stay inside this frame.
  for (const char* name : {"grp_cnt", "oj_cnt", "ot_fit2pg", "warned_fonts", "glxtab"}) privateValue(name, rt::Value());
  privateValue("grp_cnt", rt::Value::number(0));
  privateValue("warned_fonts", rt::Value::text(""));

  // Column font and line arrays.
  const size_t columns = lengthOf("fld_key");
  rt::Array& lines = requestArray("fld_line", columns, rt::Value::number(1));
  // A column line must be a number of at least 1. Text, null, 0 and negative entries all become 1,
  // and the type tests come first so that asNumber is asked only of a real number.
  for (rt::Value& e : lines.items())
    if (!e.isNumeric() || e.isNull() || e.asNumber() < 1) e = rt::Value::number(1);
  requestArray("fld_fontname", columns, rt::Value::text(""));
  requestArray("fld_fontstyle", columns, rt::Value::text(""));
  requestArray("fld_fontsize", columns, rt::Value::number(0));
  // A value the caller has already set for the indent is kept; the default applies only when the
  // name is unknown.
  if (!names().exists("grp_indent")) privateValue("grp_indent", rt::Value::logical(false));
  names().assign("glxtab", rt::Value::logical(same(shell::textSetting("rq_reqtype"), shell::textSetting("lb_xtab", "Cross-Tab"))));
  // Zero means that no base size has been taken yet. The group header and footer routines store
  // the font size on first use and compute each level from it, so this reset must happen once per
  // generation and not once per pass.
  nghdr_basesize = ngftr_basesize = 0;

  // The count word of this generation.
  const std::string display(trimAll(shell::textSetting("fld_dispcnt")));
  if (!display.empty()) {
    if (!names().exists("pg_lbltotal")) privateValue("pg_lbltotal", rt::Value::text("Total"));
    std::string label(trimAll(shell::textSetting("fld_lbltot")));
    privateValue("lb_count", rt::Value::text(label.empty() ? shell::textSetting("pg_lbltotal", "Total") + " " + display : label));
  }

  lescaped = false;
  lshowthermo = true;
  cfrxformat = "GUI";
  thermo("CREATE", rt::Value::text("Generating Graphical Report Layout"),
         rt::Value::text("for " + proper(shell::textSetting("lb_request", "Request")) + " " +
                         std::string(trimAll(shell::textSetting("rq_name")))));
  // A local guard, so that the progress display is also taken down when an interruption or an
  // error leaves this method by exception.
  struct CloseProgress {
    genreport& g;
    ~CloseProgress() { g.thermo("DESTROY"); }
  } closeProgress{*this};
  thermopercent(2);
  // The flag is tested as well as the result, so a generation during which Esc was recorded never
  // counts as successful.
  bool result = genreport_(file, type, "FRX") && !lescaped;
  if (!result) closeForm();
  return result;
}

// ---- genreport ----

bool genreport::genreport_(const std::string& file, const std::string& type, const std::string& kind) {
  // Settles the printer, paper and fonts, lets the first hook change them, and then hands over to
  // the routine for the layout kind. The early returns before the first hook mean that neither
  // hook runs for that generation.
  setConstants();
  nmacbandadjust = 0;
  rt::Value destination = rt::Value::text(""), deviceMode = rt::Value::text("");
  rt::Value printer = winprn(k_dftprinter, destination, deviceMode);
  // Only a logical true from the printer query lets the generation go on; a value of any other
  // type ends it as well.
  if (!(printer.type() == rt::Type::Logical && printer.asLogical())) return false;
  shell::setSetting("warned_fonts", rt::Value::text(""), false);

  // The paper and orientation.
  const double requestPaper = shell::numberSetting("out_wpaper"), requestOrient = shell::numberSetting("out_worien");
  const double prefPaper = shell::numberSetting("pf_wpaper"), prefOrient = shell::numberSetting("pf_worien");
  // The cross-tab procedures take a request orientation only with a request paper, check no description
  // font and leave the column lines alone.
  const bool crossTab = same(type, "XTAB");
  rt::Value paper, orient;
  std::string source = "Windows";
  // The first source with a value wins: request, then preference, then the device mode. Request
  // paper 5 without an orientation gives paper 5 and orientation 1. Request orientation 2 without
  // a paper takes the preferred paper, or paper 1 when there is none; for a cross-tab that same
  // request orientation is passed over.
  if (requestPaper != 0) {
    paper = rt::Value::number(requestPaper);
    orient = rt::Value::number(requestOrient != 0 ? requestOrient : 1);
    source = "Request";
  } else if (requestOrient != 0 && !crossTab) {
    paper = rt::Value::number(prefPaper != 0 ? prefPaper : 1);
    orient = rt::Value::number(requestOrient);
    source = "Request";
  } else if (prefPaper != 0) {
    paper = rt::Value::number(prefPaper);
    orient = rt::Value::number(prefOrient);
    // The device mode is read only when pg_loadlibs is set. Otherwise paper and orientation stay
    // empty values and are passed to the width query like that.
    source = "Preference";
  } else if (shell::flagSetting("pg_loadlibs")) {
    paper = devmode(textOf(deviceMode), 8);
    orient = devmode(textOf(deviceMode), 7);
  }
  rt::Value none;
  double width = numberOf(winprn(k_paperwidth, paper, orient));
  std::string orientation = textOf(winprn(k_orien, orient, none));
  // Anything but the two known words becomes "n/a", which the fit loop later treats as not being
  // landscape.
  if (orientation != "Portrait" && orientation != "Landscape") orientation = "n/a";
  // A width of -1 means unknown. The layout width counts 10000 units to the inch, so the 20 inches
  // offered in the question become 200000. Any answer other than yes ends the generation.
  if (width == -1) {
    const char* key = "The paper width is unknown.|Do";
    msgsvcverify(key, "YN",
                 "The paper width is unknown.|Do you want to generate a layout as wide as it needs (20 inches)?");
    rt::Value yes = vxmsgsvc(rt::Value::text(key));
    if (!(yes.type() == rt::Type::Logical && yes.asLogical())) return false;
    width = 200000;
  }

  // The first hook sees the paper and the style's columns by name and may change them.
  {
    // The frame must stay open until the values have been read back: the hook changes them by
    // name, and they vanish with the frame. An untouched width or orientation comes back through
    // the default given to the read.
    KeepSelected keep;
    rt::Names::Frame hookFrame = names().pushFrame();
    privateValue("paper_width", rt::Value::number(width));
    privateValue("tmp_orient", rt::Value::text(orientation));
    privateValue("tmp_prtrdef", rt::Value::text(source));
    rt::WorkArea* style = rt::session().find("Rpt_Style");
    if (style && style->used() && !style->eof())
      for (const rt::FieldDef& f : style->table().fields()) privateValue(f.name, style->get(f.name));
    shell::hook("BEFORE FRX GENERATION");
    npaper_width = shell::numberSetting("paper_width", width);
    ctmp_orient = shell::textSetting("tmp_orient", orientation);
    // Builds the three setting names from the band prefix, so "titl" reads titl_face, titl_size
    // and titl_style. Face and style are trimmed, as style columns can carry trailing blanks.
    auto font = [](const char* band, std::string& face, double& size, std::string& fontStyle) {
      face = std::string(trimAll(shell::textSetting(std::string(band) + "_face")));
      size = shell::numberSetting(std::string(band) + "_size");
      fontStyle = std::string(trimAll(shell::textSetting(std::string(band) + "_style")));
    };
    font("titl", ctitl_face, ntitl_size, ctitl_style);
    font("phdr", cphdr_face, nphdr_size, cphdr_style);
    font("ghdr", cghdr_face, nghdr_size, cghdr_style);
    font("detl", cdetl_face, ndetl_size, cdetl_style);
    font("gftr", cgftr_face, ngftr_size, cgftr_style);
    font("summ", csumm_face, nsumm_size, csumm_style);
    font("desc", cdesc_face, ndesc_size, cdesc_style);
  }
  configcheck();
  verify_font("Title", ctitl_face, ntitl_size, ctitl_style);
  verify_font("Page Header", cphdr_face, nphdr_size, cphdr_style);
  verify_font("Group Header", cghdr_face, nghdr_size, cghdr_style);
  verify_font("Detail", cdetl_face, ndetl_size, cdetl_style);
  verify_font("Group Footer", cgftr_face, ngftr_size, cgftr_style);
  verify_font("Summary", csumm_face, nsumm_size, csumm_style);
  if (!crossTab) verify_font("Description", cdesc_face, ndesc_size, cdesc_style);

  // Fixed pitch: every font a column is measured in.
  const std::string kindName = upper(type.rfind("Report-", 0) == 0 ? type.substr(7) : type);
  if (same(shell::textSetting("rq_reqtype"), shell::textSetting("lb_labels", "Labels"))) {
    lmonofont = false;
  } else {
    // In a grouped master/detail layout the column headings are measured in the group header font,
    // in other layouts in the page header font. One proportional font among the four is enough to
    // switch fixed pitch off.
    std::string heading = kindName.rfind("MASTER/DETAIL", 0) == 0 && kindName.find("GROUP") != std::string::npos ? "GHDR" : "PHDR";
    lmonofont = monospaced(bandFont("DETL")) && monospaced(bandFont("GFTR")) && monospaced(bandFont("SUMM")) &&
                monospaced(bandFont(heading));
  }
  // The line numbers were already cleaned when the generation began, but the hook has run since
  // and may have changed them, so they are checked again before they are used.
  if (rt::Variable* v = names().find("fld_line"); v && v->isArray() && !crossTab)
    for (rt::Value& e : v->array->items())
      if (!e.isNumeric() || e.isNull() || e.asNumber() < 1) e = rt::Value::number(1);

  bool result = false;
  try {
    if (crossTab)
      result = xtab_main();
    else if (same(kind, "FRX"))
      result = frx_main(file, type);
    else
      result = lbx_main(file, type);
  } catch (const rt::Error&) {
    // The second hook runs after a failure too; the error then ends the generation.
    shell::hook("AFTER FRX GENERATION");
    // The configuration is checked after this hook just as after the first one, and the error is
    // passed on unchanged for the entry program to report.
    configcheck();
    throw;
  }
  shell::hook("AFTER FRX GENERATION");
  configcheck();
  return result;
}

// ---- frx_main ----

void genreport::frx_setup(const std::string& type) {
  // Puts the state of the generator back to its starting values, so that one object can generate
  // several layouts. It runs once per layout, before the loop of passes; what a single pass
  // changes has to be reset in the loop.
  nstartcol = 1;
  setConstants();
  nttl_height = npghdr_height = npgftr_height = ndetladdheight = npghdr_origheight = nsumm_origheight = 0;
  ndetl_height = 1;
  const bool summary = same(shell::textSetting("rq_reqtype"), shell::textSetting("lb_summary", "Summary"));
  // Gives 4.1 rows for a summary request and 3.1 for the others.
  ncolhdrrows = (summary ? 5 : 4) - 0.9;
  nbasehdrrows = 1.4;
  ntothdrrows = ntotftrrows = nlinesumrows = ncolsumrow = ncolsumlblrow = 0;
  nbaseftrrows = nglobftrrows = 2.1;
  // The layout type is compared in capitals from here on. "Report-Columnar" becomes "COLUMNAR" and
  // then "COLUMNS", so later code has only one name to test.
  clayout_type = upper(trimAll(type.rfind("Report-", 0) == 0 ? type.substr(7) : type));
  if (clayout_type == "COLUMNAR") clayout_type = "COLUMNS";
  const int spaces = static_cast<int>(shell::numberSetting("out_colspc"));
  // The gap between columns is measured as that many blanks in the detail font. The test for a
  // positive number also keeps a negative one from being turned into a huge string length.
  nspace_width = spaces > 0 ? getwidth(std::string(static_cast<size_t>(spaces), ' '), "DETL") : 0;
  nfrx_width = 0;
  cfrx_fit2page = kFullSize;
  // The fit loop works on this copy and may set it to true; the request's own out_fit2pg stays as
  // the user chose it.
  shell::setSetting("ot_fit2pg", rt::Value::logical(shell::flagSetting("out_fit2pg")), false);

  // Column arrays at full length; custom calculations as numbers.
  const size_t count = static_cast<size_t>(shell::numberSetting("fld_cnt"));
  for (const char* name : {"fld_hdr1", "fld_hdr2", "fld_hdralign", "fld_wid", "fld_align", "fld_hidtot"})
    requestArray(name, count, rt::Value::text(""));
  rt::Array& custom = requestArray("fld_cuscal", count, rt::Value::number(0));
  // Text is converted by its leading number, so "3" becomes 3 and text without a number becomes 0.
  // Null and other types become 0 as well.
  for (rt::Value& e : custom.items()) {
    if (e.isText())
      e = rt::Value::number(std::atof(std::string(trimAll(e.asString())).c_str()));
    else if (!e.isNumeric() || e.isNull())
      e = rt::Value::number(0);
  }
  // The stored count is brought in line with the real array length, because the group bands walk
  // the formats up to that count. The test for an empty array must come before its first element
  // is read.
  if (const rt::Variable* f = names().find("cal_form"); f && f->isArray() && !f->array->items().empty() &&
                                                       f->array->at(1).isText() &&
                                                       shell::numberSetting("cal_formcn") != static_cast<double>(f->array->size()))
    shell::setSetting("cal_formcn", rt::Value::number(static_cast<double>(f->array->size())));

  // One element more than there are columns, so that a column number from 1 to the count can serve
  // as the index.
  nfld_width.assign(count + 1, 0);
  shell::setSetting("grp_cnt", rt::Value::number(0), false);
  rt::Array& totals = requestArray("fld_total", count, rt::Value::logical(false));
  (void)totals;
  fld_totcalc.assign(count + 1, 0);
  fld_tothdr.assign(count + 1, "");

  lline2lines = false;
  lline2gap1 = 0.4;
  lline2gap2 = 0.6;
  nline2hdr1 = nline2hdr2 = 0;
  cline2font.clear();
  cline2style.clear();
  nline2size = 0;

  shell::setSetting("oj_cnt", rt::Value::number(0), false);
  for (const char* name : {"oj_norecalias", "oj_hasrecalias"}) {
    if (!names().exists(name)) names().declarePrivate(name);
    names().dimension(name, 2).fill(rt::Value::logical(false));
  }
  oj_setup();
  // Zero means that the detail band is not known yet; the group band routine returns without
  // inserting anything while this holds.
  ndet_bndrec = 0;
  nform_valhpos = nlinesumhpos = 0;
}

// The fields are prepared once, then each pass builds the whole layout on a fresh template copy.
// The loop ends when the columns fit, when the user accepts a wider layout or cancels, or when the
// last fitting step is still too wide. Only the first two lead to a saved file.
bool genreport::frx_main(const std::string& file, const std::string& type) {
  thermopercent(5);
  message(rt::Value::text("Generating Graphical Report Form..."));
  frx_setup(type);

  // A master/detail layout needs group levels.
  if (clayout_type.rfind("MASTER/DETAIL", 0) == 0) {
    // One selected level is enough. The fallback to columns must happen before the fields are
    // prepared and before the layout type is tested further down, since both come after this
    // change.
    bool grouped = false;
    if (const rt::Variable* v = names().find("srt_grp"); v && v->isArray())
      for (const rt::Value& e : v->array->items()) grouped |= e.type() == rt::Type::Logical && e.asLogical();
    if (!grouped) {
      msgsvcverify("WARNING: No groups have been s", "OK",
                   "WARNING: No groups have been selected for this Master/Detail layout. A column layout is produced.");
      msgsvc(rt::Value::text("WARNING: No groups have been s"));
      clayout_type = "COLUMNS";
    }
  }
  if (!prepfld()) return false;
  thermopercent(10);

  // The printable width of this orientation: every pass starts from it, and the template's margin comes
  // off once per pass.
  printableWidth = npaper_width;
  bool firstTry = true, ok = false;
  // A form is never judged too wide, so its first pass is also its last.
  const bool formLayout = clayout_type == "FORM";
  const int sorts = static_cast<int>(shell::numberSetting("srt_cnt"));
  // Prepares the one retry in landscape. Clearing firstTry keeps it from being offered twice, and
  // the width used by the former pass is cleared because the next pass measures again.
  auto landscape = [&] {
    closeForm();
    rt::Value paper = rt::Value::number(1), orient = rt::Value::number(2), none;
    printableWidth = numberOf(winprn(k_paperwidth, paper, orient));
    ctmp_orient = textOf(winprn(k_orien, orient, none));
    firstTry = false;
    nstartcol = 0;
    nfrx_width = 0;
  };
  for (;;) {
    pollEscape();
    npaper_width = printableWidth;
    if (!copy_template()) return false;
    thermopercent(25);
    if (!prepfrx()) return false;
    thermopercent(30);
    const int groups = grpCnt();
    // The bands of all levels go in before any of them is filled, so the positions of headers and
    // footers are worked out with every group band in place. The ascending order matters too, as
    // each level is nested inside the one before.
    for (int level = 1; level <= groups; ++level) grpband(level);
    thermopercent(32);
    for (int level = 1; level <= groups; ++level) {
      pollEscape();
      grpheader(level);
      if (static_cast<size_t>(level) < ngrp_ftrrows.size() && ngrp_ftrrows[static_cast<size_t>(level)] > nbaseftrrows)
        grpfooter(level);
    }
    thermopercent(35);
    // The sort entry after the last sort marks calculations for the whole report. They use the
    // footer routine with a level one above the group count, for which it writes no group
    // description.
    if (textOf(column("srt_opt", sorts + 1)).find("CAL") != std::string::npos) grpfooter(groups + 1);
    thermopercent(40);
    if (formLayout) {
      form();
      thermopercent(90);
    } else {
      columns();
    }
    // An excess of up to 300 units, 0.03 inch, is tolerated: with 80000 units available a layout
    // of 80300 passes and one of 80301 does not.
    const bool tooWide = !formLayout && nfrx_width > npaper_width + 300;
    if (!tooWide) {
      ok = true;
      break;
    }
    // Tested only after the pass has been measured, so the last fitting step still gets its full
    // try before the report is refused.
    if (cfrx_fit2page == kLastTry) {
      msgsvcverify("Cannot Fit on Report", "Cancel",
                   "This report cannot run with this many data items on it. Try removing fields or moving them to "
                   "the second line.");
      msgsvc(rt::Value::text("Cannot Fit on Report"));
      return false;
    }
    if (ctmp_orient == "Landscape") firstTry = false;
    std::string choice;
    const bool fitting = shell::flagSetting("ot_fit2pg");
    if (firstTry) {
      // Without an orientation in the request, landscape is tried unasked, even when fitting is
      // on. With one, the user is asked, unless fitting is already on.
      if (shell::numberSetting("out_worien") == 0) {
        landscape();
        continue;
      }
      if (!fitting) {
        msgsvcverify("Switch Orientation?", "YN",
                     "Some fields did not completely fit on the current layout. Do you want to try to print this "
                     "report in landscape orientation?");
        rt::Value yes = vxmsgsvc(rt::Value::text("Switch Orientation?"));
        if (yes.type() == rt::Type::Logical && yes.asLogical()) {
          landscape();
          continue;
        }
      }
      firstTry = false;
      choice = "Fit";
    }
    // After a refused landscape firstTry is false too, so the question about the width follows
    // within the same pass. The progress display is taken down before that question and put up
    // again only on the way to another pass.
    if (!fitting && !firstTry) {
      thermo("DESTROY");
      choice = vxtoowid();
    }
    if (fitting || choice == "Fit") {
      // Setting the flag makes the later passes go on fitting without asking again.
      shell::setSetting("ot_fit2pg", rt::Value::logical(true), false);
      nfrx_width = 0;
      nstartcol = 0;
      closeForm();
      // The step is chosen before the progress display is rebuilt, so its title shows the value of
      // cfrx_fit2page that the next pass works with.
      fit2page();
      thermo("DESTROY");
      thermo("CREATE", rt::Value::text("Generating Graphical Report Layout"),
             rt::Value::text("for " + proper(shell::textSetting("lb_request", "Request")) + " " +
                             std::string(trimAll(shell::textSetting("rq_name"))) + " (" + cfrx_fit2page + ")"));
      continue;
    }
    if (choice == "Cancel") return false;
    ok = true;  // "Run": the layout stays wider than the paper
    break;
  }
  thermopercent(95);
  if (ok) {
    const int groups = grpCnt();
    // The size test comes first because the footer array need not reach the level after the last
    // group.
    if (static_cast<size_t>(groups + 1) < ngrp_ftrrows.size() && ngrp_ftrrows[static_cast<size_t>(groups + 1)] > nbaseftrrows) {
      std::string caption(trimAll(shell::textSetting("cal_caption")));
      if (!caption.empty()) text_obj("SUMM", 0, nbaseftrrows + nfirstsummary, 0, caption + ":");
    }
    // The chart is an extra: a failure there leaves the layout without it.
    if (shell::numberSetting("cal_outgraph") != 0) {
      try {
        addsummarychart("SUMM", 0, 2.1 + nfirstsummary, 10000);
      } catch (const rt::Error&) {
      } catch (const std::exception&) {
      }
    }
    // The layout replaces the file of that name only when no one else holds it open.
    if (heldOpen(file)) {
      msgsvcverify("The layout file is in use", "OK", "The layout file %C1% is in use and cannot be replaced.");
      msgsvc(rt::Value::text("The layout file is in use"), rt::Value::text(file));
      // Returning false would normally have the entry program delete the file, but it makes the
      // same test for a held file and leaves this one in place.
      ok = false;
    } else {
      theForm.setKind(rpt::Layout::Kind::Report);
      theForm.save(file, olderFormat);
    }
  }
  thermopercent(100);
  message(rt::Value::text("#RESET"));
  closeForm();
  return ok;
}

// ---- copy_template ----

bool genreport::openTemplate(const std::string& path, rpt::Layout& layout) {
  // When the search finds nothing, the path is tried as given, so a missing template ends in the
  // same message as an unreadable one. The error stops here and the caller sees only false.
  std::optional<std::string> found = shell::findFile(path);
  try {
    layout = rpt::Layout::open(found ? *found : path);
    return true;
  } catch (const rt::Error&) {
    msgsvcverify("Could not open the template", "OK", "Could not open the template %C1%.");
    msgsvc(rt::Value::text("Could not open the template"), rt::Value::text(path));
    return false;
  }
}

bool genreport::copy_template() {
  std::string path = vxtempla("FRX", "COPY", cplatform, shell::textSetting("out_style"));
  if (path.empty()) {
    msgsvcverify("Could not load the Report temp", "OK", "Could not load the %C1% template.");
    msgsvc(rt::Value::text("Could not load the Report temp"), rt::Value::text(proper(shell::textSetting("lb_request", "Request"))));
    return false;
  }
  thermopercent(15);
  rpt::Layout templ;
  if (!openTemplate(path, templ)) return false;
  thermopercent(17);
  // The pass works on a copy, so its records never reach the template, which goes out of scope at
  // the end of this method. An empty platform name stands for Windows.
  theForm = templ.platformCopy(cplatform.empty() ? std::string(kWindows) : cplatform, false);
  theForm.setKind(rpt::Layout::Kind::Report);
  formOpen = true;
  // The column is looked up before it is read because a style table may lack it. A missing table,
  // row or column, or a value that is not logical, selects the newer format.
  rt::WorkArea* style = rt::session().find("Rpt_Style");
  rt::Value character = style && style->used() && !style->eof() && style->table().fieldIndex("character") >= 0
                            ? style->get("character")
                            : rt::Value();
  olderFormat = character.type() == rt::Type::Logical && character.asLogical();
  thermopercent(20);
  return true;
}

// ---- Esc ----

void genreport::trapescape() {
  // The exception leaves all passes and loops at once, takes down the progress display on the way
  // and ends in the entry program as a silent failure.
  if (vxescape()) {
    lescaped = true;
    throw GenerationInterrupted{};
  }
}

bool genreport::vxescape() { return shell::vxescape(true, "Abort Report Layout Generation?"); }

bool genreport::lbx_main(const std::string&, const std::string&) { return false; }
void genreport::oj_setup() {}

}  // namespace layout
