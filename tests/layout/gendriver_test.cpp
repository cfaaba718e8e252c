// The generator's driver over the shipped report template and fake printers: field preparation, the
// paper choice, the fit loop with its questions, the configuration hooks, Esc, and what is left on disk.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "genfixture.h"
#include "layout/genreport.h"
#include "runtime/functions.h"
#include "shell/features.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

// A generator whose column writer reports a chosen width and writes one field, and whose too-wide
// question answers from a script.
class TestGen : public TemplateGen {
 public:
  // The default of 10000 fits the papers used here. The function receives the generator, so a test
  // can answer differently by orientation or fit stage.
  std::function<double(const TestGen&)> width = [](const TestGen&) { return 10000.0; };
  std::vector<std::string> tooWideAnswers;  // taken in order; "Cancel" when none is left
  int tooWideAsked = 0;
  // What the driver had prepared when a pass began. The fit loop calls columns() once a pass, so
  // the number of entries is the number of passes.
  struct Pass {
    double paper;
    std::string orientation, state;
    double detailSize;
  };
  std::vector<Pass> passes;

  // Stands in for the real column writer: it sets nfrx_width, from which the driver judges the
  // fit, without building real columns.
  void columns() override {
    if (cfrx_fit2page == kDownFonting) nfld_width.assign(2, 50000);  // the column builder records its width
    // Recorded before width() is called, so the entry shows the driver's input to the pass and not
    // its outcome.
    passes.push_back({npaper_width, ctmp_orient, cfrx_fit2page, ndetl_size});
    // A single recognisable field, in the detail band's font; the test of the configuration
    // program looks for its expression and size.
    expr_obj("DETL", 0, 1, 2000, "region", 10.0);
    nfrx_width = width(*this);
  }
  std::string vxtoowid() override {
    ++tooWideAsked;
    if (tooWideAnswers.empty()) return "Cancel";
    std::string a = tooWideAnswers.front();
    // The answer was copied first, because erasing the front element destroys the string it refers
    // to.
    tooWideAnswers.erase(tooWideAnswers.begin());
    return a;
  }
};

// What a configuration program sees and does at each hook.
struct HookTrace {
  std::vector<std::string> events;
  std::string prtrdef;
  double paper = 0;
  // Runs after the event and settings are recorded, so it may change settings without altering
  // what the trace says the generator offered. Empty means the hook changes nothing.
  std::function<void(const std::string&)> act;
};
// The registered function captures nothing and finds its trace here. The Driver constructed last
// owns the pointer, and destroying any Driver clears it, so a fixture that outlives a local Driver
// records no further events.
HookTrace* trace = nullptr;

// Serves both as the fixture and as an object that tests construct for themselves, to start a case
// with a new run time, output folder and generator.
class Driver : public RequestFixture {
 public:
  Driver() {
    gen.templatePath = templatePath;
    // Replaces the NoConfig value set by the base constructor, so that the generator calls the
    // function registered below.
    shell::setSetting("pg_config", txt("kvtest_frxhooks"));
    trace = &hooks;
    rt::functions().add({"kvtest_frxhooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           std::string event = args[0].value.asString();
                           if (trace) {
                             trace->events.push_back(event);
                             // The paper settings are read at the first hook alone, before act can
                             // change them.
                             if (event == "BEFORE FRX GENERATION") {
                               trace->prtrdef = shell::textSetting("tmp_prtrdef");
                               trace->paper = shell::numberSetting("paper_width");
                             }
                             if (trace->act) trace->act(event);
                           }
                           return rt::Value::logical(true);
                         }});
  }
  ~Driver() override { trace = nullptr; }
  // Makes the class concrete, so tests can declare local Drivers; TEST_F classes override it with
  // their own body.
  void TestBody() override {}

  bool generate(const std::string& type = "Report-Columns") { return vxfrxgen(target(), type, "", &gen); }
  bool asked(const std::string& part) const {
    for (const std::string& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  HookTrace hooks;
  TestGen gen;
};

// ---- field preparation ----

TEST_F(Driver, FieldPreparation) {
  struct Case {
    const char* what;
    std::function<void(Driver&)> arrange;
    std::string type;
    std::function<void(Driver&, genreport&)> check;
  };
  // Builds as many sort lines as level says, but only the last has a key and a group. Level 3
  // therefore gives two empty lines and one real group on the third.
  auto sortLevel = [](Driver& d, const char* srtexp, const char* rptexp, int level) {
    d.addItem({{"rdi_name", txt("Customer")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(10)},
               {"rdi_srtexp", txt(srtexp)}, {"rdi_rptexp", txt(rptexp)}});
    std::vector<rt::Value> keys, names, groups, opts, ords, agops;
    for (int s = 1; s <= level; ++s) {
      bool it = s == level;
      keys.push_back(txt(it ? "Customer" : ""));
      names.push_back(txt(it ? "CUST" : ""));
      groups.push_back(yes(it));
      opts.push_back(txt(""));
      ords.push_back(txt(""));
      agops.push_back(txt(""));
    }
    Driver::columnArray("srt_key", keys);
    Driver::columnArray("srt_name", names);
    Driver::columnArray("srt_grp", groups);
    Driver::columnArray("srt_opt", opts);
    Driver::columnArray("srt_ord", ords);
    Driver::columnArray("srt_agop", agops);
    shell::setSetting("srt_cnt", num(level));
  };
  // The location decides where the summary goes: 2 asks for a line of its own, 1 for a place in
  // the column.
  auto summaryItem = [](Driver& d, const char* name, const char* subtot, double loc, const char* label) {
    d.addItem({{"rdi_name", txt(name)}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(8)}, {"rdi_subtot", txt(subtot)},
               {"rdi_sumloc", num(loc)}, {"rdi_sumlbl", txt(label)}});
  };
  // Uses each key as the output name too, and sets fld_cnt to the length of the arrays it fills.
  auto columnsOf = [](std::vector<const char*> keys) {
    std::vector<rt::Value> k, n, r, a;
    for (const char* key : keys) {
      k.push_back(txt(key));
      n.push_back(txt(key));
      r.push_back(yes());
      a.push_back(txt(""));
    }
    Driver::columnArray("fld_key", k);
    Driver::columnArray("fld_name", n);
    Driver::columnArray("fld_rpt", r);
    Driver::columnArray("fld_agop", a);
    shell::setSetting("fld_cnt", num(static_cast<double>(keys.size())));
  };
  const Case cases[] = {
      {"a sort expression of its own breaks on the derived name",
       [&](Driver& d) { sortLevel(d, "UPPER(cust)", "cust", 3); }, "Report-Columns",
       [](Driver&, genreport& g) {
         ASSERT_EQ(shell::numberSetting("grp_cnt"), 1);
         EXPECT_EQ(g.cgrp_breakexp[1], "CUST___S03");
       }},
      {"the same expression breaks on the output name", [&](Driver& d) { sortLevel(d, "cust", "CUST", 3); },
       "Report-Columns", [](Driver&, genreport& g) { EXPECT_EQ(g.cgrp_breakexp[1], "CUST"); }},
      {"a summary request with one-line headings", [](Driver&) {
         shell::setSetting("rq_reqtype", txt("Summary"));
         Driver::columnArray("fld_key", {txt("Plain")});
       },
       "Report-Columns", [](Driver&, genreport& g) { EXPECT_DOUBLE_EQ(g.ncolhdrrows, 3.1); }},
      {"two separate-line summaries", [&](Driver& d) {
         summaryItem(d, "Amount", "O", 2, "Total amount");
         summaryItem(d, "Tax", "O", 2, "Total tax");
         columnsOf({"Amount", "Tax"});
         sortLevel(d, "cust", "cust", 1);
       },
       "Report-Columns", [](Driver&, genreport& g) {
         // That is 6.1 rows: the 2.1 a footer has without summary lines, two lines for Amount and
         // Tax, and two more rows.
         EXPECT_DOUBLE_EQ(g.ngrp_ftrrows[1], 2.1 + 2 + 1 + 1);
         EXPECT_DOUBLE_EQ(g.nlinesumrows, 2);
       }},
      {"a custom calculation of -1 is not totalled", [&](Driver& d) {
         // Y would normally ask for a total. The -1 set below turns it off, and preparation then
         // puts the stored calculation back to 0.
         summaryItem(d, "Amount", "Y", 1, "");
         columnsOf({"Amount"});
         Driver::columnArray("fld_cuscal", {num(-1)});
       },
       "Report-Columns", [](Driver&, genreport&) {
         EXPECT_FALSE(rt::current().names().array("fld_total").at(1).asLogical());
         EXPECT_EQ(rt::current().names().array("fld_cuscal").at(1).asNumber(), 0);
       }},
      {"a subtotal after a labelled in-column summary clears the label row", [&](Driver& d) {
         // The order matters: Amount comes first and brings the label, then Tax is handled without
         // one and leaves the label row at 0.
         summaryItem(d, "Amount", "O", 1, "Sum");
         summaryItem(d, "Tax", "Y", 1, "");
         columnsOf({"Amount", "Tax"});
       },
       "Report-Columns", [](Driver&, genreport& g) {
         EXPECT_EQ(g.ncolsumrow, 1);
         EXPECT_EQ(g.ncolsumlblrow, 0);
       }},
      {"a form request ignores sort groups", [&](Driver& d) {
         sortLevel(d, "cust", "cust", 1);
         columnsOf({"Region", "Region", "Region"});
       },
       "Report-Form", [](Driver&, genreport& g) {
         EXPECT_EQ(shell::numberSetting("grp_cnt"), 0);
         // Three columns take one row apiece, and one blank row follows: 3 + 1 = 4. The repeated
         // key still counts three times.
         EXPECT_NEAR(g.ndetladdheight, 4 * g.rows2height(1, "DETL"), 1e-6);
       }},
      {"a count sort forms no level", [&](Driver& d) {
         // The line is marked as a group, but its Count aggregate keeps it from becoming a level.
         // The aggregate is set after sortLevel(), which writes an empty one.
         sortLevel(d, "", "", 1);
         Driver::columnArray("srt_agop", {txt("Count")});
       },
       "Report-Columns", [](Driver&, genreport&) { EXPECT_EQ(shell::numberSetting("grp_cnt"), 0); }},
      {"CAL without its Group Break row", [&](Driver& d) {
         // The calculation lines hold only Amount, so no row marks the group break: the index
         // stays -1 and the footer keeps its basic 2.1 rows.
         sortLevel(d, "cust", "cust", 1);
         Driver::columnArray("srt_opt", {txt("CAL")});
         Driver::columnArray("cal_cagop", {txt("Sum")});
         Driver::columnArray("cal_key", {txt("Amount")});
         shell::setSetting("cal_cnt", num(1));
       },
       "Report-Columns", [](Driver&, genreport& g) {
         EXPECT_EQ(g.ngrp_calgrp[1], -1);
         EXPECT_DOUBLE_EQ(g.ngrp_ftrrows[1], 2.1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A Driver for each case keeps the data items and arrays of one case out of the next. Arrange
    // must follow it, since the constructor writes the default settings.
    Driver d;
    c.arrange(d);
    genreport& g = d.gen;
    // The base class prepares g, not gen, so the constants and fonts are set here before prepfld()
    // is called directly; a full run through vxfrxgen() needs none of this.
    g.setConstants();
    setFonts(g, "Arial", 10);
    g.frx_setup(c.type);
    ASSERT_TRUE(g.prepfld());
    c.check(d, g);
  }
}

// ---- the paper ----

TEST_F(Driver, PaperChoice) {
  struct Case {
    const char* what;
    double outPaper, outOrient, prefPaper;
    bool services;
    double width;
    const char* source;
  };
  const Case cases[] = {
      {"the request's paper", 9, 0, 0, true, 77677, "Request"},
      {"the request's orientation alone", 0, 2, 0, true, 105000, "Request"},
      {"the preference's paper", 0, 0, 9, true, 77677, "Preference"},
      {"no printer services: the paper table", 0, 0, 0, false, 175000, "Windows"},
      {"the default printer", 0, 0, 0, true, 80000, "Windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d;
    // A zero means no choice at that level. The request goes before the preference, and the
    // printer comes last. The preferred orientation is 1 in all cases, yet the last two still
    // report Windows, so it does not count as a preferred paper.
    shell::setSetting("out_wpaper", num(c.outPaper));
    shell::setSetting("out_worien", num(c.outOrient));
    shell::setSetting("pf_wpaper", num(c.prefPaper));
    shell::setSetting("pf_worien", num(1));
    shell::setSetting("pg_loadlibs", yes(c.services));
    ASSERT_TRUE(d.generate());
    EXPECT_EQ(d.hooks.paper, c.width);
    EXPECT_EQ(d.hooks.prtrdef, c.source);
    // The hook sees the width before the margin and the pass sees it after: 80000 becomes 77500
    // for the default printer.
    EXPECT_EQ(d.gen.passes.front().paper, c.width - 2500) << "the template's margin comes off";
  }
}

TEST_F(Driver, UnknownPaperWidthAndNoPrinter) {
  {
    Driver d;
    // The fake printer lists papers 1 and 9, so 42 has no known width and the user is asked. Yes
    // goes on with 200000; No ends the run with nothing written.
    shell::setSetting("out_wpaper", num(42));
    d.host->queue(rt::Answer::caption("Yes"));
    ASSERT_TRUE(d.generate());
    EXPECT_EQ(d.hooks.paper, 200000);
  }
  {
    Driver d;
    shell::setSetting("out_wpaper", num(42));
    d.host->queue(rt::Answer::caption("No"));
    EXPECT_FALSE(d.generate());
    EXPECT_TRUE(d.files().empty());
  }
  {
    Driver d;
    auto none = std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{}, "");
    // Replaces the fixture's printer for this block; being declared after d, it is destroyed
    // before it.
    plat::UsePrinters noPrinters(none);
    EXPECT_FALSE(d.generate());
    EXPECT_TRUE(d.hooks.events.empty()) << "no hook runs without a printer";
    EXPECT_TRUE(d.files().empty());
  }
}

// ---- the fit loop ----

TEST_F(Driver, FittingLayoutTakesOnePass) {
  ASSERT_TRUE(generate());
  EXPECT_EQ(gen.passes.size(), 1u);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"SALES.FRT", "SALES.FRX"}));
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"BEFORE FRX GENERATION", "AFTER FRX GENERATION"}));
}

TEST_F(Driver, TooWideWithoutOrientationTurnsToLandscapeSilently) {
  // 95000 exceeds the portrait limit of 80000 - 2500 = 77500, while 90000 fits the landscape limit
  // of 102500, so the second pass ends the loop.
  gen.width = [](const TestGen& g) { return g.ctmp_orient == "Landscape" ? 90000.0 : 95000.0; };
  ASSERT_TRUE(generate());
  ASSERT_EQ(gen.passes.size(), 2u);
  EXPECT_EQ(gen.passes[1].orientation, "Landscape");
  EXPECT_EQ(gen.passes[1].paper, 105000 - 2500);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(gen.tooWideAsked, 0);
  EXPECT_NE(rpt::Layout::open(target()).header("WINDOWS")->expr.find("ORIENTATION=2"), std::string::npos);
}

TEST_F(Driver, PortraitRequestIsAskedThenTheTooWideQuestion) {
  // An explicit portrait request is what makes the driver ask before turning the page; with 0, as
  // in the test above, it turns without a question.
  shell::setSetting("out_worien", num(1));
  gen.width = [](const TestGen&) { return 95000.0; };
  host->queue(rt::Answer::caption("No"));
  gen.tooWideAnswers = {"Run"};
  ASSERT_TRUE(generate());
  EXPECT_TRUE(asked("landscape orientation"));
  EXPECT_EQ(gen.tooWideAsked, 1);
  // Neither No nor Run writes the columns again; the layout of the first pass is kept.
  EXPECT_EQ(gen.passes.size(), 1u);
  EXPECT_TRUE(fs::exists(target())) << "Run keeps the wide layout";

  Driver cancelled;
  // Set again because constructing the second Driver put out_worien back to 0.
  shell::setSetting("out_worien", num(1));
  cancelled.gen.width = gen.width;
  cancelled.host->queue(rt::Answer::caption("No"));
  cancelled.gen.tooWideAnswers = {"Cancel"};
  EXPECT_FALSE(cancelled.generate());
  EXPECT_TRUE(cancelled.files().empty());
}

TEST_F(Driver, FitToPageRunsTheStagesAndGivesUp) {
  shell::setSetting("out_fit2pg", yes());
  shell::setSetting("out_worien", num(1));
  // Wider than any paper here, so no stage can succeed and the loop has to go through all of them.
  gen.width = [](const TestGen&) { return 500000.0; };
  EXPECT_FALSE(generate());
  std::vector<std::string> states;
  // A stage may take several passes, so runs of equal states are reduced to one and the order of
  // the stages is compared, not their length.
  for (const auto& p : gen.passes)
    if (states.empty() || states.back() != p.state) states.push_back(p.state);
  EXPECT_EQ(states, (std::vector<std::string>{kFullSize, kDownFonting, kShrinkingFields, kLastTry}));
  EXPECT_TRUE(asked("cannot run with this many data items"));
  EXPECT_TRUE(files().empty()) << "no layout and no temporary file is left";
  EXPECT_EQ(hooks.events.back(), "AFTER FRX GENERATION") << "the second hook runs after a failure too";
  // Passes in the same orientation must have the same paper width. If the margin came off again on
  // each pass, the width would shrink by 2500 every time.
  for (const auto& p : gen.passes) {
    if (p.orientation == gen.passes.front().orientation) {
      EXPECT_EQ(p.paper, gen.passes.front().paper);
    }
  }
  EXPECT_EQ(gen.tooWideAsked, 0);
}

TEST_F(Driver, MasterDetailWithoutGroupsBecomesColumns) {
  ASSERT_TRUE(generate("Report-Master/Detail-Group Headings"));
  EXPECT_TRUE(asked("WARNING: No groups have been s"));
  EXPECT_EQ(gen.clayout_type, "COLUMNS");
}

TEST_F(Driver, LayoutHeldOpenByAnotherProcessIsLeftAsItWas) {
  // Writes the layout that the second, refused run must leave untouched.
  ASSERT_TRUE(generate());
  auto slurp = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = slurp(target());
  // The child reports through ready that it holds the file, and the parent releases it through
  // done.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // The holder has to be a separate process for the file to be in use by someone else. The child
  // inherits the session and can open the table through it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user: holds the layout open exclusively until told to let go.
    char c = 0;
    try {
      rt::UseOptions o;
      o.exclusive = true;
      o.area = 0;
      o.alias = "Held";
      o.again = true;
      rt::session().use(target(), o);
      // Reached only when the exclusive open succeeded; otherwise the child sends 0 and the parent
      // stops at its assertion instead of testing an unlocked file.
      c = 1;
    } catch (...) {
    }
    if (write(ready[1], &c, 1) != 1) _exit(3);
    // Blocks with the table still open until the parent has made its attempt.
    if (read(done[0], &c, 1) != 1) _exit(4);
    // _exit skips destructors and exit handlers, so the child does not remove the temporary
    // folders the parent still uses or go on with the remaining tests.
    _exit(0);
  }
  char held = 0;
  // Waits for the child's report, so the generation below cannot start before the file is held.
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1) << "the other process could not open the layout";
  gen.width = [](const TestGen&) { return 20000.0; };
  EXPECT_FALSE(generate());
  char go = 1;
  // Must come before waitpid, because the child ends only after reading this byte.
  EXPECT_EQ(write(done[1], &go, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(slurp(target()), before) << "neither replaced nor deleted";
  EXPECT_TRUE(fs::exists(out.file("SALES.FRT")));
  EXPECT_TRUE(asked("in use"));
}

// ---- hooks ----

TEST_F(Driver, ConfigurationProgramChangesPaperAndFonts) {
  hooks.act = [](const std::string& event) {
    if (event == "BEFORE FRX GENERATION") {
      shell::setSetting("paper_width", num(70000), false);
      shell::setSetting("detl_size", num(12), false);
    }
    // Runs at both hooks, so the check at the end covers restoring the switch after the second one
    // too.
    shell::setSetting("fen_labels", yes(false));
  };
  ASSERT_TRUE(generate());
  EXPECT_EQ(hooks.prtrdef, "Windows");
  // The hook's 70000 replaces the printer's width before the margin is taken off, which leaves
  // 67500.
  EXPECT_EQ(gen.passes.front().paper, 70000 - 2500);
  EXPECT_EQ(gen.passes.front().detailSize, 12);
  const rpt::Layout written = rpt::Layout::open(target());
  bool found = false;
  for (const rpt::LayoutRecord& r : written.records())
    if (r.expr == "region") found = r.fontsize == 12;
  EXPECT_TRUE(found) << "the detail field is in the hook's size";
  EXPECT_TRUE(shell::flagSetting("fen_labels")) << "the feature switches are set back after each hook";
}

// ---- Esc ----

TEST_F(Driver, EscInterruptsOrResumes) {
  // An undisturbed run gives the reference. dump() leaves out ids and time stamps, so layouts from
  // different runs can be compared.
  ASSERT_TRUE(generate());
  const std::string plain = dump(target());

  for (bool interrupt : {true, false}) {
    SCOPED_TRACE(interrupt ? "interrupt" : "resume");
    Driver d;
    d.host->pressKey(rt::key::Esc, 2);  // while the columns are written
    // Queued before the run, because the question comes up in the middle of it. Yes aborts and No
    // continues.
    d.host->queue(rt::Answer::caption(interrupt ? "Yes" : "No"));
    bool ok = d.generate();
    EXPECT_TRUE(d.asked("Abort Report Layout Generation?"));
    EXPECT_FALSE(d.gen.formOpen);
    if (interrupt) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(d.files().empty());
    } else {
      ASSERT_TRUE(ok);
      // After No, the layout must equal the reference record for record, so the interruption
      // neither loses nor repeats anything.
      EXPECT_EQ(d.dump(d.target()), plain);
    }
  }
}

}  // namespace
}  // namespace layout
