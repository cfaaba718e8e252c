/*
 * Pivots the current result by way of a temporary table and derives the heading strings and side
 * files that later output needs. crossTabStep drives it: it copies the result out, opens the copy
 * in another work area, calls the builder and reads back the headings array that was handed over.
 * State passes through the run's named variables, so gcxtbalias must be stored before
 * writeConcordance, which finds the pivoted table by it. The temporary input is deleted both after
 * a normal return and when the builder throws.
 */
#include "run/crosstab.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "output/vxsavfrm.h"
#include "query/runservices.h"
#include "run/runvalues.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/table/dbf.h"
#include "shell/filer.h"
#include "shell/values.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

namespace {

rt::Names& names() { return rt::current().names(); }

// An array that exists is handed over as it stands, with its size unchecked; rows and cols matter
// only when it has to be created.
rt::Array& arrayNamed(const char* name, size_t rows, size_t cols) {
  if (!arrayOf(name)) {
    names().declarePrivate(name);
    names().dimension(name, rows, cols).fill(Value::text(""));
  }
  return *arrayOf(name);
}

// The headings of the pivot, each as the builder gave it.
std::vector<std::string> headings() {
  std::vector<std::string> out;
  auto h = arrayOf("gabrwhead");
  // An element that is not text becomes an empty heading rather than being skipped, so heading n
  // keeps its place beside column n.
  for (size_t i = 1; h && i <= h->size(); ++i) out.push_back(h->at(i).isText() ? h->at(i).asString() : std::string());
  return out;
}

bool writeLine(const std::string& file, const std::string& line) {
  try {
    rt::writeFileBeside(file, line);
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

// The three files do not depend on each other: when one cannot be written its own message appears,
// the next is still tried, and the answer of the step stays as it was.
void writeConcordance(const std::vector<std::string>& heads, const std::string& csvLine, const std::string& prnLine) {
  const std::string stem = concordanceStem(text("rq_name"));
  // The field of each heading in the pivoted table: its column fields in order, after the row field and
  // the row-totals field SUBTTL when the pivot has one (heading n is the n-th column field).
  std::vector<std::string> fields;
  if (rt::WorkArea* w = rt::session().find(text("gcxtbalias")); w && w->used()) {
    const std::vector<rt::FieldDef>& all = w->table().fields();
    // Starts at 1 to pass over the row field: from KEY, SUBTTL, C1, C2 the list becomes C1, C2.
    for (size_t i = 1; i < all.size(); ++i)
      if (upper(trim(all[i].name)) != "SUBTTL") fields.push_back(all[i].name);
  }
  try {
    std::vector<rt::FieldDef> defs(2);
    defs[0].name = "map", defs[0].type = 'C', defs[0].width = 5;
    defs[1].name = "DESCRIP", defs[1].type = 'C', defs[1].width = 20;
    rt::CreateOptions o;
    o.version = rt::DbfVersion::Older;
    const std::string xt = stem + "._XT";
    std::error_code ec;
    fs::remove(xt, ec);
    auto table = rt::Table::create(xt, defs, o);
    for (size_t i = 0; i < heads.size(); ++i) {
      std::string rec = table->blankRecord();
      // Headings beyond the last field get an empty map. Blank headings keep their row here, since
      // i pairs the two lists.
      table->put(rec, 0, Value::text(i < fields.size() ? fields[i] : std::string()));
      table->put(rec, 1, Value::text(heads[i]));
      table->append(rec);
    }
  } catch (const rt::Error&) {
    showMessage("Unable to write concordance ._", "Unable to write the concordance file %C1%.", stem + "._XT");
  }
  if (!writeLine(stem + ".PRN", prnLine))
    showMessage("Unable to write concordance .P", "Unable to write the concordance file %C1%.", stem + ".PRN");
  if (!writeLine(stem + ".CSV", csvLine))
    showMessage("Unable to write concordance .C", "Unable to write the concordance file %C1%.", stem + ".CSV");
}

}  // namespace

std::string concordanceStem(const std::string& request) {
  const std::string folder = flag("lg_ovrpath") ? trim(text("lg_outdir")) : trim(text("pf_outdir"));
  return (fs::path(folder.empty() ? std::string(".") : folder) / output::fileComponent(trim(request), "crosstab")).string();
}

bool crossTabStep() {
  rt::Session& s = rt::session();
  // Tested before anything is copied or opened, so this exit leaves no temporary table behind.
  if (!query::runServices().vxxtbpro) {
    query::notAvailable("The cross-tab builder");
    return false;
  }
  // 1: the result into a table of its own.
  static unsigned runs = 0;
  // In process 4711 the stems run xt4711_1, xt4711_2 and so on, which keeps processes and repeated
  // steps apart.
  const std::string stem = "xt" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
  const std::string input = (fs::path(runTempFolder()) / (stem + ".dbf")).string();
  rt::copyTo(s.current(), input);
  s.select(0);
  rt::UseOptions uo;
  uo.alias = "_" + stem;
  uo.area = 0;
  rt::WorkArea& in = s.use(input, uo);
  const int inputArea = in.number();
  const std::string inputAlias = in.alias();
  // 2: the builder.
  std::string dbf = text("gcxtbdbf"), alias = text("gcxtbalias");
  double columns = number("gnxtabcol");
  bool ok = false;
  try {
    ok = query::runServices().vxxtbpro(inputAlias, dbf, alias, arrayNamed("gabrwflds", 8, 0), arrayNamed("gabrwhead", 1, 0),
                                       shell::textSetting("lb_dvkhar", "_"), arrayNamed("gafrxlist", 1, 3), columns);
  } catch (...) {
    // The copy is closed before its file is deleted, and the exception then goes on to the caller.
    if (s.area(inputArea).used()) s.close(inputArea);
    shell::vxfiler("DELETE", input);
    throw;
  }
  assignValue("gcxtbdbf", Value::text(dbf));
  assignValue("gcxtbalias", Value::text(alias));
  assignValue("gnxtabcol", Value::number(columns));
  // 3: the heading strings.
  const std::vector<std::string> heads = headings();
  // With key REGION, total word Total and headings Jan and Feb, csv becomes REGION,Total,Jan,Feb;
  // prn holds the same entries in quotes and tabs parts them by tabs.
  const std::string rowKey = element("fld_key", 1);
  std::string tabs = trim(rowKey), csv = rowKey, prn = "\"" + rowKey + "\"";
  const bool totals = number("fld_totrow") == 1 || (arrayOf("fld_totrow") && isOn(arrayOf("fld_totrow")->at(1)));
  // The row totals' column, where the pivoted table has one, stands second: the tab-parted list that heads
  // the workbooks' columns names it there too.
  bool totalsColumn = false;
  if (rt::WorkArea* w = s.find(alias); w && w->used()) totalsColumn = w->table().fieldIndex("SUBTTL") >= 0;
  if (totals) {
    const std::string word = trim(element("fld_agtype", 1));
    if (totalsColumn) tabs += "\t" + word;
    csv += "," + word;
    prn += ",\"" + word + "\"";
  }
  double count = 0;
  for (const std::string& h : heads) {
    if (trim(h).empty()) continue;
    tabs += "\t" + trim(h);
    csv += "," + trim(h);
    prn += ",\"" + trim(h) + "\"";
    ++count;
  }
  assignValue("gcxtbtabs", Value::text(tabs));
  assignValue("gcxtbcsv", Value::text(csv));
  // Matches the entries in tabs: two headings, the row field and a totals column give 4.
  assignValue("gnxtbcols", Value::number(count + 1 + (totals && totalsColumn ? 1 : 0)));
  // 4: the concordance files.
  if (shell::flagSetting("pg_xtbcon", true) && ok && !begins(text("run_opt"), "COUNT")) writeConcordance(heads, csv, prn);
  // 5, 6
  if (s.area(inputArea).used()) s.close(inputArea);
  shell::vxfiler("DELETE", input);
  // The pivoted table becomes the current area, which is where the output step reads its data.
  if (rt::WorkArea* w = s.find(alias); w && w->used()) s.select(w->number());
  return ok;
}

}  // namespace run
