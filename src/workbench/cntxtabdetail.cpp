/*
 * Presents the state of logic_ as a sample cross-tab and feeds clicks, list choices and drops back
 * into it. A user action runs one handler, which calls the logic and then showState, so the
 * widgets are rewritten from the logic's fields and are not read back as a source of truth.
 * Requery prepares the host, the sample source and the font before the logic reads the request,
 * and showState comes last. The grid comes from two places that share cellRect: paintEvent draws
 * frames and inner cells, while child labels hold headings and sums.
 */
#include "workbench/cntxtabdetail.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "model/orequest.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/cntpreview.h"
#include "workbench/cntxtabitems.h"
#include "workbench/detaillayout.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The mock-up's measures: margin, row-header and cell widths, heading and row heights.
constexpr int kMargin = 8, kRowHeader = 150, kCell = 90, kHeading = 22, kRow = 20;
// Clears the controls above the grid: the column box ends at 34 + 22 = 56 and its sort buttons at
// 33 + 24 = 57, so 62 leaves a gap.
constexpr int kGridTop = 62;
// Must hold everything placeControls stacks up: the grid ends at y 163, the buttons below it span
// 169 to 193, and the title starts at 199 and is 36 high, ending at 235.
constexpr int kBandHeight = 238;
constexpr int kButton = 24;

// A size of zero or less becomes 8 points, because QFont does not accept a point size that is not
// positive. Underline and strike-out are looked up as characters in the style text, so a style
// containing "U-" sets both.
QFont qfontOf(const rt::Font& f) {
  QFont font(q(f.face));
  font.setPointSizeF(f.size > 0 ? f.size : 8);
  font.setBold(f.bold());
  font.setItalic(f.italic());
  font.setUnderline(f.style.find('U') != std::string::npos);
  font.setStrikeOut(f.style.find('-') != std::string::npos);
  return font;
}

// One axis's pair of sort buttons, each 24 by 24, with its caption.
QFrame* sortPair(QWidget* parent, const char* name, const char* ascendingPicture, const char* descendingPicture,
                 ui::vxcmdbtn*& ascending, ui::vxcmdbtn*& descending) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  ascending = panelButton(frame, (std::string(name) + "Ascending").c_str(), "", 0);
  descending = panelButton(frame, (std::string(name) + "Descending").c_str(), "", 0);
  ascending->setIcon(panelPicture(ascendingPicture));
  descending->setIcon(panelPicture(descendingPicture));
  ascending->setToolTip("Ascending");
  descending->setToolTip("Descending");
  // A QButtonGroup is exclusive by default: checking one button releases the other, and a click on
  // the pressed one leaves it pressed. The frame owns the group.
  auto* group = new QButtonGroup(frame);
  for (ui::vxcmdbtn* b : {ascending, descending}) {
    b->setCheckable(true);
    // Push buttons inside a dialog are auto-default unless told otherwise, and would then answer
    // Enter.
    b->setAutoDefault(false);
    group->addButton(b);
  }
  ascending->setGeometry(0, 0, kButton, kButton);
  descending->setGeometry(kButton + 2, 0, kButton, kButton);
  frame->resize(2 * kButton + 2, kButton);
  return frame;
}

// The caption is a placeholder that stays until the first showState writes the logic's text over
// it.
ui::vx80label* valueLabel(QWidget* parent, const std::string& name, Qt::Alignment align) {
  auto* l = panelLabel(parent, name.c_str(), kSampleCaption);
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

}  // namespace

// Builds and connects the controls but does not call showState, so lists, samples and check marks
// first appear with Requery.
cntxtabdetail::cntxtabdetail(QWidget* parent) : ui::cntrepband(parent) {
  setObjectName("cntxtabdetail");
  cboCalcType = new ui::vx80combo(this);
  cboCalcType->setObjectName("cboCalcType");
  lblOf = panelLabel(this, "lblOf", "o&f");
  cboCalcFld = new ui::vx80combo(this);
  cboCalcFld->setObjectName("cboCalcFld");
  lblOf->setBuddy(cboCalcFld);
  txtRows = new CrossTabSlot(this);
  txtRows->setObjectName("txtRows");
  txtColumns = new CrossTabSlot(this);
  txtColumns->setObjectName("txtColumns");
  // The X pair sorts the row axis and the Y pair the column axis; sortClick below takes true for
  // the X buttons.
  opg_X_sort = sortPair(this, "opg_X_sort", "sortvaz.bmp", "sortvza.bmp", optXAscending, optXDescending);
  opg_Y_sort = sortPair(this, "opg_Y_sort", "sorthaz.bmp", "sorthza.bmp", optYAscending, optYDescending);
  lblXSort = panelLabel(this, "lblXSort", "&Sort");
  lblXSort->setBuddy(optXAscending);
  lblYSort = panelLabel(this, "lblYSort", "S&ort");
  lblYSort->setBuddy(optYAscending);
  for (size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    // Object names count from 1 and the arrays from 0, so lblRowValue[0] is named "lblRowValue1".
    lblRowValue[i] = valueLabel(this, "lblRowValue" + n, Qt::AlignLeft);
    lblColumnValue[i] = valueLabel(this, "lblColumnValue" + n, Qt::AlignRight);
    lblRowSum[i] = valueLabel(this, "lblRowSum" + n, Qt::AlignRight);
    lblColumnSum[i] = valueLabel(this, "lblColumnSum" + n, Qt::AlignRight);
    for (ui::vx80label* l : {lblRowValue[i], lblColumnValue[i], lblRowSum[i], lblColumnSum[i]}) l->setMargin(3);
  }
  chkRowSums = new ui::vxchkbox("&Row Summary", this);
  chkRowSums->setObjectName("chkRowSums");
  chkColSums = new ui::vxchkbox("&Column Summary", this);
  chkColSums->setObjectName("chkColSums");
  lblTitle = panelLabel(this, "lblTitle", "");
  lblTitle->setWordWrap(true);
  lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Tab reaches the lists, the sort buttons and the summary boxes in the order they are read.
  QWidget* order[] = {cboCalcType, cboCalcFld, optYAscending, optYDescending, optXAscending,
                      optXDescending, chkRowSums, chkColSums};
  for (QWidget* w : order) w->setFocusPolicy(Qt::StrongFocus);
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // Pointing at a control highlights the band, as pointing at the band does.
  for (QWidget* w : {static_cast<QWidget*>(cboCalcType), static_cast<QWidget*>(cboCalcFld),
                     static_cast<QWidget*>(txtRows), static_cast<QWidget*>(txtColumns),
                     static_cast<QWidget*>(optXAscending), static_cast<QWidget*>(optXDescending),
                     static_cast<QWidget*>(optYAscending), static_cast<QWidget*>(optYDescending)})
    w->installEventFilter(this);

  // The slot does not write the dropped name into itself. The logic gets it, and showState then
  // displays whatever row text the logic holds afterwards.
  connect(txtRows, &CrossTabSlot::dropped, this, [this](const std::string& name) {
    logic_.dropOnRows(name);
    showState();
  });
  connect(txtColumns, &CrossTabSlot::dropped, this, [this](const std::string& name) {
    logic_.dropOnColumns(name);
    showState();
  });
  // The logic offers flips, not a set direction, so the requested direction is compared first.
  // With rowDescending false, a click on Ascending compares false with false and flips nothing; a
  // click on Descending flips once. Without the test, clicking the pressed button would reverse
  // the sort.
  auto sortClick = [this](bool rows, bool descending) {
    // Only the other button of the pair changes the direction.
    if (descending != (rows ? logic_.rowDescending : logic_.columnDescending))
      rows ? logic_.flipRowSort() : logic_.flipColumnSort();
    // Qt has already moved the check mark by the time clicked arrives; this puts it back in line
    // with the logic's direction, whether or not that changed.
    showState();
  };
  connect(optXAscending, &QPushButton::clicked, this, [sortClick] { sortClick(true, false); });
  connect(optXDescending, &QPushButton::clicked, this, [sortClick] { sortClick(true, true); });
  connect(optYAscending, &QPushButton::clicked, this, [sortClick] { sortClick(false, false); });
  connect(optYDescending, &QPushButton::clicked, this, [sortClick] { sortClick(false, true); });
  // The activated signal comes from a user's choice and not from setCurrentIndex, so showState's
  // own writes do not return here as choices.
  connect(cboCalcType, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    logic_.chooseCalculation(entry);
    showState();
  });
  connect(cboCalcFld, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    logic_.chooseValue(entry);
    showState();
  });
  connect(chkRowSums, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setRowSummary(on);
    showState();
  });
  connect(chkColSums, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setColumnSummary(on);
    showState();
  });
  // The size has to be set before placeControls, which derives the title's width from width(): 640
  // - 2 * 8 = 624.
  resize(640, kBandHeight);
  placeControls();
}

cntxtabdetail::~cntxtabdetail() = default;

// Measures the full grid, 510 by 102, with the sum row and column included even when they are
// hidden. The controls below therefore stay put when a summary is switched.
QRect cntxtabdetail::gridRect() const {
  return QRect(kMargin, kGridTop, kRowHeader + 4 * kCell, kHeading + 4 * kRow);
}

QRect cntxtabdetail::cellRect(int r, int c) const {
  // Row and column 0 are the headings; 4 is the row sums' column and the column sums' row.
  const int x = c == 0 ? kMargin : kMargin + kRowHeader + (c - 1) * kCell;
  // For r = 2 and c = 1 the cell starts at x = 8 + 150 = 158 and y = 62 + 22 + 20 = 104 and is 90
  // by 20. Row 0 and column 0 have sizes of their own, hence the separate cases.
  const int y = r == 0 ? kGridTop : kGridTop + kHeading + (r - 1) * kRow;
  return QRect(x, y, c == 0 ? kRowHeader : kCell, r == 0 ? kHeading : kRow);
}

// Positions are fixed; the title's width alone depends on the band's width, so call this after a
// resize.
void cntxtabdetail::placeControls() {
  cboCalcType->setGeometry(kMargin, 6, 140, 22);
  lblOf->setGeometry(kMargin + 146, 6, 18, 22);
  cboCalcFld->setGeometry(kMargin + 168, 6, 170, 22);
  const int columnsLeft = kMargin + kRowHeader;
  txtColumns->setGeometry(columnsLeft, 34, 3 * kCell, 22);
  lblYSort->setGeometry(columnsLeft + 3 * kCell + 6, 34, 30, 22);
  opg_Y_sort->move(columnsLeft + 3 * kCell + 38, 33);
  // The row box fills the grid's top left corner cell, inset so that the painted frame stays
  // visible around it.
  txtRows->setGeometry(cellRect(0, 0).adjusted(2, 1, -2, -1));
  for (int i = 0; i < 3; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A frame drawn by drawRect reaches one pixel past the cell, onto the next cell's left and top
    // lines. Moving the label's left and top in by one keeps it off all four lines.
    lblColumnValue[k]->setGeometry(cellRect(0, i + 1).adjusted(1, 1, 0, 0));
    lblRowValue[k]->setGeometry(cellRect(i + 1, 0).adjusted(1, 1, 0, 0));
    lblRowSum[k]->setGeometry(cellRect(i + 1, 4).adjusted(1, 1, 0, 0));
    lblColumnSum[k]->setGeometry(cellRect(4, i + 1).adjusted(1, 1, 0, 0));
  }
  // QRect::bottom() is the last row inside the rectangle, 62 + 102 - 1 = 163, which makes this
  // 169.
  const int below = gridRect().bottom() + 6;
  lblXSort->setGeometry(kMargin, below, 30, kButton);
  opg_X_sort->move(kMargin + 32, below);
  chkRowSums->setGeometry(columnsLeft, below, 130, kButton);
  chkColSums->setGeometry(columnsLeft + 136, below, 150, kButton);
  lblTitle->setGeometry(kMargin, below + kButton + 6, std::max(width() - 2 * kMargin, 100), 36);
}

// ---- the redraw

void cntxtabdetail::Requery(rt::ObjectRef request) {
  // The base class sees every request, even one that the cast below turns down. After a null or
  // foreign request the rest of the band keeps its previous state.
  ui::cntrepband::Requery(request);
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r) return;
  if (auto* host = dynamic_cast<PanelHost*>(window())) logic_.setHost(host);
  // In a live preview the samples come through the query engine; alone, the band shows the fixed ones.
  cntpreview* preview = nullptr;
  // Climbs the parents to the nearest cntpreview and ends with null when the band stands outside
  // one.
  for (QWidget* w = parentWidget(); w && !preview; w = w->parentWidget()) preview = qobject_cast<cntpreview*>(w);
  // The source is made once, at the first Requery inside a preview, and must be set before
  // logic_.Requery. querySource_ owns it; the logic receives a plain pointer.
  if (preview && !querySource_) {
    querySource_ = std::make_unique<QueryAxisSource>();
    logic_.setSource(querySource_.get());
  }
  // Kept in a member because both showState, for the labels, and paintEvent, for the cells, need
  // it.
  detailFont_ = qfontOf(styleDetailFont(*r));
  resize(width(), kBandHeight);
  logic_.Requery(r);
  showState();
}

// Entries are added one for one, so a list position equals an index into logic_.calculations. That
// is why a marked entry is disabled rather than left out: dropping it would shift the positions
// after it.
void cntxtabdetail::fillCalculations() {
  if (cboCalcType->count() == static_cast<int>(logic_.calculations.size())) return;
  cboCalcType->clear();
  for (const std::string& e : logic_.calculations) {
    cboCalcType->addItem(q(CrossTabBandLogic::shown(e)));
    // A marked entry is listed but cannot be chosen.
    if (e.starts_with('\\'))
      if (auto* m = qobject_cast<QStandardItemModel*>(cboCalcType->model()))
        m->item(cboCalcType->count() - 1)->setEnabled(false);
  }
}

void cntxtabdetail::fillValues() {
  if (cboCalcFld->count() == static_cast<int>(logic_.values.size())) return;
  cboCalcFld->clear();
  for (const std::string& e : logic_.values) cboCalcFld->addItem(q(e));
}

void cntxtabdetail::showState() {
  const CrossTabBandLogic& s = logic_;
  // The blockers last until the function returns and keep refilling and checking from being
  // announced as changes.
  QSignalBlocker b1(cboCalcType), b2(cboCalcFld), b3(chkRowSums), b4(chkColSums);
  // Both lists must be filled before their current index is set, as an index beyond the entries
  // selects nothing.
  fillCalculations();
  fillValues();
  cboCalcType->setCurrentIndex(s.calculation);
  cboCalcFld->setCurrentIndex(s.value);
  txtRows->setText(q(s.rowText));
  txtColumns->setText(q(s.columnText));
  // What the owner's locks cover is read-only here.
  txtRows->setEnabled(s.axesEditable());
  txtColumns->setEnabled(s.columnBoxEnabled && s.axesEditable());
  cboCalcType->setEnabled(!s.itemsLocked);
  cboCalcFld->setEnabled(s.valueListEnabled && !s.itemsLocked);
  // Disabling the frame disables both buttons inside it. The captions are not its children, so
  // they copy its state below.
  opg_X_sort->setEnabled(s.rowSortsEnabled && !s.sortsLocked);
  opg_Y_sort->setEnabled(s.columnSortsEnabled && !s.sortsLocked);
  lblXSort->setEnabled(opg_X_sort->isEnabled());
  lblYSort->setEnabled(opg_Y_sort->isEnabled());
  // An exclusive group ignores unchecking its checked button, so the call with true does the
  // switch. Going from ascending to descending, the first call has no effect and the next one
  // checks Descending and releases Ascending.
  optXAscending->setChecked(!s.rowDescending);
  optXDescending->setChecked(s.rowDescending);
  optYAscending->setChecked(!s.columnDescending);
  optYDescending->setChecked(s.columnDescending);
  chkRowSums->setChecked(s.rowSummary);
  chkColSums->setChecked(s.columnSummary);
  chkRowSums->setEnabled(!s.itemsLocked);
  chkColSums->setEnabled(s.columnSummaryEnabled && !s.itemsLocked);
  for (size_t i = 0; i < 3; ++i) {
    lblRowValue[i]->setText(q(s.rowValues[i]));
    lblColumnValue[i]->setText(q(s.columnValues[i]));
    // A long value is cut at the box's edge; the tooltip holds all of it.
    lblRowValue[i]->setToolTip(q(s.rowValues[i]));
    lblColumnValue[i]->setToolTip(q(s.columnValues[i]));
    lblRowSum[i]->setText(q(s.sumText));
    lblColumnSum[i]->setText(q(s.sumText));
    lblRowSum[i]->setVisible(s.rowSummary);
    lblColumnSum[i]->setVisible(s.columnSummary);
    for (ui::vx80label* l : {lblRowValue[i], lblColumnValue[i], lblRowSum[i], lblColumnSum[i]}) l->setFont(detailFont_);
  }
  lblTitle->setText(q(s.title));
  // Runs again so that the title takes up the band's current width.
  placeControls();
  // The labels repaint themselves, but the painted frames and cells depend on the logic's summary
  // flags and sum text and need this call.
  update();
}

void cntxtabdetail::paintEvent(QPaintEvent* event) {
  ui::cntrepband::paintEvent(event);
  QPainter p(this);
  const bool rowSums = logic_.rowSummary, columnSums = logic_.columnSummary;
  // The heading row and column are not counted, so the loops run from 0 up to and including these
  // numbers: 16 cells without sums, 25 with both.
  const int columns = rowSums ? 4 : 3, rows = columnSums ? 4 : 3;
  // The frame of each cell, the headings on a light fill.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const QRect cell = cellRect(r, c);
      // Filling comes before the frame, since it covers the cell's own left and top lines.
      if (r == 0 || c == 0) p.fillRect(cell, QColor(236, 236, 236));
      p.setPen(QColor(128, 128, 128));
      p.drawRect(cell);
    }
  // The cells show what the value item's sums look like.
  p.setFont(detailFont_);
  p.setPen(Qt::black);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      p.drawText(cellRect(r, c).adjusted(3, 1, -3, 0), Qt::AlignRight | Qt::AlignVCenter, q(logic_.sumText));
  // The corner where both sums meet has no label, so it is painted here, and exists only when both
  // summaries are on.
  if (rowSums && columnSums)
    p.drawText(cellRect(4, 4).adjusted(3, 1, -3, 0), Qt::AlignRight | Qt::AlignVCenter, q(logic_.sumText));
}

// The event is only observed: it goes on to the base class, and the control still receives its own
// Enter.
bool cntxtabdetail::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) mouseEntered();
  return ui::cntrepband::eventFilter(watched, event);
}

namespace {

// Constructed during static initialisation. The factory ignores its arguments and gives the band
// no parent, so whoever asks for it must place and own it.
const ui::QtClassRegistrar registrar{"cntxtabdetail", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntxtabdetail; }};

}  // namespace

}  // namespace workbench
