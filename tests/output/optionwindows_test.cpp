// The "Runtime Options" and "Custom Processing" windows offscreen: the runtime window widens to its
// interface, OK refreshes the request and Esc cancels; the custom-processing window enables its boxes by
// the user's rights, edits the working copies and opens the expression editor on F2. With
// KV_SCREENSHOTS, pictures of both.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "optionsfixture.h"
#include "outputapp.h"
#include "output/customprocessingwindow.h"
#include "output/vxruntime.h"
#include "ui/newobj.h"

namespace output {
namespace {

using namespace output::testing;

class RefreshedRequest : public rt::Object {
 public:
  std::string className() const override { return "orequest"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  // Only Refresh, spelled exactly so, is accepted and counted, which lets a test tell OK from
  // Cancel by the number alone.
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value&) override {
    if (name == "Refresh") ++refreshed;
    return name == "Refresh";
  }
  int refreshed = 0;
};

void shoot(QWidget& w, const char* name) {
  // Without the variable nothing is shown or saved. The rounds of event processing let pending
  // layout and paint events run before the picture is taken.
  if (const char* dir = std::getenv("KV_SCREENSHOTS")) {
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    w.grab().save(QString(dir) + "/" + name + ".png");
  }
}

class OptionWindows : public OptionsFixture {
 protected:
  OptionWindows() {
    app();
    shell::classes().add("kvtest_wideinterface", "", ui::qtClass("kvtest_wideinterface", [](shell::ObjectArgs&) {
                           auto* w = new QWidget;
                           w->resize(520, 120);
                           // The cast makes the lambda return a QObject pointer instead of a
                           // QWidget pointer.
                           return static_cast<QObject*>(w);
                         }));
  }
  // The registry outlives the fixture, and the base class restores only names registered through
  // form(), so this one has to be removed here.
  ~OptionWindows() override { shell::classes().remove("kvtest_wideinterface"); }
};

TEST_F(OptionWindows, TheRuntimeWindowWidensAndReports) {
  auto request = std::make_shared<RefreshedRequest>();
  {
    vxruntime form(request, "kvtest_wideinterface");
    ASSERT_NE(form.interfaceWidget(), nullptr);
    EXPECT_EQ(form.interfaceWidget()->objectName(), "Interface");
    EXPECT_GE(form.width(), 520) << "a wider interface widens the form";
    EXPECT_EQ(form.interfaceWidget()->width(), form.width());
    form.resize(form.width(), 300);
    form.show();
    // The new size and the show take effect through events, so they are processed before any
    // geometry is compared.
    QApplication::processEvents();
    auto* cancel = form.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(cancel, nullptr);
    EXPECT_LT(form.interfaceWidget()->geometry().bottom(), cancel->geometry().top());
    shoot(form, "vxruntime");
    form.findChildren<QPushButton*>()[0]->click();  // OK
    EXPECT_EQ(request->refreshed, 1);
    EXPECT_FALSE(form.options().lcancel);
  }
  // The key press is queued before the call below, which blocks while its window is open. The
  // timer then fires inside that window's event loop, when there is an active modal widget to
  // receive Esc.
  QTimer::singleShot(0, [] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activeModalWidget(), &esc);
  });
  EXPECT_TRUE(showRuntimeOptions(request, "kvtest_wideinterface")) << "Esc cancels";
  EXPECT_EQ(request->refreshed, 1) << "Cancel leaves the request object alone";
}

TEST(RuntimeLayout, ButtonsAndInterfacePlaces) {
  struct Case {
    int form, iface;
    bool has;
    int width, okX, cancelX, ifaceHeight;
  } cases[] = {{300, 520, true, 520, 350, 435, 160}, {300, 100, true, 300, 130, 215, 160},
               {300, 0, false, 300, 130, 215, 0}};
  for (const Case& c : cases) {
    // The form is 200 high and the buttons 80 by 30, with gaps of 5. An interface 520 wide widens
    // the form to 520, so Cancel stands at 520 - 85 = 435 and OK at 350. The buttons' top is 200 -
    // 30 - 5 = 165, and the interface ends 5 above it, at 160. A narrower interface does not
    // shrink the form.
    const RuntimeLayout l = layoutRuntime(c.form, 200, c.has, c.iface, 80, 30);
    EXPECT_EQ(l.formWidth, c.width);
    EXPECT_EQ(l.okX, c.okX);
    EXPECT_EQ(l.cancelX, c.cancelX);
    EXPECT_EQ(l.okY, 165);
    EXPECT_EQ(l.interfaceHeight, c.ifaceHeight);
  }
}

TEST_F(OptionWindows, CustomProcessingEditsTheWorkingCopies) {
  for (auto [n, v] : {std::pair{"ot_b4gen", "DO setup"}, {"ot_b4sql", ""}, {"ot_aftsql", ""}, {"ot_aftout", "=done()"},
                      {"ot_sql", "SELECT * FROM sales"}, {"rq_reqtype", "Report"}})
    set(n, v);
  set("ot_fltb4jn", false);
  set("sp_hassql", true);
  set("pf_sql", true);
  shell::ObjectArgs none;
  {
    set("pf_execute", false);
    // The rights are set before the window is built. Without the right to run, the box is
    // disabled, but a button still has to work so that the user can leave.
    windows::vxrpspec w(std::make_shared<CustomProcessing>(), none);
    EXPECT_FALSE(w.box("ot_b4gen")->isEnabled()) << "no run rights";
    EXPECT_TRUE(w.findChild<QPushButton*>()->isEnabled());
  }
  set("pf_execute", true);
  set("pf_expbldr", true);
  std::vector<std::string> opened;
  // Takes the editor's place: the first argument names the setting to edit, the second is the
  // caption. It writes straight to the setting, so the box shows the new text only if the window
  // reads it again after the editor closes.
  form("vxedtexp_rdf", [&](shell::ObjectArgs& args) {
    opened.push_back(args[1].asString());
    set(args[0].asString(), "DO edited");
  });
  form("vxrpspec_rdf", [&](shell::ObjectArgs& args) {
    windows::vxrpspec w(shell::formLogic<CustomProcessing>(args), args);
    EXPECT_TRUE(w.box("ot_b4gen")->isEnabled());
    EXPECT_EQ(w.box("ot_b4gen")->text().trimmed(), "DO setup");
    w.box("ot_b4sql")->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(w.box("ot_b4sql"), &f2);
    EXPECT_EQ(w.box("ot_b4sql")->text(), "DO edited");
    w.findChild<QCheckBox*>("ot_fltb4jn")->setChecked(true);
    shoot(w, "vxrpspec");
    set("okcan", "OK");
  });
  // Opens the form registered above, so the whole script, including the editor opened by F2, runs
  // inside this call. The checks after it read the settings once the window is gone.
  vxrpspec();
  EXPECT_EQ(opened, std::vector<std::string>{"Execute Before Query"});
  EXPECT_EQ(text("ot_b4sql"), "DO edited");
  EXPECT_TRUE(value("ot_fltb4jn").asLogical());
}

}  // namespace
}  // namespace output
