/*
 * Draws the columns of a request in the preview's detail band as labels, headings and lines, or
 * gives the band over to a sub-band for cross-tab, label and form-fill requests. Requery chooses
 * between the two and keeps the choice in subBand_, which the drawing, arranging and resizing
 * methods then branch on. For columns a complete DetailBandDrawing is computed first and the
 * widgets are made in the order of its labels, so columns_, drawing_.labels and the layout's
 * places share one index. A drop changes the request rather than the widgets and then has
 * everything redrawn from it.
 */
#include "workbench/cntdetail.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>

#include <algorithm>

#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/cntlabdetail.h"
#include "workbench/detailband.h"
#include "workbench/itemdialog.h"
#include "workbench/lblitem.h"
#include "workbench/panelhost.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// The list a drag comes from: the list itself or its viewport.
ui::vx80listbox* listOf(QObject* source) {
  // The walk starts at the source itself, so a null source, as a drag from another application
  // has, skips the loop and gives null.
  for (QObject* o = source; o; o = o->parent())
    if (auto* list = qobject_cast<ui::vx80listbox*>(o)) return list;
  return nullptr;
}

QFrame* makeLine(QWidget* band, const std::string& name) {
  std::unique_ptr<QFrame> made;
  try {
    made = ui::newobjAs<QFrame>("lnitem", "vxlivedesign");
  } catch (const rt::Error&) {
    // a plain line stands in
  }
  // The pointer is still empty after a caught error, which selects the plain frame. From setParent
  // on, the band owns the line.
  QFrame* line = made ? made.release() : new QFrame;
  line->setParent(band);
  line->setObjectName(q(name));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

void look(ui::lblvxbase& w, const DetailLabel& l, const std::string& caption, bool underline) {
  w.setFontName(l.font.face);
  w.setFontSize(rt::Value::number(l.font.size));
  w.setFontBold(l.font.bold());
  w.setFontItalic(l.font.italic());
  w.setFontUnderline(underline);
  w.setFontStrikeThru(l.strikeThru);
  // A label without a colour of its own gets 0.
  w.setForeColor(l.color.value_or(0));
  w.setAlignment(l.align);
  w.setCaption(caption);
  // Set after the caption, so the drawing's tooltip is the one that stays.
  w.setToolTipText(l.tooltip);
}

void setRect(QWidget* w, const DetailRect& r) {
  // Columns lack some widgets: a hidden one has no lines, and a first-line one has no heading.
  // Callers pass those nulls straight in.
  if (!w) return;
  // Sizes are raised to at least one pixel, so a rectangle of 0 by 14 becomes 1 by 14.
  w->setGeometry(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
  w->setVisible(r.visible);
}

// The size of a sub-band that stands in for a class not registered yet.
constexpr int kStandInLabelWidth = 240;
// Dynamic property that marks a child as a sub-band and holds the class asked for; hideSubBandsBut
// and QueryLabel find the sub-bands by it.
constexpr const char* kSubBandClass = "subBandClass";

}  // namespace

ui::lblvxbase* makeItemLabel(QWidget* band, const char* className, const std::string& name) {
  std::unique_ptr<ui::lblvxbase> made;
  try {
    made = ui::newobjAs<ui::lblvxbase>(className, "vxlivedesign");
  } catch (const rt::Error&) {
    // the plain label stands in
  }
  ui::lblvxbase* label = made ? made.release() : new ui::lblvxbase;
  label->setParent(band);
  label->setObjectName(q(name));
  label->setBackStyle(0);
  return label;
}

cntdetail::cntdetail(QWidget* parent) : cntpreviewband(parent), lnTop(kDetailHeight / 2) {
  resize(width(), kDetailHeight);
  nPage = 2;
  txtTitle->setText("Data Items");
  setAcceptDrops(true);
  // The title's own drags and drops are handled in eventFilter, which maps the drop point to the
  // band.
  txtTitle->setAcceptDrops(true);
}

cntdetail::~cntdetail() = default;

std::shared_ptr<model::orequest> cntdetail::request() const {
  // Null when there is no request or it is of another type, so callers test the result before
  // using it.
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

// ---- drawing

void cntdetail::Requery(rt::ObjectRef ref) {
  // The base class goes first because request() below reads oRequest, not ref.
  cntpreviewband::Requery(ref);
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  // Undoes the height left by an earlier sub-band or layout; the branches below set the one that
  // fits.
  resize(width(), kDetailHeight);
  subBand_ = detailSubBand(model::trimmedRight(r->text("RequestType")));
  hideSubBandsBut(subBand_);
  switch (subBand_) {
    case DetailSubBand::CrossTab:
      // Sub-band requests drop the column labels at once, while the None branch leaves that to
      // buildColumnLabels, which may keep them.
      ClearLabels();
      QueryCrossTab();
      break;
    case DetailSubBand::Label:
      ClearLabels();
      QueryLabel();
      break;
    case DetailSubBand::FormFill:
      ClearLabels();
      QueryFormFill();
      break;
    case DetailSubBand::None:
      buildColumnLabels(*r);
      break;
  }
  // A request that prints no detail lines keeps the band only in the preview's arrangement, which shows
  // every band again.
  if (r->flag("HideDetail")) hide();
}

void cntdetail::buildColumnLabels(const model::orequest& r) {
  // Computed before any widget is touched, so it can be compared with what is on screen.
  DetailBandDrawing next = drawDetailBand(r, width(), lShrink, rt::current().host());
  // An unchanged drawing keeps its widgets.
  if (nItems && drawnFor_ == oRequest && next.sameAs(drawing_)) {
    // Requery has just reset the height, so the kept drawing's height must be applied again.
    resize(width(), drawing_.drawing.layout.height);
    return;
  }
  // ClearLabels also resets drawnFor_, so it has to run before the new request is noted there.
  ClearLabels();
  drawing_ = std::move(next);
  drawnFor_ = oRequest;
  const bool form = drawing_.kind == DetailKind::Form;
  const rt::ObjectRef app = r.oKelvane();
  for (const DetailLabel& l : drawing_.labels) {
    ColumnWidgets c;
    c.position = l.position;
    const std::string n = std::to_string(l.position);
    // Names follow the position: column 3 gets lbl3, linea3, lineb3 and, if it has a heading,
    // lblh3.
    c.label = makeItemLabel(this, "lblitem", "lbl" + n);
    c.label->oRequest = oRequest;
    c.label->oVX = app;
    c.label->setProperty("DataItem", q(l.dataItemName));
    c.label->setProperty("nItem", l.position);
    if (l.hidden) {
      // A hidden column is this label alone, never underlined, with no lines or heading.
      look(*c.label, l, l.text, false);
    } else {
      c.top = makeLine(this, "linea" + n);
      c.bottom = makeLine(this, "lineb" + n);
      look(*c.label, l, l.text, l.underline);
      if (l.line2 || form) {
        c.secondLine = true;
        c.heading = makeItemLabel(this, "lblitemheader", "lblh" + n);
        c.heading->oRequest = oRequest;
        c.heading->oVX = app;
        // The heading starts as a copy of the label's looks and then loses font style, colour and
        // strikeout, so those of the data do not show in it. It is underlined on a second line but
        // not in a form.
        DetailLabel heading = l;
        heading.font.style.clear();
        heading.color.reset();
        heading.strikeThru = false;
        if (form) heading.align = 0;  // a form's captions stand at the left of their rows
        look(*c.heading, heading, l.heading, !form);
        // Its right-clicks and double clicks are the item label's; neither takes drops.
        c.heading->cObj = "Parent.lbl" + n;
        c.heading->setProperty("nItem", l.position);
        if (auto* heading = qobject_cast<lblitemheader*>(c.heading.data()))
          heading->setItem(qobject_cast<lblitem*>(c.label.data()));
        c.label->setAcceptDrops(false);
        c.heading->setAcceptDrops(false);
      }
    }
    // Hidden columns are added too; skipping one would shift the index shared with drawing_.labels
    // and the places.
    columns_.push_back(c);
  }
  Has2Lines = drawing_.drawing.has2Lines;
  nItems = drawing_.drawing.nItems;
  place(drawing_.drawing);
  resize(width(), drawing_.drawing.layout.height);
  // The labels made again show the sample's texts of the last drawing until the next one comes.
  drawItems(content(), texts());
  txtTitle->raise();
}

void cntdetail::place(const DetailDrawing& d) {
  // Widgets and places are paired by index, and the shorter list ends the loop.
  for (size_t i = 0; i < columns_.size() && i < d.layout.places.size(); ++i) {
    const ColumnWidgets& c = columns_[i];
    const DetailPlace& p = d.layout.places[i];
    setRect(c.label, p.label);
    setRect(c.heading, p.heading);
    setRect(c.top, p.topLine);
    setRect(c.bottom, p.bottomLine);
  }
}

std::vector<std::string> cntdetail::sampleTexts() const {
  std::vector<std::string> out;
  const PreviewBand& band = content();
  for (size_t k = 0; k < band.items.size() && k < texts().size(); ++k) {
    const int column = band.items[k].column;
    if (column < 1) continue;
    // Grows only as far as needed and leaves gaps empty: texts "A" for column 1 and "B" for column
    // 3 give "A", "", "B". If a column comes twice, the later text wins.
    if (out.size() < static_cast<size_t>(column)) out.resize(static_cast<size_t>(column));
    out[static_cast<size_t>(column - 1)] = texts()[k];
  }
  return out;
}

void cntdetail::drawItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  // The label shows the sample's values in its own labels.
  if (subBand_ == DetailSubBand::Label) {
    // Unchanged samples skip the requery, so repeated drawings do not rebuild the sub-band.
    if (auto* label = dynamic_cast<cntlabdetail*>(subBand("Label")); label && label->samples != sampleTexts()) {
      label->samples = sampleTexts();
      requerySubBand(label);
    }
    return;
  }
  if (subBand_ != DetailSubBand::None) return;
  for (size_t k = 0; k < band.items.size() && k < texts.size(); ++k) {
    const PreviewItem& it = band.items[k];
    if (it.hidden) continue;
    // Labels are found by column position, not by the item's index. Hidden ones are passed over
    // and keep their own text.
    for (size_t i = 0; i < columns_.size() && i < drawing_.labels.size(); ++i) {
      const ColumnWidgets& c = columns_[i];
      if (c.position != it.column || !c.label || drawing_.labels[i].hidden) continue;
      // The tooltip names the item whatever the caption was.
      const std::string tip = c.label->ToolTipText();
      c.label->setCaption(texts[k]);
      c.label->setToolTipText(tip);
    }
  }
}

void cntdetail::ClearLabels() {
  for (ColumnWidgets& c : columns_)
    for (QWidget* w : {static_cast<QWidget*>(c.label.data()), static_cast<QWidget*>(c.heading.data()),
                       static_cast<QWidget*>(c.top.data()), static_cast<QWidget*>(c.bottom.data())})
      discardItemWidget(w);
  columns_.clear();
  // Forces the next buildColumnLabels to make new widgets even if the drawing is the same.
  // drawing_ and nItems keep their values, so a layout call in between finds no columns to place.
  drawnFor_.reset();
}

void cntdetail::ArrangeLabels() {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  switch (subBand_) {
    case DetailSubBand::CrossTab:
      if (QWidget* x = subBand("XTab")) {
        // The sub-band takes the band's width but keeps its own height, which the band then
        // adopts.
        x->setGeometry(0, 0, width(), x->height());
        resize(width(), x->height());
      }
      return;
    case DetailSubBand::FormFill:
      if (QWidget* f = subBand("FormFill")) f->setGeometry(0, 0, width(), height());
      return;
    case DetailSubBand::Label: {
      QWidget* label = subBand("Label");
      if (!label) return;
      // The label arranges itself first, because its size afterwards sets the band's height and
      // the places of the copies.
      if (auto* arranger = dynamic_cast<ui::LabelArranger*>(label)) arranger->ArrangeLabels();
      resize(width(), label->height());
      const DetailRect first{label->x(), label->y(), label->width(), label->height(), true};
      const std::vector<DetailRect> copies = labelCopies(first, labelColumns(*r));
      // Copies are named from 1: with three label columns QueryLabel makes Label1 and Label2,
      // which take copies[0] and copies[1].
      for (size_t k = 0; k < copies.size(); ++k)
        if (QWidget* copy = subBand("Label" + std::to_string(k + 1))) setRect(copy, copies[k]);
      return;
    }
    case DetailSubBand::None:
      break;
  }
  // Unset until the first column drawing, when there is nothing to lay out.
  if (!nItems) return;
  // With no columns to spread, the plain column layout is used whatever the kind.
  if (*nItems == 0) return ColumnLayout();
  switch (drawing_.kind) {
    case DetailKind::MasterDetail:
      return MasterDetailLayout();
    case DetailKind::Form:
      return FormLayout();
    case DetailKind::Columns:
      return ColumnLayout();
  }
}

void cntdetail::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  // The form's picture fills the band, which the preview's arrangement makes as high as the page.
  if (subBand_ == DetailSubBand::FormFill)
    if (QWidget* f = subBand("FormFill")) f->setGeometry(0, 0, width(), height());
}

void cntdetail::layOut(DetailKind kind) {
  if (!nItems) return;  // nothing before the first drawing
  // The kind is stored, so later ArrangeLabels calls keep this layout until a rebuild replaces
  // drawing_. The band's height is not changed here.
  drawing_.kind = kind;
  drawing_.input.width = width();
  drawing_.drawing = relayoutDetail(drawing_, width());
  place(drawing_.drawing);
}

void cntdetail::ColumnLayout() {
  layOut(DetailKind::Columns);
}
void cntdetail::MasterDetailLayout() {
  layOut(DetailKind::MasterDetail);
}
void cntdetail::FormLayout() {
  layOut(DetailKind::Form);
}

const cntdetail::ColumnWidgets* cntdetail::columnAt(int i) const {
  for (const ColumnWidgets& c : columns_)
    if (c.position == i) return &c;
  return nullptr;
}

ui::lblvxbase* cntdetail::itemLabel(int i) const {
  const ColumnWidgets* c = columnAt(i);
  return c ? c->label.data() : nullptr;
}
ui::lblvxbase* cntdetail::headingLabel(int i) const {
  const ColumnWidgets* c = columnAt(i);
  return c ? c->heading.data() : nullptr;
}
QFrame* cntdetail::topLine(int i) const {
  const ColumnWidgets* c = columnAt(i);
  return c ? c->top.data() : nullptr;
}
QFrame* cntdetail::bottomLine(int i) const {
  const ColumnWidgets* c = columnAt(i);
  return c ? c->bottom.data() : nullptr;
}

std::vector<QWidget*> cntdetail::itemWidgets() const {
  std::vector<QWidget*> out;
  for (const ColumnWidgets& c : columns_)
    for (QWidget* w : {static_cast<QWidget*>(c.label.data()), static_cast<QWidget*>(c.heading.data()),
                       static_cast<QWidget*>(c.top.data()), static_cast<QWidget*>(c.bottom.data())})
      if (w) out.push_back(w);
  return out;
}

// ---- sub-bands

QWidget* cntdetail::subBand(const std::string& name) const {
  // Direct children only, so a widget of the same name inside a sub-band is not mistaken for one.
  return findChild<QWidget*>(q(name), Qt::FindDirectChildrenOnly);
}

QWidget* cntdetail::makeSubBand(const std::string& className, const std::string& name, bool throughLayer) {
  // An existing child of that name is reused as it is, which lets repeated queries keep their
  // sub-band.
  if (QWidget* made = subBand(name)) return made;
  std::unique_ptr<QObject> made;
  try {
    // For example, cntlabdetail is made as cntlabdetail_rdf from vxui when going through the
    // layer, and cntpdfformfill under its own name from vxlivedesign.
    made = throughLayer ? ui::newobj(className + "_rdf", "vxui") : ui::newobj(className, "vxlivedesign");
  } catch (const rt::Error&) {
    // the empty band stands in below
  }
  auto* band = qobject_cast<QWidget*>(made.get());
  if (band) {
    made.release();
  } else {
    auto* standIn = new cntpreviewband;
    standIn->setFrameShape(QFrame::Box);
    standIn->resize(className == "cntlabdetail" ? kStandInLabelWidth : width(), kDetailHeight);
    band = standIn;
  }
  band->setParent(this);
  band->setObjectName(q(name));
  band->setProperty(kSubBandClass, q(className));
  band->move(0, 0);
  return band;
}

void cntdetail::requerySubBand(QWidget* band) {
  if (!band) return;
  // Setting a parent hides a widget in Qt, so a newly made sub-band must be shown explicitly.
  band->show();
  resize(width(), band->height());
  if (auto* panel = dynamic_cast<ui::cntobjcontainer*>(band)) panel->Requery(oRequest);
  // Comes after the panel's Requery, which may change its height, so that the band takes the final
  // size.
  ArrangeLabels();
  txtTitle->raise();
}

void cntdetail::hideSubBandsBut(DetailSubBand kind) {
  static const std::pair<const char*, DetailSubBand> kClasses[] = {
      {"cntxtabdetail", DetailSubBand::CrossTab},
      {"cntlabdetail", DetailSubBand::Label},
      {"cntpdfformfill", DetailSubBand::FormFill}};
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QString cls = w->property(kSubBandClass).toString();
    // Children without the property, such as the title, are not sub-bands and stay as they are.
    if (cls.isEmpty()) continue;
    for (const auto& [name, of] : kClasses)
      if (cls == name && of != kind) w->hide();
  }
}

void cntdetail::QueryCrossTab() {
  requerySubBand(makeSubBand("cntxtabdetail", "XTab", true));
}

void cntdetail::QueryLabel() {
  QWidget* label = makeSubBand("cntlabdetail", "Label", true);
  // Handed over before requerySubBand below, so the label's first drawing already has the values.
  if (auto* values = dynamic_cast<cntlabdetail*>(label)) values->samples = sampleTexts();
  // The copies of an earlier drawing go; the label format's further columns get empty ones.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != label && w->property(kSubBandClass).toString() == "cntlabdetail") delete w;
  if (std::shared_ptr<model::orequest> r = request())
    for (int k = 1; k < labelColumns(*r); ++k) {
      QWidget* copy = makeSubBand("cntlabdetail", "Label" + std::to_string(k), true);
      // Only the size is set here; ArrangeLabels, called through requerySubBand, moves the copies
      // to their columns.
      copy->resize(label->size());
      copy->show();
    }
  requerySubBand(label);
}

void cntdetail::QueryFormFill() {
  requerySubBand(makeSubBand("cntpdfformfill", "FormFill", false));
}

// ---- the menu and a new data item

void cntdetail::fillMenu(QMenu& menu) {
  cntpreviewband::fillMenu(menu);
  std::shared_ptr<model::orequest> r = request();
  if (!r || !offersNewDataItem(*r)) return;
  QAction* create = menu.addAction("Create New Data Item");
  QPointer<cntdetail> self = this;
  connect(create, &QAction::triggered, this, [self] {
    if (self) self->NewItem();
  });
}

void cntdetail::NewItem() {
  std::shared_ptr<model::orequest> r = request();
  if (!r || !passLayoutWarning(*r)) return;
  createDataItem(r, this, dynamic_cast<PanelHost*>(window()), Beside(this, CallerKind::Band));
}

// ---- drops

bool cntdetail::acceptsDrag(QObject* source) const {
  std::shared_ptr<model::orequest> r = request();
  return listOf(source) && r && detailEditable(*r);
}

bool cntdetail::refusesDropAt(QPoint at) const {
  // Second-line labels and their headings, and the rows of a form, take no drops.
  QWidget* under = childAt(at);
  for (const ColumnWidgets& c : columns_) {
    if (!c.secondLine) continue;
    for (QWidget* w : {static_cast<QWidget*>(c.label.data()), static_cast<QWidget*>(c.heading.data())})
      if (w && under && (under == w || w->isAncestorOf(under))) return true;
  }
  return false;
}

void cntdetail::dragEnterEvent(QDragEnterEvent* event) {
  // Entering and moving are judged alike: a list as source, an editable request and a point that
  // takes drops.
  dragMoveEvent(event);
}

void cntdetail::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsDrag(event->source()) && !refusesDropAt(event->position().toPoint())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void cntdetail::dropEvent(QDropEvent* event) {
  dropList(event->source(), event->position().toPoint());
  // The list keeps its rows: the redraw refills it.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

bool cntdetail::eventFilter(QObject* watched, QEvent* event) {
  // The title takes whatever is dragged over it, to copy, and passes the drop on to the band.
  if (watched == txtTitle) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        std::shared_ptr<model::orequest> r = request();
        if (r && detailEditable(*r)) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop's point is in the title's coordinates, but dropList compares it with the band's
        // width.
        dropList(drop->source(), txtTitle->mapTo(this, drop->position().toPoint()));
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
      }
      default:
        break;
    }
  }
  return cntpreviewband::eventFilter(watched, event);
}

int cntdetail::dropList(QObject* source, QPoint at) {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return 0;
  int added = 0;
  if (ui::vx80listbox* list = listOf(source); list && detailEditable(*r)) {
    // The Data Items tab's lists carry the data item's name in their third cell.
    std::vector<std::string> names;
    // Cells count from 0, so 2 is the third.
    for (int row : list->selectedRows()) names.push_back(list->cell(row, 2));
    bool ownSecondLine = false;
    // Outside a set, the local flag, starting at false, stands in for the set's AutoSecondLine.
    vxrepset* set = formSet();
    // In a band 600 wide, x = 299 puts the new columns at the front and x = 300 does not.
    added = dropDataItems(*r, set ? set->AutoSecondLine : ownSecondLine, names, at.x() < width() / 2);
  }
  // Runs even if nothing was added, for instance when the source was no list.
  redrawAll();
  return added;
}

void cntdetail::redrawAll() {
  // The widest redraw within reach is used, and just one: the whole set, else the preview holding
  // the band, else the band alone.
  if (vxrepset* set = formSet()) return set->Requery(0);
  if (auto* preview = qobject_cast<cntpreview*>(parentWidget())) return preview->Requery(nullptr);
  Requery(oRequest);
}

namespace {

// Being a static object, this registers the class at program start. The factory's band has no
// parent, so whoever asks for it must give it one or own it.
const ui::QtClassRegistrar registrar{"cntdetail", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntdetail; }};

}  // namespace

}  // namespace workbench
