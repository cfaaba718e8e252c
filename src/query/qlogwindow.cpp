/*
 * Copies the log open as "QLOG" into plain strings and shows them in a modal grid. The window's
 * constructor calls queryLogRows once, so the grid is a snapshot that does not follow later
 * changes to the log. The registrar lets other code make the window by name: its factory wraps the
 * window in LogWindowObject, which owns it and runs it when its SHOW method is called.
 */
#include "query/qlogwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <cstdio>

#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace query {

namespace {

// What a person reads in a column: the log's own fields named plainly, any other field by its name.
std::string headingOf(const std::string& field) {
  static const std::pair<const char*, const char*> named[] = {
      {"RQ_NAME", "Request"},   {"RQ_DESC", "Description"}, {"NSECONDS", "Seconds"}, {"SQL_TALLY", "Rows"},
      {"DRUN", "Run at"},       {"CUSERNAME", "User"},      {"SQL_STRING", "Statement"}};
  // Upper-casing lets the lookup match a field in any case: "rq_name" gives "Request". A field
  // outside the table keeps its own spelling.
  std::string up = shell::text::upper(field);
  for (const auto& [name, heading] : named)
    if (up == name) return heading;
  return field;
}

// Null is tested first, so the type branches see real values only. A number takes the field's
// decimals: 1.5 with two decimals reads "1.50".
std::string shown(const rt::Value& v, int decimals) {
  if (v.isNull()) return ".NULL.";
  std::string s;
  if (v.isText())
    s = v.asString();
  else if (v.isNumeric()) {
    char buf[64];
    // snprintf stops at the end of buf, so a number longer than 63 characters is cut instead of
    // overrunning it.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v.asNumber());
    s = buf;
  } else {
    rt::Value t = shell::vxtochar(v);
    s = t.isText() ? t.asString() : std::string();
  }
  // Each break or tab becomes one blank, so CR LF leaves two. Trimming comes afterwards and so
  // also removes what a trailing break left.
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return std::string(shell::text::trimAll(s));
}

}  // namespace

QueryLogRows queryLogRows() {
  QueryLogRows out;
  rt::WorkArea* log = rt::session().find("QLOG");
  if (!log) return out;
  // Headings and cells are both taken in this field order, which keeps cell c of every row under
  // heading c.
  std::vector<std::pair<std::string, int>> fields;
  for (const rt::FieldDef& f : log->table().fields()) {
    fields.push_back({f.name, f.decimals});
    out.headings.push_back(headingOf(f.name));
  }
  // Record number 0 stands for a log already at its end. The walk finishes there too, so that case
  // needs no move back.
  const uint32_t at = log->eof() ? 0 : log->recno();
  for (log->goTop(); !log->eof(); log->skip()) {
    std::vector<std::string> row;
    for (const auto& [f, decimals] : fields) row.push_back(shown(log->get(f), decimals));
    out.rows.push_back(std::move(row));
  }
  if (at) log->goTo(at);
  return out;
}

vxshwlog_rdf::vxshwlog_rdf(QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxshwlog");
  setCaption("Query Log");
  auto* body = new QVBoxLayout(this);
  const QueryLogRows data = queryLogRows();
  grid_ = new QTableWidget(static_cast<int>(data.rows.size()), static_cast<int>(data.headings.size()), this);
  grid_->setObjectName("grdLog");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setVisible(false);
  QStringList headings;
  for (const std::string& h : data.headings) headings << QString::fromStdString(h);
  grid_->setHorizontalHeaderLabels(headings);
  for (size_t r = 0; r < data.rows.size(); ++r)
    for (size_t c = 0; c < data.rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(data.rows[r][c]));
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      grid_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  grid_->resizeColumnsToContents();
  // The cap follows the sizing to contents: a statement column of 2000 pixels shrinks to 360,
  // while one of 90 stays as it is.
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), 360));
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setMinimumSize(720, 300);
  body->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  auto* close = new ui::vxcmdbtn("\\<Close", this);
  close->setObjectName("cmdClose");
  close->cancel = true;
  close->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(close);
  body->addLayout(buttons);
  // Accepting ends the exec() that showModal waits in.
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  adjustSize();
}

namespace {

// The window as the routine that opens it sees it: Show shows it modally.
class LogWindowObject : public shell::ShellForm {
 public:
  explicit LogWindowObject(std::unique_ptr<vxshwlog_rdf> w) : window_(std::move(w)) {}
  std::string className() const override { return "vxshwlog_rdf"; }
  void showModal() override { window_->exec(); }
  // Only SHOW, in any case, is handled, and its arguments are ignored. The result is set once the
  // window has closed, because showModal blocks until then.
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    if (shell::text::upper(name) != "SHOW") return false;
    showModal();
    result = rt::Value::logical(true);
    return true;
  }
  vxshwlog_rdf* window() const { return window_.get(); }

 private:
  std::unique_ptr<vxshwlog_rdf> window_;
};

const shell::ClassRegistrar registrar("vxshwlog_rdf", "vxformsrdf", [](shell::ObjectArgs&) -> rt::ObjectRef {
  // Tested before a widget is constructed; the caller gets a null object where windows cannot be
  // shown.
  if (!ui::showsWindows()) return nullptr;
  return std::make_shared<LogWindowObject>(std::make_unique<vxshwlog_rdf>());
});

}  // namespace

}  // namespace query
