#pragma once
// The query timing log. The query engine calls vxinstrument(true) right before it runs a request's
// statement and vxinstrument(false) right after; when the preference set logs queries (pf_logqrys) and the
// query took longer than its threshold (pf_thrshld seconds), a row goes into the shared query-log table
// named by pf_instdbf, which is created when missing. Logging never stops a query: whatever goes wrong,
// the query goes on as if logging were off. vxshwlog shows the log in its window.
//
// The log's fields: rq_name C 15, rq_desc C 75, nseconds N 10,2, sql_string M, sql_tally I, drun T,
// cusername C 50. A log made with narrower fields is still appended to: values are cut to fit.

#include <optional>
#include <string>
#include <vector>

#include "runtime/table/dbf.h"

namespace query {

// The fields of a query-log table made here.
const std::vector<rt::FieldDef>& queryLogFields();

// Starts (true) or stops (false) the program's one query timer. `statement` is the text logged when the
// engine provides none (no sql_string).
void vxinstrument(bool start, const std::optional<std::string>& statement = std::nullopt);

// Opens the log shared under "QLOG" and shows it in the query-log window "vxshwlog_rdf" of "vxformsrdf";
// tells the user in a wait window when there is no log to open.
void vxshwlog();

// The user a log row names: the login name and the host name as "user@host".
std::string logUserName();

}  // namespace query
