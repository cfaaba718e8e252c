/*
 * Drives the request properties dialog, and the summary text of a request, against a request table
 * that the tests write themselves. A typical test stores one row through cars, hands the loaded
 * request to vxreqprops, edits controls of the General and Permissions pages, presses OK or Cancel
 * and loads the row again, which tells what reached the table from what changed only in memory.
 * The logged-on user and the preferences are properties of app, while the user's id and the change
 * flag are settings. Tests that depend on them put them in place before the dialog is made or the
 * name is checked.
 */
#include "workbench/vxreqprops.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <map>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "../shell/otheruser.h"
#include "../ui/uitest.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/opreference.h"
#include "model/syscollections.h"
#include "model/vxuser.h"
#include "runtime/functions.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include "workbench/reqprops.h"

namespace workbench {
namespace {

using namespace model::testing;

// The constructor prepares what the dialogs rely on: a Qt application, which has to exist before a
// widget is made, a message table of this test's own, the preview folder, and ed_new and ed_change
// switched off so that a change seen later was made by the test.
class ReqPropsTest : public RequestFixture {
 protected:
  ReqPropsTest() {
    ui::testing::offscreenApp();
    shell::testing::makeMessageTable(dir.file("msgs.dbf"));
    shell::setSetting("vx_msgfl", rt::Value::text(dir.file("msgs.dbf")), false);
    shell::setSetting("pg_previewpath", rt::Value::text(dir.path() + "/OUT\\"), false);
    for (const char* f : {"ed_new", "ed_change"}) shell::setSetting(f, rt::Value::logical(false), false);
  }
  // Makes a new user object on each call, so a loop over cases can log on again with other rights;
  // the dialog has to be made after it. The user's id is not set here but in pf_user.
  void logOn(bool designer, bool administrator = false) {
    auto user = std::make_shared<model::vxuser>();
    user->addProperty("Designer", rt::Value::logical(designer));
    user->addProperty("Administrator", rt::Value::logical(administrator));
    app->addProperty("User", rt::Value::object(user));
  }
  // A stored request CARS with the columns Price and Gone (an item since deleted from the dictionary).
  std::shared_ptr<model::orequest> cars(const std::function<void(Row&)>& more = {}) {
    std::string columns = columnGroup({{"Price", "price", t("")}, {"Gone", "gone", t("")}});
    Row row = {{"rq_name", text("CARS")}, {"rq_desc", text("All cars")}, {"rq_user", text("ANN")},
               {"rq_fldvars", text(columns.c_str())}};
    // The caller gets the row before it is written, so it can append a field such as a lock or
    // replace the value of one already there.
    if (more) more(row);
    requests({row});
    return load();
  }
  // Loads afresh, so the text is the table's and not that of a request still held in memory.
  std::string storedDescription() {
    auto again = load();
    return again->text("Description");
  }
};

TEST_F(ReqPropsTest, SummaryText) {
  // The lists run in parallel: entry 1 of each describes the sort on Make and entry 2 the one on
  // Price, and srt_cnt has to agree with their length, here 2. The filter group below follows the
  // same pattern with one entry.
  std::string sorts = groupText("srt_*", [] {
    putRows({{"srt_key", {t(key("Make")), t(key("Price"))}},
             {"srt_name", {t("make"), t("price")}},
             {"srt_grp", {f(false), f(false)}},
             {"srt_ord", {t("A"), t("D")}},
             {"srt_agop", {t("     "), t("     ")}},
             {"srt_opt", {t(""), t("")}}});
    putSingle("srt_cnt", n(2));
  });
  std::string filters = groupText("flt_*", [] {
    putRows({{"flt_key", {t(key("Make"))}},    {"flt_not", {t("Is")}},     {"flt_opr", {t("Like")}},
             {"flt_val", {t("F")}},            {"flt_ask", {f(false)}},    {"flt_pmt", {f(false)}},
             {"flt_mod", {t("No")}},           {"flt_rqd", {f(true)}},     {"flt_vop", {t("")}},
             {"flt_dval", {t("")}},            {"flt_agop", {t("")}},      {"flt_dynamic", {f(false)}}});
    putSingle("flt_cnt", n(1));
  });
  struct Case {
    const char* name;
    bool sortsAndFilters;
    const char* tail;
  } cases[] = {
      {"plain", false, "\r\n\r\nNo Filters\r\n"},
      {"sorted and filtered", true, "\r\nSorted by: Make, Price\r\n\r\nFilter Conditions\r\n     Make Is Like F\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = cars([&](Row& row) {
      if (!c.sortsAndFilters) return;
      row.push_back({"rq_srtvars", text(sorts.c_str())});
      row.push_back({"rq_fltvars", text(filters.c_str())});
    });
    // Adds Price a second time, now with an aggregate. It follows the two stored columns and gives
    // the head its last line, Sum of Price, while Gone is marked as not found.
    ASSERT_TRUE(r->columns()->additem("Price", false, "Sum"));
    const std::string head =
        "Report Set: \r\nRequest: CARS - All cars\r\n\r\nData Items\r\n     Price\r\n     Gone (not found)\r\n"
        "     Sum of Price\r\n";
    // The whole text is compared, so a missing blank line or a changed line end fails as well as a
    // wrong word.
    EXPECT_EQ(requestOverview(*r), head + c.tail);
  }
}

TEST_F(ReqPropsTest, PagesFollowTheSamplePictureAndTheFirstPage) {
  // The round without a picture has to come first, because the file written in the second stays in
  // the directory.
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    if (picture) {
      std::filesystem::create_directories(dir.file("OUT"));
      QImage image(40, 20, QImage::Format_RGB32);
      image.fill(Qt::blue);
      ASSERT_TRUE(image.save(QString::fromStdString(dir.file("OUT/CARS.JPG")), "JPG"));
    }
    // Page 3 is asked for in both rounds and is Summary in both. The picture raises the count from
    // 3 to 4 while Summary keeps index 2, so the added page stands behind it.
    vxreqprops dialog(cars(), 3);
    EXPECT_EQ(dialog.pages()->count(), picture ? 4 : 3);
    EXPECT_EQ(dialog.pages()->currentWidget(), dialog.summary());
    EXPECT_EQ(dialog.pages()->tabText(2), "&Summary");
    if (picture) ui::testing::shoot(dialog, "vxreqprops-summary");
  }
}

TEST_F(ReqPropsTest, OnlyADesignerGetsOk) {
  for (bool designer : {false, true}) {
    SCOPED_TRACE(designer);
    logOn(designer);
    vxreqprops dialog(cars());
    // isVisible is false for a child of a window that is not shown, so without this the designer's
    // round would fail too.
    dialog.show();
    EXPECT_EQ(dialog.cmdOK()->isVisible(), designer);
    EXPECT_EQ(dialog.cmdCancel()->text(), designer ? "&Cancel" : "&Close");
    if (!designer) ui::testing::shoot(dialog, "vxreqprops-general");
  }
}

TEST_F(ReqPropsTest, ALongTitleShowsFromItsBeginning) {
  const std::string title = "Every sale of the year under its make, with the count, total and average";
  vxreqprops dialog(cars([&](Row& r) {
    for (auto& [field, value] : r)
      if (field == "rq_desc") value = text(title.c_str());
  }));
  dialog.show();
  QLineEdit* box = dialog.general()->txtDescription;
  EXPECT_EQ(box->text().toStdString(), title);
  // QLineEdit puts the cursor at the end after setText and scrolls to it; position 0 shows that
  // the cursor was moved back.
  EXPECT_EQ(box->cursorPosition(), 0) << "the box would show the end of the title";
}

TEST_F(ReqPropsTest, OkSavesAndCancelDoesNot) {
  logOn(true);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    vxreqprops dialog(cars());
    dialog.general()->txtDescription->setText("Changed");
    // setText does not emit textEdited, which Qt keeps for the user's own typing, so the signal is
    // sent by hand to make the page take the text as an edit.
    emit dialog.general()->txtDescription->textEdited("Changed");
    // A cleared box stands for a lock. The request takes it at once, before either button, so
    // Cancel really has something to keep out of the table.
    dialog.permissions()->box(1)->setChecked(false);  // filters locked
    EXPECT_TRUE(dialog.oRequest->flag("LockFilters"));
    if (ok) dialog.cmdOK()->click();
    else dialog.cmdCancel()->click();
    EXPECT_EQ(dialog.lUpdated, ok);
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    auto stored = load();
    EXPECT_EQ(std::string(shell::text::trimRight(stored->text("Description"))), ok ? "Changed" : "All cars");
    EXPECT_EQ(stored->flag("LockFilters"), ok);
  }
}

TEST_F(ReqPropsTest, PermissionBoxesShowTheLocks) {
  vxreqprops dialog(cars([](Row& row) { row.push_back({"rq_locksrt", flag(true)}); }));
  // A ticked box means the part may be changed. rq_locksrt locks the sorts, so box 2 alone starts
  // cleared, and ticking it takes LockSorts off again.
  const bool expected[4] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.permissions()->box(i)->isChecked(), expected[i]) << i;
  dialog.permissions()->box(2)->setChecked(true);
  EXPECT_FALSE(dialog.oRequest->flag("LockSorts"));
  dialog.pages()->setCurrentWidget(dialog.permissions());
  ui::testing::shoot(dialog, "vxreqprops-permissions");
}

TEST_F(ReqPropsTest, RenamingALockedRequestOfAnotherUser) {
  logOn(true);
  // A refusal comes in two kinds. With refused set, the lock forbids the new name and the box goes
  // back to CARS; a name against the naming rules, 9LIVES, is no such refusal but leaves lError
  // set. In both the request keeps its old name.
  struct Case {
    const char* name;
    const char* typed;
    bool locked;
    bool administrator;
    const char* stored;  // RequestName afterwards, trimmed
    bool refused;
    const char* setUser = "";  // the report set's user; the logged-on user is BOB
  } cases[] = {
      {"locked, not an administrator", "OTHER", true, false, "CARS", true},
      {"the present name typed back", "CARS", true, false, "CARS", false},
      {"administrator", "OTHER", true, true, "OTHER", false},
      {"not locked", "OTHER NAME", false, false, "OTHER_NAME", false},
      {"by the editor's rules", "SALES REPORT", false, false, "SALES_REPORT", false},
      {"a name the rules refuse", "9LIVES", false, false, "CARS", false},
      {"the report set's user, who is not the owner", "OTHER", true, false, "CARS", true, "ANN"},
  };
  // Checked first so that a missing registration is told apart from a wrong answer in the cases
  // below.
  ASSERT_TRUE(rt::functions().find("VXVALNAM")) << "the editor's name rules are registered";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logOn(true, c.administrator);
    // The row belongs to ANN and the logged-on id is BOB, so no case here is the owner's. In the
    // last one the preference names ANN, which must not pass for ownership.
    shell::setSetting("pf_user", rt::Value::text("BOB"), false);
    auto preference = std::make_shared<model::opreference>();
    preference->addProperty("User", rt::Value::text(c.setUser));
    app->addProperty("Preference", rt::Value::object(preference));
    auto r = cars([&](Row& row) { row.push_back({"rq_lockflt", flag(c.locked)}); });
    host->clearShown();
    vxreqprops dialog(r);
    cntreqprops& general = *dialog.general();
    general.txtName->setText(c.typed);
    general.ValidateRequestName();
    EXPECT_EQ(std::string(shell::text::trimAll(r->text("RequestName"))), c.stored);
    EXPECT_EQ(general.lError(), std::string(c.typed) == "9LIVES");
    if (c.refused) {
      EXPECT_EQ(general.txtName->text(), "CARS");
    }
    // Something is shown exactly when the name was refused for the lock or broke the rules; an
    // accepted or unchanged name passes in silence.
    EXPECT_EQ(host->shown().empty(), !c.refused && !general.lError());
  }
}

// The General tab's name box on a stored request whose name holds blanks: passing it changes nothing.
TEST_F(ReqPropsTest, AStoredNameWithBlanksIsKeptUnlessTheUserChangesIt) {
  logOn(true, true);
  requests({{{"rq_name", text("SALES BY MAKE")}, {"rq_desc", text("Sales by make")}}});
  auto r = load();
  vxreqprops dialog(r);
  cntreqprops& general = *dialog.general();
  // The first two differ from the stored name at most in case and count as unchanged, so the
  // blanks stay. The third is a real change and goes through the rules, which turn its blanks into
  // underscores.
  for (const char* typed : {"SALES BY MAKE", "sales by make", "SALES BY MAKE 2"}) {
    SCOPED_TRACE(typed);
    const bool renamed = std::string(typed) == "SALES BY MAKE 2";
    shell::setSetting("ed_change", rt::Value::logical(false), false);
    general.txtName->setText(typed);
    general.ValidateRequestName();
    EXPECT_EQ(std::string(shell::text::trimAll(r->text("RequestName"))), renamed ? "SALES_BY_MAKE_2" : "SALES BY MAKE");
    EXPECT_EQ(shell::flagSetting("ed_change"), renamed);
    // Gives the next name the same starting point even if this round failed.
    if (!renamed) r->set("RequestName", rt::Value::text("SALES BY MAKE"));
  }
}

TEST_F(ReqPropsTest, ViewListAndTypeSentence) {
  app->aViews = rt::Array(2, 0);
  app->aViews.at(1) = rt::Value::text("East");
  app->aViews.at(2) = rt::Value::text("West");
  auto r = cars([](Row& row) {
    row.push_back({"out_type", text("Browse")});
    row.push_back({"out_sendto", text("Screen.")});
  });
  vxreqprops dialog(r);
  cntreqprops& general = *dialog.general();
  // The two views in aViews plus the entry Complete, which is also the choice when the request
  // names no view.
  EXPECT_EQ(general.cboViews->count(), 3);
  EXPECT_EQ(general.cboViews->currentText(), "Complete");
  EXPECT_EQ(r->text("View"), "Complete");
  ui::testing::shoot(dialog, "vxreqprops-views");
  // The stored destination is Screen with a full stop; the sentence shows it without the stop.
  EXPECT_TRUE(general.lblType->text().endsWith("  will be sent to Screen")) << general.lblType->text().toStdString();
}

TEST_F(ReqPropsTest, OnlyTheOwnerOrAnAdministratorChangesPermissions) {
  // Ownership is decided by pf_user against the row's rq_user, ANN: the id ann matches whatever
  // its case, and an empty id matches nobody. Every case logs on as a designer, so OK can be
  // pressed even where the boxes are disabled.
  struct Case {
    const char* who;
    const char* user;  // the logged-on user's id
    bool administrator;
    bool enabled;
  } cases[] = {
      {"another user", "BOB", false, false},
      {"the owner", "ann", false, true},
      {"an administrator", "BOB", true, true},
      {"nobody logged on", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    logOn(true, c.administrator);
    shell::setSetting("pf_user", rt::Value::text(c.user), false);
    vxreqprops dialog(cars([](Row& row) { row.push_back({"rq_lockflt", flag(true)}); }));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.permissions()->box(i)->isEnabled(), c.enabled) << i;
    // OK saves the row with its locks as they were.
    dialog.cmdOK()->click();
    EXPECT_TRUE(dialog.lUpdated);
    auto stored = load();
    EXPECT_EQ(stored->flag("LockFilters"), true);
    EXPECT_EQ(stored->flag("LockDataItems"), false);
  }
}

TEST_F(ReqPropsTest, AFailedSaveIsReportedAndTheDialogStaysOpen) {
  logOn(true);
  vxreqprops dialog(cars());
  dialog.show();
  // Another user takes hold of the record only after cars has written and loaded it, so the save
  // alone runs into the conflict. It is let go right after the click, before the outcome is
  // checked.
  shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  host->clearShown();
  dialog.cmdOK()->click();
  other.letGo();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.lUpdated);
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message),
            std::vector<std::string>{"The request could not be saved because " + dialog.oRequest->cErrorMsg +
                                     ". Please correct the problem and try again."});
  // The expected message is built from cErrorMsg itself, so an empty reason would match there
  // unnoticed; this line rules that out.
  EXPECT_FALSE(dialog.oRequest->cErrorMsg.empty());
}

TEST_F(ReqPropsTest, CancelLeavesNoEditInTheCachedRequest) {
  logOn(true);
  cars();
  app->loadrequests();
  auto requests = std::dynamic_pointer_cast<model::vorequest>(model::objectProperty(app, "Requests"));
  ASSERT_TRUE(requests);
  // The dialog gets the very object held by the app's collection rather than a fresh load, so an
  // edit left behind by Cancel would still be there for whoever takes the request from the
  // collection next.
  auto cached = std::dynamic_pointer_cast<model::orequest>(requests->Items(rt::Value::text("CARS")));
  ASSERT_TRUE(cached);
  {
    vxreqprops dialog(cached);
    dialog.permissions()->box(1)->setChecked(false);
    dialog.general()->txtDescription->setText("Changed");
    emit dialog.general()->txtDescription->textEdited("Changed");
    dialog.cmdCancel()->click();
    EXPECT_FALSE(dialog.lUpdated);
  }
  EXPECT_FALSE(cached->flag("LockFilters"));
  EXPECT_EQ(std::string(shell::text::trimRight(cached->text("Description"))), "All cars");
  // Saving the cached object after the Cancel brings to light an edit that its properties no
  // longer show but a save would still write.
  ASSERT_TRUE(cached->Update()) << cached->cErrorMsg;
  EXPECT_FALSE(load()->flag("LockFilters")) << "a later save writes the old flags";
  EXPECT_EQ(storedDescription().substr(0, 8), "All cars");
}

TEST_F(ReqPropsTest, PagesByCtrlTabAndEscCancels) {
  logOn(true);
  vxreqprops dialog(cars());
  dialog.show();
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  // The key goes straight to the tab widget, so the test does not depend on which control has the
  // focus.
  QApplication::sendEvent(dialog.pages(), &next);
  EXPECT_EQ(dialog.pages()->currentWidget(), dialog.permissions());
  dialog.permissions()->box(0)->setChecked(false);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &esc);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.oRequest->flag("LockDataItems")) << "Esc drops the edit as Cancel does";
}

TEST_F(ReqPropsTest, TheGeneralPageIsTheRequestInfoPanelWithoutThePlacementControls) {
  logOn(true);
  vxreqprops dialog(cars());
  dialog.show();
  cntreqprops& general = *dialog.general();
  for (QWidget* w : {static_cast<QWidget*>(general.chkDisplay), static_cast<QWidget*>(general.cboDispComments),
                     static_cast<QWidget*>(general.optAlign[0]), static_cast<QWidget*>(general.chkFirstPage)})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  // Widths are taken before the dialog grows by 200, and both boxes must grow by exactly that
  // much, which holds only if they follow the page's right edge.
  const int title = general.txtDescription->width(), notes = general.txtNotes->width();
  dialog.resize(dialog.width() + 200, dialog.height());
  QApplication::processEvents();
  EXPECT_EQ(general.txtDescription->width(), title + 200) << "the title fills the page's width";
  EXPECT_EQ(general.txtNotes->width(), notes + 200);
  EXPECT_LE(general.lblType->geometry().right(), general.width());
  // No two access keys of the dialog are alike.
  std::map<QChar, std::string> keys;
  // Takes the letter after the first ampersand in lower case, so that S and s clash. A caption
  // without an ampersand, or with one at its very end, has no key and is passed over.
  auto take = [&](const QString& caption) {
    const qsizetype amp = caption.indexOf('&');
    if (amp < 0 || amp + 1 >= caption.size()) return;
    const QChar key = caption.at(amp + 1).toLower();
    EXPECT_EQ(keys.count(key), 0u) << caption.toStdString() << " and " << keys[key];
    keys[key] = caption.toStdString();
  };
  for (int i = 0; i < dialog.pages()->count(); ++i) take(dialog.pages()->tabText(i));
  // Hidden labels are left out, since the placement controls that this page does not show may
  // carry keys of their own.
  for (QWidget* w : general.findChildren<QWidget*>())
    if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible()) take(l->text());
  take(dialog.cmdOK()->text());
  take(dialog.cmdCancel()->text());
}

TEST_F(ReqPropsTest, MadeByClassNameAtItsPage) {
  // The arguments are the request and the page to start on, counted from 1, so 2 opens the
  // Permissions page.
  shell::ObjectArgs args{rt::Value::object(cars()), rt::Value::number(2)};
  std::unique_ptr<vxreqprops> dialog = ui::newobjAs<vxreqprops>("vxreqprops", "vxworkbench", args);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->pages()->currentWidget(), dialog->permissions());
  EXPECT_EQ(dialog->windowTitle(), "Request Properties");
}

}  // namespace
}  // namespace workbench
