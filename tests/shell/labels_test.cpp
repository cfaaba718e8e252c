#include "shell/labels.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/functions.h"

namespace shell {
namespace {

TEST(Plural, EnglishAddsAnSUnlessTheWordEndsInOne) {
  struct Case {
    const char* language;
    const char* word;
    const char* plural;
  } cases[] = {
      {"Original", "Report Set", "Report Sets"},
      {"Original", "Requests", "Requests"},
      {"Original", "FOLDERS", "FOLDERS"},
      {"English", "Request   ", "Requests  "},   // padded to 10: the plural keeps the width
      {"Test", "Relation", "Relations"},        // 8 letters, no padding: the plural grows
      {"Original", "Item", "Items"},
      {"Original", "", "s"},
      {"Eng", "Request", "Requests"},           // a part of one of the English names counts as English
      {"", "Request", "Requests"},
      {"French", "Request", "Request"},         // no configuration program: unchanged
      {"French", "Request   ", "Request   "},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    t->names().assign("_intllang", rt::Value::text(c.language));
    t->names().assign("pg_config", rt::Value::text("NoConfig"));
    EXPECT_EQ(vxplural(c.word), c.plural) << c.language << ": \"" << c.word << '"';
  }
}

TEST(Plural, OtherLanguagesAskTheConfigurationProgram) {
  rt::TestRuntime t;
  t->names().assign("_intllang", rt::Value::text("German"));
  t->names().assign("pg_config", rt::Value::text("kvtest_plurals"));
  static std::vector<std::string> events;
  events.clear();
  rt::functions().add({"kvtest_plurals", 1, 1, [](std::vector<rt::CallArg>& args) {
                         events.push_back(args[0].value.asString());
                         rt::Names& n = rt::current().names();
                         std::string word = n.value("string").asString();
                         n.assign("ret_val", rt::Value::text(word == "Anfrage" ? "Anfragen" : word));
                         return rt::Value::logical(true);
                       }});
  EXPECT_EQ(vxplural("Anfrage   "), "Anfragen  ");
  EXPECT_EQ(vxplural("Satz"), "Satz");
  EXPECT_EQ(events, (std::vector<std::string>{"PLURALIZE", "PLURALIZE"}));
  EXPECT_FALSE(t->names().exists("ret_val")) << "the hook's values end with the call";
  EXPECT_FALSE(t->names().exists("string"));
}

TEST(InterfaceWords, WordsOnlyLeavesTheProgramTextsAlone) {
  rt::TestRuntime t;
  t->names().assign("pg_fltlbl", rt::Value::text("site's own"));
  vxsetlbl(true);
  EXPECT_EQ(t->names().value("lb_asktxt").asString(), "(ask at runtime)");
  EXPECT_EQ(t->names().value("lb_optimize").asString(), " (R)");
  EXPECT_EQ(t->names().value("vx_agoplen").asNumber(), 7);
  EXPECT_EQ(t->names().value("pg_fltlbl").asString(), "site's own");
  EXPECT_FALSE(t->names().exists("pg_shutdn1"));

  t->names().assign("lb_request", rt::Value::text("Report"));  // a site's hook renamed it
  vxsetlbl();
  EXPECT_EQ(t->names().value("lb_request").asString(), "Request") << "every pass assigns the words again";
  EXPECT_EQ(t->names().value("pg_fltlbl").asString(), "Filter:");
  EXPECT_EQ(t->names().value("pg_shutdn1").asString(), "You must exit Kelvane! before quitting.");
  {
    auto routine = t->names().pushFrame();
    vxsetlbl(true);
  }
  EXPECT_TRUE(t->names().exists("lb_summary")) << "the words are global, not private to the caller";
}

}  // namespace
}  // namespace shell
