// The form-fill panels of the Output tab: the part list (fixed entries, the request's columns, the
// related dictionary items), the sample name and what the parts store, the required first two parts, a
// real fill through the stored parts, the field colours with the colour dialog, keys, and the output
// lock over the three label and form-fill panels.

#include "workbench/cntoptformfill.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <set>

#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "formfiles.h"
#include "output/fieldmap.h"
#include "output/formfill.h"
#include "runtime/session/session.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/cntoptlabels.h"
#include "workbench/cntoutputoptions.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using model::testing::text;

// The widget Tab moves on to.
QWidget* nextTabStop(QWidget* from) {
  // The chain is a ring, so coming back to the starting widget means that no other enabled Tab
  // stop exists, and the result is null.
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) return w;
  return nullptr;
}

// Holds a form-fill request with the columns Name and Price and the output file BUYERS.PDF, which
// is why most sample names below begin with BUYERS. The colour tests derive from it to reuse the
// request and the helpers.
class FormNamePanelTest : public summarytest::SummaryFixture {
 protected:
  FormNamePanelTest() {
    ui::testing::offscreenApp();
    request = portraitColumns();
    request->set("RequestType", text("Form Fill"));
    request->set("OutputType", text("Form"));
    // A destination other than PDF, so that a test can see the panel set it on opening.
    request->set("SendTo", text("Screen"));
    request->set("OutputFile", text("C:\\OUT\\BUYERS.PDF"));
    for (const char* c : {"Name", "Price"}) EXPECT_TRUE(request->columns()->additem(c)) << c;
    // Columns count from 1, so this is Name. The blanks after the value are deliberate: the sample
    // name must show "Smith" without them.
    request->columns()->column(1)->setProperty("Sample", text("Smith   "));
  }
  // The chooser is set through a free function and so outlives the test. The one set below refers
  // to local variables of its test, so it must be replaced before another test could call it.
  ~FormNamePanelTest() override { ui::setColorChooser({}); }
  std::unique_ptr<cntoptformfill> panel() {
    auto made = ui::newobjAs<cntoptformfill>("cntoptformfill_rdf", "vxui");
    EXPECT_NE(made, nullptr) << "cntoptformfill_rdf makes the panel";
    if (!made) return nullptr;
    // Set before Requery, so changes reported while loading are counted as well. A test that
    // counts only its own picks sets the counter to 0 first.
    made->windowChanged = [this] { ++changes; };
    made->Requery(request);
    return made;
  }
  // Looks the row up by caption, because the rows depend on the columns and the dictionary. A
  // missing caption ends only this helper, not the calling test, since ASSERT returns from the
  // function it stands in. The activated signal is sent by hand because setting the index does not
  // send it.
  static void pick(QComboBox* box, const char* caption) {
    const int row = box->findText(caption);
    ASSERT_GE(row, 0) << caption;
    box->setCurrentIndex(row);
    emit box->activated(row);
  }
  // The stored names count from 1 and the vector from 0, so stored()[2] is FileNamePart3. A part
  // that was never stored comes back as an empty string.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (int p = 1; p <= 5; ++p) out.push_back(request->getcustomcontent("FileNamePart" + std::to_string(p)));
    return out;
  }
  static std::vector<std::string> shown(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  // A dictionary item's field, as a site's administrator edits it.
  static void dictionary(const char* item, const char* field, const rt::Value& v) {
    // Walks the table by record number, from 1 to the count, and trims the stored name before
    // comparing. A caller has to run loaditems() afterwards and before building a panel, as the
    // related items test does.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      if (std::string(rt::chars::trim(items.get("rdi_name").asString())) == item) items.replace(field, v);
    }
  }

  std::shared_ptr<model::orequest> request;
  int changes = 0;
};

TEST_F(FormNamePanelTest, ANewRequestShowsFiveEmptyListsAndTheRequiredParts) {
  auto p = panel();
  // Index -1 means that nothing was chosen yet. That is a different state from the row "None",
  // which is a choice and gets stored.
  for (QComboBox* box : p->cboPart) EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_EQ(p->lblSample->text().toStdString(), kRequiredPartsMissing);
  EXPECT_EQ(request->text("SendTo"), "PDF") << "set on opening, nothing changed";
  EXPECT_EQ(stored(), std::vector<std::string>(5, "")) << "nothing stored for parts without a choice";
  EXPECT_EQ(p->GetOutputType("Form"), "Form");
}

TEST_F(FormNamePanelTest, ThePartsGiveTheSampleNameAndAreStored) {
  auto p = panel();
  // Starts the count after opening, so the 5 expected below is one change for each of the five
  // picks.
  changes = 0;
  pick(p->cboPart[0], "Form Name");
  EXPECT_EQ(p->lblSample->text().toStdString(), kRequiredPartsMissing) << "part 2 is still open";
  pick(p->cboPart[1], "Name");
  for (size_t i = 2; i < 5; ++i) pick(p->cboPart[i], "None");
  // The name is built from the output file without its extension, a hyphen, the trimmed sample
  // value of the column, and the extension: BUYERS, -Smith, .PDF. The three "None" parts add
  // neither text nor a hyphen.
  EXPECT_EQ(p->lblSample->text().toStdString(), "BUYERS-Smith.PDF");
  // "Form Name" is stored under the fixed key RequestName, while a column and "None" are stored as
  // they are shown.
  EXPECT_EQ(stored(), (std::vector<std::string>{"RequestName", "Name", "None", "None", "None"}));
  EXPECT_EQ(changes, 5);
  // "None" as a required part is no name.
  pick(p->cboPart[1], "None");
  EXPECT_EQ(p->lblSample->text().toStdString(), kRequiredPartsMissing);
  pick(p->cboPart[1], "Name");

  // Loaded again: the same rows, none repeated, and the stored choices selected.
  const std::vector<std::string> rows = shown(p->cboPart[0]);
  p->Requery(request);
  EXPECT_EQ(shown(p->cboPart[0]), rows);
  EXPECT_EQ(shown(p->cboPart[4]), rows) << "one list for the five parts";
  EXPECT_EQ(p->cboPart[1]->currentText().toStdString(), "Name");
  EXPECT_EQ(p->lblSample->text().toStdString(), "BUYERS-Smith.PDF");

  // A part whose column went keeps its stored entry rather than losing it silently.
  request->setcustomcontent("FileNamePart3", "Removed_Field");
  p->Requery(request);
  // The stored field has no row in the list, so the box shows no selection instead of falling back
  // to another entry.
  EXPECT_EQ(p->cboPart[2]->currentIndex(), -1);
  // Changing part 1 must leave part 3 alone. If a list without a selection were written too, the
  // stored name would be replaced by an empty one.
  pick(p->cboPart[0], "Name");
  EXPECT_EQ(stored()[2], "Removed_Field");
}

// A new request's output file has no name of its own yet (".PDF"), and a column may have no sample value:
// the sample still shows the name the forms get, the request's name and the column.
TEST_F(FormNamePanelTest, TheSampleNameOfANewRequest) {
  request->set("OutputFile", text(".PDF"));
  request->set("RequestName", text("BUYFORM"));
  // Column 2 is Price. With an empty sample value the column's own name takes its place.
  request->columns()->column(2)->setProperty("Sample", text(""));
  auto p = panel();
  pick(p->cboPart[0], "Form Name");
  pick(p->cboPart[1], "Price");
  // The output file has nothing before its extension, so BUYFORM is taken from the request's name,
  // and the blank sample of Price gives "Price".
  EXPECT_EQ(p->lblSample->text().toStdString(), "BUYFORM-Price.PDF");
  // Parts 4 and 5 are still without a choice here. Only the first two are required, so the sample
  // is shown all the same.
  pick(p->cboPart[2], "Name");
  EXPECT_EQ(p->lblSample->text().toStdString(), "BUYFORM-Price-Smith.PDF") << "a sample value as it is";
}

TEST_F(FormNamePanelTest, RelatedItemsShareAGroupWithAColumnAndAreListedOnce) {
  // The columns Name (People) and Price (Sales): the other items of those groups, sorted by name.
  const std::vector<std::string> fixed = {"Form Name", "None", "Choose", "Name", "Price", ""};
  // The change of a row is applied on top of a common starting state, so the rows do not depend on
  // their order.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> related;
  } cases[] = {
      {"every related item", [] {}, {"Amount", "Qty", "Quantity", "Region"}},
      {"not usable in filters", [] { dictionary("Qty", "rdi_filter", text("N")); }, {"Amount", "Quantity", "Region"}},
      {"only in filters counts as usable", [] { dictionary("Qty", "rdi_filter", text("O")); },
       {"Amount", "Qty", "Quantity", "Region"}},
      {"an aggregate on a detail request", [] { dictionary("Amount", "rdi_aggreg", rt::Value::logical(true)); },
       {"Qty", "Quantity", "Region"}},
      {"excluded from the view", [this] {
         // The view is written in lower case and still matches WEST in "EAST,WEST", so Region
         // drops out. WESTERN only contains the name and does not match, so Quantity stays.
         request->set("View", text("west"));
         dictionary("Region", "rdi_views", rt::Value::memo("EAST,WEST"));
         dictionary("Quantity", "rdi_views", rt::Value::memo("WESTERN"));  // whole names only
       }, {"Amount", "Qty", "Quantity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dictionary edits last from one round to the next, so the four items are put back first:
    // usable in filters, no aggregate, excluded from no view.
    for (const char* item : {"Amount", "Qty", "Quantity", "Region"}) {
      dictionary(item, "rdi_filter", text("Y"));
      dictionary(item, "rdi_aggreg", rt::Value::logical(false));
      dictionary(item, "rdi_views", rt::Value::memo(""));
    }
    request->set("View", text(""));
    c.change();
    // Loads the items again after the edit and before the panel is built, so that the new list
    // rests on the edited dictionary.
    app->loaditems();
    auto p = panel();
    // The fixed entries and the request's columns come first, then an empty row, and only then the
    // related items in name order.
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.related.begin(), c.related.end());
    EXPECT_EQ(shown(p->cboPart[0]), expected);
    // A related item stores its field name and gives its name to the sample.
    pick(p->cboPart[0], "Form Name");
    pick(p->cboPart[1], c.related.front().c_str());
    EXPECT_EQ(stored()[1], c.related.front());
    EXPECT_EQ(p->lblSample->text().toStdString(), "BUYERS-" + c.related.front() + ".PDF");
  }
  request->set("RequestType", text("Summary"));
  auto p = panel();
  EXPECT_NE(p->cboPart[0]->findText("Amount"), -1) << "a summary request lists aggregates";
}

TEST_F(FormNamePanelTest, TheStoredPartsNameTheFilledForms) {
  // The parts are chosen through the panel and read back by the fill from the same request, so
  // both sides must agree on how a part is stored.
  auto p = panel();
  pick(p->cboPart[0], "Form Name");
  pick(p->cboPart[1], "Name");
  for (size_t i = 2; i < 5; ++i) pick(p->cboPart[i], "None");
  // A run's result with two rows of one name, a form and its field map.
  fs::create_directories(dir.file("PDFS"));
  fs::create_directories(dir.file("OUT"));
  set("vx_pdfdir", text(dir.file("PDFS").c_str()));
  set("pf_outdir", text((dir.file("OUT") + "/").c_str()));
  testing::makePdf(dir.file("PDFS") + "/form.pdf", {"who"});
  // Ties the form's field "who" to the result column NAME, from which the fill takes its value.
  output::FieldMap::saveForm(output::kFieldMapFile, "form.pdf", {{"form.pdf", 1, "who", "NAME"}}, true);
  rt::WorkArea& result = rt::session().createCursor("result", {shell::testing::fieldDef("NAME", 'C', 10)});
  // Both rows hold the same value on purpose, so that their file names collide.
  for (int i = 0; i < 2; ++i) {
    result.appendBlank();
    result.replace("NAME", text("X"));
  }
  request->set("RequestName", text("NAME"));
  output::cpdfform form;
  // The return value counts the filled forms, one for each row of the result.
  EXPECT_EQ(form.fill("form.pdf", "", request), 2);
  // A directory is listed in no fixed order, so the names are gathered in a set before they are
  // compared.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir.file("OUT"))) files.insert(e.path().filename().string());
  // The request's name and the row's value give NAME-X.PDF. The second row would get the same
  // name, so -2 is added before the extension.
  EXPECT_EQ(files, (std::set<std::string>{"NAME-X.PDF", "NAME-X-2.PDF"})) << "the second row does not overwrite";
}

// Adds the colour panel to the form-fill fixture. layout() hooks up no windowChanged, so changes
// made in these panels do not reach the counter.
class MergeColorPanelTest : public FormNamePanelTest {
 protected:
  std::unique_ptr<cntoptpdflayout> layout() {
    auto made = ui::newobjAs<cntoptpdflayout>("cntOptPDFLayout", "vxworkbench");
    EXPECT_NE(made, nullptr) << "made by its own name";
    if (made) made->Requery(request);
    return made;
  }
  // Reads the colour from the palette of the sample label, so the checks look at what the user
  // sees and not at the stored number.
  static QColor back(const cntoptpdflayout& l) { return l.lblSampleText->palette().color(QPalette::Window); }
  static QColor fore(const cntoptpdflayout& l) { return l.lblSampleText->palette().color(QPalette::WindowText); }
};

TEST_F(MergeColorPanelTest, StoredColoursShowByNameOrAsCustom) {
  // A colour is stored as decimal text of red + 256 * green + 65536 * blue. So 65535 is 255 + 256
  // * 255, yellow, and 16711680 is 65536 * 255, blue. A number without a name in the list shows as
  // "Custom..." and still colours the sample.
  struct Case {
    const char* stored;
    const char* shown;
    QColor sample;
  } cases[] = {
      {"", "Default", Qt::white},
      {"16777215", "White", QColor(255, 255, 255)},
      {"65535", "Yellow", QColor(255, 255, 0)},
      {"16711680", "Blue", QColor(0, 0, 255)},
      {"1234567", "Custom...", ui::qtColor(1234567)},
      {"pink", "Default", Qt::white},  // not a number: the form's own colour, and kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    request->setcustomcontent("MergeBackColor", c.stored);
    request->setcustomcontent("MergeTextColor", c.stored);
    auto l = layout();
    EXPECT_EQ(l->cboHighlight->currentText().toStdString(), c.shown);
    EXPECT_EQ(l->cboTextColor->currentText().toStdString(), c.shown);
    EXPECT_EQ(back(*l), c.sample);
    // The two defaults differ, white behind and black for the text, so the text colour needs a
    // check of its own here.
    if (std::string(c.shown) != "Default") {
      EXPECT_EQ(fore(*l), c.sample);
    } else {
      EXPECT_EQ(fore(*l), QColor(Qt::black));
    }
    // Loading must not write back what the list shows: "pink" appears as "Default" but stays
    // stored.
    EXPECT_EQ(request->getcustomcontent("MergeBackColor"), c.stored);
  }
  EXPECT_EQ(layout()->property("MaxWidth").toInt(), 246);
}

TEST_F(MergeColorPanelTest, PickingAColourStoresItsNumber) {
  auto l = layout();
  pick(l->cboHighlight, "Yellow");
  EXPECT_EQ(request->getcustomcontent("MergeBackColor"), "65535");
  EXPECT_EQ(back(*l), QColor(255, 255, 0));
  EXPECT_EQ(layout()->cboHighlight->currentText().toStdString(), "Yellow") << "reopened";

  // "Custom...": the dialog's colour, then a cancelled dialog that changes nothing.
  std::optional<int> answer = 0 + 256 * 128 + 65536 * 255;
  // Starts at a value that differs from black's 0, so that the check below also proves the chooser
  // was called.
  int asked = -1;
  // The answer is captured by reference, so emptying it later makes this same chooser act like a
  // cancelled dialog.
  ui::setColorChooser([&](QWidget*, int current) {
    asked = current;
    return answer;
  });
  pick(l->cboTextColor, "Custom...");
  EXPECT_EQ(asked, 0) << "the dialog starts from the sample's colour";
  EXPECT_EQ(request->getcustomcontent("MergeTextColor"), std::to_string(*answer));
  // The answer splits into red 0, green 128 and blue 255: 256 * 128 + 65536 * 255 is 16744448.
  EXPECT_EQ(fore(*l), QColor(0, 128, 255));
  answer.reset();
  pick(l->cboHighlight, "Custom...");
  EXPECT_EQ(request->getcustomcontent("MergeBackColor"), "65535");
  EXPECT_EQ(l->cboHighlight->currentText().toStdString(), "Yellow") << "the list goes back";
  EXPECT_EQ(back(*l), QColor(255, 255, 0));

  // "Default" stores an empty text and not the number of white, although the sample looks the same
  // as with "White".
  pick(l->cboHighlight, "Default");
  EXPECT_EQ(request->getcustomcontent("MergeBackColor"), "");
  EXPECT_EQ(back(*l), QColor(Qt::white));
}

TEST_F(MergeColorPanelTest, KeysReachEveryList) {
  auto p = panel();
  for (size_t i = 0; i < p->cboPart.size(); ++i) {
    EXPECT_EQ(p->lblPart[i]->buddy(), p->cboPart[i]) << i;
    if (i > 0) {
      EXPECT_EQ(nextTabStop(p->cboPart[i - 1]), p->cboPart[i]) << i;
    }
  }
  // Five captions must leave five different letters in the set. They are lowered first, because
  // access keys take no notice of case.
  std::set<QChar> keys;
  for (auto* caption : p->lblPart) {
    const QString t = caption->text();
    // Stops here if there is no marker, because the next line relies on its position.
    ASSERT_TRUE(t.contains('&'));
    keys.insert(t.at(t.indexOf('&') + 1).toLower());
    // remove() alters the string itself, so it works on a copy. The second comparison below then
    // sees the text without its marker as well.
    QString plain = t;
    EXPECT_TRUE(plain.remove('&') == "Required" || plain == "Optional") << plain.toStdString();
  }
  EXPECT_EQ(keys.size(), 5u) << "an access key of its own for each part";
  auto l = layout();
  EXPECT_EQ(l->lblHighlight->buddy(), l->cboHighlight);
  EXPECT_EQ(l->lblTextColor->buddy(), l->cboTextColor);
}

TEST_F(MergeColorPanelTest, UnderAnotherUsersOutputLockNoPanelCanBeChanged) {
  request->set("LockOutput", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  for (const char* type : {"Form Fill", "Labels"}) {
    SCOPED_TRACE(type);
    request->set("RequestType", text(type));
    request->set("OutputType", text(std::string(type) == "Labels" ? "Labels" : "Form"));
    cntoutputoptions tab;
    tab.resize(760, 260);
    tab.Requery(request);
    ASSERT_NE(tab.grdOpts(), nullptr);
    if (std::string(type) == "Labels") {
      EXPECT_NE(dynamic_cast<cntoptlabels*>(tab.grdOpts()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<cntoptformfill*>(tab.grdOpts()), nullptr);
      EXPECT_NE(dynamic_cast<cntoptpdflayout*>(tab.OptLayout()), nullptr);
    }
    // Counts the lists so that the loop cannot pass by finding none. The label panel alone has
    // three.
    int lists = 0;
    for (QComboBox* box : tab.findChildren<QComboBox*>()) {
      ++lists;
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    EXPECT_GE(lists, 3);
  }
  // The logic refuses too: a colour picked anyway stores nothing.
  auto l = layout();
  l->logic().choose(PdfLayoutLogic::Which::Background, 2, {});
  EXPECT_EQ(request->getcustomcontent("MergeBackColor"), "");
}

TEST_F(MergeColorPanelTest, TheOutputTabOfAFormFillRequestHoldsBothPanels) {
  // Two parts and a colour are stored beforehand, so both panels open with choices to show.
  request->setcustomcontent("FileNamePart1", "RequestName");
  request->setcustomcontent("FileNamePart2", "Name");
  request->setcustomcontent("MergeBackColor", "65535");
  for (const char* type : {"Form Fill", "Labels"}) {
    SCOPED_TRACE(type);
    const bool labels = std::string(type) == "Labels";
    request->set("RequestType", text(type));
    request->set("OutputType", text(labels ? "Labels" : "Form"));
    cntoutputoptions tab;
    tab.resize(760, 260);
    tab.Requery(request);
    QWidget* options = tab.grdOpts();
    ASSERT_NE(options, nullptr);
    // Every control of the option panel lies inside the panel, which lies inside its frame.
    EXPECT_TRUE(tab.shpOptions->geometry().contains(options->geometry()));
    // Only direct children are checked, because geometry() is relative to the parent. The position
    // of a deeper widget could not be compared with the rectangle of the panel.
    for (QWidget* w : options->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_TRUE(options->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    ui::testing::shoot(tab, labels ? "output-labels" : "output-form-fill");
  }
}

}  // namespace
}  // namespace workbench
