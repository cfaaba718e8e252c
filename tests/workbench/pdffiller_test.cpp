// The form-fill panel's rules over form-fill requests on the shipped dictionary: picking PDF, HTML and
// DOC forms into the forms folder, the field map that the fillers read, filling and clearing fields, the
// page width question, two panels and two picks of one form, the lists, the rights and the locks.
#include "workbench/pdffiller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formfiles.h"
#include "labelrequests.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using model::testing::text;
using Texts = std::vector<std::string>;
using Rows = std::vector<output::FieldMapRow>;
using testing::makePdf;

// The window with the form set's second-line switch.
class FormWindow : public labeltest::FormSet {
 public:
  // The switch is a plain member, so a test can reset it between cases and read afterwards whether
  // a fill turned it on.
  bool AutoSecondLine() const override { return secondLine; }
  void setAutoSecondLine(bool on) override { secondLine = on; }
  bool secondLine = false;
};

// A test normally opens a request, picks a form with useForm, selects an item and a field with
// choose(), then calls Fill, Clear or Update on the logic. Results are read at three places: the
// request's columns, the map in memory through logic.map(), and the saved map through onDisk().
class FormFillTest : public labeltest::LabelFixture {
 protected:
  FormFillTest() {
    // Forms are picked from one folder and copied into another, so a file under PDFS proves that
    // the logic copied it.
    fs::create_directories(dir.file("PDFS"));
    fs::create_directories(dir.file("picked"));
    set("vx_pdfdir", text(dir.file("PDFS").c_str()));
    // A very wide item, and one a user defined.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    // appendBlank makes the new record the current one, and the replace calls then write into it.
    // The name doubles as heading and expression, since the tests look items up by name only.
    auto add = [&](const char* name, const char* field, double width, const char* access) {
      items.appendBlank();
      for (const char* f : {"rdi_name", "rdi_hdr1", "rdi_rptexp"}) items.replace(f, text(name));
      items.replace("rdi_fldnam", text(field));
      items.replace("rdi_fldtyp", text("C"));
      items.replace("rdi_rptwid", rt::Value::number(width));
      items.replace("rdi_alias1", text("BUYERS"));
      items.replace("rdi_group", text("Buyers"));
      items.replace("rdi_filter", text("Y"));
      items.replace("rdi_sysusr", text(access));
    };
    // At 150 this item is too wide for a portrait report, which is what brings up the page width
    // question.
    add("Wide Notes", "wide", 150, "S");
    add("My Item", "my_item", 10, "U");
    // The records above were written to the table only; loading comes after them so that the
    // application's items include both.
    app->loaditems();
    logic.setHost(&window);
    // Stands in for the page width question: it counts the calls and returns the prepared answer.
    // It belongs to this logic object, so a test that assigns a new FormFillLogic and expects the
    // question has to set it again.
    logic.ask = [this](const rt::ObjectRef&) {
      ++asked;
      return answer;
    };
    // The lambda reaches logic through the fixture, so it still calls the current object after a
    // test has assigned a new one.
    window.panels = {[this] { logic.Requery(); }};
  }

  std::shared_ptr<model::orequest> formRequest() {
    auto r = request("Form Fill", {});
    // Set before any pick, which is why a refused file later still leaves Form-PDF as the output
    // type.
    r->set("OutputType", text("Form-PDF"));
    return r;
  }
  void open(const std::shared_ptr<model::orequest>& r) {
    // Kept for the checks that read the request's columns; later calls of Requery() without an
    // argument go on with the request given here.
    req = r;
    logic.Requery(r);
  }
  std::string picked(const std::string& name) const { return dir.file("picked/" + name); }
  // The standard form: Address2 stands before Address.
  std::string standardForm() {
    const std::string path = picked("form.pdf");
    // The order is deliberate: a search for Address that compared only the beginning of names
    // would stop at Address2 first.
    makePdf(path, {"Name", "Address2", "Address"});
    return path;
  }
  // Turns names into list positions and selects both sides for the next Fill. Positions hold only
  // until the lists are refilled, so call it again before each fill. A failed ASSERT leaves just
  // this helper, and the test itself runs on.
  void choose(const std::string& item, const std::string& field) {
    int a = -1, f = -1;
    for (size_t i = 0; i < logic.available.size(); ++i)
      if (logic.available[i].name == item) a = static_cast<int>(i);
    for (size_t i = 0; i < logic.fields.size(); ++i)
      if (logic.fields[i].field == field) f = static_cast<int>(i);
    ASSERT_GE(a, 0) << item;
    ASSERT_GE(f, 0) << field;
    logic.selectAvailable({a});
    logic.selectFields({f});
  }
  void chooseField(const std::string& field) {
    // The return inside the loop ends the helper at the first match, so the failure below is
    // reached only when the field is not listed.
    for (size_t i = 0; i < logic.fields.size(); ++i)
      if (logic.fields[i].field == field) return logic.selectFields({static_cast<int>(i)});
    ADD_FAILURE() << "no field " << field;
  }
  Texts columns() const {
    Texts out;
    for (size_t n = 1; n <= req->columns()->Count(); ++n) out.push_back(trimmed(req->columns()->column(n)->text("DataItemName")));
    return out;
  }
  // Gives one text per field: an unfilled field reads "Name=", a filled one "Address=Buyer City".
  Texts fieldRows() const {
    Texts out;
    for (const FormFieldRow& f : logic.fields) out.push_back(f.field + "=" + f.item);
    return out;
  }
  // Reads the file anew on each call, so it shows what was really saved and not what a panel holds
  // in memory.
  static Rows onDisk(const char* form) { return output::FieldMap::read(output::kFieldMapFile).rowsOf(form); }
  bool available(const std::string& name) const {
    return std::any_of(logic.available.begin(), logic.available.end(), [&](const FormItemRow& r) { return r.name == name; });
  }

  FormWindow window;
  FormFillLogic logic;
  std::shared_ptr<model::orequest> req;
  // Cancel is the default, so a test that meets the question unprepared does not get a column by
  // accident.
  rt::Value answer = text("Cancel");
  int asked = 0;
};

TEST_F(FormFillTest, APdfFormIsCopiedMappedFilledAndCleared) {
  // A second form's row is in the map from the start, to show later that saving one form leaves
  // the others alone.
  output::FieldMap::saveForm(output::kFieldMapFile, "other.pdf", {{"other.pdf", 1, "Name", "buyer_name"}}, true);
  open(formRequest());
  EXPECT_TRUE(logic.fields.empty());
  EXPECT_FALSE(logic.addEnabled);
  ASSERT_TRUE(logic.useForm(standardForm()));

  EXPECT_TRUE(fs::exists(dir.file("PDFS/form.pdf"))) << "copied into the forms folder";
  EXPECT_EQ(req->text("OutputType"), "Form-PDF");
  EXPECT_EQ(req->getcustomcontent("FileName"), "form.pdf");
  EXPECT_EQ(req->text("RunAfterOutput"), "DO vxmergepdf WITH 'form.pdf'");
  EXPECT_EQ(onDisk("form.pdf"), (Rows{{"form.pdf", 1, "Name", ""}, {"form.pdf", 2, "Address2", ""}, {"form.pdf", 3, "Address", ""}}));
  EXPECT_EQ(fieldRows(), (Texts{"Name=", "Address2=", "Address="}));
  EXPECT_TRUE(logic.addEnabled);

  choose("Buyer City", "Address");
  EXPECT_TRUE(logic.Fill());
  // rowsOf counts from 0, so 1 is Address2 and 2 is Address. The map holds the item's field name,
  // buyer_city, while the list on the panel shows its name, Buyer City.
  EXPECT_EQ(logic.map().rowsOf("form.pdf")[1].coutputfield, "") << "Address2 is not Address";
  EXPECT_EQ(logic.map().rowsOf("form.pdf")[2].coutputfield, "buyer_city");
  // One item in two fields is one column.
  choose("Buyer City", "Address2");
  EXPECT_TRUE(logic.Fill());
  EXPECT_EQ(columns(), (Texts{"Buyer City"}));
  EXPECT_EQ(fieldRows(), (Texts{"Name=", "Address2=Buyer City", "Address=Buyer City"}));
  // The count is of filled fields, not columns: two fields share the single Buyer City column
  // here.
  EXPECT_EQ(logic.filledCount, 2);
  EXPECT_TRUE(available("Buyer City")) << "a filled item stays available for further fields";

  // Up to here the fills were read from memory; the file is checked only after Update, which saves
  // the map.
  logic.Update();
  EXPECT_EQ(onDisk("form.pdf")[2].coutputfield, "buyer_city");
  EXPECT_EQ(onDisk("other.pdf"), (Rows{{"other.pdf", 1, "Name", "buyer_name"}})) << "another form's rows are kept";
  std::ifstream in(output::kFieldMapFile);
  // Reads the whole file, so a line break at the very end would be found as well.
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(saved.find('\n'), std::string::npos) << "saved on one line";

  // Clearing either field takes the column and empties both rows.
  chooseField("Address");
  EXPECT_TRUE(logic.removeEnabled);
  // Only Address is selected, but the column it loses also fed Address2. Leaving that row filled
  // would map a field to a column the request no longer has.
  EXPECT_TRUE(logic.Clear());
  EXPECT_TRUE(columns().empty());
  EXPECT_EQ(fieldRows(), (Texts{"Name=", "Address2=", "Address="}));
  for (const auto& row : logic.map().rowsOf("form.pdf")) EXPECT_EQ(row.coutputfield, "") << row.cpdffield;
  EXPECT_EQ(logic.fieldsSelected, (std::vector<int>{2})) << "the former row stays selected";
}

// The list and the map can drift apart. Fill must then refuse before it adds a column, or the
// request would put out a column that no field takes.
TEST_F(FormFillTest, AFieldWithoutAMapRowGetsNoColumn) {
  open(formRequest());
  ASSERT_TRUE(logic.useForm(standardForm()));
  // The map lost the row of Address since the list was filled.
  auto& rows = logic.map().rows();
  // map() gives a reference, so this removes the row from the logic's own map. The field list is
  // not refilled, and choose() below still finds Address in it.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const output::FieldMapRow& r) { return r.cpdffield == "Address"; }),
             rows.end());
  choose("Buyer City", "Address");
  // Earlier messages are dropped so that the comparison sees just the one from Fill.
  host->clearShown();
  EXPECT_FALSE(logic.Fill());
  EXPECT_EQ(messages(), (Texts{"Cannot find Address"}));
  EXPECT_TRUE(columns().empty());
  for (const auto& row : logic.map().rowsOf("form.pdf")) EXPECT_EQ(row.coutputfield, "") << row.cpdffield;
}

// Each file is picked on a fresh request. A refused file must leave the output type, the command
// and the forms folder as they were, while an accepted one may still bring a message, as
// letter.doc does.
TEST_F(FormFillTest, WhatEachKindOfFormFileGives) {
  // One id stands in double quotes and one in single quotes, on separate lines; both must be found
  // as fields.
  std::ofstream(picked("page.htm")) << "<form><input id=\"a\" type=text>\n<input id='b' size=3></form>";
  std::ofstream(picked("blank.htm")) << "<p>nothing to fill</p>";
  std::ofstream(picked("letter.doc")) << "a Word document";
  std::ofstream(picked("broken.pdf")) << "%PDF-1.4 not really";
  makePdf(picked("plain.pdf"), {});
  // The name holds a single quote, a double quote and a closing bracket, so no string delimiter is
  // left to write it in the after-output command.
  std::ofstream(picked("a'b\"c]d.pdf")) << "x";
  struct Case {
    const char* file;
    bool used;
    const char* outputType;
    const char* command;  // the after-output command afterwards
    Texts fields;
    const char* message;  // part of what is shown; "" for nothing
  } cases[] = {
      {"page.htm", true, "Form-HTM", "DO vxmergehtml WITH 'page.htm'", {"a=", "b="}, ""},
      {"letter.doc", true, "Form-DOC", "before", {}, "No fields in PDF file"},
      {"blank.htm", false, "Form-PDF", "before", {}, ""},
      {"plain.pdf", false, "Form-PDF", "before", {}, "field"},
      {"broken.pdf", false, "Form-PDF", "before", {}, "PDF"},
      {"a'b\"c]d.pdf", false, "Form-PDF", "before", {}, "cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new logic starts without fields, so those of the previous case cannot pass for the result
    // of a refused pick.
    logic = FormFillLogic(&window);
    auto r = formRequest();
    // A recognizable command shows whether the pick replaced it. It stays for letter.doc, because
    // afterOutputCommand gives none for that kind.
    r->set("RunAfterOutput", text("before"));
    open(r);
    host->clearShown();
    EXPECT_EQ(logic.useForm(picked(c.file)), c.used);
    EXPECT_EQ(r->text("OutputType"), c.outputType);
    EXPECT_EQ(r->text("RunAfterOutput"), c.command);
    EXPECT_EQ(fieldRows(), c.fields);
    EXPECT_EQ(fs::exists(dir.file(std::string("PDFS/") + c.file)), c.used) << "copied only when used";
    const Texts shown = messages();
    // Tests the first character: an empty text starts with the terminating zero and so means that
    // no message is expected.
    if (*c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    } else {
      // The streamed shown[0] is evaluated only when the check fails, that is, when there is a
      // first message to print.
      EXPECT_TRUE(shown.empty()) << shown[0];
    }
  }
}

// A fresh installation without a forms folder: the pick makes it and copies the form in; where it
// cannot be made, the message names the folder and why.
TEST_F(FormFillTest, TheFormsFolderIsMadeWhenMissing) {
  const std::string form = standardForm();
  struct Case {
    const char* folder;
    bool plainFile;  // a file stands where the folder would be
    bool used;
  } cases[] = {{"fresh/PDFS", false, true}, {"taken", true, false}};
  // In the first case the parent folder is missing too, so both levels have to be made. In the
  // second a plain file already has the name, and no folder can be created there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    if (c.plainFile) std::ofstream(dir.file(c.folder)) << "not a folder";
    set("vx_pdfdir", text(dir.file(c.folder).c_str()));
    logic = FormFillLogic(&window);
    open(formRequest());
    host->clearShown();
    EXPECT_EQ(logic.useForm(form), c.used);
    EXPECT_EQ(fs::exists(dir.file(std::string(c.folder) + "/form.pdf")), c.used);
    const Texts shown = messages();
    if (c.used) {
      EXPECT_EQ(logic.fileName, "form.pdf");
      EXPECT_TRUE(shown.empty()) << shown[0];
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find("forms folder " + dir.file(c.folder) + ":"), std::string::npos) << shown[0];
      // The text must run more than three characters past the folder name, so a colon and a space
      // alone do not pass. With a 10-character folder at position 20, the message needs at least
      // 34 characters.
      EXPECT_GT(shown[0].size(), shown[0].find(dir.file(c.folder)) + dir.file(c.folder).size() + 3) << "and why";
    }
  }
}

// The name is written as a script string whose delimiter does not occur in it: single quotes
// first, then double quotes, then brackets. A name that contains all three kinds gets no command,
// and neither does a .doc file.
TEST_F(FormFillTest, TheAfterOutputCommandReachesTheFillerWithTheNameAsGiven) {
  const Texts names = {"plain.pdf", "o'brien.pdf", "say \"hi\" o'k.htm", "x'y\"z.pdf"};
  const Texts commands = {"DO vxmergepdf WITH 'plain.pdf'", "DO vxmergepdf WITH \"o'brien.pdf\"",
                          "DO vxmergehtml WITH [say \"hi\" o'k.htm]", "DO vxmergepdf WITH [x'y\"z.pdf]"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(FormFillLogic::afterOutputCommand(names[i]), commands[i]);
  EXPECT_EQ(FormFillLogic::afterOutputCommand("letter.doc"), std::nullopt);
  EXPECT_EQ(FormFillLogic::afterOutputCommand("a'b\"c]d.pdf"), std::nullopt);

  // A filler that records what it was given.
  const rt::FunctionInfo real = *rt::functions().find("vxmergepdf");
  std::vector<std::string> filled;
  rt::functions().add({"vxmergepdf", 1, 1, [&](std::vector<rt::CallArg>& a) {
                         filled.push_back(a[0].value.asString());
                         return rt::Value::logical(true);
                       }});
  makePdf(picked("o'brien.pdf"), {"Name"});
  open(formRequest());
  ASSERT_TRUE(logic.useForm(picked("o'brien.pdf")));
  // Running the stored command sends the name through the script parser, which proves that the
  // quoting reads back to the original name without its delimiters.
  rt::runRestricted(req->text("RunAfterOutput"));
  // The recorder writes into a local vector, so it has to be replaced before the test ends.
  rt::functions().add(real);
  EXPECT_EQ(filled, (Texts{"o'brien.pdf"}));
}

// Only an answer of LINE2 lets the wide column into a report, on the second line. Cancel and an
// unexpected number both refuse it, and a form output takes it without asking.
TEST_F(FormFillTest, ThePageWidthQuestionForReports) {
  struct Case {
    const char* outputType;
    rt::Value said;
    int asked;
    bool added, line2;
  } cases[] = {
      {"Report-Columns", text("Cancel"), 1, false, false},
      {"Report-Columns", text("LINE2"), 1, true, true},
      {"Report-Columns", rt::Value::number(3), 1, false, false},
      {"Form-PDF", text("Cancel"), 0, true, false},
  };
  const std::string form = standardForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outputType) + " " + rt::Value(c.said).asString());
    logic = FormFillLogic(&window);
    // The logic was just replaced, and the fixture's question handler went with the old one.
    logic.ask = [this](const rt::ObjectRef&) {
      ++asked;
      return answer;
    };
    // The window outlives the logic of each case, so its switch would otherwise still be on after
    // the LINE2 case.
    window.secondLine = false;
    open(formRequest());
    ASSERT_TRUE(logic.useForm(form));
    choose("Buyer Name", "Name");
    // This first fill runs while the request is still a form, so it raises no question; the output
    // type changes only afterwards.
    ASSERT_TRUE(logic.Fill());
    req->set("OutputType", text(c.outputType));
    // Portrait without fitting to the page keeps the page width a real limit, so the 150-wide item
    // has something to exceed.
    req->set("Orientation", rt::Value::number(1));
    req->set("FitToPage", rt::Value::logical(false));
    answer = c.said;
    // Reset after the first fill, so the count covers the wide item alone.
    asked = 0;
    choose("Wide Notes", "Name");
    EXPECT_EQ(logic.Fill(), c.added);
    EXPECT_EQ(asked, c.asked);
    // Filling an occupied field with another item adds a column and keeps the earlier one: Name
    // now takes Wide Notes, yet Buyer Name stays in the request.
    EXPECT_EQ(columns(), (c.added ? Texts{"Buyer Name", "Wide Notes"} : Texts{"Buyer Name"}));
    EXPECT_EQ(logic.map().rowsOf("form.pdf")[0].coutputfield, c.added ? "wide" : "buyer_name")
        << "a cancelled fill gives the row back its earlier value";
    EXPECT_EQ(window.secondLine, c.line2);
    if (c.added) {
      EXPECT_EQ(req->columns()->column(2)->flag("Line2"), c.line2);
    }
  }
}

// Each panel holds its own map in memory and they meet only in the saved file. A pick must
// therefore merge with what is on disk instead of starting from nothing.
TEST_F(FormFillTest, TwoPanelsAndTwoPicksOfOneForm) {
  const std::string form = standardForm();
  open(formRequest());
  ASSERT_TRUE(logic.useForm(form));
  choose("Buyer City", "Address");
  ASSERT_TRUE(logic.Fill());
  // Without this save the second panel would find no buyer_city on disk to carry over.
  logic.Update();

  // Another request's panel picks the same form again, now without Address2 and with Phone.
  makePdf(form, {"Name", "Address", "Phone"});
  FormFillLogic other(&window);
  auto second = formRequest();
  other.Requery(second);
  // The answer is queued ahead because the question comes up inside useForm: the changed file now
  // differs from the copy in the forms folder.
  host->queue(rt::Answer::caption("Yes"));
  ASSERT_TRUE(other.useForm(form));
  // Rows are matched by field name and numbered again. Address moves from 3 to 2 with its
  // buyer_city, Address2 disappears, and Phone arrives empty.
  EXPECT_EQ(onDisk("form.pdf"), (Rows{{"form.pdf", 1, "Name", ""}, {"form.pdf", 2, "Address", "buyer_city"}, {"form.pdf", 3, "Phone", ""}}))
      << "the field still in the form keeps what fills it";

  // A changed form.pdf picked again and not put in place of the copy: the copy's fields count.
  makePdf(form, {"Only"});
  host->queue(rt::Answer::caption("No"));
  // Declining the replacement still counts as a successful pick, but the list shows the copy's
  // three fields and not the single field of the new file.
  ASSERT_TRUE(other.useForm(form));
  EXPECT_EQ(other.fields.size(), 3u);
  EXPECT_EQ(other.fields[2].field, "Phone");
  Texts questions;
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::Message) questions.push_back(s.text);
  // The very first pick raised no question, since no copy stood in the folder yet; the two are the
  // one answered Yes and the one answered No.
  EXPECT_EQ(questions.size(), 2u) << "asked each time the file differed";
}

TEST_F(FormFillTest, MissingAndDamagedMaps) {
  open(formRequest());
  EXPECT_TRUE(logic.map().rows().empty());
  // Opening a request without a map only reads; the file first appears with a pick.
  EXPECT_FALSE(fs::exists(output::kFieldMapFile));
  ASSERT_TRUE(logic.useForm(standardForm()));
  EXPECT_EQ(onDisk("form.pdf").size(), 3u) << "made by the first pick";

  const std::string broken = "<?xml version=\"1.0\"?><map><pdffields>";
  // The XML stops with both elements still open, so it cannot be read as a map.
  std::ofstream(output::kFieldMapFile) << broken;
  logic = FormFillLogic(&window);
  // Cleared after the new logic is built, so the single message expected below has to come from
  // opening the request.
  host->clearShown();
  open(req);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(fs::absolute(output::kFieldMapFile).string()), std::string::npos) << messages()[0];
  logic.Update();
  std::ifstream in(output::kFieldMapFile);
  // The whole content is compared: a save from the empty map in memory would destroy whatever
  // could still be rescued from the damaged file.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), broken) << "not overwritten by a save";
  // The file equals the copy already in the forms folder, so no answer needs to be queued here.
  ASSERT_TRUE(logic.useForm(picked("form.pdf")));
  EXPECT_EQ(onDisk("form.pdf").size(), 3u) << "a new pick writes the map again";
}

TEST_F(FormFillTest, TheAvailableListAndTheGroups) {
  open(formRequest());
  ASSERT_TRUE(logic.useForm(standardForm()));
  EXPECT_EQ(logic.groups.front(), kAllDataItemsEntry);
  EXPECT_FALSE(available("Seller Phone")) << "a filter-only item";
  EXPECT_FALSE(available("Body Style")) << "an aggregate outside a summary";
  const auto asking = std::find_if(logic.available.begin(), logic.available.end(), [](const FormItemRow& r) { return r.name == "Asking Price"; });
  ASSERT_NE(asking, logic.available.end());
  // rfind with position 0 can match only at the start, so this checks the beginning of the caption
  // and leaves the rest open.
  EXPECT_EQ(asking->caption.rfind("Asking Price (Width: 12)", 0), 0u) << asking->caption;
  // The width is text, padded on the left to three characters.
  EXPECT_EQ(asking->width, " 12");
  EXPECT_EQ(logic.columnWidths, (std::vector<int>{0, 0, 200, 0}));

  choose("Buyer City", "Address");
  logic.Fill();
  // Repeated refreshes must rebuild the list; if they appended to it, Buyer City would be counted
  // more than once.
  for (int i = 0; i < 3; ++i) logic.Requery();
  EXPECT_EQ(std::count_if(logic.available.begin(), logic.available.end(), [](const FormItemRow& r) { return r.name == "Buyer City"; }), 1);
  const auto cars = std::find(logic.groups.begin(), logic.groups.end(), "Cars");
  ASSERT_NE(cars, logic.groups.end());
  logic.chooseGroup(static_cast<int>(cars - logic.groups.begin()));
  EXPECT_TRUE(available("Asking Price"));
  EXPECT_FALSE(available("Buyer City"));
  // The group narrows only the available items: Buyer City has left that list, yet the field
  // filled with it still shows it.
  EXPECT_EQ(fieldRows()[2], "Address=Buyer City") << "a group change keeps the filled fields";

  auto summary = request("Summary", {});
  // The form's name is set directly on the request, so this panel opens with a form chosen and
  // without a pick.
  summary->setcustomcontent("FileName", "form.pdf");
  set("pg_hideallgroups", rt::Value::logical(true));
  set("pg_showwidth", rt::Value::logical(true));
  logic = FormFillLogic(&window);
  open(summary);
  EXPECT_EQ(std::count(logic.groups.begin(), logic.groups.end(), kAllDataItemsEntry), 0);
  // With the entry for all items gone, position 0 is a real group, and each available item must
  // belong to it.
  ASSERT_EQ(logic.group, 0);
  for (const FormItemRow& r : logic.available)
    EXPECT_EQ(trimmed(model::textProperty(model::findItemIn(app, r.name), "DataGroup")), logic.groups[0]) << r.name;
  // Showing widths opens the fourth list column at 60 and takes 30 from the third, 200 becoming
  // 170.
  EXPECT_EQ(logic.columnWidths, (std::vector<int>{0, 0, 170, 60}));
}

TEST_F(FormFillTest, RightsLocksAndTheDictionary) {
  auto r = formRequest();
  open(r);
  ASSERT_TRUE(logic.useForm(standardForm()));
  auto captions = [](const std::vector<FormMenuEntry>& menu) {
    Texts out;
    for (const FormMenuEntry& e : menu) out.push_back(e.caption);
    return out;
  };
  // The menu is asked for by position in the list, so the user-defined item is looked up first.
  const int mine = static_cast<int>(std::find_if(logic.available.begin(), logic.available.end(),
                                                 [](const FormItemRow& i) { return i.name == "My Item"; }) -
                                    logic.available.begin());
  EXPECT_EQ(captions(logic.availableMenu(mine)), (Texts{"&Add to selected", "", "&Edit Data Item...", "&Delete Data Item"}));
  EXPECT_EQ(captions(logic.fieldMenu(0)), (Texts{"&Remove", "", "Change &Appearance...", "&Edit Data Item..."}));
  preference->addProperty("AccessDataItems", rt::Value::logical(false));
  EXPECT_FALSE(logic.dataItemAccess());
  // Without the right to data items, the entries that edit or delete them go. Adding, removing and
  // changing the appearance remain, as they concern the request only.
  EXPECT_EQ(captions(logic.availableMenu(mine)), (Texts{"&Add to selected", ""}));
  EXPECT_EQ(captions(logic.fieldMenu(0)), (Texts{"&Remove", "", "Change &Appearance..."}));
  // Given back before the lock checks, so that a refusal further down comes from a lock and not
  // from this preference.
  preference->addProperty("AccessDataItems", rt::Value::logical(true));

  // A user item in no request goes after the question.
  EXPECT_TRUE(logic.IsUserDataItem("My Item"));
  EXPECT_FALSE(logic.IsUserDataItem("Buyer City"));
  // Queued before Delete, which asks for confirmation while it runs.
  host->queue(rt::Answer::button(1));
  logic.Delete("My Item");
  EXPECT_EQ(model::findItemIn(app, "My Item"), nullptr);
  EXPECT_FALSE(available("My Item"));

  // The owner ANN locked the data items, then the output.
  r->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  choose("Buyer Name", "Name");
  // The lock binds everyone but the owner: BOB is refused here, while the same choice by ANN goes
  // through below and leaves a column for BOB to try to clear.
  EXPECT_FALSE(logic.Fill());
  EXPECT_TRUE(columns().empty());
  set("pf_user", text("ANN"));
  choose("Buyer Name", "Name");
  EXPECT_TRUE(logic.Fill());
  set("pf_user", text("BOB"));
  chooseField("Name");
  // The user changed before the field was selected, so the selection is judged by BOB's rights.
  // Clear refuses by itself as well, not only through the disabled button.
  EXPECT_FALSE(logic.removeEnabled);
  EXPECT_FALSE(logic.Clear());
  EXPECT_EQ(columns(), (Texts{"Buyer Name"}));
  EXPECT_NE(logic.lockCaption().find("data items"), std::string::npos);
  r->set("LockOutput", rt::Value::logical(true));
  makePdf(picked("other.pdf"), {"X"});
  // Locking the output is a separate rule that stops a change of form; the request keeps form.pdf.
  EXPECT_FALSE(logic.useForm(picked("other.pdf")));
  EXPECT_EQ(r->getcustomcontent("FileName"), "form.pdf");
  EXPECT_NE(logic.lockCaption().find("output"), std::string::npos);

  FormFillLogic none;
  // A logic made without a window and never given a request has nothing to refresh from and
  // reports this as an error instead of showing empty lists.
  EXPECT_THROW(none.Requery(), rt::Error);
}

}  // namespace
}  // namespace workbench
