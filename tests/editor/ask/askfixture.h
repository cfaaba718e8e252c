/*
 * Prepares the named values, item table and batch row that the run-time prompt's tests start from,
 * and gives them short ways to state filter lines and read results. The constructor does the
 * common part but writes no filter line, so a test or derived fixture calls lines() before it
 * starts the prompt. That call turns the short Line records into model filter lines and writes
 * them as one set. Afterwards the arrays are read through element() and textOf(), and the batch
 * row's error through batchError().
 */
#pragma once
// A request with asked filter lines over a small data-item table, a command row, and a clock that stands
// still on 27 December 2026, for the run-time prompt's tests.

#include <string>
#include <vector>

#include "../../model/fixtures.h"
#include "../../shell/shellfixture.h"
#include "model/filtergroup.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"

namespace editor::testing {

using model::testing::Row;
using rt::Value;

// One filter line as a test writes it.
struct Line {
  const char* key;
  const char* opr;
  // Tests fill these fields by position, so their order matters and the defaults let a line stop
  // early.
  const char* value = "";
  bool required = false;
  const char* negation = "Is";
  const char* aggregate = "";
  // Being last, it is reached only by spelling out the fields before it, as a fixed line does:
  // "2025", false, "Is", "", false.
  bool asked = true;
};

// A derived fixture's constructor runs after this one and may overwrite what it set, as
// AskInjectionTest does with out_type and the item table.
class AskFixture : public shell::testing::ShellFixture {
 protected:
  AskFixture() {
    const int32_t today = rt::julianFromYmd(2026, 12, 27);
    // 10 * 3600 * 1000 is 36,000,000 milliseconds after midnight, ten in the morning. The day is
    // captured by value, so the function outlives this constructor.
    t->clock().now = [today] { return rt::dateTimeFrom(today, 10 * 3600 * 1000); };
    t->sets().century = true;
    // Only the first entry names std::pair; it fixes the list's element type, and the bare braces
    // after it convert to that type.
    for (auto [name, v] : {std::pair{"pg_sqlwc_one", "_"},
                           {"pg_sqlwc_many", "%"},
                           {"pg_sqlwc_lit", "~"},
                           {"lb_asktxt", "(ask at runtime)"},
                           {"lb_askigtxt", "(ask [optional])"},
                           {"lb_count", "records in group"},
                           {"lb_request", "Request"},
                           {"pg_cntinpict", "999999"},
                           {"pg_aarrqd", "(Required)"},
                           {"pg_fltlalign", "Right"},
                           {"rq_name", "Sales by region"},
                           {"rq_desc", ""},
                           {"run_opt", "PREVIEW"},
                           {"out_type", "Report"},
                           {"rpt_head", ""}})
      set(name, Value::text(v));
    for (const char* name : {"out_askhdr", "pg_aarhdr", "plrerun", "pf_expbldr"}) set(name, Value::logical(false));
    set("vx_timeout", Value::number(0));
    items();
    rt::Session& s = rt::session();
    // The selected work area is noted here and restored at the end, so the batch set-up does not
    // change what a test finds selected.
    const int former = s.selected();
    shell::CreateBatch();
    // find() gives a pointer that is dereferenced unchecked, so CreateBatch() has to come first.
    rt::WorkArea& batch = *s.find("VX_Batch");
    batch.appendBlank();
    batch.replace("action", Value::text("PREVIEW"));
    s.select(former);
  }

  // One item for each type the prompt's tests need, C, D, L and N, and a second C item with the
  // picture "@!". The selected work area is put back at the end.
  void items() {
    auto item = [](const char* name, const char* type, const char* picture = "") {
      return Row{{"rdi_name", Value::text(name)},       {"rdi_fldtyp", Value::text(type)},
                 {"rdi_inpict", Value::text(picture)},  {"rdi_datwid", Value::number(10)},
                 {"rdi_rptwid", Value::number(8)},      {"rdi_fltval", Value::logical(true)},
                 {"rdi_empty", Value::logical(false)}};
    };
    rt::Session& s = rt::session();
    const int former = s.selected();
    rt::WorkArea& a = model::testing::makeTable(
        dir.file("ITEMS.DBF"), "Rpt_Ditem", model::testing::fieldsOf(systables::dataItemTable()),
        {item("Region", "C"), item("Ordered", "D"), item("Paid", "L"), item("Amount", "N"), item("Code", "C", "@!")});
    rt::IndexOnOptions o;
    o.tag = "rdi_name";
    // The key is upper-cased, so Region is filed as REGION and a search on this tag needs the name
    // in capitals.
    rt::indexOn(a, "UPPER(rdi_name)", o);
    s.select(former);
  }

  void lines(const std::vector<Line>& ls) {
    std::vector<model::FilterLine> out;
    for (const Line& l : ls) {
      model::FilterLine f;
      f.key = l.key;
      f.opr = l.opr;
      f.value = l.value;
      f.required = l.required;
      f.negation = l.negation;
      f.aggregate = l.aggregate;
      f.asked = l.asked;
      // Kept in step with asked: "Val" for an asked line, "No" for a fixed one.
      f.modify = l.asked ? "Val" : "No";
      out.push_back(f);
    }
    // Written once, after the loop, as a whole set; the first entry becomes element 1 of arrays
    // such as flt_val.
    model::writeFilterLines(out);
    set("flt_advaar", Value::logical(false));
    set("flt_advmsg", Value::text("Enter the values."));
    set("flt_advspi", Value::text(""));
  }

  // Elements count from 1, like the filter lines.
  Value element(const char* array, size_t n) { return t->names().array(array).at(n); }
  // A value of another type comes back as the marker "<not text>", so a comparison with the
  // expected text fails and shows why.
  std::string textOf(const char* array, size_t n) {
    const Value v = element(array, n);
    return v.isText() ? v.asString() : std::string("<not text>");
  }
  // Gives an empty string both when the batch area is absent and when its error is not text.
  std::string batchError() {
    rt::WorkArea* b = rt::session().find("VX_Batch");
    return b && b->get("error").isText() ? b->get("error").asString() : std::string();
  }
};

}  // namespace editor::testing
