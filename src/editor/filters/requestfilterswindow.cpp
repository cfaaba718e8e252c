/*
 * Puts the filter form on screen in Qt and turns clicks, keys and drags into calls on
 * FilterPageLogic. The dialog creates and starts the logic, then has a page made by class name, in
 * the plain or the wizard layout, and passes it the same logic object. An action on the page
 * changes the logic, and showState then redraws rows, enabled states and focus from it, so the
 * widgets hold no state of their own that counts. Closing runs from the page's close callback to
 * the dialog's done, which unloads the logic once.
 */
#include "editor/filters/requestfilterswindow.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QApplication>

#include "editor/stepselector.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "shell/filecase.h"
#include "shell/fonts.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

using Focus = FilterPageState::Focus;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The step list of the wizard, when a class of that name is there to make it.
QWidget* stepList(const FilterPageLogic& logic, QWidget* parent) {
  // The selector is held by the smart pointer until it has a parent, which then owns it. One that
  // is not a combo box is still shown, but gets no entries and no current step here.
  std::unique_ptr<QWidget> made = makeStepSelector();
  if (!made) return nullptr;
  made->setObjectName("cboSelector");
  if (auto* combo = qobject_cast<QComboBox*>(made.get())) {
    for (const std::string& s : logic.steps()) combo->addItem(qs(s));
    combo->setCurrentIndex(logic.step() - 1);
  }
  made->setParent(parent);
  return made.release();
}

}  // namespace

// ---- the list -------------------------------------------------------------------------------------------

FilterRowsList::FilterRowsList(QWidget* parent) : ui::vx80listbox(parent) {
  setObjectName("lstFilters");
  setDragDropMode(QAbstractItemView::InternalMove);
  // The rows are plain text with columns at fixed character positions, so they line up only in a
  // fixed-width font.
  setFont(QFont(shell::kFixedScreenFont, 9));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A drop below the last row counts as a drop on it. Qt counts rows from 0 and the logic from 1, so
// dragging the first row onto the third calls moved(1, 3).
void FilterRowsList::dropEvent(QDropEvent* event) {
  const int from = currentRow();
  QModelIndex at = indexAt(event->position().toPoint());
  const int to = at.isValid() ? at.row() : count() - 1;
  // The rows are the logic's: Qt's own move is not made.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (from >= 0 && to >= 0 && moved) moved(static_cast<size_t>(from) + 1, static_cast<size_t>(to) + 1);
}

// Ctrl+Up and Ctrl+Down are used up here even at the ends of the list, where nothing moves; passed
// on, they could reach the list's own key handling.
void FilterRowsList::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (ctrl && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && currentRow() >= 0) {
    const int to = currentRow() + (event->key() == Qt::Key_Up ? -1 : 1);
    if (to >= 0 && to < count() && moved) moved(static_cast<size_t>(currentRow()) + 1, static_cast<size_t>(to) + 1);
    return;
  }
  ui::vx80listbox::keyPressEvent(event);
}

// ---- the page -------------------------------------------------------------------------------------------

ui::vxcmdbtn* sprreqflt::button(const char* name, const char* caption, int help, std::function<void()> pressed) {
  auto* b = new ui::vxcmdbtn(caption, this);
  b->setObjectName(name);
  // A help number of 0 means that the button gets none.
  if (help) b->vxhelpno = rt::Value::number(help);
  // In a QDialog a push button is otherwise auto-default and would take Enter when focused, in
  // place of OK.
  b->setAutoDefault(false);
  // The redraw after each press covers logic methods that do not call onChange, such as heading or
  // help.
  connect(b, &QPushButton::clicked, this, [this, pressed = std::move(pressed)] {
    pressed();
    showState();
  });
  return b;
}

// The logic must have been started before this runs, since shown() is read here once. The object
// names given to the widgets are more than labels: showState and the visibility calls below find
// the widgets by them, so a renamed button would no longer be enabled or hidden.
sprreqflt::sprreqflt(std::shared_ptr<FilterPageLogic> logic, bool wizard, QWidget* parent)
    : ui::vxcontainer(parent), logic_(std::move(logic)) {
  setObjectName(wizard ? "sprfltwiz" : "sprreqflt");
  FilterPageLogic& l = *logic_;
  const FilterPageShown& shown = l.shown();
  auto* outer = new QVBoxLayout(this);

  if (wizard) {
    // The wizard's frame: the picture beside the step's prompt and the step list.
    auto* header = new QHBoxLayout;
    auto* picture = new ui::vximage(this);
    picture->setObjectName("imgStep");
    // When the picture file is not found the label stays empty and the layout is unchanged.
    if (auto file = shell::findFile("BMPS\\wizfilter.bmp")) picture->setPixmap(QPixmap(qs(*file)));
    header->addWidget(picture, 0, Qt::AlignTop);
    auto* says = new QVBoxLayout;
    auto* step = new ui::vxlabel(shell::textSetting("lb_wizreqflt", FilterPageLogic::kStepText), this);
    step->setObjectName("lblStepDesc");
    QFont big = step->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    step->setFont(big);
    says->addWidget(step);
    if (QWidget* steps = stepList(l, this)) {
      says->addWidget(steps, 0, Qt::AlignLeft);
      if (auto* combo = qobject_cast<QComboBox*>(steps))
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
          // The combo counts from 0 and wizstep from 1. If the step is refused, the combo already
          // shows the user's choice and has to be set back to this page's step.
          if (logic_->wizstep(index + 1)) {
            if (close) close(true);
          } else {
            combo->setCurrentIndex(logic_->step() - 1);
            showState();
          }
        });
    }
    says->addStretch();
    header->addLayout(says, 1);
    outer->addLayout(header);
  }

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle);
  auto* left = new QVBoxLayout;
  middle->addLayout(left, 1);
  list_ = new FilterRowsList(this);
  list_->vxhelpno = rt::Value::number(17);
  const QFontMetrics fm(list_->font());
  auto* headings = new QHBoxLayout;
  headings->setSpacing(0);
  // Above the row columns: the item from column 1, Is (Not) over the centred Is/Not column, the
  // operator from column 37 and the value from column 50.
  headings->setContentsMargins(list_->frameWidth() + 2, 0, 0, 0);
  // The widths are in characters and add up to the columns named above: 1 + 28 + 8 = 37 for the
  // operator and 37 + 13 = 50 for the value. A change to the row layout has to be repeated here.
  const std::pair<const char*, int> columns[] = {{"Data Item", 28}, {"Is (Not)", 8}, {"Relationship", 13},
                                                 {"Value(s)", 23}};
  for (const auto& [caption, width] : columns) {
    auto* label = new ui::vxlabel(caption, this);
    label->setFont(list_->font());
    label->setFixedWidth(fm.horizontalAdvance(QString(width, 'M')));
    headings->addWidget(label);
  }
  headings->addStretch();
  left->addLayout(headings);
  // The horizontal scroll bar is off, so the list must be wide enough for the whole visible part
  // of a row; three more characters leave some room at the edge.
  list_->setMinimumWidth(fm.horizontalAdvance(QString(static_cast<int>(kVisibleWidth) + 3, 'M')));
  list_->setMinimumHeight(fm.height() * l.list().visibleRows());
  left->addWidget(list_);

  auto* side = new QVBoxLayout;
  middle->addLayout(side);
  side->addWidget(button("cmdEdit", "Edit", 18, [this] { logic_->fl_opt_val("MODIFY"); }));
  side->addWidget(button("cmdAdd", "\\<Add", 413, [this] { logic_->fl_opt_val("ADD"); }));
  side->addWidget(button("cmdOr", "O\\<r", 414, [this] { logic_->fl_opt_val("OR"); }));
  auto* parens = new QHBoxLayout;
  parens->addWidget(button("cmdLParen", "(", 79, [this] { logic_->flt_parens("("); }));
  parens->addWidget(button("cmdRparen", ")", 416, [this] { logic_->flt_parens(")"); }));
  side->addLayout(parens);
  side->addWidget(button("cmdDelete", "Delete", 415, [this] { logic_->fl_opt_val("DELETE"); }));
  side->addStretch();

  auto* options = new QHBoxLayout;
  outer->addLayout(options);
  distinct_ = new ui::vxchkbox("Omit Duplicates", this);
  distinct_->setObjectName("chkdistinct");
  distinct_->vxhelpno = rt::Value::number(42);
  connect(distinct_, &QCheckBox::clicked, this, [this](bool on) {
    logic_->setDistinct(on);
    showState();
  });
  options->addWidget(distinct_);
  options->addWidget(button("cmdAARoptions", "Ask at \\<Runtime Options...", 515, [this] { logic_->aarOptions(); }));
  // Union, Dictionary, Heading and Runtime Help are not even created in the wizard. The visibility
  // calls below pass over names they do not find.
  if (!wizard) options->addWidget(button("cmdUnion", "Union...", 0, [this] { logic_->flt_union(); }));
  options->addWidget(button("cmdTopN", "Top N...", 0, [this] { logic_->flt_topten(); }));
  if (!wizard) {
    options->addWidget(button("cmdDictionary", "Dictionary...", 0, [this] { logic_->flt_ditemedit(); }));
    options->addWidget(button("cmdHeading", "Heading...", 599, [this] { logic_->heading(); }));
    options->addWidget(button("cmdRunHelp", "Runtime Help...", 0, [this] { logic_->runHelp(); }));
  }
  options->addStretch();

  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch();
  // The button handlers take this by copy, because it is a local of the constructor and they run
  // long after it has returned.
  auto closing = [this](bool accepted) {
    if (close) close(accepted);
  };
  if (wizard) {
    button("cmdPreview", "Preview...", 0, [] {});
    buttons->addWidget(findChild<QWidget*>("cmdPreview"));
    buttons->addWidget(button("cmdBack", "<  \\<Back", 0, [this, closing] {
      if (logic_->wizback()) closing(true);
    }));
    buttons->addWidget(button("cmdNext", "\\<Next  >", 0, [this, closing] {
      if (logic_->wiznext()) closing(true);
    }));
    buttons->addWidget(button("cmdFinish", "\\<Finish", 0, [this, closing] {
      if (logic_->wizfinish()) closing(true);
    }));
    auto* cancel = button("cmdCancel", "\\<Cancel", 0, [this, closing] {
      logic_->wizcancel();
      closing(false);
    });
    cancel->cancel = true;
    buttons->addWidget(cancel);
  } else {
    // A refused OK leaves the dialog open; the redraw after the press then shows the row and focus
    // that the checks chose.
    auto* ok = button("cmdOk", "OK", 102, [this, closing] {
      if (logic_->okPressed()) closing(true);
    });
    ok->setDefault(true);
    buttons->addWidget(ok);
    auto* cancel = button("cmdCancel", "Cancel", 417, [this, closing] {
      logic_->cancelPressed();
      closing(false);
    });
    cancel->cancel = true;
    buttons->addWidget(cancel);
  }
  buttons->addWidget(button("cmdHelp", "\\<Help...", 0, [this] { logic_->help(); }));

  // Captions with access keys, and what shows.
  for (auto* b : findChildren<ui::vxcmdbtn*>()) b->setText(ui::uiText(b->text().toStdString()));
  auto show = [this](const char* name, bool on) {
    if (auto* w = findChild<QWidget*>(name)) w->setVisible(on);
  };
  show("cmdLParen", shown.parens);
  show("cmdRparen", shown.parens);
  show("chkdistinct", shown.distinct);
  show("cmdAARoptions", shown.aarOptions);
  show("cmdUnion", shown.unionButton);
  show("cmdTopN", shown.topN);
  show("cmdDictionary", shown.dictionary);
  show("cmdHeading", shown.heading);
  show("cmdRunHelp", shown.runHelp);

  // showing_ keeps a redraw, which sets the current row itself, from being taken as a choice by
  // the user. Row -1 means no selection and is ignored.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_ && row >= 0) logic_->select(static_cast<size_t>(row) + 1);
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    logic_->fl_opt_val("MODIFY");
    showState();
  });
  list_->moved = [this](size_t from, size_t to) {
    logic_->moveRow(from, to);
    showState();
  };
  // Connected after the logic's start, whose own notice therefore had no listener; the dialog
  // calls showState itself once the page is in place.
  logic_->onChange = [this] { showState(); };
}

// Works by clicking Cancel, so Esc does nothing while Cancel is disabled, as during a line edit or
// in a wizard with rq_wizsav set.
void sprreqflt::escape() {
  if (auto* cancel = findChild<QPushButton*>("cmdCancel"); cancel && cancel->isEnabled()) cancel->click();
}

// Rebuilds everything from the logic. The guard stops a second call from inside the first, which
// changes to the widgets could otherwise set off.
void sprreqflt::showState() {
  if (showing_) return;
  showing_ = true;
  const FilterPageLogic& l = *logic_;
  const FilterPageState& s = l.state();
  {
    // Clearing and refilling changes the current row several times; with signals blocked none of
    // that reaches select.
    QSignalBlocker block(list_);
    list_->clear();
    // Only the columns a person reads; the stored forms after them stay in the row list.
    for (const fl_pop::Row& r : l.rows().rows())
      list_->addItem(qs(std::string(rt::chars::slice(r.text, 0, kVisibleWidth))));
    const size_t pos = FilterListValues::pos();
    // A position outside the rows selects nothing. That is the case while a line is added, when
    // the position is one past the last row.
    list_->setCurrentRow(pos >= 1 && pos <= l.rows().count() ? static_cast<int>(pos) - 1 : -1);
    if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
  }
  QPalette palette = list_->palette();
  // While a line is added, the highlight is drawn as black on white so that no row stands out;
  // afterwards the application's colours return.
  palette.setColor(QPalette::Highlight, l.adding() ? QColor(Qt::white) : QApplication::palette().color(QPalette::Highlight));
  palette.setColor(QPalette::HighlightedText,
                   l.adding() ? QColor(Qt::black) : QApplication::palette().color(QPalette::HighlightedText));
  list_->setPalette(palette);
  list_->setEnabled(s.list);
  const std::pair<const char*, bool> enabled[] = {
      {"cmdEdit", s.edit},         {"cmdAdd", s.add},          {"cmdOr", s.orLine},
      {"cmdLParen", s.open},       {"cmdRparen", s.close},     {"cmdDelete", s.del},
      {"cmdOk", s.ok},             {"cmdCancel", s.cancel},    {"chkdistinct", s.distinct},
      {"cmdAARoptions", s.aarOptions}, {"cmdTopN", s.topN},    {"cmdUnion", s.unionButton},
      {"cmdNext", s.next},         {"cmdBack", s.back},        {"cmdFinish", s.finish},
      {"cmdPreview", s.preview}};
  for (const auto& [name, on] : enabled)
    if (auto* w = findChild<QWidget*>(name)) w->setEnabled(on);
  // setChecked does not emit clicked, so this does not come back as a call to setDistinct.
  distinct_->setChecked(FilterListValues::settings().distinct);
  // Focus::Keep gives no name and leaves the focus where it is. A disabled widget is passed over
  // as well.
  const char* focus = s.focus == Focus::List ? "lstFilters" : s.focus == Focus::Ok ? "cmdOk" : s.focus == Focus::Add ? "cmdAdd" : nullptr;
  if (focus)
    if (auto* w = findChild<QWidget*>(focus); w && w->isEnabled()) w->setFocus();
  showing_ = false;
}

// ---- the form -------------------------------------------------------------------------------------------

vxreqflt::vxreqflt(std::shared_ptr<FilterListLogic> list, shell::ObjectArgs&)
    : FormDialog(FilterPageLogic::kCaption), logic_(std::make_shared<FilterPageLogic>(std::move(list))) {
  setObjectName("vxreqflt");
  // Painting is held back until the page is in place, so the dialog is not seen half built.
  setUpdatesEnabled(false);
  const std::string title = FilterListValues::title();
  if (!title.empty()) setWindowTitle(qs(title));
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                 ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
  if (logic_->wizard()) ui::withoutControlBox(*this);
  // The page constructor reads which controls show, so this has to come before the page is made.
  logic_->start();
  // The page receives the dialog's own logic object through the arguments, and pageFactory takes
  // it out again; both share it.
  shell::ObjectArgs args{rt::Value::object(logic_)};
  const char* pageClass = logic_->wizard() ? "sprfltwiz_rdf" : "sprreqflt_rdf";
  std::unique_ptr<sprreqflt> page = ui::newobjAs<sprreqflt>(pageClass, "vxrdfcustctrls", args);
  page_ = page.release();
  // The page can be missing, since it is made by name. The dialog then stays empty and can still
  // be closed.
  if (page_) {
    page_->setParent(this);
    body_->addWidget(page_);
    // A refusal goes straight to QDialog::reject. The dialog's own reject would press the page's
    // Cancel, which leads here again.
    page_->close = [this](bool accepted) { accepted ? accept() : QDialog::reject(); };
    page_->showState();
  }
  setUpdatesEnabled(true);
  adjustSize();
}

void vxreqflt::reject() {
  // Esc and the close box: the page's Cancel; a page without one closes without saving.
  if (page_)
    page_->escape();
  else
    QDialog::reject();
}

// accept and reject both end in done, which makes it the one place to unload. The flag keeps a
// repeated call from restoring lines and returning to the request manager twice.
void vxreqflt::done(int result) {
  if (!unloaded_) {
    unloaded_ = true;
    logic_->unload();
  }
  QDialog::done(result);
}

namespace {

// Makes a page class from the logic in the arguments; without a FilterPageLogic there it gives
// null and no page is made.
template <class P>
ui::QtFactory pageFactory() {
  return [](shell::ObjectArgs& args) -> QObject* {
    auto logic = shell::formLogic<FilterPageLogic>(args);
    return logic ? new P(logic) : nullptr;
  };
}

// These static objects register the classes at program start, which lets them be made by name. The
// dialog expects a FilterListLogic and the two pages a FilterPageLogic.
const shell::ClassRegistrar formClass("vxreqflt", "vxforms", ui::dialogFactory<vxreqflt, FilterListLogic>());
const ui::QtClassRegistrar pageClass("sprreqflt", "vxcustctrls", pageFactory<sprreqflt>());
const ui::QtClassRegistrar wizardPageClass("sprfltwiz", "vxcustctrls", pageFactory<sprfltwiz>());

}  // namespace

}  // namespace editor::windows
#include "moc_requestfilterswindow.cpp"
