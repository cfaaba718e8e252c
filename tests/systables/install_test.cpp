/*
 * Builds the installation in memory from the sources in the data folder and checks its contents:
 * consistency, expressions, sample sales, messages and the administrator's row. Tests that just
 * read share one instance from shipped(), while those that break something copy it, alter the copy
 * and look for the resulting problem text. The checkers return a list of problems, and an empty
 * list means success. The remaining tests cover the parts beneath: finding qualified fields in
 * expressions, parsing CSV, converting source text to values, and hashing passwords.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "systables/install/csv.h"
#include "systables/install/installation.h"
#include "shell/password.h"

namespace systables::install {
namespace {

const std::filesystem::path kData = std::filesystem::path(KV_SOURCE_DIR) / "data";

// The seed steers the generated sample data. The default gives the shipped tables, while another
// seed such as 7 changes SALES and leaves MODELS as it is.
Installation build(uint64_t seed = kSampleSeed) {
  BuildOptions o;
  o.dataDir = kData;
  o.adminPasswordHash = "$argon2id$v=19$m=65536,t=2,p=1$test";
  o.seed = seed;
  return buildInstallation(o);
}

// The shipped installation, built once for the tests that only read it.
const Installation& shipped() {
  // Built on the first call, not at program start. If the build throws, the variable stays
  // uninitialised and the next call tries again.
  static const Installation inst = build();
  return inst;
}

// Gives a field as text without trailing blanks, so a value padded to its field width equals the
// bare word. Leading blanks stay, and a field of nothing but blanks becomes empty.
std::string str(const TableData& t, const Row& r, std::string_view f) {
  std::string s = t.get(r, f).asString();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(Installation, ShippedSourcesGiveAConsistentInstallation) {
  std::vector<std::string> problems = checkInstallation(shipped());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(Installation, EveryDataItemExpressionEvaluatesOnTheFirstRows) {
  // Not named again, but it lives until the end of the test, so both calls of checkExpressions run
  // while this runtime exists.
  rt::TestRuntime run;
  for (const std::string& p : checkExpressions(shipped())) ADD_FAILURE() << p;

  Installation broken = shipped();
  TableData& d = broken.table("Rpt_Ditem");
  d.set(d.rows[0], "rdi_rptexp", rt::Value::memo("SALES.sale_id + 1"));
  d.set(d.rows[1], "rdi_srtexp", rt::Value::memo("SALES.nosuch"));
  d.set(d.rows[2], "rdi_fldtyp", rt::Value::text("C"));  // Sale Year is a number
  // Three rows are broken, and each must give exactly one problem, in row order. The third has a
  // sound expression whose numeric result, N, contradicts the declared type C.
  std::vector<std::string> problems = checkExpressions(broken);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("Sale Number: rdi_rptexp"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("Sale Date: rdi_srtexp"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("gives type N, not C"), std::string::npos) << problems[2];
}

TEST(Installation, EveryDescribedTableIsShippedWhereTheReportSetNamesIt) {
  const Installation& inst = shipped();
  for (const TableDef* def : allTables()) {
    if (sameName(def->name, "VX_Batch")) continue;  // a cursor made by each entry call
    EXPECT_NE(inst.find(def->alias), nullptr) << def->name;
  }
  const TableData& prefer = inst.table("VXPREFER");
  ASSERT_EQ(prefer.rows.size(), 1u);
  const Row& set = prefer.rows[0];
  struct Case {
    const char* setting;
    const char* alias;
  } cases[] = {{"pf_rqstfl", "Rpt_Rqst"},
               {"pf_ditemfl", "Rpt_Ditem"},
               {"pf_joinfl", "Rpt_Join"},
               {"pf_stylfl", "Rpt_Style"},
               {"pf_groupfl", "REQ_TREE"}};
  // The setting must equal the table's relative path exactly, for example DBFS/VXRDJOIF.DBF for
  // pf_joinfl.
  for (const Case& c : cases) EXPECT_EQ(str(prefer, set, c.setting), inst.table(c.alias).file) << c.setting;
  // The styles the set names as its defaults exist.
  std::set<std::string> styles;
  const TableData& st = inst.table("Rpt_Style");
  for (const Row& r : st.rows) styles.insert(str(st, r, "style_name"));
  EXPECT_TRUE(styles.count(str(prefer, set, "pf_gstyle")));
  EXPECT_TRUE(styles.count(str(prefer, set, "pf_cstyle")));
}

TEST(Installation, SalesBelongToSoldCarsOfKnownBuyersAfterTheirListing) {
  const Installation& inst = shipped();
  const TableData &cars = inst.table("CARS"), &sales = inst.table("SALES"), &buyers = inst.table("BUYERS");
  ASSERT_GE(sales.rows.size(), 5000u);
  // The values point into cars.rows, which stays put because the shared installation is const.
  std::map<std::string, const Row*> carById;
  for (const Row& r : cars.rows) carById[str(cars, r, "car_id")] = &r;
  // Dates are held as Julian day numbers, so they can be compared as integers.
  std::map<std::string, int32_t> buyerSince;
  for (const Row& r : buyers.rows)
    buyerSince[str(buyers, r, "buyer_id")] = buyers.get(r, "since").julianDay();
  std::set<std::string> soldOnce;
  int32_t previous = 0;
  for (const Row& s : sales.rows) {
    std::string car = str(sales, s, "car_id");
    // Must stop the test here: operator[] on an unknown car would insert a null pointer, and the
    // next line would dereference it.
    ASSERT_TRUE(carById.count(car)) << car;
    const Row& c = *carById[car];
    EXPECT_TRUE(cars.get(c, "sold").asLogical()) << car;
    EXPECT_TRUE(soldOnce.insert(car).second) << car << " sold twice";
    int32_t day = sales.get(s, "sale_date").julianDay();
    ASSERT_TRUE(buyerSince.count(str(sales, s, "buyer_id")));
    EXPECT_LE(buyerSince[str(sales, s, "buyer_id")], day) << "a buyer is known before buying";
    // Strictly later than the listing, whereas the buyer may have become known on the day of the
    // sale itself.
    EXPECT_GT(day, cars.get(c, "listed").julianDay());
    // Several sales may share a day, but no sale may be dated before the one in the row above it.
    EXPECT_GE(day, previous) << "sales are numbered in date order";
    EXPECT_LE(day, rt::julianFromYmd(2025, 12, 31));
    previous = day;
    EXPECT_GT(sales.get(s, "amount").asNumber(), 0);
  }
  size_t sold = 0;
  for (const Row& r : cars.rows) sold += cars.get(r, "sold").asLogical();
  // The loop showed that the sales name distinct cars, all marked sold. Equal counts then rule out
  // a sold car without a sale, so the two sets match one to one.
  EXPECT_EQ(sold, sales.rows.size()) << "every sold car has its sale";
  // Some notes are memo texts, not all of them empty.
  size_t withNotes = 0;
  for (const Row& r : cars.rows) withNotes += !cars.get(r, "notes").asString().empty();
  EXPECT_GT(withNotes, 0u);
  EXPECT_EQ(cars.fields[static_cast<size_t>(cars.field("notes"))].type, 'M');
}

TEST(Installation, BuildingTwiceGivesTheSameTablesAndAnotherSeedOtherSales) {
  Installation again = build();
  ASSERT_EQ(again.tables.size(), shipped().tables.size());
  // Compares by position, so the order of the tables has to be reproducible as well as their
  // contents.
  for (size_t i = 0; i < again.tables.size(); ++i)
    EXPECT_EQ(digest(again.tables[i]), digest(shipped().tables[i])) << again.tables[i].file;
  Installation other = build(7);
  EXPECT_NE(digest(other.table("SALES")), digest(shipped().table("SALES")));
  EXPECT_EQ(digest(other.table("MODELS")), digest(shipped().table("MODELS")));
}

TEST(Installation, MessageRowsAreThoseTheServiceWouldAdd) {
  const TableData& m = shipped().table("VXMSGSVC");
  std::map<std::string, const Row*> byKey;
  for (const Row& r : m.rows) byKey[str(m, r, "ckey")] = &r;
  ASSERT_TRUE(byKey.count("Switch Orientation?"));
  const Row& yn = *byKey["Switch Orientation?"];
  // A question returns a logical value, so its type is L; the plain notice checked below has an
  // empty return type.
  EXPECT_EQ(str(m, yn, "crettype"), "L");
  EXPECT_EQ(str(m, yn, "cguivisual"), "qmark.bmp");
  ASSERT_TRUE(byKey.count("Could not open - restart"));
  const Row& ok = *byKey["Could not open - restart"];
  EXPECT_EQ(str(m, ok, "crettype"), "");
  EXPECT_EQ(str(m, ok, "ctimeout"), "vx_timeout");
  EXPECT_EQ(
      m.get(ok, "coriginal").asString(),
      "The Preference file could not be opened. Kelvane! will attempt to restart. If problems continue, you "
      "may need to restart.");
}

TEST(Installation, AdministratorIsStoredWithTheGivenHashOnly) {
  const TableData& u = shipped().table("VX_USER");
  ASSERT_EQ(u.rows.size(), 1u);
  EXPECT_EQ(str(u, u.rows[0], "lg_userid"), "ADMIN");
  // The hash passed in the build options must arrive unchanged, neither hashed again nor cut to
  // the field.
  EXPECT_EQ(str(u, u.rows[0], "lg_passwrd"), "$argon2id$v=19$m=65536,t=2,p=1$test");
  EXPECT_TRUE(u.get(u.rows[0], "lg_admin").asLogical());
  EXPECT_TRUE(u.get(u.rows[0], "lg_design").asLogical());
}

TEST(Installation, ChecksFindBrokenSources) {
  // The lambdas capture nothing, which lets them convert to the plain function pointer breakIt.
  // The expected text is a part of the problem message, not the whole of it.
  struct Case {
    const char* what;
    void (*breakIt)(Installation&);
    const char* expected;
  } cases[] = {
      {"relationship key naming a missing field",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         j.set(j.rows[0], "alias2key", rt::Value::memo("CARS.carid"));
       },
       "CARS has no field carid"},
      {"relationship key of the other table",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         // CARS.car_id is an existing field, but the first side of this relationship is SALES, so
         // the key belongs to the wrong table.
         j.set(j.rows[0], "alias1key", rt::Value::memo("CARS.car_id"));
       },
       "is not of its tables"},
      {"relationship to a missing table",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         j.set(j.rows[0], "alias2", rt::Value::text("TRUCKS"));
       },
       "no table TRUCKS"},
      {"the same pair twice",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         j.rows.push_back(j.rows[0]);
       },
       "duplicate key"},
      {"a relationship of a table with itself",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         // Lower case on purpose: alias1 is SALES, and the two must count as the same table
         // despite the different case.
         j.set(j.rows[0], "alias2", rt::Value::text("sales"));
       },
       "the two aliases must differ"},
      {"a table that no relationship reaches",
       [](Installation& i) {
         TableData& j = i.table("Rpt_Join");
         // Without this row nothing links BUYERS to the other tables.
         j.rows.erase(j.rows.begin() + 1);  // SALES-BUYERS
       },
       "cannot all be joined"},
      {"data item reading a table it does not name",
       [](Installation& i) {
         TableData& d = i.table("Rpt_Ditem");
         d.set(d.rows[0], "rdi_rptexp", rt::Value::memo("BUYERS.city"));
       },
       "is not of its tables"},
      {"data item names differing only in case",
       [](Installation& i) {
         TableData& d = i.table("Rpt_Ditem");
         d.rows.push_back(d.rows[0]);
         d.set(d.rows.back(), "rdi_name", rt::Value::text("SALE NUMBER"));
       },
       "duplicate key"},
      {"text longer than its field",
       [](Installation& i) {
         TableData& d = i.table("MAKES");
         // The text has 33 characters and the field holds 20.
         d.set(d.rows[0], "make_name", rt::Value::text("A make whose name is far too long"));
       },
       "is longer than 20"},
      {"number wider than its field",
       [](Installation& i) {
         TableData& d = i.table("MODELS");
         // In a 10,2 field the point and two decimals take 3 of the 10 places, leaving 7 for whole
         // digits. 123456789 has 9 and would need a width of 12.
         d.set(d.rows[0], "list_price", rt::Value::number(123456789));
       },
       "does not fit 10,2"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one break cannot supply the problem another case is
    // waiting for.
    Installation inst = shipped();
    c.breakIt(inst);
    std::vector<std::string> problems = checkInstallation(inst);
    bool found = false;
    // One break may cause several problems, so a single matching message is enough.
    for (const std::string& p : problems) found |= p.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << c.what;
  }
}

TEST(Installation, QualifiedFieldsSkipQuotesFunctionsAndNumbers) {
  // An arrow counts as a qualifier just like a point, and both come back as alias and field. Text
  // in double quotes, single quotes or square brackets is skipped, the point in 1.5 is not a
  // qualifier, and a bare name such as amount gives nothing.
  struct Case {
    std::string expr;
    std::vector<std::string> fields;
  } cases[] = {
      {"RTRIM(MAKES.make_name)+' '+MODELS.model_name", {"MAKES.make_name", "MODELS.model_name"}},
      {"SALES->amount*1.5", {"SALES.amount"}},
      {"\"CARS.car_id\" + [A.b] + 'X.y'", {}},
      {"LEFT(DTOS(SALES.sale_date),6)", {"SALES.sale_date"}},
      {"amount > 0.5", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const FieldRef& f : qualifiedFields(c.expr)) got.push_back(f.alias + "." + f.field);
    EXPECT_EQ(got, c.fields) << c.expr;
  }
}

TEST(Csv, QuotedFieldsAndBadRecords) {
  // Covers both line endings, a comma and a line break inside quotes, and a doubled quote that
  // stands for one. The second record ends in a comma, so its b is empty; the blank line at the
  // end is not a record, which leaves two.
  CsvTable t = CsvTable::parse("a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\n\"two\nlines\",\n\n", "t.csv");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.at(0, "a"), "x, y");
  EXPECT_EQ(t.at(0, "b"), "say \"hi\"");
  EXPECT_EQ(t.at(1, "a"), "two\nlines");
  EXPECT_EQ(t.at(1, "b"), "");
  // Asking for an unknown column's position gives -1, while reading a value from it throws.
  EXPECT_EQ(t.column("c"), -1);
  EXPECT_THROW(t.at(0, "c"), std::runtime_error);
  try {
    CsvTable::parse("a,b\n1,2\n1,2,3\n", "bad.csv");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("bad.csv:3"), std::string::npos) << e.what();
  }
  // A quote still open at the end of the text is an error, and so is a text without even a header
  // line.
  EXPECT_THROW(CsvTable::parse("a\n\"open\n", "q.csv"), std::runtime_error);
  EXPECT_THROW(CsvTable::parse("", "e.csv"), std::runtime_error);
}

TEST(Csv, SourceValuesAreReadStrictly) {
  FieldSpec n{"N", 'N', 6, 2}, d{"D", 'D', 8, 0}, l{"L", 'L', 1, 0};
  EXPECT_DOUBLE_EQ(valueFromText(n, "12.5").asNumber(), 12.5);
  EXPECT_EQ(valueFromText(d, "2024-02-29").julianDay(), rt::julianFromYmd(2024, 2, 29));
  // An empty date is accepted and becomes day 0, unlike a malformed one.
  EXPECT_EQ(valueFromText(d, "").julianDay(), 0);
  EXPECT_TRUE(valueFromText(l, "T").asLogical());
  // The first pair fixes the element type, which lets the others be written as bare braces.
  // 2023-02-29 has the right form but is no real day, since 2023 is not a leap year.
  for (auto [f, text] : {std::pair{n, "12x"}, {n, "abc"}, {d, "2023-02-29"}, {d, "29/02/2024"}, {l, "yes"}})
    EXPECT_THROW(valueFromText(f, text), std::runtime_error) << text;
}

TEST(Passwords, StoredAsArgon2idHashesThatFitTheUserTable) {
  std::string p = shell::generatePassword();
  EXPECT_EQ(p.size(), 20u);
  EXPECT_NE(p, shell::generatePassword());
  std::string h = shell::hashPassword(p);
  EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(h.find(p), std::string::npos);
  // The stored text carries the salt and parameters along with the hash, and verification needs
  // all of it, so it has to fit the column whole.
  EXPECT_LE(h.size(), static_cast<size_t>(userTable().field("lg_passwrd")->width));
  EXPECT_TRUE(shell::verifyPassword(h, p));
  EXPECT_FALSE(shell::verifyPassword(h, p + "x"));
  EXPECT_NE(shell::hashPassword(p), h) << "each hash has its own salt";
}

}  // namespace
}  // namespace systables::install
