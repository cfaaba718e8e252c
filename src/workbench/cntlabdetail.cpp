#include "workbench/cntlabdetail.h"

#include <QPainter>

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "runtime/runtime.h"
#include "ui/newobj.h"
#include "workbench/cntdetail.h"
#include "workbench/lblitem.h"

namespace workbench {

namespace {

// A label as wide as the detail band gives it until the band places it.
constexpr int kLabelWidth = 240;

}  // namespace

RoundedShape::RoundedShape(QWidget* parent) : QFrame(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::WindowText), 1));
  p.setBrush(Qt::NoBrush);
  // The curvature is a percentage of the shorter side, as the designer's shapes have it.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(r.width(), r.height()) * Curvature / 200.0;
  p.drawRoundedRect(r, radius, radius);
}

cntlabdetail::cntlabdetail(QWidget* parent) : ui::cntobjcontainer(parent), Shape(new RoundedShape(this)) {
  Shape->setObjectName("Shape");
  Shape->Curvature = 30;
  resize(kLabelWidth, kDetailHeight);
  Shape->setGeometry(rect());
  // Dropped data items go on to the detail band that holds the label.
  setAcceptDrops(false);
}

void cntlabdetail::Requery(rt::ObjectRef request) {
  ui::cntobjcontainer::Requery(request);
  ClearLabels();
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r) return;
  values_ = labelValues(*r, rt::current().host(), samples);
  const rt::ObjectRef app = r->oKelvane();
  for (const LabelValue& v : values_) {
    ui::lblvxbase* l = makeItemLabel(this, "lblitem", "lbl" + std::to_string(v.column));
    l->oRequest = oRequest;
    l->oVX = app;
    l->setProperty("DataItem", QString::fromStdString(v.dataItemName));
    l->setProperty("nItem", v.column);
    l->setFontName(v.font.face);
    l->setFontSize(rt::Value::number(v.font.size));
    l->setFontBold(v.font.style.find('B') != std::string::npos);
    l->setFontItalic(v.font.style.find('I') != std::string::npos);
    l->setFontUnderline(v.underline);
    l->setAlignment(v.align);
    l->setCaption(v.text);
    l->setToolTipText(v.dataItemName);
    labels_.push_back(l);
  }
  nItems = static_cast<int>(values_.size());
  ArrangeLabels();
}

void cntlabdetail::ArrangeLabels() {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r) return;
  auto columns = r->columns();
  const LabelArrangement a =
      arrangeLabelValues(values_, columns ? columns->Indent : 1, r->number("ColumnSpacing"));
  for (size_t i = 0; i < labels_.size() && i < a.places.size(); ++i) {
    if (!labels_[i]) continue;
    const DetailRect& p = a.places[i];
    labels_[i]->setGeometry(p.x, p.y, p.w, p.h);
    labels_[i]->show();
  }
  resize(width(), a.height);
  // A label not shown yet has its resize event only when it shows.
  Shape->setGeometry(rect());
}

void cntlabdetail::ClearLabels() {
  // A label may redraw the preview from its own menu: it goes once that event is handled.
  for (QPointer<ui::lblvxbase>& l : labels_) discardItemWidget(l.data());
  labels_.clear();
  values_.clear();
  delete findChild<QWidget*>("lblhidden", Qt::FindDirectChildrenOnly);
  nItems = 0;
}

ui::lblvxbase* cntlabdetail::itemLabel(int i) const {
  for (size_t k = 0; k < values_.size() && k < labels_.size(); ++k)
    if (values_[k].column == i) return labels_[k].data();
  return nullptr;
}

void cntlabdetail::resizeEvent(QResizeEvent* event) {
  ui::cntobjcontainer::resizeEvent(event);
  Shape->setGeometry(rect());
  Shape->lower();
}

namespace {

const ui::QtClassRegistrar registrar{"cntlabdetail", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntlabdetail; }};

}  // namespace

}  // namespace workbench
