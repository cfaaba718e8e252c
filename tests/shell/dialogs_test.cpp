#include "shell/dialogs.h"

#include <gtest/gtest.h>

#include "shellfixture.h"
#include "standins.h"

namespace shell {
namespace {

using rt::Value;
using shell::testing::StandIn;

class DialogsTest : public shell::testing::ShellFixture {};

TEST_F(DialogsTest, OverwriteAnswersByItsButtons) {
  EXPECT_EQ(OverwriteDialog().text(), "Item already exists.\nDo you want to overwrite?");
  EXPECT_EQ(OverwriteDialog("  Request SALES exists. ").text(), "Request SALES exists.\nDo you want to overwrite?");
  using S = StandIn<OverwriteDialog>;
  S::install("overwrite_rdf", kFormsLibrary);
  for (const DialogButton& b : OverwriteDialog::buttons()) {
    S::act = [&](OverwriteDialog& d) { d.press(b.result); };
    EXPECT_EQ(overwrite(), b.result) << b.caption;
  }
  std::vector<int> results;
  for (const DialogButton& b : OverwriteDialog::buttons()) results.push_back(b.result);
  EXPECT_EQ(results, (std::vector<int>{1, 2, 0, -1}));
  EXPECT_TRUE(OverwriteDialog::buttons()[2].isCancel) << "Esc is No";
  S::act = nullptr;
  EXPECT_EQ(overwrite(), 0) << "closed without a button: No";
}

TEST_F(DialogsTest, EditMessageGivesBackTheStartOnCancel) {
  using S = StandIn<EditMessageDialog>;
  S::install("vxedtmsg_rdf", kFormsLibrary);
  S::act = [](EditMessageDialog& d) {
    d.setText("Typed over   ");
    d.cancel();
  };
  EXPECT_EQ(vxedtmsg("Heading", "Sales by Region"), "Sales by Region");
  EXPECT_EQ(vxedtmsg("Text to add to label"), "") << "nothing is added to the label";
  S::act = [](EditMessageDialog& d) {
    EXPECT_EQ(d.text(), std::string(80, ' ')) << "80 blanks to type into";
    d.setText("New heading     ");
    d.ok();
  };
  EXPECT_EQ(vxedtmsg("Heading"), "New heading");
  EXPECT_EQ(t->names().value("ret_val").asString(), "New heading");
}

TEST_F(DialogsTest, HeaderLinesTakeEffectOnlyAfterOk) {
  using S = StandIn<HeaderLinesDialog>;
  S::install("vxhdrlin_rdf", kFormsLibrary);
  set("lines", Value::number(5));
  S::act = [](HeaderLinesDialog& d) {
    EXPECT_EQ(d.lines(), 5);
    d.setLines(99);
    EXPECT_EQ(d.lines(), 66);
    d.setLines(0);
    EXPECT_EQ(d.lines(), 1);
    d.setLines(12);
    d.cancel();
  };
  EXPECT_EQ(vxhdrlin(), "Cancel");
  EXPECT_EQ(t->names().value("lines").asNumber(), 5);
  S::act = [](HeaderLinesDialog& d) {
    d.setLines(12);
    d.ok();
  };
  EXPECT_EQ(vxhdrlin(), "OK");
  EXPECT_EQ(t->names().value("lines").asNumber(), 12);
}

TEST_F(DialogsTest, FinishViewSupportAndTextDialogsSetTheirValues) {
  using F = StandIn<ReqFinishDialog>;
  F::install("vxreqfin_rdf", kFormsLibrary);
  set("fin_preview", Value::number(1));
  F::act = [](ReqFinishDialog& d) {
    d.choose(2);
    d.ok();
  };
  vxreqfin();
  EXPECT_EQ(t->names().value("fin_ok").asString(), "OK");
  EXPECT_EQ(t->names().value("fin_preview").asNumber(), 2);
  F::act = [](ReqFinishDialog& d) { d.cancel(); };
  vxreqfin();
  EXPECT_EQ(t->names().value("fin_ok").asString(), "Cancel");

  using V = StandIn<ViewSupportDialog>;
  V::install("vxdemov1_rdf", kFormsLibrary);
  V::act = [](ViewSupportDialog& d) { d.ok(); };
  EXPECT_EQ(vxdemov1(), "OK");
  V::act = nullptr;
  EXPECT_EQ(vxdemov1(), "Cancel") << "closed without a button";

  using M = StandIn<MessageTextDialog>;
  M::install("vxmsgtxt_rdf", kFormsLibrary);
  std::string caption;
  M::act = [&](MessageTextDialog& d) { caption = d.caption() + "|" + d.text(); };
  vxmsgtxt(" Special Instructions for Request SALES", "Only this year");
  EXPECT_EQ(caption, " Special Instructions for Request SALES|Only this year");

  EXPECT_STREQ(ReqFinishDialog::kCaption, "Finish Request Wizard");
  EXPECT_STREQ(ViewSupportDialog::kCaption, "Kelvane! View Support ");
  EXPECT_STREQ(HeaderLinesDialog::kCaption, " Number of Lines Following Header ");
}

TEST_F(DialogsTest, WithoutAWindowADialogAnswersAsItsCancel) {
  classes().add("vxedtmsg_rdf", kFormsLibrary, [](ObjectArgs&) { return rt::ObjectRef(); });
  classes().add("overwrite_rdf", kFormsLibrary, [](ObjectArgs&) { return rt::ObjectRef(); });
  EXPECT_EQ(vxedtmsg("Heading", "Old"), "Old");
  EXPECT_EQ(overwrite(), 0) << "nothing is overwritten";
}

}  // namespace
}  // namespace shell
