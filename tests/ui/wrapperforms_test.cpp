// Showing forms modally with and without a screen, and the two workbench dialogs opened as forms.
#include "ui/wrapperforms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "ui/vxform.h"
#include "uitest.h"

namespace ui {
namespace {

struct ScriptedRun {
  ScriptedRun() {
    testing::offscreenApp();
    t->setHost(host);
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
};

// A stand-in for the workbench's "Page Width Exceeded" dialog.
class FakeOversized : public QDialog, public OversizedChoices {
 public:
  FakeOversized() {
    setWindowTitle("Page Width Exceeded");
    auto* layout = new QVBoxLayout(this);
    for (QCheckBox** box : {&autosize, &line2, &landscape}) {
      *box = new QCheckBox(this);
      layout->addWidget(*box);
    }
    autosize->setText("Autosize the font");
    line2->setText("Put the item on the second line");
    landscape->setText("Change to landscape");
    // Ticked from the start, so a case that leaves this box alone gets LANDSCAPE in its answer.
    landscape->setChecked(true);
    ok = new QPushButton("OK", this);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  bool autosizeChecked() const override { return autosize->isChecked(); }
  bool landscapeChecked() const override { return landscape->isChecked(); }
  bool line2Checked() const override { return line2->isChecked(); }
  QCheckBox *autosize, *line2, *landscape;
  QPushButton* ok;
};

// A class registered for one test; the program's own class of that name in that library comes back after.
struct Registered {
  Registered(const char* name, const char* library, QtFactory f) : name_(name), library_(library) {
    if (const auto* own = shell::classes().findIn(name, library)) saved_ = *own;
    shell::classes().add(name, library, qtClass(name, std::move(f)));
  }
  ~Registered() {
    shell::classes().remove(name_);
    if (saved_) shell::classes().add(name_, library_, saved_->factory);
  }
  // Plain pointers that the destructor reads again, so the strings passed in must outlive this
  // object, as literals do.
  const char* name_;
  const char* library_;
  std::optional<shell::ClassRegistry::Entry> saved_;
};

TEST(WrapperForms, PageWidthExceededAnswersCancelUnlessClosedWithOk) {
  Registered dialog("vxoversized", "vxworkbench", [](shell::ObjectArgs&) -> QObject* { return new FakeOversized; });
  struct Case {
    std::function<void(FakeOversized&)> step;  // empty: nobody works the form
    const char* answer;
  } cases[] = {
      {{}, "Cancel"},
      {[](FakeOversized& d) {
         d.autosize->setChecked(true);
         testing::shoot(d, "vxoversized");
         d.ok->click();
       },
       "AUTOSIZELANDSCAPE"},
      {[](FakeOversized& d) { d.line2->setChecked(true), d.autosize->setChecked(true), d.ok->click(); },
       "AUTOSIZELANDSCAPELINE2"},
      {[](FakeOversized& d) { d.landscape->setChecked(false), d.ok->click(); }, ""},
      {[](FakeOversized& d) { d.autosize->setChecked(true), d.reject(); }, "Cancel"},
  };
  for (const Case& c : cases) {
    ScriptedRun run;
    // The reference cast throws if the wrapper opened some other dialog. Capturing c by reference
    // is enough, since the step runs while vxoversized is still being called.
    if (c.step) queueFormStep([&c](QDialog& d) { c.step(dynamic_cast<FakeOversized&>(d)); });
    // An empty answer means OK with nothing ticked, which differs from Cancel; a rejected form
    // answers Cancel even with autosize ticked.
    EXPECT_EQ(vxoversized(nullptr), c.answer);
    ASSERT_EQ(run.host->shown().size(), 1u);
    EXPECT_EQ(run.host->shown()[0].kind, rt::Shown::Kind::Form);
    EXPECT_EQ(run.host->shown()[0].title, "Page Width Exceeded");
  }
}

TEST(WrapperForms, RequestPropertiesOpensTheWorkbenchClassItselfAtItsPage) {
  std::vector<int> pages;
  Registered dialog("vxreqprops", "vxworkbench", [&](shell::ObjectArgs& args) -> QObject* {
    pages.push_back(static_cast<int>(args.at(1).asNumber()));
    auto* d = new QDialog;
    d->setWindowTitle("Request Properties");
    return d;
  });
  // The factory makes nothing, so the pages counted at the end come from the class registered
  // above.
  Registered site("vxreqprops_rdf", "vxui", [](shell::ObjectArgs&) -> QObject* { return nullptr; });
  struct Case {
    std::optional<int> page;
    bool ok;
    int opened;
  } cases[] = {{std::nullopt, true, 1}, {3, false, 3}, {4, true, 4}, {0, true, 1}, {9, false, 1}};
  for (const Case& c : cases) {
    ScriptedRun run;
    if (c.ok) queueFormStep([](QDialog& d) { d.accept(); });
    EXPECT_EQ(vxreqprops(nullptr, c.page), c.ok);
    EXPECT_EQ(pages.back(), c.opened);
  }
  EXPECT_EQ(pages.size(), std::size(cases)) << "the customisation class was never asked";
}

TEST(WrapperForms, ShownWithoutAScreenAFormIsRecordedAndClosedAtOnce) {
  ScriptedRun run;
  vxform form;
  form.setCaption("Order Entry");
  auto* layout = new QVBoxLayout(&form);
  auto* label = new vxlabel("Customer:", &form);
  auto* box = new vxtextbox(&form);
  box->setText("ACME");
  auto* check = new vxchkbox("Rush order", &form);
  auto* hidden = new vxlabel("not shown", &form);
  hidden->hide();
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(box), static_cast<QWidget*>(check)})
    layout->addWidget(w);
  // No step is queued, so the form comes back rejected, which the record below ends with as
  // "(closed)".
  EXPECT_EQ(showModal(form), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(run.host->shown().size(), 1u);
  EXPECT_EQ(rt::describe(run.host->shown()[0]), "form [Order Entry] Customer:|ACME|[ ] Rush order -> (closed)");
  EXPECT_EQ(pendingFormSteps(), 0u);
}

TEST(WrapperForms, AtTheScreenAFormRunsUntilItIsClosed) {
  testing::offscreenApp();
  rt::TestRuntime t;
  t->setHost(std::make_shared<QtHost>());
  QDialog form;
  bool wasModal = false;
  // Set up before showModal, which does not return here until something closes the form.
  testing::whenModal([&](QWidget* w) {
    wasModal = w == &form;
    form.accept();
  });
  EXPECT_EQ(showModal(form), QDialog::Accepted);
  EXPECT_TRUE(wasModal);
}

}  // namespace
}  // namespace ui
