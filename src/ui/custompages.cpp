/*
 * Adds the controls that a customisation layer brings to an editor page, chosen by the layer's
 * class name. The e-mail pair and the group combo leave their rules to logic objects: the widgets
 * pass events in and show what comes back. The lists the combo works with are found on the page by
 * object name, and the parser of list entries is held by the current run.
 */
#include "ui/custompages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>

#include "runtime/runtime.h"
#include "shell/text.h"
#include "ui/controllogic.h"

namespace ui {

namespace {

struct FieldParser {
  GroupCombo::Parser parse;
};

std::string parseEntry(const std::string& entry) {
  // Looked up at each call, so a parser set after the combo was made still takes effect. Without
  // one, "  ab cd" gives "ab".
  if (auto& p = rt::current().get<FieldParser>().parse) return p(entry);
  std::string_view e = shell::text::trimAll(entry);
  return std::string(e.substr(0, e.find(' ')));
}

// Puts added controls on a row of their own under what the page shows.
void addRow(QWidget& page, std::initializer_list<QWidget*> controls) {
  if (QLayout* layout = page.layout()) {
    auto* row = new QHBoxLayout;
    for (QWidget* c : controls) row->addWidget(c);
    row->addStretch();
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
      box->addLayout(row);
    else
      for (QWidget* c : controls) layout->addWidget(c);
    return;
  }
  int x = 8;
  // A page without a layout is filled by position: with children reaching down to 99, the new row
  // starts at y 107.
  int y = page.childrenRect().isEmpty() ? 8 : page.childrenRect().bottom() + 8;
  for (QWidget* c : controls) {
    c->adjustSize();
    c->move(x, y);
    x += c->width() + 6;
  }
}

void addEmail(QWidget& page) {
  auto* check = new vxchkbox("Email To", &page);
  check->setObjectName("chkEmail");
  auto* text = new EmailTextBox(check, &page);
  addRow(page, {check, text});
  // The first refresh runs here because the constructor leaves the box disabled and without its
  // value.
  text->refresh();
}

void addGroups(QWidget& page) {
  auto* label = new vxlabel("Group:", &page);
  label->setObjectName("lblGroup");
  auto* combo = new GroupComboBox(&page, label);
  auto* desc = new vxtextbox(&page);
  desc->setObjectName("txtDesc");
  desc->setReadOnly(true);
  addRow(page, {label, combo});
  // In a box layout the description goes in alone, without the stretch addRow puts at a row's end,
  // so it can take the full width.
  if (auto* box = qobject_cast<QBoxLayout*>(page.layout()))
    box->addWidget(desc);
  else
    addRow(page, {desc});
}

}  // namespace

void setFieldParser(GroupCombo::Parser parse) { rt::current().get<FieldParser>().parse = std::move(parse); }

EmailTextBox::EmailTextBox(vxchkbox* check, QWidget* parent) : vxtextbox(parent), check_(check) {
  setObjectName("txtEmail");
  controlsource = "rq_email";
  setMaxLength(100);
  setMinimumWidth(240);
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    rule_.setChecked(on);
    setEnabled(rule_.textEnabled());
  });
  setEnabled(false);
}

// The order matters: the rule decides from the text, so the text is loaded first. Changing the
// check box then runs the toggled handler, which hands the same state back to the rule.
void EmailTextBox::refresh() {
  rt::Value v = boundValue(controlsource);
  if (!v.isUndefined()) setValue(v);
  rule_.refresh(text().toStdString());
  if (rule_.checked() != check_->isChecked()) check_->setChecked(rule_.checked());
  setEnabled(rule_.textEnabled());
}

GroupComboBox::GroupComboBox(QWidget* page, QWidget* label) : vxcombobox(page), page_(page), logic_(parseEntry) {
  setObjectName("vxGroupBox");
  if (!logic_.create()) {
    setVisible(false);
    // The label goes with the combo, or "Group:" would stand there alone.
    label->setVisible(false);
  } else {
    for (const std::string& e : logic_.entries()) addItem(QString::fromStdString(e));
    setCurrentIndex(0);
  }
  // Qt sends activated only for a user's choice, so the setCurrentIndex(0) calls in this class do
  // not refill the available list.
  connect(this, &QComboBox::activated, this, [this](int i) { show(logic_.choose(itemText(i).toStdString())); });
  if (QWidget* selected = page_->findChild<QWidget*>("lstSelected")) selected->installEventFilter(this);
}

void GroupComboBox::selectedListFocused() {
  if (auto shown = logic_.selectedListFocused(!isHidden())) {
    setCurrentIndex(0);
    show(*shown);
  }
}

bool GroupComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched->objectName() == "lstSelected") selectedListFocused();
  return vxcombobox::eventFilter(watched, event);
}

void GroupComboBox::show(const std::vector<std::string>& entries) {
  auto* available = page_->findChild<QListWidget*>("lstAvailable");
  if (!available) return;
  available->clear();
  for (const std::string& e : entries) available->addItem(QString::fromStdString(e));
  if (available->count() > 0) available->setCurrentRow(0);
}

void addLayerControls(const std::string& rdfName, QObject& base) {
  auto* page = qobject_cast<QWidget*>(&base);
  if (!page) return;
  // Upper-cased first, so the class name matches in whatever case it is written; a name not listed
  // below adds nothing.
  std::string name = shell::text::upper(rdfName);
  if (name == "SPRREQOUT_RDF" || name == "SPROUTWIZ_RDF") {
    addEmail(*page);
  } else if (name == "SPRREQFLD_RDF") {
    addGroups(*page);
  } else if (name == "SPRREQEDT_RDF") {
    if (auto* views = page->findChild<vxcombobox*>("cboViews")) views->ldisableinrequest = true;
  }
}

}  // namespace ui
