/*
 * Shows a cross-tab request for editing in a maximised window that holds one of two pages, the
 * editor's or the wizard's step. A common base makes the bound controls and the miniature of the
 * result, and each page arranges them in its own way. Choices and checks call a handler of
 * ClassicCrossTabLogic and then showState, which takes a fresh snapshot from the logic and writes
 * it into the controls. Buttons that leave the window give the logic their verb or step first and
 * then call done, which unloads the logic.
 */
#include "editor/windows/vxxtbedtwindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/requestvalues.h"
#include "editor/stepselector.h"
#include "editor/windows/wizard.h"
#include "runtime/error.h"
#include "shell/filecase.h"
#include "shell/prompts.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/controllogic.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The property that keeps the entries a list box was filled with.
constexpr const char* kEntries = "kvEntries";

// A picture file that is not found gives an empty pixmap, so the control is still made, only
// without its image.
QPixmap picture(const char* name) {
  if (auto file = shell::findFile(std::string("BMPS\\") + name)) return QPixmap(qs(*file));
  return {};
}

ui::vxlabel* label(QWidget* parent, const char* name, const std::string& caption) {
  auto* l = new ui::vxlabel(caption, parent);
  l->setObjectName(name);
  return l;
}

ui::vxcombobox* combo(QWidget* parent, const char* name, const char* source, int minWidth = 150) {
  auto* c = new ui::vxcombobox(parent);
  c->setObjectName(name);
  c->controlsource = source;
  c->setMinimumWidth(minWidth);
  return c;
}

ui::vxcmdbtn* button(QWidget* parent, const char* name, const std::string& caption) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  return b;
}

// Two picture buttons bound to `source`: 1 the ascending picture, 2 the descending one.
ui::vxoptiongrp* orderButtons(QWidget* parent, const char* name, const char* source, const char* up, const char* down) {
  auto* g = new ui::vxoptiongrp(parent);
  g->setObjectName(name);
  g->controlsource = source;
  g->setFlat(true);
  g->addOption("");
  g->addOption("");
  const QList<QRadioButton*> options = g->findChildren<QRadioButton*>();
  const char* pictures[] = {up, down};
  // The options come back in the order they were added, so index 0 gets the ascending picture and
  // index 1 the descending one. Their names count from 1: opg_X_sort gives opg_X_sort1 and
  // opg_X_sort2.
  for (int i = 0; i < options.size() && i < 2; ++i) {
    options[i]->setIcon(picture(pictures[i]));
    options[i]->setObjectName(QString("%1%2").arg(name).arg(i + 1));
  }
  g->layout()->setContentsMargins(0, 0, 0, 0);
  g->layout()->setSpacing(0);
  return g;
}

// The entries of a list value (the first column of a two-column list) as the box shows them.
QStringList listEntries(const char* name) {
  RequestValues v;
  QStringList out;
  // An empty list ends here, before the array is asked for.
  if (v.length(name) == 0) return out;
  const rt::Array& a = v.array(name);
  // size() would count the elements of both columns, so a two-column list is measured by its rows.
  // Rows and elements count from 1.
  const size_t rows = a.twoDimensional() ? a.rows() : a.size();
  for (size_t r = 1; r <= rows; ++r) {
    const rt::Value& e = a.twoDimensional() ? a.at(r, 1) : a.at(r);
    // A value that is not text still adds an empty entry, which keeps the positions in the box
    // equal to those in the list.
    out << (e.isText() ? qs(e.asString()).trimmed() : QString());
  }
  return out;
}

// Fills a list box with the entries, those marked "\" shown unchoosable.
void fill(QComboBox& box, const QStringList& entries) {
  // Clearing and adding move the current index; the blocker keeps those moves from reaching
  // whatever listens to the box.
  const QSignalBlocker quiet(box);
  box.clear();
  for (const QString& e : entries) {
    // "\Total" appears as "Total", greyed out; the mark itself is never shown.
    const bool unchoosable = e.startsWith('\\');
    box.addItem(unchoosable ? e.mid(1) : e);
    if (unchoosable)
      if (auto* model = qobject_cast<QStandardItemModel*>(box.model())) model->item(box.count() - 1)->setEnabled(false);
  }
}

// Fills a list box from its list value when the list changed and shows its bound value; a value that the
// list no longer holds is shown as an extra entry, so that it can be seen and replaced.
void showList(ui::vxcombobox& box, const QStringList& entries) {
  // The kept entries still have their "\" marks, so an entry that only becomes choosable or
  // unchoosable also causes a refill. The count catches the one case the comparison misses: an
  // empty list whose box still holds an extra entry from last time, where both lists are empty but
  // the box has 1 entry against 0.
  if (box.property(kEntries).toStringList() != entries || box.count() != entries.size()) {
    fill(box, entries);
    box.setProperty(kEntries, entries);
  }
  const rt::Value v = ui::boundValue(box.controlsource);
  const QString shown = v.isText() ? qs(v.asString()).trimmed() : QString();
  const QSignalBlocker quiet(box);
  if (shown.isEmpty()) {
    box.setCurrentIndex(-1);
    return;
  }
  // Matches the whole text without regard to case, so a bound "SUM" finds "Sum". With the list A,
  // B and a bound C nothing is found: C is added third and the kept entries are emptied, so the
  // next call differs from A, B and fills the box with just those two again.
  int at = box.findText(shown, Qt::MatchFixedString);
  if (at < 0) {
    box.addItem(shown);
    at = box.count() - 1;
    // The next fill starts afresh.
    box.setProperty(kEntries, QStringList());
  }
  box.setCurrentIndex(at);
}

}  // namespace

// ---- the pages ----

xtbpage::xtbpage(QWidget* parent) : ui::vxcontainer(parent) {}

// Makes the controls that both pages have and binds them to the request's variables, but places
// none of them. A page's constructor has to call this before it builds its layouts, because
// nameLine and sampleGrid take the pointers set here. The captions are parameters since the two
// pages word them differently.
void xtbpage::makeShared(const char* calcCaption, const char* ofCaption, const char* rowTotals, const char* colTotals) {
  lblName = label(this, "lblName", "Name");
  txtName = new ui::vxtextbox(this);
  txtName->setObjectName("txtName");
  txtName->controlsource = "rq_name";
  // One mask character for each of the seven the box accepts; change the mask and the maximum
  // length together.
  txtName->InputMask = std::string(7, '!');
  txtName->setMaxLength(7);
  txtName->setMaximumWidth(90);
  lblDescription = label(this, "lblDescription", "Description");
  txtDescription = new ui::vxtextbox(this);
  txtDescription->setObjectName("txtDescription");
  txtDescription->controlsource = "rq_desc";
  const systables::FieldDef* desc = systables::requestTable().field("rq_desc");
  // The limit follows the width of the table's field, so that no longer text can be typed than the
  // field holds; 75 serves when the field is not defined.
  txtDescription->setMaxLength(desc ? desc->width : 75);
  lblView = label(this, "lblView", "View");
  cboViews = combo(this, "cboViews", "rq_view", 110);
  RequestValues v;
  // Converting a negative number to size_t is undefined, so a count of -1 is first raised to 0 and
  // the loop does not run. The views are numbered from 1, and those that are not text are skipped.
  for (size_t i = 1; i <= static_cast<size_t>(std::max(0.0, v.number("rq_viewcnt"))); ++i) {
    const rt::Value view = v.element("rq_views", i);
    if (view.isText()) cboViews->addItem(qs(view.asString()).trimmed());
  }

  lblSummaries = label(this, "lblSummaries", "Summaries");
  cboXaxis = combo(this, "cboXaxis", "fld_key(1)");
  cboYaxis = combo(this, "cboYaxis", "fld_key(2)");
  lblCalcType = label(this, "lblCalcType", calcCaption);
  cboCalcType = combo(this, "cboCalcType", "i_agtype", 110);
  lblOf = label(this, "lblOf", ofCaption);
  cboCalcFld = combo(this, "cboCalcFld", "gcCalcFld");
  // Stays disabled until showState has asked the logic whether this calculation takes an item.
  cboCalcFld->setEnabled(false);
  chkRowSums = new ui::vxchkbox(rowTotals, this);
  chkRowSums->setObjectName("chkRowSums");
  chkRowSums->controlsource = "fld_totrow";
  chkColSums = new ui::vxchkbox(colTotals, this);
  chkColSums->setObjectName("chkColSums");
  chkColSums->controlsource = "fld_totcol";

  lblXSort = label(this, "lblXSort", "Sort");
  imgXArrow = new ui::vximage(this);
  imgXArrow->setObjectName("imgXArrow");
  imgXArrow->setPixmap(picture("sortdnar.bmp"));
  opg_X_sort = orderButtons(this, "opg_X_sort", "x_sort", "sortvaz.bmp", "sortvza.bmp");
  lblYSort = label(this, "lblYSort", "Sort");
  imgYArrow = new ui::vximage(this);
  imgYArrow->setObjectName("imgYArrow");
  imgYArrow->setPixmap(picture("sortrtar.bmp"));
  opg_Y_sort = orderButtons(this, "opg_Y_sort", "y_sort", "sorthaz.bmp", "sorthza.bmp");
  for (size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    lblxsamp[i] = label(this, ("lblxsamp" + n).c_str(), "");
    lblysamp[i] = label(this, ("lblysamp" + n).c_str(), "");
  }
}

// The miniature of the result: the column samples across, the row samples down, each axis with its
// order buttons and, when given, its item box.
QWidget* xtbpage::sampleGrid(ui::vxcombobox* rows, ui::vxcombobox* columns) {
  // Grid row 0 holds the column order, row 1 the column samples, rows 2 to 4 the row samples and
  // row 5 the row order; column 0 belongs to the row axis. Laying the controls out here moves them
  // from the page into this frame, while the page's members go on pointing to them.
  auto* grid = new QFrame(this);
  grid->setObjectName("fraSamples");
  grid->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(grid);
  auto* columnOrder = new QHBoxLayout;
  if (columns) columnOrder->addWidget(columns);
  columnOrder->addWidget(lblYSort);
  columnOrder->addWidget(imgYArrow);
  columnOrder->addWidget(opg_Y_sort);
  columnOrder->addStretch();
  g->addLayout(columnOrder, 0, 1, 1, 3);
  auto* rowOrder = new QHBoxLayout;
  if (rows) rowOrder->addWidget(rows);
  g->addLayout(rowOrder, 1, 0);
  // For i = 0 the first column sample goes to row 1, column 1, the first row sample to row 2,
  // column 0, and three empty boxes to row 2, columns 1 to 3.
  for (size_t i = 0; i < 3; ++i) {
    lblysamp[i]->setFrameShape(QFrame::Box);
    lblysamp[i]->setAlignment(Qt::AlignCenter);
    lblysamp[i]->setMinimumWidth(90);
    g->addWidget(lblysamp[i], 1, static_cast<int>(i) + 1);
    lblxsamp[i]->setFrameShape(QFrame::Box);
    lblxsamp[i]->setMinimumWidth(180);
    g->addWidget(lblxsamp[i], static_cast<int>(i) + 2, 0);
    for (int c = 1; c <= 3; ++c) {
      auto* cell = new QFrame(grid);
      cell->setFrameShape(QFrame::Box);
      // An empty frame has no text to give it height, so it takes that of the sample label beside
      // it.
      cell->setMinimumHeight(lblxsamp[i]->sizeHint().height());
      g->addWidget(cell, static_cast<int>(i) + 2, c);
    }
  }
  auto* rowSort = new QHBoxLayout;
  rowSort->addWidget(lblXSort);
  rowSort->addWidget(imgXArrow);
  rowSort->addWidget(opg_X_sort);
  rowSort->addStretch();
  g->addLayout(rowSort, 5, 0);
  return grid;
}

namespace {

// The name, description and view line.
QHBoxLayout* nameLine(ui::vxlabel* name, QWidget* nameBox, ui::vxlabel* description, QWidget* descriptionBox,
                      ui::vxlabel* view, QWidget* viewBox) {
  auto* line = new QHBoxLayout;
  line->addWidget(name);
  line->addWidget(nameBox);
  line->addWidget(description);
  line->addWidget(descriptionBox, 1);
  line->addWidget(view);
  line->addWidget(viewBox);
  return line;
}

}  // namespace

sprxtbedt::sprxtbedt(QWidget* parent) : xtbpage(parent) {
  makeShared("Show the", "of", "Row Totals", "Col Totals");
  lblForEach = label(this, "lblForEach", "For each");
  lblBy = label(this, "lblBy", "by ");
  // These two are second names for labels that makeShared has made, not new labels; a change
  // through one name shows through the other.
  lblShowThe = lblCalcType;
  lblOfItem = lblOf;
  // Bound to the same variables as cboXaxis and cboYaxis, so each axis can be chosen in the
  // sentence or in the miniature, and both boxes show the same item.
  Rows = combo(this, "Rows", "fld_key(1)");
  Columns = combo(this, "Columns", "fld_key(2)");
  lblOutput = label(this, "lblOutput", "");
  lblOutput->setWordWrap(true);
  lblOutput->setMinimumHeight(34);
  for (size_t i = 0; i < 3; ++i) {
    lbledtdspflt[i] = label(this, ("lbledtdspflt" + std::to_string(i + 1)).c_str(), "");
    // The summary lines are laid out in columns of characters.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    lbledtdspflt[i]->setFont(fixed);
  }
  cmdFilter = button(this, "cmdFilter", "\\<Filter");
  cmdOutput = button(this, "cmdOutput", "\\<Output");
  cmdRun = button(this, "cmdRun", "\\<Run");
  cmdPreview = button(this, "cmdPreview", "Prev\\<iew");
  cmdCount = button(this, "cmdCount", "Count");
  cmdSave = button(this, "cmdSave", "Sav\\<e");
  cmdSaveAs = button(this, "cmdSaveAs", "Save \\<as...");
  cmdShowSql = button(this, "cmdShowSql", "Show SQL");
  cmdClose = button(this, "cmdClose", "\\<Close");

  auto* body = new QVBoxLayout(this);
  body->addLayout(nameLine(lblName, txtName, lblDescription, txtDescription, lblView, cboViews));
  auto* sentence = new QGridLayout;
  sentence->addWidget(lblSummaries, 0, 0);
  sentence->addWidget(lblForEach, 1, 0);
  sentence->addWidget(cboXaxis, 1, 1);
  sentence->addWidget(lblBy, 1, 2);
  sentence->addWidget(cboYaxis, 1, 3);
  sentence->addWidget(lblShowThe, 2, 0);
  sentence->addWidget(cboCalcType, 2, 1);
  sentence->addWidget(lblOfItem, 2, 2);
  sentence->addWidget(cboCalcFld, 2, 3);
  sentence->addWidget(chkRowSums, 3, 1);
  sentence->addWidget(chkColSums, 3, 3);
  sentence->setColumnStretch(4, 1);
  body->addLayout(sentence);
  // The axis boxes already stand in the sentence, and a widget can have only one place, so the
  // miniature gets the twins.
  body->addWidget(sampleGrid(Rows, Columns));
  auto* output = new QHBoxLayout;
  output->addWidget(label(this, "lblOutputCaption", "Output:"), 0, Qt::AlignTop);
  output->addWidget(lblOutput, 1);
  body->addLayout(output);
  body->addWidget(label(this, "lblFilters", "Filters:"));
  for (ui::vxlabel* l : lbledtdspflt) body->addWidget(l);
  body->addStretch();
  auto* buttons = new QHBoxLayout;
  for (ui::vxcmdbtn* b : {cmdFilter, cmdOutput, cmdRun, cmdPreview, cmdCount, cmdSave, cmdSaveAs, cmdShowSql, cmdClose})
    buttons->addWidget(b);
  body->addLayout(buttons);
}

sprxtbwiz::sprxtbwiz(QWidget* parent) : xtbpage(parent) {
  imgStep = new ui::vximage(this);
  imgStep->setObjectName("imgStep");
  imgStep->setPixmap(picture("wizreqedt.bmp"));
  lblStepDesc = label(this, "lb_wizReqFldXtab", wizardPrompt(wizardStep(1)));
  lblStepDesc->setWordWrap(true);
  // The step list comes from the program's wizard when it has one.
  if (std::unique_ptr<QWidget> steps = makeStepSelector()) {
    steps->setObjectName("cboSelector");
    steps->setParent(this);
    // The page is the parent by now and will delete the selector, so the unique_ptr has to let go
    // of it or it would be deleted twice.
    cboSelector = steps.release();
  }
  makeShared("Calculation Method", "of", "Row", "Col Summaries");
  cmdHelp = button(this, "cmdHelp", "\\<Help");
  cmdPreview = button(this, "cmdPreview", "Pre\\<view...");
  cmdCancel = button(this, "cmdCancel", "\\<Cancel");
  cmdCancel->cancel = true;
  cmdBack = button(this, "cmdBack", "<  \\<Back");
  cmdNext = button(this, "cmdNext", "\\<Next  >");
  cmdFinish = button(this, "cmdFinish", "\\<Finish");

  auto* body = new QVBoxLayout(this);
  auto* step = new QHBoxLayout;
  step->addWidget(imgStep);
  step->addWidget(lblStepDesc, 1);
  if (cboSelector) step->addWidget(cboSelector);
  body->addLayout(step);
  body->addLayout(nameLine(lblName, txtName, lblDescription, txtDescription, lblView, cboViews));
  auto* sentence = new QGridLayout;
  sentence->addWidget(lblSummaries, 0, 0);
  sentence->addWidget(lblCalcType, 1, 0);
  sentence->addWidget(cboCalcType, 1, 1);
  sentence->addWidget(lblOf, 1, 2);
  sentence->addWidget(cboCalcFld, 1, 3);
  sentence->addWidget(chkRowSums, 2, 1);
  sentence->addWidget(chkColSums, 2, 3);
  sentence->setColumnStretch(4, 1);
  body->addLayout(sentence);
  // The wizard's sentence leaves out the axes; their boxes stand only in the miniature, and no
  // twins are needed.
  body->addWidget(sampleGrid(cboXaxis, cboYaxis));
  body->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdHelp);
  buttons->addWidget(cmdPreview);
  buttons->addStretch();
  for (ui::vxcmdbtn* b : {cmdCancel, cmdBack, cmdNext, cmdFinish}) buttons->addWidget(b);
  body->addLayout(buttons);
}

// ---- the window ----

vxxtbedt::vxxtbedt(std::shared_ptr<ClassicCrossTabLogic> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxxtbedt");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Init: the page of the mode, under the name sprxtbedt.
  const bool wizard = logic_->wizard();
  const char* pageClass = wizard ? "sprxtbwiz_rdf" : "sprxtbedt_rdf";
  // The page is asked for by class name first, so that a customised class can take its place; when
  // none is made, the built-in page of the same mode is used.
  std::unique_ptr<xtbpage> made = ui::newobjAs<xtbpage>(pageClass, "vxrdfcustctrls");
  if (made)
    page = made.release();
  else if (wizard)
    page = new sprxtbwiz;
  else
    page = new sprxtbedt;
  // Either way the page was made without a parent. From here the window owns it, and the bare
  // pointer in page remains good as long as the window lives.
  page->setParent(this);
  page->setObjectName("sprxtbedt");
  auto* body = new QVBoxLayout(this);
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(page);
  // The wizard's step cannot be closed but by its buttons.
  if (wizard) ui::withoutControlBox(*this);

  // The shared controls are connected for both modes; the two calls after it add the buttons of
  // whichever page is present.
  connectShared();
  if (sprxtbedt* e = editorPage()) connectEditor(*e);
  if (sprxtbwiz* w = wizardPage()) connectWizard(*w);

  setCaption(ClassicCrossTabLogic::kCaption);
  refresh();
  showState();
  // Adds the maximised state to the window's other state bits instead of replacing them.
  setWindowState(windowState() | Qt::WindowMaximized);
}

// The common path of a control that keeps the window open: the handler runs first and then
// everything is shown again, because one choice can change the lists, samples and enabled state of
// other controls.
void vxxtbedt::after(void (ClassicCrossTabLogic::*handler)()) {
  ((*logic_).*handler)();
  showState();
}

void vxxtbedt::connectShared() {
  xtbpage& p = *page;
  // activated comes only from a choice by the user, so the index changes that showState makes
  // cannot call the handlers again and start a loop.
  auto onChoice = [this](ui::vxcombobox* box, void (ClassicCrossTabLogic::*handler)()) {
    connect(box, &QComboBox::activated, this, [this, handler] { after(handler); });
  };
  onChoice(p.cboCalcType, &ClassicCrossTabLogic::cbocalctypevalid);
  onChoice(p.cboCalcFld, &ClassicCrossTabLogic::cbocalcfldvalid);
  onChoice(p.cboXaxis, &ClassicCrossTabLogic::cboxaxisvalid);
  onChoice(p.cboYaxis, &ClassicCrossTabLogic::cboyaxisvalid);
  connect(p.cboViews, &QComboBox::activated, this, [this] { after(&ClassicCrossTabLogic::rq_view_val); });
  connect(p.chkRowSums, &QCheckBox::clicked, this, [this] { after(&ClassicCrossTabLogic::chkrowsumsvalid); });
  connect(p.chkColSums, &QCheckBox::clicked, this, [this] { after(&ClassicCrossTabLogic::chkcolsumsvalid); });
  auto onOrder = [this](ui::vxoptiongrp* group, void (ClassicCrossTabLogic::*handler)()) {
    const QList<QRadioButton*> options = group->findChildren<QRadioButton*>();
    for (int i = 0; i < options.size(); ++i)
      connect(options[i], &QRadioButton::clicked, this, [this, group, handler, i] {
        // The bound variable is set before the handler runs, so the handler works with the new
        // order. The first button stores 1 and the second 2.
        ui::setBoundValue(group->controlsource, rt::Value::number(i + 1));
        after(handler);
      });
  };
  onOrder(p.opg_X_sort, &ClassicCrossTabLogic::opgxsortclick);
  onOrder(p.opg_Y_sort, &ClassicCrossTabLogic::opgysortclick);
  // These need events that the connections above do not cover: losing the focus for the two text
  // boxes, gaining it for the boxes and checks, and the mouse for the arrows. eventFilter sorts
  // them out by widget.
  for (QWidget* w : std::initializer_list<QWidget*>{p.txtName, p.txtDescription, p.cboCalcFld, p.cboXaxis, p.cboYaxis,
                                                    p.chkRowSums, p.chkColSums, p.imgXArrow, p.imgYArrow})
    w->installEventFilter(this);
  // Enter does not take the focus out of the box, so the check that a focus loss would trigger is
  // called directly.
  connect(p.txtName, &QLineEdit::returnPressed, this, [this] { nameChecked(); });
  connect(p.txtDescription, &QLineEdit::returnPressed, this, [this] { descriptionChecked(); });
}

void vxxtbedt::connectEditor(sprxtbedt& p) {
  // The twins act as the boxes they stand for.
  connect(p.Rows, &QComboBox::activated, this, [this] { after(&ClassicCrossTabLogic::cboxaxisvalid); });
  connect(p.Columns, &QComboBox::activated, this, [this] { after(&ClassicCrossTabLogic::cboyaxisvalid); });
  // The filter gives the twins the same entry handlers as the boxes they stand for.
  p.Rows->installEventFilter(this);
  p.Columns->installEventFilter(this);
  const std::pair<ui::vxcmdbtn*, const char*> verbs[] = {
      {p.cmdFilter, "FILTER"}, {p.cmdOutput, "OUTPUT"}, {p.cmdRun, "RUN"},          {p.cmdPreview, "PREVIEW"},
      {p.cmdCount, "COUNT"},   {p.cmdSave, "SAVE"},     {p.cmdSaveAs, "SAVE AS..."}, {p.cmdShowSql, "SQL-SHOW"}};
  // The slot runs long after this local table is gone, so it keeps its own copy of the verb.
  for (const auto& [b, verb] : verbs)
    connect(b, &QPushButton::clicked, this, [this, verb = std::string(verb)] {
      // The verb must be with the logic before done, since done calls Unload.
      logic_->press(verb);
      done(QDialog::Accepted);
    });
  connect(p.cmdClose, &QPushButton::clicked, this, [this] {
    logic_->close();
    done(QDialog::Rejected);
  });
}

void vxxtbedt::connectWizard(sprxtbwiz& p) {
  // For buttons that leave the step whatever their handler does. The handler comes first because
  // done unloads the logic. Finish and the step list are connected separately, as they can be
  // refused.
  auto leaves = [this](ui::vxcmdbtn* b, void (ClassicCrossTabLogic::*step)()) {
    connect(b, &QPushButton::clicked, this, [this, step] {
      ((*logic_).*step)();
      done(QDialog::Accepted);
    });
  };
  leaves(p.cmdNext, &ClassicCrossTabLogic::wiznext);
  leaves(p.cmdBack, &ClassicCrossTabLogic::wizback);
  leaves(p.cmdCancel, &ClassicCrossTabLogic::wizcancel);
  leaves(p.cmdPreview, &ClassicCrossTabLogic::wizpreview);
  // When the logic refuses to finish, the window stays open and shows the state the attempt has
  // left.
  connect(p.cmdFinish, &QPushButton::clicked, this, [this] {
    if (logic_->wizfinish())
      done(QDialog::Accepted);
    else
      showState();
  });
  connect(p.cmdHelp, &QPushButton::clicked, this, [] { shell::vxexplan(wizardStep(1).help); });
  // The selector is known only as a QWidget; one that is not a combo box is still shown, but it is
  // neither connected here nor filled by showState.
  if (auto* steps = qobject_cast<QComboBox*>(p.cboSelector))
    connect(steps, &QComboBox::activated, this, [this](int at) {
      // The box counts from 0 and the logic from 1, so the third entry, at = 2, asks for step 3.
      // After a refusal showState sets the box back to its first entry.
      if (logic_->chooseStep(at + 1))
        done(QDialog::Accepted);
      else
        showState();
    });
}

// Focus events are passed on after the handlers have run, so the widgets still get them; only a
// mouse release on an arrow is used up here. validating_ keeps a focus loss that happens during a
// check, such as showState disabling the box, from starting another check inside the first.
bool vxxtbedt::eventFilter(QObject* watched, QEvent* event) {
  xtbpage& p = *page;
  if (event->type() == QEvent::FocusIn) {
    // The entry handlers; they change nothing the window shows.
    if (watched == p.cboCalcFld) logic_->cbocalcfldwhen();
    // The wizard's page has no twins, so editorPage() is tested before Rows is read; the line for
    // the columns does the same.
    if (watched == p.cboXaxis || (editorPage() && watched == editorPage()->Rows)) logic_->cboxaxiswhen();
    if (watched == p.cboYaxis || (editorPage() && watched == editorPage()->Columns)) logic_->cboyaxiswhen();
    if (watched == p.chkRowSums) logic_->chkrowsumswhen();
    if (watched == p.chkColSums) logic_->chkcolsumswhen();
  } else if (event->type() == QEvent::FocusOut && !validating_) {
    // Leaving the box by Tab, Backtab or the mouse validates it; a window that comes up over the form
    // does not.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      if (watched == p.txtName) nameChecked();
      if (watched == p.txtDescription) descriptionChecked();
    }
  } else if (event->type() == QEvent::MouseButtonRelease && (watched == p.imgXArrow || watched == p.imgYArrow)) {
    // The arrow switches its order to the other button.
    ui::vxoptiongrp* group = watched == p.imgXArrow ? p.opg_X_sort : p.opg_Y_sort;
    // An arrow does not follow its buttons' enabled state by itself, so a disabled order is tested
    // for here.
    if (group->isEnabled()) {
      const QList<QRadioButton*> options = group->findChildren<QRadioButton*>();
      // With 2 bound the first button is clicked, otherwise the second. click() emits clicked just
      // as the mouse does, so the slot made in connectShared stores the new order, calls the
      // handler and shows the result.
      if (options.size() == 2) options[group->value() == 2 ? 0 : 1]->click();
    }
    return true;
  }
  return ui::vxform::eventFilter(watched, event);
}

// Called by Enter and by leaving the box. The flag covers both the rule and the redisplay, as
// either can move the focus, and it is cleared before the focus is asked back. That request waits
// for the event loop, so that the focus change in progress is over by then; naming the box as the
// timer's context drops the request if the box is deleted first.
void vxxtbedt::nameChecked() {
  validating_ = true;
  const bool valid = logic_->rq_name_val();
  page->txtName->refresh();
  showState();
  validating_ = false;
  // A name that breaks the rules keeps the focus.
  if (!valid) QTimer::singleShot(0, page->txtName, [box = page->txtName] { box->setFocus(); });
}

// Works like nameChecked, except that the outcome never holds the focus in the box.
void vxxtbedt::descriptionChecked() {
  validating_ = true;
  logic_->rq_desc_val();
  showState();
  validating_ = false;
}

// Everything is taken from one snapshot, so the texts and the enabled states belong to the same
// moment. Contents come first and enabling after. It may be called at any time and repeatedly,
// since lists that have not changed are not refilled, apart from the wizard's steps.
void vxxtbedt::showState() {
  xtbpage& p = *page;
  const CrossTabShown s = logic_->xtb_show();
  // The x labels run down the side and take the row samples; the y labels run across the top and
  // take the column samples.
  for (size_t i = 0; i < 3; ++i) {
    p.lblxsamp[i]->setText(qs(s.rowSamples[i]));
    p.lblysamp[i]->setText(qs(s.columnSamples[i]));
  }
  // Every box shows its value again; the item boxes their lists.
  p.txtName->refresh();
  p.txtDescription->refresh();
  p.cboViews->refresh();
  p.chkRowSums->refresh();
  p.chkColSums->refresh();
  p.opg_X_sort->refresh();
  p.opg_Y_sort->refresh();
  showList(*p.cboCalcType, listEntries("i_aagtypes"));
  showList(*p.cboCalcFld, listEntries("gaCalcFld"));
  // Pairs each item box with the list it offers. The editor's twins join with the same lists, so
  // the one loop below keeps both boxes of an axis alike.
  std::vector<std::pair<ui::vxcombobox*, const char*>> axes = {{p.cboXaxis, "x_axis"}, {p.cboYaxis, "y_axis"}};
  if (sprxtbedt* e = editorPage()) {
    axes.emplace_back(e->Rows, "x_axis");
    axes.emplace_back(e->Columns, "y_axis");
  }
  for (const auto& [box, list] : axes) showList(*box, listEntries(list));

  p.txtName->setEnabled(s.name);
  p.txtDescription->setEnabled(s.description);
  p.cboViews->setEnabled(s.view);
  p.cboViews->setVisible(s.viewVisible);
  p.lblView->setVisible(s.viewVisible);
  p.cboCalcType->setEnabled(s.calcType);
  p.cboCalcFld->setEnabled(s.calcField);
  p.cboXaxis->setEnabled(s.rowItem);
  p.cboYaxis->setEnabled(s.columnItem);
  p.chkRowSums->setEnabled(s.rowTotals);
  p.chkColSums->setEnabled(s.columnTotals);
  p.opg_X_sort->setEnabled(s.rowSort);
  p.opg_Y_sort->setEnabled(s.columnSort);

  if (sprxtbedt* e = editorPage()) {
    e->Rows->setEnabled(s.rowItem);
    e->Columns->setEnabled(s.columnItem);
    e->lblOutput->setText(qs(s.output));
    for (size_t i = 0; i < 3; ++i) e->lbledtdspflt[i]->setText(qs(s.filters[i]));
    e->cmdFilter->setEnabled(s.filter);
    e->cmdOutput->setEnabled(s.outputButton);
    e->cmdRun->setEnabled(s.run);
    e->cmdPreview->setEnabled(s.preview);
    e->cmdCount->setEnabled(s.count);
    e->cmdSave->setEnabled(s.save);
    e->cmdSaveAs->setEnabled(s.saveAs);
    e->cmdShowSql->setEnabled(s.showSql);
    e->cmdClose->setText(ui::uiText(s.closeCaption));
    // Whether Esc works the button changes with the state, so it is set again along with the
    // caption.
    e->cmdClose->cancel = s.closeAnswersEsc;
  }
  if (sprxtbwiz* w = wizardPage()) {
    w->cmdNext->setEnabled(s.next);
    w->cmdBack->setEnabled(s.back);
    w->cmdFinish->setEnabled(s.finish);
    w->cmdPreview->setEnabled(s.wizardPreview);
    w->cmdCancel->setEnabled(s.cancel);
    // The steps are filled afresh on each call, and the first entry is selected because this page
    // is always step 1. This is also what undoes a refused choice.
    if (auto* steps = qobject_cast<QComboBox*>(w->cboSelector)) {
      QStringList entries;
      for (const std::string& step : s.steps) entries << qs(step);
      fill(*steps, entries);
      // The blocker inside fill ended when fill returned, so setting the index needs one of its
      // own.
      const QSignalBlocker quiet(steps);
      steps->setCurrentIndex(0);
    }
  }
}

// Verb buttons, Close and the wizard's buttons all come through here. Unload runs while the window
// is still open, before the base class ends the dialog with the result.
void vxxtbedt::done(int result) {
  logic_->Unload();
  ui::vxform::done(result);
}

namespace {

// Made by name without a logic object, the window makes its own over the current request values.
rt::ObjectRef makeWindow(shell::ObjectArgs& args) {
  // Where no windows are shown the caller gets a null reference, and neither logic nor window is
  // made.
  if (!ui::showsWindows()) return nullptr;
  std::shared_ptr<ClassicCrossTabLogic> logic = shell::formLogic<ClassicCrossTabLogic>(args);
  // A logic object handed over in args is shared with the caller, who can read the outcome from
  // it; otherwise the window's own is used.
  if (!logic) logic = std::make_shared<ClassicCrossTabLogic>();
  return std::make_shared<ui::DialogForm>(std::make_unique<vxxtbedt>(std::move(logic), args));
}

// These constants do their work by being constructed: each enters its class under a name and
// library when the program starts. The two pages are made without a parent, so whoever asks for
// one must take ownership, as the window's constructor does.
const shell::ClassRegistrar formClass("vxxtbedt", "vxforms", makeWindow);
const ui::QtClassRegistrar editorPageClass("sprxtbedt", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sprxtbedt; });
const ui::QtClassRegistrar wizardPageClass("sprxtbwiz", "vxcustctrls",
                                           [](shell::ObjectArgs&) -> QObject* { return new sprxtbwiz; });

}  // namespace

}  // namespace editor::windows
