#pragma once
// What the band tests share: a menu table as texts, a scripted answer to the next menu, and a sample of
// the sales request's result (the columns Amount, Qty, Name and Price) for the preview to draw.

#include <QAction>
#include <QMenu>
#include <string>
#include <utility>
#include <vector>

#include "query/vxreqpro.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "ui/showmodal.h"
#include "workbench/groupbands.h"
#include "workbench/previewsample.h"

namespace workbench::bandtest {

// "-" for a separator, "[text]" for a disabled entry, "text *" for a marked one.
inline std::vector<std::string> texts(const std::vector<GroupMenuEntry>& menu) {
  std::vector<std::string> out;
  for (const GroupMenuEntry& e : menu)
    out.push_back(e.entry == GroupEntry::Separator ? "-"
                  : !e.enabled                     ? "[" + e.text + "]"
                  : e.checked                      ? e.text + " *"
                                                   : e.text);
  return out;
}

// Answers the next menu with the entry of that text (nothing chosen when it has none); `seen` receives
// the menu's texts, "-" for a separator.
inline void answer(std::vector<std::string>& seen, const std::string& entry) {
  ui::queueMenuStep([&seen, entry](QMenu& m, const QPoint&) -> QAction* {
    seen.clear();
    QAction* pick = nullptr;
    for (QAction* a : m.actions()) {
      seen.push_back(a->isSeparator() ? "-" : a->text().toStdString());
      if (a->text().toStdString() == entry) pick = a;
    }
    return pick;
  });
}

// A query engine that reads one sample row per name and amount.
inline PreviewSample::Engine salesSample(std::vector<std::pair<std::string, double>> rows) {
  PreviewSample::Engine e;
  e.statement = [] { return std::string("SELECT"); };
  e.read = [rows] {
    rt::ResultSet rs;
    rs.columns = {{"AMOUNT", 'N', 10, 2, false}, {"QTY", 'N', 5, 0, false}, {"NAME", 'C', 10, 0, false},
                  {"PRICE", 'N', 10, 2, false}};
    for (const auto& [name, amount] : rows)
      rs.rows.push_back({rt::Value::number(amount, 10, 2), rt::Value::number(1, 5, 0), rt::Value::text(name),
                         rt::Value::number(3, 10, 2)});
    rt::session().select(0);
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    s.rows = rows.size();
    return s;
  };
  return e;
}

}  // namespace workbench::bandtest
