// The label layout generator: the template copy, the label geometry from a label format (or the labels
// across of an older request), the label lines of the detail band and the entry program.

#include "layout/genlabel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "layout/genvalues.h"
#include "layout/records.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// Looked up afresh at each call, so no reference to a name table outlives the runtime it belongs
// to.
rt::Names& names() { return rt::current().names(); }

// The name is declared before it is assigned, so that the value goes to the current frame and an
// outer variable of the same name keeps its own.
void privateValue(std::string_view name, rt::Value v) {
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}


// Puts the selected work area back when the scope ends. findFormat and lbx_main have several early
// returns, and the destructor covers them all.
struct KeepSelected {
  rt::Session& s = rt::session();
  int former = s.selected();
  ~KeepSelected() {
    // Zero or less means that there is no area to go back to.
    if (former > 0) s.select(former);
  }
};

// The label format of that name in VX_Labels (opened from pg_labelfl when it is not open).
struct LabelFormat {
  std::string name;
  int across = 1;
  // These measures are taken from the format's columns without conversion and go as they are into
  // the header and band records of the layout.
  double margin = 0, height = 0, width = 0, between = 0, top = 0;
  bool metric = false;
};

// Gives the first record whose name matches. A table that can't be found, a table that can't be
// opened and an unknown name all give nullopt, so the caller needs only one message.
std::optional<LabelFormat> findFormat(std::string_view wanted) {
  rt::Session& s = rt::session();
  KeepSelected keep;
  rt::WorkArea* table = s.find("VX_Labels");
  if (!table) {
    std::string file = shell::textSetting("pg_labelfl", "VXLABELS.DBF");
    std::optional<std::string> found = shell::findFile(file);
    if (!found) return std::nullopt;
    rt::UseOptions o;
    o.area = 0;
    // The alias is the name looked for at the top, so a later call finds the open table and does
    // not open it a second time.
    o.alias = "VX_Labels";
    o.again = true;
    try {
      table = &s.use(*found, o);
    } catch (const rt::Error&) {
      return std::nullopt;
    }
  }
  // The scan below moves the record pointer of a table that others may be using, so its position
  // is kept. At end of file there is no record to return to, and 0 marks that.
  const double at = table->eof() ? 0 : table->recno();
  std::optional<LabelFormat> result;
  for (table->goTop(); !table->eof(); table->skip()) {
    if (!same(textOf(table->get("name")), wanted)) continue;
    LabelFormat f;
    f.name = textOf(table->get("name"));
    f.across = static_cast<int>(numberOf(table->get("columns")));
    f.margin = numberOf(table->get("glmargin"));
    f.height = numberOf(table->get("gheight"));
    f.width = numberOf(table->get("gwidth"));
    f.between = numberOf(table->get("gspacebtwn"));
    f.top = numberOf(table->get("gpghdrhgt"));
    f.metric = flagOf(table->get("metric"));
    result = f;
    break;
  }
  if (at > 0) table->goTo(static_cast<uint32_t>(at));
  return result;
}

// Replaces every `from` (as written) in `text` by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, and the loop below would never end.
  if (from.empty()) return text;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again: with "qty" and "qty_1", "qty*2" becomes "qty_1*2" and the next search
  // starts at the "*".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// ---- the entry program ----

bool vxlbxgen(const std::string& file, const std::string& type, const std::string& pageForm, genlabel* generator) {
  // Holds the generator made here until runGeneration has returned, because the callback uses it
  // by reference. A generator passed in stays the caller's.
  std::unique_ptr<genlabel> own;
  if (!generator) own = std::make_unique<genlabel>();
  genlabel& g = generator ? *generator : *own;
  return runGeneration(g, file, "label", [&] { return g.generatelabel(file, type, pageForm); });
}

// ---- generatelabel ----

bool genlabel::generatelabel(const std::string& file, const std::string& type, const std::string& pageForm) {
  (void)pageForm;
  message(rt::Value::text("Creating label..."));
  clbxformat = "GUI";
  // The values shared by name with the routines of the generation, and the sample values named after the
  // columns, live for this generation only.
  rt::Names::Frame frame = names().pushFrame();
  privateValue("grp_cnt", rt::Value::number(0));
  privateValue("warned_fonts", rt::Value::text(""));
  privateValue("glxtab", rt::Value::logical(false));
  // The inherited driver does the run, with this class's copy_template and lbx_main in place of
  // the report's.
  const bool ok = genreport_(file, type, "LBX");
  message(rt::Value::text("#RESET"));
  // Some failing paths of lbx_main have closed the form already, so closeForm must bear being
  // called twice.
  if (!ok) closeForm();
  return ok;
}

rt::Value genlabel::vxtochar(const rt::Value& value, std::string_view conversion, std::string_view picture,
                             bool expressionMode) {
  return shell::vxtochar(value, conversion, picture, expressionMode);
}

// ---- copy_template ----

bool genlabel::copy_template() {
  // Builds The_Form from the style's template. It returns false after a message when there is no
  // template or it can't be opened; theForm and formOpen are set only once the open has succeeded.
  std::string path = vxtempla("LBX", "COPY", cplatform, shell::textSetting("out_style"));
  if (path.empty()) {
    // The first argument is the key of the message, and msgsvc below passes the same key with the
    // value for %C1%. The two strings must stay identical.
    msgsvcverify("Could not load the Label templ", "OK", "Could not load the %C1% label template.");
    msgsvc(rt::Value::text("Could not load the Label templ"),
           rt::Value::text(proper(shell::textSetting("lb_request", "Request"))));
    return false;
  }
  std::optional<std::string> found = shell::findFile(path);
  rpt::Layout templ;
  try {
    // When the search finds nothing, the path is tried as it stands, and a failure is reported
    // with that path.
    templ = rpt::Layout::open(found ? *found : path);
  } catch (const rt::Error&) {
    msgsvcverify("Could not open the template", "OK", "Could not open the template %C1%.");
    msgsvc(rt::Value::text("Could not open the template"), rt::Value::text(path));
    return false;
  }
  // Only this platform's records stay, its font resources with them; the copy is packed when saved.
  theForm = templ.platformCopy(cplatform.empty() ? std::string(kWindows) : cplatform, true);
  theForm.setKind(rpt::Layout::Kind::Label);
  formOpen = true;
  return true;
}

// ---- lbx_main ----

bool genlabel::lbx_main(const std::string& file, const std::string& type) {
  // Stays for the whole method, since the item lookups below can change the selected area.
  KeepSelected keep;
  clayout_type = "LABELS";
  cfrx_fit2page = kFullSize;
  shell::setSetting("glxtab", rt::Value::logical(false), false);
  if (!copy_template()) return false;

  const bool labelRequest = same(shell::textSetting("rq_reqtype"), shell::textSetting("lb_labels", "Labels"));
  const std::string formatName(trimAll(shell::textSetting("out_label")));
  // There are three cases. A label request uses a format and places columns by fld_line; another
  // request that names a format takes its geometry but gives each column its own row; the older
  // kind takes only the number of labels across from the type.
  const bool formatStyle = labelRequest || !formatName.empty();

  // The label geometry.
  int across = 1;
  double labelHeight = 0, labelWidth = 0, columnWidth = 0;
  LabelFormat format;
  if (formatStyle) {
    if (!labelRequest) shell::setSetting("fld_indent", rt::Value::number(0), false);
    std::optional<LabelFormat> f = findFormat(formatName);
    if (!f) {
      msgsvcverify("Can't find Label", "OK", "Can't find Label format %C1%.");
      msgsvc(rt::Value::text("Can't find Label"), rt::Value::text(formatName));
      // The form is open by now; generatelabel closes it when it sees the false.
      return false;
    }
    format = *f;
    // A format with no column count still gives one label across.
    across = std::max(format.across, 1);
    labelHeight = format.height;
    labelWidth = format.width;
  } else {
    shell::setSetting("fld_indent", rt::Value::number(0), false);
    const std::string word = upper(type);
    across = contains(word, "THREE") ? 3 : contains(word, "TWO") ? 2 : 1;
    // The value -1 stands in the width for a single label across. Otherwise the paper is shared
    // evenly: a type containing "TWO" on a paper width of 80000 gives 40000.
    columnWidth = across == 1 ? -1 : npaper_width / across;
  }

  // The column scan: the included columns and the label rows they need.
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  std::vector<int> included;
  double rowsNeeded = 0;
  bool pictures = false;
  auto isCount = [&](int n) { return same(textOf(column("fld_agop", n)), "Count"); };
  auto isLiteral = [&](int n) { return startsWith(textOf(column("fld_key", n)), "\""); };
  auto lineOf = [&](int n) { return std::max(1.0, numberOf(column("fld_line", n))); };
  for (int n = 1; n <= count; ++n) {
    bool picture = false;
    // Counts and literals have no data item and are not looked up. For the others seekItem places
    // the item table, and the item() calls below read that record.
    if (!isCount(n) && !isLiteral(n) && seekItem(textOf(column("fld_key", n)))) {
      picture = upper(textOf(item("rdi_fldtyp"))) == "G";
      // A general field that is not a bitmap can't be shown, so it takes no row and is not
      // included.
      if (picture && !flagOf(item("rdi_isbmp"))) continue;
    }
    if (!flagOf(column("fld_rpt", n))) continue;
    if (picture) {
      pictures = true;
      // The frame height is scaled by 10000 before it is turned into rows, and a picture takes at
      // least one row.
      rowsNeeded += std::max(1.0, height2rows(numberOf(item("rdi_frameh")) * 10000, "DETL"));
    } else if (formatStyle && labelRequest) {
      rowsNeeded = std::max(rowsNeeded, lineOf(n));
    } else {
      rowsNeeded += 1;
    }
    included.push_back(n);
  }

  // The template scan.
  npghdr_height = ncolhdr_height = 0;
  const double bandBar = nband_height + nband_fudge;
  for (rpt::LayoutRecord& r : theForm.records()) {
    if (isHeader(r, r.platform)) {
      if (formatStyle) {
        r.name = format.name;
        r.hpos = format.margin;
        // In the header record vpos carries the number of labels across, not a position.
        r.vpos = across;
        r.height = format.between;
        r.width = across == 1 ? -1 : labelWidth;
        r.ruler = format.metric ? 2 : 1;
        r.environ = false;
        r.top = true;
        // The format's margin is raised to the configured minimum, never lowered.
        r.hpos = std::max(r.hpos, shell::numberSetting("pg_lblindent", 2562));
      } else {
        r.environ = false;
        r.vpos = across;
        r.width = columnWidth;
      }
    } else if (isBand(r, 1, r.platform)) {
      if (formatStyle) r.height = format.top;
      npghdr_height = r.height + bandBar;
    } else if (isBand(r, 2, r.platform)) {
      ncolhdr_height = r.height + bandBar;
    } else if (isBand(r, 4, r.platform)) {
      if (formatStyle) r.height = labelHeight;
      // Rounding keeps a small remainder in the height conversion from looking like a missing row.
      // The height used is already the format's, set just above.
      const double offered = std::round(height2rows(r.height, "DETL"));
      if (rowsNeeded > offered) {
        // With pictures the height is not negotiable: the generation stops instead of offering
        // more lines.
        if (pictures) {
          msgsvcverify("Your Label is not as high as y", "OK",
                       "Your Label is not as high as your chosen items and pictures need.");
          msgsvc(rt::Value::text("Your Label is not as high as y"));
          closeForm();
          return false;
        }
        msgsvcverify("Your label template is set up ", "YN",
                     "Your label template is set up for %C1% lines. Do you want to add the %C2% missing lines?");
        // The values for %C1% and %C2% travel in one string, joined by "~": 4 rows offered and 6
        // needed give "4~2".
        rt::Value yes = vxmsgsvc(rt::Value::text("Your label template is set up "),
                                 rt::Value::text(std::to_string(static_cast<int>(offered)) + "~" +
                                                 std::to_string(static_cast<int>(rowsNeeded - offered))));
        // On a no, the band keeps its height and the generation goes on with all its lines.
        if (flagOf(yes)) r.height = rows2height(rowsNeeded, "DETL");
      }
    }
  }

  // Sample values named after the columns, so that the type of an expression in a literal can be tested.
  for (int n = 1; n <= count; ++n) {
    // This loop must run before the label lines are built, because macro_type there tests
    // expressions that may name these columns. It covers columns that are not printed too, since
    // an expression can use them.
    if (isCount(n) || isLiteral(n)) continue;
    const std::string name = textOf(column("fld_name", n));
    if (name.empty() || !seekItem(textOf(column("fld_key", n)))) continue;
    const std::string t = upper(textOf(item("rdi_fldtyp")));
    // Stays in force for any type not tested below.
    rt::Value sample = rt::Value::text("A");
    const int64_t now = rt::current().clock().now();
    if (t == "D") sample = rt::Value::date(rt::julianOf(now));
    else if (t == "L") sample = rt::Value::logical(true);
    else if (t == "N") sample = rt::Value::number(1);
    else if (t == "T") sample = rt::Value::dateTime(now / 1000 * 1000);
    privateValue(name, sample);
  }

  // The label lines.
  const double indent = cols2width(shell::numberSetting("fld_indent"), "DETL");
  double row = 0;
  std::string line;
  // The print-when condition of the column handled last. Each branch below sets or clears it, so
  // that the condition of an earlier column does not reach a later line.
  std::string lastWhen;
  for (size_t i = 0; i < included.size(); ++i) {
    pollEscape();
    const int n = included[i];
    fld = n;
    const std::string key = textOf(column("fld_key", n));
    std::string expr;
    bool picture = false;
    if (isCount(n)) {
      goeof();
      lastWhen.clear();
      expr = "TRANSFORM(Item_count," + textLiteral(shell::textSetting("pg_cntoutpict", "999,999")) + ")";
    } else if (isLiteral(n)) {
      goeof();
      lastWhen.clear();
      expr = key;
      // A literal starting with "& holds an expression. With "&qty" the inner text is qty; if that
      // is numeric and the format style is used, the result is " "+ALLTRIM(STR(qty)), ready to be
      // joined to other text.
      if (startsWith(key, "\"&")) {
        std::string inner = key.substr(2);
        if (!inner.empty() && inner.back() == '"') inner.pop_back();
        const std::string t = upper(macro_type(inner));
        // An expression whose type can't be found stays the quoted literal it was.
        if (t == "U" || t.empty()) {
          expr = key;
        } else if (!formatStyle) {
          // Outside the format style a line holds a single column, so the value need not be made
          // text for joining.
          expr = inner;
        } else if (t == "C") {
          expr = "TRIM(" + inner + ")";
        } else if (t == "L") {
          expr = "IIF(" + inner + ",\"Yes\",\"No\")";
        } else if (t == "N") {
          expr = "\" \"+ALLTRIM(STR(" + inner + "))";
        } else if (t == "D") {
          expr = "DTOC(" + inner + ")";
        }
      }
    } else if (!seekItem(key)) {
      lastWhen.clear();
      msgsvcverify("Can't find Data Item  %C1%  on", "OK", "Can't find Data Item  %C1%  on this label.");
      msgsvc(rt::Value::text("Can't find Data Item  %C1%  on"), rt::Value::text(key));
      // The layout is still produced, with the unknown key printed in the column's place.
      expr = textLiteral(key + " NOT FOUND!");
    } else {
      const std::string itemType = upper(textOf(item("rdi_fldtyp")));
      picture = itemType == "G";
      expr = std::string(trimAll(textOf(item("rdi_frxexp"))));
      const std::string field = textOf(item("rdi_fldnam"));
      const std::string name = textOf(column("fld_name", n));
      // The item's expression uses the source field, but the data carries the output name. With
      // field amount and output name amount_a, amount/100 becomes amount_a/100.
      if (!field.empty() && !same(field, name) && contains(upper(expr), upper(field))) expr = replaceAll(expr, field, name);
      // In the format style the line is text: each value is turned into text before it is joined, and a
      // print-when condition then gives the value or an empty text.
      if (formatStyle && !picture) {
        expr = textOf(vxtochar(rt::Value::text(expr), "", "", true));
        if (itemType == "C") expr = "TRIM(" + expr + ")";
      }
      lastWhen = std::string(trimAll(textOf(item("rdi_frxwhn"))));
      // A false condition must give an empty text here, so that the other parts of a joined line
      // still print.
      if (!lastWhen.empty() && !picture) expr = "IIF(" + lastWhen + "," + expr + ",\"\")";
    }

    // The column's row.
    if (formatStyle && labelRequest && !picture) {
      // The row comes from the request and not from a running count, so columns on the same line
      // get the same row.
      row = lineOf(n);
    } else if (picture) {
      row += 1;
      double frameWidth = numberOf(item("rdi_framew")) * 10000;
      // A picture is never wider than the label in the format style. With several labels across in
      // the older style it takes the column's width instead of its own.
      col_width = formatStyle ? (labelWidth > 0 ? std::min(frameWidth, labelWidth) : frameWidth)
                              : (columnWidth > 0 ? columnWidth : frameWidth);
      bmp_obj("DETL-LABEL", 0, row, 0, expr);
      // Leaves row on the picture's last row: after row 1, a picture three rows high starts at 2
      // and ends at 4, so the next column goes to 5.
      row += std::max(1.0, height2rows(numberOf(item("rdi_frameh")) * 10000, "DETL")) - 1;
      continue;
    } else {
      row += 1;
    }

    if (!line.empty()) line += " + ";
    line += expr;
    // The 99 stands for "no next column to join" and makes the line be written now.
    const double nextLine =
        (i + 1 < included.size() && formatStyle && labelRequest) ? lineOf(included[i + 1]) : 99;
    if (nextLine <= lineOf(n) && formatStyle && labelRequest) continue;
    // The semicolon is added only when the line does not already end with one.
    if (shell::flagSetting("pg_noblank") && (line.empty() || line.back() != ';')) line += ";";
    const double width = labelWidth - indent;
    // A width is passed only when the label is wider than the indent, and is then at least 1001: a
    // label of 1500 with an indent of 800 leaves 700 and gets 1001. The older style has no label
    // width and passes none.
    expr_obj("DETL-LABEL", 0, row, indent, line,
             width > 0 ? std::optional<double>(std::max(width, 1001.0)) : std::nullopt, std::string("NO"));
    // Comes after expr_obj because the call names no object and concerns the one just added.
    if (!lastWhen.empty()) print_when(lastWhen);
    line.clear();
  }

  // The sample values go with the generation's frame; the layout is written whole (packed).
  if (layoutHeldOpen(file)) {
    // Tested before the save, so that a file in use is left as it is.
    msgsvcverify("The layout file is in use", "OK", "The layout file %C1% is in use and cannot be replaced.");
    msgsvc(rt::Value::text("The layout file is in use"), rt::Value::text(file));
    closeForm();
    return false;
  }
  theForm.setKind(rpt::Layout::Kind::Label);
  theForm.save(file);
  closeForm();
  return true;
}

}  // namespace layout
