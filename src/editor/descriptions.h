#pragma once
// The one-line descriptions of the current request's output: vxdspout names the output type, the layout,
// the destination, the printer, the output file and the programs run around the query; vxdsptyp names
// the layout template. Both read the request values and change nothing. The editor's summary, the next
// action form, the wizard and the batch status message show them. Qt-free.

#include <string>

namespace editor {

// The output description ("Columnar Report To Screen").
std::string vxdspout();
// The layout description ("Layout Template: Presentation, Fit to Page"); empty for a type that is
// neither a report nor labels. The caller positions Rpt_Style on the request's style first.
std::string vxdsptyp();

// The type line: the message "Request Type is" with the request word in proper case and the request's
// type ("Request Type is Detail").
std::string requestTypeLine();

}  // namespace editor
