// Saving an edited layout under a name: the automatic name, the two dialogs with their refusals, what is
// copied and deleted, and a copy that fails half-way.

#include "output/vxsavfrm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

// The program's own file-name form: each showing takes the next name of the script ("" cancels).
struct NameForm : shell::ShellForm {
  // Static because the class factory makes the form, so a test has no instance to configure. The
  // script and the counter therefore outlive each form and must be reset between cases.
  static inline std::vector<std::string> names;
  static inline int shown = 0;
  void showModal() override {
    // A showing past the end of the script counts as a cancel, so a dialog that keeps asking ends
    // instead of reading out of range. With two names, showings 0 and 1 take them and a third gets
    // "".
    std::string n = shown < static_cast<int>(names.size()) ? names[static_cast<size_t>(shown)] : "";
    ++shown;
    // The chosen name goes back through the setting put_name, since showModal returns nothing.
    shell::setSetting("put_name", Value::text(n));
  }
};

// Gives each test a layouts folder holding a template, an edited layout outside that folder, and
// settings under which the standard file dialog is used. Dialog answers are queued on the host;
// the program's own dialog is scripted through NameForm.
class SaveLayout : public shell::testing::ShellFixture {
 public:
  using ShellFixture::dir, ShellFixture::host, ShellFixture::set, ShellFixture::messages, ShellFixture::lastMessage;
  SaveLayout() {
    folder = dir.file("layouts");
    fs::create_directories(folder);
    fs::create_directories(dir.file("out"));
    set("pf_frxdir", Value::text(folder + "/"));
    set("pf_chgdir", Value::logical(true));
    set("vx_seclvl", Value::text(""));
    set("rq_name", Value::text("SALES"));
    set("out_style", Value::text(""));
    set("pg_frxhdr", Value::text(inLayouts("TEMPLATE.FRX")));
    set("pg_lbxhdr", Value::text(""));
    write(inLayouts("TEMPLATE.FRX"), "template");
    rt::session().createCursor("Rpt_Style", {{"STYLE_NAME", 'C', 20, 0}});  // the site-wide template serves
    temp = dir.file("out/SALES.FRX");
    write(temp, "edited");
    NameForm::names.clear(), NameForm::shown = 0;
    // Each request for the class gets a fresh NameForm, which continues the shared script where
    // the last one stopped.
    shell::classes().add("vxputfil_rdf", "", [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<NameForm>(); });
  }
  // The hook and the current folder belong to the whole process, so both are put back here. This
  // body runs before the base fixture is torn down, so the process has left the test's folder by
  // then.
  ~SaveLayout() override {
    setCopyStepHook(nullptr);
    fs::current_path(back);
  }
  // The initializer runs before the constructor body and before a test changes folder, so it holds
  // the folder the process started in.
  fs::path back = fs::current_path();

  std::string inLayouts(const std::string& n) const { return folder + "/" + n; }
  // A layout and its memo file, each holding the text.
  void write(const std::string& layout, const std::string& text) {
    // The fixture's write takes a name relative to its own folder, while callers here pass full
    // paths.
    dir.write(fs::relative(layout, dir.path()).string(), text + " layout");
    std::string memo = layout;
    // Swaps only the last letter, so SALES.FRX gives SALES.FRT. The layout name has to end in a
    // capital X extension for this to name the memo that the checks read.
    memo.back() = 'T';
    dir.write(fs::relative(memo, dir.path()).string(), text + " memo");
  }
  std::string read(const std::string& f) const { return dir.read(fs::relative(f, dir.path()).string()); }

  std::string folder, temp;
};

TEST_F(SaveLayout, NamesDialogsCopiesAndDeletes) {
  struct Case {
    const char* what;
    // May be nullptr, which makes an empty function; the loop tests for that before calling it.
    std::function<void(SaveLayout&)> setup;
    std::vector<Answer> answers;
    std::function<std::string(SaveLayout&)> call;
    std::string result;
    std::function<void(SaveLayout&)> check;
  };
  const std::string kTooLong = "File names for";
  const Case cases[] = {
      {"a first save for SALES asks nothing", nullptr, {},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8); }, "SALES.FRX",
       [](SaveLayout& f) {
         // Layout and memo carry different texts, so a copy that mixed up the two files or left
         // one out would show.
         EXPECT_EQ(f.read(f.inLayouts("SALES.FRX")), "edited layout");
         EXPECT_EQ(f.read(f.inLayouts("SALES.FRT")), "edited memo");
         EXPECT_FALSE(fs::exists(f.temp));
         EXPECT_TRUE(f.host->shown().empty());
       }},
      {"a long request name is not cut, and stays one name in the folder",
       [](SaveLayout& f) { f.set("rq_name", Value::text("../QUARTERLY_SALES_BY_REGION")); }, {},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8); }, "_QUARTERLY_SALES_BY_REGION.FRX",
       [](SaveLayout& f) { EXPECT_TRUE(fs::exists(f.inLayouts("_QUARTERLY_SALES_BY_REGION.FRX"))); }},
      {"saving under its own name copies and deletes nothing",
       [](SaveLayout& f) { f.write(f.inLayouts("SALES.FRX"), "own"); },
       {Answer::path("SALES.FRX")},
       [](SaveLayout& f) { return vxsavfrm(f.inLayouts("SALES.FRX"), "Report", false, 8, true); }, "SALES.FRX",
       [](SaveLayout& f) {
         EXPECT_EQ(f.read(f.inLayouts("SALES.FRX")), "own layout");
         // Choosing the layout's own name must not raise an overwrite question either, and only
         // the path answer is queued.
         EXPECT_EQ(f.host->texts(rt::Shown::Kind::Message).size(), 0u);
       }},
      {"9 characters are refused at limit 8", nullptr,
       {Answer::path("NINECHARS.FRX"), Answer::button(1), Answer::path("EIGHTCHR.FRX")},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8, true); }, "EIGHTCHR.FRX",
       [kTooLong](SaveLayout& f) {
         // Exactly one refusal: NINECHARS has 9 characters without its extension, and EIGHTCHR
         // with 8 passes. Button 1 dismisses the message, after which the name is asked for again.
         ASSERT_EQ(f.messages().size(), 1u);
         EXPECT_NE(f.messages()[0].find(kTooLong), std::string::npos);
       }},
      {"8 characters are refused at limit 7", nullptr,
       {Answer::path("EIGHTCHR.FRX"), Answer::button(1), Answer::path("SEVENCH.FRX")},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Cross-tab", true, 7, true); }, "SEVENCH.FRX",
       [](SaveLayout& f) { EXPECT_TRUE(fs::exists(f.inLayouts("SEVENCH.FRT"))); }},
      {"the template is refused in the standard dialog", nullptr,
       {Answer::path("TEMPLATE.FRX"), Answer::button(1), Answer::path("OTHER.FRX")},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8, true); }, "OTHER.FRX",
       [](SaveLayout& f) {
         EXPECT_EQ(f.read(f.inLayouts("TEMPLATE.FRX")), "template layout");
         EXPECT_NE(f.lastMessage().find("template"), std::string::npos) << f.lastMessage();
       }},
      {"the template is refused in the program's own dialog",
       [](SaveLayout& f) {
         // False selects the program's own dialog, so the names come from NameForm and the host's
         // queue holds only the button for the refusal.
         f.set("pf_chgdir", Value::logical(false));
         NameForm::names = {"TEMPLATE.FRX", "OTHER.FRX"};
       },
       {Answer::button(1)},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8, true); }, "OTHER.FRX",
       [](SaveLayout& f) {
         // One showing for the refused template and one for the accepted name.
         EXPECT_EQ(NameForm::shown, 2);
         EXPECT_EQ(f.read(f.inLayouts("TEMPLATE.FRX")), "template layout");
         EXPECT_EQ(f.read(f.inLayouts("OTHER.FRX")), "edited layout");
       }},
      {"a layout of its own is kept unless the user agrees",
       [](SaveLayout& f) { f.write(f.inLayouts("OLD.FRX"), "old"); },
       {Answer::path("NEW.FRX"), Answer::button(2)},
       [](SaveLayout& f) { return vxsavfrm(f.inLayouts("OLD.FRX"), "Report", false, 8, true); }, "NEW.FRX",
       [](SaveLayout& f) {
         // Button 2 declines the deletion, so the old layout and its copy both remain.
         EXPECT_EQ(f.read(f.inLayouts("OLD.FRX")), "old layout");
         EXPECT_EQ(f.read(f.inLayouts("NEW.FRX")), "old layout");
       }},
      {"... and deleted when the user agrees",
       [](SaveLayout& f) { f.write(f.inLayouts("OLD.FRX"), "old"); },
       {Answer::path("NEW.FRX"), Answer::button(1)},
       [](SaveLayout& f) { return vxsavfrm(f.inLayouts("OLD.FRX"), "Report", false, 8, true); }, "NEW.FRX",
       [](SaveLayout& f) {
         EXPECT_FALSE(fs::exists(f.inLayouts("OLD.FRX")));
         EXPECT_FALSE(fs::exists(f.inLayouts("OLD.FRT")));
       }},
      {"a cancel deletes the temporary layout", nullptr, {Answer::cancel()},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8, true); }, "",
       [](SaveLayout& f) {
         EXPECT_FALSE(fs::exists(f.temp));
         EXPECT_FALSE(fs::exists(f.dir.file("out/SALES.FRT")));
       }},
      {"a copy that fails half-way leaves the target whole",
       [](SaveLayout& f) {
         // The target must exist beforehand, or there would be nothing for the failed copy to
         // damage.
         f.write(f.inLayouts("SALES.FRX"), "kept");
         // Throws at the step named "memo" and lets the other steps pass.
         setCopyStepHook([](const std::string& step) {
           if (step == "memo") throw std::runtime_error("disk full");
         });
       },
       // The warning that SALES exists, the name, yes to overwrite, the failure.
       {Answer::button(1), Answer::path("SALES.FRX"), Answer::button(1), Answer::button(1)},
       [](SaveLayout& f) { return vxsavfrm(f.temp, "Report", true, 8); }, "",
       [](SaveLayout& f) {
         EXPECT_EQ(f.read(f.inLayouts("SALES.FRX")), "kept layout");
         EXPECT_EQ(f.read(f.inLayouts("SALES.FRT")), "kept memo");
         EXPECT_EQ(f.read(f.temp), "edited layout");  // the user's edit is not thrown away
         for (const auto& e : fs::directory_iterator(f.folder))
           EXPECT_EQ(e.path().string().find(".kvtmp"), std::string::npos) << e.path();
         EXPECT_NE(f.lastMessage().find("disk full"), std::string::npos) << f.lastMessage();
       }},
  };
  fs::current_path(dir.path());
  // Read back from the system instead of taken from dir.path(), because the same folder may be
  // spelled differently, for example through a symbolic link.
  const fs::path home = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the fixture's files.
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    write(inLayouts("TEMPLATE.FRX"), "template");
    write(temp, "edited");
    set("rq_name", Value::text("SALES"));
    set("pf_chgdir", Value::logical(true));
    NameForm::names.clear(), NameForm::shown = 0;
    // Message counts in the checks are per case, so what earlier cases showed has to go.
    host->clearShown();
    setCopyStepHook(nullptr);
    // Runs after the resets so that its changes win. Of the settings, only rq_name and pf_chgdir
    // are restored above; a case that sets another one needs it reset there too.
    if (c.setup) c.setup(*this);
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(c.call(*this), c.result);
    // A leftover answer means an expected question was never asked, and it would otherwise be
    // taken by the next case.
    EXPECT_EQ(host->pendingAnswers(), 0u);
    EXPECT_EQ(fs::current_path(), home);  // the folder is changed only while asking
    if (c.check) c.check(*this);
  }
}

// Unlike the temporary layout, whose cancel gives "" and deletes it, a layout of its own survives
// and its full path comes back unchanged.
TEST_F(SaveLayout, ACancelKeepsALayoutOfItsOwn) {
  write(inLayouts("MINE.FRX"), "mine");
  host->queue(Answer::cancel());
  EXPECT_EQ(vxsavfrm(inLayouts("MINE.FRX"), "Report", false, 8, true), inLayouts("MINE.FRX"));
  EXPECT_EQ(read(inLayouts("MINE.FRX")), "mine layout");
}

TEST_F(SaveLayout, StoredNameWithoutTheLayoutPathRoutine) {
  EXPECT_EQ(storedLayoutName(inLayouts("SALES.FRX")), "SALES.FRX");
  // Only a file in the layouts folder is shortened to its bare name; one elsewhere keeps its path
  // so it can still be found.
  EXPECT_EQ(storedLayoutName(dir.file("out/SALES.FRX")), dir.file("out/SALES.FRX"));
  // The outer blanks and leading dots go, and each slash, colon and backslash becomes an
  // underscore. The result is a single name that cannot lead out of the folder, as the long
  // request name above relies on.
  EXPECT_EQ(fileComponent(" ../a/b:c\\d "), "_a_b_c_d");
}

}  // namespace
}  // namespace output
