#pragma once
// genreport: the generator of a report layout. One object per generation: it holds the layout being
// written (the table the program calls The_Form), the band fonts every writer measures and writes with, the
// band heights and row counts that place each object, and the fit state of the fit-to-page ladder.
//
// The object writers (expr_obj, text_obj, box_obj, ...) append one record each to the layout; vpos places a
// row of a band; the width model (charwidth, getwidth, cols2width, ...) converts characters and rows into
// layout units with the host's font metrics; prepfrx adapts the template copy to the request before any
// field is written. Shared routines are reached through small virtual forwarders, so that a subclass can
// replace them.
//
// Units are ten-thousandths of an inch; the generator works at 96 pixels per inch. Values it shares by name
// with the routines it calls (grp_cnt, warned_fonts, ...) are named values of the run; the request's
// column values are the fld_ arrays, and the current data item is the current record of Rpt_Ditem.
// Qt-free.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/layout.h"
#include "runtime/host/host.h"
#include "runtime/value/value.h"

namespace layout {

// The fit states of the fit-to-page ladder.
inline constexpr const char* kFullSize = "Full Size";
inline constexpr const char* kDownFonting = "Down Fonting";
inline constexpr const char* kShrinkingFields = "Shrinking Fields";
inline constexpr const char* kLastTry = "Last Try";

// A colour given as its three parts.
struct Rgb {
  int red = 0, green = 0, blue = 0;
};

class genreport {
 public:
  genreport();
  virtual ~genreport();
  genreport(const genreport&) = delete;
  genreport& operator=(const genreport&) = delete;

  // ---- properties, in the order of the class ----
  bool lshowthermo = false;
  std::string cfrxformat = "GUI";
  bool lescaped = false;
  double nband_height = 0;
  double nband_fudge = 0;
  double nmacbandadjust = 0;
  double npixelsperinch = 0;
  std::string cplatform;
  double none_pixel = 0;
  std::string ctmp_orient;
  std::string ctitl_face, ctitl_style;
  double ntitl_size = 0;
  std::string cphdr_face, cphdr_style;
  double nphdr_size = 0;
  std::string cghdr_face;
  double nghdr_size = 0;
  std::string cghdr_style;
  std::string cdetl_face, cdetl_style;
  double ndetl_size = 0;
  std::string cgftr_face, cgftr_style;
  double ngftr_size = 0;
  std::string csumm_face, csumm_style;
  double nsumm_size = 0;
  double npaper_width = 0;
  int nbnd_title = 0, nbnd_pghdr = 0, nbnd_grphdr = 0, nbnd_detail = 0, nbnd_grpftr = 0, nbnd_pgftr = 0,
      nbnd_summ = 0;
  std::string ccount_pict;
  double ncount_width = 0;
  double nstartcol = 0;
  double nttl_height = 0;
  double npghdr_height = 0;
  double ndetl_height = 0;
  double npgftr_height = 0;
  double nbasehdrrows = 0;
  double ncolhdrrows = 0;
  double ntothdrrows = 0;
  double ncolsumrow = 0;
  double ncolsumlblrow = 0;
  double ntotftrrows = 0;
  double nbaseftrrows = 0;
  double nglobftrrows = 0;
  double nlinesumrows = 0;
  double npghdr_origheight = 0;
  double nsumm_origheight = 0;
  double ndetladdheight = 0;
  double nfrx_width = 0;
  std::string cfrx_fit2page;
  double nspace_width = 0;
  double nghdr_basesize = 0, ngftr_basesize = 0;
  bool lline2lines = false;
  double lline2gap1 = 0;
  double lline2gap2 = 0;
  double nline2hdr1 = 0;
  std::string cline2font;
  double nline2size = 0;
  std::string cline2style;
  int ndet_bndrec = 0;  // record number (from 1) of the detail band in the layout
  double nlinesumhpos = 0;
  std::string clayout_type;
  bool lmonofont = false;
  double nform_valhpos = 0;
  double ncolhdr_height = 0;
  double ncaltype = 0;
  double nfirstsummary = 0;
  std::string cdesc_face;
  double ndesc_size = 0;
  std::string cdesc_style;

  // Created while generating. Group arrays are indexed by level from 1; the arrays of one more element
  // hold the grand totals at grp_cnt + 1. nfld_width is indexed by column from 1.
  double nline2hdr2 = 0;
  std::vector<double> nfld_width;
  std::vector<std::string> cgrp_key, cgrp_agop, cgrp_name, cgrp_breakexp;
  std::vector<double> ngrp_hdrhpos, ngrp_hdrrows;
  std::vector<int> ngrp_calgrp, ngrp_formgrp;
  std::vector<double> ngrp_sumhpos, ngrp_ftrrows;
  std::vector<double> fld_totcalc;
  std::vector<std::string> fld_tothdr;
  std::vector<double> ahpos;

  // The column being laid out: its number (from 1) and its width, set by the column builder.
  int fld = 0;
  double col_width = 0;
  // The height of the template's title band as found (0 without one).
  double ntitl_origheight = 0;

  // The layout being written (The_Form) and whether it is open.
  rpt::Layout theForm;
  bool formOpen = false;
  // Closes The_Form (the layout in memory is dropped).
  void closeForm();

  // Sets the generator constants: 96 pixels per inch, the band bar and fudge, one pixel, the platform,
  // the band codes, the count picture and its width.
  void setConstants();

  // ---- object writers ----
  double vpos(std::string_view band, int group, double row);
  void expr_obj(std::string_view band, int group, double row, double hpos, std::string_view expr,
                std::optional<double> width = {}, std::optional<std::string> picture = {},
                std::string_view type = {}, std::string_view comment = {}, std::optional<int> alignment = {},
                bool bottom = false, std::string_view tag = {});
  void text_obj(std::string_view band, int group, double row, double hpos, std::string_view text,
                std::string_view justify = {}, bool noMacroCheck = false, std::string_view comment = {},
                bool isCount = false, std::optional<int> alignment = {});
  void box_obj(std::string_view band, int group, double row, double hpos, std::string_view kind,
               std::optional<double> width = {}, std::string_view comment = {}, bool top = false,
               std::optional<Rgb> colour = {});
  void shade_obj(std::string_view band, int group, double row, double hpos, std::string_view kind,
                 std::optional<double> width = {}, std::string_view comment = {}, bool top = false,
                 std::optional<Rgb> colour = {});
  void bmp_obj(std::string_view band, int group, double row, double hpos, std::string_view expr,
               std::string_view comment = {}, std::optional<int> alignment = {}, bool bottom = false);
  rt::Font itemfont(std::string_view band);
  int style_no(std::string_view letters);
  std::string bold_style(std::string_view letters);
  void verify_font(std::string_view bandName, std::string_view face, double size, std::string_view style);
  int color2rgb(double colour, std::string_view part);
  void print_when(std::string_view expr);
  void no_repeat();
  void checklincnt(int group);
  void linecounter();
  void calc_sum(int group, int totalType = 2);
  void breakformat(std::string_view format, double lines, int headerRecord, int footerRecord);
  std::string rptvar_name(std::string_view name, int group);

  // ---- widths, row heights and fit to page ----
  double charwidth(std::string_view band);
  double getwidth(std::string_view text, std::string_view band, bool withoutExtra = false);
  double cols2width(double chars, std::string_view band, std::string_view heading1 = {},
                    std::string_view heading2 = {});
  double width2cols(double width, std::string_view band);
  double rows2height(double rows, std::string_view band, bool isText = false, std::string_view face = {},
                     double size = 0, std::string_view style = {});
  double height2rows(double height, std::string_view band, bool keepFractions = false);
  double adjustwidth(std::string_view method, double amount);
  void fit2page();
  // Lowers one band's size to the first of size - 2, - 3, - 1 that the face is offered at; true when it
  // changed.
  bool downfont(std::string_view face, double size, double& bandSize);
  virtual std::string vxtoowid();

  // ---- template preparation ----
  bool prepfrx(double titleRows = 0, double pageHeaderRows = 0);
  virtual bool bandcheck();
  // Whether a level's group format rows (cal_form, cal_lines from row ngrp_formgrp) hold the format.
  virtual bool hasformat(std::string_view option, int level);

  // ---- the driver ----
  // The whole generation of a report layout into `file` (the page form is accepted and has no effect).
  bool generatereport(const std::string& file, const std::string& type, const std::string& pageForm = {});
  // Paper, hooks and fonts, then the body for the kind ("FRX" frx_main, "LBX" lbx_main; type "XTAB"
  // xtab_main). The method the program calls genreport.
  bool genreport_(const std::string& file, const std::string& type, const std::string& kind);
  // The report layout with its fit loop.
  bool frx_main(const std::string& file, const std::string& type);
  // The fresh template copy every pass starts from (The_Form).
  virtual bool copy_template();
  // Reads a template or layout file (found whatever its letter case); false, with the message, when it
  // cannot be opened.
  bool openTemplate(const std::string& path, rpt::Layout& layout);
  // Takes an Esc that is waiting: asks through vxescape and ends the generation (GenerationInterrupted)
  // when the answer is to interrupt.
  void trapescape();
  virtual bool vxescape();
  // The label body (genlabel's).
  virtual bool lbx_main(const std::string& file, const std::string& type);
  // The query engine's outer-join set-up: fills oj_cnt, oj_norecalias and oj_hasrecalias.
  virtual void oj_setup();
  // The set-up of frx_main before its passes: properties, column arrays, the outer joins.
  void frx_setup(const std::string& type);

  // ---- field preparation ----
  bool prepfld();
  double hdrlinelen(std::string_view agop, std::string_view band);
  void goeof();
  void thermopercent(int percent);
  void thermo(std::string_view action, const rt::Value& caption = {}, const rt::Value& text = {});
  bool filer(std::string_view function, std::string_view file, std::string_view second = {});
  int getmaxlines();
  std::string getheaderposition(int column);
  std::string getcalhdr(int code);
  std::string calc_desc(int row);

  // ---- the writers of groups, columns and totals ----
  virtual void grpband(int level);
  virtual void grpheader(int level);
  virtual void grpfooter(int level);
  virtual void columns();
  virtual void form();
  // The count-of-records column `n`, the `counted`-th column laid out.
  void summcount(int n, int counted);
  // One description line: label and value (the Form layout's pairs in "DETL"). A group value carries the
  // drill-down and outline markup of `linkLevel` (0: `level`; a Master/Detail header row gives its own).
  // `labelPos`, when given, places the label there (a smart group's label takes its value's place).
  void item_desc(std::string_view band, int level, double row, std::string_view agop, std::string_view key,
                 std::string_view resultName, double valuePos, double indent = 0, int linkLevel = 0,
                 std::optional<double> labelPos = {});
  // Where each level's description goes in a Master/Detail header, indexed by level from 1: its row (from
  // 0) and, for a smart group, its place on that row (from 0; -1 for an ordinary level, which has a row of
  // its own). Consecutive smart levels share a row, at most cal_rowitems (2 when it is no number) to a row.
  struct HeaderPlace {
    int row = 0, slot = -1;
  };
  std::vector<HeaderPlace> headerplaces();
  // The calculation rows of a level's footer (the group calculations' writer); answers how many rows.
  virtual int grpcalcs(int level);
  // Whether a calculation row is a weighted average whose weight item is not in the data dictionary (or has
  // no expression): such a row is left out of the layout, which still generates.
  bool refusedcalc(int row);
  // Says that the weighted average of an item is left out because its weight item is missing.
  void refuseweighted(std::string_view itemName, std::string_view weight);
  // Positions Rpt_Ditem for a count calculation's value: on the item of the first column that is not a
  // count of a data item (past the end when that column counts records).
  void countItem();
  // A single line across the printable width at a row of a band.
  void paperLine(std::string_view band, int level, double row, std::string_view comment);
  // Whether a level's header and footer get description lines (pg_frxtext, or not the innermost of several).
  bool describes(int level);
  // Adds a print-when condition to a record; the condition of a footer line of an inner level.
  void printWhenOn(rpt::LayoutRecord& record, std::string_view expr);
  static std::string lineCountCondition(int group);
  // The totals of a totalled column (the column totals' writer).
  virtual void subtotals(int n);
  // The total of the current column for one level: a running total of its value, or its other summary.
  void normaltotals(int level);
  void othertotal(int level);
  // Appends a report variable (none for an empty name); the initial value defaults by the item's type.
  void rpt_variable(std::string_view name, std::string_view expr, bool release, std::string_view initial,
                    int calculation, int level);
  // A separate-line other summary of the current column: label at the left margin, value at the level's
  // value position, on the column's row of the separate-line area.
  void separatelinetotal(int level);
  // The two report variables (sum and weight) of an other summary's weighted average for one level.
  void getweighteddata(int level);
  // The weighted-average expression of the sum and weight variables of `base` (by default the first 7
  // characters of the field name) for a level: the ratio, put in place of the field name inside the layout
  // expression when it holds it.
  std::string wavgexp(std::string_view fieldName, int level, std::string_view layoutExpr, std::string_view base = {});
  // The base name of a weight variable: the base cut to 7 characters, then "W", so that it never shares a
  // name with the sum variable of the same base.
  static std::string weightbase(std::string_view base);
  // The current item's summary expression with its tags resolved for a level; each <V> tag becomes a report
  // variable (a sum reset at the level).
  std::string taggedexp(int level);
  // The summary chart's picture object at a row of the summary band; the band grows by 45000.
  void addsummarychart(std::string_view band, int level, double row, double hpos);
  // A field (trimmed text) of the data item of a key; the current data item stays current.
  std::string itemfield(std::string_view key, std::string_view field);
  // Per pass of the column builder: separate-line summaries numbered so far, footers with their bottom line.
  int nseplines = 0;
  std::vector<int> footerlines;
  // The column being totalled: its position, width in characters, value expression and alignment.
  double col_hpos = 0, col_chars = 0;
  std::string col_value;
  std::optional<int> col_align;
  // The running horizontal position of a detail line from 2, and moving it on by a width.
  double getrowposition(int line) const;
  void setrowposition(int line, double width);
  // The current data item's layout expression for a result column.
  std::string valueExpression(const std::string& resultName);
  // Whether an alias is one an outer join may leave without rows (oj_norecalias).
  bool outerJoined(const std::string& alias) const;

  // ---- forwarders ----
  virtual rt::Value winprn(int code, rt::Value& a, rt::Value& b);
  virtual rt::Value devmode(const std::string& tags, int code);
  virtual void message(const rt::Value& text);
  virtual void configcheck();
  virtual bool xtab_main();
  virtual std::string vxtempla(std::string_view type, std::string_view mode, std::string_view platform,
                               std::string_view style);
  virtual bool vxnetuse(const std::string& file, bool exclusive, int wait, const std::string& alias);
  virtual double vxtstamp();
  virtual std::string vxparser(std::string& text, std::string_view delimiter);
  virtual void vxgorecn(double recno);
  virtual rt::Value vxmsgsvc(const rt::Value& key, const rt::Value& values = {});
  virtual rt::Value msgsvc(const rt::Value& key, const rt::Value& values = {});
  virtual void msgsvcverify(std::string_view key, std::string_view function, std::string_view text);
  virtual std::string evalmacro(std::string_view text);
  virtual std::string addpictfn(std::string_view picture, std::string_view functions);
  virtual std::string macro_type(std::string_view expression);

  // ---- helpers of the writers ----
  // The band font of a band code (its first four letters: TITL, PHDR, GHDR, DETL, GFTR, SUMM, DESC).
  rt::Font bandFont(std::string_view band) const;
  // The size of a band's font, to lower it.
  double* bandSize(std::string_view band);
  // A pixel count in layout units.
  double pixels(double p) const;
  // The number of group levels (grp_cnt).
  int grpCnt() const;
  // Positions Rpt_Ditem on the data item of a key; past its end (false) when there is none.
  bool seekItem(std::string_view key);
  // An Esc between steps: trapescape when one is waiting.
  void pollEscape();
  // The usable width of the current orientation (printable width less the template's margin) once known.
  double usableWidth = 0;
  // The paper's printable width of the current orientation, before the template's margin.
  double printableWidth = 0;
  // The layout is written in the older 2.x format (a character style).
  bool olderFormat = false;
  // The last record written.
  rpt::LayoutRecord& last();
  // Appends a stamped record.
  rpt::LayoutRecord& append(rpt::LayoutRecord r);

 protected:
  // A field of the current data item (Rpt_Ditem); an undefined value when it is not open or at its end.
  rt::Value item(std::string_view field) const;
  // An element of a request array (fld_key, ...) at index `n`; undefined when there is none.
  rt::Value column(std::string_view array, int n) const;
  // Whether a font is monospaced: "WWW" and "iii" measure the same.
  bool monospaced(const rt::Font& font) const;
  // The sample text of a column of `chars` characters of the current data item.
  std::string sampleText(double chars) const;

 private:
  bool isCrossTab() const;
  int fitRung_ = 0;
  // The column headings' band, level and row, and line 1's running position, while columns are laid out.
  std::string headingBand_ = "PHDR-COLUMN";
  int headingGroup_ = 0;
  double headingRow_ = 0;
  double line1pos_ = 0;  // the next rung of the shrinking ladder
};

// Thrown when the user interrupts a generation with Esc; the entry program catches it.
struct GenerationInterrupted {};

// The entry program: generates the report layout `file` for the output type with a genreport, or with
// `generator` when one is given. False on failure or interruption: then no layout of that name is left (one
// that another process holds open stays as it was), The_Form is closed, and the request, the style and the
// template are unchanged.
bool vxfrxgen(const std::string& file, const std::string& type, const std::string& pageForm = {},
              genreport* generator = nullptr);

// Whether another process holds a layout file open (it cannot be opened exclusively).
bool layoutHeldOpen(const std::string& file);

// Runs one generation of the layout `file` (what: "report", "label"): an interruption or an rt::Error (shown)
// gives false; afterwards The_Form is closed, and after a failure no layout of that name is left (one that
// another process holds open stays as it was).
bool runGeneration(genreport& g, const std::string& file, const std::string& what, const std::function<bool()>& body);

// A text as an expression literal that none of its characters can end: in double quotes, else single
// quotes, else square brackets, else pieces joined with "+".
std::string textLiteral(std::string_view text);

}  // namespace layout
