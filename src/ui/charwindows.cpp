/*
 * Shows a modal pick list whose content and outcome belong to a separate logic object, wraps a
 * tree widget as a runtime object, and paints box shapes. The list dialog copies the entries into
 * rows once, at construction, and from then on reports back by row number, so rows and entries
 * must stay in the same order. Static registrars at the end make the list and the tree available
 * by class name.
 */
#include "ui/charwindows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPolygonF>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/shellforms.h"

namespace ui {

vxpoplst::vxpoplst(std::shared_ptr<shell::PopList> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setWindowTitle(QString::fromStdString(logic_->title()));
  setModal(true);
  withoutControlBox(*this);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const shell::PopList::Entry& e : logic_->entries()) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.text), list_);
    // A disabled entry still gets its row; leaving it out would shift the row numbers handed to
    // choose().
    if (!e.enabled) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  }
  layout->addWidget(list_);
  list_->installEventFilter(this);
  const QFontMetrics metrics(list_->font());
  // The logic gives its size in characters and lines: a width of 30 at 8 pixels each makes 264
  // pixels, margin included.
  resize(metrics.averageCharWidth() * logic_->width() + 24, metrics.height() * logic_->height() + 24);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    logic_->choose(list_->row(item));
    accept();
  });
}

// The first visible row is set before the highlight, and a position past the end is not scrolled
// to.
void vxpoplst::activate() {
  int first = logic_->fnposbar();
  if (first < list_->count()) list_->scrollToItem(list_->item(first), QAbstractItemView::PositionAtTop);
  list_->setCurrentRow(logic_->highlighted());
}

void vxpoplst::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activate();
}

bool vxpoplst::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto enabled = [this](int row) { return (list_->item(row)->flags() & Qt::ItemIsEnabled) != 0; };
    // Finds the outermost enabled rows so the highlight can wrap between them. With rows 1 to 4 of
    // 0 to 5 enabled, Down on 4 goes to 1 and Up on 1 goes to 4. If none is enabled, first ends
    // above last and the key takes its usual way.
    int first = 0, last = list_->count() - 1;
    while (first < list_->count() && !enabled(first)) ++first;
    while (last >= 0 && !enabled(last)) --last;
    if (first <= last) {
      if (key == Qt::Key_Down && list_->currentRow() >= last) {
        list_->setCurrentRow(first);
        return true;
      }
      if (key == Qt::Key_Up && list_->currentRow() <= first) {
        list_->setCurrentRow(last);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog turns Esc into reject(), so the logic learns of the cancel before the dialog ends.
void vxpoplst::reject() {
  logic_->escape();
  QDialog::reject();
}

TreeControl::TreeControl() : tree_(std::make_unique<QTreeWidget>()) {}
// Defined where QTreeWidget is a complete type, which unique_ptr needs to delete it.
TreeControl::~TreeControl() = default;

void paintShapes(QPainter& painter, const std::vector<shell::BoxShape>& shapes) {
  painter.save();
  for (const shell::BoxShape& s : shapes) {
    const QColor colour(s.colour[0], s.colour[1], s.colour[2]);
    // A polygon takes its points as they come; the other kinds need exactly two opposite corners
    // and are skipped otherwise. Later shapes paint over earlier ones.
    if (s.kind == shell::BoxShape::Polygon) {
      QPolygonF polygon;
      for (const auto& p : s.points) polygon << QPointF(p[0], p[1]);
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawPolygon(polygon);
    } else if (s.points.size() == 2) {
      const QRectF rect(QPointF(s.points[0][0], s.points[0][1]), QPointF(s.points[1][0], s.points[1][1]));
      if (s.kind == shell::BoxShape::Fill) {
        painter.fillRect(rect, QBrush(colour, s.pattern == 1 ? Qt::SolidPattern : Qt::Dense4Pattern));
      } else {
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
      }
    }
  }
  painter.restore();
}

namespace {
const shell::ClassRegistrar popList("vxpoplst", "", dialogFactory<vxpoplst, shell::PopList>());
// The tree control is a control, not a window of its own: it is made whenever the run has Qt widgets.
const shell::ClassRegistrar tree("tvwSetupTree", "", [](shell::ObjectArgs&) -> rt::ObjectRef {
  // Widgets need a QApplication; in a run without one the factory returns null.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_shared<TreeControl>();
});
}  // namespace

}  // namespace ui
