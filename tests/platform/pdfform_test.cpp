#include "platform/pdfform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../runtime/table/tempdir.h"
#include "platformtesting.h"

namespace plat {
namespace {

using testing::python;
using testing::readAll;
using testing::unhex;

// What pypdf reads of a form: per field its value, its background colour, its default appearance and the
// indexes a list shows selected.
struct ReadBack {
  std::string value, background, appearance, selected;
};
std::map<std::string, ReadBack> readBack(const std::string& file) {
  std::map<std::string, ReadBack> out;
  std::istringstream lines(python("readform.py", "'" + file + "'"));
  std::string name, value, bg, da, chosen;
  while (lines >> name >> value >> bg >> da >> chosen)
    out[unhex(name.substr(1))] = {unhex(value.substr(1)), unhex(bg.substr(1)), unhex(da.substr(1)),
                                  unhex(chosen.substr(1))};
  return out;
}

std::string errorOf(const std::function<void()>& f) { return testing::errorOf<PdfFormError>(f); }

class PdfFormTest : public ::testing::Test {
 protected:
  PdfFormTest() { python("makeform.py", "'" + form() + "'"); }
  std::string form() const { return dir.file("form.pdf"); }
  rt::testing::TempDir dir;
};

TEST_F(PdfFormTest, ListsFieldsInTheFormsOrderWithTheirKinds) {
  PdfForm f(form());
  struct Expected {
    std::string name;
    PdfFieldKind kind;
    std::string value;
    std::vector<std::string> choices;
  } expected[] = {
      {"customer", PdfFieldKind::Text, "", {}},
      {"amount", PdfFieldKind::Text, "0.00", {}},
      {"paid", PdfFieldKind::CheckBox, "Off", {"Yes"}},
      {"region", PdfFieldKind::Choice, "North", {"North", "South", "East", "West"}},
      {"colour", PdfFieldKind::Choice, "Red", {"Red", "Green", "Blue"}},
      {"size", PdfFieldKind::Radio, "small", {"small", "large"}},
  };
  ASSERT_EQ(f.fieldCount(), 6);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const PdfField& got = f.fields()[i];
    EXPECT_EQ(got.position, static_cast<int>(i + 1));
    EXPECT_EQ(got.name, expected[i].name);
    EXPECT_EQ(f.fieldTitle(got.position), expected[i].name);
    EXPECT_EQ(got.kind, expected[i].kind) << got.name;
    EXPECT_EQ(got.value, expected[i].value) << got.name;
    EXPECT_EQ(got.choices, expected[i].choices) << got.name;
  }
  EXPECT_EQ(f.fieldTitle(0), "");
  EXPECT_EQ(f.fieldTitle(7), "");
}

TEST_F(PdfFormTest, FilledValuesAndColoursReadBackInAnotherReader) {
  PdfForm f(form());
  f.setValue("customer", "Zoë O'Brien (Straße 5)");
  f.setValue(2, "1234.50");
  f.setValue("paid", ".T.");
  f.setValue("region", "East");
  f.setValue("colour", "Blue");
  f.setValue("size", "large");
  f.setBackgroundColor(1, 1, 1, 0.5);
  f.setTextColor(1, 0, 0, 1);
  EXPECT_EQ(f.fields()[2].value, "Yes");
  f.save(dir.file("out.pdf"));

  std::map<std::string, ReadBack> r = readBack(dir.file("out.pdf"));
  EXPECT_EQ(r["customer"].value, "Zoë O'Brien (Straße 5)");
  EXPECT_EQ(r["amount"].value, "1234.50");
  EXPECT_EQ(r["paid"].value, "/Yes");
  EXPECT_EQ(r["region"].value, "East");
  EXPECT_EQ(r["colour"].value, "Blue");
  EXPECT_EQ(r["colour"].selected, "2");  // what a viewer shows selected
  EXPECT_EQ(r["size"].value, "/large");
  EXPECT_EQ(r["customer"].background, "1.0 1.0 0.5");
  EXPECT_NE(r["customer"].appearance.find("0 0 1 rg"), std::string::npos) << r["customer"].appearance;
  EXPECT_EQ(r["customer"].appearance.find(".1 .1 .1 rg"), std::string::npos) << r["customer"].appearance;
  EXPECT_NE(r["customer"].appearance.find("/Helv 12 Tf"), std::string::npos) << r["customer"].appearance;
  EXPECT_EQ(r["amount"].background, "1.0 1.0 1.0");  // other fields keep theirs

  // Clearing goes back the other way, and a form saved over itself opens with what it was given.
  PdfForm again(dir.file("out.pdf"));
  again.setValue("paid", "Off");
  again.setValue(1, "Second");
  again.save(dir.file("out.pdf"));
  PdfForm third(dir.file("out.pdf"));
  EXPECT_EQ(third.fields()[0].value, "Second");
  EXPECT_EQ(third.fields()[2].value, "Off");
  EXPECT_EQ(third.fields()[5].value, "large");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("out.pdf")));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))  // no half-written file is left
    EXPECT_EQ(e.path().filename().string().find(".out.pdf."), std::string::npos) << e.path();
}

TEST_F(PdfFormTest, AValueAFieldCannotTakeIsAnErrorAndChangesNothing) {
  std::string before = readAll(form());
  PdfForm f(form());
  struct Case {
    std::function<void()> call;
    std::string error;
  } cases[] = {
      {[&] { f.setValue("nosuch", "x"); }, "has no field named \"nosuch\""},
      {[&] { f.setValue(7, "x"); }, "has no field number 7 (it has 6)"},
      {[&] { f.setValue(0, "x"); }, "has no field number 0"},
      {[&] { f.setValue("paid", "maybe"); }, "is not a value of the check box \"paid\""},
      {[&] { f.setValue("region", "Middle"); }, "\"Middle\" is not a choice of the field \"region\""},
      {[&] { f.setValue("size", "medium"); }, "is not a choice of the field \"size\""},
      {[&] { f.setBackgroundColor(1, 1.5, 0, 0); }, "between 0 and 1"},
      {[&] { f.setTextColor(1, 0, -0.1, 0); }, "between 0 and 1"},
      {[&] { f.setTextColor(9, 0, 0, 0); }, "has no field number 9"},
  };
  for (const Case& c : cases) EXPECT_NE(errorOf(c.call).find(c.error), std::string::npos) << c.error;
  EXPECT_EQ(readAll(form()), before);
  f.save(dir.file("after.pdf"));
  std::map<std::string, ReadBack> r = readBack(dir.file("after.pdf"));
  EXPECT_EQ(r["paid"].value, "/Off");
  EXPECT_EQ(r["region"].value, "North");
  EXPECT_EQ(r["size"].value, "/small");
  EXPECT_EQ(r["customer"].background, "1.0 1.0 1.0");
}

TEST_F(PdfFormTest, OpeningSaysWhyAFileIsNoForm) {
  python("makeform.py", "'" + dir.file("plain.pdf") + "' plain");
  std::ofstream(dir.file("damaged.pdf"), std::ios::binary) << "%PDF-1.4\nthis is not a PDF body\n";
  python("encrypt.py", "'" + form() + "' '" + dir.file("open.pdf") + "' '' owner");
  python("encrypt.py", "'" + form() + "' '" + dir.file("locked.pdf") + "' user owner");
  struct Case {
    std::string file, error;  // empty: opens
  } cases[] = {
      {"plain.pdf", "has no form fields"},
      {"damaged.pdf", "cannot be read"},
      {"none.pdf", "does not exist"},
      {"locked.pdf", "protected by a password"},
      {"open.pdf", ""},
  };
  for (const Case& c : cases) {
    std::string error = errorOf([&] { PdfForm f(dir.file(c.file)); });
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.file;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
      EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
  }

  // A form with an empty user password is filled and saved like any other.
  PdfForm open(dir.file("open.pdf"));
  open.setValue("customer", "Encrypted");
  open.save(dir.file("open-filled.pdf"));
  EXPECT_EQ(readBack(dir.file("open-filled.pdf"))["customer"].value, "Encrypted");
}

}  // namespace
}  // namespace plat
