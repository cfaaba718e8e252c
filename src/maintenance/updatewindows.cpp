// The upgrade's windows: File Verification (modeless, hidden until the first progress text) and the
// question about rdi_misc values (modal).
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "maintenance/updatewindows.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"
#include "ui/vxform.h"

namespace maintenance {

namespace {

// The parent owns the label, so callers need not delete it. The object name makes it findable from
// outside, and word wrap lets the long question texts fit the window's width.
QLabel* label(QWidget* parent, const std::string& text, const char* name) {
  auto* l = new QLabel(QString::fromStdString(text), parent);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}

}  // namespace

// The File Verification window.
class frmupdate : public ui::vxform {
 public:
  // Builds the window without showing it; the first progress text does that through the changed
  // callback set at the end.
  explicit frmupdate(std::shared_ptr<UpdateProgress> logic) : logic_(std::move(logic)) {
    setModal(false);
    setCaption(logic_->caption());
    auto* body = new QVBoxLayout(this);
    prefUpd_ = label(this, logic_->lblPrefUpd(), "lblPrefUpd");
    pref_ = label(this, logic_->lblPref(), "lblPref");
    msg_ = label(this, logic_->lblMsg(), "lblMsg");
    QFont bold = prefUpd_->font();
    bold.setBold(true);
    prefUpd_->setFont(bold);
    for (QLabel* l : {prefUpd_, pref_, msg_}) body->addWidget(l);
    setMinimumWidth(420);
    // The callback holds a bare pointer to this window, while the logic object is shared with the
    // upgrade and can outlive it. The destructor therefore has to clear it.
    logic_->changed = [this] {
      msg_->setText(QString::fromStdString(logic_->lblMsg()));
      if (logic_->visible() && !isVisible()) show();
      // The upgrade runs on the same thread as the window, so control does not return to the event
      // loop between texts. repaint draws at once, and processEvents lets pending window events
      // through.
      repaint();
      QCoreApplication::processEvents();
    };
  }
  ~frmupdate() override { logic_->changed = nullptr; }

 private:
  std::shared_ptr<UpdateProgress> logic_;
  QLabel *prefUpd_, *pref_, *msg_;
};

// The rdi_misc question.
class vxfrmupdatemisc : public ui::vxform {
 public:
  // The first text goes above the values box and the rest below it in list order, so the order of
  // UpdateMisc::texts decides the layout.
  vxfrmupdatemisc(std::shared_ptr<UpdateMisc> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
    setCaption(logic_->caption());
    auto* body = new QVBoxLayout(this);
    const auto& texts = UpdateMisc::texts();
    body->addWidget(label(this, texts[0], "lblIntro"));
    auto* values = new QPlainTextEdit(QString::fromStdString(logic_->txtValues()), this);
    values->setObjectName("txtValues");
    values->setReadOnly(true);
    body->addWidget(values);
    for (size_t i = 1; i < texts.size(); ++i) body->addWidget(label(this, texts[i], "lblText"));
    auto* buttons = new QHBoxLayout;
    // The mark \< before a letter is the Visual FoxPro way to name an access key; uiText turns the
    // caption into one for Qt.
    auto* yes = new QPushButton(ui::uiText("\\<Yes"), this);
    auto* no = new QPushButton(ui::uiText("\\<No"), this);
    yes->setObjectName("cmdYes");
    no->setObjectName("cmdNo");
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch();
    body->addLayout(buttons);
    // The answer is stored before the dialog closes, because frmupdatemisc reads lretval as soon
    // as showModal returns. Closing the window without a button leaves the initial false, the same
    // as No.
    connect(yes, &QPushButton::clicked, this, [this] {
      logic_->yes();
      accept();
    });
    connect(no, &QPushButton::clicked, this, [this] {
      logic_->no();
      reject();
    });
    setMinimumWidth(480);
  }

 private:
  std::shared_ptr<UpdateMisc> logic_;
};

// The window object the driver holds while the upgrade runs.
class ProgressWindow : public ui::UiObject {
 public:
  // Wraps the widget as a script object, which lets vxupdate hold it in a Value and close it by
  // calling Release.
  explicit ProgressWindow(frmupdate* w) : ui::UiObject("frmupdate", w) {}
};

// The widget has no parent, so the caller owns it.
QWidget* makeProgressWindow(std::shared_ptr<UpdateProgress> logic) { return new frmupdate(std::move(logic)); }
QWidget* makeMiscWindow(std::shared_ptr<UpdateMisc> logic) {
  shell::ObjectArgs none;
  return new vxfrmupdatemisc(std::move(logic), none);
}

namespace {
// Returns null when no logic object came with the arguments or windows are not shown. The upgrade
// then runs on, and its texts still reach the host through showmessage.
const shell::ClassRegistrar progress("frmupdate", "vxgenforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  std::shared_ptr<UpdateProgress> logic = shell::formLogic<UpdateProgress>(args);
  if (!logic || !ui::showsWindows()) return nullptr;
  return std::make_shared<ProgressWindow>(new frmupdate(logic));
});
// The registered name is the one frmupdatemisc asks for, not the class name that the logic object
// reports.
const shell::ClassRegistrar question("frmupdatemisc", "vxgenforms",
                                     ui::dialogFactory<vxfrmupdatemisc, UpdateMisc>());
}  // namespace

}  // namespace maintenance
