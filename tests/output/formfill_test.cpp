// Form filling: HTML pages and a PDF form filled once per record through the field map, the file names
// made from the request's name parts (kept inside the output folder), colours, and what is reported
// when nothing can be filled.

#include "output/formfill.h"
#include "output/fieldmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "optionsfixture.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"

namespace output {
namespace {

using namespace output::testing;
using rt::Value;
using shell::testing::fieldDef;
namespace fs = std::filesystem;

// The request object as the fillers ask it: its name, its output file and its custom content.
class FakeRequest : public rt::Object {
 public:
  // Answers only what the fillers look up. The two properties give the texts a file name is made
  // from, and any other property name is refused, so a fill that comes to need a new one must have
  // it added here.
  std::string className() const override { return "orequest"; }
  bool getProperty(std::string_view name, Value& out) const override {
    if (name == "RequestName") out = Value::text("SALES");
    else if (name == "OutputFile") out = Value::text("sales.txt");
    else return false;
    return true;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }
  // Only getcustomcontent is known, and it reads args[0] without a check, so the call must bring a
  // key. A key that is not in content gives an empty text and still returns true: a setting left
  // out looks blank, not like an unknown method.
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    if (name != "getcustomcontent") return false;
    auto it = content.find(args[0].asString());
    result = Value::text(it == content.end() ? "" : it->second);
    return true;
  }
  std::map<std::string, std::string> content;
};

// Each input writes its attributes another way: double quotes, upper case with single quotes and a
// closing slash, no quotes at all. The id name2 begins with name, so a filler that matched ids by
// prefix would put the name there too.
const char* kPage =
    "<html><body><form>\n"
    "<input type=\"text\" id=\"name\" size=20>\n"
    "<INPUT TYPE=\"text\" ID='city'/>\n"
    "<input id=buyer type=text>\n"
    "<input type=\"text\" id=\"name2\">\n"
    "</form></body></html>\n";

class FormFill : public OptionsFixture {
 protected:
  // The working folder is remembered before it is changed, as the tests use relative paths (OUT,
  // PDFS, PDFFIELDS.XML) that must land in the temporary folder. The base fixture is built first,
  // so dir and the settings are ready here.
  FormFill() : former_(fs::current_path()) {
    fs::current_path(dir.path());
    fs::create_directory("OUT");
    fs::create_directory("PDFS");
    set("pf_outdir", (dir.path() + "/OUT/").c_str());
    set("vx_pdfdir", (dir.path() + "/PDFS/").c_str());
    // The stream is a temporary that is closed at the end of the statement, so the page is
    // complete on disk before a test opens it.
    std::ofstream("PDFS/buyers.htm") << kPage;
    fs::copy_file(fs::path(KV_TEST_DIR "/fixtures/buyerform.pdf"), "PDFS/buyerform.pdf");
    request = std::make_shared<FakeRequest>();
  }
  // This body runs before the base fixture's members are destroyed, so the process has left the
  // temporary folder by the time dir goes.
  ~FormFill() override { fs::current_path(former_); }

  struct Buyer {
    const char* id;
    const char* name;
    const char* city;
    double amount;
  };
  // Makes the cursor named result that the fills read, one record per buyer. AMOUNT has two
  // decimals, which is why 12.5 is looked for as 12.50 in the PDF.
  void buyers(std::vector<Buyer> rows) {
    rt::WorkArea& c = rt::session().createCursor(
        "result", {fieldDef("BUYER", 'C', 10), fieldDef("NAME", 'C', 30), fieldDef("CITY", 'C', 20), fieldDef("AMOUNT", 'N', 8, 2)});
    for (const Buyer& b : rows) {
      c.appendBlank();
      c.replace("BUYER", Value::text(b.id)), c.replace("NAME", Value::text(b.name)), c.replace("CITY", Value::text(b.city));
      c.replace("AMOUNT", Value::number(b.amount, 8, 2));
    }
  }
  // The field map: form file, position, form field, result field.
  static void map(std::vector<std::tuple<const char*, int, const char*, const char*>> rows) {
    FieldMap m;
    for (auto [file, n, field, out] : rows) m.rows().push_back({file, n, field, out});
    // The whole map file is replaced, so a second call drops the rows of the first. An empty list
    // still writes a file, which is a different case from having no map file.
    std::ofstream("PDFFIELDS.XML") << m.toXml(true);
  }
  // There is no row for name2, so the page keeps one field that a correct fill leaves alone. The
  // positions count from 1 in page order.
  void htmlMap() { map({{"buyers.htm", 1, "name", "NAME"}, {"buyers.htm", 2, "city", "CITY"}, {"buyers.htm", 3, "buyer", "BUYER"}}); }
  static std::set<std::string> written(const char* ext) {
    std::set<std::string> files;
    // The search goes into subfolders and keeps the path relative to OUT, so a slash let through
    // from a name part would show up as a folder in the set. The extension is compared with its
    // case: .HTM does not match .htm.
    for (const auto& e : fs::recursive_directory_iterator("OUT"))
      if (e.path().extension() == ext) files.insert(fs::relative(e.path(), "OUT").string());
    return files;
  }
  // The value attributes of a page as html.parser reads them, "id=value" a line.
  static std::string parsed(const std::string& file) {
    // The parser lowers tag and attribute names and decodes entities, so INPUT and ID are found
    // and an escaped ampersand comes back as a plain one. An input with no value attribute prints
    // nothing. The path stands in single quotes and must not contain one.
    return kvtest::commandStdout("python3", "-c \"import sys,html.parser\n"
               "class P(html.parser.HTMLParser):\n"
               "  def handle_starttag(s,t,a):\n"
               "    a=dict(a)\n"
               "    if t=='input' and 'value' in a: print(a['id']+'='+a['value'])\n"
               "P().feed(open(sys.argv[1]).read())\" '" + file + "'");
  }

  std::shared_ptr<FakeRequest> request;
  fs::path former_;
};

TEST_F(FormFill, HtmlPagesOnePerBuyer) {
  htmlMap();
  // The last two identifiers hold path characters. As name parts, ../x must shrink to x and a/b to
  // ab, giving SALES-x.HTM and SALES-ab.HTM directly in OUT.
  buyers({{"B01", "O'Neill & Sons", "Cork", 10}, {"B02", "Ann", "Leeds", 20}, {"../x", "Bob", "York", 30}, {"a/b", "Cy", "Hull", 40}});
  // A part can name a property of the request, here RequestName with the value SALES, or a field
  // of the result, here BUYER. The parts are joined with a hyphen: SALES-B01.
  request->content = {{"FileNamePart1", "RequestName"}, {"FileNamePart2", "BUYER"}};
  chtmlform form;
  EXPECT_EQ(form.fill("buyers.htm", "", request), 4);
  EXPECT_EQ(written(".HTM"), (std::set<std::string>{"SALES-B01.HTM", "SALES-B02.HTM", "SALES-x.HTM", "SALES-ab.HTM"}))
      << "each part is one name component inside the output folder";
  EXPECT_EQ(parsed("OUT/SALES-B01.HTM"), "name=O'Neill & Sons\ncity=Cork\nbuyer=B01\n")
      << "the upper-case INPUT is filled, name2 is not";
  EXPECT_EQ(parsed("OUT/SALES-B02.HTM"), "name=Ann\ncity=Leeds\nbuyer=B02\n");

  form.loadfromfile("PDFS/buyers.htm");
  EXPECT_EQ(form.aFormFields(), (std::vector<std::string>{"name", "city", "buyer", "name2"}));
  // Titles count from 1, so 4 is the last of the four fields and 5 lies past the end, which gives
  // an empty text and no error.
  EXPECT_EQ(form.getformfieldtitle(4), "name2");
  EXPECT_EQ(form.getformfieldtitle(5), "");
}

TEST_F(FormFill, NamesThatRepeatOrAreMissing) {
  htmlMap();
  buyers({{"B01", "Ann", "Cork", 1}, {"B02", "Bob", "Leeds", 2}, {"B03", "Cy", "York", 3}});
  // The expected sets show the naming rule: a name already used in the run gets -2, then -3, while
  // the first file keeps the plain name. Without parts the name comes from OutputFile, so
  // sales.txt gives sales.HTM. LOWER(NAME) differs for each record and needs no number.
  struct Case {
    const char* name;
    std::map<std::string, std::string> parts;
    std::set<std::string> files;
  } cases[] = {
      {"constant parts", {{"FileNamePart1", "RequestName"}, {"FileNamePart2", "None"}}, {"SALES.HTM", "SALES-2.HTM", "SALES-3.HTM"}},
      {"no parts", {}, {"sales.HTM", "sales-2.HTM", "sales-3.HTM"}},
      {"an expression", {{"FileNamePart1", "LOWER(NAME)"}}, {"ann.HTM", "bob.HTM", "cy.HTM"}},
      {"a command is no part", {{"FileNamePart1", "RequestName"}, {"FileNamePart2", "kvtest_never()"}},
       {"SALES.HTM", "SALES-2.HTM", "SALES-3.HTM"}},
  };
  for (const Case& c : cases) {
    // OUT is emptied for each case, since files of the case before would be counted in the set
    // read back below.
    fs::remove_all("OUT");
    fs::create_directory("OUT");
    request->content = c.parts;
    EXPECT_EQ(chtmlform().fill("buyers.htm", "", request), 3) << c.name;
    EXPECT_EQ(written(".HTM"), c.files) << c.name;
  }
}

TEST_F(FormFill, APdfFormPerRecord) {
  map({{"buyerform.pdf", 1, "buyer", "NAME"}, {"buyerform.pdf", 2, "amount", "AMOUNT"}});
  buyers({{"B01", "Ann Archer", "Cork", 12.5}, {"B02", "Bob Baker", "Leeds", 7}});
  request->content = {{"FileNamePart1", "BUYER"}, {"MergeBackColor", "255"}, {"MergeTextColor", "16777215"}};
  cpdfform form;
  EXPECT_EQ(form.fill("buyerform.pdf", "", request), 2);
  EXPECT_EQ(written(".PDF"), (std::set<std::string>{"B01.PDF", "B02.PDF"}));
  const std::string first = kvtest::commandStdout("pdftotext", "OUT/B01.PDF -"), second = kvtest::commandStdout("pdftotext", "OUT/B02.PDF -");
  EXPECT_NE(first.find("Ann Archer"), std::string::npos) << first;
  EXPECT_NE(first.find("12.50"), std::string::npos) << first;
  EXPECT_NE(second.find("Bob Baker"), std::string::npos) << second;
  // The search text ends with the closing quote of the JSON string, so it matches only if the
  // value stops right after the name. NAME is 30 characters wide, and its padding would stand
  // before that quote.
  const std::string fields = kvtest::commandStdout("qpdf", "--json --json-key=acroform OUT/B01.PDF");
  EXPECT_NE(fields.find("Ann Archer\""), std::string::npos) << "filled trimmed: " << fields;
  // One run writes every form: the progress is a note that does not wait, the only box is the last one.
  const std::vector<std::string> shown = messages();
  ASSERT_EQ(shown.size(), 1u) << shown.front();
  EXPECT_NE(shown.back().find("A total of 2 forms"), std::string::npos) << shown.back();
  const std::vector<std::string> notes = host->texts(rt::Shown::Kind::Wait);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "Generating forms: 90 ...");
  EXPECT_FALSE(host->progress().open) << "no thermometer is left behind";

  // The lowest byte is red: 255 gives 255, 0, 0, and 16777215 is 255 + 255 * 256 + 255 * 65536, so
  // all three are 255. Each number is padded to three places. A negative value gives an empty text
  // and a note.
  EXPECT_EQ(cpdfform::dec2rgb(255), "255,   0,   0");
  EXPECT_EQ(cpdfform::dec2rgb(16777215), "255, 255, 255");
  EXPECT_EQ(cpdfform::dec2rgb(-1), "");
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait).back(), "Must be a positive value");
}

TEST_F(FormFill, WhatKeepsAFillFromWritingIsReported) {
  buyers({{"B01", "Ann", "Cork", 1}, {"B02", "Bob", "Leeds", 2}, {"B03", "Cy", "York", 3}});
  request->content = {{"FileNamePart1", "BUYER"}};
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* form;
    const char* reason;
  } cases[] = {
      {"no map", [] { fs::remove("PDFFIELDS.XML"); }, "buyers.htm", "sample map"},
      {"an empty map", [] { map({}); }, "buyers.htm", "no rows"},
      {"no form", [this] { htmlMap(); }, "missing.htm", "does not exist"},
      {"no rows for the form", [] { map({{"other.htm", 1, "name", "NAME"}}); }, "buyers.htm", "no rows for the form"},
  };
  for (const Case& c : cases) {
    // Messages pile up in the host, so they are cleared to let each case count exactly its own
    // one.
    host->clearShown();
    c.setUp();
    EXPECT_EQ(chtmlform().fill(c.form, "", request), 0) << c.name;
    ASSERT_EQ(messages().size(), 1u) << c.name;
    EXPECT_NE(messages()[0].find(c.reason), std::string::npos) << c.name << ": " << messages()[0];
    EXPECT_TRUE(written(".HTM").empty()) << c.name;
  }
  // The sample map that a missing map is replaced by.
  fs::remove("PDFFIELDS.XML");
  // The first case made a sample map too, but the later cases wrote over it, so the fill runs once
  // more without a map before the file is read.
  chtmlform().fill("buyers.htm", "", request);
  const std::string sample = kvtest::commandStdout("python3", "-c \"import xml.etree.ElementTree as E; r=E.parse('PDFFIELDS.XML').getroot(); "
                                 "print([(c.tag, c.text) for c in r[0]])\"");
  EXPECT_NE(sample.find("('filename', 'Sample')"), std::string::npos) << sample;
  EXPECT_NE(sample.find("('coutputfield', 'Cursor Field')"), std::string::npos) << sample;
}

}  // namespace
}  // namespace output
