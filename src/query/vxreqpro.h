#pragma once
// The query engine: turns the current request values into one SELECT and runs it, natively over the
// report set's tables or, when the set's data are remote (pf_rmon), through ODBC on the SQL connection
// manager's connection (pg_osqlmgr), in the back end's dialect (currentDialect()).
//
// The request values are the named values the caller loaded: the request row as rq_, out_, oj_ and top_
// values, and the groups fld_ (columns), flt_ (filter lines), srt_ (sorts), cal_, join_ and grp_. The
// engine reads them by name; a missing value reads empty, 0 or false.
//
// The statement:
//   SELECT [DISTINCT] [TOP n [PERCENT] [WITH TIES]] columns, pf_ffields, filter-only items
//   FROM the request's tables (an instance per use of a sub-file) [JOIN ... ON ...]
//   WHERE join conditions, filter, pf_fwhere   (the filter first with out_fltb4j)
//   [GROUP BY the non-aggregate columns [HAVING group filter]]
//   [UNION [ALL] the statement of the request out_union]
//   [ORDER BY the srt_ lines] [INTO CURSOR request name]
// Column i of the result is the request's i-th column that has a result field.
//
// Safety: tables, files, fields and aliases come only from the data dictionary (Rpt_Ditem), the
// relationship table and the request's field names, and each is checked as a plain identifier before it
// is written; values reach the statement only as the filter translation's literals. The request's hook
// code (out_b4gen, out_b4sql, out_aftsql) runs as restricted scripts of the run time and only when the
// loaded set allows special processing (pf_execute), tested when the code is due.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace query {

// The engine's request procedure. `option` is the run option ("RUN", "PREVIEW", "COUNT", "COUNT-RETURN",
// "SQL", "SQL-SHOW", "FILTER STRING"), "SQL-STRING" or "SAMPLE". The last four are the caller's: the filter
// in words, the row count, the count sentence and the statement. True: the result cursor, named by
// resultAliasFor(rq_name), is open and selected, and run_resultcursor names it. "SQL-STRING" only builds the
// statement into `sql_string` (empty when it cannot be built); nothing runs. "SAMPLE" runs sampleQuery():
// true when the sample cursor is open, with its row count in `sql_tally`; `sql_tallytxt` says why not.
bool VXREQPRO(std::string_view option, rt::Value& flt_display, rt::Value& sql_tally, rt::Value& sql_tallytxt,
              rt::Value& sql_string);

// A few rows of a request's result, for the live preview: the statement "RUN" would build from the current
// request values (the one "SQL-STRING" builds), run without asking the lines asked at run time (they keep
// their stored values), without the request's hook code, the layout step or the query log, into at most
// kSampleRows rows of the read-only cursor kSampleAlias. Natively the statement stops at that many rows and
// asks for Esc between rows; remotely it runs asynchronously on a connection whose MaxRecords is
// kSampleRows and is cancelled on Esc. Nothing is shown: what went wrong comes back in `error`.
inline constexpr unsigned kSampleRows = 20;
inline constexpr const char* kSampleAlias = "VxSample";
struct Sample {
  bool ok = false;
  bool stopped = false;  // Esc stopped it
  std::string statement, error;
  size_t rows = 0;
};
Sample sampleQuery();

// The first distinct values of one column of the current request's result (counted from 1), for the
// designer's cross-tab band: the statement "SQL-STRING" builds, reduced to that column's distinct values in
// ascending or descending order, run as the sample is (at most kAxisRows rows; natively with Esc between
// rows, remotely on a connection capped at that many rows and cancelled on Esc). Nothing is shown.
inline constexpr unsigned kAxisRows = 5;
inline constexpr const char* kAxisAlias = "VxAxis";
struct AxisValues {
  bool ok = false;
  bool stopped = false;
  std::string statement, error;
  std::vector<rt::Value> values;  // empty and null values among them as read
};
AxisValues axisValuesQuery(size_t column, bool descending);

// The outer joins of the current request's join lines, into the caller's oj_cnt, oj_noRecAlias (the side
// without rows) and oj_HasRecAlias (the side whose rows are all kept); the arrays grow as needed.
void oj_setup();

// The select-list procedures of the filter translation for a filter-only item (the data item stands
// current in Rpt_Ditem): the item joins the select list of the statement being built, under its field
// name, and its additional where text the WHERE clause. Outside a build they do nothing.
void select_field(std::string_view name, std::string_view alias, std::string_view field,
                  std::string_view use);
void odbcselectfield(std::string_view name, std::string_view alias, std::string_view field,
                     std::string_view use);

// The engine's start: hands the filter translation its select-list procedures. Answers true.
bool startQueryEngine();

// The alias of a request's result cursor: the trimmed request name when it is a plain identifier, else
// "Query" (a name with blanks, "SALES BY MAKE", is no alias). Whatever looks for the result of a run
// (run_resultcursor when it is set) follows this rule.
std::string resultAliasFor(std::string_view requestName);

// A table reference or alias the engine may write: letters, digits and "_", not beginning with a digit,
// at most 128 characters; with `dotted` also schema.table.
bool plainIdentifier(std::string_view name, bool dotted = false);

}  // namespace query
