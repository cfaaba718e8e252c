/*
 * Makes five bands of the report preview: filter, sort orders, grand totals, report title and page
 * footer. The constructors make the fixed widgets; each Requery then stores the request through
 * the base class, has a draw function work out texts, fonts and rectangles into drawing_, and
 * fills and places the widgets from it. Resizing and placing reuse drawing_, so it must be filled
 * before the widgets show anything of the request. The grand totals band also makes its total and
 * calculation widgets anew in every Requery, and drawItems later writes the sample's values into
 * them. Menu choices that change the request end in rebuild.
 */
#include "workbench/cntreportbands.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>

#include <algorithm>

#include "model/orequest.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "shell/startflags.h"
#include "ui/newobj.h"
#include "workbench/editorviews.h"
#include "workbench/lblitem.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"

namespace workbench {

using namespace bandparts;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Answers null both for an empty reference and for an object that is not a request, so callers
// test the result before they use it.
std::shared_ptr<model::orequest> requestOf(const rt::ObjectRef& ref) {
  return std::dynamic_pointer_cast<model::orequest>(ref);
}

// A part whose clicks are its band's.
template <class W>
W* passive(W* w, const char* name) {
  // Qt applies this attribute to the children too, so a click anywhere on the part, even on a text
  // box's viewport, reaches the band behind it. Without it the band would miss double clicks and
  // menu clicks that land on its texts.
  w->setObjectName(name);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

// A read-only text box without scroll bars that shows a text as the report prints it.
QPlainTextEdit* textBox(QWidget* parent, const char* name) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setContextMenuPolicy(Qt::NoContextMenu);
  // With no document margin the text starts right at the edge of the rectangle worked out for the
  // box.
  box->document()->setDocumentMargin(0);
  box->viewport()->setAutoFillBackground(false);
  box->setStyleSheet("QPlainTextEdit { background: transparent; }");
  return box;
}

void setBoxFont(QPlainTextEdit* box, const LetteredFont& f, int color) {
  QFont font(q(f.font.face));
  // Qt refuses point sizes of zero or less, so a font without a usable size is shown at 8 points.
  font.setPointSizeF(f.font.size > 0 ? f.font.size : 8);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  box->setFont(font);
  QPalette p = box->palette();
  // The colour number holds red in the lowest byte, then green, then blue: 255 gives pure red and
  // 16711680 (255 * 65536) pure blue. setColor without a group sets the active, inactive and
  // disabled colours alike, so a disabled box keeps the same text colour.
  p.setColor(QPalette::Text, QColor(color % 256, color / 256 % 256, color / 65536 % 256));
  box->setPalette(p);
}

void alignBox(QPlainTextEdit* box, int align) {
  QTextOption option = box->document()->defaultTextOption();
  // 1 is right and 2 is centred; every other value, 0 included, is left. The option belongs to the
  // document, so it holds for text set before or after this call.
  option.setAlignment(align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  box->document()->setDefaultTextOption(option);
}

// Runs a menu table at the mouse and answers the entry chosen (Separator: none).
GroupEntry runMenu(QWidget* near, const std::vector<GroupMenuEntry>& entries) {
  // Separator can stand for "nothing chosen" because a separator is not an entry a user can pick;
  // callers must test for it before they act on the answer.
  bool chosen = false;
  const GroupEntry e = chooseGroupEntry(near, entries, &chosen);
  return chosen ? e : GroupEntry::Separator;
}

// Adds a menu table's entries to a band's menu, each calling `run` with its entry.
void addEntries(QMenu& menu, QObject* owner, const std::vector<GroupMenuEntry>& entries,
                const std::function<void(GroupEntry)>& run) {
  for (const GroupMenuEntry& e : entries) {
    if (e.entry == GroupEntry::Separator) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(q(e.text));
    a->setEnabled(e.enabled);
    // The lambda takes copies of the entry and of run, since it is called after this loop and the
    // caller's arguments are gone. With owner as the context object, Qt drops the connection when
    // the band is destroyed.
    const GroupEntry entry = e.entry;
    QObject::connect(a, &QAction::triggered, owner, [run, entry] { run(entry); });
  }
}

}  // namespace

// ---- the filter band ----

cntrepfilter::cntrepfilter(QWidget* parent)
    : cntpreviewband(parent), lblFiltLabel(passive(new ui::lblvxbase(this), "lblFiltLabel")),
      lblFilt(textBox(this, "lblFilt")) {
  nPage = 3;
  txtTitle->setText("Filter");
  txtTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  lblFiltLabel->setBackStyle(0);
  lblFiltLabel->setCaption("Filter");
  // No caret from the mouse; the keyboard reaches it to open its tab or its menu.
  lblFilt->setFocusPolicy(Qt::TabFocus);
  lblFilt->setTextInteractionFlags(Qt::NoTextInteraction);
  // Keys arrive at the text box itself but mouse events at its viewport, so the filter has to
  // watch both.
  lblFilt->installEventFilter(this);
  lblFilt->viewport()->installEventFilter(this);
}

void cntrepfilter::Requery(rt::ObjectRef ref) {
  // The base call comes first because it stores the request that the next line reads back. Without
  // a request the band keeps its last drawing.
  cntpreviewband::Requery(ref);
  auto r = requestOf(oRequest);
  if (!r) return;
  drawing_ = drawFilterBand(*r, width(), txtTitle->sizeHint().height(), rt::current().host());
  lblFilt->setPlainText(q(drawing_.text));
  UpdFont();
  resize(width(), drawing_.height);
  // Needed even after resize: when the size is unchanged Qt sends no resize event, and the new
  // rectangles would not be applied.
  place();
}

void cntrepfilter::UpdFont() {
  // Colour 0 is black, the normal text colour; the label and the box switch to grey together.
  const int color = drawing_.grey ? kGreyColor : 0;
  styleLabel(lblFiltLabel, drawing_.font.font, drawing_.font.bold, drawing_.font.italic, drawing_.font.underline,
             drawing_.grey);
  setBoxFont(lblFilt, drawing_.font, color);
}

void cntrepfilter::place() {
  setRect(lblFiltLabel, drawing_.label);
  setRect(lblFilt, drawing_.box);
  // The title is raised last so that it stays above the item widgets wherever they overlap.
  txtTitle->raise();
}

void cntrepfilter::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  txtTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  // Only the box's width follows the band, with the same margin on both sides: at x = 10 a band
  // 300 wide gives a box of 280. The lower limit of 2 keeps the width positive in a very narrow
  // band.
  drawing_.box.w = std::max(width() - 2 * drawing_.box.x, 2);
  place();
}

bool cntrepfilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lblFilt && watched != lblFilt->viewport()) return cntpreviewband::eventFilter(watched, event);
  switch (event->type()) {
    // Enter and Leave only switch the frame that marks the box under the mouse; they answer false
    // so that the box still handles them. The cases that open the tab or the menu answer true and
    // end the event here.
    case QEvent::Enter: lblFilt->setFrameShape(QFrame::Box); return false;
    case QEvent::Leave: lblFilt->setFrameShape(QFrame::NoFrame); return false;
    case QEvent::MouseButtonDblClick: openTab(); return true;
    case QEvent::ContextMenu: filterMenu(); return true;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return openTab(), true;
      if (key == Qt::Key_Menu) return filterMenu(), true;
      return false;
    }
    default: return false;
  }
}

void cntrepfilter::filterMenu() {
  auto r = requestOf(oRequest);
  if (!r) return;
  // True only while the docked tabs are shown with page 3, the filter tab, in front; the menu
  // table is built from this state.
  bool onFilters = false;
  if (vxrepset* set = formSet())
    if (DesignView* docked = set->Form1()) onFilters = docked->Tabs().frameShown() && docked->Tabs().ActivePage() == 3;
  // The namespace is spelled out because this method has the same name as the free function that
  // builds the table and would hide it.
  const GroupEntry e = runMenu(lblFilt, workbench::filterMenu(*r, workbenchShown(this), onFilters));
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::Modify) {
    if (vxrepset* set = formSet())
      if (DesignView* docked = set->Form1()) docked->Tabs().setActivePage(3);
    return;
  }
  // The band is rebuilt only when afterFilterMenu answers true; a menu closed without a choice
  // arrives as Separator and changes nothing.
  if (e != GroupEntry::Separator && afterFilterMenu(*r, e)) rebuild(this);
}

std::vector<QWidget*> cntrepfilter::itemWidgets() const { return {lblFiltLabel, lblFilt}; }

// ---- the sorts band ----

cntrepsorts::cntrepsorts(QWidget* parent)
    : cntpreviewband(parent), lblSortLabel(new GroupBandLabel(this)), lblSort(new GroupBandLabel(this)) {
  nPage = 4;
  txtTitle->setText("Sort Orders");
  lblSortLabel->setObjectName("lblSortLabel");
  lblSort->setObjectName("lblSort");
  // Both labels are styled once here, from the font drawing_ starts with; Requery changes their
  // texts and places but not their style.
  for (GroupBandLabel* l : {lblSortLabel, lblSort}) styleLabel(l, drawing_.font, false, true, false, false);
  lblSortLabel->setCaption("Sorted By:");
  lblSortLabel->setFocusPolicy(Qt::NoFocus);
  lblSort->setCaption(drawing_.text);
  lblSort->onDouble = [this] { openTab(); };
  lblSortLabel->onDouble = [this] { sortedByDouble(); };
  lblSort->onRight = [this] { sortMenu(); };
}

void cntrepsorts::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  auto r = requestOf(oRequest);
  if (!r) return;
  drawing_ = drawSortBand(*r, width(), rt::current().host());
  setRect(lblSortLabel, drawing_.label);
  // When the drawing is marked as not shown, the label keeps its earlier caption and only its
  // rectangle is set.
  if (drawing_.shown) lblSort->setCaption(drawing_.text);
  setRect(lblSort, drawing_.sort);
  resize(width(), drawing_.height);
  txtTitle->raise();
}

void cntrepsorts::sortedByDouble() {
  vxrepset* set = formSet();
  // A band outside a design window has no form set, so it falls back on the common way to open its
  // tab.
  if (!set) return openTab();
  // The docked tabs only while they are open; the floating Workbench's always.
  if (DesignView* docked = set->Form1()) {
    TabFrame& tabs = docked->Tabs();
    if (tabs.frameShown() && tabs.frameHeight() > 50 && tabs.ActivePage() != 4) tabs.setActivePage(4);
  }
  if (FloatingView* floating = set->Form2()) floating->Tabs().setActivePage(4);
}

void cntrepsorts::sortMenu() {
  auto r = requestOf(oRequest);
  if (!r) return;
  const GroupEntry e = runMenu(lblSort, workbench::sortMenu(*r, workbenchShown(this)));
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::Modify) {
    if (vxrepset* set = formSet())
      if (DesignView* docked = set->Form1()) docked->Tabs().setActivePage(4);
    return;
  }
  // As in the filter band, the request is changed by the after function first, and the rebuild
  // follows only if that reports true.
  if (e != GroupEntry::Separator && afterSortMenu(*r, e)) rebuild(this);
}

std::vector<QWidget*> cntrepsorts::itemWidgets() const { return {lblSortLabel, lblSort}; }

// ---- the grand totals band ----

cntrepsummary::cntrepsummary(QWidget* parent)
    : TotalsBand(parent), lblTotal(passive(new ui::lblvxbase(this), "lblTotal")),
      lblTally(passive(new ui::lblvxbase(this), "lblTally")), Line1(blackLine(this, "Line1")) {
  // The grand totals belong to no group, which is written as -1 here and in the calls that add or
  // remove a calculation.
  nItem = -1;
  nPage = 1;
  txtTitle->setText("Summary");
  lblTotal->setCaption("GRAND TOTALS");
  lblTally->setCaption("Records selected");
}

void cntrepsummary::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  auto r = requestOf(oRequest);
  if (!r) return;
  // The widgets of the last Requery go before new ones are made. The new ones begin with stored
  // texts, so the remembered texts are forgotten too; otherwise a redraw with an unchanged model
  // could leave the sample's values out.
  ClearLabels();
  forgetShown();
  drawing_ = drawSummaryBand(*r, width(), lShrink, rt::current().host());
  for (ui::lblvxbase* l : {lblTotal, lblTally}) styleLabel(l, drawing_.font.font, true, false, false, false);
  lblTally->setCaption(drawing_.tally);
  for (const FooterTotal& t : drawing_.totals) {
    if (!t.summed) continue;
    // The position names the pair of widgets, so position 3 gives lblasum3 and lblhasum3.
    // drawItems finds the total again by this position, not by its order in the list.
    const std::string n = std::to_string(t.position);
    auto* total = new lblautosum(this);
    total->setObjectName(q("lblasum" + n));
    total->oRequest = oRequest;
    total->nItem = t.position;
    total->nGroupLevel = 0;
    styleLabel(total, drawing_.font.font, drawing_.font.bold, drawing_.font.italic, true, false);
    total->setAlignment(t.align);
    total->setCaption(t.text);
    auto* heading = new ui::lblvxbase(this);
    heading->setObjectName(q("lblhasum" + n));
    // The callbacks hold a guarded pointer, which turns null when the label is destroyed, so a
    // late call does nothing instead of using a dead widget.
    QPointer<lblautosum> target(total);
    total->onRight = [this, target] {
      if (target) totalMenu(target);
    };
    total->onDouble = [this, target] {
      if (target) openDetailLabel(this, target->nItem);
    };
    keep(total), keep(heading);
  }
  // Calculations first show the text stored in the request's drawing; drawItems puts the sample's
  // value in its place later.
  for (const FooterCalculation& c : drawing_.calculations)
    addCalculation(c, summaryCalculationText(c), drawing_.font.font, drawing_.font.bold, drawing_.font.italic,
                   drawing_.font.underline);
  nItems = drawing_.nItems;
  resize(width(), drawing_.height);
  place();
}

void cntrepsummary::place() {
  setRect(lblTotal, drawing_.total);
  setRect(lblTally, drawing_.tallyLabel);
  // The line keeps to the band's width less 10, so 300 gives 290, and never drops below 1.
  drawing_.line1.w = std::max(width() - 10, 1);
  setRect(Line1, drawing_.line1);
  if (drawing_.labels) Line1->hide();
  placeSummaryLabels();
  txtTitle->raise();
}

void cntrepsummary::drawItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  // The model's items are the summed totals, then each calculation's caption and value.
  if (band.items.size() != texts.size()) return;
  // k walks the texts in model order. With two summed totals and one calculation, texts 0 and 1
  // are the totals, 2 is the calculation's caption and 3 its value; the second loop starts at k =
  // 2 and reads texts[3].
  size_t k = 0;
  for (FooterTotal& t : drawing_.totals) {
    if (!t.summed || k >= texts.size()) continue;
    if (lblautosum* l = total(t.position)) showValue(l, std::string(rt::chars::trim(texts[k])), t.total, t.align);
    // Counts on even when no label was found for the position, so that the later totals and
    // calculations still get their own texts.
    ++k;
  }
  const auto calcs = summaries();
  for (size_t c = 0; c < drawing_.calculations.size() && k + 1 < texts.size(); ++c, k += 2) {
    FooterCalculation& calc = drawing_.calculations[c];
    // The sample's value goes into a copy, so drawing_ keeps the value that Requery worked out.
    FooterCalculation shown = calc;
    shown.value = std::string(rt::chars::trim(texts[k + 1]));
    if (c < calcs.size()) showValue(calcs[c], summaryCalculationText(shown), calc.label, 0);
  }
}

void cntrepsummary::showEvent(QShowEvent* event) {
  cntpreviewband::showEvent(event);
  lblTotal->setCaption(std::string(lblTotal->Caption()));
  lblTally->setCaption(std::string(lblTally->Caption()));
}

void cntrepsummary::hideEvent(QHideEvent* event) {
  cntpreviewband::hideEvent(event);
  lblTotal->setCaption(std::string(lblTotal->Caption()));
  lblTally->setCaption(std::string(lblTally->Caption()));
}

std::vector<QWidget*> cntrepsummary::itemWidgets() const {
  std::vector<QWidget*> out = madeWidgets();
  out.insert(out.begin(), {lblTotal, lblTally});
  return out;
}

void cntrepsummary::fillMenu(QMenu& menu) {
  auto r = requestOf(oRequest);
  // Without a request there are no rights or totals to build the full table from, so the band
  // offers just the base class's entries.
  if (!r) return cntpreviewband::fillMenu(menu);
  addEntries(menu, this, footerBandMenu(*r, workbenchShown(this), true), [this](GroupEntry e) {
    if (e == GroupEntry::Workbench) ShowWB();
    if (e == GroupEntry::AddSummary) AddSummary();
  });
}

void cntrepsummary::AddSummary() {
  auto r = requestOf(oRequest);
  // The right is tested here as well because both the band's menu and a total's menu lead to this
  // method.
  if (!r || !rightInForce(*r, "AllowGroupCalculations")) return;
  openSummary(this, r, -1, 0);
  // Runs whatever came of openSummary, so the band is made again from the request's present state.
  rebuild(this);
}

void cntrepsummary::totalMenu(lblautosum* total) {
  auto r = requestOf(oRequest);
  if (!r) return;
  // The menu runs its own event loop, in which a Requery may destroy the label. The guarded
  // pointer is tested after the menu closes, before anything else is done.
  const QPointer<lblautosum> target(total);
  const GroupEntry e = runMenu(total, workbench::totalMenu(*r, false, false, workbenchShown(this)));
  if (!target) return;
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::AddSummary) return AddSummary();
}

void cntrepsummary::calculationMenu(lblsummary* calc) {
  auto r = requestOf(oRequest);
  if (!r) return;
  const QPointer<lblsummary> target(calc);
  const GroupEntry e = runMenu(calc, workbench::calculationMenu(*r, workbenchShown(this)));
  if (!target) return;
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::Modify) return target->Modify();
  // Modify has already returned above, so only a removal that succeeded rebuilds the band from
  // here.
  if (e == GroupEntry::Remove && removeCalculation(*r, -1, target->nItem)) rebuild(this);
}

// ---- the title band ----

cntreptitle::cntreptitle(QWidget* parent)
    : cntpreviewband(parent), lblName(passive(new ui::lblvxbase(this), "lblName")),
      lblDesc(passive(new ui::lblvxbase(this), "lblDesc")), lblHeader(passive(new ui::lblvxbase(this), "lblHeader")),
      lblPage(passive(new ui::lblvxbase(this), "lblPage")), Line1(blackLine(this, "Line1")),
      lblComments(passive(textBox(this, "lblComments"), "lblComments")), Logo(new QLabel(this)),
      lblCustom(new QLabel(this)) {
  nPage = 1;
  txtTitle->setText("Report Title");
  // The comments box only displays text; setBoxFont gives its disabled state the normal text
  // colour, so it is not greyed.
  lblComments->setEnabled(false);
  Logo->setObjectName("Logo");
  Logo->setScaledContents(true);
  Logo->installEventFilter(this);
  Logo->hide();
  lblCustom->setObjectName("lblCustom");
  lblCustom->setAlignment(Qt::AlignCenter);
  lblCustom->installEventFilter(this);
  lblCustom->hide();
  lblPage->setCaption("Page 1");
}

void cntreptitle::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  auto r = requestOf(oRequest);
  if (!r) return;
  // A logo file that is missing or holds no picture leaves the band without a logo.
  const std::string file = titleLogoFile(*r);
  QPixmap picture;
  if (!file.empty()) picture.load(q(rt::resolveFileCase(file)));
  // Only pictures taller than 80 pixels are scaled, and they keep their proportions: 160 by 200
  // becomes 64 by 80. With no picture both sizes are 0, and the drawing is worked out from that.
  if (picture.height() > 80) picture = picture.scaledToHeight(80, Qt::SmoothTransformation);
  drawing_ = drawTitleBand(*r, width(), picture.width(), picture.height(), rt::current().host());
  LogoAlignment = drawing_.LogoAlignment;
  Logo->setPixmap(picture);
  lblName->setCaption(drawing_.name);
  lblDesc->setCaption(drawing_.description);
  lblHeader->setCaption("");
  lblComments->setPlainText(q(drawing_.comments));
  alignBox(lblComments, drawing_.commentsAlign);
  lblCustom->setText(q(drawing_.custom));
  SetFonts();
  layOut();
}

void cntreptitle::SetFonts() {
  const auto style = [](ui::lblvxbase* l, const LetteredFont& f, bool grey) {
    // Grey text is never bold, even when its font asks for it.
    styleLabel(l, f.font, f.bold && !grey, f.italic, f.underline, grey);
  };
  style(lblName, drawing_.titleFont, false);
  style(lblHeader, drawing_.titleFont, false);
  style(lblPage, drawing_.titleFont, false);
  style(lblDesc, drawing_.descriptionFont, drawing_.descriptionGrey);
  setBoxFont(lblComments, drawing_.detailFont, 0);
  QFont bold = lblCustom->font();
  bold.setBold(true);
  lblCustom->setFont(bold);
}

void cntreptitle::layOut() {
  setRect(lblName, drawing_.lblName);
  setRect(lblDesc, drawing_.lblDesc);
  setRect(lblHeader, drawing_.lblHeader);
  setRect(Line1, drawing_.line1);
  setRect(lblPage, drawing_.lblPage);
  setRect(lblComments, drawing_.lblComments);
  setRect(Logo, drawing_.logo);
  setRect(lblCustom, drawing_.lblCustom);
  // A change of height sends a resize event back to this band. As the width is the same,
  // resizeEvent stops early there, so the two methods do not call each other without end.
  if (height() != drawing_.height) resize(width(), drawing_.height);
  txtTitle->raise();
}

void cntreptitle::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  auto r = requestOf(oRequest);
  if (!r || event->size().width() == event->oldSize().width()) return;
  // Uses the pixmap already in Logo, scaled in Requery, so a change of width does not read the
  // logo file again.
  drawing_ = drawTitleBand(*r, width(), Logo->pixmap().width(), Logo->pixmap().height(), rt::current().host());
  layOut();
}

bool cntreptitle::eventFilter(QObject* watched, QEvent* event) {
  // The logo opens the Request Info tab on a single click; the custom-layout warning keeps its clicks.
  if (watched == Logo && event->type() == QEvent::MouseButtonPress) return openTab(), true;
  if (watched == lblCustom && event->type() == QEvent::MouseButtonDblClick) return true;
  return cntpreviewband::eventFilter(watched, event);
}

std::vector<QWidget*> cntreptitle::itemWidgets() const {
  return {lblName, lblDesc, lblHeader, lblPage, lblComments, Logo, lblCustom};
}

// ---- the page footer band ----

cntpagefooter::cntpagefooter(QWidget* parent)
    : cntpreviewband(parent), Line1(blackLine(this, "Line1")),
      lblComments(passive(textBox(this, "lblComments"), "lblComments")),
      lblPrinted(passive(new ui::lblvxbase(this), "lblPrinted")) {
  nPage = 1;
  txtTitle->setText("Page Footer");
  // When the report was printed: made once, as the band is made.
  rt::Runtime& run = rt::current();
  // Reads the start flags, clock and settings of the current runtime, so the runtime must be in
  // place before this band is made. Later Requery calls pass the same caption to the drawing, and
  // the time shown does not move.
  lblPrinted->setCaption(printedOnLine(run.get<shell::StartFlags>().launcher, run.clock().now(), run.sets()));
  styleLabel(lblPrinted, {"Arial", 7, ""}, false, false, false, false);
}

void cntpagefooter::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  auto r = requestOf(oRequest);
  if (!r) return;
  drawing_ = drawPageFooter(*r, width(), lblPrinted->Caption(), rt::current().host());
  lblComments->setPlainText(q(drawing_.comments));
  alignBox(lblComments, drawing_.commentsAlign);
  setBoxFont(lblComments, drawing_.font, 0);
  layOut();
}

void cntpagefooter::layOut() {
  setRect(Line1, drawing_.line1);
  setRect(lblComments, drawing_.lblComments);
  setRect(lblPrinted, drawing_.lblPrinted);
  // Sets the band back to the drawing's height after any resize. The nested resize event finds the
  // heights equal and goes no further.
  if (height() != drawing_.height) resize(width(), drawing_.height);
  txtTitle->raise();
}

void cntpagefooter::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  // Only the two widths follow the band here; the other measures stay as the last Requery worked
  // them out.
  drawing_.line1.w = std::max(width() - 10, 1);
  drawing_.lblComments.w = std::max(width() - 10, 2);
  layOut();
}

std::vector<QWidget*> cntpagefooter::itemWidgets() const { return {lblComments, lblPrinted}; }

namespace {

// These static objects tie each band's class name and library to a function that makes it. The
// arguments are ignored and the band is made without a parent, so whoever asks for it must place
// it in the preview and see to its lifetime.
const ui::QtClassRegistrar filterRegistrar{"cntrepfilter", "vxlivedesign",
                                           [](shell::ObjectArgs&) -> QObject* { return new cntrepfilter; }};
const ui::QtClassRegistrar sortsRegistrar{"cntrepsorts", "vxlivedesign",
                                          [](shell::ObjectArgs&) -> QObject* { return new cntrepsorts; }};
const ui::QtClassRegistrar summaryRegistrar{"cntrepsummary", "vxlivedesign",
                                            [](shell::ObjectArgs&) -> QObject* { return new cntrepsummary; }};
const ui::QtClassRegistrar titleRegistrar{"cntreptitle", "vxlivedesign",
                                          [](shell::ObjectArgs&) -> QObject* { return new cntreptitle; }};
const ui::QtClassRegistrar footerRegistrar{"cntpagefooter", "vxlivedesign",
                                           [](shell::ObjectArgs&) -> QObject* { return new cntpagefooter; }};

}  // namespace

}  // namespace workbench
