#include "shell/validate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "runtime/expr/expr.h"
#include "shell/tochar.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;

class ValidateTest : public shell::testing::ShellFixture {};

struct NameCase {
  const char* what;
  std::function<bool()> check;
  bool accepted;
  const char* message;  // a part of the message shown; empty: none is shown
};

TEST_F(ValidateTest, NameRules) {
  set("pf_rmdtype", Value::text("SQL Server"));
  set("pg_intlnames", Value::logical(false));
  const NameCase cases[] = {
      {"alias lists each bad character once, in order", [] { return vxvalali("a-b#c-"); }, false,
       "You may not use these Characters in an alias name: -,#"},
      {"alias with one bad character", [] { return vxvalali("a-b"); }, false, "this Character in an alias name: -"},
      {"alias starting with a digit", [] { return vxvalali("1abc"); }, false, "Aliases names must start with"},
      {"alias with a blank", [] { return vxvalali(" ab c "); }, false, "Embedded spaces are NOT allowe"},
      {"alias with a dot off Oracle", [] { return vxvalali("sales.x"); }, false, "this Character in an alias name: ."},
      {"plain alias", [] { return vxvalali("  Sales_2 "); }, true, ""},
      {"SELE begins SELECT", [] { return vxvalfnm("sele"); }, false, "Field names may not match SQL"},
      {"ORDE begins ORDER", [] { return vxvalfnm("ORDE"); }, false, "Field names may not match SQL"},
      {"AS is a word", [] { return vxvalfnm("as"); }, false, "Field names may not match SQL"},
      {"ITEM_COUNT and more", [] { return vxvalfnm("ITEM_COUNTX"); }, false, "ITEM_COUNT is a reserved field"},
      {"SEL is too short to be SELECT", [] { return vxvalfnm("SEL"); }, true, ""},
      {"ASK is no word", [] { return vxvalfnm("ask"); }, true, ""},
      {"empty allowed", [] { return vxvalfnm("   ", "Y"); }, true, ""},
      {"empty not allowed", [] { return vxvalfnm(""); }, false, "This field may not be empty."},
      {"first digit", [] { return vxvalfnm("1ST"); }, false, "Field names must start with a"},
      {"first digit allowed", [] { return vxvalfnm("1ST", "N", "Y"); }, true, ""},
      {"blank inside", [] { return vxvalfnm("A B"); }, false, "Embedded spaces are NOT allowed in field"},
      {"bad characters where they stand", [] { return vxvalfnm("A-B#C"); }, false,
       "these Characters in a field name: - #"},
      {"international letter without the setting", [] { return vxvalfnm("caf\u00e9"); }, false,
       "this Character in a field name: \u00c9"},
  };
  for (const NameCase& c : cases) {
    host->clearShown();
    EXPECT_EQ(c.check(), c.accepted) << c.what;
    if (*c.message)
      EXPECT_NE(lastMessage().find(c.message), std::string::npos) << c.what << ": " << lastMessage();
    else
      EXPECT_TRUE(messages().empty()) << c.what << ": " << lastMessage();
  }

  set("pf_rmdtype", Value::text("ORACLE 9"));
  EXPECT_TRUE(vxvalali("sales.x")) << "Oracle names carry their owner";
  set("pg_intlnames", Value::logical(true));
  EXPECT_TRUE(vxvalfnm("caf\u00e9_\u0160"));
  EXPECT_FALSE(vxvalfnm("x\u00d7y")) << "the multiplication sign is no letter";
}

TEST_F(ValidateTest, FileNamesAreTestedWithoutLeavingAFile) {
  const std::string fresh = dir.file("report.frx");
  EXPECT_TRUE(vxvalfil(fresh, "FRT"));
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "the creation test leaves nothing";

  EXPECT_FALSE(vxvalfil(dir.file("x.frt"), "FRT"));
  EXPECT_NE(lastMessage().find("Invalid Extention ( frt )."), std::string::npos) << lastMessage();
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.frt")));

  const std::string unwritable = dir.file("no such folder/x.txt");
  EXPECT_FALSE(vxvalfil(unwritable, "FRT"));
  EXPECT_EQ(lastMessage(), "Invalid filename ( " + unwritable + " ).");
  EXPECT_FALSE(std::filesystem::exists(unwritable));

  const std::string existing = dir.write("kept.txt", "data");
  EXPECT_TRUE(vxvalfil(existing, "FRT"));
  EXPECT_EQ(dir.read("kept.txt"), "data") << "an existing file is never touched";
  EXPECT_TRUE(vxvalfil("  ", "FRT"));
}

struct ParseCase {
  const char* text;
  const char* delimiter;
  const char* token;
  const char* rest;
};

TEST(Vxparser, QuotesAndBracketsProtectTheirDelimiters) {
  const ParseCase cases[] = {
      {"\"a,b\",c,d", ",", "\"a,b\"", "c,d"},
      {"x \"a,b\"", ",", "x \"a,b\"", ""},
      {"a,", ",", "a", ""},
      {"x and y AND z", " AND ", "x", "y AND z"},
      {"a \"b,c", ",", "a \"b", "c"},
      {"[a,b],'c,d',e", ",", "[a,b]", "'c,d',e"},
      {"sales!'x!y'", "!", "sales", "'x!y'"},
      {" a , b", "", " a ", " b"},
      {"one\ntwo", "\n", "one", "two"},
      {"", ",", "", ""},
  };
  for (const ParseCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(vxparser(text, c.delimiter), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// The list codec splits as vxparser does, and what it joins splits into the same texts again.
TEST(FilterListCodec, SplitsAsTheParserAndJoinsBackToTheSamePieces) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* value;
    Texts pieces;  // as written
    Texts texts;   // what they stand for
  } cases[] = {
      {"\"Smith, John\",Brown", {"\"Smith, John\"", "Brown"}, {"Smith, John", "Brown"}},
      {"'say \"hi\", ok'", {"'say \"hi\", ok'"}, {"say \"hi\", ok"}},
      {"[a,b],c", {"[a,b]", "c"}, {"a,b", "c"}},
      {"O'Brien, D'Arcy", {"O'Brien, D'Arcy"}, {"O'Brien, D'Arcy"}},  // quote marks pair across the comma
      {" a , b,", {" a ", " b", ""}, {" a ", " b", ""}},
      {"", {""}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Texts byParser;
    std::string rest = c.value;
    do byParser.push_back(vxparser(rest, ","));
    while (!rest.empty());
    const Texts pieces = splitFilterList(c.value);
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(Texts(pieces.begin(), pieces.begin() + static_cast<long>(byParser.size())), byParser);
    Texts texts;
    for (const std::string& p : pieces) texts.push_back(filterPieceText(p));
    EXPECT_EQ(texts, c.texts);
    const std::optional<std::string> joined = joinFilterList(texts);
    ASSERT_TRUE(joined);
    Texts again;
    for (const std::string& p : splitFilterList(*joined)) again.push_back(filterPieceText(p));
    EXPECT_EQ(again, texts) << *joined;
  }
  // Single quotes in two pieces are written so that they no longer pair; all three marks cannot be written.
  EXPECT_EQ(joinFilterList({"O'Brien", "D'Arcy"}), "\"O'Brien\",\"D'Arcy\"");
  EXPECT_EQ(writtenFilterPiece("a\"b'c"), "[a\"b'c]");
  EXPECT_FALSE(writtenFilterPiece("a\"b'c]"));
  EXPECT_FALSE(joinFilterList({"ok", "\"']"}));
}

TEST(Vxparser, ExpressionsPassTheTextByReference) {
  rt::TestRuntime t;
  t->names().declarePublic("lcList");
  t->names().assign("lcList", Value::text("SALES, 'A,B', EAST"));
  EXPECT_EQ(rt::evaluate("VXPARSER(@lcList)").asString(), "SALES");
  EXPECT_EQ(rt::evaluate("VXPARSER(@lcList)").asString(), " 'A,B'");
  EXPECT_EQ(t->names().value("lcList").asString(), " EAST");
}

class ToCharTest : public shell::testing::ShellFixture {
 protected:
  ToCharTest() {
    using shell::testing::fieldDef;
    rt::Session& s = rt::session();
    s.createCursor("Rpt_Ditem", {fieldDef("rdi_fldtyp", 'C', 1), fieldDef("rdi_rptwid", 'N', 3),
                                 fieldDef("rdi_dec", 'N', 2), fieldDef("rdi_inpict", 'M', 0)});
    s.createCursor("cars", {fieldDef("cname", 'C', 10), fieldDef("nprice", 'N', 8, 2), fieldDef("dsold", 'D', 8),
                            fieldDef("tstamp", 'T', 8), fieldDef("lsold", 'L', 1), fieldDef("mnote", 'M', 0)});
    rt::WorkArea& cars = s.current();
    cars.appendBlank();
    cars.replace("cname", Value::text("Ford"));
    cars.replace("nprice", Value::number(12.5, 8, 2));
    cars.replace("dsold", Value::date(rt::evaluate("{^2024-01-15}").julianDay()));
    cars.replace("tstamp", rt::evaluate("{^2024-01-15 10:30:00}"));
    cars.replace("lsold", Value::logical(true));
    cars.replace("mnote", Value::memo("note"));
  }
  // Makes the data item of this type current.
  void item(const char* type, int width = 8, int decimals = 2, const char* inpict = "") {
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    items.appendBlank();
    items.replace("rdi_fldtyp", Value::text(type));
    items.replace("rdi_rptwid", Value::number(width));
    items.replace("rdi_dec", Value::number(decimals));
    items.replace("rdi_inpict", Value::memo(inpict));
  }
  std::string text(const Value& v, const char* conversion = "", const char* picture = "") {
    return vxtochar(v, conversion, picture).asString();
  }
};

TEST_F(ToCharTest, ValuesByTypeAndConversion) {
  item("N", 8, 2, "999,999.99");
  EXPECT_EQ(text(Value::logical(true), "NONE"), ".T.");
  EXPECT_EQ(text(Value::logical(true), "PICT"), "Yes");
  EXPECT_EQ(text(Value::logical(false)), "No ");
  EXPECT_EQ(text(Value::number(12.5)), "   12.50") << "the item's report width and decimals";
  EXPECT_EQ(text(Value::number(12.5), "NONE"), "     12.50");
  EXPECT_EQ(text(Value::number(1234.5), "PICT"), "  1,234.50") << "the item's input picture";
  EXPECT_EQ(text(Value::number(1234.5), "pict", "9999"), "1235");
  set("lcPict", Value::text("@Z 9999"));
  item("N", 8, 2, "&lcPict");
  EXPECT_EQ(text(Value::number(0), "PICT"), "    ") << "an input picture given as an expression";
  item("N", 8, 2, "&VXPARSER(@lcPict)");
  EXPECT_EQ(text(Value::number(3), "PICT"), "    3.00") << "a picture expression with an effect is not used";
  EXPECT_EQ(t->names().value("lcPict").asString(), "@Z 9999");
  item("N", 8, 2, "");
  EXPECT_EQ(text(Value::number(3), "PICT"), "    3.00") << "no picture at all: the report width";
  EXPECT_EQ(text(Value::date(0)), "");
  EXPECT_EQ(text(rt::evaluate("{^2024-01-15}")), "01/15/24");
  EXPECT_EQ(text(Value::text("as is  ")), "as is  ");
}

TEST_F(ToCharTest, ExpressionModeGivesTextOnTheRecord) {
  struct Case {
    const char* type;
    const char* expression;
    const char* converted;
    const char* onRecord;
  };
  const Case cases[] = {
      {"C", "cname", "cname", "Ford      "},
      {"M", "mnote", "mnote", "note"},
      {"N", "nprice", "STR(nprice,8,2)", "   12.50"},
      {"D", "dsold", "DTOC(dsold)", "01/15/24"},
      {"T", "tstamp", "TTOC(tstamp)", "01/15/24 10:30:00 AM"},
      {"L", "lsold", "IIF(lsold,\"Yes\",\"No\")", "Yes"},
  };
  rt::session().select("cars");
  for (const Case& c : cases) {
    item(c.type);
    std::string converted = vxtochar(Value::text(c.expression), "", "", true).asString();
    EXPECT_EQ(converted, c.converted) << c.type;
    EXPECT_EQ(rt::evaluate(converted).asString(), c.onRecord) << c.type;
  }
  item("D");
  EXPECT_EQ(vxtochar(Value::text(""), "", "", true).asString(), "");
  EXPECT_EQ(rt::evaluate("VXTOCHAR('dsold', '', '', .T.)").asString(), "DTOC(dsold)");
  EXPECT_EQ(rt::evaluate("VXTOCHAR(.F., 'NONE')").asString(), ".F.");
}

}  // namespace
}  // namespace shell
