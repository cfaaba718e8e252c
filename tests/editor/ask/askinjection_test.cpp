// A value typed into the run-time prompt reaches the query as one value and nothing more: the engine
// calls the prompt through its run services, the prompt's window (offscreen) takes the typed text, and the
// request runs over the bundled sample sales, natively and through SQLite's ODBC driver.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/odbcfiles.h"
#include "../../ui/uitest.h"
#include "askfixture.h"
#include "editor/ask/askfilterform.h"
#include "query/runservices.h"
#include "query/vxreqpro.h"
#include "runtime/expr/chars.h"
#include "runtime/resultset.h"
#include "runtime/value/date.h"
#include "shell/newobj.h"
#include "shell/sqlconmgr.h"
#include "ui/qthost.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using windows::frmAskFilter;

// Puts the same sales behind two engines: table files copied into the test's directory, and a
// SQLite database filled from those copies. The constructor also sets up a request for one field,
// and engine() chooses where it runs. A test states its filter with lines(), picks the engine,
// then starts the request; the prompt comes up inside VXREQPRO, where a handler queued beforehand
// types the answer and presses a button. The row counts are then compared with counts found
// without the prompt.
class AskInjectionTest : public testing::AskFixture {
 protected:
  AskInjectionTest() {
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    for (const char* library : {"vxforms", "vxformsrdf", "VXAARCTRLS"}) t->get<shell::LoadedLibraries>().load(library);
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    // Table, memo and index file go together. The tests work on these copies, so the installed
    // samples stay as they are.
    for (const char* ext : {".DBF", ".FPT", ".cdx"}) {
      fs::copy_file(install / "SAMPLE" / (std::string("SALES") + ext), dir.file(std::string("SALES") + ext));
      fs::copy_file(install / "DBFS" / (std::string("VXRDITMF") + ext), dir.file(std::string("VXRDITMF") + ext));
    }
    rt::Session& s = rt::session();
    s.close(s.byAlias("Rpt_Ditem").number());  // the fixture's own items give way to the bundled ones
    model::testing::useTable(dir.file("VXRDITMF.DBF"), "Rpt_Ditem", "rdi_name");
    model::testing::useTable(dir.file("SALES.DBF"), "SALES");
    s.select(0);
    sqlite_ = std::make_shared<shell::vxsqlconmgr>();
    // EXPECT, because a googletest ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(sqlite_->connect({}, {}, {},
                                 Value::text(std::string("DRIVER=") + kvtest::odbc::kSqliteDriver +
                                             ";Database=" + dir.file("cars.db"))));
    // Needs both the open SALES table and the connection, so it follows them.
    loadSales();
    // rq_reqtype is blanked here too and gets "Detail" right after, so the loop has to come first.
    for (const char* n : {"run_resultcursor", "fl_btnok", "rq_reqtype", "out_union"}) set(n, Value::text(""));
    set("rq_reqtype", Value::text("Detail"));
    set("out_type", Value::text("Browse"));  // the result only: no report layout
    for (const char* n : {"rq_advsql", "flt_distin", "oj_1no2", "oj_2no1", "rq_wthties"}) set(n, Value::logical(false));
    set("rq_usetopn", Value::logical(true));
    for (const char* n : {"join_count", "top_no", "srt_cnt"}) set(n, Value::number(0));
    set("rq_percent", Value::number(1));
    set("fld_cnt", Value::number(1));
    // The three fld_ arrays describe one field between them, matching the fld_cnt of 1.
    array("fld_key", "Sale Number");
    array("fld_agop", "");
    array("fld_name", "");
    // The sort and join counts are 0, yet these arrays still exist, each with one empty element.
    for (const char* n : {"srt_key", "srt_ord", "srt_agop", "join_a1", "join_a2", "join_cond"}) array(n, "");
  }

  // Leaves the array with exactly one element whether or not it existed before; declaring is done
  // only for a new name.
  void array(const char* name, const char* first) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().dimension(name, 1).at(1) = Value::text(first);
  }

  // The sales' id and payment into the SQLite database (the sample's texts hold no quote).
  void loadSales() {
    ASSERT_TRUE(sqlite_->exec("CREATE TABLE SALES (sale_id varchar(7), payment varchar(10))"));
    rt::WorkArea& sales = rt::session().byAlias("SALES");
    std::string rows;
    // Table text is padded to the field's width; trimming lets the remote column compare equal to
    // a plain "Cash".
    auto cell = [&](const char* field) { return "'" + std::string(rt::chars::trim(sales.get(field).asString())) + "'"; };
    // Builds one list for a single INSERT: the first row opens with "(" and later ones with ", (",
    // giving ('a', 'b'), ('c', 'd').
    for (sales.goTop(); !sales.eof(); sales.skip())
      rows += (rows.empty() ? "(" : ", (") + cell("sale_id") + ", " + cell("payment") + ")";
    ASSERT_TRUE(sqlite_->exec("INSERT INTO SALES VALUES " + rows));
    // The baseline against which the tests later check that no record has gone.
    salesCount_ = sales.table().recordCount();
  }

  // The three values change together. Going back to native also replaces the connection object
  // with a logical false.
  void engine(bool sqlite) {
    set("pf_rmon", Value::logical(sqlite));
    set("pf_rmdtype", Value::text(sqlite ? "SQLite" : "Native"));
    set("pg_osqlmgr", sqlite ? Value::object(sqlite_) : Value::logical(false));
  }

  // The defaults describe a run that failed, never asked and left no result.
  struct Run {
    bool ok = false, prompted = false;
    size_t rows = 0;
    std::string statement;
  };
  // Runs the request; the prompt's window, when it comes up, gets `typed` in its first box and OK.
  Run run(const std::string& typed) {
    Run out;
    // Queued before VXREQPRO, which brings the prompt up and returns only after it has closed;
    // that is why out can be captured by reference.
    ui::testing::whenModalIs<frmAskFilter>([&](frmAskFilter& f) {
      auto* box = dynamic_cast<QLineEdit*>(f.member("txtField1"));
      ASSERT_TRUE(box);
      out.prompted = true;
      box->setText(QString::fromStdString(typed));
      emit box->textEdited(box->text());
      f.cmdok->click();
    });
    Value display, tally, tallyText, statement;
    out.ok = query::VXREQPRO("RUN", display, tally, tallyText, statement);
    out.statement = statement.isText() ? statement.asString() : "";
    // The result is found through the name in run_resultcursor. With no such cursor rows stays 0,
    // so a caller should check ok before trusting a count of 0.
    if (const rt::ResultSet* rs = rt::findCursor(shell::textSetting("run_resultcursor"))) out.rows = rs->rows.size();
    return out;
  }

  std::shared_ptr<shell::vxsqlconmgr> sqlite_;
  size_t salesCount_ = 0;
};

TEST_F(AskInjectionTest, ATypedAnswerIsOneLiteral) {
  ASSERT_TRUE(query::runServices().vxaskrun) << "the editor fills the engine's prompt when it loads";
  lines({{"Payment Method", "Equal to", "(ask at runtime)", true}});
  // The expected count comes from a plain scan of the table, without any query; each match adds 1.
  const size_t cash = [&] {
    size_t n = 0;
    rt::WorkArea& sales = rt::session().byAlias("SALES");
    for (sales.goTop(); !sales.eof(); sales.skip()) n += rt::chars::trim(sales.get("payment").asString()) == "Cash";
    return n;
  }();
  // With no Cash sale the first case would also expect 0 and could not be told from the others.
  ASSERT_GT(cash, 0u);
  // Each text after "Cash" would change the statement if its quotes ended the literal: the OR
  // forms would match every row, one for each kind of quote, and the last would empty the table.
  // Taken as one value, they equal no payment method and give 0 rows.
  struct Case {
    const char* typed;
    size_t rows;
  } cases[] = {
      {"Cash", cash},  // the typed answer is what the query looks for
      {"x' OR '1'='1", 0},
      {"x\" OR \"1\"=\"1", 0},
      {"Cash'; DELETE FROM SALES; --", 0},
  };
  for (bool sqlite : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(sqlite ? "SQLite: " : "native: ") + c.typed);
      engine(sqlite);
      // Written afresh for each case, because OK stores the typed answer in the filter lines.
      lines({{"Payment Method", "Equal to", "(ask at runtime)", true}});
      const Run r = run(c.typed);
      EXPECT_TRUE(r.prompted) << "the prompt's window asked";
      ASSERT_TRUE(r.ok) << r.statement;
      EXPECT_EQ(r.rows, c.rows) << r.statement;
    }
  // Counted by the database itself, since a DELETE there would not show in the local table.
  ASSERT_TRUE(sqlite_->getrs("SELECT COUNT(*) AS n FROM SALES", "whole"));
  const rt::ResultSet* whole = rt::findCursor("whole");
  ASSERT_TRUE(whole);
  EXPECT_EQ(static_cast<size_t>(whole->rows.at(0).at(0).asNumber()), salesCount_) << "the remote table is whole";
  EXPECT_EQ(rt::session().byAlias("SALES").table().recordCount(), salesCount_);
}

// The sample request BIG SALES 2025 (the sales of 2025 above an amount) with its amount line asked and
// required: a cleared box or "abc" never runs, however often OK is pressed; 40000 gives the rows that
// SQLite finds for the same filter over the same sales.
TEST_F(AskInjectionTest, AnAskedAmountRunsOnlyWithANumber) {
  ASSERT_TRUE(sqlite_->exec("CREATE TABLE BIGSALES (amount real, sale_date text)"));
  std::string rows;
  rt::WorkArea& sales = rt::session().byAlias("SALES");
  for (sales.goTop(); !sales.eof(); sales.skip()) {
    // Dates are stored as zero-padded text, such as 2025-03-09, so that the first four characters
    // are the year the query below compares. Ten characters and the terminator fit the buffer of
    // 16.
    const rt::Ymd ymd = rt::ymdFromJulian(sales.get("sale_date").julianDay());
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    rows += std::string(rows.empty() ? "(" : ", (") + std::to_string(sales.get("amount").asNumber()) + ", '" + date +
            "')";
  }
  ASSERT_TRUE(sqlite_->exec("INSERT INTO BIGSALES VALUES " + rows));
  // SQLite works out the expected count on its own: strictly above 40000, as "More Than" asks, and
  // only in 2025.
  ASSERT_TRUE(sqlite_->getrs(
      "SELECT COUNT(*) AS n FROM BIGSALES WHERE amount > 40000 AND substr(sale_date, 1, 4) = '2025'", "expected"));
  const size_t expected = static_cast<size_t>(rt::findCursor("expected")->rows.at(0).at(0).asNumber());
  // The count must lie strictly between none and all, or a filter that was ignored or matched
  // nothing could still pass.
  ASSERT_GT(expected, 0u);
  ASSERT_LT(expected, salesCount_);

  // The request itself runs natively; SQLite served only for the expected count.
  engine(false);
  for (const char* typed : {"", "abc", "40000"}) {
    SCOPED_TRACE(std::string("typed: \"") + typed + "\"");
    // The asked line starts with 45000, so the typed 40000 has to replace it for the count to
    // agree. The year line is fixed, its last false meaning that it is not asked.
    lines({{"Sale Amount", "More Than", "45000", true}, {"Sale Year", "Equal to", "2025", false, "Is", "", false}});
    set("run_resultcursor", Value::text(""));
    // True for "40000" only; the empty text begins with its terminating zero.
    const bool number = *typed == '4';
    std::vector<std::string> said;
    bool stayed = false;
    ui::testing::whenModalIs<frmAskFilter>([&](frmAskFilter& f) {
      auto* box = dynamic_cast<QLineEdit*>(f.member("txtField1"));
      ASSERT_TRUE(box);
      box->setText(typed);
      emit box->textEdited(box->text());
      // A refused text gets OK twice, to show that pressing again does not let it through. Each
      // press queues its own message box handler first, as the click waits for that box.
      for (int press = 0; press < (number ? 1 : 2); ++press) {
        if (!number)
          ui::testing::whenModalIs<QMessageBox>([&](QMessageBox& m) {
            said.push_back(m.text().toStdString());
            m.accept();
          });
        f.cmdok->click();
      }
      stayed = f.isVisible();
      // A refused prompt is still open and must be cancelled for VXREQPRO to return. stayed is
      // read before this, and the Cancel is what gives the false result and the "Cancel" checked
      // below.
      if (stayed) f.cmdcancel->click();
    });
    Value display, tally, tallyText, statement;
    const bool ok = query::VXREQPRO("RUN", display, tally, tallyText, statement);
    // run_resultcursor was blanked at the start of this pass, so a cursor found here belongs to
    // this run and not to an earlier one.
    const rt::ResultSet* rs = rt::findCursor(shell::textSetting("run_resultcursor"));
    if (number) {
      ASSERT_TRUE(ok);
      EXPECT_FALSE(stayed);
      ASSERT_TRUE(rs);
      EXPECT_EQ(rs->rows.size(), expected) << statement.asString();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(stayed) << "the prompt stays up with the typed text";
      EXPECT_EQ(said.size(), 2u) << "each OK says why";
      EXPECT_FALSE(rs) << "nothing ran";
      EXPECT_EQ(shell::textSetting("fl_btnok"), "Cancel");
    }
  }
}

}  // namespace
}  // namespace editor
