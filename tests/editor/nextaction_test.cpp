// The Output Choices window: its send-to list (the site's or the built-in one, each entry one the output
// stage carries out), the e-mail pair, what each button leaves in the choice values, the address check,
// made by class name and driven from the keyboard offscreen, and its picture.

#include "editor/nextactionwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>

#include "../output/optionsfixture.h"
#include "dialogsupport.h"
#include "../ui/uitest.h"
#include "output/vxoutgui.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using Strings = std::vector<std::string>;
using windows::vxoutgui;

// Gives each test a known set of choice values. The form reads its values and the send-to list
// when it is made, so a test changes them first and then makes a new form.
class NextActionTest : public output::testing::OptionsFixture {
 protected:
  NextActionTest() {
    // Naming the type on the first pair lets the compiler deduce the element type of the whole
    // braced list; the other pairs convert to it.
    for (auto [n, v] : {std::pair{"rq_name", "SALES"}, {"rq_desc", "Sales by region"}, {"rq_reqtype", "Detail"},
                        {"out_type", "Report-Columns"}, {"out_sendto", "Screen"}, {"out_style", ""},
                        {"sql_tallytxt", "12 Records Selected"}, {"vx_seclvl", "A"}})
      set(n, v);
    for (const char* f : {"pf_editfrx", "pf_showSQL"}) set(f, false);
    // One blank entry stands for a site without a list of its own, so tests start from the
    // built-in list.
    siteList({""});
  }
  // Array elements count from 1, so entries[0] goes to element 1. The name is declared public just
  // once, and later calls give the array a new size and fill it again.
  static void siteList(const Strings& entries) {
    rt::Names& n = rt::current().names();
    if (!n.exists("pg_outopts")) n.declarePublic("pg_outopts");
    rt::Array& a = n.dimension("pg_outopts", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) a.at(i + 1) = Value::text(entries[i]);
  }
  static void key(QWidget& window, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    testing::pressKey(window, k, m);
  }
  // The window made by class name, shown modally with `play` acting on it.
  void open(std::function<void(vxoutgui&)> play) {
    // Makes the window through the class registry, so the name vxoutgui_rdf is tested along with
    // the window. A failed ASSERT leaves only this method, not the test.
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    auto form = std::dynamic_pointer_cast<ui::DialogForm>(
        shell::makeForm("vxoutgui_rdf", "vxformsrdf", std::make_shared<NextActionForm>()));
    ASSERT_TRUE(form) << "made as vxoutgui_rdf";
    auto* w = dynamic_cast<vxoutgui*>(form->dialog());
    ASSERT_TRUE(w);
    // Queued before showModal(), which blocks, so that it runs inside the modal loop. It holds
    // play and w by reference and must therefore run before this method returns.
    QTimer::singleShot(0, [&] {
      w->activateWindow();
      // Lets the activation and focus events arrive before play looks at the focus.
      QApplication::processEvents();
      play(*w);
      // Without this a play that fails to close the window would leave showModal() waiting.
      if (w->isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        w->reject();
      }
    });
    form->showModal();
  }
};

// Blank entries are dropped, and Print is put first unless the site list already has a print
// entry; "Printer 2" counts as one, so that list gets no extra Print.
TEST_F(NextActionTest, TheSendToList) {
  struct Case {
    const char* name;
    Strings site, shown;
  };
  const Case cases[] = {
      {"a site list with Print", {"PDF", "Printer 2", ""}, {"PDF", "Printer 2"}},
      {"a site list without it", {"PDF", "XML"}, {"Print", "PDF", "XML"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    siteList(c.site);
    EXPECT_EQ(NextActionForm().entries(), c.shown);
  }
  // Blank entries (the program's default) and a value that is no array both give the built-in list.
  siteList({"", " "});
  EXPECT_EQ(NextActionForm().entries(), defaultSendTo());
  // The array has to be released before the name can hold a plain value. "PDF" is a valid entry,
  // yet as a plain value it does not count as a list.
  rt::current().names().release("pg_outopts");
  set("pg_outopts", "PDF");
  const Strings list = NextActionForm().entries();
  // Stops the test on a wrong size, since list[14] and list[15] below would otherwise read past
  // the end of a shorter list.
  ASSERT_EQ(list.size(), 23u);
  EXPECT_EQ(list.front(), "Print");
  EXPECT_EQ((Strings{list[14], list[15]}), (Strings{"Data-DBF/Current", "Data-DBF/Older"}));
  EXPECT_EQ(list.back(), "Mail Merge-Microsoft Word");

  // Each entry is one the output stage carries out (asked for no file here, it writes none).
  const fs::path back = fs::current_path();
  // The current directory belongs to the whole process, so it is put back after the loop. The loop
  // uses EXPECT, not ASSERT, so that a failure cannot skip that step.
  fs::current_path(dir.path());
  for (const std::string& e : list) {
    // Print is not an export: go() leaves it in opb_print, the other entries in opb_export.
    if (e == "Print") continue;
    EXPECT_TRUE(output::exportByTable(e).has_value()) << e;
  }
  fs::current_path(back);
}

// The address field needs both an entry that can be mailed and the tick. Going back to Print
// disables the pair but keeps its values. On go(), an address that is not to be used is cleared,
// while a refused one stays in the field, with one message shown and both choice values left
// empty.
TEST_F(NextActionTest, TheEmailPairAndTheButtons) {
  NextActionForm f;
  EXPECT_EQ(f.caption(), "Output Choices - SALES");
  EXPECT_EQ(f.labels().requestTypeIs, "Request Type is Detail");
  EXPECT_EQ(f.labels().tally, "12 Records Selected");
  EXPECT_EQ(f.chosen(), 0u);
  EXPECT_FALSE(f.emailEnabled()) << "Print";
  f.choose(1);  // PDF
  EXPECT_TRUE(f.emailEnabled());
  EXPECT_FALSE(f.addressEnabled());
  f.setEmail(true);
  f.setAddress("ann@example.com");
  EXPECT_TRUE(f.addressEnabled());
  f.choose(0);
  EXPECT_FALSE(f.emailEnabled());
  EXPECT_FALSE(f.addressEnabled());
  EXPECT_EQ(f.address(), "ann@example.com") << "the values stay";

  struct Case {
    const char* name;
    size_t entry;
    bool mail;
    const char* address;
    bool goes;
    const char* print;
    const char* exported;
    const char* addressAfter;
  };
  const Case cases[] = {
      {"Print", 0, false, "ann@example.com", true, "Print", "", ""},
      {"PDF without Email To", 1, false, "ann@example.com", true, "", "PDF", ""},
      {"PDF mailed", 1, true, "ann@example.com", true, "", "PDF", "ann@example.com"},
      {"an address with a line break", 1, true, "ann@example.com\nBcc: eve@example.net", false, "", "", "ann@example.com\nBcc: eve@example.net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("opb_print", "");
    set("opb_export", "");
    // Messages add up in the host, so they are cleared to make the count at the end belong to this
    // case alone.
    host->clearShown();
    NextActionForm g;
    g.choose(c.entry);
    g.setEmail(c.mail);
    g.setAddress(c.address);
    EXPECT_EQ(g.go(), c.goes);
    EXPECT_EQ(text("opb_print"), c.print);
    EXPECT_EQ(text("opb_export"), c.exported);
    EXPECT_EQ(g.address(), c.addressAfter);
    EXPECT_EQ(messages().size(), c.goes ? 0u : 1u);
  }
}

// Level "*" opens Edit Layout even with pf_editfrx off, but does not show the SQL button, which
// follows pf_showSQL alone.
TEST_F(NextActionTest, RightsDecideEditLayoutAndShowSql) {
  struct Case {
    const char* level;
    bool editfrx, showSql;
  };
  for (const Case& c : {Case{"A", false, false}, {"A", true, true}, {"*", false, false}}) {
    set("vx_seclvl", c.level);
    set("pf_editfrx", c.editfrx);
    set("pf_showSQL", c.showSql);
    set("opb_form", "");
    set("opb_sql", "");
    NextActionForm f;
    EXPECT_EQ(f.layoutEnabled(), c.editfrx || std::string(c.level) == "*");
    EXPECT_EQ(f.showSqlVisible(), c.showSql);
    // Both methods are called even when their button is disabled or hidden; they must check the
    // right themselves and leave the choice value empty.
    f.editLayout();
    f.showSql();
    EXPECT_EQ(text("opb_form"), f.layoutEnabled() ? "Layout" : "");
    EXPECT_EQ(text("opb_sql"), c.showSql ? "Sql" : "");
  }
}

TEST_F(NextActionTest, FromTheKeyboardOnly) {
  set("pf_editfrx", true);
  set("pf_showSQL", true);
  open([](vxoutgui& w) {
    ASSERT_EQ(QApplication::focusWidget(), w.vxSendTo);
    EXPECT_FALSE(w.chkEmail->isEnabled());
    key(w, Qt::Key_Down);  // PDF
    EXPECT_TRUE(w.chkEmail->isEnabled());
    EXPECT_FALSE(w.txtEmail->isEnabled());
    std::vector<QWidget*> walked;
    // Seven stops are expected; the limit of 12 ends the walk if the focus never comes back to the
    // list. The address field is missing from the walk because a disabled widget takes no focus.
    for (int i = 0; i < 12; ++i) {
      key(w, Qt::Key_Tab);
      walked.push_back(QApplication::focusWidget());
      if (walked.back() == w.vxSendTo) break;
    }
    EXPECT_EQ(walked, (std::vector<QWidget*>{w.chkEmail, w.cmdGO, w.cmdLayout, w.cmdPreview, w.cmdShowSql, w.cmdClose,
                                             w.vxSendTo}));
    key(w, Qt::Key_Tab);
    key(w, Qt::Key_Space);  // Email To, ticked
    EXPECT_TRUE(w.chkEmail->isChecked());
    EXPECT_TRUE(w.txtEmail->isEnabled());
    w.txtEmail->setFocus();
    // Each character is sent as event text with key code 0, which the line edit inserts without
    // needing a key for "@".
    for (QChar c : QString("ann@example.com")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w.txtEmail, &press);
    }
    key(w, Qt::Key_Return);  // Go
  });
  EXPECT_EQ(text("opb_export"), "PDF");
  EXPECT_EQ(text("op_msgemail"), "ann@example.com");
  EXPECT_TRUE(value("opb_sendmail").asLogical());

  // Esc is Close.
  set("opb_done", "");
  // opb_done was emptied first, so "Close" can only come from this Esc.
  open([](vxoutgui& w) { key(w, Qt::Key_Escape); });
  EXPECT_EQ(text("opb_done"), "Close");
  // The access keys: the check box and the list's label take the focus; a button's key presses it once
  // its press has been shown, so its caption is what is checked.
  open([](vxoutgui& w) {
    key(w, Qt::Key_Down);  // PDF, so that Email To is offered
    key(w, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.chkEmail);
    key(w, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.vxSendTo);
    const std::pair<QAbstractButton*, int> keys[] = {{w.cmdGO, Qt::Key_G},      {w.cmdLayout, Qt::Key_E},
                                                     {w.cmdPreview, Qt::Key_I}, {w.cmdShowSql, Qt::Key_Q},
                                                     {w.cmdClose, Qt::Key_C}};
    // mnemonic() turns the letter marked in the caption into its Alt shortcut, which can be
    // compared without pressing the button.
    for (const auto& [button, letter] : keys)
      EXPECT_EQ(QKeySequence::mnemonic(button->text()), QKeySequence(Qt::ALT | letter))
          << button->objectName().toStdString();
    w.cmdClose->click();
  });
}

TEST_F(NextActionTest, Picture) {
  set("pf_showSQL", true);
  open([](vxoutgui& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "Output Choices - SALES");
    EXPECT_EQ(w.txtEmail->maxLength(), 100);
    // Selects PDF, so that the picture shows Email To enabled.
    w.vxSendTo->setCurrentIndex(1);
    ui::testing::shoot(w, "next-action");
    w.cmdClose->click();
  });
}

}  // namespace
}  // namespace editor
