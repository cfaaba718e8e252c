// The batch file: its layout, the information text, the run-conditions block of a step's
// before-generation text, and writing the working set as a file sorted by step number.

#include "shell/batchfile.h"

#include <gtest/gtest.h>

#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell {
namespace {

TEST(BatchFile, LayoutIsTheCommandTablesWithStepNumberBeforeTheCode) {
  rt::TestRuntime run;
  std::vector<rt::FieldDef> file = batchFileFields(), command = batchFields();
  ASSERT_EQ(file.size(), 35u);
  ASSERT_EQ(command.size(), 35u);
  EXPECT_EQ(file[0].name, "REQUEST");
  EXPECT_EQ(file[33].name, "NORDER");
  EXPECT_EQ(file[34].name, "OUT_B4GEN");
  for (size_t i = 0; i < 33; ++i) EXPECT_EQ(file[i].name, command[i].name);
}

TEST(BatchFile, InformationTextReadsMissingElementsAsEmpty) {
  EXPECT_EQ(batchInfoText("Monthly run  ", "boss@example.com ", "Combo"),
            "<info>Monthly run</info><sendto>boss@example.com</sendto><type>Combo</type>"
            "<schedule><period></period></schedule>");
  struct Case {
    const char* text;
    const char* notes;
    const char* sendTo;
    const char* type;
  } cases[] = {
      {"<info>Notes</info><type>Dashboard</type>", "Notes", "", "Dashboard"},  // no send-to element
      {"<info>Notes</info><sendto>a@b<type>Combo</type>", "Notes", "", "Combo"},  // closing tag lost
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    BatchInfo info = readBatchInfo(c.text);
    EXPECT_EQ(info.notes, c.notes) << c.text;
    EXPECT_EQ(info.sendTo, c.sendTo) << c.text;
    EXPECT_EQ(info.type, c.type) << c.text;
  }
}

TEST(BatchFile, RunConditionsBlockIsAddedOnceAndReplacedInside) {
  const std::string first = "<Schedule>0101010000009:00</Schedule>\r";
  const std::string second = "<RunConditions></RunConditions>";
  struct Case {
    std::string before, conditions, after;
  } cases[] = {
      {"", first, "\rTEXT TO VXSCHEDULE NOSHOW\r" + first + "\rENDTEXT"},
      {"=StartVXPDF()", "", "=StartVXPDF()\rTEXT TO VXSCHEDULE NOSHOW\r\rENDTEXT"},
      // a block written by hand in lower case, followed by more code
      {"text to vxschedule noshow\r\nold\r\nENDTEXT\r\nx = 1", second,
       "text to vxschedule noshow\r\n" + second + "\rENDTEXT\r\nx = 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(withRunConditions(c.before, c.conditions), c.after) << c.before;

  // Written twice: one block holding the second text, its markers on lines of their own.
  std::string twice = withRunConditions(withRunConditions("TEXT TO VXDASH NOSHOW\r<ChartType>1</ChartType>\rENDTEXT", first), second);
  EXPECT_EQ(twice, "TEXT TO VXDASH NOSHOW\r<ChartType>1</ChartType>\rENDTEXT\rTEXT TO VXSCHEDULE NOSHOW\r" + second +
                       "\rENDTEXT");
  EXPECT_TRUE(hasRunConditions(twice));
  EXPECT_FALSE(hasRunConditions("TEXT TO VXDASH NOSHOW\rENDTEXT"));
}

TEST(BatchFile, ConditionsThatWouldEndTheBlockAreRefused) {
  rt::TestRuntime run;
  auto host = std::make_shared<rt::ScriptedHost>();
  run->setHost(host);
  testing::TempDir dir;
  testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
  run->names().assign("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
  const std::string step = "=StartVXPDF()\rTEXT TO VXSCHEDULE NOSHOW\r<Schedule>0100000000009:00</Schedule>\rENDTEXT";
  for (const char* conditions : {"<Schedule>0010000000009:00</Schedule>\r endtext \r=MESSAGEBOX('ran')",
                                 "EndText", "<RunConditions></RunConditions>\n\tENDTEXT\t"}) {
    host->clearShown();
    EXPECT_EQ(withRunConditions(step, conditions), step) << conditions;
    EXPECT_EQ(withRunConditions("", conditions), "") << conditions;
    EXPECT_FALSE(host->texts(rt::Shown::Kind::Message).empty()) << "the refusal is told";
  }
  // A word ENDTEXT inside a line ends nothing.
  EXPECT_FALSE(holdsEndText("<Schedule>ENDTEXT x</Schedule>"));
  EXPECT_NE(withRunConditions("", "not ENDTEXT"), "");
}

TEST(BatchFile, PdfCallGoesFirstAndTheBlocksStay) {
  const std::string conditions = withRunConditions("", "<Schedule>0100000000009:00</Schedule>\r");
  const std::string dash = "\rTEXT TO VXDASH NOSHOW\r\n<ChartType>1</ChartType>\r\nENDTEXT\r";
  struct Case {
    std::string before, call, after;
  } cases[] = {
      {"", "=StartVXPDF()", "=StartVXPDF()"},
      {conditions, "=ContinueVXPDF()", "=ContinueVXPDF()\r" + conditions.substr(1)},
      {"=StartVXPDF()" + conditions, "=CloseVXPDF()", "=CloseVXPDF()\r" + conditions.substr(1)},
      {"=closevxpdf()\r\n" + dash, "=StartVXPDF()", "=StartVXPDF()\r" + dash.substr(1)},
      // marking again leaves one call line
      {"=ContinueVXPDF()\r=CloseVXPDF()" + dash, "=CloseVXPDF()", "=CloseVXPDF()\r" + dash.substr(1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withPdfCall(c.before, c.call), c.after) << c.before;
    EXPECT_EQ(withPdfCall(withPdfCall(c.before, c.call), c.call), c.after) << "twice: " << c.before;
  }
}

// A working set with steps added out of order, an information row and a removed step.
class BatchFileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::WorkArea& set = rt::session().createCursor("TMP_BATCH", batchFileFields());
    struct Row {
      const char* request;
      const char* action;
      double norder;
      bool removed;
    } rows[] = {{"THIRD", "RUN", 3, false}, {"FIRST", "RUN", 1, false}, {"", "INFO", 0, false},
                {"GONE", "RUN", 2, true}, {"SECOND", "RUN", 2, false}};
    for (const Row& r : rows) {
      set.appendBlank();
      set.replace("request", rt::Value::text(r.request));
      set.replace("action", rt::Value::text(r.action));
      set.replace("norder", rt::Value::number(r.norder, 3, 0));
      set.replace("out_b4gen", rt::Value::memo(std::string("code of ") + r.request));
      if (r.removed) set.deleteRecord();
    }
    set.goTo(2);
    rt::session().createCursor("OTHER", batchFields());
  }

  rt::TestRuntime run;
  testing::TempDir dir;
};

TEST_F(BatchFileWrite, RowsGoOutSortedByStepNumberAndReadBackByName) {
  const std::string path = dir.file("WEEKLY.DBF");
  rt::WorkArea& set = *rt::session().find("TMP_BATCH");
  writeBatchFile(set, path);
  EXPECT_EQ(rt::session().current().alias(), "OTHER") << "the caller's table stays selected";
  EXPECT_EQ(set.recno(), 2u) << "the working set keeps its row";

  // Read into a table with the command table's order: columns are matched by name.
  rt::WorkArea& file = rt::session().use(path, inFreeArea("SAVED"));
  rt::WorkArea& run = rt::session().createCursor("RUNCOPY", batchFields());
  std::vector<std::string> got;
  for (file.goTop(); !file.eof(); file.skip(1)) {
    copyRowByName(file, run);
    got.push_back(std::string(rt::chars::trimRight(run.get("request").asString())) + "/" +
                  run.get("out_b4gen").asString());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"/code of ", "FIRST/code of FIRST", "SECOND/code of SECOND",
                                           "THIRD/code of THIRD"}));
  rt::session().close(file.number());

  // Written again over the same name: the old file is replaced, not added to.
  set.goTo(1);
  set.deleteRecord();
  writeBatchFile(set, path);
  rt::WorkArea& again = rt::session().use(path, inFreeArea("SAVED"));
  EXPECT_EQ(again.table().recordCount(), 3u);
}

}  // namespace
}  // namespace shell
