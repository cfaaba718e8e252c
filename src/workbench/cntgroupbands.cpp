/*
 * Builds the header and footer bands of a report group in the preview, with the labels, menus and
 * dialogs that belong to them. Requery on a band looks up the sort line in the request, asks
 * drawGroupHeader or drawGroupFooter for texts and places, and copies the result, kept in
 * drawing_, onto child widgets. A sample's texts come later through drawItems, which first draws
 * the band again. Clicks and keys on a label run its onRight or onDouble; the handlers change the
 * request or open a dialog, then call rebuild or showChanges. Labels of totals are found again by
 * object names built from their numbers.
 */
#include "workbench/cntgroupbands.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

#include "model/crqstsortline.h"
#include "model/orequest.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "workbench/editorviews.h"
#include "workbench/frmeditsummary.h"
#include "workbench/frmreqgroupoptions.h"
#include "workbench/lblitem.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace bandparts {

// A null widget is skipped, so callers can pass a findChild result directly. Width and height are
// raised to at least 1: a place 0 wide becomes 1 wide, and only the visible flag hides a widget.
void setRect(QWidget* w, const DetailRect& r) {
  if (!w) return;
  w->setGeometry(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
  w->setVisible(r.visible);
}

QFrame* blackLine(QWidget* parent, const char* name) {
  auto* l = new QFrame(parent);
  l->setObjectName(name);
  l->setAutoFillBackground(true);
  QPalette ink = l->palette();
  ink.setColor(QPalette::Window, Qt::black);
  l->setPalette(ink);
  // The line lets mouse events through, so a click on it reaches the band underneath.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

void styleLabel(ui::lblvxbase* l, const rt::Font& font, bool bold, bool italic, bool underline, bool light) {
  l->setBackStyle(0);
  l->setFontName(font.face);
  l->setFontSize(rt::Value::number(font.size));
  l->setFontBold(bold);
  l->setFontItalic(italic);
  l->setFontUnderline(underline);
  // Only light text takes kHiddenColor; other text is black, colour 0.
  l->setForeColor(light ? kHiddenColor : 0);
}

}  // namespace bandparts

namespace {

using namespace bandparts;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Gives null both for an empty argument list and for a first argument that is some other kind of
// object, so the band must cope with having no sort line.
std::shared_ptr<model::crqstsortline> lineArg(const shell::ObjectArgs& args) {
  return args.empty() ? nullptr : std::dynamic_pointer_cast<model::crqstsortline>(args[0].asObject());
}
rt::ObjectRef objectArg(const shell::ObjectArgs& args, size_t i) {
  return i < args.size() ? args[i].asObject() : nullptr;
}
int numberArg(const shell::ObjectArgs& args, size_t i, int fallback) {
  // A missing or non-numeric argument gives the fallback; a fraction is cut off, so 2.9 becomes 2.
  return i < args.size() && args[i].isNumeric() ? static_cast<int>(args[i].asNumber()) : fallback;
}

// The form set of the design window a band's widget is in, when it is in one.
vxrepset* formSetOf(QWidget* w) {
  // The walk starts at the widget itself, so a band can pass itself. The first band met decides
  // the answer, even when its form set is null.
  for (QObject* o = w; o; o = o->parent())
    if (auto* band = dynamic_cast<cntpreviewband*>(o)) return band->formSet();
  return nullptr;
}

void notAvailable(const char* key, const char* text) {
  // The text is given together with the key first, because the call after it passes the key alone.
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(rt::Value::text(key));
}

// Null when there is no widget or when its top-level window is not a PanelHost; callers test for
// this.
PanelHost* hostOf(QWidget* w) { return dynamic_cast<PanelHost*>(w ? w->window() : nullptr); }

// The window in front for a dialog of the Workbench: the floating Workbench when visible, else the
// design window.
PanelHost* frontWindow(QWidget* w) {
  if (vxrepset* set = formSetOf(w))
    if (FloatingView* floating = set->Form2()) {
      if (auto* w2 = dynamic_cast<QWidget*>(floating); w2 && w2->isVisible()) return floating;
    }
  return hostOf(w);
}

// Opens Group Options on a page for the sort line at `position`; reuses the band's dialog.
void openGroupOptions(QWidget* band, QPointer<frmreqgroupoptions>& form, const std::shared_ptr<model::orequest>& r,
                      int position, int page, const std::string& itemName) {
  // Checked before anything is made, so a request that does not allow group options opens nothing
  // and shows no message.
  if (!r || !groupOptionsAllowed(*r)) return;
  if (!form) {
    shell::ObjectArgs args{rt::Value::object(r), rt::Value::number(position), rt::Value::number(page)};
    std::unique_ptr<frmreqgroupoptions> made;
    try {
      // An error thrown here leaves made null, so it ends in the same message as a dialog that
      // could not be made.
      made = ui::newobjAs<frmreqgroupoptions>("frmreqgroupoptions_rdf", "vxui", args);
    } catch (const rt::Error&) {
    }
    if (!made) {
      notAvailable("The Group Options dialog is", "The Group Options dialog is not available yet.");
      return;
    }
    // A dialog that did not open is destroyed here by its unique_ptr, without a message, and form
    // stays empty for the next try.
    if (!made->opened()) return;
    // The window flags are passed along because setParent with a parent alone clears them and
    // would embed the dialog in the band. From here the band owns the dialog, which is why release
    // follows; form only watches it and turns null if it is deleted.
    made->setParent(band, made->windowFlags());
    form = made.release();
  }
  if (PanelHost* front = frontWindow(band)) form->setWindow(front);
  // Page and caption are set on every call, since a reused dialog still shows those of the last
  // one.
  form->showPage(page);
  form->setCaption("Group Options for " + itemName);
  ui::showModal(*form);
}

}  // namespace

namespace bandparts {

// The whole design window again: every tab and the preview.
void rebuild(QWidget* w) {
  // Tries the widest owner first: the form set, then the window, and last the preview that is the
  // widget's direct parent. With none of them nothing happens.
  if (vxrepset* set = formSetOf(w)) return set->Requery(0);
  if (PanelHost* h = hostOf(w)) return h->Requery(0);
  if (auto* preview = qobject_cast<cntpreview*>(w ? w->parentWidget() : nullptr)) preview->Requery(nullptr);
}

// The window is told of the change in either case and gets the flag. Without such a window,
// noRedraw true does nothing, and false queries the parent preview again.
void showChanges(QWidget* w, bool noRedraw) {
  if (PanelHost* h = hostOf(w)) return h->ShowChanges(noRedraw);
  if (!noRedraw)
    if (auto* preview = qobject_cast<cntpreview*>(w ? w->parentWidget() : nullptr)) preview->Requery(nullptr);
}

// Group is the position of the group's sort line. Number picks the calculation: AddSummary passes
// 0, Modify passes the number of the label that was clicked.
void openSummary(QWidget* owner, const std::shared_ptr<model::orequest>& r, int group, int number) {
  shell::ObjectArgs args{rt::Value::object(r), rt::Value::number(group), rt::Value::number(number)};
  std::unique_ptr<frmeditsummary> dialog;
  try {
    dialog = ui::newobjAs<frmeditsummary>("frmeditsummary_rdf", "vxui", args);
  } catch (const rt::Error&) {
  }
  if (!dialog) {
    notAvailable("The Summary Calculation dialog", "The Summary Calculation dialog is not available yet.");
    return;
  }
  (void)owner;
  // The dialog is destroyed when this function returns, so nothing may keep a pointer to it.
  dialog->Show();
}

void showText(ui::lblvxbase* label, const std::string& text, const rt::Font& font) {
  label->setCaption(text);
  // As wide as the text is in the label's own font (bold, italic and all), never cut.
  const int shown = QFontMetrics(label->Label->font()).horizontalAdvance(QString::fromStdString(label->Caption()));
  // The widest of three wins: the host's measure plus 4, the label's own font plus 4, and the
  // present width. With 80, 90 and a label 60 wide the result is 94. The label never gets narrower
  // here.
  label->resize(std::max({rt::current().host().textWidth(text, font) + 4, shown + 4, label->width()}), label->height());
}

// Widens a label to fit its text and writes the new place back, so a later placing from the same
// drawing keeps it. Example with align 1: x 100, width 50 and a text 66 wide need 70, so 20 more;
// x becomes 80 and the right edge stays at 150.
void showValue(ui::lblvxbase* label, const std::string& text, DetailRect& place, int align) {
  label->setCaption(text);
  const int needed = QFontMetrics(label->Label->font()).horizontalAdvance(QString::fromStdString(label->Caption())) + 4;
  const int more = needed - std::max(place.w, label->width());
  if (more > 0) {
    place.w = std::max(place.w, label->width()) + more;
    // At the left border x stops at 0, and then the right edge does move. Other alignments grow to
    // the right.
    if (align == 1) place.x = std::max(0, place.x - more);
  }
  place.w = std::max(place.w, label->width());
  label->setGeometry(place.x, label->y(), std::max(place.w, 1), label->height());
}

// Acts as a double click on the Detail band's label for the same column, so column 3 looks for
// "lbl3". Nothing happens when the band is not directly in a preview, or when the band or label is
// not found.
void openDetailLabel(QWidget* band, int column) {
  if (auto* preview = qobject_cast<cntpreview*>(band ? band->parentWidget() : nullptr))
    if (cntpreviewband* detail = preview->band("Detail"))
      if (auto* label = detail->findChild<lblitem*>("lbl" + QString::number(column))) label->DblClick();
}

}  // namespace bandparts

// ---- labels and menus ----

GroupBandLabel::GroupBandLabel(QWidget* parent) : ui::lblvxbase(parent) { setFocusPolicy(Qt::StrongFocus); }

void GroupBandLabel::DblClick() {
  // The timer is stopped before the handler, which may open a menu or a dialog and return only
  // after the user is done.
  DisableTimer();
  if (onDouble) onDouble();
}

void GroupBandLabel::RightClick() {
  DisableTimer();
  if (onRight) onRight();
}

// Gives the keyboard the same two actions as the mouse: Return or Enter acts as a double click,
// the Menu key as a right click. Other keys go on to the base class.
void GroupBandLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return DblClick();
  if (event->key() == Qt::Key_Menu) return RightClick();
  ui::lblvxbase::keyPressEvent(event);
}

void GroupBandLabel::contextMenuEvent(QContextMenuEvent* event) {
  // An accepted event does not travel on to the parent, so the band's own menu does not open as
  // well.
  event->accept();
  RightClick();
}

// Shows the entries as a popup and waits for a choice. Separator is also the return value when
// nothing was picked, so callers must test chosen and not the entry.
GroupEntry chooseGroupEntry(QWidget* near, const std::vector<GroupMenuEntry>& entries, bool* chosen) {
  *chosen = false;
  if (entries.empty()) return GroupEntry::Separator;
  QMenu menu(near);
  for (const GroupMenuEntry& e : entries) {
    if (e.entry == GroupEntry::Separator) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(q(e.text));
    a->setEnabled(e.enabled);
    // Checkable is set before checked, because a check mark only counts on an action that can be
    // checked.
    a->setCheckable(e.checkable);
    a->setChecked(e.checked);
    // The entry travels as a number in the action's data and is cast back after the menu closes,
    // so the result does not depend on the menu text.
    a->setData(static_cast<int>(e.entry));
  }
  // A label that has the focus without the mouse over it was most likely reached by keyboard, so
  // the menu opens at its lower left corner; otherwise it opens at the mouse pointer.
  const QPoint at = near && near->hasFocus() && !near->underMouse() ? near->mapToGlobal(QPoint(0, near->height()))
                                                                    : QCursor::pos();
  QAction* a = ui::showMenu(menu, at);
  if (!a) return GroupEntry::Separator;
  *chosen = true;
  return static_cast<GroupEntry>(a->data().toInt());
}

// ---- the group header ----

cntgroupheader::cntgroupheader(std::shared_ptr<model::crqstsortline> line, rt::ObjectRef request, int row,
                               int position, QWidget* parent)
    : cntpreviewband(parent),
      oItem(std::move(line)),
      nItem(position),
      Label(new GroupBandLabel(this)),
      lblMeta(new GroupBandLabel(this)),
      Image1(new QLabel(this)),
      Line1(blackLine(this, "Line1")),
      Line2(blackLine(this, "Line2")),
      row_(row) {
  nPage = 4;
  Label->setObjectName("Label");
  lblMeta->setObjectName("lblMeta");
  Image1->setObjectName("Image1");
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Line1->hide();
  // The handlers hold a bare this. That works because both labels are children of the band and are
  // destroyed with it.
  Label->onDouble = lblMeta->onDouble = [this] { GroupOptions(); };
  Label->onRight = [this] { captionMenu(); };
  lblMeta->onRight = [this] { metaMenu(); };
  QWidget::setTabOrder(Label, lblMeta);
  // Without a request the band stays undrawn until Requery brings one; the class registration at
  // the end makes it that way.
  if (request) Requery(request);
}

std::shared_ptr<model::orequest> cntgroupheader::request() const {
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

void cntgroupheader::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  // Position 0 means not set and keeps the constructor's value. Row 0 can be a real row, so it is
  // also taken when sortLine is set; with both 0 the old row stays.
  if (position > 0) nItem = position;
  if (row > 0 || sortLine > 0) row_ = row;
  Requery(oItem, row_, nItem);
}

void cntgroupheader::Requery(std::shared_ptr<model::crqstsortline> line, int row, int pos) {
  auto r = request();
  nItem = pos;
  row_ = row;
  if (r) {
    // The request's own sort line at this position wins over the one passed in, so the band
    // follows a changed order of groups. The passed line serves only when the request has none
    // there.
    if (auto current = sortLineAt(*r, pos)) line = current;
  }
  oItem = line;
  // The line, row and position are already stored at this point, so a later call with a request
  // can draw from them.
  if (!r || !oItem) return;
  drawing_ = drawGroupHeader(*r, *oItem, row, pos, width(), rt::current().host());
  txtTitle->setText(q(drawing_.title));
  QFont titleFont = txtTitle->font();
  titleFont.setPointSize(drawing_.titleSize);
  txtTitle->setFont(titleFont);
  styleLabel(Label, drawing_.font, drawing_.bold, drawing_.italic, drawing_.underline, drawing_.light);
  Label->setCaption(drawing_.caption);
  Label->setToolTipText(drawing_.tooltip);
  styleLabel(lblMeta, {"Arial", 8, "I"}, false, true, false, false);
  // The name goes through resolveFileCase because some file systems tell upper and lower case
  // apart.
  const QPixmap arrow(q(rt::resolveFileCase("BMPS/" + drawing_.arrow)));
  Image1->setPixmap(arrow);
  Image1->setScaledContents(true);
  flags_ = drawing_.flags;
  // Needs the new flags_, and must come before the places are set: BldCaption sizes lblMeta to its
  // text, and the setRect below then gives it the drawn place.
  BldCaption();
  setRect(Label, drawing_.label);
  setRect(lblMeta, drawing_.metaLine);
  setRect(Image1, drawing_.image);
  setRect(Line1, drawing_.line1);
  setRect(Line2, drawing_.line2);
  resize(width(), drawing_.height);
  // The title is raised last so that the labels and lines do not cover it.
  txtTitle->raise();
}

void cntgroupheader::BldCaption() {
  auto r = request();
  if (!r || !oItem) return;
  // The workbench:: prefix is needed, since the member of the same name would hide the free
  // function.
  lblMeta->setCaption(workbench::BldCaption(groupItemName(*oItem), r->text("OutputType"), flags_));
  // The width is measured in Arial 8 italic, the font Requery gives this label. Change both
  // together, or the text will be cut or leave a gap.
  lblMeta->resize(std::max(rt::current().host().textWidth(lblMeta->Caption(), {"Arial", 8, "I"}) + 4, 2),
                  lblMeta->height());
}

void cntgroupheader::setFlags(const GroupFlags& flags) {
  flags_ = flags;
  BldCaption();
}

void cntgroupheader::ShowLabels() {
  // Each caption is set to the text it already has. The wording stays, but the label's setter runs
  // again after the band is shown or moved.
  Label->setCaption(std::string(Label->Caption()));
  lblMeta->setCaption(std::string(lblMeta->Caption()));
}

void cntgroupheader::showEvent(QShowEvent* event) {
  cntpreviewband::showEvent(event);
  ShowLabels();
}

void cntgroupheader::moveEvent(QMoveEvent* event) {
  cntpreviewband::moveEvent(event);
  ShowLabels();
}

void cntgroupheader::drawItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  // A band the preview keeps is drawn again from the request; the caption shows the first group's value of
  // a sample.
  Requery(oRequest);
  // Item 0 is the caption and item 1 the group's value. A caption "Region:" with the text " North
  // " shows as "Region: North". This must follow Requery, which puts the plain caption back.
  if (band.items.size() >= 2 && band.items[1].kind == PreviewItem::Kind::Value && texts.size() >= 2) {
    showText(Label, band.items[0].text + " " + std::string(rt::chars::trim(texts[1])), drawing_.font);
  }
}

std::vector<QWidget*> cntgroupheader::itemWidgets() const { return {Label, lblMeta}; }

void cntgroupheader::GroupOptions() {
  openTab();
  auto r = request();
  if (!r || !oItem) return;
  openGroupOptions(this, oForm, r, nItem, 1, groupItemName(*oItem));
}

void cntgroupheader::captionMenu() {
  auto r = request();
  if (!r) return;
  bool chosen = false;
  const GroupEntry e = chooseGroupEntry(Label, headerCaptionMenu(*r, nItem, flags_, workbenchShown(this)), &chosen);
  afterMenu(e, chosen, false);
}

void cntgroupheader::metaMenu() {
  auto r = request();
  if (!r) return;
  bool chosen = false;
  const GroupEntry e = chooseGroupEntry(lblMeta, headerMetaMenu(*r, nItem, flags_, workbenchShown(this)), &chosen);
  afterMenu(e, chosen, true);
}

void cntgroupheader::afterMenu(GroupEntry e, bool chosen, bool metaLine) {
  if (!chosen) return;
  if (e == GroupEntry::Workbench) return ShowWB();
  auto r = request();
  if (!r) return;
  // The menu action works on a copy of the flags. Only the MetaLine outcome stores it; the other
  // outcomes drop it.
  GroupFlags flags = flags_;
  switch (afterHeaderMenu(*r, nItem, flags, e, metaLine)) {
    case HeaderAfter::GroupOptions: return GroupOptions();
    case HeaderAfter::MetaLine:
      setFlags(flags);
      // No redraw is asked for, because setFlags has already updated the one label that changed.
      return showChanges(this, true);
    case HeaderAfter::Rebuild: return rebuild(this);
    case HeaderAfter::Nothing: return;
  }
}

// ---- the summary labels ----

lblautosum::lblautosum(QWidget* parent) : GroupBandLabel(parent) { setToolTipText("Automatic Subtotal"); }

void lblautosum::Hide() {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  // The request is changed first. If hideTotal refuses, the label keeps its look, so screen and
  // request stay in step.
  if (!r || !hideTotal(*r, nItem, nGroupLevel)) return;
  setForeColor(kHiddenColor), setFontBold(false), setFontItalic(true);
  if (heading) {
    heading->setForeColor(kHiddenColor), heading->setFontBold(false), heading->setFontItalic(true);
    // Show looks for exactly this suffix, so the two texts must be changed together.
    heading->setCaption(heading->Caption() + " (hidden)");
  }
  if (line) line->hide();
  Hidden = true;
  showChanges(this, true);
}

// Reverses Hide: the request first, then the look of the total, its heading and its line.
void lblautosum::Show() {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r || !showTotal(*r, nItem, nGroupLevel)) return;
  setForeColor(0), setFontBold(true), setFontItalic(false);
  if (heading) {
    heading->setForeColor(0), heading->setFontBold(true), heading->setFontItalic(false);
    std::string text = heading->Caption();
    // The suffix is 9 characters long with its leading space, so "Amount (hidden)" becomes
    // "Amount". A heading without it is only trimmed.
    if (const size_t at = text.find(" (hidden)"); at != std::string::npos) text.erase(at, 9);
    heading->setCaption(std::string(rt::chars::trim(text)));
  }
  if (line) line->show();
  Hidden = false;
  showChanges(this, true);
}

lblsummary::lblsummary(QWidget* parent) : GroupBandLabel(parent) {}

void lblsummary::Modify() {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r) return;
  openSummary(this, r, nGroup, nItem);
  // Runs whatever the user did in the dialog, since openSummary reports no result.
  showChanges(this, false);
}

// ---- the bands of totals ----

TotalsBand::TotalsBand(QWidget* parent) : cntpreviewband(parent) {}

// The plain answer to a double click; the group footer overrides it to bring its tab to the front
// first.
void TotalsBand::calculationDouble(lblsummary* calc) { calc->Modify(); }

lblsummary* TotalsBand::addCalculation(const FooterCalculation& c, const std::string& text, const rt::Font& font,
                                       bool bold, bool italic, bool underline) {
  auto* calc = new lblsummary(this);
  // placeSummaryLabels and summaries find the label by this name, so the pattern must be the same
  // in all three places.
  calc->setObjectName(q("lblsum" + std::to_string(c.number)));
  calc->oRequest = oRequest;
  calc->nItem = c.number;
  calc->nGroup = nItem;
  styleLabel(calc, font, bold, italic, underline, false);
  calc->setCaption(text);
  calc->setToolTipText(c.caption);
  // The handlers watch the label through a QPointer and do nothing once it has been deleted.
  QPointer<lblsummary> target(calc);
  calc->onRight = [this, target] {
    if (target) calculationMenu(target);
  };
  calc->onDouble = [this, target] {
    if (target) calculationDouble(target);
  };
  keep(calc);
  return calc;
}

std::vector<QWidget*> TotalsBand::madeWidgets() const {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& w : made_)
    if (w) out.push_back(w);
  return out;
}

// Moves the labels to the places held in the drawing without making any. For column 3 these are
// "lblasum3", "lblhasum3" and "lnhasum3". Columns that are not summed are skipped, and so are
// labels that do not exist.
void TotalsBand::placeSummaryLabels() {
  for (const FooterTotal& t : totalsDrawn()) {
    if (!t.summed) continue;
    const std::string n = std::to_string(t.position);
    setRect(findChild<QWidget*>(q("lblasum" + n), Qt::FindDirectChildrenOnly), t.total);
    setRect(findChild<QWidget*>(q("lblhasum" + n), Qt::FindDirectChildrenOnly), t.head);
    if (auto* line = findChild<QWidget*>(q("lnhasum" + n), Qt::FindDirectChildrenOnly))
      line->setGeometry(t.line.x, t.line.y, std::max(t.line.w, 1), 1), line->setVisible(t.line.visible);
  }
  for (const FooterCalculation& c : calculationsDrawn())
    setRect(findChild<QWidget*>(q("lblsum" + std::to_string(c.number)), Qt::FindDirectChildrenOnly), c.label);
}

void TotalsBand::ArrangeLabels() {
  // Zero means nothing is drawn, as after ClearLabels or for an empty footer.
  if (nItems == 0) return;
  columnsDrawn().shrink = lShrink;
  // Order matters: the new places are worked out, then applied by place, and only then widened
  // where a value needs more room. Placing comes from the drawing, so widening first would be
  // overwritten.
  arrangeTotals(totalsDrawn(), columnsDrawn(), width());
  place();
  // The totals stand under their columns, each as wide as its value needs.
  for (FooterTotal& t : totalsDrawn())
    if (lblautosum* l = t.summed ? total(t.position) : nullptr) showValue(l, l->Caption(), t.total, t.align);
}

void TotalsBand::ClearLabels() {
  // The list holds watching pointers, so an entry may already be null. The count goes to 0 with
  // the list, which keeps ArrangeLabels idle until the next drawing.
  for (QPointer<QWidget>& w : made_) discardItemWidget(w);
  made_.clear();
  nItems = 0;
}

// Null when the column has no total, so callers must test the result.
lblautosum* TotalsBand::total(int column) const {
  return findChild<lblautosum*>(q("lblasum" + std::to_string(column)), Qt::FindDirectChildrenOnly);
}

// The labels come in the order of the drawn calculations, not of the child widgets. drawItems
// pairs the two lists by index and depends on that order.
std::vector<lblsummary*> TotalsBand::summaries() const {
  std::vector<lblsummary*> out;
  for (const FooterCalculation& c : calculationsDrawn())
    if (auto* l = findChild<lblsummary*>(q("lblsum" + std::to_string(c.number)), Qt::FindDirectChildrenOnly))
      out.push_back(l);
  return out;
}

// ---- the group footer ----

cntgroupfooter::cntgroupfooter(std::shared_ptr<model::crqstsortline> line, rt::ObjectRef request, int row,
                               int position, QWidget* parent)
    : TotalsBand(parent),
      oItem(std::move(line)),
      Label(new GroupBandLabel(this)),
      Line1(blackLine(this, "Line1")),
      Line2(blackLine(this, "Line2")),
      row_(row) {
  nItem = position;
  nPage = 4;
  Label->setObjectName("Label");
  Line2->hide();
  // The footer's caption opens Group Options on page 2, the header's on page 1.
  Label->onDouble = [this] { GroupOptions(2); };
  Label->onRight = [this] { captionMenu(); };
  if (request) Requery(request);
}

std::shared_ptr<model::orequest> cntgroupfooter::request() const {
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

void cntgroupfooter::Requery(rt::ObjectRef ref) {
  cntpreviewband::Requery(ref);
  if (position > 0) nItem = position;
  if (sortLine > 0) row_ = row;
  auto r = request();
  if (!r) return;
  if (auto current = sortLineAt(*r, nItem)) oItem = current;
  if (!oItem) return;
  // The old labels go before new ones are made, because the new ones take the same object names.
  ClearLabels();
  drawing_ = drawGroupFooter(*r, *oItem, row_, nItem, width(), lShrink, rt::current().host());
  txtTitle->setText(q(drawing_.title));
  // The title shows only as the band base shows it (under the mouse, or highlighted); never for an empty band.
  txtTitle->setVisible(!drawing_.empty && colors().titleVisible);
  if (drawing_.empty) {
    Label->hide(), Line1->hide(), Line2->hide();
    // An empty footer shrinks to height 0 and stops here. No total labels are made, and nItems
    // stays 0 from ClearLabels.
    resize(width(), 0);
    return;
  }
  styleLabel(Label, drawing_.font, drawing_.bold, drawing_.italic, drawing_.underline, false);
  Label->oRequest = oRequest;
  Label->setCaption(drawing_.caption);
  const std::string level = std::to_string(nItem);
  for (const FooterTotal& t : drawing_.totals) {
    if (!t.summed) continue;
    const std::string n = std::to_string(t.position);
    auto* total = new lblautosum(this);
    total->setObjectName(q("lblasum" + n));
    total->oRequest = oRequest;
    total->nItem = t.position;
    total->nGroupLevel = nItem;
    total->Hidden = t.hidden;
    // A hidden total is never bold, always italic and in the light colour, whatever the group's
    // font says. Hide gives a label the same look without a redraw.
    styleLabel(total, drawing_.font, !t.hidden && drawing_.bold, t.hidden || drawing_.italic, false, t.hidden);
    total->setAlignment(t.align);
    total->setCaption(t.text);
    total->setToolTipText(t.tooltip);
    auto* heading = new GroupBandLabel(this);
    heading->setObjectName(q("lblhasum" + n));
    styleLabel(heading, drawing_.font, !t.hidden, t.hidden, false, t.hidden);
    heading->setAlignment(t.align);
    heading->setCaption(t.heading);
    heading->setToolTipText(t.tooltip);
    // The heading is kept out of the tab order, so the keyboard stops once per column, at the
    // total. With the mouse it runs the same handlers.
    heading->setFocusPolicy(Qt::NoFocus);
    auto* line = new lnitem(this);
    line->setObjectName(q("lnhasum" + n));
    line->setFrameShape(QFrame::HLine);
    total->heading = heading;
    total->line = line;
    QPointer<lblautosum> target(total);
    total->onRight = heading->onRight = [this, target] {
      if (target) totalMenu(target);
    };
    total->onDouble = heading->onDouble = [this, target] {
      if (target) openDetailLabel(this, target->nItem);
    };
    keep(total), keep(heading), keep(line);
  }
  for (const FooterCalculation& c : drawing_.calculations)
    addCalculation(c, c.text(), drawing_.font, drawing_.bold, drawing_.italic, drawing_.underline);
  // ClearLabels set the count to 0; without this line ArrangeLabels would return at once.
  nItems = drawing_.nItems;
  resize(width(), drawing_.height);
  // Placing follows the resize because resizeEvent changes the line and caption places in the
  // drawing.
  place();
  txtTitle->raise();
}

void cntgroupfooter::place() {
  setRect(Label, drawing_.label);
  setRect(Line1, drawing_.line1);
  setRect(Line2, drawing_.line2);
  placeSummaryLabels();
}

void cntgroupfooter::resizeEvent(QResizeEvent* event) {
  cntpreviewband::resizeEvent(event);
  // The lines leave 10 pixels of the band's width free, and Line1 sits on the bottom edge. In a
  // band 600 wide and 80 high with line width 2, both lines are 590 wide and Line1 is at y 78.
  drawing_.line1.w = drawing_.line2.w = std::max(width() - 10, 1);
  drawing_.line1.y = height() - drawing_.lineWidth;
  setRect(Line1, drawing_.line1);
  setRect(Line2, drawing_.line2);
  if (drawing_.empty) return;
  // A caption that is not sized to its text spans the band; the calculations stand at its left.
  if (!drawing_.captionSized) drawing_.label.w = std::max(width() - 10, 2);
  setRect(Label, drawing_.label);
  // The new x is stored in the drawing as well as given to the labels, so a later place does not
  // move them back.
  for (FooterCalculation& c : drawing_.calculations) c.label.x = drawing_.label.x;
  for (lblsummary* calc : summaries()) {
    calc->move(drawing_.label.x, calc->y());
    calc->setCaption(std::string(calc->Caption()));
  }
}

// Matches the sample's texts to the labels by counting items, so the items must be read in the
// order they were drawn: the caption if shown, then a heading and a value for each total and each
// calculation.
void cntgroupfooter::drawItems(const PreviewBand& band, const std::vector<std::string>& texts) {
  // A band the preview keeps is drawn again from the request; the totals and calculations show the
  // sample's first group where the engine drew them.
  Requery(oRequest);
  size_t k = 0;
  auto next = [&]() -> int {
    while (k < band.items.size() && band.items[k].kind == PreviewItem::Kind::Line) ++k;
    // Gives the index of the next item that is not a line, or -1 at the end. For caption, line,
    // heading, value the calls give 0, 2 and 3, so the total takes texts[3].
    return k < band.items.size() ? static_cast<int>(k++) : -1;
  };
  if (drawing_.empty) return;
  if (drawing_.captionShown) next();
  for (FooterTotal& t : drawing_.totals) {
    if (!t.summed) continue;
    // The heading's item is passed over, as only the value is shown. Both calls run even when the
    // label is missing, or the columns after it would get the wrong texts.
    next();
    const int v = next();
    if (lblautosum* total = this->total(t.position); total && v >= 0 && static_cast<size_t>(v) < texts.size())
      showValue(total, std::string(rt::chars::trim(texts[static_cast<size_t>(v)])) + (t.hidden ? " " : ""), t.total, t.align);
  }
  const auto calcs = summaries();
  for (size_t c = 0; c < drawing_.calculations.size(); ++c) {
    // Same pair as for a total. The label joins both parts, so the caption "Average" with the
    // value "12.5" reads "Average: 12.5".
    next();
    const int v = next();
    FooterCalculation& calc = drawing_.calculations[c];
    if (c < calcs.size() && v >= 0 && static_cast<size_t>(v) < texts.size())
      showValue(calcs[c], calc.caption + ": " + std::string(rt::chars::trim(texts[static_cast<size_t>(v)])), calc.label, 0);
  }
}

std::vector<QWidget*> cntgroupfooter::itemWidgets() const {
  std::vector<QWidget*> out = madeWidgets();
  // The caption goes in front, followed by the made labels in the order they were made.
  out.insert(out.begin(), Label);
  return out;
}

void cntgroupfooter::fillMenu(QMenu& menu) {
  auto r = request();
  if (!r) return cntpreviewband::fillMenu(menu);
  for (const GroupMenuEntry& e : footerBandMenu(*r, workbenchShown(this))) {
    if (e.entry == GroupEntry::Separator) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(q(e.text));
    a->setEnabled(e.enabled);
    // Only these two kinds of entry get an action; another entry would show but do nothing. With
    // this as context, Qt drops the connection when the band is destroyed.
    if (e.entry == GroupEntry::Workbench) connect(a, &QAction::triggered, this, [this] { ShowWB(); });
    if (e.entry == GroupEntry::AddSummary) connect(a, &QAction::triggered, this, [this] { AddSummary(); });
  }
}

void cntgroupfooter::AddSummary() {
  auto r = request();
  // The right is checked here because several menus lead to this method.
  if (!r || !rightInForce(*r, "AllowGroupCalculations")) return;
  openSummary(this, r, nItem, 0);
  // The design is rebuilt even if the user cancelled, since openSummary gives no result.
  rebuild(this);
}

void cntgroupfooter::GroupOptions(int page) {
  openTab();
  auto r = request();
  if (!r || !oItem) return;
  // Inside a design window the Workbench is also switched to page 4, the number the constructor
  // puts in nPage.
  if (vxrepset* set = formSetOf(this)) set->Form1()->Tabs().setActivePage(4);
  openGroupOptions(this, oForm, r, nItem, page, groupItemName(*oItem));
}

void cntgroupfooter::captionMenu() {
  auto r = request();
  if (!r) return;
  bool chosen = false;
  const GroupEntry e = chooseGroupEntry(Label, footerCaptionMenu(*r, Label->isVisible()), &chosen);
  if (!chosen) return;
  if (e == GroupEntry::AddSummary) return AddSummary();
  // Only the label on screen is toggled, not the request, so the next placing sets it again from
  // the drawing.
  if (e == GroupEntry::HideShow) return Label->setVisible(!Label->isVisible());
  if (e == GroupEntry::GroupOptions) return GroupOptions(2);
}

void cntgroupfooter::totalMenu(lblautosum* total) {
  auto r = request();
  if (!r) return;
  bool chosen = false;
  // Watched from before the menu opens: events run while it is up, and the label may be deleted in
  // that time.
  const QPointer<lblautosum> target(total);
  // The prefix picks the free function that lists the entries, which this method's own name would
  // hide.
  const GroupEntry e = chooseGroupEntry(total, workbench::totalMenu(*r, total->Hidden, true, workbenchShown(this)), &chosen);
  if (!chosen || !target) return;
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::AddSummary) return AddSummary();
  // Show and Hide update the request and the label themselves, so no rebuild follows.
  if (e == GroupEntry::HideShow) return target->Hidden ? target->Show() : target->Hide();
  if (e == GroupEntry::GroupOptions) {
    // Opens page 1, and the design is rebuilt after the dialog. Without a sort line the caption
    // gets an empty name.
    openGroupOptions(this, oForm, r, nItem, 1, oItem ? groupItemName(*oItem) : std::string());
    rebuild(this);
  }
}

void cntgroupfooter::calculationDouble(lblsummary* calc) {
  if (vxrepset* set = formSetOf(this)) set->Form1()->Tabs().setActivePage(4);
  calc->Modify();
}

void cntgroupfooter::calculationMenu(lblsummary* calc) {
  auto r = request();
  if (!r) return;
  bool chosen = false;
  const QPointer<lblsummary> target(calc);
  const GroupEntry e = chooseGroupEntry(calc, workbench::calculationMenu(*r, workbenchShown(this)), &chosen);
  if (!chosen || !target) return;
  if (e == GroupEntry::Workbench) return ShowWB();
  if (e == GroupEntry::Modify) return target->Modify();
  // Rebuilds only when the calculation was really removed; a refusal leaves the preview as it is.
  if (e == GroupEntry::Remove && removeCalculation(*r, target->nGroup, target->nItem)) rebuild(this);
}

namespace {

// Argument 0 is the sort line, 2 the row and 3 the position, the last two with 1 as fallback.
// Argument 1 is not read and the request is null, so the band must get a Requery before it shows
// anything.
const ui::QtClassRegistrar headerRegistrar{"cntgroupheader", "vxlivedesign", [](shell::ObjectArgs& args) -> QObject* {
                                             return new cntgroupheader(lineArg(args), nullptr, numberArg(args, 2, 1),
                                                                       numberArg(args, 3, 1));
                                           }};
const ui::QtClassRegistrar footerRegistrar{"cntgroupfooter", "vxlivedesign", [](shell::ObjectArgs& args) -> QObject* {
                                             (void)objectArg;
                                             return new cntgroupfooter(lineArg(args), nullptr, numberArg(args, 2, 1),
                                                                       numberArg(args, 3, 1));
                                           }};
// Made without a parent, heading or line, so whoever creates it must take ownership; Hide and Show
// test for the missing parts.
const ui::QtClassRegistrar autosumRegistrar{"lblautosum", "vxlivedesign",
                                            [](shell::ObjectArgs&) -> QObject* { return new lblautosum; }};
const ui::QtClassRegistrar summaryRegistrar{"lblsummary", "vxlivedesign",
                                            [](shell::ObjectArgs&) -> QObject* { return new lblsummary; }};

}  // namespace

}  // namespace workbench
