/*
 * Runs a modal font dialog and hands its result back as one text. The constructor builds the
 * controls, fills the lists and connects the signals; setfont then puts the given font into the
 * controls, and updatesample reads the controls back into choice_, redraws the sample and rewrites
 * cFontDesc. User changes to font, size, style or effects reach choice_ through updatesample,
 * while a picked colour is stored there directly, since no control holds it. getfont creates the
 * form through the class registry, shows it and returns cFontDesc, so that string must be current
 * whenever the dialog can close.
 */
#include "ui/vxgetfont.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/text.h"
#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace ui {

namespace {

// A missing, null or non-numeric argument gives no value rather than 0, so FontChoice::opened can
// tell "not given" from a given number.
std::optional<double> numberArg(const shell::ObjectArgs& args, size_t i) {
  if (i >= args.size() || !args[i].isNumeric() || args[i].isNull()) return std::nullopt;
  return args[i].asNumber();
}
std::string textArg(const shell::ObjectArgs& args, size_t i) {
  return i < args.size() && args[i].isText() ? args[i].asString() : std::string();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Selects the list's entry with this text (in any case), or none, without telling the list's listeners.
void selectEntry(QListWidget& list, const QString& text) {
  // A listener would copy the entry into its text box and run updatesample while setfont is still
  // filling the controls.
  QSignalBlocker quiet(list);
  // Clearing first means that a text without an entry, such as the size 11 in a list of even
  // sizes, leaves nothing selected instead of the previous row.
  list.setCurrentRow(-1);
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
      list.setCurrentRow(i);
      list.scrollToItem(list.item(i));
      return;
    }
}

}  // namespace

vxgetfont::vxgetfont(const shell::ObjectArgs& args, QWidget* parent)
    : vxform(parent),
      lblFont(new vxlabel("\\<Font:")),
      txtFont(new vxtextbox),
      lstFont(new vxlistbox),
      lblStyle(new vxlabel("Font style:")),
      txtStyle(new vxtextbox),
      lstStyle(new vxlistbox),
      lblSize(new vxlabel("Size:")),
      txtSize(new vxtextbox),
      lstSize(new vxlistbox),
      fraEffects(new QGroupBox(" Effects ")),
      chkUnderline(new vxchkbox("Underline")),
      chkStrikeout(new vxchkbox("Strikeout")),
      cmdColor(new vxcmdbtn("Color...")),
      shpColor(new vxshape),
      fraSample(new QGroupBox(" Sample ")),
      lblSample(new QLabel("Kelvane!")),
      chkUseStyle(new vxchkbox("Use Style sheet font settings")),
      cmdOK(new vxcmdbtn("\\<OK")),
      cmdCancel(new vxcmdbtn("\\<Cancel")) {
  setObjectName("vxgetfont");
  setCaption("Font");
  lblSample->setObjectName("lblSample");
  chkUseStyle->setObjectName("chkUseStyle");
  cmdOK->setDefault(true);
  cmdCancel->cancel = true;
  txtSize->setMaxLength(3);
  // The validator lets 0 through; updatesample is what refuses it as a size.
  txtSize->setValidator(new QIntValidator(0, 999, txtSize));
  shpColor->setFixedSize(24, 24);
  // The swatch shows its colour through the palette's Window role, which showColor sets; that
  // background has to be filled for it to appear.
  shpColor->setAutoFillBackground(true);
  lblSample->setAlignment(Qt::AlignCenter);
  lblSample->setMinimumSize(180, 60);

  // The lists and the tab order: each label's access key reaches the box after it.
  auto* grid = new QGridLayout;
  grid->addWidget(lblFont, 0, 0);
  grid->addWidget(txtFont, 1, 0);
  grid->addWidget(lstFont, 2, 0);
  grid->addWidget(lblStyle, 0, 1);
  grid->addWidget(txtStyle, 1, 1);
  grid->addWidget(lstStyle, 2, 1);
  grid->addWidget(lblSize, 0, 2);
  grid->addWidget(txtSize, 1, 2);
  grid->addWidget(lstSize, 2, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 1);
  for (QListWidget* l : {static_cast<QListWidget*>(lstFont), static_cast<QListWidget*>(lstStyle),
                         static_cast<QListWidget*>(lstSize)})
    l->setFixedHeight(130);

  auto* effects = new QVBoxLayout(fraEffects);
  effects->addWidget(chkUnderline);
  effects->addWidget(chkStrikeout);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(cmdColor);
  colorRow->addWidget(shpColor);
  colorRow->addStretch();
  effects->addLayout(colorRow);
  auto* sample = new QVBoxLayout(fraSample);
  sample->addWidget(lblSample);
  auto* middle = new QHBoxLayout;
  middle->addWidget(fraEffects);
  middle->addWidget(fraSample, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkUseStyle);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);

  // The controls are created without a parent. Adding them to layouts that belong to the form or a
  // group box gives them one, which both shows them and ties their lifetime to the form.
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addLayout(middle);
  all->addLayout(buttons);

  // The offered fonts, sizes and styles.
  for (const QString& f : QFontDatabase::families()) aFonts.push_back(f.toStdString());
  for (int s = 2; s <= 72; s += 2) aSizes.push_back(s);
  aStyles = {"Regular", "Italic", "Bold", "Bold Italic"};
  for (const std::string& f : aFonts) lstFont->addItem(q(f));
  for (const std::string& s : aStyles) lstStyle->addItem(q(s));
  for (int s : aSizes) lstSize->addItem(QString::number(s));

  // Every change redraws the sample: a text box on leaving it, a list on choosing in it.
  for (vxtextbox* t : {txtFont, txtStyle, txtSize}) connect(t, &QLineEdit::editingFinished, this, [this] { updatesample(); });
  // Links a list to the text box above it. QLineEdit does not emit editingFinished for text set by
  // code, so updatesample is called here directly.
  auto chosen = [this](vxlistbox* list, vxtextbox* box) {
    connect(list, &QListWidget::currentTextChanged, this, [this, box](const QString& t) {
      // An empty text means the list has no current entry any more; what the box holds is kept.
      if (t.isEmpty()) return;
      box->setValue(rt::Value::text(t.toStdString()));
      updatesample();
    });
  };
  chosen(lstFont, txtFont);
  chosen(lstStyle, txtStyle);
  chosen(lstSize, txtSize);
  for (vxchkbox* c : {chkUnderline, chkStrikeout, chkUseStyle})
    connect(c, &QCheckBox::toggled, this, [this] { updatesample(); });
  connect(cmdColor, &QPushButton::clicked, this, [this] { chooseColor(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    // Set before the dialog ends, because getfont looks only at this text and not at how the
    // dialog was closed. OK needs no such step: the last updatesample has left the answer there.
    cFontDesc = "Cancel";
    reject();
  });

  // The given font: "Default" follows the style sheet; colour -1 has no colour button.
  std::string name = textArg(args, 0);
  FontChoice first = FontChoice::opened(name, numberArg(args, 1), textArg(args, 2), numberArg(args, 3), colorLocked_);
  {
    // The toggled signal is already connected, and updatesample would otherwise run before the
    // text boxes are filled. The box must be set before setfont, which reads it.
    QSignalBlocker quiet(chkUseStyle);
    chkUseStyle->setChecked(first.useStyle);
  }
  setfont(first.name, first.size, textArg(args, 2), first.color);
  // setfont changes neither the sample, cFontDesc nor the enabled controls, so this call must
  // follow it; without it, an immediate OK would return an empty text.
  updatesample();
}

void vxgetfont::setfont(const std::string& name, std::optional<double> size, const std::string& styles,
                        std::optional<double> color) {
  // The lock result is dropped here. The constructor passes on a colour that is already resolved,
  // so only its own call, with the original argument, decides colorLocked_.
  bool locked = false;
  FontChoice c = FontChoice::opened(name, size, styles, color, locked);
  c.useStyle = chkUseStyle->isChecked();
  txtFont->setValue(rt::Value::text(c.name));
  selectEntry(*lstFont, q(c.name));
  txtSize->setValue(rt::Value::text(std::to_string(c.size)));
  selectEntry(*lstSize, QString::number(c.size));
  {
    QSignalBlocker u(chkUnderline), s(chkStrikeout);
    chkUnderline->setChecked(c.underline);
    chkStrikeout->setChecked(c.strikeout);
  }
  txtStyle->setValue(rt::Value::text(c.styleName()));
  selectEntry(*lstStyle, q(c.styleName()));
  choice_ = c;
  showColor();
}

void vxgetfont::updatesample() {
  // Starts from the last good choice, so the colour survives and unusable input falls back to the
  // former value: with size 12 chosen, typing 0 or clearing the box keeps 12, while 14 replaces
  // it.
  FontChoice c = choice_;
  c.name = std::string(shell::text::trimAll(txtFont->text().toStdString()));
  if (c.name.empty()) c.name = choice_.name;
  bool sized = false;
  int size = txtSize->text().trimmed().toInt(&sized);
  if (sized && size > 0) c.size = size;
  c.setStyleName(txtStyle->text().toStdString());
  c.underline = chkUnderline->isChecked();
  c.strikeout = chkStrikeout->isChecked();
  c.useStyle = chkUseStyle->isChecked();
  choice_ = c;

  QFont f = lblSample->font();
  f.setFamily(q(c.name));
  f.setPointSize(c.size);
  f.setBold(c.bold);
  f.setItalic(c.italic);
  f.setUnderline(c.underline);
  f.setStrikeOut(c.strikeout);
  lblSample->setFont(f);
  QPalette p = lblSample->palette();
  p.setColor(QPalette::WindowText, qtColor(c.color));
  lblSample->setPalette(p);
  lblSample->setAlignment(Qt::AlignCenter);
  cFontDesc = c.description();

  // While the style sheet's font is followed, the font controls are disabled. chkUseStyle itself
  // is left out of the list, or the user could not switch back.
  bool own = !c.useStyle;
  for (QWidget* w : std::initializer_list<QWidget*>{txtFont, lstFont, txtStyle, lstStyle, txtSize, lstSize,
                                                    chkUnderline, chkStrikeout, lblFont, lblStyle, lblSize})
    w->setEnabled(own);
  cmdColor->setEnabled(own && !colorLocked_);
}

void vxgetfont::showColor() {
  QPalette p = shpColor->palette();
  p.setColor(QPalette::Window, qtColor(choice_.color));
  shpColor->setPalette(p);
}

void vxgetfont::chooseColor() {
  // The ui:: qualifier is needed because the member function of the same name hides the free one.
  std::optional<int> chosen = ui::chooseColor(this, choice_.color);
  if (!chosen) return;  // cancelled: the colour stays
  choice_.color = *chosen;
  showColor();
  updatesample();
}

std::string getfont(const std::string& name, std::optional<double> size, const std::string& styles,
                    std::optional<double> color) {
  // Arguments are read by position, so an absent size or colour is passed as an empty value to
  // keep the later ones in place.
  shell::ObjectArgs args = {rt::Value::text(name), size ? rt::Value::number(*size) : rt::Value(),
                            rt::Value::text(styles), color ? rt::Value::number(*color) : rt::Value()};
  std::unique_ptr<vxgetfont> form = newobjAs<vxgetfont>("vxgetfont", "vx80base", args);
  // A form that cannot be created looks to the caller like a cancelled dialog.
  if (!form) return "Cancel";
  showModal(*form);
  return form->cFontDesc;
}

namespace {
// Registered during static initialisation. Both names must match those getfont asks for, and the
// form is made without a parent, so whoever requests it owns it, as getfont does through its
// unique_ptr.
const QtClassRegistrar fontDialog("vxgetfont", "vx80base",
                                  [](shell::ObjectArgs& args) -> QObject* { return new vxgetfont(args); });
}  // namespace

}  // namespace ui
