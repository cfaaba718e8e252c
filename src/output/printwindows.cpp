/*
 * Builds the printing dialogs in Qt over plain logic objects that know nothing of widgets. Four of
 * the dialogs share one pattern: the constructor fills the controls from the logic object it holds
 * by shared pointer, signals write the user's choices back, and the answer is stored there before
 * accept or reject ends the dialog. The print settings dialog also redraws itself from its logic
 * after changes that may affect other controls, while the setup dialog copies its fields back only
 * on Save. The configuration viewer and the OK / Cancel pair have no logic object and work on a
 * file and on their owning form. The registrations at the end tie the four logic-backed dialogs to
 * their class names.
 */
#include "output/printwindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/printers.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/status.h"
#include "shell/values.h"
#include "ui/shellforms.h"

namespace output {

namespace {

// Both directions go through UTF-8, which is what fromStdString and toStdString use, so the logic
// objects hold UTF-8 text.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Returns the same pointer with its own type, so a new widget can be wrapped and assigned in one
// expression. The help number travels as a dynamic property, which needs no widget subclass.
template <class W>
W* helped(W* w, int help) {
  w->setProperty("vxhelpno", help);
  return w;
}

// The range is set here, before a caller sets a value, because QSpinBox clamps each value to the
// range it has at that moment.
QSpinBox* spinner(QWidget* parent, int lo, int hi, int help, const char* name) {
  auto* s = helped(new QSpinBox(parent), help);
  s->setRange(lo, hi);
  s->setObjectName(name);
  s->setMaximumWidth(90);
  return s;
}

QPushButton* button(QWidget* parent, const char* caption, int help, const char* name) {
  auto* b = helped(new QPushButton(caption, parent), help);
  b->setObjectName(name);
  return b;
}

// Call it after the last control is added: adjustSize works from the finished layout, and the
// centre is computed from the resulting size. With no primary screen the position is left alone.
void centre(QDialog& d) {
  d.adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen()) d.move(s->availableGeometry().center() - d.rect().center());
}

// Entries that are not text are skipped, so a position in this list need not match one in the
// array; the dialog therefore identifies printers by their text. A missing variable or one that is
// not an array gives an empty list.
std::vector<std::string> printerList() {
  std::vector<std::string> out;
  if (const rt::Variable* v = rt::current().names().find("rq_ptrarry"); v && v->isArray())
    for (const rt::Value& e : v->array->items())
      if (e.isText()) out.push_back(e.asString());
  return out;
}

}  // namespace

// ---- "Print Settings" ----

frmvxprprep::frmvxprprep(std::shared_ptr<PrintPreparation> logic, shell::ObjectArgs&) : p_(std::move(logic)) {
  setObjectName("frmvxprprep");
  setWindowTitle(PrintPreparation::kTitle);
  setModal(true);
  // CustomizeWindowHint switches off the default title bar buttons, leaving just the title that is
  // asked for here.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  ui::withoutControlBox(*this);
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Printer", this), row, 0);
  printer_ = helped(new QComboBox(this), PrintPreparation::HelpPrinter);
  printer_->setObjectName("printer");
  for (const std::string& e : printerList()) {
    // A leading backslash shows an entry that cannot be chosen.
    const bool off = !e.empty() && e.front() == '\\';
    printer_->addItem(qs(off ? e.substr(1) : e));
    // The combo box's standard item model keeps an item's flags under the role Qt::UserRole - 1.
    // Writing 0 there clears enabled and selectable, so the entry stays visible but cannot be
    // picked.
    if (off) printer_->setItemData(printer_->count() - 1, 0, Qt::UserRole - 1);
  }
  grid->addWidget(printer_, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Lines Per Page", this), row, 0);
  lines_ = spinner(this, 1, 1000, PrintPreparation::HelpLines, "lines");
  grid->addWidget(lines_, row++, 1);
  grid->addWidget(new QLabel("Copies", this), row, 0);
  copies_ = spinner(this, 1, 999, PrintPreparation::HelpCopies, "copies");
  grid->addWidget(copies_, row++, 1);

  auto* sizeBox = new QGroupBox("Page Size", this);
  auto* sizeRows = new QVBoxLayout(sizeBox);
  size_ = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto* r = helped(new QRadioButton(PrintPreparation::kSizes[i], sizeBox), PrintPreparation::HelpSize);
    r->setObjectName(QString("size%1").arg(i + 1));
    // Button ids run from 1 to 5 like pageSize, while kSizes counts from 0: "A4" is kSizes[2] and
    // has id 3. Both the click handler and refresh rely on this offset.
    size_->addButton(r, i + 1);
    sizeRows->addWidget(r);
  }
  // Here row is 3, so the box covers five rows (0 to 4) beside the fields. The check boxes then
  // take row 3, row becomes 4, and the buttons land in row 6, below the box.
  grid->addWidget(sizeBox, 0, 3, row + 2, 1);
  compressed_ = helped(new QCheckBox("Compressed", this), PrintPreparation::HelpCompressed);
  landscape_ = helped(new QCheckBox("Landscape", this), PrintPreparation::HelpLandscape);
  compressed_->setObjectName("compressed"), landscape_->setObjectName("landscape");
  grid->addWidget(compressed_, row, 0);
  grid->addWidget(landscape_, row++, 1);
  auto* buttons = new QHBoxLayout;
  options_ = button(this, "Options...", PrintPreparation::HelpOptions, "options");
  ok_ = button(this, "OK", PrintPreparation::HelpOk, "ok");
  cancel_ = button(this, "Cancel", PrintPreparation::HelpCancel, "cancel");
  ok_->setDefault(true);
  buttons->addWidget(options_), buttons->addStretch(), buttons->addWidget(ok_), buttons->addWidget(cancel_);
  grid->addLayout(buttons, row + 2, 0, 1, 4);

  // activated fires for a user's choice only, not for setCurrentIndex in refresh. A new printer
  // can change what is allowed and preset, hence the full redraw.
  connect(printer_, &QComboBox::activated, this, [this](int i) {
    p_->choosePrinter(ss(printer_->itemText(i)));
    refresh();
  });
  // valueChanged also fires when code sets the value, so refresh has to block it. Lines and copies
  // are simply stored, with no redraw.
  connect(lines_, &QSpinBox::valueChanged, this, [this](int v) { p_->lines = v; });
  connect(copies_, &QSpinBox::valueChanged, this, [this](int v) { p_->copies = v; });
  // idClicked reports user clicks only; setChecked in refresh does not raise it, which is why the
  // button group needs no signal blocker there.
  connect(size_, &QButtonGroup::idClicked, this, [this](int id) {
    p_->setPageSize(id);
    refresh();
  });
  connect(compressed_, &QCheckBox::toggled, this, [this](bool on) { p_->compressed = on; });
  // Landscape goes through the logic object rather than straight into the field, and the redraw
  // shows whatever else setLandscape altered.
  connect(landscape_, &QCheckBox::toggled, this, [this](bool on) {
    p_->setLandscape(on);
    refresh();
  });
  connect(options_, &QPushButton::clicked, this, [this] {
    // The result is not needed: the redraw shows the settings as they stand, whether or not the
    // options were changed.
    p_->options();
    refresh();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    p_->okcan = "OK";
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    p_->okcan = "Cancel";
    reject();
  });
  // Must follow the creation of all controls, since refresh uses each of them and dereferences
  // size buttons 1 to 5 without a check.
  refresh();
  centre(*this);
}

// Copies the logic's state into the controls. What is enabled is worked out once, before the check
// box flags are cleared below, so those changes do not influence it within the same pass.
void frmvxprprep::refresh() {
  const PrintPreparation::Enabled e = p_->enabled();
  // Without the blockers the setters below would write back into the logic, and a changed
  // landscape box would call setLandscape and enter refresh again.
  const QSignalBlocker b1(printer_), b2(lines_), b3(copies_), b4(compressed_), b5(landscape_);
  // A printer that is not listed gives -1, and the current selection then stays as it is.
  const int at = printer_->findText(qs(p_->printer));
  if (at >= 0) printer_->setCurrentIndex(at);
  // Lines are a double and are rounded for display: 65.5 shows as 66 and 66.4 as 66. As the signal
  // is blocked, the logic keeps the exact value until the user edits the field.
  lines_->setValue(static_cast<int>(p_->lines + 0.5)), copies_->setValue(p_->copies);
  // A choice that is no longer available is also cleared in the logic, not just greyed, so it
  // cannot stay on unseen after a change of printer or page size.
  if (!e.compressed) p_->compressed = false;
  if (!e.landscape) p_->landscape = false;
  compressed_->setChecked(p_->compressed), landscape_->setChecked(p_->landscape);
  // Size 0 is shown as the first size, but pageSize itself stays 0 until a button is clicked. A
  // number outside 1 to 5 has no button and leaves the selection unchanged.
  const int size = p_->pageSize == 0 ? 1 : p_->pageSize;
  if (auto* b = size_->button(size)) b->setChecked(true);
  lines_->setEnabled(e.lines), copies_->setEnabled(e.copies);
  compressed_->setEnabled(e.compressed), landscape_->setEnabled(e.landscape);
  options_->setEnabled(e.options), ok_->setEnabled(e.ok);
  // A size needs both the general permission and its own flag; button 3 reads sizes[2].
  for (int i = 1; i <= 5; ++i) size_->button(i)->setEnabled(e.size && e.sizes[static_cast<size_t>(i - 1)]);
}

// ---- "Printer Setup" of the printer driver ----

frmvxpdsetup::frmvxpdsetup(std::shared_ptr<PdSetupForm> logic, shell::ObjectArgs&) : f_(std::move(logic)) {
  setObjectName("frmvxpdsetup");
  setWindowTitle(PdSetupForm::kTitle);
  setModal(true);
  auto* form = new QFormLayout(this);
  // Captures by reference, which is fine because it is used only while the constructor runs.
  auto line = [&](const std::string& text, const char* name) {
    auto* l = new QLineEdit(qs(text), this);
    l->setObjectName(name);
    l->setMinimumWidth(220);
    return l;
  };
  const auto& a = f_->data.attributes;
  // The attributes are loosely typed values, so each is tested before reading: a wrong or missing
  // type yields the fallback, and a fraction is cut off.
  auto num = [](const rt::Value& v, int fallback) { return v.isNumeric() ? static_cast<int>(v.asNumber()) : fallback; };
  auto txt = [](const rt::Value& v) { return v.isText() ? v.asString() : std::string(); };
  name_ = line(f_->name, "name");
  name_->setMaxLength(static_cast<int>(kSetupNameWidth));
  description_ = line(f_->description, "description");
  device_ = new QComboBox(this);
  device_->setObjectName("device");
  for (const std::string& d : f_->devices) device_->addItem(qs(d));
  // The combo box is not editable, so this selects an entry with the same text and otherwise
  // leaves the current one.
  device_->setCurrentText(qs(f_->device));
  default_ = new QCheckBox("Default printer", this);
  default_->setObjectName("default");
  default_->setChecked(f_->isDefault);
  // The positions in the attribute array are fixed: printer name, pitch, size, sizes, orientation,
  // top margin, lines per inch. take() writes them back in the same order, so a change here must
  // be made there too.
  printerName_ = line(txt(a[0]), "printername");
  pitch_ = spinner(this, -1, 3, 0, "pitch"), pitch_->setValue(num(a[1], 1));
  // A stored number outside the range is clamped on display; a size of 7 would show as 5, and Save
  // would then store 5.
  size_ = spinner(this, 1, 5, 0, "size"), size_->setValue(num(a[2], 1));
  sizes_ = line(a[3].isText() ? a[3].asString() : "YYYNN", "sizes");
  sizes_->setMaxLength(5);
  orientation_ = spinner(this, -1, 2, 0, "orientation"), orientation_->setValue(num(a[4], 0));
  top_ = spinner(this, 0, 999, 0, "top"), top_->setValue(num(a[5], 0));
  lpi_ = spinner(this, -1, 2, 0, "lpi"), lpi_->setValue(num(a[6], 1));
  start_ = line(f_->data.documentStart, "docstart"), end_ = line(f_->data.documentEnd, "docend");
  compressed_ = line(f_->data.compressed, "compressedcodes"), landscape_ = line(f_->data.landscape, "landscapecodes");
  form->addRow("Setup name", name_);
  form->addRow("Description", description_);
  form->addRow("Device", device_);
  form->addRow("", default_);
  form->addRow("Printer name", printerName_);
  form->addRow("Pitch (1 normal, 3 compressed, -1 none)", pitch_);
  form->addRow("Page size (1 letter ... 5)", size_);
  form->addRow("Page sizes (Y/N for 1 to 5)", sizes_);
  form->addRow("Orientation (1, 2, 0 either, -1 portrait)", orientation_);
  form->addRow("Top margin", top_);
  form->addRow("Lines per inch (1 six, -1 PostScript)", lpi_);
  form->addRow("Document start", start_);
  form->addRow("Document end", end_);
  form->addRow("Compressed", compressed_);
  form->addRow("Landscape", landscape_);
  auto* buttons = new QHBoxLayout;
  auto* ok = button(this, "Save", 0, "ok");
  auto* cancel = button(this, "Cancel", 0, "cancel");
  ok->setDefault(true);
  buttons->addStretch(), buttons->addWidget(ok), buttons->addWidget(cancel);
  form->addRow(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { tryOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Only okcan changes here. Fields that an earlier refused Save has already copied remain in
    // the logic object, so the caller must go by okcan.
    f_->okcan = "Cancel";
    reject();
  });
  centre(*this);
}

// Runs before the check in tryOk, because ok() judges the logic object and not the controls.
void frmvxpdsetup::take() {
  f_->name = ss(name_->text()), f_->description = ss(description_->text());
  f_->device = ss(device_->currentText()), f_->isDefault = default_->isChecked();
  auto& a = f_->data.attributes;
  // Replaces all seven attributes at once, so each one ends up with the type the constructor tests
  // for: text at positions 0 and 3, numbers elsewhere.
  a = {rt::Value::text(ss(printerName_->text())), rt::Value::number(pitch_->value()), rt::Value::number(size_->value()),
       rt::Value::text(ss(sizes_->text())), rt::Value::number(orientation_->value()), rt::Value::number(top_->value()),
       rt::Value::number(lpi_->value())};
  f_->data.documentStart = ss(start_->text()), f_->data.documentEnd = ss(end_->text());
  f_->data.compressed = ss(compressed_->text()), f_->data.landscape = ss(landscape_->text());
}

// When ok() refuses, the dialog stays open with the entries intact, so the user can correct them
// and save again.
bool frmvxpdsetup::tryOk() {
  take();
  if (!f_->ok()) return false;
  accept();
  return true;
}

// ---- "Printer Devices" ----

frmvxprdevs::frmvxprdevs(std::shared_ptr<DevicePick> logic, shell::ObjectArgs&) : d_(std::move(logic)) {
  setObjectName("frmvxprdevs");
  setWindowTitle("Printer Devices");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Printer Devices", this));
  auto* list = helped(new QComboBox(this), DevicePick::HelpList);
  list->setObjectName("devices");
  for (const std::string& d : d_->devices) list->addItem(qs(d));
  v->addWidget(list);
  auto* buttons = new QHBoxLayout;
  auto* ok = button(this, "OK", DevicePick::HelpOk, "ok");
  auto* cancel = button(this, "Cancel", DevicePick::HelpCancel, "cancel");
  ok->setDefault(true);
  buttons->addStretch(), buttons->addWidget(ok), buttons->addWidget(cancel);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this, list] {
    // The combo box holds the devices in their original order with none skipped, so the index is
    // also valid for d_->devices. With an empty list it is -1 and the result is empty.
    d_->chosen = list->currentIndex();
    d_->result = ss(list->currentText());
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // An empty result marks the cancel; chosen keeps its earlier value.
    d_->result.clear();
    reject();
  });
  centre(*this);
}

// ---- printer not ready ----

frmvxprnerr::frmvxprnerr(std::shared_ptr<PrinterNotReady> logic, shell::ObjectArgs&) : e_(std::move(logic)) {
  setObjectName("frmvxprnerr");
  setWindowTitle("Printer Not Ready");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  auto* text = new QLabel(qs(e_->message.empty() ? std::string("The printer is not ready.") : e_->message), this);
  text->setWordWrap(true);
  v->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Retry from page", this));
  auto* page = spinner(this, 1, 32767, 0, "page");
  // Values outside 1 to 32767 are clamped, so a fromPage of 0 shows page 1.
  page->setValue(e_->fromPage);
  row->addWidget(page), row->addStretch();
  v->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = button(this, "OK", 0, "ok");
  auto* cancel = button(this, "Cancel", 0, "cancel");
  ok->setDefault(true);
  buttons->addStretch(), buttons->addWidget(ok), buttons->addWidget(cancel);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this, page] {
    e_->fromPage = page->value(), e_->retry = true;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // fromPage is left untouched, since the page counts only for a retry.
    e_->retry = false;
    reject();
  });
  centre(*this);
}

// ---- the OK / Cancel pair ----

cmgwa_okcancel::cmgwa_okcancel(QDialog* form) : QWidget(form) {
  setObjectName("cmgwa_okcancel");
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  auto* ok = button(this, "OK", 0, "ok");
  auto* cancel = button(this, "Cancel", 0, "cancel");
  ok->setDefault(true);
  h->addWidget(ok), h->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, [this, form] {
    lReturn = true;
    form->setProperty("lReturn", true);
    form->accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this, form] {
    lReturn = false;
    form->setProperty("lReturn", false);
    form->reject();
  });
}

// ---- "System Configuration" ----

vxcfgdmp::vxcfgdmp(const std::string& outname, QWidget* parent) : QDialog(parent), file_(outname) {
  setObjectName("vxcfgdmp");
  setWindowTitle("System Configuration");
  setSizeGripEnabled(true);
  auto* v = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("text");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Reads the whole file in one go. If it cannot be opened, the viewer just shows no text. The
  // name is kept in file_ because save() copies the file itself rather than the displayed text.
  std::ifstream in(outname, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  text_->setPlainText(qs(s.str()));
  v->addWidget(text_, 1);
  auto* buttons = new QHBoxLayout;
  auto* print = button(this, "Print...", 0, "print");
  auto* saveButton = button(this, "Save...", 0, "save");
  auto* close = button(this, "Close", 0, "close");
  buttons->addWidget(print), buttons->addWidget(saveButton), buttons->addStretch(), buttons->addWidget(close);
  v->addLayout(buttons);
  // The local button variable print hides the method of that name, so the call needs this->.
  connect(print, &QPushButton::clicked, this, [this] { this->print(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes it too
  resize(640, 480);
}

void vxcfgdmp::print() {
  shell::vxmessag(rt::Value::text("Printing configuration listing..."));
  // At most 60 lines a page: a form feed after every 60th line.
  std::istringstream in(ss(text_->toPlainText()));
  // toPlainText separates lines with a bare line feed, which getline removes; each line then gets
  // the carriage return and line feed for raw printing.
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) {
    out += line + "\r\n";
    // The count runs on across pages: 130 lines get form feeds after 60 and 120, leaving 10 on the
    // last page, while 59 lines get none.
    if (n % 60 == 0) out += '\f';
  }
  // Finding the default printer is inside the try as well, so a PrinterError from either step ends
  // in the message box.
  try {
    plat::Printers& p = plat::printers();
    plat::JobOptions o;
    o.title = "System Configuration";
    p.printRaw(p.defaultPrinter(), out, o);
  } catch (const plat::PrinterError& e) {
    rt::MessageRequest m;
    m.text = e.what();
    m.title = "System Configuration";
    m.icon = rt::Icon::Stop;
    rt::current().host().messageBox(m);
  }
  // Reached after a successful print and after a reported PrinterError alike, so the progress text
  // does not remain.
  shell::vxmessag(rt::Value::text(""));
}

void vxcfgdmp::save() {
  rt::FileRequest req;
  req.title = "Save configuration as:";
  // Only the last path component is suggested, so "/tmp/cfg.txt" offers "cfg.txt".
  req.fileName = std::filesystem::path(file_).filename().string();
  // An empty result means no target was given, and nothing is copied.
  if (auto to = rt::current().host().putFile(req)) {
    std::error_code ec;
    // Without overwrite_existing the copy would fail whenever the chosen file already exists.
    std::filesystem::copy_file(file_, *to, std::filesystem::copy_options::overwrite_existing, ec);
  }
}

namespace {
// These objects exist for their constructors, which register each dialog during static
// initialisation. Each entry pairs the dialog with the logic type its constructor takes, and the
// registered name equals the dialog's object name.
const shell::ClassRegistrar prprep("frmvxprprep", "", ui::dialogFactory<frmvxprprep, PrintPreparation>());
const shell::ClassRegistrar pdsetup("frmvxpdsetup", "", ui::dialogFactory<frmvxpdsetup, PdSetupForm>());
const shell::ClassRegistrar prdevs("frmvxprdevs", "", ui::dialogFactory<frmvxprdevs, DevicePick>());
const shell::ClassRegistrar prnerr("frmvxprnerr", "", ui::dialogFactory<frmvxprnerr, PrinterNotReady>());
}  // namespace

}  // namespace output
