/*
 * Draws the column headings and the rule from a PageHeaderDrawing worked out elsewhere. Requery
 * gets a new drawing and either keeps the present labels and moves them, or clears them and makes
 * a new pair for each heading. headings_ holds the widgets and drawing_.headings their data, in
 * the same order, and place() pairs them by index. ArrangeLabels recomputes the rectangles for the
 * current width before placing.
 */
#include "workbench/cntpageheader.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

#include "model/orequest.h"
#include "runtime/runtime.h"
#include "ui/newobj.h"
#include "workbench/lblitem.h"

namespace workbench {

namespace {

// Width and height are held to at least 1, and a label already destroyed, whose guarded pointer is
// null, is skipped.
void setRect(QWidget* w, const DetailRect& r) {
  if (!w) return;
  w->setGeometry(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
  w->setVisible(r.visible);
}

bool has(const std::string& letters, char c) {
  return letters.find(c) != std::string::npos;
}

}  // namespace

cntpageheader::cntpageheader(QWidget* parent) : cntpreviewband(parent), Line1(new QFrame(this)) {
  nPage = 2;
  txtTitle->setText("Page Header");
  Line1->setObjectName("Line1");
  Line1->setAutoFillBackground(true);
  QPalette ink = Line1->palette();
  ink.setColor(QPalette::Window, Qt::black);
  Line1->setPalette(ink);
  // A double click on the rule is the band's.
  Line1->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Gives the rule its first position and the band its bare height before any request arrives.
  ClearLabels();
}

void cntpageheader::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r) return;
  PageHeaderDrawing next =
      drawPageHeader(*r, width(), lShrink, rt::current().host(), txtTitle->sizeHint().height());
  // A drawing that shows the same keeps its headings.
  if (!headings_.empty() && next.headings == drawing_.headings && next.font.face == drawing_.font.face &&
      next.font.size == drawing_.font.size && next.font.style == drawing_.font.style) {
    drawing_ = std::move(next);
    resize(width(), drawing_.height);
    place();
    return;
  }
  // Must come before drawing_ is replaced: ClearLabels empties drawing_.headings and would wipe
  // the new ones.
  ClearLabels();
  drawing_ = std::move(next);
  const rt::ObjectRef app = r->oKelvane();
  auto make = [&](const PageHeading& h, const char* prefix, const char* field, const std::string& text,
                  bool underline) {
    auto* l = new lblitemheader(this);
    const std::string n = std::to_string(h.position);
    l->setObjectName(QString::fromStdString(prefix + n));
    l->nItem = h.position;
    l->SourceField = field;
    // The path to the detail label of the same column: position 3 gives labels "lbla3" and
    // "lblb3", both pointing to ".Parent.Parent.Detail.lbl3".
    l->cObj = ".Parent.Parent.Detail.lbl" + n;
    l->oRequest = oRequest;
    l->oVX = app;
    l->setBackStyle(0);
    l->setFontName(drawing_.font.face);
    l->setFontSize(rt::Value::number(drawing_.font.size));
    // An empty style means bold here. A style of "I" alone gives italic without bold, and "BI"
    // gives both.
    l->setFontBold(drawing_.font.style.empty() || has(drawing_.font.style, 'B'));
    l->setFontItalic(has(drawing_.font.style, 'I'));
    l->setFontUnderline(underline);
    l->setAlignment(h.align);
    l->setCaption(text);
    return l;
  };
  QWidget* before = nullptr;
  for (const PageHeading& h : drawing_.headings) {
    Headings made;
    made.position = h.position;
    made.b = make(h, "lblb", "Header2", h.header2, true);
    made.a = make(h, "lbla", "Header1", h.header1, drawing_.underline1);
    // The focus goes through the headings in column order, Header1 before Header2.
    if (before) QWidget::setTabOrder(before, made.a);
    QWidget::setTabOrder(made.a, made.b);
    before = made.b;
    headings_.push_back(made);
  }
  nItems = drawing_.nItems;
  resize(width(), drawing_.height);
  ArrangeLabels();
  txtTitle->raise();
}

void cntpageheader::ArrangeLabels() {
  if (!oRequest) return;
  arrangeHeadings(drawing_, width());
  place();
}

void cntpageheader::place() {
  // Stops at the shorter of the two lists, so a label without a rectangle stays where it is.
  for (size_t k = 0; k < headings_.size() && k < drawing_.headings.size(); ++k) {
    setRect(headings_[k].a, drawing_.headings[k].a);
    setRect(headings_[k].b, drawing_.headings[k].b);
  }
  Line1->setGeometry(drawing_.rule.x, drawing_.rule.y, std::max(drawing_.rule.w, 1), kRuleHeight);
  Line1->setVisible(drawing_.ruleVisible);
}

// Leaves widgets, drawing and count empty together, so that place() finds no pairs. The rule keeps
// its visibility flag and runs from 5 to 5 short of the right edge: in a band 600 wide it is 590
// long.
void cntpageheader::ClearLabels() {
  for (Headings& h : headings_)
    for (QWidget* w : {static_cast<QWidget*>(h.a.data()), static_cast<QWidget*>(h.b.data())})
      discardItemWidget(w);
  headings_.clear();
  drawing_.headings.clear();
  drawing_.nItems = nItems = 0;
  drawing_.rule = {5, kRuleTop, width() - 10, kRuleHeight, drawing_.ruleVisible};
  Line1->setGeometry(5, kRuleTop, std::max(width() - 10, 1), kRuleHeight);
  resize(width(), kPageHeaderHeight);
}

void cntpageheader::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  // Only the rule is fitted here; the headings wait for ArrangeLabels. The width is stored in the
  // drawing as well, so that a later place() does not bring the old one back.
  drawing_.rule.w = width() - 10;
  Line1->setGeometry(5, Line1->y(), std::max(width() - 10, 1), kRuleHeight);
}

void cntpageheader::drawItems(const PreviewBand&, const std::vector<std::string>&) {
  // The headings are the band's own widgets; the sample changes none of their texts.
}

std::vector<QWidget*> cntpageheader::itemWidgets() const {
  std::vector<QWidget*> out;
  for (const Headings& h : headings_)
    for (QWidget* w : {static_cast<QWidget*>(h.a.data()), static_cast<QWidget*>(h.b.data())})
      if (w) out.push_back(w);
  return out;
}

lblitemheader* cntpageheader::headingA(int i) const {
  // Searches by column position, not by index in the list. The result is nullptr for an unknown
  // position, and also when the label has been destroyed.
  for (const Headings& h : headings_)
    if (h.position == i) return h.a;
  return nullptr;
}

lblitemheader* cntpageheader::headingB(int i) const {
  for (const Headings& h : headings_)
    if (h.position == i) return h.b;
  return nullptr;
}

namespace {

const ui::QtClassRegistrar registrar{"cntpageheader", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntpageheader; }};

}  // namespace

}  // namespace workbench
