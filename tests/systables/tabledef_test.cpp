/*
 * Checks the table descriptions as plain data, without creating a table. Some tests walk through
 * allTables() and apply the same rules to each table: name lengths, widths by type, and tags that
 * read only fields of their own table. Others compare single tables with fixed lists of columns,
 * tags and widths, because values are passed between these tables and must fit. The last ones
 * cover checkOpen(), which judges a field list, and findTable(), which looks a description up. A
 * deliberate change to a description therefore needs the matching list here changed too.
 */
#include "systables/tabledef.h"

#include <gtest/gtest.h>

#include "runtime/expr/expr.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace systables {
namespace {

std::vector<std::string> names(const TableDef& t) {
  std::vector<std::string> out;
  for (const FieldDef& f : t.fields) out.emplace_back(f.name);
  return out;
}

std::vector<std::string> tagNames(const TableDef& t) {
  std::vector<std::string> out;
  for (const TagDef& g : t.tags) out.emplace_back(g.name);
  return out;
}

// Identifiers an expression reads as fields: every name outside quotes that is not called as a function.
std::vector<std::string> fieldsRead(std::string_view expr) {
  // For UPPER(rq_name), UPPER is followed by a parenthesis and left out, and rq_name is reported.
  // Repeated names are reported each time.
  std::vector<std::string> out;
  for (size_t i = 0; i < expr.size();) {
    char c = expr[i];
    if (c == '"' || c == '\'') {
      // A literal ends at the same kind of quote that opened it, so the other kind may stand
      // inside. Without a closing quote the rest of the expression is skipped.
      size_t end = expr.find(c, i + 1);
      i = end == std::string_view::npos ? expr.size() : end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // The casts to unsigned char are needed because isalpha and isalnum are undefined for
      // negative values. Digits may follow the first character, so alias1 stays one name.
      size_t j = i;
      while (j < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[j])) || expr[j] == '_')) ++j;
      // The parenthesis has to follow the name directly for it to count as a function.
      if (j >= expr.size() || expr[j] != '(') out.emplace_back(expr.substr(i, j - i));
      i = j;
    } else {
      // Digits, operators, blanks and parentheses outside a name are passed over one character at
      // a time.
      ++i;
    }
  }
  return out;
}

TEST(TableDefs, EveryTableIsAValidTable) {
  for (const TableDef* t : allTables()) {
    SCOPED_TRACE(std::string(t->name));
    // Fatal, because the identity check below reads the first field.
    ASSERT_FALSE(t->fields.empty());
    if (!t->identityField.empty()) {
      // The identity field must come first: checkOpen() takes a table whose first field is another
      // one for the wrong table.
      EXPECT_TRUE(sameName(t->fields[0].name, t->identityField));
    }
    if (!t->newestField.empty()) {
      // If the newest field were missing from its own description, a table created from it would
      // be taken for an older version.
      EXPECT_NE(t->field(t->newestField), nullptr);
    }
    std::set<std::string> seen;
    for (const FieldDef& f : t->fields) {
      SCOPED_TRACE(std::string(f.name));
      // Field names in a DBF header have room for 10 characters.
      EXPECT_LE(f.name.size(), 10u);
      for (char c : f.name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
      // insert() reports false for a name already in the set. As the names are all lower case, an
      // exact comparison is enough to find duplicates.
      EXPECT_TRUE(seen.insert(std::string(f.name)).second) << "field named twice";
      switch (f.type) {
        case 'C':
          EXPECT_TRUE(f.width >= 1 && f.width <= 254);
          break;
        case 'N':
          // Decimals need room for the point and at least one digit before it. Width 3 with 1
          // decimal passes, since 1 is less than 2; width 2 with 1 decimal does not.
          EXPECT_TRUE(f.width >= 1 && f.width <= 20 && (f.decimals == 0 || f.decimals < f.width - 1));
          break;
        case 'L':
          EXPECT_EQ(f.width, 1);
          break;
        case 'D':
        case 'T':
          EXPECT_EQ(f.width, 8);
          break;
        case 'M':
        case 'G':
          // Memo and general fields hold the number of a block in the memo file, written in 10
          // characters.
          EXPECT_EQ(f.width, 10);
          break;
        default:
          ADD_FAILURE() << "type " << f.type;
      }
      EXPECT_FALSE(f.nullable) << "the own tables keep no null flags";
    }
    EXPECT_LE(t->recordLength(), 4000);
  }
}

TEST(TableDefs, TagExpressionsReadOnlyFieldsOfTheirTable) {
  for (const TableDef* t : allTables()) {
    // Tag names have to be unique within one table only; several tables have a tag named deleted.
    std::set<std::string> tags;
    for (const TagDef& g : t->tags) {
      SCOPED_TRACE(std::string(t->name) + "." + std::string(g.name));
      EXPECT_LE(g.name.size(), 10u);
      EXPECT_TRUE(tags.insert(std::string(g.name)).second) << "tag named twice";
      // The filter follows the same rules as the key. An empty filter yields no names and is not
      // compiled.
      for (std::string_view e : {g.key, g.forExpr}) {
        for (const std::string& f : fieldsRead(e)) EXPECT_NE(t->field(f), nullptr) << f;
        if (!e.empty()) {
          EXPECT_NO_THROW(rt::Expr::compile(e)) << e;
        }
      }
    }
  }
}

TEST(TableDefs, TagListsAreBuiltInTheirFixedOrder) {
  struct Case {
    // A reference, so that the case refers to the one description and copies nothing.
    const TableDef& table;
    std::vector<std::string> tags;
  } cases[] = {
      {dataItemTable(),
       {"rdi_name", "rdi_filter", "rdi_fldnam", "rdi_srtprf", "rdi_fldtyp", "no_views", "rdi_misc",
        "rdi_vallst", "rdi_system", "rdi_alias1", "rdi_alias2", "iid", "deleted"}},
      {relationshipTable(),
       {"join", "alias1", "alias2", "no_views", "misc", "iid", "deleted", "joinlevel", "joinalias1",
        "alias1sib"}},
      {requestTable(), {"rq_name", "rq_user", "rq_dept", "rq_misc", "out_union", "deleted"}},
      {folderTable(), {"treeorder", "grp_child", "grpchild", "grp_ckey", "deleted"}},
      {preferenceTable(), {"pf_name", "deleted"}},
      {helpTable(), {"msg_no", "deleted"}},
      {styleTable(), {"style_name", "displayord", "deleted"}},
      {systemObjectTable(), {"vxsysobj"}},
      {messageTable(), {"ckey"}},
      {labelTable(), {"name", "height", "averyfirst"}},
  };
  // Compared as whole lists: a tag added, removed or moved fails here even if its expression is
  // right.
  for (const Case& c : cases) EXPECT_EQ(tagNames(c.table), c.tags) << c.table.name;
}

TEST(TableDefs, KeysThatMustMatchOnNamesRegardlessOfCaseAreUpperCased) {
  // Names are found through these tags by their upper-cased form.
  struct Case {
    const TableDef& table;
    std::string_view tag;
    std::string_view field;
  } cases[] = {
      {requestTable(), "rq_name", "rq_name"},    {dataItemTable(), "rdi_name", "rdi_name"},
      {preferenceTable(), "pf_name", "pf_name"}, {styleTable(), "style_name", "style_name"},
      {userTable(), "userid", "lg_userid"},      {messageTable(), "ckey", "ckey"},
  };
  for (const Case& c : cases) {
    const TagDef* g = c.table.tag(c.tag);
    // Fatal, since the key is read through this pointer next.
    ASSERT_NE(g, nullptr) << c.tag;
    // The text must match to the letter. The tag and its field may have different names: userid
    // has the key UPPER(lg_userid).
    EXPECT_EQ(g->key, "UPPER(" + std::string(c.field) + ")");
  }
}

// The name takes 28 of the 36 characters and the prefix the other 8. The key has the sum written
// into it as a number, so a change to either width must be made in the key as well.
TEST(TableDefs, SortPrefixKeyIsPaddedToPrefixAndNameTogether) {
  const TableDef& t = dataItemTable();
  int width = t.field("rdi_srtprf")->width + t.field("rdi_name")->width;
  EXPECT_EQ(width, 36);
  // Looks for the closing part ",36)" of the padding call.
  EXPECT_NE(t.tag("rdi_srtprf")->key.find("," + std::to_string(width) + ")"), std::string_view::npos);
}

TEST(TableDefs, RequestColumnsComeInTheirDocumentedOrder) {
  std::vector<std::string> expected = {
      "rq_name",    "rq_desc",    "rq_date",    "rq_user",    "rq_dept",    "rq_group",   "rq_misc",
      "rq_reqtype", "rq_type",    "rq_view",    "rq_notes",   "rq_snotes",  "rq_cmtalgn", "rq_isfiltr",
      "rq_isgroup", "rq_issort",  "rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout", "rq_jnstyle",
      "rq_advsql",  "rq_forcepl", "rq_modjoin", "oj_1no2",    "oj_2no1",    "oj_leftout", "top_no",
      "top_srtkey", "top_srtago", "rq_usetopn", "rq_percent", "rq_wthties", "rq_email",   "rq_msgsubj",
      "rq_msgnote", "rq_mailfmt", "rq_msgsvr",  "rq_msgfm",   "rq_msgsdr",  "rq_msgusr",  "rq_msgpwd",
      "rq_fldvars", "rq_fltvars", "rq_srtvars", "rq_calvars", "rq_joins",   "rq_grpvars", "out_type",
      "out_label",  "out_sendto", "out_file",   "out_frx",    "out_gstyle", "out_cstyle", "out_face",
      "out_detsum", "out_union",  "out_udupes", "out_fltb4j", "out_fltdsp", "out_askhdr", "out_repeat",
      "out_lines",  "out_colspc", "out_fit2pg", "out_fldhdr", "out_vsre",   "out_b4gen",  "out_b4sql",
      "out_aftsql", "out_aftout", "out_sql",    "out_printr", "out_wprnam", "out_wtag",   "out_wtag2",
      "out_wpaper", "out_worien", "out_wdftpr", "out_prndlg", "out_eject",  "out_height", "out_width",
      "out_tmargn", "out_bmargn", "out_cmpres", "out_lndscp", "out_pgsize", "out_offset"};
  // The position of each column counts, not just its presence.
  EXPECT_EQ(names(requestTable()), expected);
}

TEST(TableDefs, WidthsThatOtherTablesAndValuesRelyOn) {
  struct Case {
    const TableDef& table;
    std::string_view field;
    char type;
    int width, decimals;
  } cases[] = {
      // a request name fits the command table's request and the union column
      {requestTable(), "rq_name", 'C', 15, 0},
      {batchTable(), "request", 'C', 15, 0},
      {requestTable(), "out_union", 'C', 15, 0},
      {queueTable(), "reqid", 'C', 15, 0},
      // data item names fill the Top N sort key and the weighting item
      {dataItemTable(), "rdi_name", 'C', 28, 0},
      {requestTable(), "top_srtkey", 'C', 28, 0},
      {dataItemTable(), "rdi_sumwgt", 'C', 28, 0},
      {dataItemTable(), "rdi_tag", 'C', 10, 0},
      // aliases are 48 characters everywhere
      {relationshipTable(), "alias1", 'C', 48, 0},
      {dataItemTable(), "rdi_alias2", 'C', 48, 0},
      {requestTable(), "oj_leftout", 'C', 48, 0},
      {requestTable(), "rq_group", 'C', 48, 0},
      // a set named by the command table fits the set's name
      {preferenceTable(), "pf_name", 'C', 20, 0},
      {batchTable(), "prefset", 'C', 20, 0},
      {requestTable(), "out_lines", 'N', 3, 1},
      {dataItemTable(), "rdi_frameh", 'N', 7, 4},
      {requestTable(), "out_wpaper", 'N', 5, 0},
      {helpTable(), "msg_subsys", 'C', 10, 0},
      {helpTable(), "msg_no", 'N', 4, 0},
      {messageTable(), "ckey", 'C', 30, 0},
      {styleTable(), "desc_style", 'C', 3, 0},
      {preferenceTable(), "pf_connstr", 'C', 250, 0},
      // an Argon2id hash string is up to 128 characters
      {userTable(), "lg_passwrd", 'C', 128, 0},
  };
  for (const Case& c : cases) {
    const FieldDef* f = c.table.field(c.field);
    // A missing field ends the whole test here, before the pointer is used, so later cases are not
    // looked at.
    ASSERT_NE(f, nullptr) << c.table.name << "." << c.field;
    EXPECT_EQ(f->type, c.type) << c.field;
    EXPECT_EQ(f->width, c.width) << c.field;
    EXPECT_EQ(f->decimals, c.decimals) << c.field;
  }
  // The folder key ("K" and eight digits) fits where requests store it.
  EXPECT_GE(folderTable().field("grp_ckey")->width, 9);
  // The same nine characters, one letter and eight digits, are stored in the request's own column.
  EXPECT_GE(requestTable().field("rq_reqtype")->width, 9);
  EXPECT_GE(requestTable().field("out_detsum")->width, 7);
}

TEST(TableDefs, QueueColumnsFrameTheCommandTableColumns) {
  std::vector<std::string> q = names(queueTable()), b = names(batchTable());
  // Both sizes are fatal checks, because the iterator arithmetic below would otherwise run outside
  // the lists. The queue has 5 + 35 + 3 = 43 columns.
  ASSERT_EQ(b.size(), 35u);
  ASSERT_EQ(q.size(), 5 + b.size() + 3);
  EXPECT_EQ(std::vector<std::string>(q.begin(), q.begin() + 5),
            (std::vector<std::string>{"reqid", "cstatus", "tposted", "tupdated", "share_with"}));
  // The command table's columns appear as one block in the same order: request is at index 5 of
  // the queue and norder at index 39.
  EXPECT_EQ(std::vector<std::string>(q.begin() + 5, q.end() - 3), b);
  // The batch a row was queued from closes the row.
  EXPECT_EQ(std::vector<std::string>(q.end() - 3, q.end()),
            (std::vector<std::string>{"not_email", "rq_email", "cgroup"}));
  EXPECT_EQ(b.front(), "request");
  EXPECT_EQ(b.back(), "norder");
}

TEST(TableDefs, UserTableHoldsTheSixtyEightUserFieldsInOrder) {
  std::vector<std::string> n = names(userTable());
  // Fatal, as the fixed indexes below need the full length. They count from 0, so lg_misc is the
  // 43rd field, and a column added or removed before it moves it away from index 42.
  ASSERT_EQ(n.size(), 68u);
  EXPECT_EQ(n[1], "lg_passwrd");
  EXPECT_EQ(n[42], "lg_misc");
  EXPECT_EQ(n.back(), "lg_cappos");
}

TEST(TableDefs, OpenCheckRefusesOtherTablesAndOlderVersions) {
  struct Case {
    std::vector<std::string> fields;
    // True when the table is opened to be upgraded. That excuses a missing newest field, but not a
    // wrong first field.
    bool upgrade;
    OpenCheck want;
  } cases[] = {
      {{"RQ_NAME", "RQ_DESC", "OUT_GSTYLE"}, false, OpenCheck::Ok},
      {{"rq_name", "out_gstyle"}, false, OpenCheck::Ok},
      {{"RQ_DESC", "RQ_NAME", "OUT_GSTYLE"}, false, OpenCheck::WrongTable},
      {{"RQ_DESC", "RQ_NAME", "OUT_GSTYLE"}, true, OpenCheck::WrongTable},
      {{}, true, OpenCheck::WrongTable},
      {{"RQ_NAME", "OUT_STYLE"}, false, OpenCheck::OlderVersion},
      {{"RQ_NAME", "OUT_STYLE"}, true, OpenCheck::Ok},
  };
  // The identity is judged first, then the version. With RQ_NAME first and no OUT_GSTYLE the
  // answer is OlderVersion, or Ok during an upgrade. An empty list has no first field and is
  // always the wrong table. Case does not matter.
  for (const Case& c : cases) EXPECT_EQ(checkOpen(requestTable(), c.fields, c.upgrade), c.want);
  // A table without identity or newest field is accepted whatever it holds.
  std::vector<std::string> any = {"X"};
  EXPECT_EQ(checkOpen(systemObjectTable(), any, false), OpenCheck::Ok);
}

TEST(TableDefs, TablesAreFoundByNameAliasOrFile) {
  struct Case {
    std::string_view key;
    const TableDef* want;
  } cases[] = {
      {"rpt_rqst", &requestTable()},
      {"VX_USER", &userTable()},
      {"VXUSERTB", &userTable()},
      {"vxmsghlp.dbf", &helpTable()},
      {"VX_HELP", &helpTable()},
      {"VXREQGRP", &folderTable()},
      {"Rpt_Style", &styleTable()},
      {"VXSTYLEF.DBF", &styleTable()},
      {"VXQUEUE", &queueTable()},
      {"NOSUCH", nullptr},
      {"", nullptr},
  };
  // Compares addresses: findTable() must return the very description that the accessor gives out,
  // not an equal copy. Names match regardless of case, and a file name matches with or without its
  // extension. An empty key finds nothing.
  for (const Case& c : cases) EXPECT_EQ(findTable(c.key), c.want) << c.key;
}

}  // namespace
}  // namespace systables

