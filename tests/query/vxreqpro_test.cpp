// The query engine over the car broker's sample data: each request, written as current request values,
// runs natively over the DBF tables and, with remote data on, through the connection manager on SQLite and
// on a PostgreSQL server that the suite starts, loaded with the same rows. Column names, counts and rows
// must agree: in order where the request sorts, as multisets otherwise.

#include "query/vxreqpro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "enginefixture.h"
#include "query/runservices.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/odbc/odbc.h"
#include "runtime/table/dbf.h"
#include "shell/filecase.h"
#include "shell/sqlconmgr.h"

namespace query {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Each name serves three times: as the stem of the DBF file, as the work area's alias, and as the
// table name in both remote databases. A table added here is opened by SetUp and loaded by load()
// without further changes.
const char* const kTables[] = {"MAKES", "MODELS", "SELLERS", "BUYERS", "CARS", "SALES"};

// One result column: the data item's name, the aggregate operation (empty for none) and the wanted
// result field name (empty to let the engine choose). A key written inside quote marks is a text
// column rather than an item.
struct Col {
  std::string key, agop = {}, name = {};
};
// One filter line. The requests fill it by position, so the order of the members matters:
// {"Payment Method", "Equal to", "Cash", "Is", "", true} is a line on the plain field whose value
// is asked for at run time.
struct Flt {
  std::string key, opr, val = {}, isnot = "Is", agop = {};
  bool ask = false;
};
// One sort line; a new member belongs at the end, because the requests fill these by position, as
// in {"Sale Amount", true} for descending.
struct Srt {
  std::string key;
  bool desc = false;
  std::string agop = {};
};

// A request in test form, which request() turns into the values the engine reads. The tests fill
// it with designated initializers, which must follow the declaration order, so moving a member
// breaks the lists below.
struct Request {
  std::string name;
  std::vector<Col> cols;
  std::vector<Flt> flt = {};
  std::vector<Srt> srt = {};
  std::string type = "Detail";
  bool distinct = false;
  // Zero means no limit: request() sets rq_usetopn for every request, so the number alone decides
  // whether rows are cut.
  int top = 0;
  // percent makes top a share of the rows instead of a count; ties also keeps the rows whose sort
  // value equals that of the last row taken.
  bool percent = false, ties = false;
  bool keepSecond = false;  // oj_2no1: every row of the second table of the join
  bool joinClause = false;  // rq_advsql: JOIN ... ON instead of conditions
  // Stored join lines (join_a1, join_a2, join_cond, join_a1oj, join_a2oj) instead of the computed ones.
  struct Join {
    // a1 and a2 are the aliases on the two sides and cond is the join condition. keep1 keeps the
    // rows of a1 that have no partner and keep2 those of a2: SALES, CARS with false, true gives
    // every car, sold or not.
    std::string a1, a2, cond;
    bool keep1 = false, keep2 = false;
  };
  std::vector<Join> joins = {};
  // Name of a request that store() must have put into Rpt_Rqst before the run; empty for no union.
  std::string unionWith = {};
  // Set it only where the sort settles the order of equal rows too, since engines may return ties
  // in different orders. Left false, run() sorts the rows as text, so that comparing them ignores
  // order but still counts duplicates.
  bool ordered = false;  // rows compared in order
};

// A filter line with an empty key carries structure in its operator: OR here, and "(" or ")" in
// the requests that need brackets.
const Flt kOr{"", "OR"};
// Filter lines after this one apply to the groups of a summary, not to single rows, which is why
// the line behind it in GRPFILTER may name an aggregate.
const Flt kSep{"*Group Filter Bar*", ""};

enum class Engine { Native, Sqlite, Postgres };
const char* engineName(Engine e) {
  return e == Engine::Native ? "native" : e == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

// What one run gave, with the cells already turned into text so that engines can be compared. A
// failed run and an "SQL-STRING" call leave tally at -1 and the lists empty, but statement is
// filled whenever the engine handed back a text.
struct Result {
  bool ok = false;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  double tally = -1;
  std::string statement, tallyText;
};

// Fixture that gives each test its own copy of the tables and the same rows in SQLite and
// PostgreSQL. A test describes a Request; run() loads it with request(), points the engine at a
// database with engine(), calls VXREQPRO and collects a Result. The request values live in the
// session's names, so values a test sets beyond those stay until it changes them.
class QueryEngine : public testing::EngineTest {
 protected:
  // The order matters: files are copied before they are opened, and the tables are open before
  // load() reads them through their aliases.
  void SetUp() override {
    ASSERT_TRUE(server_) << why_;
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    for (const auto& e : fs::directory_iterator(install / "SAMPLE"))
      fs::copy_file(e.path(), dir.file(e.path().filename()));
    // The dictionary tables bring their memo file (.FPT) and index file (.cdx) along: the item
    // expressions are memos, and the orders chosen below come from the index.
    for (const char* stem : {"VXRDITMF", "VXRDJOIF"})
      for (const char* ext : {".DBF", ".FPT", ".cdx"})
        fs::copy_file(install / "DBFS" / (std::string(stem) + ext), dir.file(std::string(stem) + ext));
    rt::Session& s = rt::session();
    for (const char* table : kTables) use(dir.file(std::string(table) + ".DBF"), table);
    // The alias, not the file name, is what the rest of this fixture looks up: paymentItem() finds
    // the items as Rpt_Ditem.
    use(dir.file("VXRDITMF.DBF"), "Rpt_Ditem", "rdi_name");
    use(dir.file("VXRDJOIF.DBF"), "Rpt_Join", "join");
    // A sub-file item: the payments of a buyer's sales, each use of it a table instance of its own.
    paymentItem("Paid By", "paid_by", "SALES.payment").replace("rdi_subfil", Value::logical(true));
    // A filter-only item: a filter on it selects it and adds its own condition.
    rt::WorkArea& checked = paymentItem("Checked Amount", "chk_amount", "SALES.amount");
    // paymentItem() leaves its new row current, so these replacements change that row. The item
    // becomes numeric and reports the amount, while its extra condition leaves out cash sales;
    // FILTERONLY depends on both.
    checked.replace("rdi_fldtyp", Value::text("N"));
    checked.replace("rdi_rptexp", Value::memo("SALES.amount"));
    checked.replace("rdi_add2wh", Value::memo("SALES.payment <> 'Cash'"));
    s.select(0);
    set("lb_count", Value::text("records in group"));
    set("rq_advsql", Value::logical(false));
    set("join_count", Value::number(0));
    // Both start blank: the engine writes the name of its result cursor into the first, and a
    // prompt writes the button pressed into the second.
    for (const char* n : {"run_resultcursor", "fl_btnok"}) set(n, Value::text(""));
    set("plrerun", Value::logical(false));
    // The SQLite database is a file in the test's own folder, so it starts without tables.
    sqlite_ = manager(sqliteConnection(dir.file("cars.db")));
    postgres_ = manager(server_->connectionString());
    load(*sqlite_, false);
    // The flag makes load() drop the tables first, because the PostgreSQL server is shared and may
    // still hold those of the test before.
    load(*postgres_, true);
    // The service table is global. Resetting it gives each test the default services, whatever an
    // earlier one installed.
    runServices() = {};
  }
  // Services installed by a test are lambdas that may refer to its local variables, so they must
  // not outlive it.
  void TearDown() override { runServices() = {}; }

  // A data item over the sales' payment with a where-expression of its own, left current.
  rt::WorkArea& paymentItem(const char* name, const char* field, const char* where) {
    // Appends the row and returns the work area with that row current, so a caller can go on
    // replacing fields in it. The reported expression is the payment in any case; only the
    // where-expression comes from the caller, which lets a filter test something other than the
    // column shows.
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    items.appendBlank();
    items.replace("rdi_name", Value::text(name));
    items.replace("rdi_alias1", Value::text("SALES"));
    items.replace("rdi_file1", Value::memo("SALES.DBF"));
    items.replace("rdi_fldnam", Value::text(field));
    items.replace("rdi_fldtyp", Value::text("C"));
    items.replace("rdi_datwid", Value::number(10));
    items.replace("rdi_rptexp", Value::memo("SALES.payment"));
    items.replace("rdi_whrexp", Value::memo(where));
    return items;
  }

  // Opens a file under the given alias and, if an order is named, sets that index order; without
  // one the records keep their file order.
  void use(const std::string& file, const char* alias, const char* order = nullptr) {
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::WorkArea& a = rt::session().use(file, o);
    if (order) rt::setOrder(a, order);
  }

  // Connects by connection string alone, leaving the first three arguments empty. A failure is
  // recorded but the manager is still returned, so the statements that load() sends next will
  // report it as well.
  std::shared_ptr<shell::vxsqlconmgr> manager(const std::string& how) {
    auto m = std::make_shared<shell::vxsqlconmgr>();
    EXPECT_TRUE(m->connect({}, {}, {}, Value::text(how))) << kvtest::allErrorText();
    return m;
  }

  // Writes a field value as an SQL literal both servers accept. Numbers get four decimals,
  // logicals become 1 or 0 to suit the int columns load() creates, and text is quoted with inner
  // quote marks doubled: O'Hara becomes 'O''Hara'.
  static std::string literal(const Value& v, char type) {
    if (v.isNull()) return "NULL";
    switch (type) {
      case 'N':
      case 'F':
      case 'I':
      case 'Y': {
        char b[64];
        std::snprintf(b, sizeof b, "%.4f", v.asNumber());
        return b;
      }
      case 'L':
        return v.asLogical() ? "1" : "0";
      default: {
        std::string s = v.asString(), out = "'";
        // DBF text is padded to the field width, and the padding is cut here. For an all-blank
        // text find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is erased,
        // leaving ''.
        s.erase(s.find_last_not_of(' ') + 1);
        for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
      }
    }
  }

  // The sample tables' rows, without memo and date fields, into a remote database.
  void load(shell::vxsqlconmgr& m, bool postgres) {
    // Each table is built from its open work area: the field list gives CREATE TABLE, and the
    // records give a single INSERT with one bracketed group per row.
    for (const char* name : kTables) {
      rt::WorkArea& a = rt::session().byAlias(name);
      const std::vector<rt::FieldDef>& fields = a.table().fields();
      std::string create = std::string("CREATE TABLE ") + name + " (", insert;
      // Positions of the fields that have a remote column. The row loop walks this list, so values
      // and columns stay in step although some fields are skipped: with fields C, D, N it holds 0
      // and 2.
      std::vector<size_t> kept;
      for (size_t i = 0; i < fields.size(); ++i) {
        const rt::FieldDef& f = fields[i];
        std::string type;
        if (f.type == 'C')
          type = "varchar(" + std::to_string(f.width) + ")";
        else if (f.type == 'N')
          type = "numeric(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
        else if (f.type == 'L')
          type = "int";
        else
          continue;
        create += (kept.empty() ? "" : ", ") + f.name + " " + type;
        kept.push_back(i);
      }
      // Reading moves the record pointer and leaves the work area at end of file.
      for (a.goTop(); !a.eof(); a.skip()) {
        std::string row;
        for (size_t i : kept)
          row += (row.empty() ? "" : ", ") + literal(a.get(static_cast<int>(i)), fields[i].type);
        insert += (insert.empty() ? "" : ", ") + ("(" + row + ")");
      }
      if (postgres) {
        // SQLite needs no drop, since its file is new.
        ASSERT_TRUE(m.exec(std::string("DROP TABLE IF EXISTS ") + name)) << kvtest::allErrorText();
      }
      ASSERT_TRUE(m.exec(create + ")")) << create << kvtest::allErrorText();
      // VALUES names no columns, so the row text must follow the column order of the CREATE
      // statement; both come from the kept list.
      ASSERT_TRUE(m.exec(std::string("INSERT INTO ") + name + " VALUES " + insert)) << kvtest::allErrorText();
    }
  }

  // Puts a list into a public array of the session, creating the name on first use. Indexes start
  // at 1, so values[0] lands in element 1. The array has at least one element, and that one is
  // blanked first, so an empty list leaves no value of the request before.
  static void array(const std::string& name, const std::vector<Value>& values) {
    rt::Names& n = rt::current().names();
    if (!n.exists(name)) n.declarePublic(name);
    rt::Array& a = n.dimension(name, std::max<size_t>(values.size(), 1));
    a.at(1) = Value::text("");
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  // Takes one member from each line of a request and stores them as one array. Called once per
  // member, it gives parallel arrays in which the same index belongs to the same line.
  template <class T, class F>
  static void lines(const std::string& name, const std::vector<T>& ls, F get) {
    std::vector<Value> v;
    for (const T& l : ls) v.push_back(get(l));
    array(name, v);
  }

  // The request's values as a caller loads them.
  void request(const Request& r) {
    set("rq_name", Value::text(r.name));
    set("rq_reqtype", Value::text(r.type));
    set("flt_distin", Value::logical(r.distinct));
    set("top_no", Value::number(r.top));
    set("rq_usetopn", Value::logical(true));
    set("rq_percent", Value::number(r.percent ? 2 : 1));
    set("rq_wthties", Value::logical(r.ties));
    set("oj_1no2", Value::logical(false));
    set("oj_2no1", Value::logical(r.keepSecond));
    set("rq_advsql", Value::logical(r.joinClause));
    set("join_count", Value::number(static_cast<double>(r.joins.size())));
    // The five join arrays are parallel and join_count tells how many elements count; with no
    // stored joins each array still has one blank element.
    lines("join_a1", r.joins, [](const Request::Join& j) { return Value::text(j.a1); });
    lines("join_a2", r.joins, [](const Request::Join& j) { return Value::text(j.a2); });
    lines("join_cond", r.joins, [](const Request::Join& j) { return Value::text(j.cond); });
    lines("join_a1oj", r.joins, [](const Request::Join& j) { return Value::logical(j.keep1); });
    lines("join_a2oj", r.joins, [](const Request::Join& j) { return Value::logical(j.keep2); });
    set("out_union", Value::text(r.unionWith));
    set("fld_cnt", Value::number(static_cast<double>(r.cols.size())));
    // An empty agop or name is passed on as blank text, so all three arrays have fld_cnt elements.
    lines("fld_key", r.cols, [](const Col& c) { return Value::text(c.key); });
    lines("fld_agop", r.cols, [](const Col& c) { return Value::text(c.agop); });
    lines("fld_name", r.cols, [](const Col& c) { return Value::text(c.name); });
    set("flt_cnt", Value::number(static_cast<double>(r.flt.size())));
    lines("flt_key", r.flt, [](const Flt& f) { return Value::text(f.key); });
    lines("flt_opr", r.flt, [](const Flt& f) { return Value::text(f.opr); });
    lines("flt_val", r.flt, [](const Flt& f) { return Value::text(f.val); });
    lines("flt_not", r.flt, [](const Flt& f) { return Value::text(f.isnot); });
    lines("flt_agop", r.flt, [](const Flt& f) { return Value::text(f.agop); });
    // No request here uses this value, yet the array is filled with a blank per line so that it is
    // as long as the other flt_ arrays.
    lines("flt_vop", r.flt, [](const Flt&) { return Value::text(""); });
    lines("flt_ask", r.flt, [](const Flt& f) { return Value::logical(f.ask); });
    set("srt_cnt", Value::number(static_cast<double>(r.srt.size())));
    lines("srt_key", r.srt, [](const Srt& s) { return Value::text(s.key); });
    // The direction travels as a letter, "D" or "A", not as a logical.
    lines("srt_ord", r.srt, [](const Srt& s) { return Value::text(s.desc ? "D" : "A"); });
    lines("srt_agop", r.srt, [](const Srt& s) { return Value::text(s.agop); });
  }

  // Chooses where the next request runs by setting the remote switch, the database type and the
  // connection manager together. The native case stores false for the manager, so the object of a
  // previous remote run does not linger.
  void engine(Engine e) {
    set("pf_rmon", Value::logical(e != Engine::Native));
    set("pf_rmdtype", Value::text(e == Engine::Native   ? "Native"
                                  : e == Engine::Sqlite ? "SQLite"
                                                        : "PostgreSQL"));
    set("pg_osqlmgr", e == Engine::Native ? Value::logical(false)
                                          : Value::object(e == Engine::Sqlite ? sqlite_ : postgres_));
  }

  // Brings a value to one text form for all engines: numbers get three decimals, so 12 and 12.0000
  // both read "12.000", and padding blanks are cut. Null becomes an empty text, so an unmatched
  // row of an outer join looks the same from each source.
  static std::string cell(const Value& v) {
    if (v.isNull() || v.isUndefined()) return "";
    if (v.isNumeric()) {
      char b[64];
      std::snprintf(b, sizeof b, "%.3f", v.asNumber());
      return b;
    }
    std::string s = v.asString();
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // Runs one request on one engine and returns what a caller would see. The request values are
  // loaded anew on each call, so a value that a prompt changed in flt_val does not reach the next
  // run.
  Result run(const Request& r, Engine e, const std::string& option = "RUN") {
    request(r);
    engine(e);
    Value display, tally, tallyText, statement;
    Result out;
    out.ok = VXREQPRO(option, display, tally, tallyText, statement);
    out.statement = statement.isText() ? statement.asString() : "";
    // Only a successful run fills the tally and the cursor, and "SQL-STRING" builds the statement
    // without running it, so neither has rows to read.
    if (!out.ok || option == "SQL-STRING") return out;
    out.tally = tally.asNumber();
    out.tallyText = tallyText.asString();
    // The cursor name is read back rather than taken from the request, because a request name that
    // is not a plain name gets another alias.
    const std::string alias = rt::current().names().value("run_resultcursor").asString();
    EXPECT_EQ(rt::session().current().alias(), rt::chars::upper(alias)) << "the result is selected";
    const rt::ResultSet* rs = rt::findCursor(alias);
    if (!rs) return out;
    // PostgreSQL folds unquoted names to lower case, so column names are compared in upper case.
    for (const rt::ResultColumn& c : rs->columns) out.columns.push_back(rt::chars::upper(c.name));
    for (const auto& row : rs->rows) {
      std::vector<std::string> cells;
      for (const Value& v : row) cells.push_back(cell(v));
      out.rows.push_back(std::move(cells));
    }
    // Sorting both sides the same way turns the later vector comparison into a comparison of
    // multisets.
    if (!r.ordered) std::sort(out.rows.begin(), out.rows.end());
    return out;
  }

  // A stored request of the request table, for a UNION.
  void store(const Request& r) {
    // Saves a request as a row of Rpt_Rqst, the table in which a union looks up its second part by
    // name. The cursor is created on first use and the work area selected before is restored, so
    // the caller's selection is unchanged.
    rt::Session& s = rt::session();
    if (!s.find("Rpt_Rqst")) {
      const int former = s.selected();
      s.select(0);
      s.createCursor(
          "Rpt_Rqst",
          {shell::testing::fieldDef("rq_name", 'C', 15), shell::testing::fieldDef("rq_reqtype", 'C', 10),
           shell::testing::fieldDef("rq_fldvars", 'M', 4), shell::testing::fieldDef("rq_fltvars", 'M', 4)});
      s.select(former);
    }
    // A name group of its own: the stored request's variables are built and saved here without
    // touching the fld_ and flt_ values of the session.
    rt::Names group;
    // Unlike array(), this dimensions to the exact length, so a request to be stored needs at
    // least one column and one filter line.
    auto put = [&](const char* name, const std::vector<Value>& v) {
      group.declarePublic(name);
      rt::Array& a = group.dimension(name, v.size());
      for (size_t i = 0; i < v.size(); ++i) a.at(i + 1) = v[i];
    };
    std::vector<Value> keys, agops, fnames, fk, fo, fv, fn;
    for (const Col& c : r.cols)
      keys.push_back(Value::text(c.key)), agops.push_back(Value::text(c.agop)),
          fnames.push_back(Value::text(c.name));
    put("fld_key", keys), put("fld_agop", agops), put("fld_name", fnames);
    for (const Flt& f : r.flt)
      fk.push_back(Value::text(f.key)), fo.push_back(Value::text(f.opr)), fv.push_back(Value::text(f.val)),
          fn.push_back(Value::text(f.isnot));
    put("flt_key", fk), put("flt_opr", fo), put("flt_val", fv), put("flt_not", fn);
    rt::WorkArea& rq = s.byAlias("Rpt_Rqst");
    rq.appendBlank();
    rq.replace("rq_name", Value::text(r.name));
    rq.replace("rq_reqtype", Value::text(r.type));
    // saveGroup packs the variables whose names match the pattern into one memo, so columns and
    // filters go into separate fields.
    rq.replace("rq_fldvars", Value::memo(group.saveGroup("fld_*")));
    rq.replace("rq_fltvars", Value::memo(group.saveGroup("flt_*")));
  }

  // True if a message shown so far contains the text; the exact wording around it does not matter.
  bool shown(const std::string& part) const {
    const std::vector<std::string> all = messages();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
  }

  // Kept for the whole test, because engine() hands the same manager to each remote run and its
  // connection leads to the loaded tables.
  std::shared_ptr<shell::vxsqlconmgr> sqlite_, postgres_;
};

// The columns most requests share. Their key member also serves filter lines, as in kPayment.key.
const Col kSale{"Sale Number"}, kAmount{"Sale Amount"}, kPayment{"Payment Method"};

// The requests that are compared across engines, roughly one per feature, built once on first
// call. Their names are plain, so each also names its result cursor. MERGED works only after a
// test has stored OTHERPAY.
const std::vector<Request>& requests() {
  static const std::vector<Request> list = {
      {.name = "ONETABLE", .cols = {kSale, kAmount, kPayment}},
      {.name = "VIAMODELS",
       .cols = {kSale, {"Model"}, {"Make"}},
       .flt = {{"Make Country", "Equal to", "Germany"}}},
      {.name = "SUMMARY",
       .cols = {kPayment,
                {"Sale Amount", "Sum", "tot_amount"},
                {"Sale Amount", "Avg", "avg_amount"},
                {"Item Count", "Count"},
                {"Buyer Number", "Distinct Count", "buyers"}},
       .type = "Summary"},
      {.name = "GRPFILTER",
       .cols = {{"Buyer Region"}, {"Sale Amount", "Sum", "tot_amount"}},
       .flt = {kSep, {"Sale Amount", "More Than", "100000", "Is", "Sum"}},
       .type = "Summary"},
      {.name = "ORGROUPS",
       .cols = {kSale, kAmount, kPayment, {"Model Year"}},
       .flt = {{kPayment.key, "Equal to", "Cash"},
               kOr,
               {"", "("},
               {"Sale Amount", "More Than", "20000"},
               {"Model Year", "Less Than", "2019"},
               {"", ")"}}},
      {.name = "SORTED",
       .cols = {kSale, kAmount, kPayment},
       .srt = {{"Payment Method", true}, {"Sale Amount"}, {"Sale Number"}},
       .ordered = true},
      {.name = "DISTINCT", .cols = {kPayment}, .distinct = true},
      {.name = "TOPTEN",
       .cols = {kSale, kAmount},
       .srt = {{"Sale Amount", true}, {"Sale Number"}},
       .top = 10,
       .ordered = true},
      {.name = "TOPPCT",
       .cols = {kSale, kAmount},
       .srt = {{"Sale Amount", true}, {"Sale Number"}},
       .top = 5,
       .percent = true,
       .ordered = true},
      {.name = "TIES",
       .cols = {{"Car Number"}, {"Model Year"}},
       .srt = {{"Model Year", true}},
       .top = 3,
       .ties = true},
      {.name = "UNSOLD", .cols = {{"Car Number"}, kSale}, .keepSecond = true},
      {.name = "STOREDJOIN",
       .cols = {{"Car Number"}, kSale},
       .joins = {{"SALES", "CARS", "SALES.car_id = CARS.car_id", false, true}}},
      {.name = "JOINCLAUSE",
       .cols = {kSale, {"Make"}},
       .flt = {{"Make Country", "Equal to", "Italy"}},
       .joinClause = true},
      {.name = "FILTERONLY", .cols = {kSale}, .flt = {{"Checked Amount", "More Than", "30000"}}},
      {.name = "TWOPAYS",
       .cols = {{"Buyer Number"}},
       .flt = {{"Paid By", "Equal to", "Cash"}, {"Paid By", "Equal to", "Card"}},
       .distinct = true},
      {.name = "MERGED",
       .cols = {kSale, kAmount},
       .flt = {{kPayment.key, "Equal to", "Cash"}},
       .unionWith = "OTHERPAY"},
  };
  return list;
}

// Looks a request up by name. The list is static, so the reference stays valid; an unknown name
// throws, which fails the test at once instead of running some other request.
const Request& named(const std::string& name) {
  for (const Request& r : requests())
    if (r.name == name) return r;
  throw std::out_of_range(name);
}

// The native result is the yardstick: each request runs there first, and both remote engines must
// then give the same columns, tally and rows.
TEST_F(QueryEngine, EveryEngineAnswersTheSameRows) {
  // MERGED in the list adds these card sales to its cash sales, so the row must exist before the
  // loop.
  store({.name = "OTHERPAY", .cols = {kSale, kAmount}, .flt = {{kPayment.key, "Equal to", "Card"}}});
  for (const Request& r : requests()) {
    SCOPED_TRACE(r.name);
    const Result native = run(r, Engine::Native);
    ASSERT_TRUE(native.ok) << native.statement << "\n" << ::testing::PrintToString(messages());
    // Without this, engines that all returned nothing would count as agreeing.
    EXPECT_FALSE(native.rows.empty()) << native.statement;
    EXPECT_EQ(native.tally, static_cast<double>(native.rows.size()));
    for (Engine e : {Engine::Sqlite, Engine::Postgres}) {
      SCOPED_TRACE(engineName(e));
      const Result remote = run(r, e);
      ASSERT_TRUE(remote.ok) << remote.statement << "\n"
                             << ::testing::PrintToString(messages()) << kvtest::allErrorText();
      EXPECT_EQ(remote.columns, native.columns);
      EXPECT_EQ(remote.tally, native.tally);
      // Both statements are printed on a mismatch, since the native and the remote text of one
      // request differ.
      EXPECT_EQ(remote.rows, native.rows) << native.statement << "\n" << remote.statement;
    }
  }
}

// A comma inside quote marks stays in its list piece: each piece reaches the statement as one literal.
TEST_F(QueryEngine, AQuotedListPieceReachesTheStatementWhole) {
  // The value holds two commas, but only the second separates: the pieces are "A, B" and C.
  // Splitting at the first would put "A and B" on the two sides of AND.
  const Result between = run({.name = "BETWEEN", .cols = {kSale}, .flt = {{"Make", "Between", "\"A, B\",C"}}},
                             Engine::Native, "SQL-STRING");
  EXPECT_NE(between.statement.find("BETWEEN \"A, B\" AND \"C\""), std::string::npos) << between.statement;
  const Result inList =
      run({.name = "INLIST", .cols = {kSale}, .flt = {{"Buyer Name", "In the List:", "\"Smith, John\",Brown"}}},
          Engine::Native, "SQL-STRING");
  // The list may mix quoted and bare pieces; Brown gets its quote marks from the engine.
  EXPECT_NE(inList.statement.find("IN (\"Smith, John\",\"Brown\")"), std::string::npos) << inList.statement;
}

TEST_F(QueryEngine, FeaturesChangeTheResult) {
  store({.name = "OTHERPAY", .cols = {kSale, kAmount}, .flt = {{kPayment.key, "Equal to", "Card"}}});
  // Each feature against the same request without it, natively: the differential above would pass for a
  // feature that every engine left out.
  const Result all = run({.name = "ALLSALES", .cols = {kSale}}, Engine::Native);
  // The same column as DISTINCT but with one row per sale, so any repeated payment method makes it
  // longer.
  const Result sales = run({.name = "PAYMENTS", .cols = {kPayment}}, Engine::Native);
  const Result distinct = run(named("DISTINCT"), Engine::Native);
  EXPECT_LT(distinct.rows.size(), sales.rows.size());
  EXPECT_EQ(run(named("TOPTEN"), Engine::Native).rows.size(), 10u);
  // A percentage is rounded up to whole rows: of the 6000 sample sales, 5 percent gives 300.
  EXPECT_EQ(run(named("TOPPCT"), Engine::Native).rows.size(),
            static_cast<size_t>(std::ceil(all.rows.size() * 0.05)));
  // TOP 3 WITH TIES: every car as new as the third newest.
  const Result ties = run(named("TIES"), Engine::Native);
  std::vector<std::string> years;
  for (const auto& row :
       run({.name = "YEARS", .cols = {{"Car Number"}, {"Model Year"}}}, Engine::Native).rows)
    years.push_back(row[1]);
  // Sorting through reverse iterators puts the newest year first. The years are texts of equal
  // length, so text order is also number order.
  std::sort(years.rbegin(), years.rend());
  ASSERT_GE(years.size(), 3u);
  // years[2] is the third newest. With 2024, 2024, 2023, 2023, 2022 it is 2023, so four cars are
  // expected, not three.
  EXPECT_EQ(ties.rows.size(),
            static_cast<size_t>(std::count_if(years.begin(), years.end(),
                                              [&](const std::string& y) { return y >= years[2]; })));
  const Result cars = run({.name = "CARS2", .cols = {{"Car Number"}}}, Engine::Native);
  const Result unsold = run(named("UNSOLD"), Engine::Native);
  // The counts agree only while no car has more than one sale, because each further sale would add
  // a row for its car.
  EXPECT_EQ(unsold.rows.size(), cars.rows.size()) << "every car, sold or not";
  // An unsold car shows as a row with an empty sale number, the text cell() gives for null.
  EXPECT_TRUE(
      std::any_of(unsold.rows.begin(), unsold.rows.end(), [](const auto& r) { return r[1].empty(); }));
  EXPECT_EQ(run(named("STOREDJOIN"), Engine::Native).rows.size(), cars.rows.size()) << "a stored outer join";
  const Result clause = run(named("JOINCLAUSE"), Engine::Native);
  EXPECT_NE(clause.statement.find(" INNER JOIN "), std::string::npos) << clause.statement;
  const Result filterOnly = run(named("FILTERONLY"), Engine::Native);
  // The request asks for the sale number alone; the filter-only item adds its own field behind it.
  EXPECT_EQ(filterOnly.columns, (std::vector<std::string>{"SALE_ID", "CHK_AMOUNT"}));
  const Result plain =
      run({.name = "AMOUNTS", .cols = {kSale}, .flt = {{kAmount.key, "More Than", "30000"}}}, Engine::Native);
  // Both requests ask for amounts over 30000, but the item also excludes cash sales, so it must
  // return fewer rows.
  EXPECT_LT(filterOnly.rows.size(), plain.rows.size()) << "the item's own condition applies";
  const Result merged = run(named("MERGED"), Engine::Native);
  const Result cash =
      run({.name = "CASH", .cols = {kSale, kAmount}, .flt = {{kPayment.key, "Equal to", "Cash"}}},
          Engine::Native);
  // The union must add the stored card sales to the cash sales.
  EXPECT_GT(merged.rows.size(), cash.rows.size());
  const Result sorted = run(named("SORTED"), Engine::Native);
  ASSERT_FALSE(sorted.rows.empty());
  // Column 2 is the payment method, the first sort key. Comparing the first and last row is enough
  // to show its direction.
  EXPECT_GE(sorted.rows.front()[2], sorted.rows.back()[2]) << "payment descending";
}

// Requests run one after the other in one program session: each gets its own rows, whatever the one before
// filtered, selected or was called. Names with blanks share the result alias "Query".
TEST_F(QueryEngine, RequestsRunOneAfterTheOtherGetTheirOwnRows) {
  // The blank in the name is deliberate: this request and the next both end up under the alias
  // "Query", so each must replace the other's cursor.
  const Request card{.name = "CARD SALES", .cols = {kSale, kAmount}, .flt = {{kPayment.key, "Equal to", "Card"}}};
  const Request all{.name = "ALL SALES", .cols = {kSale}};
  const Result first = run(card, Engine::Native);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(rt::current().names().value("run_resultcursor").asString(), "Query");
  const Result everything = run(all, Engine::Native);
  // Placed between two plain requests, because a filter-only item adds a column that could stay
  // behind for the next one.
  const Result filterOnly = run(named("FILTERONLY"), Engine::Native);
  const Result plain = run({.name = "PLAIN", .cols = {kSale, kAmount}}, Engine::Native);
  const Result again = run(card, Engine::Native);
  EXPECT_EQ(everything.tally, 6000) << "no filter of the request before";
  EXPECT_EQ(everything.columns, (std::vector<std::string>{"SALE_ID"}));
  EXPECT_LT(first.rows.size(), everything.rows.size());
  EXPECT_EQ(filterOnly.columns, (std::vector<std::string>{"SALE_ID", "CHK_AMOUNT"}));
  EXPECT_EQ(plain.columns, (std::vector<std::string>{"SALE_ID", "AMOUNT"})) << "no filter-only item of the one before";
  EXPECT_EQ(plain.tally, 6000);
  // The first request comes back after three others; equal rows show that nothing from them stuck.
  // Both lists were sorted by run().
  EXPECT_EQ(again.rows, first.rows);
}

TEST_F(QueryEngine, TheResultKeepsTheContract) {
  const Request r = named("SUMMARY");
  const Result built = run(r, Engine::Native, "SQL-STRING");
  ASSERT_TRUE(built.ok);
  // The given result name is used as it stands, whereas the count in the next check has none and
  // takes the item's name with the blank made an underscore.
  EXPECT_NE(built.statement.find("COUNT(DISTINCT BUYERS.buyer_id) AS buyers"), std::string::npos)
      << built.statement;
  EXPECT_NE(built.statement.find("COUNT(*) AS Item_Count"), std::string::npos) << built.statement;
  EXPECT_EQ(rt::session().find("SUMMARY"), nullptr) << "SQL-STRING leaves no cursor";

  set("fld_lbltot", Value::text("# of records selected"));
  const Result all =
      run({.name = "ALLSALES", .cols = {kSale, {"\"a text column\""}, kAmount}}, Engine::Native);
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.columns, (std::vector<std::string>{"SALE_ID", "AMOUNT"})) << "a text column has no field";
  ASSERT_EQ(all.tally, 6000) << "the sample has 6000 sales";
  // The number takes the place of the # in the label and is written with a thousands separator.
  EXPECT_EQ(all.tallyText, "6,000 of records selected");

  // Names reach the statement only when they are plain names: a result field that is not refuses the
  // request; a request name that is not gives the cursor the default name.
  EXPECT_FALSE(run({.name = "BADFIELD", .cols = {{"Sale Number", "", "id FROM SALES; DROP TABLE SALES"}}},
                   Engine::Sqlite)
                   .ok);
  // The refusal must come from the name check, not from an error the server raised.
  EXPECT_TRUE(shown("it is not a plain name")) << ::testing::PrintToString(messages());
  // Runs on the same database after the refused request: all 6000 rows are still there.
  EXPECT_EQ(run({.name = "EVERYSALE", .cols = {kSale}}, Engine::Sqlite).rows.size(), 6000u);
  const Result odd = run({.name = "MY-SALES", .cols = {kSale}}, Engine::Native);
  ASSERT_TRUE(odd.ok);
  // A hyphen is enough to make the name unfit as an alias, yet the run itself succeeds.
  EXPECT_EQ(rt::current().names().value("run_resultcursor").asString(), "Query");

  // A missing item in a column, a filter line or a sort: false, and no table or cursor is left open (the
  // first message opens the message table, so the count starts after it).
  auto used = [] {
    // Counts the work areas in use among the first 63, as a measure for tables or cursors left
    // open.
    size_t n = 0;
    for (int a = 1; a < 64; ++a)
      if (rt::session().area(a).used()) ++n;
    return n;
  };
  EXPECT_FALSE(run({.name = "MISSING", .cols = {{"No Such Item"}}}, Engine::Native).ok);
  // Taken after the first failure, so the message table it opened is part of the baseline.
  const size_t open = used();
  // The bad item stands in a different place each time, and always beside a valid one, so the
  // engine has something it could open before it fails.
  for (const Request& r :
       {Request{.name = "MISSING", .cols = {kSale, {"No Such Item"}}},
        Request{.name = "MISSING", .cols = {kSale}, .flt = {{"No Such Item", "Equal to", "x"}}},
        Request{.name = "MISSING", .cols = {kSale, kAmount}, .srt = {{"No Such Item"}}}}) {
    EXPECT_FALSE(run(r, Engine::Native).ok);
    EXPECT_EQ(rt::session().find("MISSING"), nullptr);
    EXPECT_EQ(used(), open) << "a failed request leaves nothing open";
  }
}

// A prompted value must act exactly like the same text stored in the request. Read as SQL, this
// text would end the literal and add a condition true for each row; as a value it matches no
// payment method, so the result is empty.
TEST_F(QueryEngine, APromptedValueIsOnlyAValue) {
  const std::string hostile = "x' OR '1'='1";
  // Stands in for the prompt: it writes the answer into the first filter line and reports the OK
  // button, without which the run would be cancelled.
  runServices().vxaskrun = [&] {
    rt::current().names().array("flt_val").at(1) = Value::text(hostile);
    rt::current().names().assign("fl_btnok", Value::text("OK"));
  };
  Request asked{
      .name = "ASKED", .cols = {kSale}, .flt = {{kPayment.key, "Equal to", "Cash", "Is", "", true}}};
  Request literal{.name = "LITERAL", .cols = {kSale}, .flt = {{kPayment.key, "Equal to", hostile}}};
  for (Engine e : {Engine::Native, Engine::Sqlite, Engine::Postgres}) {
    SCOPED_TRACE(engineName(e));
    // The stored value of the asked line is "Cash", which does match sales, so an empty result
    // also proves that the prompt's answer replaced it.
    const Result a = run(asked, e), l = run(literal, e);
    ASSERT_TRUE(a.ok) << a.statement;
    EXPECT_EQ(a.rows, l.rows);
    EXPECT_TRUE(a.rows.empty()) << a.statement;
  }
  EXPECT_EQ(run({.name = "EVERYSALE", .cols = {kSale}}, Engine::Postgres).rows.size(),
            run({.name = "EVERYSALE", .cols = {kSale}}, Engine::Native).rows.size())
      << "the remote table is whole";

  // Any answer other than going on ends the run: with Cancel the request fails instead of falling
  // back to the stored value.
  runServices().vxaskrun = [] { rt::current().names().assign("fl_btnok", Value::text("Cancel")); };
  EXPECT_FALSE(run(asked, Engine::Native).ok);
  // Without a prompt the stored value is used once; after a failed try the default prompt cancels.
  runServices() = {};
  // The default service does not prompt on a first try, so the stored "Cash" is used. Setting
  // plrerun marks a repeated try, where the same default cancels.
  EXPECT_TRUE(run(asked, Engine::Native).ok);
  set("plrerun", Value::logical(true));
  EXPECT_FALSE(run(asked, Engine::Native).ok);
}

TEST_F(QueryEngine, HookCodeRunsInItsPlaceWhenTheSetAllowsIt) {
  // A where-expression reads a value that the before-generation code sets.
  paymentItem("Picked Payment", "picked", "'<%gcPay%>'");
  for (const char* n : {"gcPay", "gcSeen", "gcAfter"}) set(n, Value::text(""));
  set("out_b4gen", Value::text("gcPay = 'Card'"));
  set("out_b4sql", Value::text("gcSeen = sql_string"));
  set("out_aftsql", Value::text("gcAfter = ALIAS()"));
  const Request r{.name = "HOOKED", .cols = {kSale}, .flt = {{"Picked Payment", "Equal to", "Card"}}};

  set("pf_execute", Value::logical(true));
  const Result on = run(r, Engine::Sqlite);
  ASSERT_TRUE(on.ok) << ::testing::PrintToString(messages());
  EXPECT_FALSE(on.rows.empty()) << on.statement;
  // The code before the query sees the final statement in sql_string, the same text the caller
  // gets back.
  EXPECT_EQ(rt::current().names().value("gcSeen").asString(), on.statement);
  // The code after the query runs with the result cursor selected, so ALIAS() gives its name.
  EXPECT_EQ(rt::chars::upper(rt::current().names().value("gcAfter").asString()), "HOOKED");

  // Cleared again, or the values of the first run would hide whether the hooks ran in the second.
  for (const char* n : {"gcPay", "gcSeen", "gcAfter"}) set(n, Value::text(""));
  set("pf_execute", Value::logical(false));
  // With pf_execute off the hooks are skipped but the request still runs; it just finds no rows.
  const Result off = run(r, Engine::Sqlite);
  ASSERT_TRUE(off.ok);
  EXPECT_TRUE(off.rows.empty()) << "'' = 'Card' holds for no row";
  EXPECT_EQ(rt::current().names().value("gcSeen").asString(), "");
  EXPECT_EQ(rt::current().names().value("gcAfter").asString(), "");
  EXPECT_TRUE(shown("does not allow special processing"));

  set("pf_execute", Value::logical(true));
  set("out_b4gen", Value::text("RUN rm -rf /tmp/nothing"));
  // A command the hook code may not use fails the whole request, and the message names the hook it
  // came from.
  EXPECT_FALSE(run(r, Engine::Native).ok);
  EXPECT_TRUE(shown("Error 1999 in the out_b4gen code")) << ::testing::PrintToString(messages());
}

// The preview's sample: the statement "RUN" would build, cut to its first rows in a read-only cursor of its
// own, with no prompt for the lines asked at run time, no hook code and no query-log row.
TEST_F(QueryEngine, TheSampleIsTheFirstRowsOfTheRunsStatement) {
  // Counts prompts; the sample must leave it at zero although its filter line is marked to be
  // asked.
  int prompts = 0;
  runServices().vxaskrun = [&] { ++prompts; };
  set("pf_logqrys", Value::logical(true));
  set("pf_thrshld", Value::number(0));
  set("pf_instdbf", Value::text(dir.file("VXQLOG.DBF")));
  set("pf_execute", Value::logical(true));
  // Running any of these would fail the request with an error, so a sample that succeeds has
  // skipped all three.
  for (const char* hook : {"out_b4gen", "out_b4sql", "out_aftsql"}) set(hook, Value::text("RUN rm -rf /tmp/nothing"));
  // SORTED ends its sort with the sale number, which settles equal amounts, so "the first rows"
  // means the same rows in both calls.
  Request r = named("SORTED");
  r.flt = {{kPayment.key, "Equal to", "Card", "Is", "", true}};
  for (Engine e : {Engine::Native, Engine::Sqlite}) {
    SCOPED_TRACE(engineName(e));
    set("run_resultcursor", Value::text(""));
    // Besides giving the statement to compare with, this call loads the request and chooses the
    // engine; the direct VXREQPRO call below relies on both.
    const std::string built = run(r, e, "SQL-STRING").statement;
    ASSERT_FALSE(built.empty());
    Value display, tally, tallyText, statement;
    ASSERT_TRUE(VXREQPRO("SAMPLE", display, tally, tallyText, statement)) << tallyText.asString();
    EXPECT_EQ(statement.asString(), built);
    // The tally is the number of rows sampled, not the number the full statement would find.
    EXPECT_EQ(tally.asNumber(), kSampleRows);
    rt::WorkArea* sample = rt::session().find(kSampleAlias);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->table().readOnly());
    std::vector<std::vector<std::string>> rows;
    // The sample's rows are copied now, before the full run below, and through cell() so that they
    // compare with what run() returns.
    for (const auto& row : rt::findCursor(kSampleAlias)->rows) {
      std::vector<std::string> cells;
      for (const Value& v : row) cells.push_back(cell(v));
      rows.push_back(std::move(cells));
    }
    EXPECT_EQ(rt::current().names().value("run_resultcursor").asString(), "") << "the sample is no run";
    EXPECT_EQ(prompts, 0) << "a line asked at run time keeps its stored value";
    EXPECT_FALSE(fs::exists(dir.file("VXQLOG.DBF"))) << "the sample writes no query-log row";
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());

    // The same rows lead the run's result (without its hooks and log).
    set("pf_execute", Value::logical(false));
    set("pf_logqrys", Value::logical(false));
    // This prompt confirms without changing flt_val, so the run filters on the stored "Card" just
    // as the sample did.
    runServices().vxaskrun = [] { rt::current().names().assign("fl_btnok", Value::text("OK")); };
    const Result all = run(r, e);
    ASSERT_TRUE(all.ok);
    // More rows than the sample must exist, or the cut would prove nothing and the range below
    // would run past the end.
    ASSERT_GT(all.rows.size(), kSampleRows);
    EXPECT_EQ(rows, std::vector<std::vector<std::string>>(all.rows.begin(), all.rows.begin() + kSampleRows));
    set("pf_execute", Value::logical(true));
    set("pf_logqrys", Value::logical(true));
    // The counting prompt is put back and the shown messages are cleared, so the next engine
    // starts from the same state as the first.
    runServices().vxaskrun = [&] { ++prompts; };
    host->clearShown();
  }
}

// Esc stops a sample: natively between rows (error 1998), remotely by cancelling the statement. Nothing
// is shown and no cursor is left; a statement that cannot be built says why in the answer, not in a box.
TEST_F(QueryEngine, EscStopsTheSampleAndErrorsComeBackAsText) {
  const Request r{.name = "EVERYSALE", .cols = {kSale, kAmount}};
  for (Engine e : {Engine::Native, Engine::Sqlite}) {
    SCOPED_TRACE(engineName(e));
    request(r);
    engine(e);
    // The key is waiting before the sample starts and is used up by it, which is why the second
    // sample below runs through.
    host->pressKey(rt::key::Esc);
    // sampleQuery() takes no request: it reads the current values, so request() and engine() are
    // called directly instead of through run().
    const Sample s = sampleQuery();
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.stopped) << s.error;
    // A stopped sample must not leave a partly filled cursor behind.
    EXPECT_EQ(rt::session().find(kSampleAlias), nullptr);
    EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());
    // Without Esc the same sample is read.
    const Sample again = sampleQuery();
    EXPECT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.rows, kSampleRows);
  }
  // A text that is no number, compared with a numeric item, keeps the statement from being built.
  request({.name = "BROKEN", .cols = {kSale}, .flt = {{"Sale Amount", "More Than", "not a number"}}});
  engine(Engine::Native);
  const Sample bad = sampleQuery();
  EXPECT_FALSE(bad.ok);
  // stopped is kept apart from ok, so a caller can tell Esc from an error.
  EXPECT_FALSE(bad.stopped);
  EXPECT_NE(bad.error.find("not a number"), std::string::npos) << bad.error;
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << "no message box";
}

// Checks oj_setup() alone: from the flags of the join lines it fills two parallel lists, the alias
// that may lack a record and the alias that has one.
TEST_F(QueryEngine, OuterJoinSetupReadsTheJoinLines) {
  struct Case {
    std::vector<std::pair<bool, bool>> flags;  // join_a1oj, join_a2oj per line
    std::vector<std::string> noRec, hasRec;
  };
  const std::vector<Case> cases = {
      {{{false, false}, {false, false}}, {}, {}},
      {{{true, false}, {false, false}}, {"B1"}, {"A1"}},
      {{{false, true}, {true, false}, {false, false}}, {"A1", "B2"}, {"B1", "A2"}},
      {{{true, true}}, {"B1", "A1"}, {"A1", "B1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.size());
    set("join_count", Value::number(static_cast<double>(c.flags.size())));
    std::vector<Value> a1, a2, cond, oj1, oj2;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      a1.push_back(Value::text("A" + std::to_string(i + 1)));
      a2.push_back(Value::text("B" + std::to_string(i + 1)));
      cond.push_back(Value::text("A.ID = B.ID"));
      oj1.push_back(Value::logical(c.flags[i].first));
      oj2.push_back(Value::logical(c.flags[i].second));
    }
    array("join_a1", a1), array("join_a2", a2), array("join_cond", cond), array("join_a1oj", oj1),
        array("join_a2oj", oj2);
    set("oj_cnt", Value::number(0));
    // Two blank elements are enough, because no case produces more than two entries.
    array("oj_noRecAlias", {Value::text(""), Value::text("")});
    array("oj_HasRecAlias", {Value::text(""), Value::text("")});
    oj_setup();
    // The count is reset to 0 before the call, so it tells how many entries this case added.
    EXPECT_EQ(rt::current().names().value("oj_cnt").asNumber(), static_cast<double>(c.noRec.size()));
    for (size_t i = 0; i < c.noRec.size(); ++i) {
      EXPECT_EQ(rt::current().names().array("oj_noRecAlias").at(i + 1).asString(), c.noRec[i]);
      EXPECT_EQ(rt::current().names().array("oj_HasRecAlias").at(i + 1).asString(), c.hasRec[i]);
    }
  }
}

TEST_F(QueryEngine, SlowStatementsAreLogged) {
  set("pf_logqrys", Value::logical(true));
  set("pf_thrshld", Value::number(2));
  set("pf_instdbf", Value::text(dir.file("VXQLOG.DBF")));
  // The forced condition reads a site function that takes a second of the injected clock per row.
  rt::functions().add({"kvtest_slowrow", 0, 0, [this](std::vector<rt::CallArg>&) {
                         // Moves the injected clock forward instead of waiting, so the statement
                         // looks slow while the test stays quick. It returns true so that the
                         // condition drops no rows.
                         t.nowMillis() += 1000;
                         return Value::logical(true);
                       }});
  const Request r{.name = "LOGGED", .cols = {kSale}};
  ASSERT_TRUE(run(r, Engine::Native).ok);
  // The log table does not exist until the first slow statement, so its absence shows that nothing
  // was logged.
  EXPECT_FALSE(fs::exists(dir.file("VXQLOG.DBF"))) << "a fast statement is not logged";
  set("pf_fwhere", Value::text("kvtest_slowrow()"));
  const Result slow = run(r, Engine::Native);
  ASSERT_TRUE(slow.ok);
  ASSERT_TRUE(fs::exists(dir.file("VXQLOG.DBF")));
  // Opened straight from the file, not through the session, so the check adds no work area.
  auto log = rt::Table::open(dir.file("VXQLOG.DBF"));
  ASSERT_EQ(log->recordCount(), 1u);
  set("pf_fwhere", Value::text(""));
  EXPECT_TRUE(run(r, Engine::Native, "SQL-STRING").ok);
  EXPECT_EQ(rt::Table::open(dir.file("VXQLOG.DBF"))->recordCount(), 1u) << "SQL-STRING runs and logs nothing";

  // A remote statement is logged with the remote text and row count. On an asynchronous connection the
  // manager waits on the injected clock until the server is done: a second at least.
  set("pf_thrshld", Value::number(0.5));
  rt::odbc().setProp(postgres_->nConnection(), "Asynchronous", Value::logical(true));
  // The forced condition was cleared above: its function is registered in this program, and the
  // server would not know it.
  const Result remote = run(r, Engine::Postgres);
  ASSERT_TRUE(remote.ok);
  // Opened again to read the record count as it stands after the second entry.
  log = rt::Table::open(dir.file("VXQLOG.DBF"));
  ASSERT_EQ(log->recordCount(), 2u);
  // Records are numbered from 1, so the remote run is record 2, after the native one.
  const char* row = log->record(2);
  EXPECT_EQ(log->get(row, log->fieldIndex("sql_tally")).asNumber(), remote.tally);
  EXPECT_EQ(log->get(row, log->fieldIndex("sql_string")).asString(), remote.statement);
}

// Goes through the options of VXREQPRO and checks which of them prepare a report layout, then what
// a filter string and an array output leave behind.
TEST_F(QueryEngine, OptionsDecideWhatFollowsTheQuery) {
  int prepared = 0;
  runServices().vxprpfrx = [&] {
    ++prepared;
    return true;
  };
  // The table outlives this test; the next ones run without the counter.
  struct Reset {
    // A destructor does the reset, so it also happens when an ASSERT leaves the test early; the
    // lambda refers to the local counter and must not stay installed.
    ~Reset() { runServices().vxprpfrx = nullptr; }
  } reset;
  set("out_type", Value::text("Report-Columns"));
  const Request r{.name = "OPTIONS", .cols = {kSale, kPayment}, .flt = {{kPayment.key, "Equal to", "Cash"}}};
  struct Case {
    const char* option;
    int layouts;
  };
  // The second value is how often the layout must be prepared: once where output or a filter
  // string follows, not at all for the count and statement options.
  for (const Case& c : {Case{"RUN", 1}, Case{"PREVIEW", 1}, Case{"COUNT", 0}, Case{"COUNT-RETURN", 0},
                        Case{"SQL", 0}, Case{"SQL-SHOW", 0}, Case{"FILTER STRING", 1}}) {
    SCOPED_TRACE(c.option);
    prepared = 0;
    EXPECT_TRUE(run(r, Engine::Native, c.option).ok);
    EXPECT_EQ(prepared, c.layouts);
  }
  // A layout that cannot be made ready stops the run.
  runServices().vxprpfrx = [] { return false; };
  EXPECT_FALSE(run(r, Engine::Native, "RUN").ok);
  runServices().vxprpfrx = [] { return true; };

  // FILTER STRING writes the filter, its words and the count into the command-table row.
  rt::Session& s = rt::session();
  s.select(0);
  // Stands in for the command table; its current row is where the "FILTER STRING" option writes
  // its answers.
  rt::WorkArea& batch = s.createCursor(
      "VX_Batch",
      {shell::testing::fieldDef("action", 'C', 30), shell::testing::fieldDef("vx_filter", 'M', 4),
       shell::testing::fieldDef("vx_count", 'N', 10), shell::testing::fieldDef("fltdisplay", 'M', 4)});
  batch.appendBlank();
  batch.replace("action", Value::text("FILTER STRING"));
  set("out_fltdsp", Value::text("ALL"));
  set("fltstrals", Value::text("SALES"));  // the table whose lines a filter string keeps
  const Result f = run(r, Engine::Native, "FILTER STRING");
  ASSERT_TRUE(f.ok);
  EXPECT_NE(batch.get("vx_filter").asString().find("Cash"), std::string::npos)
      << batch.get("vx_filter").asString();
  // The count in the row must be the tally of the same run, not a count of its own.
  EXPECT_EQ(batch.get("vx_count").asNumber(), f.tally);
  EXPECT_NE(batch.get("fltdisplay").asString().find("Cash"), std::string::npos)
      << batch.get("fltdisplay").asString();

  // A Data-Array output leaves the rows in the public array named after the request.
  set("out_type", Value::text("Data-Array"));
  const Result a = run(r, Engine::Native);
  ASSERT_TRUE(a.ok);
  // A two-dimensional array with one row per result row and one column per field. The request has
  // two columns, so size() / 2 is the number of rows.
  const rt::Array& rows = rt::current().names().array("OPTIONS");
  ASSERT_EQ(rows.size() / 2, a.rows.size());
  // The payment method is column 2, and only its first four characters are compared because the
  // text may be padded.
  EXPECT_EQ(rows.at(1, 2).asString().substr(0, 4), "Cash");

  // A service nobody has filled says so with error 1999.
  EXPECT_FALSE(notAvailable("the chart step"));
  EXPECT_TRUE(shown("1999")) << ::testing::PrintToString(messages());
}

// A table that is not open and not in the working folder (the installation keeps the sample tables in
// SAMPLE/) is read from the folder the report set's search path names.
TEST_F(QueryEngine, ATableThatIsNotOpenIsFoundThroughTheSearchPath) {
  const Request makes{.name = "MAKELIST", .cols = {{"Make"}}};
  const Result open = run(makes, Engine::Native);
  ASSERT_TRUE(open.ok);
  // The table is closed before its files are moved; while it was open the engine would use the
  // work area and not search at all.
  rt::session().close(rt::session().byAlias("MAKES").number());
  fs::create_directory(dir.file("SAMPLE"));
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    fs::rename(dir.file(std::string("MAKES") + ext), dir.file(std::string("SAMPLE/MAKES") + ext));
  const fs::path former = fs::current_path();
  // The working folder belongs to the whole process. It is put back before the checks, because an
  // ASSERT that fails would otherwise leave it changed for later tests.
  fs::current_path(dir.file(""));
  // Run before the search path is set, to show that the table really cannot be found without it.
  const Result lost = run(makes, Engine::Native);
  // The folder is relative and is looked up from the working folder set above.
  rt::current().get<shell::SearchPath>().folders = {"SAMPLE"};
  const Result found = run(makes, Engine::Native);
  fs::current_path(former);
  EXPECT_FALSE(lost.ok);
  ASSERT_TRUE(found.ok) << ::testing::PrintToString(messages());
  EXPECT_EQ(found.rows, open.rows);
  // The native statement names the file with the folder it was found in.
  EXPECT_NE(found.statement.find("SAMPLE/MAKES.DBF"), std::string::npos) << found.statement;
}

}  // namespace
}  // namespace query
