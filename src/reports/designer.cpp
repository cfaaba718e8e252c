// The layout designer window, its band view and its dialogs.

#include "reports/designer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "reports/command.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "reports/preview.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace rpt {

namespace {

// Layout positions are in ten-thousandths of an inch. This is the number of pixels an inch takes
// at zoom 1, and both the mouse conversion and the painting use it, so they must go on sharing it.
constexpr double kScreenDpi = 96;
constexpr int kHandle = 6;  // the selection handles, in pixels

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// When no other character is found, both searches give npos, so testing the first is enough to
// answer with an empty string.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A text as the literal a text object or a format holds: in double quotes, or in brackets when the text
// has a double quote itself (and in apostrophes when it has both kinds of quote marks but no apostrophe).
std::string literalOf(const std::string& text) {
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  if (text.find(']') == std::string::npos) return "[" + text + "]";
  // No delimiter is free when the text has a double quote, an apostrophe and a closing bracket, so
  // the double quotes are changed to apostrophes: a"b'c] is stored as "a'b'c]", which is not quite
  // what was typed.
  std::string t = text;
  std::replace(t.begin(), t.end(), '"', '\'');
  return "\"" + t + "\"";
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The position in this list is the number stored in `totaltype`: Sum is 2. Changing the order
// would change the meaning of saved layouts, and the dialogs clamp to 0 to 7, so the eight entries
// belong with that limit.
const char* const kCalcs[] = {"Nothing", "Count", "Sum", "Average", "Lowest", "Highest", "Standard deviation", "Variance"};

// The reset choices: the end of the report, of a page, of a column, and of each group.
std::vector<std::pair<std::string, int>> resets(const DesignerModel& m) {
  std::vector<std::pair<std::string, int>> out{{"End of report", 1}, {"End of page", 2}, {"End of column", 3}};
  // Groups are numbered in the order in which bands() gives their headers, starting at 6: the
  // first group is 5 + 1 and the second 5 + 2.
  int g = 0;
  for (const auto& b : m.bands())
    if (b.code == band::GroupHeader) out.emplace_back(b.caption, 5 + ++g);
  return out;
}

// The code travels as item data, because the row and the code differ: the first group sits in row
// 3 but has code 6. A stored 0 is shown as the end of the report, and a code that matches no entry
// leaves the box on its first row.
void fillResets(QComboBox* box, const DesignerModel& m, int current) {
  for (const auto& [caption, code] : resets(m)) {
    box->addItem(qs(caption), code);
    if (code == current || (current == 0 && code == 1)) box->setCurrentIndex(box->count() - 1);
  }
}

QString colourText(int r, int g, int b) { return QString("%1,%2,%3").arg(r).arg(g).arg(b); }
// Reads what colourText writes, with blanks allowed around the numbers: "255, 0, 12" is accepted
// and "256,0,0" is not. The three outputs are written only after every check has passed, so a
// failed read leaves the old colour in place; ObjectDialog::edited relies on that.
bool readColour(const QString& text, int& r, int& g, int& b) {
  auto parts = text.split(',');
  if (parts.size() != 3) return false;
  bool ok[3];
  int v[3];
  for (int i = 0; i < 3; ++i) v[i] = parts[i].trimmed().toInt(&ok[i]);
  if (!ok[0] || !ok[1] || !ok[2]) return false;
  for (int i : v)
    if (i < 0 || i > 255) return false;
  r = v[0], g = v[1], b = v[2];
  return true;
}

// OK closes the dialog only when `accept` answers true, so a refused value leaves the dialog open
// with the input still in it. The function is copied into the connection, but locals it captured
// by reference must live until the dialog has closed.
QDialogButtonBox* okCancel(QDialog* d, std::function<bool()> accept) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, [d, accept] {
    if (accept()) d->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- the window ----

Designer::Designer(const std::string& path, const DesignerOptions& options, QWidget* parent)
    : QMainWindow(parent), model_(DesignerModel::open(path, options)) {
  bool label = model_.isLabel();
  // The object name is also the title of the message boxes that tell and closeEvent show.
  setObjectName(label ? "Label Designer" : "Report Designer");
  setWindowTitle(qs((label ? "Label Designer - " : "Report Designer - ") +
                    (options.caption.empty() ? fileName(path) : options.caption)));
  // Sizable, movable and closable, without a zoom box.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  QMenu* file = menuBar()->addMenu("&File");
  action(file, "&Close", [this] { close(); }, QKeySequence("Ctrl+F4"));
  file->addSeparator();
  action(file, "&Save", [this] { saveLayout(); }, QKeySequence::Save);
  action(file, "Save &As...", [this] {
    rt::FileRequest req;
    req.title = "Save layout as:";
    req.folder = std::filesystem::path(model_.path()).parent_path().string();
    req.fileName = fileName(model_.path());
    req.extensions = {model_.isLabel() ? "LBX" : "FRX"};
    auto chosen = rt::current().host().putFile(req);
    // A cancelled file dialog changes nothing. A failed save is reported, and the refresh after it
    // brings the window back in line with the model either way.
    if (!chosen) return;
    try {
      model_.saveAs(rt::withExtension(*chosen, req.extensions));
      setWindowTitle(qs((model_.isLabel() ? "Label Designer - " : "Report Designer - ") + fileName(model_.path())));
    } catch (const rt::Error& e) {
      tell(e.message());
    }
    refresh();
  });
  action(file, "&Revert", [this] {
    try {
      model_.revert();
    } catch (const rt::Error& e) {
      tell(e.message());
    }
    refresh();
  });
  file->addSeparator();
  action(file, "Page Set&up...", [this] { pageSetup(); });
  action(file, "Print Pre&view", [this] { preview(false); });
  action(file, "&Print...", [this] { preview(true); }, QKeySequence::Print);
  file->addSeparator();
  action(file, "E&xit", [this] { close(); }, QKeySequence("Alt+F4"));

  QMenu* edit = menuBar()->addMenu("&Edit");
  action(edit, "&Undo", [this] { model_.undo(), refresh(); }, QKeySequence::Undo);
  action(edit, "Re&do", [this] { model_.redo(), refresh(); }, QKeySequence("Ctrl+R"));
  edit->addSeparator();
  action(edit, "Cu&t", [this] { tell(model_.cutSelection()), refresh(); }, QKeySequence::Cut);
  action(edit, "&Copy", [this] { model_.copySelection(), refresh(); }, QKeySequence::Copy);
  action(edit, "&Paste", [this] { tell(model_.paste()), refresh(); }, QKeySequence::Paste);
  action(edit, "Paste &Special...", [this] { tell("The clipboard holds only layout objects: paste them with Paste."); });
  action(edit, "Cle&ar", [this] { tell(model_.deleteSelection()), refresh(); }, QKeySequence::Delete);
  edit->addSeparator();
  action(edit, "Se&lect All", [this] { model_.selectAll(), refresh(); }, QKeySequence::SelectAll);
  edit->addSeparator();
  action(edit, "P&roperties...", [this] { properties(); });

  QMenu* viewMenu = menuBar()->addMenu("&View");
  QToolBar* bar = addToolBar("Layout Controls");
  bar->setObjectName("toolbar");
  action(viewMenu, "&Toolbars...", [bar] { bar->setVisible(!bar->isVisible()); });
  action(viewMenu, "Zoom &In", [this] { view_->setZoom(view_->zoom() * 1.25); }, QKeySequence::ZoomIn);
  action(viewMenu, "Zoom &Out", [this] { view_->setZoom(view_->zoom() / 1.25); }, QKeySequence::ZoomOut);
  QAction* snap = action(viewMenu, "Snap to &Grid", [this] { model_.setSnap(!model_.snap()), refresh(); });
  snap->setCheckable(true);
  // setChecked sets the tick without the triggered signal, so the handler does not run here and
  // the model's snap setting is not toggled.
  snap->setChecked(true);

  QMenu* report = menuBar()->addMenu(label ? "&Label" : "&Report");
  action(report, "&Bands...", [this] { bandsDialog(); });
  // Labels get no commands for title and summary bands or for grouping, so these captions are
  // missing from `actions_` in a label designer, and command answers false for them.
  if (!label) {
    action(report, "&Title Band", [this] { tell(model_.addBand(band::Title)), refresh(); });
    action(report, "&Summary Band", [this] { tell(model_.addBand(band::Summary)), refresh(); });
    action(report, "Data &Grouping...", [this] { addGroup(); });
  }
  action(report, "&Variables...", [this] { variablesDialog(); });
  action(report, "&Data Environment...", [this] { dataEnvironmentDialog(); });
  report->addSeparator();
  action(report, "Add Te&xt", [this] { addObject(obj::Text); });
  action(report, "Add &Field...", [this] { addObject(obj::Field); });
  action(report, "Add &Line", [this] { addObject(obj::Line); });
  action(report, "Add Bo&x", [this] { addObject(obj::Box); });
  action(report, "Add &Picture...", [this] { addObject(obj::Picture); });
  report->addSeparator();
  action(report, "Pre&view", [this] { preview(false); }, QKeySequence("Ctrl+E"));

  QMenu* format = menuBar()->addMenu("F&ormat");
  action(format, "Align &Left Sides", [this] { tell(model_.align(DesignerModel::AlignTo::Left)), refresh(); });
  action(format, "Align &Right Sides", [this] { tell(model_.align(DesignerModel::AlignTo::Right)), refresh(); });
  action(format, "Align &Top Edges", [this] { tell(model_.align(DesignerModel::AlignTo::Top)), refresh(); });
  action(format, "Align &Bottom Edges", [this] { tell(model_.align(DesignerModel::AlignTo::Bottom)), refresh(); });
  format->addSeparator();
  action(format, "Bring to &Front", [this] { tell(model_.bringToFront()), refresh(); }, QKeySequence("Ctrl+J"));
  action(format, "Send to Bac&k", [this] { tell(model_.sendToBack()), refresh(); }, QKeySequence("Ctrl+K"));

  // The names are the captions without "&" and must match exactly: looking up an unknown one with
  // [] would put a null action into the map and onto the toolbar. The toolbar shares the menu's
  // actions, so both are enabled and disabled together.
  for (const char* c : {"Add Text", "Add Field...", "Add Line", "Add Box", "Add Picture..."}) bar->addAction(actions_[c]);
  bar->addSeparator();
  for (const char* c : {"Align Left Sides", "Align Top Edges", "Bring to Front", "Send to Back"}) bar->addAction(actions_[c]);
  bar->addSeparator();
  bar->addAction(actions_["Variables..."]);
  bar->addAction(actions_["Preview"]);

  // The view is made after the menus, whose handlers read `view_` only when they are triggered. It
  // must exist before the first refresh, which lays it out. The scroll area takes ownership of it.
  view_ = new DesignView(*this, model_);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setBackgroundRole(QPalette::Dark);
  setCentralWidget(scroll_);
  statusBar()->setObjectName("status");
  // Closing must not delete the window, because designLayout creates it on the stack.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Zoomed to the whole screen at once.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  view_->setFocus();
  refresh();
  // Commands withheld by the caller come last, when their actions and the view exist;
  // setCommandEnabled records them, so later refreshes keep them off.
  for (const auto& c : options.disabledCommands) setCommandEnabled(c, false);
}

Designer::~Designer() = default;

// Registers a command under its caption without "&", so "Add Te&xt" is found as "Add Text". The
// same string becomes the object name, through which the context menu finds the action. A caption
// used twice would leave only the later action in the map.
QAction* Designer::action(QMenu* menu, const char* caption, std::function<void()> fn, const QKeySequence& key) {
  QAction* a = menu->addAction(caption);
  if (!key.isEmpty()) a->setShortcut(key);
  connect(a, &QAction::triggered, this, [fn] { fn(); });
  QString plain = QString(caption).remove('&');
  a->setObjectName(plain);
  actions_[ss(plain)] = a;
  return a;
}

// Runs a menu command by its caption and answers false when it is unknown or disabled. The trigger
// calls the handler directly, so a dialog the command opens has been closed again by the time this
// returns.
bool Designer::command(const std::string& caption) {
  auto it = actions_.find(rt::plainCaption(caption));
  if (it == actions_.end() || !it->second->isEnabled()) return false;
  it->second->trigger();
  return true;
}

void Designer::setCommandEnabled(const std::string& caption, bool enabled) {
  std::string plain = rt::plainCaption(caption);
  auto it = actions_.find(plain);
  if (it == actions_.end()) return;
  if (enabled) disabled_.erase(plain);
  else disabled_.insert(plain);
  // This sets the state of commands that refresh does not manage, such as Save. For those it does
  // manage, refresh has the last word: enabling "Paste" with nothing to paste leaves it disabled.
  it->second->setEnabled(enabled);
  refresh();
}

bool Designer::commandEnabled(const std::string& caption) const {
  auto it = actions_.find(rt::plainCaption(caption));
  return it != actions_.end() && it->second->isEnabled();
}

void Designer::tell(const std::string& why) const {
  // An empty text means success. The model's editing methods answer with the reason for a refusal,
  // so their result can be passed straight in here without a test.
  if (why.empty()) return;
  rt::MessageRequest m;
  m.text = why;
  m.title = objectName().toStdString();
  m.icon = rt::Icon::Stop;
  rt::current().host().messageBox(m);
}

// The answer matters to closeEvent, which keeps the window open when saving failed, so that the
// changes are not lost.
bool Designer::saveLayout() {
  try {
    model_.save();
  } catch (const rt::Error& e) {
    tell("The layout could not be saved: " + e.message());
    return false;
  }
  refresh();
  return true;
}

// Brings the menus, the status line and the view in line with the model. Nothing here watches the
// model, so code that changes it has to call this afterwards.
void Designer::refresh() {
  const auto& sel = model_.selection();
  // What the state allows, unless the caller took the command away.
  auto enable = [this](const char* c, bool on) { actions_[c]->setEnabled(on && !disabled_.count(c)); };
  enable("Undo", model_.canUndo());
  enable("Redo", model_.canRedo());
  enable("Paste", model_.canPaste());
  for (const char* c : {"Cut", "Copy", "Clear", "Bring to Front", "Send to Back"}) enable(c, !sel.empty());
  std::string status;
  if (sel.size() == 1) {
    const auto& r = model_.record(sel.front());
    // From layout units to inches with three decimals: 12500 is shown as 1.250.
    auto ins = [](double v) { return QString::number(v / 10000.0, 'f', 3).toStdString(); };
    status = "Left " + ins(r.hpos) + "  Top " + ins(r.vpos) + "  Width " + ins(r.width) + "  Height " + ins(r.height) +
             " (inches)";
    if (r.objtype == obj::Field) status += "   " + trim(r.expr);
  } else if (sel.size() > 1) {
    status = std::to_string(sel.size()) + " objects selected";
  }
  if (model_.modified()) status += status.empty() ? "Changed" : "   (changed)";
  statusBar()->showMessage(qs(status));
  view_->relayout();
}

void Designer::exec() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  // Connected before the window can be closed, and the loop starts only while the window is
  // visible. If it were closed before that point, the signal would already have passed and the
  // loop would not end.
  connect(this, &Designer::closed, &loop, &QEventLoop::quit);
  if (isVisible()) loop.exec();
}

void Designer::closeEvent(QCloseEvent* event) {
  if (model_.modified()) {
    rt::MessageRequest m;
    m.title = objectName().toStdString();
    m.text = "Do you want to save the changes to " + fileName(model_.path()) + "?";
    m.buttons = rt::Buttons::YesNoCancel;
    m.icon = rt::Icon::Question;
    auto answer = rt::current().host().messageBox(m);
    // Cancel, and Yes followed by a failed save, both keep the window open. No falls through and
    // closes it without saving.
    if (answer.caption == "Cancel" || (answer.caption == "Yes" && !saveLayout())) {
      event->ignore();
      return;
    }
  }
  event->accept();
  // The window object survives closing, so a second close event can arrive; the flag lets the
  // signal and the callback go out only once.
  if (!reported_) {
    reported_ = true;
    emit closed();
    if (onClosed) onClosed();
  }
}

void Designer::properties() {
  const auto& sel = model_.selection();
  // With nothing selected the command is about the page itself. With several objects selected, the
  // dialog edits the first one.
  if (sel.empty()) return pageSetup();
  ObjectDialog d(*this, sel.front(), this);
  d.exec();
  refresh();
}

void Designer::preview(bool print) {
  Document doc;
  try {
    doc = model_.preview();
  } catch (const rt::Error& e) {
    return tell(e.message());
  }
  ReportCommand c;
  // The document has already been made by the model, so this command only tells the printer or the
  // preview what kind of layout it is, which file it came from and that the printer is to be asked
  // for first.
  c.kind = model_.isLabel() ? ReportCommand::Kind::Label : ReportCommand::Kind::Report;
  c.layout = model_.path();
  c.printerPrompt = true, c.previewPrintPrompt = true;
  if (print) {
    try {
      // The job is local to this block, so its destructor ends it as soon as the document has been
      // printed, and also when printing throws.
      PrintJob job;
      job.print(doc, c);
    } catch (const rt::Error& e) {
      tell(e.message());
    }
    return;
  }
  PreviewWindow w(std::move(doc), c, this);
  w.setWindowFlags(Qt::Window);
  w.setWindowModality(Qt::ApplicationModal);
  // The preview window lives on this stack frame, so the function waits in a loop of its own until
  // the window reports that it has closed. As in exec, the loop is entered only while the window
  // is visible.
  QEventLoop loop;
  w.onClosed = [&loop] { loop.quit(); };
  w.show();
  if (w.isVisible()) loop.exec();
}

void Designer::addObject(int objtype) {
  // A new object goes to the top left of the band of the selection, or of the detail band.
  auto bands = model_.bands();
  // Stays 0, the top of the layout, if nothing is selected and there is no detail band.
  double y = 0;
  if (!model_.selection().empty()) {
    y = bands[model_.bandAt(model_.record(model_.selection().front()).vpos)].top;
  } else {
    for (const auto& b : bands)
      if (b.code == band::Detail) y = b.top;
  }
  std::string expr;
  if (objtype == obj::Field || objtype == obj::Picture) {
    bool ok = false;
    QString text = QInputDialog::getText(this, objtype == obj::Field ? "Field" : "Picture",
                                         objtype == obj::Field ? "Expression:" : "Picture file:", QLineEdit::Normal, "", &ok);
    // Cancel and a blank answer both leave without adding anything. Text, line and box objects
    // skip the question and are added with an empty expression.
    if (!ok || text.trimmed().isEmpty()) return;
    // A field keeps what was typed, because it is an expression. A picture's file name is data, so
    // it is wrapped as a literal.
    expr = objtype == obj::Field ? ss(text) : literalOf(ss(text));
  }
  // The object is placed one grid step in from the left edge, at the top of the chosen band.
  tell(model_.addObject(objtype, model_.gridStep(), y, expr));
  refresh();
}

void Designer::addGroup() {
  bool ok = false;
  QString text = QInputDialog::getText(this, "Data Grouping", "Group on the expression:", QLineEdit::Normal, "", &ok);
  if (!ok) return;
  // The text goes to the model even when it is blank; whatever the model answers is shown.
  tell(model_.addBand(band::GroupHeader, ss(text)));
  refresh();
}

void Designer::bandsDialog() {
  QDialog d(this);
  d.setWindowTitle("Bands");
  auto* layout = new QVBoxLayout(&d);
  auto* list = new QListWidget(&d);
  list->setObjectName("bands");
  // The rows follow the order of bands(), so a row number serves as the band's index below. The
  // list has to be filled again after each change, or the rows would point at the wrong bands.
  auto fill = [&] {
    list->clear();
    for (const auto& b : model_.bands()) list->addItem(qs(b.caption));
    list->setCurrentRow(0);
  };
  fill();
  layout->addWidget(list);
  auto* row = new QHBoxLayout;
  auto* props = new QPushButton("&Properties...", &d);
  auto* remove = new QPushButton("&Remove", &d);
  auto* done = new QPushButton("&Close", &d);
  row->addWidget(props), row->addWidget(remove), row->addStretch(), row->addWidget(done);
  layout->addLayout(row);
  // The handlers capture locals by reference. That holds because the dialog runs and closes inside
  // this function, before they go out of scope.
  connect(props, &QPushButton::clicked, &d, [&] {
    if (list->currentRow() < 0) return;
    BandDialog b(*this, static_cast<size_t>(list->currentRow()), &d);
    b.exec();
    fill();
    refresh();
  });
  connect(remove, &QPushButton::clicked, &d, [&] {
    if (list->currentRow() < 0) return;
    tell(model_.deleteBand(static_cast<size_t>(list->currentRow())));
    fill();
    refresh();
  });
  // Activating a row, for instance by a double click, does the same as the Properties button.
  connect(list, &QListWidget::itemActivated, props, &QPushButton::click);
  connect(done, &QPushButton::clicked, &d, &QDialog::accept);
  d.exec();
}

void Designer::variablesDialog() {
  VariablesDialog d(*this, this);
  d.exec();
  refresh();
}

void Designer::dataEnvironmentDialog() {
  QDialog d(this);
  d.setWindowTitle("Data Environment");
  auto* layout = new QVBoxLayout(&d);
  auto* text = new QPlainTextEdit(qs(model_.dataEnvironment()), &d);
  text->setObjectName("environment");
  text->setReadOnly(model_.options().protectedMode);
  layout->addWidget(new QLabel("The data environment's properties, one a line:", &d));
  layout->addWidget(text);
  layout->addWidget(okCancel(&d, [&] {
    // Text equal to what the model holds closes the dialog without calling the model. Otherwise
    // the model decides, and a reason for refusing it is shown while the dialog stays open.
    if (ss(text->toPlainText()) == model_.dataEnvironment()) return true;
    std::string why = model_.setDataEnvironment(ss(text->toPlainText()));
    tell(why);
    return why.empty();
  }));
  d.resize(560, 320);
  d.exec();
  refresh();
}

void Designer::pageSetup() {
  size_t h = model_.headerIndex();
  // An index past the last record means the layout has no header record, and then there is nothing
  // to edit.
  if (h >= model_.layout().records().size()) return;
  // A copy: the handler of OK builds the new record from it and compares the two, so the model is
  // untouched until setHeader.
  LayoutRecord r = model_.record(h);
  QDialog d(this);
  d.setWindowTitle("Page Setup");
  auto* form = new QFormLayout(&d);
  auto* orient = new QComboBox(&d);
  orient->setObjectName("orientation");
  orient->addItems({"Portrait", "Landscape"});
  std::string upperExpr = r.expr;
  std::transform(upperExpr.begin(), upperExpr.end(), upperExpr.begin(), [](unsigned char c) { return std::toupper(c); });
  // Landscape is recognised by ORIENTATION=2 in the header's expression, in any letter case;
  // without it the page counts as portrait.
  orient->setCurrentIndex(upperExpr.find("ORIENTATION=2") != std::string::npos ? 1 : 0);
  form->addRow("&Orientation:", orient);
  // Makes a spin box in inches from a value in layout units: 2500 appears as 0.250 in. Going back,
  // the OK handler multiplies by the same 10000.
  auto inch = [&](const char* name, double v, double lo = 0, double hi = 20) {
    auto* s = new QDoubleSpinBox(&d);
    s->setObjectName(name);
    s->setDecimals(3), s->setRange(lo, hi), s->setSingleStep(0.125), s->setValue(v / 10000.0), s->setSuffix(" in");
    return s;
  };
  auto* left = inch("left", r.hpos);
  form->addRow("&Left margin:", left);
  QSpinBox* across = nullptr;
  QDoubleSpinBox *width = nullptr, *spacing = nullptr;
  if (model_.isLabel()) {
    across = new QSpinBox(&d);
    across->setObjectName("across");
    // In a label's header `vpos` is not a position but the number of columns across, so it is not
    // scaled. A value below 1 is shown as 1.
    across->setRange(1, 100), across->setValue(std::max(1, static_cast<int>(r.vpos)));
    // In this record `width` is the width of one label and `height` the gap between columns. A
    // negative width is shown as 0.
    width = inch("width", std::max(0.0, r.width)), spacing = inch("spacing", r.height);
    form->addRow("&Columns across:", across);
    form->addRow("Label &width:", width);
    form->addRow("&Spacing between columns:", spacing);
  }
  form->addRow(okCancel(&d, [&] {
    LayoutRecord n = r;
    // The orientation line of the printer settings.
    std::string e = r.expr, out;
    size_t start = 0;
    bool found = false;
    // Rebuilds the settings line by line: only the orientation line is replaced, the other lines
    // are copied, blank ones are dropped and each line kept ends in CR LF. With Landscape chosen,
    // "orientation=1" becomes "ORIENTATION=2" and its neighbours stay as they were.
    while (start < e.size()) {
      size_t end = e.find_first_of("\r\n", start);
      std::string line = e.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::string u = line;
      std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return std::toupper(c); });
      if (u.rfind("ORIENTATION=", 0) == 0) line = "ORIENTATION=" + std::to_string(orient->currentIndex() + 1), found = true;
      if (!line.empty()) out += line + "\r\n";
      // Jumps over the whole run of line ends, so CR LF counts as one break. Without a further
      // line end the loop finishes; if only line ends remain, the search gives npos and the next
      // line leaves the loop.
      start = end == std::string::npos ? e.size() : e.find_first_not_of("\r\n", end);
      if (start == std::string::npos) break;
    }
    // A missing line is added only for landscape, because a missing line already reads as
    // portrait.
    if (!found && orient->currentIndex() == 1) out += "ORIENTATION=2\r\n";
    n.expr = out;
    n.hpos = left->value() * 10000.0;
    // `across`, `width` and `spacing` are made together and only for labels, so testing one of
    // them covers the three.
    if (across) n.vpos = across->value(), n.width = width->value() * 10000.0, n.height = spacing->value() * 10000.0;
    // A record equal to the old one closes the dialog without going through the model.
    if (n == r) return true;
    std::string why = model_.setHeader(n);
    tell(why);
    return why.empty();
  }));
  d.exec();
  refresh();
}

// ---- the band view ----

DesignView::DesignView(Designer& designer, DesignerModel& model, QWidget* parent)
    : QWidget(parent), designer_(designer), model_(model) {
  setObjectName("bands");
  setFocusPolicy(Qt::StrongFocus);
  // Move events are wanted without a pressed button too, so that the cursor can change over a band
  // bar.
  setMouseTracking(true);
  setAutoFillBackground(false);
  relayout();
}

// At zoom 1 a pixel covers 10000 / 96, about 104.2 units, and at zoom 2 about 52.1. The
// conversions in both directions go through this value, so a new zoom applies to painting and
// mouse alike.
double DesignView::unitsPerPixel() const { return 10000.0 / (kScreenDpi * zoom_); }

QPointF DesignView::toView(double x, double y) const { return {x / unitsPerPixel(), y / unitsPerPixel()}; }

QPointF DesignView::toLayout(QPointF p) const { return {p.x() * unitsPerPixel(), p.y() * unitsPerPixel()}; }

void DesignView::setZoom(double zoom) {
  // Zoom In and Zoom Out multiply and divide by 1.25 without looking at limits; this clamp keeps
  // the scale above zero and the widget's size bounded.
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  relayout();
}

void DesignView::relayout() {
  QPointF size = toView(model_.pageWidth(), model_.totalHeight());
  // The scroll area takes its range from this fixed size. Rounding up and adding a pixel keeps
  // lines on the right and bottom edges from being cut off.
  setFixedSize(static_cast<int>(std::ceil(size.x())) + 1, static_cast<int>(std::ceil(size.y())) + 1);
  update();
}

// The distance of the current drag in layout units. Painting and the mouse release both use it, so
// the object lands where the dashed outline was shown. The result depends on `drag_`, which must
// therefore still be set when this is called.
QPointF DesignView::dragDelta() const {
  QPointF raw = nowAt_ - pressAt_;
  // A click is no drag: the mouse must travel a few pixels first.
  if (std::hypot(raw.x(), raw.y()) / unitsPerPixel() < QApplication::startDragDistance()) return {0, 0};
  if (drag_ == Drag::Move && anchor_ < model_.layout().records().size()) {
    // The object under the mouse lands on the grid; the others keep their distance to it.
    const auto& r = model_.record(anchor_);
    // The target position is snapped, not the distance. If an object at 1030 is dragged by 500 and
    // the grid puts 1530 at 1500, the answer is 470, and the other selected objects move by the
    // same 470.
    return {model_.snapped(r.hpos + raw.x()) - r.hpos, model_.snapped(r.vpos + raw.y()) - r.vpos};
  }
  if (drag_ == Drag::Resize && anchor_ < model_.layout().records().size()) {
    const auto& r = model_.record(anchor_);
    // Here the right and bottom edges land on the grid, not the width and height, so an object
    // that starts off the grid still ends on it.
    return {model_.snapped(r.hpos + r.width + raw.x()) - (r.hpos + r.width),
            model_.snapped(r.vpos + r.height + raw.y()) - (r.vpos + r.height)};
  }
  // Bars and the selection rectangle get the plain distance; the release handler snaps a band's
  // new height itself.
  return raw;
}

void DesignView::paintEvent(QPaintEvent*) {
  // The order of drawing is the order of layers: the grid lies under the objects, and the band
  // bars and selection handles come over them.
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  double px = 1.0 / unitsPerPixel();
  auto bands = model_.bands();
  // The grid, as dots.
  if (model_.snap()) {
    double step = model_.gridStep() * px;
    // Dots closer than four pixels would run into a grey area and take long to draw, so at a small
    // zoom the grid is left out although snapping still works.
    if (step >= 4) {
      p.setPen(QColor(200, 200, 200));
      for (const auto& b : bands)
        for (double y = b.top * px; y < (b.top + b.height) * px; y += step)
          for (double x = 0; x < width(); x += step) p.drawPoint(QPointF(x, y));
    }
  }
  // The objects, drawn as the pages draw them.
  Document doc;
  // The whole design is handed over as a single page as large as all its bands, at the zoomed
  // resolution, so the objects fall on the same pixels that toView gives for the frames and
  // handles.
  doc.pageWidth = model_.pageWidth(), doc.pageHeight = model_.totalHeight();
  Page page;
  page.items = model_.designItems();
  paintPage(p, doc, page, kScreenDpi * zoom_);
  // Text and fields show their frames.
  p.setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  for (size_t i : model_.objects()) {
    const auto& r = model_.record(i);
    if (r.objtype == obj::Text || r.objtype == obj::Field) p.drawRect(QRectF(toView(r.hpos, r.vpos), toView(r.hpos + r.width, r.vpos + r.height)));
  }
  // The band bars, each under its band.
  QFont barFont = designer_.font();
  // The caption follows the zoom within limits: at least 6 points, and at most 8 * 1.5 = 12, so
  // that it stays readable when the view is small.
  barFont.setPointSizeF(std::max(6.0, 8.0 * std::min(zoom_, 1.5)));
  p.setFont(barFont);
  for (const auto& b : bands) {
    QRectF bar(QPointF(0, (b.top + b.height) * px), QSizeF(width(), kBandBar * px));
    p.fillRect(bar, QColor(212, 208, 200));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(bar.topLeft(), bar.topRight());
    p.setPen(Qt::black);
    p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("\u25B2 ") + qs(b.caption));
  }
  // The selection: handles at the corners, and the outline where a drag would put it.
  for (size_t i : model_.selection()) {
    // An index beyond the records is passed over here, because record would be asked for something
    // that does not exist.
    if (i >= model_.layout().records().size()) continue;
    const auto& r = model_.record(i);
    QRectF box(toView(r.hpos, r.vpos), toView(r.hpos + r.width, r.vpos + r.height));
    for (QPointF c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
      p.fillRect(QRectF(c.x() - kHandle / 2.0, c.y() - kHandle / 2.0, kHandle, kHandle), Qt::black);
    if (drag_ == Drag::Move || drag_ == Drag::Resize) {
      // Each selected object shows the same distance: a move shifts its frame, and a resize keeps
      // its top left corner and changes only the size.
      QPointF d = dragDelta() * px;
      QRectF moved = drag_ == Drag::Move ? box.translated(d) : QRectF(box.topLeft(), box.size() + QSizeF(d.x(), d.y()));
      p.setPen(QPen(Qt::blue, 0, Qt::DashLine));
      p.drawRect(moved);
    }
  }
  if (drag_ == Drag::Rubber) {
    p.setPen(QPen(Qt::darkGray, 0, Qt::DashLine));
    p.drawRect(QRectF(pressAt_ * px, nowAt_ * px));
  }
  if (drag_ == Drag::Bar) {
    p.setPen(QPen(Qt::blue, 0, Qt::DashLine));
    p.drawLine(QPointF(0, nowAt_.y() * px), QPointF(width(), nowAt_.y() * px));
  }
}

// Chooses the kind of drag from what lies under the mouse, in a fixed order: a resize handle, an
// object, a band bar, then empty space. Later move and release events act only on `drag_` and the
// anchors set here.
void DesignView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  QPointF at = toLayout(event->position());
  pressAt_ = nowAt_ = at;
  bool add = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  // The reach of a handle is given in pixels and converted, so it is as easy to hit at any zoom: 6
  // pixels are 625 units at zoom 1.
  double grip = kHandle * unitsPerPixel();
  // The handle at the bottom right of a selected object resizes it.
  for (size_t i : model_.selection()) {
    const auto& r = model_.record(i);
    if (std::abs(at.x() - (r.hpos + r.width)) <= grip && std::abs(at.y() - (r.vpos + r.height)) <= grip) {
      drag_ = Drag::Resize, anchor_ = i;
      return;
    }
  }
  if (auto hit = model_.objectAt(at.x(), at.y())) {
    const auto& sel = model_.selection();
    bool selected = std::find(sel.begin(), sel.end(), *hit) != sel.end();
    // With Ctrl or Shift the click only adds or removes the object and starts no drag. Without
    // them, an object that is already selected leaves the selection alone, so that several objects
    // can be dragged by one of them.
    if (add) model_.toggle(*hit);
    else if (!selected) model_.select(*hit);
    drag_ = add ? Drag::None : Drag::Move;
    anchor_ = *hit;
  } else if (auto bar = model_.barAt(at.y())) {
    drag_ = Drag::Bar, dragBand_ = *bar;
  } else {
    // A plain press on empty space drops the selection at once, even if no rectangle is drawn
    // after it.
    if (!add) model_.clearSelection();
    drag_ = Drag::Rubber;
  }
  designer_.refresh();
}

void DesignView::mouseMoveEvent(QMouseEvent* event) {
  QPointF at = toLayout(event->position());
  if (drag_ == Drag::None) {
    // An object lying over a bar takes precedence, as it does in the press handler, so the cursor
    // announces what a press would do.
    bool onBar = model_.barAt(at.y()).has_value() && !model_.objectAt(at.x(), at.y());
    setCursor(onBar ? Qt::SizeVerCursor : Qt::ArrowCursor);
    return;
  }
  nowAt_ = at;
  update();
}

void DesignView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  nowAt_ = toLayout(event->position());
  // The distance is taken while `drag_` still holds the kind of drag. Then `drag_` is cleared
  // before the model is called, because a message box may open below, and repaints and mouse moves
  // during it must not act as if the drag were still going on.
  QPointF d = dragDelta();
  Drag was = drag_;
  drag_ = Drag::None;
  switch (was) {
    case Drag::Move:
      // A distance of zero is a mere click, or a drag that snapped back to where it began, and
      // leaves the layout unchanged.
      if (d.x() != 0 || d.y() != 0) designer_.tell(model_.moveSelection(d.x(), d.y()));
      break;
    case Drag::Resize:
      designer_.tell(model_.resizeSelection(d.x(), d.y()));
      break;
    case Drag::Bar: {
      auto b = model_.bands().at(dragBand_);
      // Pulling the bar above the top of its band would give a negative height, so the height
      // stops at 0 before it is snapped.
      designer_.tell(model_.setBandHeight(dragBand_, model_.snapped(std::max(0.0, b.height + d.y()))));
      break;
    }
    case Drag::Rubber:
      // A click on empty space has a zero distance and selects nothing; only a real rectangle is
      // passed on.
      if (std::abs(d.x()) > 0 || std::abs(d.y()) > 0)
        model_.selectIn(pressAt_.x(), pressAt_.y(), nowAt_.x(), nowAt_.y(), event->modifiers() & Qt::ControlModifier);
      break;
    case Drag::None: break;
  }
  designer_.refresh();
}

void DesignView::mouseDoubleClickEvent(QMouseEvent* event) {
  QPointF at = toLayout(event->position());
  // The release that follows a double click would otherwise finish a drag that was never meant;
  // with the drag cleared, it returns at once.
  drag_ = Drag::None;
  if (auto hit = model_.objectAt(at.x(), at.y())) {
    model_.select(*hit);
    designer_.properties();
  } else if (auto bar = model_.barAt(at.y())) {
    BandDialog d(designer_, *bar, &designer_);
    d.exec();
    designer_.refresh();
  }
}

void DesignView::keyPressEvent(QKeyEvent* event) {
  bool shift = event->modifiers() & Qt::ShiftModifier;
  std::string why;
  switch (event->key()) {
    case Qt::Key_Left: why = model_.nudge(-1, 0, shift); break;
    case Qt::Key_Right: why = model_.nudge(1, 0, shift); break;
    case Qt::Key_Up: why = model_.nudge(0, -1, shift); break;
    case Qt::Key_Down: why = model_.nudge(0, 1, shift); break;
    case Qt::Key_Delete: why = model_.deleteSelection(); break;
    case Qt::Key_Tab: model_.selectNext(false); break;
    case Qt::Key_Backtab: model_.selectNext(true); break;
    case Qt::Key_Return:
    // Leaves directly, because properties refreshes the window itself once its dialog has closed.
    case Qt::Key_Enter: designer_.properties(); return;
    case Qt::Key_Escape: model_.clearSelection(); break;
    // Other keys go to the base class, which leaves them unaccepted so that the parent widgets can
    // have them.
    default: QWidget::keyPressEvent(event); return;
  }
  // `why` is still empty for the keys that only change the selection, and tell then shows nothing.
  designer_.tell(why);
  designer_.refresh();
}

void DesignView::contextMenuEvent(QContextMenuEvent* event) {
  if (model_.options().quietRightButton) return;  // the right mouse button does nothing
  QPointF at = toLayout(event->pos());
  if (auto hit = model_.objectAt(at.x(), at.y())) {
    const auto& sel = model_.selection();
    // A right click on an unselected object selects it alone first. On a selected one the
    // selection stays, so the menu acts on the whole group.
    if (std::find(sel.begin(), sel.end(), *hit) == sel.end()) model_.select(*hit);
    designer_.refresh();
  }
  QMenu menu(this);
  for (const char* c : {"Properties...", "Cut", "Copy", "Paste", "Clear", "Bring to Front", "Send to Back"}) {
    // Finds the menu bar's own action by the object name that Designer::action gave it, so its
    // enabled state and its handler are the same in both places. A name that is not found is left
    // out.
    if (QAction* a = designer_.findChild<QAction*>(QString(c))) menu.addAction(a);
  }
  menu.exec(event->globalPos());
}

// ---- the object dialog ----

QLineEdit* ObjectDialog::line(const char* name, const std::string& text) {
  auto* e = new QLineEdit(qs(text), this);
  e->setObjectName(name);
  return e;
}

ObjectDialog::ObjectDialog(Designer& designer, size_t record, QWidget* parent)
    : QDialog(parent), designer_(designer), record_(record), base_(designer.model().record(record)) {
  // `base_` is a copy of the record as it was when the dialog opened. Only the controls that suit
  // the object's type are made below; edited tests each pointer, so a property without a control
  // keeps its value.
  const LayoutRecord& r = base_;
  const DesignerModel& m = designer.model();
  static const std::map<int, const char*> titles = {
      {obj::Text, "Text"}, {obj::Field, "Field"}, {obj::Line, "Line"}, {obj::Box, "Box"}, {obj::Picture, "Picture"}};
  auto title = titles.find(r.objtype);
  setWindowTitle(title == titles.end() ? "Object" : title->second);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  bool text = r.objtype == obj::Text, field = r.objtype == obj::Field;
  if (text) form->addRow("&Text:", expr_ = line("expression", literalText(r.expr)));
  if (field) {
    form->addRow("&Expression:", expr_ = line("expression", trim(r.expr)));
    form->addRow("&Format:", picture_ = line("format", literalText(r.picture)));
  }
  if (text || field) {
    auto* fontRow = new QHBoxLayout;
    face_ = line("font", trim(r.fontface));
    auto* choose = new QPushButton("Ch&oose font...", this);
    fontRow->addWidget(face_), fontRow->addWidget(choose);
    auto* faceLabel = new QLabel("Font &name:", this);
    faceLabel->setBuddy(face_);
    form->addRow(faceLabel, fontRow);
    size_ = new QSpinBox(this);
    size_->setObjectName("size");
    // A stored size of 0 or less is shown as 10, and OK then stores the 10.
    size_->setRange(1, 500), size_->setValue(r.fontsize > 0 ? r.fontsize : 10);
    form->addRow("Font si&ze:", size_);
    auto* styles = new QHBoxLayout;
    bold_ = new QCheckBox("&Bold", this), italic_ = new QCheckBox("&Italic", this), underline_ = new QCheckBox("&Underline", this);
    // The style is a set of bits: 1 bold, 2 italic, 4 underlined, so 5 is bold and underlined.
    // edited writes the same bits back.
    bold_->setChecked(r.fontstyle & 1), italic_->setChecked(r.fontstyle & 2), underline_->setChecked(r.fontstyle & 4);
    styles->addWidget(bold_), styles->addWidget(italic_), styles->addWidget(underline_);
    form->addRow("Style:", styles);
    // The font dialog fills in the face, the size and the style.
    connect(choose, &QPushButton::clicked, this, [this] {
      QFont f(face_->text(), size_->value());
      f.setBold(bold_->isChecked()), f.setItalic(italic_->isChecked()), f.setUnderline(underline_->isChecked());
      bool ok = false;
      f = QFontDialog::getFont(&ok, f, this, "Font");
      if (!ok) return;
      face_->setText(f.family());
      // pointSize gives -1 for a font whose size is set in pixels, hence the lower limit.
      size_->setValue(std::max(1, f.pointSize()));
      bold_->setChecked(f.bold()), italic_->setChecked(f.italic()), underline_->setChecked(f.underline());
    });
    align_ = new QComboBox(this);
    align_->setObjectName("align");
    align_->addItems({"Left", "Right", "Centre"});
    // The row is the stored number: 0 left, 1 right, 2 centred. A number outside that range is
    // shown as the nearest choice.
    align_->setCurrentIndex(std::clamp(r.offset, 0, 2));
    form->addRow("&Alignment:", align_);
    penColour_ = line("colour", ss(colourText(r.penred, r.pengreen, r.penblue)));
    form->addRow("&Colour (red,green,blue):", penColour_);
  }
  if (field) {
    stretch_ = new QCheckBox("&Stretch with overflow", this);
    stretch_->setObjectName("stretch");
    stretch_->setChecked(r.stretch);
    form->addRow(stretch_);
  }
  // Where the object stays when the objects above it stretch.
  position_ = new QComboBox(this);
  position_->setObjectName("position");
  position_->addItems({"Fix relative to top of band", "Float", "Fix relative to bottom of band"});
  // Three flags in the record become one choice. If both `floating` and `bottom` are set, floating
  // wins, and edited then stores only that one.
  position_->setCurrentIndex(r.floating ? 1 : r.bottom ? 2 : 0);
  form->addRow("&Position:", position_);
  if (r.objtype == obj::Line || r.objtype == obj::Box) {
    penSize_ = new QSpinBox(this);
    penSize_->setObjectName("pensize");
    penSize_->setRange(0, 100), penSize_->setValue(r.pensize);
    form->addRow("Pen &width (points):", penSize_);
    penPattern_ = new QComboBox(this);
    penPattern_->setObjectName("penpattern");
    for (auto [caption, code] : std::initializer_list<std::pair<const char*, int>>{
             {"None", 0}, {"Dotted", 1}, {"Dashed", 2}, {"Dash-dot", 3}, {"Dash-dot-dot", 4}, {"Solid", 8}}) {
      // The code goes along as item data because the codes have a gap: Solid stands in row 5 but
      // is stored as 8. A code not in the list leaves the box on its first row, None.
      penPattern_->addItem(caption, code);
      if (code == r.penpat) penPattern_->setCurrentIndex(penPattern_->count() - 1);
    }
    form->addRow("Pen &style:", penPattern_);
    penColour_ = line("pencolour", ss(colourText(r.penred, r.pengreen, r.penblue)));
    form->addRow("Pen &colour (red,green,blue):", penColour_);
    if (r.objtype == obj::Box) {
      filled_ = new QCheckBox("&Filled", this);
      filled_->setObjectName("filled");
      // Either mark makes the box count as filled, so edited has to deal with both when the tick
      // is taken away.
      filled_->setChecked(r.objcode == 4 || r.fillpat == 1);
      form->addRow(filled_);
      fillColour_ = line("fillcolour", ss(colourText(r.fillred, r.fillgreen, r.fillblue)));
      form->addRow("F&ill colour (red,green,blue):", fillColour_);
    }
  }
  if (r.objtype == obj::Picture) {
    // For a picture object `picture` holds the file name and `name` the general field, while for a
    // field object `picture` holds the format.
    form->addRow("Picture &file:", pictureFile_ = line("file", literalText(r.picture)));
    form->addRow("or general fi&eld:", pictureField_ = line("generalfield", trim(r.name)));
    fit_ = new QComboBox(this);
    fit_->setObjectName("fit");
    fit_->addItems({"Clip the picture", "Scale, keeping the shape", "Stretch to the frame"});
    fit_->setCurrentIndex(std::clamp(r.general, 0, 2));
    form->addRow("When the frame and the picture &differ:", fit_);
  }
  form->addRow("Print &when:", printWhen_ = line("printwhen", trim(r.supexpr)));
  if (field || text) {
    auto* box = new QGroupBox("Repeated values", this);
    auto* v = new QVBoxLayout(box);
    repeated_ = new QCheckBox("Print repea&ted values", box);
    repeated_->setObjectName("repeated");
    repeated_->setChecked(r.supalways);
    onChange_ = new QCheckBox("Print when the value c&hanges", box);
    onChange_->setChecked(r.supvalchng);
    onNewPage_ = new QCheckBox("Print again on a &new page", box);
    onNewPage_->setChecked(r.supovflow);
    v->addWidget(repeated_), v->addWidget(onChange_), v->addWidget(onNewPage_);
    form->addRow(box);
  }
  if (field) {
    calc_ = new QComboBox(this);
    calc_->setObjectName("calculate");
    for (const char* c : kCalcs) calc_->addItem(c);
    calc_->setCurrentIndex(std::clamp(r.totaltype, 0, 7));
    form->addRow("Ca&lculate:", calc_);
    reset_ = new QComboBox(this);
    reset_->setObjectName("reset");
    // The choices include one for each group of the layout as it is now; the dialog is built anew
    // each time it opens, so groups added since then appear.
    fillResets(reset_, m, r.resettotal);
    form->addRow("&Reset at:", reset_);
  }
  // Only a notice: the controls stay enabled, and OK goes through the model's setRecord as for
  // other objects.
  if (m.isProtected(record)) outer->addWidget(new QLabel("This object is protected: what it prints cannot be changed.", this));
  outer->addWidget(okCancel(this, [this] { return tryAccept(); }));
}

// Builds the record the controls describe without touching the model. It starts from `base_`, so
// properties this dialog does not show are carried over unchanged.
LayoutRecord ObjectDialog::edited() const {
  LayoutRecord r = base_;
  // A text object stores a quoted literal and so keeps its blanks, while a field stores the
  // expression itself, trimmed.
  if (expr_) r.expr = r.objtype == obj::Text ? literalOf(ss(expr_->text())) : trim(ss(expr_->text()));
  // A blank format is stored as an empty string and not as a pair of quotes, so the record reads
  // as having no format.
  if (picture_) r.picture = trim(ss(picture_->text())).empty() ? "" : literalOf(ss(picture_->text()));
  if (face_) r.fontface = trim(ss(face_->text()));
  if (size_) r.fontsize = size_->value();
  // Only the lowest three bits belong to this dialog; higher ones are kept. A style of 12 with
  // just Bold ticked becomes 8 + 1 = 9.
  if (bold_) r.fontstyle = (r.fontstyle & ~7) | (bold_->isChecked() ? 1 : 0) | (italic_->isChecked() ? 2 : 0) | (underline_->isChecked() ? 4 : 0);
  if (align_) r.offset = align_->currentIndex();
  if (stretch_) r.stretch = stretch_->isChecked();
  if (position_) {
    int p = position_->currentIndex();
    // Exactly one of the three flags ends up set, whatever combination the record held before.
    r.floating = p == 1, r.bottom = p == 2, r.top = p == 0;
  }
  // Text that is not a colour leaves the old numbers standing here; tryAccept reports it before
  // the record is used.
  if (penColour_) readColour(penColour_->text(), r.penred, r.pengreen, r.penblue);
  if (penSize_) r.pensize = penSize_->value();
  if (penPattern_) r.penpat = penPattern_->currentData().toInt();
  if (filled_) {
    r.fillpat = filled_->isChecked() ? 1 : 0;
    // Code 4 alone also means filled, so it has to go as well, or the box would come back ticked
    // the next time. Ticking the box sets only `fillpat`.
    if (r.objcode == 4 && !filled_->isChecked()) r.objcode = 0;
  }
  if (fillColour_) readColour(fillColour_->text(), r.fillred, r.fillgreen, r.fillblue);
  if (pictureFile_) {
    std::string f = trim(ss(pictureFile_->text()));
    // The file control and the general field control are made together, so testing the first
    // covers both. An empty file name is stored as empty, not as a quoted literal.
    r.picture = f.empty() ? "" : literalOf(f);
    r.name = trim(ss(pictureField_->text()));
  }
  if (fit_) r.general = fit_->currentIndex();
  if (printWhen_) r.supexpr = trim(ss(printWhen_->text()));
  if (repeated_) r.supalways = repeated_->isChecked(), r.supvalchng = onChange_->isChecked(), r.supovflow = onNewPage_->isChecked();
  if (calc_) r.totaltype = calc_->currentIndex();
  // Takes the code from the item data, not the row, since group codes start at 6.
  if (reset_) r.resettotal = reset_->currentData().toInt();
  return r;
}

bool ObjectDialog::tryAccept() {
  LayoutRecord r = edited();
  // `penColour_` is shared by the text colour and the pen colour; a control this object type does
  // not have is null and is skipped.
  for (QLineEdit* c : {penColour_, fillColour_}) {
    int a, b, g;
    if (c && !readColour(c->text(), a, g, b)) {
      designer_.tell("A colour is three numbers from 0 to 255, for red, green and blue, separated by commas.");
      return false;
    }
  }
  // Nothing was changed, so the dialog closes without asking the model to store the record again.
  if (r == base_) return true;
  // The model has the final say: an empty answer closes the dialog, a reason is shown and leaves
  // it open for correction.
  std::string why = designer_.model().setRecord(record_, r);
  designer_.tell(why);
  return why.empty();
}

// ---- the band dialog ----

BandDialog::BandDialog(Designer& designer, size_t band, QWidget* parent)
    : QDialog(parent), designer_(designer), band_(designer.model().bands().at(band)) {
  // `band_` is a copy of the band's entry. Its `record` gives the place of the band's own record
  // in the layout, which is a different number from the band's index.
  const LayoutRecord& r = designer.model().record(band_.record);
  setWindowTitle(qs(band_.caption));
  auto* form = new QFormLayout(this);
  height_ = new QDoubleSpinBox(this);
  height_->setObjectName("height");
  height_->setDecimals(3), height_->setRange(0, 100), height_->setSingleStep(0.125), height_->setSuffix(" in");
  height_->setValue(r.height / 10000.0);
  form->addRow("&Height:", height_);
  if (band_.code == band::GroupHeader) {
    form->addRow("&Group on:", expr_ = new QLineEdit(qs(trim(r.expr)), this));
    expr_->setObjectName("expression");
    newPage_ = new QCheckBox("Start each group on a &new page", this);
    newPage_->setChecked(r.pagebreak);
    resetPage_ = new QCheckBox("Reset the &page number to 1 for each group", this);
    resetPage_->setChecked(r.resetpage);
    repeat_ = new QCheckBox("&Reprint the group header on each page", this);
    // Ticked when `norepeat` is set: despite its name, the flag is handled here as the wish to
    // reprint the header. tryAccept stores it in the same sense.
    repeat_->setChecked(r.norepeat);
    for (QCheckBox* c : {newPage_, resetPage_, repeat_}) form->addRow(c);
    space_ = new QDoubleSpinBox(this);
    space_->setObjectName("space");
    space_->setDecimals(3), space_->setRange(0, 100), space_->setSingleStep(0.125), space_->setSuffix(" in");
    // In a group header's record `width` holds the space that must be left on the page, in layout
    // units. A negative value is shown as 0, and tryAccept takes care not to overwrite it by
    // accident.
    space_->setValue(std::max(0.0, r.width) / 10000.0);
    form->addRow("Start a group on a new page when less than this &space is left:", space_);
  }
  if (band_.code == band::Title || band_.code == band::Summary) {
    // The same member serves group headers, titles and summaries, since all three keep the choice
    // in `pagebreak`; the conditions exclude each other, so only one box is made.
    newPage_ = new QCheckBox("&New page", this);
    newPage_->setChecked(r.pagebreak);
    form->addRow(newPage_);
  }
  if (band_.code == band::Summary) {
    headerOnPage_ = new QCheckBox("Page &header on the summary page", this);
    // For the summary band these two flags are read as page header and page footer on the summary
    // page.
    headerOnPage_->setChecked(r.ejectbefor);
    footerOnPage_ = new QCheckBox("Page &footer on the summary page", this);
    footerOnPage_->setChecked(r.ejectafter);
    form->addRow(headerOnPage_), form->addRow(footerOnPage_);
  }
  if (newPage_) newPage_->setObjectName("newpage");
  form->addRow(okCancel(this, [this] { return tryAccept(); }));
}

bool BandDialog::tryAccept() {
  DesignerModel& m = designer_.model();
  // Read again from the model, and kept twice: `r` takes the changes and `was` shows whether there
  // were any.
  LayoutRecord r = m.record(band_.record);
  LayoutRecord was = r;
  // Rounds to a thousandth of a unit, which removes the noise that multiplying a decimal fraction
  // leaves behind.
  r.height = std::round(height_->value() * 10000.0 * 1000) / 1000;
  if (std::abs(r.height - was.height) < 0.5) r.height = was.height;  // the spin box rounds to thousandths
  if (expr_) r.expr = trim(ss(expr_->text()));
  if (newPage_) r.pagebreak = newPage_->isChecked();
  if (resetPage_) r.resetpage = resetPage_->isChecked();
  if (repeat_) r.norepeat = repeat_->isChecked();
  if (space_) {
    double w = space_->value() * 10000.0;
    // Compares with the value as it was shown, so a stored -1, displayed as 0, remains -1 unless
    // the user enters something else.
    if (std::abs(w - std::max(0.0, was.width)) >= 0.5) r.width = w;
  }
  // The two boxes are made together, so testing the first covers both.
  if (headerOnPage_) r.ejectbefor = headerOnPage_->isChecked(), r.ejectafter = footerOnPage_->isChecked();
  if (r == was) return true;
  std::string why = m.setRecord(band_.record, r);
  designer_.tell(why);
  return why.empty();
}

// ---- report variables ----

VariablesDialog::VariablesDialog(Designer& designer, QWidget* parent) : QDialog(parent), designer_(designer) {
  setWindowTitle("Report Variables");
  auto* outer = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("variables");
  outer->addWidget(list_);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  form->addRow("&Name:", name_ = new QLineEdit(this));
  form->addRow("&Value to store:", value_ = new QLineEdit(this));
  form->addRow("&Initial value:", initial_ = new QLineEdit(this));
  name_->setObjectName("name"), value_->setObjectName("value"), initial_->setObjectName("initial");
  calc_ = new QComboBox(this);
  calc_->setObjectName("calculate");
  for (const char* c : kCalcs) calc_->addItem(c);
  form->addRow("&Calculate:", calc_);
  reset_ = new QComboBox(this);
  reset_->setObjectName("reset");
  // Starts a new variable at the end of the report, code 1.
  fillResets(reset_, designer.model(), 1);
  form->addRow("&Reset at:", reset_);
  release_ = new QCheckBox("Release after the &report", this);
  form->addRow(release_);
  auto* row = new QHBoxLayout;
  auto* apply = new QPushButton("&Apply", this);
  auto* remove = new QPushButton("&Delete", this);
  auto* done = new QPushButton("&Close", this);
  row->addWidget(apply), row->addWidget(remove), row->addWidget(done);
  form->addRow(row);
  // Connected before fill runs, so the fields follow the list from the start.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { showVariable(row); });
  // The local button has the same name as the method and hides it, so the call needs `this->`; the
  // same goes for remove.
  connect(apply, &QPushButton::clicked, this, [this] { this->apply(); });
  connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  fill();
}

// The rows follow the order of variables(), which showVariable and remove use to get from a row
// back to a record. After a successful change the list must be filled again.
void VariablesDialog::fill() {
  list_->clear();
  for (size_t i : designer_.model().variables()) list_->addItem(qs(trim(designer_.model().record(i).name)));
}

void VariablesDialog::showVariable(int row) {
  auto vars = designer_.model().variables();
  // A list without a current row reports -1, for instance while it is being cleared; the fields
  // then keep what they show.
  if (row < 0 || static_cast<size_t>(row) >= vars.size()) return;
  const auto& r = designer_.model().record(vars[static_cast<size_t>(row)]);
  // The initial value is kept in the record's `tag`.
  name_->setText(qs(trim(r.name))), value_->setText(qs(trim(r.expr))), initial_->setText(qs(trim(r.tag)));
  calc_->setCurrentIndex(std::clamp(r.totaltype, 0, 7));
  int at = reset_->findData(r.resettotal == 0 ? 1 : r.resettotal);
  // findData gives -1 when the stored code belongs to no listed choice, such as a group that has
  // been removed; the first row, the end of the report, is then shown.
  reset_->setCurrentIndex(std::max(0, at));
  release_->setChecked(r.unique);
}

// The name decides between changing and adding. A name that exists, in any letter case, updates
// that variable, whichever row is selected; a new name adds another variable, so typing over the
// name does not rename the old one.
bool VariablesDialog::apply() {
  DesignerModel& m = designer_.model();
  std::string name = trim(ss(name_->text()));
  std::optional<size_t> existing;
  for (size_t i : m.variables())
    if (QString::compare(qs(trim(m.record(i).name)), qs(name), Qt::CaseInsensitive) == 0) existing = i;
  // Starting from the existing record keeps the properties this dialog does not show. The name is
  // then written as typed, so its letter case can be changed this way.
  LayoutRecord r = existing ? m.record(*existing) : LayoutRecord{};
  r.objtype = obj::Variable, r.name = name;
  r.expr = trim(ss(value_->text())), r.tag = trim(ss(initial_->text()));
  r.totaltype = calc_->currentIndex(), r.resettotal = reset_->currentData().toInt(), r.unique = release_->isChecked();
  std::string why = existing ? m.setRecord(*existing, r) : m.addVariable(r);
  designer_.tell(why);
  // Only after success: a refused entry leaves the list and the typed values in place for
  // correction.
  if (why.empty()) fill();
  return why.empty();
}

bool VariablesDialog::remove() {
  DesignerModel& m = designer_.model();
  auto vars = m.variables();
  int row = list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= vars.size()) return false;
  // Translates the row into the record's index, which is what the model expects. Without a
  // selected row the method has already answered false.
  std::string why = m.deleteVariable(vars[static_cast<size_t>(row)]);
  designer_.tell(why);
  if (why.empty()) fill();
  return why.empty();
}

// ---- opening it ----

bool designLayout(const std::string& path, const DesignerOptions& options) {
  // Widgets need the application object, so this has to come before the window is made.
  ensureGui();
  // Taken before the designer opens, to be compared with the file's state at the end. The answer
  // therefore says whether the file changed, not whether the user pressed Save.
  FileEntry before = fileEntry(path);
  {
    // The inner block destroys the window and its model before the file is looked at again, so
    // whatever they do to it on the way out is included.
    Designer d(path, options);
    d.exec();
  }
  return changed(before, fileEntry(path));
}

}  // namespace rpt
