#pragma once
// The query-log window "vxshwlog_rdf" of "vxformsrdf": a modal, read-only grid over the log open under
// the alias "QLOG", one row per logged query (the request, its description, the seconds, the rows
// returned, when it ran, who ran it and the statement). queryLogRows reads what it shows.

#include <QTableWidget>
#include <string>
#include <vector>

#include "ui/vxform.h"

namespace query {

struct QueryLogRows {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};

// The rows of the table open under "QLOG" in their physical order, each field as text (a statement on
// one line); nothing when no log is open. The table is left on the row it was on.
QueryLogRows queryLogRows();

class vxshwlog_rdf : public ui::vxform {
 public:
  explicit vxshwlog_rdf(QWidget* parent = nullptr);
  QTableWidget* grdLog() const { return grid_; }

 private:
  QTableWidget* grid_;
};

}  // namespace query
