/*
 * Builds the guide dialogs and registers a factory for each under its class name in vxforms. A
 * factory answers null when no windows are shown; otherwise it wraps the finished form in a
 * ui::DialogForm. The explainer, the master-detail window and the concept map only display text
 * and pictures and then close. The sample diagrams also hold a shell::DemoScreen, which is told of
 * the user's choice before the dialog ends. Boxes and lines are painted in paintEvent from fixed
 * coordinates, while labels, lists and buttons are child widgets laid over them, so the two sets
 * of numbers must be changed together.
 */
#include "editor/guidewindows.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// A label at a place of the form, word-wrapped when it is taller than a line.
ui::vxlabel* label(QWidget* form, const std::string& text, const QRect& at, bool border = false,
                   bool bold = false) {
  auto* l = new ui::vxlabel(text, form);
  // Plain text keeps Qt from guessing at rich text when a message or setting contains something
  // like a tag.
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(at);
  // The limit parts one-line places from taller ones: a label 24 high stays on one line, one 48
  // high wraps.
  l->setWordWrap(at.height() > 26);
  l->setAlignment(Qt::AlignCenter);
  if (border) l->setFrameShape(QFrame::Box);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

// Only creates and places the button; each form connects clicked itself, because the diagrams must
// tell their logic before closing.
ui::vxcmdbtn* closeButton(QWidget* form, const QRect& at) {
  auto* b = new ui::vxcmdbtn("\\<Close", form);
  b->setObjectName("cmdClose");
  b->setGeometry(at);
  b->setDefault(true);
  b->cancel = true;
  return b;
}

// A picture of the pictures folder; a missing one leaves its place empty.
void showPicture(QLabel& image, const std::string& file) {
  const std::string path = guidePicture(file);
  if (path.empty()) return;
  QPixmap picture(QString::fromStdString(path));
  // A file that is found but cannot be decoded gives a null pixmap, and the image is left as it
  // was.
  if (!picture.isNull()) image.setPixmap(picture);
}

// A box of the diagrams: a light frame with a shadow.
void paintBox(QPainter& p, const QRect& box) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xb8, 0xc2, 0xcc));
  // The shadow goes first, so the box painted afterwards covers all of it but a strip along the
  // right and bottom edges.
  p.drawRect(box.translated(4, 4));
  p.setPen(QPen(QColor(0x3b, 0x4a, 0x5a), 1));
  p.setBrush(QColor(0xf3, 0xf6, 0xfa));
  p.drawRect(box);
}

void paintHead(QPainter& p, QPoint from, QPoint tip) {
  // d is the line's direction with length 1; the lower bound of 1.0 avoids a division by zero when
  // both points coincide. For (140,116) to (140,148) d is (0,1), the base centre is (140,138) and
  // the corners are (135,138) and (145,138).
  const QPointF d = QPointF(tip - from) / std::max(1.0, std::hypot(tip.x() - from.x(), tip.y() - from.y()));
  const QPointF n(-d.y(), d.x());
  const QPointF base = QPointF(tip) - d * 10;
  QPolygonF head;
  head << QPointF(tip) << base + n * 5 << base - n * 5;
  // The head is filled with the pen's colour, so it follows whatever colour the caller set for the
  // line.
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
}

}  // namespace

// ---- vxexplan

vxexplan::vxexplan(QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxexplan");
  setCaption("Explainer");
  setFixedSize(460, 320);
  edtMessage = new ui::vxeditbox(this);
  edtMessage->setObjectName("edtMessage");
  edtMessage->setReadOnly(true);
  edtMessage->setGeometry(12, 12, 436, 256);
  cmdClose = closeButton(this, QRect(368, 280, 80, 28));
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Blank text is replaced by the explainer's apology, so the box is not left empty.
void vxexplan::Init(const std::string& text) {
  edtMessage->setPlainText(QString::fromStdString(explainerText(text)));
}

// ---- vxmastdt

vxmastdt::vxmastdt(QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxmastdt");
  setCaption("Master-Detail Explanation");
  setFixedSize(560, 420);
  label(this, MasterDetailGuide::kHeading, QRect(12, 8, 536, 24), false, true);
  label(this, "Before", QRect(12, 36, 260, 20));
  label(this, "After", QRect(288, 36, 260, 20));
  imgBefore = new ui::vximage(this);
  imgBefore->setObjectName("imgBefore");
  imgBefore->setGeometry(12, 58, 260, 180);
  imgBefore->setAlignment(Qt::AlignCenter);
  imgAfter = new ui::vximage(this);
  imgAfter->setObjectName("imgAfter");
  imgAfter->setGeometry(288, 58, 260, 180);
  imgAfter->setAlignment(Qt::AlignCenter);
  edtMessage = new ui::vxeditbox(this);
  edtMessage->setObjectName("edtMessage");
  edtMessage->setEnabled(false);
  edtMessage->setGeometry(12, 248, 536, 120);
  cmdClose = closeButton(this, QRect(468, 380, 80, 28));
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
  Timer1 = new ui::vxtimer(this);
  // The timer stays off until Init finds a positive time-out; when it fires it is switched off
  // before the window closes, so it cannot fire a second time.
  Timer1->setEnabled(false);
  connect(Timer1, &ui::vxtimer::timer, this, [this] {
    Timer1->setEnabled(false);
    accept();
  });
}

void vxmastdt::Init() {
  // The settings and the help row are read here and not in the constructor, so VX_HELP must stand
  // on its row before this call.
  const MasterDetailGuide guide;
  setCaption(guide.caption);
  showPicture(*imgBefore, MasterDetailGuide::kBefore);
  showPicture(*imgAfter, MasterDetailGuide::kAfter);
  edtMessage->setPlainText(QString::fromStdString(guide.help));
  if (guide.timeoutSeconds > 0) {
    // Seconds become milliseconds, 30 giving 30000, and the interval is set before the timer is
    // enabled.
    Timer1->setInterval(guide.timeoutSeconds * 1000);
    Timer1->setEnabled(true);
  }
}

// ---- vxnavmap

vxnavmap::vxnavmap(QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxnavmap");
  setCaption("Kelvane! -- Conceptual Overview");
  setFixedSize(690, 470);
  // From first to last these frame the request manager, the workbench and the output kinds; the
  // label places below are chosen to fall inside them.
  boxes_ = {QRect(20, 20, 240, 96), QRect(20, 150, 340, 262), QRect(410, 150, 260, 262)};
  // Where each label of the map stands, in the labels' order.
  const QRect step(0, 0, 300, 24), kind(0, 0, 108, 24);
  std::vector<std::pair<QRect, int>> places;        // the place and its style: 0 plain, 1 framed, 2 a heading
  places.push_back({QRect(30, 28, 220, 24), 2});    // the request manager
  places.push_back({QRect(30, 56, 220, 48), 0});    // its master list
  places.push_back({step.translated(40, 188), 1});  // describe
  places.push_back({step.translated(40, 248), 1});  // filters
  places.push_back({step.translated(40, 278), 1});  // groups
  places.push_back({step.translated(40, 308), 1});  // output
  places.push_back({QRect(430, 160, 220, 24), 1});  // press run
  // Six output kinds, Reports to ASCII, go down the left column 32 apart, with tops from 200 to
  // 360.
  for (int i = 0; i < 6; ++i) places.push_back({kind.translated(426, 200 + 32 * i), 1});
  places.push_back({kind.translated(546, 200), 1});  // labels
  places.push_back({kind.translated(546, 232), 1});  // mail-merge
  places.push_back({kind.translated(546, 360), 0});  // and more
  places.push_back({QRect(30, 158, 320, 24), 2});    // the workbench
  places.push_back({QRect(30, 344, 320, 56), 0});    // its live preview
  places.push_back({kind.translated(546, 264), 1});  // PDFs
  places.push_back({kind.translated(546, 296), 1});  // documents
  places.push_back({kind.translated(546, 328), 1});  // pivot tables
  // The last label stands at 218, between "Describe the Request" at 188 and the filters at 248:
  // the order of the labels is not their order on the screen.
  places.push_back({step.translated(40, 218), 1});   // items
  const std::vector<std::string> texts = navigationMapLabels();
  // Pairing stops at the shorter list, so a label without a place is not created.
  for (size_t i = 0; i < texts.size() && i < places.size(); ++i)
    labels.push_back(label(this, texts[i], places[i].first, places[i].second == 1, places[i].second == 2));
  cmdClose = closeButton(this, QRect(590, 430, 80, 28));
  // Takes back the default that closeButton sets for the other forms.
  cmdClose->setDefault(false);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

void vxnavmap::paintEvent(QPaintEvent* event) {
  ui::vxform::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Boxes are painted before the arrows; the labels are child widgets, so Qt draws them on top of
  // both.
  for (const QRect& box : boxes_) paintBox(p, box);
  p.setPen(QPen(QColor(0x2f, 0x6f, 0xd6), 2));
  // Each arrow starts on the edge of one box and stops 2 short of the next: the first ends at 148,
  // above the workbench box that begins at 150.
  const std::pair<QPoint, QPoint> arrows[] = {{{140, 116}, {140, 148}}, {{360, 280}, {408, 280}}};
  for (const auto& [from, to] : arrows) {
    p.drawLine(from, to);
    paintHead(p, from, to);
  }
}

// ---- the diagrams

SampleDiagram::SampleDiagram(std::shared_ptr<shell::DemoScreen> logic, QWidget* parent)
    : ui::vxform(parent), logic_(std::move(logic)) {
  setFixedSize(660, 440);
  // One box for each entry of sampleTables(), in the same order: SALESMAN left, DEALERS right,
  // CARS between them and EXPENSES below. The loop indexes boxes_ by table, so a fifth table needs
  // a fifth box.
  boxes_ = {QRect(20, 40, 150, 64), QRect(490, 40, 150, 64), QRect(255, 40, 150, 64),
            QRect(255, 240, 150, 64)};
  const std::vector<SampleTable>& tables = sampleTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    auto* list = new ui::vxcombobox(this);
    // The member name is what list() searches for.
    list->setObjectName(tables[i].member);
    for (const std::string& entry : tables[i].entries)
      if (entry == kDivider)
        list->insertSeparator(list->count());
      else
        list->addItem(QString::fromStdString(entry));
    // The list sits inside its box with 12 free at the sides and 20 above and below, so a box of
    // 150 by 64 holds a list of 126 by 24.
    list->setGeometry(boxes_[i].adjusted(12, 20, -12, -20));
    // A list is only to look at: whatever is chosen, it shows its table's name again.
    connect(list, &QComboBox::activated, list, [list] { list->setCurrentIndex(SampleTable::kShown); });
  }
  // The position is provisional; the derived constructors move the button into their own row.
  cmdClose = closeButton(this, QRect(0, 0, 90, 28));
  // The logic is told here directly, since QDialog::accept does not pass through reject.
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    logic_->close();
    accept();
  });
}

// Answers null when no combo box of that name exists in the form.
ui::vxcombobox* SampleDiagram::list(const char* member) const {
  return findChild<ui::vxcombobox*>(member);
}

ui::vxcmdbtn* SampleDiagram::button(const std::string& caption, int x, int width, const std::string& screen) {
  auto* b = new ui::vxcmdbtn(caption, this);
  // The row is measured from the form's present height, so a subclass with another size must set
  // it before calling this: 370 gives 330, 440 gives 400.
  b->setGeometry(x, height() - 40, width, 28);
  // The screen name is captured by copy, as the click comes long after the caller's string may be
  // gone. The logic gets the choice before the window closes, and close() is not called on this
  // path.
  connect(b, &QPushButton::clicked, this, [this, screen] {
    logic_->choose(screen);
    accept();
  });
  return b;
}

void SampleDiagram::reject() {
  // The close box ends the guide as Close does.
  logic_->close();
  ui::vxform::reject();
}

void SampleDiagram::paintEvent(QPaintEvent* event) {
  ui::vxform::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (const QRect& box : boxes_) paintBox(p, box);
  for (const Arrow& a : arrows_) {
    p.setPen(QPen(a.red ? QColor(0xd0, 0x1c, 0x1c) : QColor(0x3b, 0x4a, 0x5a), a.red ? 2 : 1.5));
    // A path of three points gives two joined lines, and the head takes its direction from the
    // last two points.
    for (size_t i = 1; i < a.path.size(); ++i) p.drawLine(a.path[i - 1], a.path[i]);
    // An arrow with a picture gets no painted head, because vxdemoer has put an image widget
    // there.
    if (a.picture.empty() && a.path.size() > 1) paintHead(p, a.path[a.path.size() - 2], a.path.back());
  }
}

namespace {

// One arrow as drawn: its line through the points, the place of its caption and the picture for
// its head. The caption is also the key by which the views choose their red arrows.
struct Route {
  const char* caption;
  std::vector<QPoint> path;
  QRect label;
  const char* picture;  // the sample diagram's arrow picture at the head
};

// The arrows of the diagrams, in the relationships' order, and "Paid to" of the views last.
const std::vector<Route>& routes() {
  // The points are tied to the boxes of SampleDiagram. "Sold by" leaves the CARS box at its left
  // edge, 255, and stops at 172, just right of the SALESMAN box that ends at 170; moving a box
  // means changing its routes and label places too.
  static const std::vector<Route> all = {
      {"Sold by", {{255, 72}, {172, 72}}, QRect(176, 50, 76, 20), "leftarrow.bmp"},
      {"Purchased", {{405, 58}, {488, 58}}, QRect(406, 36, 82, 20), "rightarrow.bmp"},
      {"From", {{405, 264}, {540, 264}, {540, 106}}, QRect(430, 242, 90, 20), "up2.bmp"},
      {"Sold to", {{405, 88}, {488, 88}}, QRect(406, 92, 82, 20), "rightarrow.bmp"},
      {"Incur", {{330, 104}, {330, 238}}, QRect(336, 160, 60, 20), "downarrow.bmp"},
      {"Paid to", {{405, 290}, {600, 290}, {600, 106}}, QRect(500, 294, 80, 20), ""},
  };
  return all;
}

}  // namespace

vxdemoer::vxdemoer(std::shared_ptr<shell::DemoScreen> logic, shell::ObjectArgs&)
    : SampleDiagram(std::move(logic)) {
  setObjectName("vxdemoer");
  setCaption("Sample Data: Car Broker System -- File Relationships ");
  // Replaces the base's height of 440 before button() measures from it.
  setFixedSize(660, 370);
  for (const Route& r : routes()) {
    // This arrow belongs to the views alone and has no picture.
    if (std::string_view(r.caption) == "Paid to") continue;
    arrows_.push_back({r.caption, r.path, false, r.picture});
    label(this, r.caption, r.label);
    // The arrow's picture, its tip on the line's end.
    auto* head = new ui::vximage(this);
    const QPoint tip = r.path.back(), before = r.path[r.path.size() - 2];
    // d is the direction of the last segment as -1, 0 or 1 on each axis. For "Sold by" it is
    // (-1,0), so the 16 by 16 image lands at (172,64) with the middle of its left edge on the tip
    // (172,72).
    const QPoint d(tip.x() == before.x() ? 0 : (tip.x() > before.x() ? 1 : -1),
                   tip.y() == before.y() ? 0 : (tip.y() > before.y() ? 1 : -1));
    head->setGeometry(QRect(tip - QPoint(8, 8) - d * 8, QSize(16, 16)));
    showPicture(*head, r.picture);
  }
  cmdClose->move(370, height() - 40);
  cmdDemoViews = button("\\<Demo Use of \"Views\"", 470, 170, "Demo");
  cmdDemoViews->setObjectName("cmdDemoViews");
}

ViewDiagramForm::ViewDiagramForm(const ViewDiagram& view, std::shared_ptr<shell::DemoScreen> logic)
    : SampleDiagram(std::move(logic)) {
  setObjectName(QString::fromStdString(view.className));
  setCaption(kViewTitle);
  for (const Route& r : routes()) {
    const bool red = std::find(view.red.begin(), view.red.end(), r.caption) != view.red.end();
    // The empty picture makes paintEvent draw the head, in the same colour as the line.
    arrows_.push_back({r.caption, r.path, red, ""});
    ui::vxlabel* l = label(this, r.caption, r.label);
    if (red) l->setStyleSheet("color: #d01c1c;");
  }
  // The view's caption under the picture.
  int y = 318;
  for (const std::string& line : view.caption) {
    // Three unwrapped lines stand at 318, 340 and 362 and end at 384; one wrapped line ends at
    // 366. Both stay above the buttons at 400, and only the line at 318 is bold.
    const int height = view.wrapped ? 48 : 22;
    ui::vxlabel* l = label(this, line, QRect(20, y, 620, height), false, y == 318);
    l->setWordWrap(view.wrapped);
    y += height;
  }
  // The same row that button() works out from the height of 440, with Close ending at 430, before
  // the next button at 436.
  cmdClose->move(340, 400);
  cmdOtherView = button(view.otherCaption, 436, 110, view.otherScreen);
  cmdOtherView->setObjectName("cmdOtherView");
  cmdSample = button("\\<Sample Data...", 552, 90, "Sample");
  cmdSample->setObjectName("cmdSample");
}

namespace {

rt::ObjectRef sample(shell::ObjectArgs& args) {
  auto logic = shell::formLogic<shell::DemoScreen>(args);
  // Without demo logic in the arguments or without windows there is nothing to open, and the
  // caller gets null.
  if (!logic || !ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<vxdemoer>(logic, args));
}

rt::ObjectRef view(const ViewDiagram& v, shell::ObjectArgs& args) {
  auto logic = shell::formLogic<shell::DemoScreen>(args);
  if (!logic || !ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<ViewDiagramForm>(v, logic));
}

constexpr const char* kForms = "vxforms";
const shell::ClassRegistrar explainerClass("vxexplan", kForms, [](shell::ObjectArgs& args) -> rt::ObjectRef {
  if (!ui::showsWindows()) return nullptr;
  auto w = std::make_unique<vxexplan>();
  // A missing or non-text first argument counts as empty, which Init turns into the apology.
  w->Init(!args.empty() && args[0].isText() ? args[0].asString() : std::string());
  return std::make_shared<ui::DialogForm>(std::move(w));
});
const shell::ClassRegistrar masterDetailClass("vxmastdt", kForms, [](shell::ObjectArgs&) -> rt::ObjectRef {
  if (!ui::showsWindows()) return nullptr;
  auto w = std::make_unique<vxmastdt>();
  // Init runs before the form is wrapped, so the texts and any time-out are set when the caller
  // receives it.
  w->Init();
  return std::make_shared<ui::DialogForm>(std::move(w));
});
const shell::ClassRegistrar navMapClass("vxnavmap", kForms, [](shell::ObjectArgs&) -> rt::ObjectRef {
  if (!ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<vxnavmap>());
});
const shell::ClassRegistrar sampleClass("vxdemoer", kForms, sample);
// Both diagram classes share one form type; the registered name decides which description it is
// built from.
const shell::ClassRegistrar expenseClass("vxdemov2", kForms,
                                         [](shell::ObjectArgs& a) { return view(expenseView(), a); });
const shell::ClassRegistrar inventoryClass("vxdemov3", kForms,
                                           [](shell::ObjectArgs& a) { return view(inventoryView(), a); });

}  // namespace

}  // namespace editor::windows
