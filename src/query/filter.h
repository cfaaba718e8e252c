#pragma once
// The filter translation: the filter lines of the current request (the named values flt_cnt, flt_key,
// flt_not, flt_opr, flt_val, flt_vop, flt_agop, flt_ask) become the condition of the WHERE clause, the
// HAVING text of the group lines (those after the "*Group Filter Bar*" line), one text per outer join, a
// laid-out copy of the WHERE and HAVING texts, the clause arrays of the ODBC back ends and the display
// text that report headings show.
//
// The texts are working values of one call: vxbldflt declares them as privates (q_filter, txt_filter,
// q_having, txt_having, q_group, txt_group, q_igroup, txt_igroup, q_whrary/q_whrcnt, q_havary/q_havcnt,
// oj_cnt, oj_hasrecalias, oj_filter, ..., dsp_filter and the statement values of the select list), runs the
// walk and drops them again. The procedures the walk calls (the select-list hook below) see them by name.
// A C++ caller that wants the texts themselves uses buildFilter, which answers them in a FilterTexts.
//
// Safety: a condition is built only from the data item's own where-expression (the dictionary) and from
// the literals of literals.h, so a filter value never becomes query text of its own. "<%...%>" pieces of a
// where-expression are evaluated in the run time's pure mode, their text quote-doubled. Where a condition
// cannot be written soundly (a value refused by the literal builders, an embedded piece that cannot be
// evaluated, an Oracle memo comparison, a 27th instance of a table, an escaped wildcard in a native
// wildcard search) the translation shows a message and answers false rather than leave the condition out:
// a dropped condition would return more rows than were asked for.
//
// The back end is currentDialect(): Native writes for the program's table engine (gen_filter), every
// other value for ODBC (odbc_genfilter). Back ends other than the four named ones (SQLite, PostgreSQL)
// get the ODBC forms throughout; on a memo item their Like and Equal lines are plain comparisons and Blank
// is (E IS NULL OR TRIM(E) = '').
//
// The sub-file instance table (sf_aliascnt, sf_alias, sf_file, sf_instcnt) belongs to the caller, who
// declares it empty before the call; the translation fills it and the join-path builder reads it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace query {

// One row of q_whrary or q_havary: the piece of text and, for a condition, its operator word, its value
// literal and the item's type letter.
struct ClauseRow {
  std::string text, op, value, type;
};

// The texts of one translation.
struct FilterTexts {
  bool ok = true;                          // false: a line's data item was missing or a line was refused
  std::string where, whereLaidOut;         // q_filter, txt_filter
  std::string having, havingLaidOut;       // q_having, txt_having ("HAVING", separator, condition)
  std::string group, groupLaidOut;         // q_group, txt_group ("GROUP BY", separator, q_igroup)
  std::string display;                     // dsp_filter
  std::vector<ClauseRow> whereRows, havingRows;  // q_whrary, q_havary (ODBC only)
  std::vector<std::string> outerJoinTexts;       // oj_filter, one per outer join
};

// Translates the current filter lines. `outerJoins` names, per outer join, the alias whose rows it keeps
// (oj_hasrecalias); vxbldflt itself sets up none.
FilterTexts buildFilter(const std::vector<std::string>& outerJoins = {});

// The translation as the request run calls it: true when every line's data item was found (and no line
// was refused). The texts end with the call.
bool vxbldflt();

// Declares the working values of one translation as privates of the current frame, as vxbldflt does; a
// caller that wants the texts by name (the query engine) declares them, sets what it provides (q_igroup)
// and runs a translator itself.
void declareFilterValues(const std::vector<std::string>& outerJoins = {});

// The two translators. They expect the working values of vxbldflt to exist and write into them.
bool gen_filter();
bool odbc_genfilter();

// The instance name of the n-th use of a table in one OR branch: the alias's first 8 characters, trimmed,
// "_" and the n-th capital letter (CUSTOMERS, 1: CUSTOMER_A). Empty outside 1..26.
std::string gen_instname(std::string_view alias, int n);
inline constexpr int kMaxInstances = 26;

// The select-list procedures of the query engine, called for a filter-only item (one with additional
// where text that is not a column of the request) while the working values exist: `procedure` is
// "select_field" (native) or "odbcselectfield" (ODBC), then the item's rdi_name, an empty text, its
// rdi_fldnam and "FLT". Until the engine sets its own, the calls go nowhere. The engine sets its own
// when the program loads; it lasts for the whole program.
using SelectFieldHook = std::function<void(std::string_view procedure, std::string_view name,
                                           std::string_view alias, std::string_view field,
                                           std::string_view use)>;
// Sets the procedures and answers the ones they replace, so that a caller that stands in for the engine
// for a while puts the engine's back (ScopedSelectFieldHook).
SelectFieldHook setSelectFieldHook(SelectFieldHook hook);

// Stands in for the select-list procedures while it lives; the former ones come back when it goes, also
// when the translation in between throws.
class ScopedSelectFieldHook {
 public:
  explicit ScopedSelectFieldHook(SelectFieldHook hook) : former_(setSelectFieldHook(std::move(hook))) {}
  ~ScopedSelectFieldHook() { setSelectFieldHook(std::move(former_)); }
  ScopedSelectFieldHook(const ScopedSelectFieldHook&) = delete;
  ScopedSelectFieldHook& operator=(const ScopedSelectFieldHook&) = delete;

 private:
  SelectFieldHook former_;
};

}  // namespace query
