/*
 * Builds the Qt toolbars around a report preview and ties their controls to the logic objects that
 * decide what they show and do. Each toolbar takes its entries, captions and visibility from its
 * logic once, while it is being constructed, and afterwards only passes clicks and chosen indexes
 * back. vxtlbar also hands its logic the callbacks that close the host form and the preview
 * windows, so the logic can finish an action without knowing about Qt. The registrars at the end
 * let three of the classes be created by name.
 */
#include "output/previewtoolbarwidgets.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVariant>

#include "reports/preview.h"
#include "shell/help.h"
#include "ui/newobj.h"

namespace output {

namespace {

// The one-line help text of a help number, shown as the control's status text.
QString helpLine(int number) {
  // An answer that isn't text gives an empty status line.
  rt::Value v = shell::vxmsghlp(rt::Value::number(number));
  return v.isText() ? QString::fromStdString(v.asString()).trimmed() : QString();
}

}  // namespace

vxtlbar::vxtlbar(QWidget* parent) : QToolBar("Output Options", parent) {
  setObjectName("vxtlbar");
  setWindowTitle("Output Options");
  sendToLabel = new QLineEdit("Send To: ", this);
  sendToLabel->setReadOnly(true);
  sendToLabel->setFrame(false);
  sendToLabel->setMaximumWidth(sendToLabel->fontMetrics().horizontalAdvance("Send To: ") + 8);
  addWidget(sendToLabel);
  sendTo = new QComboBox(this);
  sendTo->setObjectName("sendTo");
  for (const std::string& e : logic_.entries) sendTo->addItem(QString::fromStdString(e));
  // Set before the connection is made, so the logic hears nothing of it; its own `selected` also
  // starts at 0, and the two agree.
  sendTo->setCurrentIndex(0);
  connect(sendTo, &QComboBox::currentIndexChanged, this, [this](int i) { logic_.selected = i; });
  addWidget(sendTo);
  cmdSend = button("&Send", "cmdSend", "Send report output to specified location", 169, &OutputToolbar::send);
  addSeparator();
  // The caption is either "Close" or "Edit Request", so just one replacement applies. The
  // ampersand marks the keyboard mnemonic.
  cmdClose = button(QString::fromStdString(logic_.closeCaption).replace("Close", "&Close").replace("Edit Request", "&Edit Request"),
                    "cmdClose", "Close the Request Preview", 169, &OutputToolbar::close);
  cmdBrowse = button("Browse Data", "cmdBrowse", "", 0, &OutputToolbar::browseData);
  cmdEditRequest = button("&Edit Request", "cmdEditRequest", "Edit the Request", 169, &OutputToolbar::editRequest);
  cmdEditLayout = button("Edit &Layout", "cmdEditLayout", "Modify the report layout", 169, &OutputToolbar::editLayout);
  cmdShowSql = button("Show S&QL", "cmdShowSql", "Display the SQL run for this request", 641, &OutputToolbar::showSql);
  // Without stripes these three controls are not created here, so code that uses their pointers
  // has to check stripesVisible() first.
  if (logic_.stripesVisible()) {
    addSeparator();
    cmdPrevStripe = button("&Previous", "cmdPrevStripe", "Show the previous stripe of the cross-tab's columns", 0,
                           &OutputToolbar::previousStripe);
    // The caption is set once: a step closes the host, and the toolbar of the next preview reads
    // the new number.
    lblStripe = new QLabel(QString::fromStdString(logic_.stripeCaption()), this);
    lblStripe->setObjectName("lblStripe");
    addWidget(lblStripe);
    cmdNextStripe = button("&Next", "cmdNextStripe", "Show the next stripe of the cross-tab's columns", 0,
                           &OutputToolbar::nextStripe);
  }
  addSeparator();
  cmdHelp = button("&Help", "cmdHelp", "Display Help for Previewing a report", 641, &OutputToolbar::help);
  // Esc answers Close.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Connected to the logic and not to cmdClose, so Esc doesn't depend on that button being
  // visible.
  connect(esc, &QShortcut::activated, this, [this] { logic_.close(); });

  // A widget in a QToolBar is shown and hidden through the action that addWidget() made for it, so
  // the button must already have been added.
  auto visible = [this](QToolButton* b, bool on) {
    for (QAction* a : actions())
      if (widgetForAction(a) == b) a->setVisible(on);
  };
  visible(cmdClose, logic_.closeVisible);
  // Half as wide again as its natural size: 80 pixels become 120.
  if (logic_.closeWide) cmdClose->setMinimumWidth(cmdClose->sizeHint().width() * 3 / 2);
  visible(cmdEditRequest, logic_.editRequestVisible);
  visible(cmdShowSql, logic_.showSqlVisible);
  visible(cmdEditLayout, logic_.editLayoutVisible);
  cmdEditLayout->setEnabled(logic_.editLayoutEnabled);
  visible(cmdBrowse, logic_.browseVisible);

  logic_.closeHost = [this] {
    // The host is looked up before hiding and held in a QPointer, which turns null if hiding leads
    // to its deletion.
    QPointer<QWidget> host = oform();
    hide();
    if (host) host->close();
  };
  // Closes every open preview window, not just the one belonging to this host.
  logic_.closePreviewWindow = [] { rpt::PreviewWindow::closeAll(); };
}

QWidget* vxtlbar::oform() const {
  // The hostform property wins over the window the toolbar sits in. A toolbar that is its own
  // window has no host, and closing then only hides it.
  if (auto* host = qobject_cast<QWidget*>(property("hostform").value<QObject*>())) return host;
  return window() != this ? window() : nullptr;
}

QToolButton* vxtlbar::button(const QString& caption, const QString& objectName, const QString& tip, int helpNumber,
                             void (OutputToolbar::*action)()) {
  auto* b = new QToolButton(this);
  b->setText(caption);
  b->setObjectName(objectName);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (!tip.isEmpty()) b->setToolTip(tip);
  // Zero means no help number, so neither the property nor the status text is set.
  if (helpNumber) {
    b->setProperty("helpNumber", helpNumber);
    b->setStatusTip(helpLine(helpNumber));
  }
  // The member pointer lets one helper serve every button; the call goes to this toolbar's own
  // logic object.
  connect(b, &QToolButton::clicked, this, [this, action] { (logic_.*action)(); });
  addWidget(b);
  return b;
}

vxreqinfotlbar::vxreqinfotlbar(QWidget* parent) : QToolBar("Request Info", parent) {
  setObjectName("vxreqinfotlbar");
  setWindowTitle("Request Info");
  // Read once, so later changes to the request values don't reach a toolbar that already exists.
  const RequestInfo info = requestInfo();
  addSeparator();
  addWidget(new QLabel("Request: ", this));
  addSeparator();
  txtDesc = new QPlainTextEdit(QString::fromStdString(info.text), this);
  txtDesc->setObjectName("txtDesc");
  txtDesc->setReadOnly(true);
  // Without wrapping, a long description stays on the first line and can't push the record count
  // out of view.
  txtDesc->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtDesc->setToolTip(QString::fromStdString(info.tip));
  // Two whole lines.
  const QFontMetrics fm(txtDesc->font());
  // Line spacing 15, margin 4 and frame 1 give 30 + 8 + 2 = 40 pixels.
  txtDesc->setFixedHeight(2 * fm.lineSpacing() + 2 * static_cast<int>(txtDesc->document()->documentMargin()) +
                          2 * txtDesc->frameWidth());
  txtDesc->setMinimumWidth(fm.averageCharWidth() * 60);
  addWidget(txtDesc);
  addSeparator();
}

lbltoolbar::lbltoolbar(QWidget* parent) : ui::vxtextbox(parent) {
  setObjectName("lbltoolbar");
  setEnabled(false);
}

void lbltoolbar::setCaption(const QString& caption) {
  caption_ = caption;
  setValue(rt::Value::text(caption.toStdString()));
  // Sized by character count: 6 characters at an average of 7 pixels make 52 with the 10 extra.
  setFixedWidth(static_cast<int>(caption.size()) * QFontMetrics(font()).averageCharWidth() + 10);
}

// logic_ reads its filters before this body runs, so the result cursor must be selected when the
// toolbar is created.
dynamicfiltertoolbar::dynamicfiltertoolbar(std::function<std::shared_ptr<DrillDownViewer>()> viewer, QWidget* parent)
    : QToolBar("Dynamic Filters", parent), viewer_(std::move(viewer)) {
  setObjectName("dynamicfiltertoolbar");
  setWindowTitle("Dynamic Filters");
  // All three pairs are created even when fewer filters exist; the unused ones are hidden through
  // their actions, which keeps both arrays filled.
  for (int i = 0; i < 3; ++i) {
    if (i) addSeparator();
    labels[i] = new lbltoolbar(this);
    lists[i] = new QComboBox(this);
    lists[i]->setObjectName(QString("list%1").arg(i + 1));
    QAction* label = addWidget(labels[i]);
    QAction* list = addWidget(lists[i]);
    const bool used = static_cast<size_t>(i) < logic_.filters.size();
    if (used) {
      const auto& slot = logic_.filters[static_cast<size_t>(i)];
      labels[i]->setCaption(QString::fromStdString(slot.label));
      for (const std::string& v : slot.list) lists[i]->addItem(QString::fromStdString(v));
      lists[i]->setCurrentIndex(0);
      // `activated` reports only the user's own picks. choose() can therefore set the list's index
      // without being called again.
      connect(lists[i], &QComboBox::activated, this, [this, i](int index) { choose(i, index); });
    }
    label->setVisible(used);
    list->setVisible(used);
  }
  setVisible(logic_.visible());
}

void dynamicfiltertoolbar::choose(int slot, int index) {
  if (slot < 0 || static_cast<size_t>(slot) >= logic_.filters.size()) return;
  // The index is stored unchecked; conditions() and title() pass over one that is out of range.
  logic_.filters[static_cast<size_t>(slot)].chosen = index;
  // Keeps the list in step when choose() is called from code and not by a pick.
  lists[slot]->setCurrentIndex(index);
  logic_.change(viewer_ ? viewer_() : nullptr);
}

namespace {
// The output toolbar by name, for the "Report Preview" host form.
const ui::QtClassRegistrar outputToolbar("vxtlbar", "vxgenforms", [](shell::ObjectArgs&) -> QObject* { return new vxtlbar; });
// The live design's request toolbar and toolbar label, by name.
const ui::QtClassRegistrar requestToolbar("vxreqinfotlbar", "vxlivedesign",
                                          [](shell::ObjectArgs&) -> QObject* { return new vxreqinfotlbar; });
// Like the two factories above, this one creates its object without a parent, so the caller has to
// take charge of its lifetime.
const ui::QtClassRegistrar toolbarLabel("lbltoolbar", "vxlivedesign",
                                        [](shell::ObjectArgs&) -> QObject* { return new lbltoolbar; });
}  // namespace

}  // namespace output
