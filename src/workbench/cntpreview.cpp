/*
 * Draws a request as a page of bands and keeps that picture in step with the request, the sample
 * rows and the widget's size. cntpreview::Requery turns the request into a PreviewLayout, reuses
 * or remakes the band widgets, stores the layout in model_, then calls redraw for the labels and
 * Arrange for the positions. A timer follows each Requery with one refresh, which may read new
 * sample rows and draw again. Bands are found by name in bands_, whose group entries come and go
 * with the request's sorts. A band in turn opens its Workbench tab on a double click or Enter and
 * offers a menu.
 */
#include "workbench/cntpreview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

#include <algorithm>

#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/newobj.h"
#include "workbench/designlogic.h"
#include "workbench/editorviews.h"
#include "workbench/frmvxreport.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

// One number holds the colour, a byte for each part: 192 three times gives 12632256. As the three
// parts are equal, their order does not matter here.
constexpr int kLightGrey = 192 + 256 * 192 + 65536 * 192;

// Tells the bands that Requery and ClearGroups may delete from the fixed ones, which they leave
// alone.
bool isGroupBand(const std::string& name) {
  return name.starts_with("cntGroupHeader") || name.starts_with("cntGroupFooter");
}

// The form set of the design window that holds `w`, when it is one.
vxrepset* formSetOf(QWidget* w) {
  auto* design = dynamic_cast<frmvxreport*>(w ? w->window() : nullptr);
  return design ? design->logic().formSet() : nullptr;
}

// Switches a tab frame to a tab (from 1): the Workbench's frame, or a tab widget by its index.
void switchTab(QObject* tabs, int page, bool onlyWhenVisible) {
  if (!tabs) return;
  if (auto* frame = dynamic_cast<TabFrame*>(tabs)) {
    if ((!onlyWhenVisible || frame->frameShown()) && frame->ActivePage() != page) frame->setActivePage(page);
    return;
  }
  auto* widget = qobject_cast<QWidget*>(tabs);
  if (onlyWhenVisible && widget && !widget->isVisible()) return;
  if (auto* tw = qobject_cast<QTabWidget*>(tabs)) {
    // Pages count from 1 and QTabWidget from 0, so page 3 is index 2. The test skips a tab that is
    // current already.
    if (tw->currentIndex() != page - 1) tw->setCurrentIndex(page - 1);
    return;
  }
  // Any other object is driven through its "ActivePage" property. One that has no such property
  // reads as 0, so a page from 1 up is then set.
  if (tabs->property("ActivePage").toInt() != page) tabs->setProperty("ActivePage", page);
}

QWidget* floatingWorkbench(QWidget* design) {
  return design ? qobject_cast<QWidget*>(design->property("oWorkbench").value<QObject*>()) : nullptr;
}

}  // namespace

// The form set's answer wins when there is one. Otherwise a visible floating Workbench counts,
// then a docked "Tabs" frame more than 40 pixels high; at 40 or less the frame counts as folded.
bool workbenchShown(QWidget* w) {
  if (vxrepset* set = formSetOf(w)) return set->workbenchShown();
  QWidget* design = w ? w->window() : nullptr;
  if (!design) return false;
  if (QWidget* floating = floatingWorkbench(design); floating && floating->isVisible()) return true;
  auto* docked = design->findChild<QWidget*>("Tabs");
  return docked && docked->isVisible() && docked->height() > 40;
}

// ---- cntpreviewband

cntpreviewband::cntpreviewband(QWidget* parent) : ui::cntrepband(parent) {
  // Without a focus policy the band would get no key presses, and Enter and the Menu key would do
  // nothing.
  setFocusPolicy(Qt::StrongFocus);
  txtTitle->installEventFilter(this);
}

void cntpreviewband::Requery(rt::ObjectRef request) { ui::cntrepband::Requery(std::move(request)); }

// Keeps what was drawn as well as drawing it: cntpreview::redraw compares content() and texts()
// with the new state to decide whether the band needs drawing again.
void cntpreviewband::showItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  band_ = band;
  texts_ = texts;
  drawItems(band, texts);
}

// Drops the old item widgets and builds new ones, one for each item, in the order of band.items.
// Nothing is reused, so pointers taken from itemWidgets earlier are no longer valid after this
// call.
void cntpreviewband::drawItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  for (auto& w : items_) delete w.data();
  items_.clear();
  for (size_t i = 0; i < band.items.size(); ++i) {
    const PreviewItem& it = band.items[i];
    // texts runs parallel to the items. With 3 texts for 5 items, the last two show their own
    // text.
    const std::string& shown = i < texts.size() ? texts[i] : it.text;
    QWidget* made = nullptr;
    if (it.kind == PreviewItem::Kind::Line) {
      auto* line = new QFrame(this);
      line->setFrameShape(QFrame::HLine);
      made = line;
    } else {
      auto* label = new ui::lblvxbase(this);
      label->setCaption(shown);
      label->setFontName(it.fontName);
      label->setFontSize(rt::Value::number(it.fontSize));
      label->setFontBold(it.fontStyle.find('B') != std::string::npos);
      // Hidden and light items are set apart by italics and grey, whatever style and colour they
      // carry themselves.
      label->setFontItalic(it.hidden || it.light || it.fontStyle.find('I') != std::string::npos);
      label->setFontUnderline(it.fontStyle.find('U') != std::string::npos);
      label->setFontStrikeThru(it.fontStyle.find('-') != std::string::npos);
      label->setAlignment(it.align);
      label->setBackStyle(0);
      label->setForeColor(it.hidden || it.light ? kLightGrey : it.color);
      label->setToolTipText(it.linked ? "Linked request" : "");
      made = label;
    }
    // A width or height of 0 or less becomes 1, so the item still has a visible area.
    made->setGeometry(it.x, it.y, std::max(it.w, 1), std::max(it.h, 1));
    made->show();
    items_.emplace_back(made);
  }
  // New children are stacked above older ones, so without this the items would cover the title.
  txtTitle->raise();
}

std::vector<QWidget*> cntpreviewband::itemWidgets() const {
  std::vector<QWidget*> out;
  for (const auto& w : items_)
    if (w) out.push_back(w.data());
  return out;
}

void cntpreviewband::fillMenu(QMenu& menu) { addWorkbenchEntry(menu, this); }

vxrepset* cntpreviewband::formSet() const { return formSetOf(const_cast<cntpreviewband*>(this)); }

void cntpreviewband::ShowWB() {
  // In the design window the form set knows whether the Workbench is docked; elsewhere only a floating
  // one can be folded.
  if (vxrepset* set = formSetOf(this)) return set->ShowWorkbench();
  if (QWidget* floating = floatingWorkbench(window())) floating->setVisible(!floating->isVisible());
}

// Static in use: the band comes in as a plain QWidget, and the entry acts only if it is a
// cntpreviewband when chosen. The entry's wording is settled when the menu is filled, so a menu
// has to be filled afresh each time it is shown.
void cntpreviewband::addWorkbenchEntry(QMenu& menu, QWidget* band) {
  QAction* a = menu.addAction(workbenchShown(band) ? "Hide Workbench" : "Show Workbench");
  QPointer<QWidget> target = band;
  QObject::connect(a, &QAction::triggered, band, [target] {
    if (auto* b = qobject_cast<cntpreviewband*>(target.data())) b->ShowWB();
  });
  menu.addSeparator();
}

// Brings up the band's tab in the docked and the floating Workbench. An nPage of 0 or less means
// the band has no tab. Inside a design window the form set supplies both frames; elsewhere they
// are looked up by the object name "Tabs".
void cntpreviewband::openTab() {
  if (nPage <= 0) return;
  if (vxrepset* set = formSetOf(this)) {
    if (DesignView* docked = set->Form1()) switchTab(dynamic_cast<QObject*>(&docked->Tabs()), nPage, true);
    if (FloatingView* floating = set->Form2()) switchTab(dynamic_cast<QObject*>(&floating->Tabs()), nPage, false);
    return;
  }
  QWidget* design = window();
  if (!design) return;
  // The docked frame only while it shows; the floating Workbench's frame always.
  switchTab(design->findChild<QWidget*>("Tabs"), nPage, true);
  if (QWidget* floating = floatingWorkbench(design)) switchTab(floating->findChild<QWidget*>("Tabs"), nPage, false);
}

void cntpreviewband::mouseDoubleClickEvent(QMouseEvent* event) {
  openTab();
  event->accept();
}

void cntpreviewband::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    openTab();
    return;
  }
  if (event->key() == Qt::Key_Menu) {
    // A key press has no mouse position, so the menu is asked for at the middle of the band.
    emit menuRequested(mapToGlobal(QPoint(width() / 2, height() / 2)));
    return;
  }
  ui::cntrepband::keyPressEvent(event);
}

void cntpreviewband::contextMenuEvent(QContextMenuEvent* event) {
  emit menuRequested(event->globalPos());
  event->accept();
}

bool cntpreviewband::eventFilter(QObject* watched, QEvent* event) {
  // The title passes its double clicks on to its band (its enter and leave reach the band anyway).
  if (watched == txtTitle && event->type() == QEvent::MouseButtonDblClick) {
    openTab();
    // True ends the event here; passed on, it could reach the band's own double click handler and
    // open the tab a second time.
    return true;
  }
  return ui::cntrepband::eventFilter(watched, event);
}

// ---- cntpreview

cntpreview::cntpreview(QWidget* parent, PreviewSample::Engine engine)
    : QFrame(parent), tmrRefresh(new ui::vxtimer(this)), sample_(std::move(engine)) {
  setObjectName("Preview");
  // The page the report is drawn on.
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);
  tmrRefresh->setObjectName("tmrRefresh");
  // Half a second passes between a Requery and its refresh.
  tmrRefresh->setInterval(500);
  tmrRefresh->setEnabled(false);
  connect(tmrRefresh, &ui::vxtimer::timer, this, [this] {
    tmrRefresh->setEnabled(false);  // once per Requery
    refreshTick();
  });
  // The bands must exist before the next call, which hands them the caption setting.
  AddItems();
  setShowCaptions(false);
}

cntpreview::~cntpreview() {
  try {
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    closeSample();
  } catch (...) {
    // the run time has gone already
  }
}

// Makes a band by class name, falling back to a plain one, and files it in bands_ under its own
// name. The preview becomes its parent and so owns it; whoever deletes a band must also erase its
// entry, or band() would return a dead pointer.
cntpreviewband* cntpreview::makeBand(const char* className, const std::string& name, shell::ObjectArgs args) {
  const BandKind* kind = bandKind(className);
  cntpreviewband* b = nullptr;
  try {
    b = ui::newobjAs<cntpreviewband>(std::string(className) + "_rdf", "vxui", args).release();
  } catch (const rt::Error&) {
    // no band class of that name yet: the plain band stands in
  }
  if (!b) b = new cntpreviewband;
  b->setParent(this);
  b->setObjectName(QString::fromStdString(name));
  if (kind) {
    // A page number that the band class set itself is kept; the kind's number fills in for 0.
    if (b->nPage == 0) b->nPage = kind->nPage;
    b->txtTitle->setText(kind->title);
  }
  b->setShowCaptions(showCaptions_);
  connect(b, &cntpreviewband::menuRequested, b, [b](QPoint at) {
    auto* menu = new QMenu(b);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    b->fillMenu(*menu);
    menu->popup(at);
  });
  b->show();
  bands_[name] = b;
  return b;
}

// Makes the fixed bands that are not there yet, so a repeated call adds nothing.
void cntpreview::AddItems() {
  for (const char* name : kFixedBands)
    if (!band(name)) makeBand(bandKind(name)->className, name);
}

cntpreviewband* cntpreview::band(const std::string& name) const {
  auto it = bands_.find(name);
  return it == bands_.end() ? nullptr : it->second;
}

// The reading order from top to bottom, without hidden or absent bands. Footers close in reverse:
// with two sorts it gives headers 1 and 2, Detail, then footers 2 and 1.
std::vector<cntpreviewband*> cntpreview::bandsInOrder() const {
  std::vector<cntpreviewband*> out;
  auto add = [&](const std::string& name) {
    if (cntpreviewband* b = band(name); b && !b->isHidden()) out.push_back(b);
  };
  for (const char* n : {"Title", "Filters", "Sorts", "PageHeader"}) add(n);
  for (int n = 1; n <= model_.sortCount; ++n) add("cntGroupHeader" + std::to_string(n));
  add("Detail");
  for (int n = model_.sortCount; n >= 1; --n) add("cntGroupFooter" + std::to_string(n));
  add("Summary"), add("PageFooter");
  return out;
}

// The setting is stored too, because makeBand gives it to group bands made later.
void cntpreview::setShowCaptions(bool on) {
  showCaptions_ = on;
  for (auto& [name, b] : bands_) b->setShowCaptions(on);
}

// Refreshes the title alone. The layout is worked out for the whole request, but only the title's
// entry in model_ is replaced; the other bands keep the layout they were drawn from. That
// replacement must come before drawPreview, which reads model_.
void cntpreview::RequeryTitle() {
  if (!oRequest) return;
  const PreviewLayout next = modelOf(*oRequest);
  const PreviewBand* title = next.band("Title");
  cntpreviewband* band = this->band("Title");
  if (!title || !band) return;
  for (PreviewBand& b : model_.bands)
    if (b.name == "Title") b = *title;
  band->Requery(oRequest);
  const rpt::Document doc = drawPreview(model_, sample_.rows());
  band->showItems(*title, shownTexts(*title, doc));
  // New comments or a custom layout change the title's height: the bands below move with it.
  Arrange();
}

// At a preview width of 800, a form is laid out for 800 and other output for 790. The detail
// band's lShrink goes into the layout too, so a change to it shows in the next layout made.
PreviewLayout cntpreview::modelOf(const model::orequest& request) const {
  // The detail band's width as the arrangement gives it: the whole preview for a form, else 5 less on
  // either side.
  const bool form = model::beginsWith(request.text("OutputType"), "Form");
  const cntpreviewband* detail = band("Detail");
  return PreviewLayout::fromRequest(request, form ? width() : width() - 10, detail && detail->lShrink);
}

// The preview width that the columns need, or 0 when there are no items but lines. An item at x
// 900 with width 120 ends at 1020, and the two margins of 5 make it 1030. Lines are left out
// because they follow the width and would hold the preview wide.
int cntpreview::columnsWidth() const {
  // The bands stand 5 pixels in from either side; their rules follow the band's width.
  int right = 0;
  for (const PreviewBand& b : model_.bands)
    for (const PreviewItem& it : b.items)
      if (it.kind != PreviewItem::Kind::Line) right = std::max(right, it.x + std::max(it.w, 1));
  return right > 0 ? right + 10 : 0;
}

// Sets the flag only; nothing is laid out or drawn here. Footers made later take it from the
// Detail band in Requery.
void cntpreview::setShrink(bool on) {
  for (auto& [name, b] : bands_) b->lShrink = on;
}

// Tabs 1 to 4 match the names by index, the empty one filling place 0. Any other number just
// clears the highlight.
void cntpreview::HighlightTab(int tab) {
  static const char* const kBandOfTab[] = {"", "Title", "Detail", "Filters", "Sorts"};
  ClearHighlight();
  if (tab >= 1 && tab <= 4)
    if (cntpreviewband* b = band(kBandOfTab[tab])) b->Highlight();
}

void cntpreview::ClearHighlight() {
  for (auto& [name, b] : bands_) b->Unhighlight();
}

// Deletes the group widgets and leaves model_ as it is, so until the next Requery the layout may
// name bands that are gone. redraw and Arrange allow for that by skipping a name without a widget.
void cntpreview::ClearGroups() {
  for (auto it = bands_.begin(); it != bands_.end();) {
    if (isGroupBand(it->first)) {
      delete it->second;
      it = bands_.erase(it);
    } else {
      ++it;
    }
  }
}

// A null request means the current one is to be drawn again; with none held yet, nothing happens.
// The order matters: the layout is made first, stale group bands go, missing ones are made, and
// model_ is replaced before redraw and Arrange, which both read it.
void cntpreview::Requery(std::shared_ptr<model::orequest> request) {
  // Compared before oRequest is replaced; afterwards the two would be the same and no request
  // would count as newly opened.
  const bool opened = request && request != oRequest;
  if (request) oRequest = std::move(request);
  if (!oRequest) return;
  // A request drawn for the first time reads its sample at once: the data items' stored samples are often
  // empty, and the preview would show rows of empty values until the refresh timer fired. That read is
  // the refresh's, which then only shows the labels (unless a change follows before it).
  readAtDraw_ = opened && !sample_.rows() && sample_.update(*oRequest);
  // Holds back painting while bands are deleted and made, so a half-built page is not seen. It is
  // switched on again below.
  setUpdatesEnabled(false);
  PreviewLayout next = modelOf(*oRequest);
  // Group bands whose sort line, row and position are unchanged stay; the others go.
  for (auto it = bands_.begin(); it != bands_.end();) {
    const PreviewBand* wanted = isGroupBand(it->first) ? next.band(it->first) : nullptr;
    const bool keep = !isGroupBand(it->first) || (wanted && wanted->sortLine == it->second->sortLine &&
                                                  wanted->row == it->second->row &&
                                                  wanted->position == it->second->position);
    if (keep) {
      ++it;
    } else {
      delete it->second;
      // erase returns the next entry; stepping on from the erased one would be invalid.
      it = bands_.erase(it);
    }
  }
  const rt::ObjectRef ref = oRequest;
  // The fixed bands are used without a null test. This rests on the constructor having made them
  // and on the loop above sparing names that are not group bands.
  for (const char* name : {"Title", "Filters", "Sorts", "PageHeader", "Detail"}) band(name)->Requery(ref);
  for (const PreviewBand& b : next.bands) {
    // A group band that was kept is not requeried; redraw still renews its items if they changed.
    if (!isGroupBand(b.name) || band(b.name)) continue;
    // Made with the sort line, the request, the row and the position.
    rt::Value line;
    if (auto sorts = oRequest->sorts())
      if (auto l = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(static_cast<size_t>(b.sortLine)))) line = rt::Value::object(l);
    cntpreviewband* made = makeBand(b.className.c_str(), b.name,
                                    {line, rt::Value::object(ref), rt::Value::number(b.row), rt::Value::number(b.position)});
    // Recorded on the widget because the next Requery compares these three values to decide
    // whether the band may stay.
    made->sortLine = b.sortLine, made->row = b.row, made->position = b.position;
    made->Requery(ref);
    // A footer made after setShrink has missed the flag, so it is copied from Detail and the
    // labels are arranged once more.
    if (b.className == "cntgroupfooter" && band("Detail")->lShrink) {
      made->lShrink = true;
      if (auto* arranger = dynamic_cast<ui::LabelArranger*>(made)) arranger->ArrangeLabels();
    }
  }
  for (const char* name : {"PageFooter", "Summary"}) band(name)->Requery(ref);
  model_ = std::move(next);
  redraw(false);
  Arrange();
  // Focus in preview order.
  const auto ordered = bandsInOrder();
  for (size_t i = 1; i < ordered.size(); ++i) QWidget::setTabOrder(ordered[i - 1], ordered[i]);
  setUpdatesEnabled(true);
  // The timer's handler switches it off after one tick, so each Requery has to switch it on again.
  tmrRefresh->setEnabled(true);
  tmrRefresh->reset();
}

// Rebuilds the widgets of those bands whose layout or texts differ from what they show, or of each
// band present when forced. Texts are compared as well because new sample rows can change them
// while the layout stays the same.
void cntpreview::redraw(bool force) {
  const rpt::Document doc = drawPreview(model_, sample_.rows());
  for (const PreviewBand& b : model_.bands) {
    cntpreviewband* w = band(b.name);
    if (!w) continue;
    std::vector<std::string> texts = shownTexts(b, doc);
    if (force || !(w->content() == b) || w->texts() != texts) w->showItems(b, texts);
  }
}

// Collects the band heights, lets arrangeBands work out the places and applies them. Before the
// first Requery model_ has no bands and nothing is moved.
void cntpreview::Arrange() {
  // The resize at the end can bring resizeEvent, and with it Arrange, back in; the flag stops that
  // second run.
  if (arranging_ || model_.bands.empty()) return;
  arranging_ = true;
  ArrangeInput in;
  in.width = width();
  in.height = height();
  in.windowHeight = window() ? window()->height() : height();
  in.requestLoaded = oRequest != nullptr;
  in.outputType = model_.outputType;
  // Heights from the layout serve the group bands, and stand in for a fixed band that has no
  // widget.
  auto h = [&](const char* name) {
    const PreviewBand* b = model_.band(name);
    return b ? b->height : 0;
  };
  // The fixed bands measure themselves.
  auto measured = [&](const char* name) {
    const cntpreviewband* b = band(name);
    return b ? b->height() : h(name);
  };
  in.title = measured("Title"), in.filters = measured("Filters"), in.sorts = measured("Sorts");
  in.pageHeader = measured("PageHeader"), in.detail = measured("Detail");
  in.summary = measured("Summary"), in.pageFooter = measured("PageFooter");
  for (int n = 1; n <= model_.sortCount; ++n) {
    in.groupHeaders.push_back(h(("cntGroupHeader" + std::to_string(n)).c_str()));
    in.groupFooters.push_back(h(("cntGroupFooter" + std::to_string(n)).c_str()));
  }
  const Arrangement a = arrangeBands(in);
  auto place = [&](const std::string& name, const BandPlace& p) {
    cntpreviewband* b = band(name);
    // A band that was given no place keeps its geometry and visibility.
    if (!b || !p.placed) return;
    b->setGeometry(p.left, p.top, p.width, p.height);
    b->setVisible(p.visible);
  };
  place("Title", a.title), place("Filters", a.filters), place("Sorts", a.sorts);
  place("PageHeader", a.pageHeader), place("Detail", a.detail), place("Summary", a.summary);
  place("PageFooter", a.pageFooter);
  // Places count from 0 and band names from 1, so entry 0 belongs to cntGroupHeader1 and
  // cntGroupFooter1.
  for (size_t i = 0; i < a.groupHeaders.size(); ++i) {
    place("cntGroupHeader" + std::to_string(i + 1), a.groupHeaders[i]);
    place("cntGroupFooter" + std::to_string(i + 1), a.groupFooters[i]);
  }
  if (cntpreviewband* d = band("Detail")) d->raise();
  // Columns that run past the page width widen the preview, so that the scroll area reaches them.
  const int wide = std::max(width(), columnsWidth());
  // With a width of 700 and columns that need 1030, the preview becomes 1030 wide. As the larger
  // value is taken, this step widens the preview but does not narrow it.
  if (a.height != height() || wide != width()) resize(wide, a.height);
  arranging_ = false;
}

void cntpreview::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Arrange();
}

// The delayed half of Requery. If the sample was read at the draw, the first tick uses up that
// mark and reads nothing; otherwise the bands are redrawn when update reports a change. Labels are
// shown in either case, after any redraw, since redraw may replace the item widgets.
void cntpreview::refreshTick() {
  if (readAtDraw_) readAtDraw_ = false;
  else if (oRequest && sample_.update(*oRequest)) redraw(false);
  for (auto& [name, b] : bands_)
    if (auto* shower = dynamic_cast<LabelShower*>(b)) shower->ShowLabels();
}

void cntpreview::closeSample() { sample_.close(); }

namespace {

// A static object, so the class is registered before it is first asked for by name. The preview is
// made without a parent, which leaves its ownership to the caller.
const ui::QtClassRegistrar registrar{"cntpreview", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntpreview; }};

}  // namespace

}  // namespace workbench
