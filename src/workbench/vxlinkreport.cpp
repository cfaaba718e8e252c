/*
 * Lets the user pick the child request that one data item's columns link to. The constructor
 * builds the controls and calls Init, which fills the list while there is no parent request yet;
 * setRequest later supplies it, applies its data item lock and fills the list again. Requery turns
 * the rows of pickerRows into list rows and selects the present link. OK passes the key of the
 * current row to applyPickedLink, and Clear passes an empty link to linkColumns. The texts that
 * name the item are made from stored templates whenever the dialog is shown.
 */
#include "workbench/vxlinkreport.h"

#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "model/partlock.h"
#include "shell/text.h"
#include "ui/activex.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/linkreport.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }

// The explanation frame starts at 310, ten pixels below this height, so the closed dialog cuts it
// off without hiding it. The frame is 700 - 300 - 60 = 340 high and ends at 650, inside the open
// height.
constexpr int kClosedHeight = 300;
constexpr int kOpenHeight = 700;
constexpr int kWidth = 470;
// The request key sits under this role on the first cell of a row, apart from the text shown
// there.
constexpr int kKeyRole = Qt::UserRole + 1;

constexpr const char* kChooseText =
    "Choose a child request that runs when you click on the \"<XX>\" on the parent request.";
constexpr const char* kFromBefore = "Choose from child requests that ";
constexpr const char* kFromAfter = "<XX> in their filter.";
constexpr const char* kExplanation =
    "A \u201clinked\u201d report is a \u201cchild\u201d report called from an on-screen \u201cparent\u201d report to "
    "show details on-screen from a on-screen \u201cparent\u201d report to show details related to a highlighted "
    "item in the \u201cparent\u201d report.";
constexpr const char* kLockedText = "The owner of this request has locked its data items.";

std::string withItem(std::string text, const std::string& item) {
  // The search goes on behind the inserted item, so an item that itself contains "<XX>" is not
  // expanded again and the loop ends. With "Stock", "<XX> in their filter." becomes "Stock in
  // their filter." and the next search starts at 5.
  for (size_t at = text.find("<XX>"); at != std::string::npos; at = text.find("<XX>", at + item.size()))
    text.replace(at, 4, item);
  return text;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& place, bool wrap = false) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(place);
  l->setWordWrap(wrap);
  return l;
}

// A filled box of the example with its labels, one text per row.
QFrame* exampleBox(QWidget* parent, const QRect& place, const QColor& fill,
                   std::initializer_list<std::pair<const char*, const char*>> rows) {
  auto* box = new QFrame(parent);
  box->setGeometry(place);
  box->setFrameShape(QFrame::Box);
  // Without this a plain frame does not paint the Window colour set in its palette.
  box->setAutoFillBackground(true);
  QPalette p = box->palette();
  p.setColor(QPalette::Window, fill);
  box->setPalette(p);
  int top = 8;
  // Rows are 22 pixels apart: the two rows of the example start at 8 and 30 and end at 48, within
  // the box's 80. In a box 260 wide the right label gets 132 and so ends 8 before the edge.
  for (const auto& [left, right] : rows) {
    label(box, left, QRect(8, top, 110, 18));
    label(box, right, QRect(120, top, place.width() - 128, 18));
    top += 22;
  }
  return box;
}

}  // namespace

// ---- the picker

cntreqselect::cntreqselect(QWidget* parent) : QWidget(parent) {
  list_ = new ui::ListView(this);
  list_->setObjectName("lvwRequests");
  list_->setView(ui::ListView::View::Details);
  list_->model()->setHorizontalHeaderLabels({"Request", "Description", "", ""});
  QTreeView* details = list_->detailsView();
  details->setEditTriggers(QAbstractItemView::NoEditTriggers);
  details->setSelectionMode(QAbstractItemView::SingleSelection);
  details->setAllColumnsShowFocus(true);
  // Focus given to the picker lands in the tree, so the dialog can call setFocus on the picker
  // itself.
  setFocusProxy(details);
}

void cntreqselect::AddItem(const std::string& key, const std::string& text, const std::string& description,
                           const std::string& third, const std::string& fourth) {
  QList<QStandardItem*> row;
  // The model takes ownership of these cells when the row is appended. The key below is stored as
  // it came, untrimmed, because selectKey compares it exactly.
  for (const std::string& cell : {text, description, third, fourth}) row.append(new QStandardItem(q(trimmed(cell))));
  row[0]->setData(q(key), kKeyRole);
  list_->model()->appendRow(row);
}

// Only the rows go; clearing the whole model would take the column headings with it.
void cntreqselect::ClearItems() { list_->model()->removeRows(0, list_->model()->rowCount()); }

void cntreqselect::Requery() {
  QFont font = list_->font();
  font.setPointSize(8);
  list_->setFont(font);
  // In the dialog the picker is 470 wide at x 10, so the list gets 440. The description column
  // then takes 440 - 130 - 80 - 4 = 226, and the four columns together 436. The lower limits keep
  // the sizes positive in a very narrow picker.
  list_->setGeometry(0, 0, std::max(1, width() - x() - 20), height());
  QTreeView* details = list_->detailsView();
  details->setColumnWidth(0, 130);
  details->setColumnWidth(1, std::max(60, list_->width() - 130 - 2 * 40 - 4));
  details->setColumnWidth(2, 40);
  details->setColumnWidth(3, 40);
}

std::string cntreqselect::SelectedReport() const {
  // Goes by the current cell; whichever column that is in, the key is read from column 0.
  const QModelIndex at = list_->detailsView()->currentIndex();
  if (!at.isValid()) return {};
  return list_->model()->item(at.row(), 0)->data(kKeyRole).toString().toStdString();
}

// The first row with the key wins. When none has it, the current row is left as it was.
bool cntreqselect::selectKey(const std::string& key) {
  QStandardItemModel* m = list_->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    if (m->item(r, 0)->data(kKeyRole).toString().toStdString() != key) continue;
    list_->detailsView()->setCurrentIndex(m->index(r, 0));
    return true;
  }
  return false;
}

// ---- the dialog

vxlinkreport::vxlinkreport(const std::string& dataItem, const std::string& linkedReport, QWidget* parent)
    : ui::frmdialog(parent) {
  setCaption("Link a child request to this parent request");
  // The templates are kept with their "<XX>", so Activate can fill them in again for another item;
  // the label texts lose the marker once it is replaced.
  chooseText_ = kChooseText;
  fromAfterText_ = kFromAfter;
  lblChoose = label(this, q(chooseText_), QRect(10, 8, kWidth - 20, 34), true);
  lblFromBefore = label(this, kFromBefore, QRect(10, 48, 196, 20));
  optInclude = new QRadioButton("include", this);
  optInclude->setGeometry(208, 38, 110, 20);
  optExclude = new QRadioButton("do not include", this);
  optExclude->setGeometry(208, 58, 110, 20);
  optInclude->setChecked(true);
  lblFromAfter = label(this, q(fromAfterText_), QRect(320, 48, kWidth - 330, 20));
  RequestList = new cntreqselect(this);
  RequestList->setObjectName("RequestList");
  RequestList->setGeometry(10, 84, kWidth, 150);
  lblLocked = label(this, kLockedText, QRect(10, 238, kWidth - 20, 20));
  lblLocked->hide();
  cmdExplain = new ui::cmdrolloverbutton("What's a linked request?", this);
  cmdExplain->setGeometry(10, kClosedHeight - 32, 170, 27);
  cmdClear = new ui::cmdrolloverbutton("Clear", this);
  cmdClear->setGeometry(186, kClosedHeight - 32, 84, 27);

  // The explanation, out of sight until asked for: the text and a parent report with its child report.
  shpExplain = new QFrame(this);
  shpExplain->setGeometry(10, kClosedHeight + 10, kWidth - 20, kOpenHeight - kClosedHeight - 60);
  label(shpExplain, QString::fromUtf8(kExplanation), QRect(0, 0, shpExplain->width(), 70), true);
  exampleBox(shpExplain, QRect(0, 84, 260, 80), QColor(255, 255, 204), {{"Cars Make", "Stock Number"}, {"Honda", "12345"}});
  label(shpExplain, "Linked Report", QRect(140, 172, 120, 18));
  exampleBox(shpExplain, QRect(120, 196, 300, 80), QColor(204, 236, 255),
             {{"Cars Make", "Stock Number"}, {"Honda", "12345"}});

  // The list comes first for the keyboard, then the options, then the buttons.
  QWidget::setTabOrder(RequestList, optInclude);
  QWidget::setTabOrder(optInclude, optExclude);
  QWidget::setTabOrder(optExclude, cmdOK);
  QWidget::setTabOrder(cmdOK, cmdCancel);
  QWidget::setTabOrder(cmdCancel, cmdClear);
  QWidget::setTabOrder(cmdClear, cmdExplain);

  // The two buttons exclude each other, so this one's signal covers both choices, and connecting
  // both would fill the list twice. The connection follows setChecked, so the initial check starts
  // no fill.
  connect(optInclude, &QRadioButton::toggled, this, [this] { Requery(); });
  connect(cmdClear, &QPushButton::clicked, this, &vxlinkreport::clear);
  connect(cmdExplain, &QPushButton::clicked, this, &vxlinkreport::explain);
  // Last, because Init fills the list and needs the controls to exist.
  Init(dataItem, linkedReport);
}

void vxlinkreport::Init(const std::string& dataItem, const std::string& linkedReport) {
  cDataItem = dataItem;
  cReport = linkedReport;
  resize(kWidth + 20, kClosedHeight);
  Requery();
}

void vxlinkreport::setRequest(const std::shared_ptr<model::orequest>& request) {
  oRequest = request;
  applyLock();
  Requery();
}

void vxlinkreport::applyLock() {
  // No request counts as not locked. Under a lock OK and Clear are off, while the list and the two
  // options still work for browsing.
  const bool locked = oRequest && model::partLocked(*oRequest, "LockDataItems");
  cmdOK->setEnabled(!locked);
  cmdClear->setEnabled(!locked);
  lblLocked->setVisible(locked);
}

void vxlinkreport::Activate() {
  const std::string item = trimmed(cDataItem);
  lblChoose->setText(q(withItem(chooseText_, item)));
  lblFromAfter->setText(q(withItem(fromAfterText_, item)));
}

void vxlinkreport::showEvent(QShowEvent* event) {
  ui::frmdialog::showEvent(event);
  Activate();
}

void vxlinkreport::Requery() {
  const bool include = optInclude->isChecked();
  // Before setRequest the picker rows are asked for with a null application object.
  const std::vector<PickerRow> rows = pickerRows(oRequest ? oRequest->oKelvane() : nullptr, cDataItem, include);
  RequestList->ClearItems();
  for (const PickerRow& row : rows) RequestList->AddItem(row.key, row.text, row.description, row.third, row.fourth);
  // Rows must be in the list before one can be selected, so this follows the loop.
  RequestList->selectKey(preselectedKey(rows, cReport, include));
  RequestList->Requery();
  RequestList->setFocus();
}

void vxlinkreport::onOK() {
  // Without a parent request there is nothing to change, so OK ends like Cancel. When
  // applyPickedLink returns false, the dialog stays open for another choice.
  if (!oRequest) return reject();
  if (!applyPickedLink(*oRequest, cDataItem, RequestList->SelectedReport())) return;
  accept();
}

void vxlinkreport::clear() {
  // An empty link is what removes the present one. The dialog closes as accepted even when no
  // request was set.
  if (oRequest) linkColumns(*oRequest, cDataItem, "");
  accept();
}

void vxlinkreport::explain() { resize(width(), kOpenHeight); }

namespace {

// Made by class name with the data item name and the column's present link.
const ui::QtClassRegistrar registrar{"vxlinkreport", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  // A missing, null or non-text argument becomes an empty string, so the dialog can be made with
  // fewer than two arguments.
  auto text = [&](size_t n) {
    return n < args.size() && args[n].isText() && !args[n].isNull() ? args[n].asString() : std::string();
  };
  return new vxlinkreport(text(0), text(1));
}};

}  // namespace

}  // namespace workbench
