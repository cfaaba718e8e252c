/*
 * Compares the program's table of default settings with the variables that assignSettings leaves
 * in the runtime's names. The fixture supplies fixed folders, a fixed unique name and a fixed
 * first action, so computed defaults have exact expected values. Two tests walk programSettings()
 * and therefore cover a newly added setting by its name and type alone. The others check single
 * values and what happens when settings are assigned again or a folder changes later.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace shell {
namespace {

using rt::Value;

class SettingsTest : public ::testing::Test {
 protected:
  // The label lb_prefset has to exist before the settings are assigned, because the heading
  // pg_prfhdr2 contains its text.
  SettingsTest() {
    inputs.curDir = "/site/";
    inputs.tempDir = "/tmp/";
    inputs.unique = "ABCDEFGH";
    inputs.build = "1.0";
    inputs.firstAction = "RUN";
    // This sets the width of the user column in pg_prfhdr2: the four letters of User are followed
    // by 16 blanks to fill 20.
    inputs.userWidth = 20;
    t->names().assign("lb_prefset", Value::text("Report Set"));
  }
  // Runs the groups in one fixed order with the same inputs, after which each listed setting is
  // expected to exist.
  void assignAll() {
    for (SettingGroup g : {SettingGroup::Early, SettingGroup::RunState, SettingGroup::Flags, SettingGroup::FirstRun,
                           SettingGroup::SecondRun, SettingGroup::Defaults, SettingGroup::Last})
      assignSettings(g, inputs);
  }
  rt::TestRuntime t;
  SettingInputs inputs;
};

// Names must be unique whatever their letter case, since they are compared in upper case. The part
// before the first underscore is the family, so pg_helpfl belongs to pg; a name without an
// underscore fails unless it is one of the exceptions.
TEST_F(SettingsTest, EveryDefaultHasItsFamilyAndItsType) {
  assignAll();
  std::set<std::string> seen;
  const std::set<std::string> families = {"pg", "pf", "lg", "vx", "k", "gf", "fen", "rq", "help", "g"};
  for (const Setting& s : programSettings()) {
    std::string name(s.name);
    EXPECT_TRUE(seen.insert(rt::upperName(name)).second) << name << " twice";
    size_t us = name.find('_');
    // The colour clauses and the copy-notice flag have no family.
    bool colour = name.find("color") != std::string::npos || name == "vxlcopynotify";
    EXPECT_TRUE(colour || (us != std::string::npos && families.count(name.substr(0, us)))) << name;
    const rt::Variable* v = t->names().find(name);
    ASSERT_NE(v, nullptr) << name;
    // The type letter in the table must agree with the value really assigned. An object setting
    // starts as null, and an unknown letter is a failure, so a new type needs its own case here.
    switch (s.type) {
      case 'A': EXPECT_TRUE(v->isArray()) << name; break;
      case 'C': EXPECT_TRUE(v->value.isText()) << name; break;
      case 'N': EXPECT_TRUE(v->value.isNumeric()) << name; break;
      case 'L': EXPECT_EQ(v->value.typeLetter(), 'L') << name; break;
      case 'O': EXPECT_TRUE(v->value.isNull()) << name; break;
      default: ADD_FAILURE() << name << " has type " << s.type;
    }
  }
}

// The drawing marks line up the summaries' columns: each is one character, whatever the code page.
TEST_F(SettingsTest, EveryDrawingMarkIsOneCharacter) {
  assignAll();
  size_t marks = 0;
  for (const Setting& s : programSettings()) {
    const std::string name(s.name);
    if (!name.starts_with("gf_")) continue;
    ++marks;
    const std::string mark = t->names().value(name).asString();
    // The count is in characters, not bytes: a line-drawing mark takes three bytes in UTF-8 but
    // must count as one.
    EXPECT_EQ(rt::chars::count(mark), 1u) << name << " is " << mark;
    // A first byte of 0x80 or more rules out a plain ASCII character in place of the mark.
    EXPECT_GE(static_cast<unsigned char>(mark[0]), 0x80u) << name << " is " << mark;
  }
  // Without this the test would pass if no setting began with gf_.
  EXPECT_GT(marks, 0u);
}

TEST_F(SettingsTest, ComputedDefaultsAndTheValuesOtherPartsRelyOn) {
  assignAll();
  auto text = [&](const char* n) { return t->names().value(n).asString(); };
  auto num = [&](const char* n) { return t->names().value(n).asNumber(); };
  EXPECT_EQ(text("pg_helpfl"), "DBFS\\VXMSGHLP.DBF");
  EXPECT_EQ(text("pg_usertab"), "DBFS\\VXUSERTB.DBF");
  EXPECT_EQ(text("pg_prdevf"), "/site/VXPRDEVF.DBF");
  EXPECT_EQ(text("pf_expdr"), "/site/Exports");
  EXPECT_EQ(text("pg_wpheadr"), "/site/VXHEADER.WP");
  EXPECT_EQ(text("vx_viewfl"), "/tmp/ABCDEFGH.VUE");
  EXPECT_EQ(text("vx_msgfl"), "DBFS\\VXMSGSVC.DBF");
  EXPECT_EQ(num("vx_wait"), 30);
  EXPECT_EQ(text("vx_seclvl"), "*");
  EXPECT_EQ(text("pf_rmctype"), "Kelvane");
  EXPECT_EQ(text("pg_exclusive"), "OFF");
  EXPECT_TRUE(t->names().value("pg_loadlibs").asLogical());
  EXPECT_EQ(text("gf_hline"), "─");
  EXPECT_EQ(text("gf_dnarrow"), "↓");
  // "User" as wide as the command table's user_id.
  EXPECT_EQ(text("pg_prfhdr2"), " " + std::string("Report Set") + std::string(16, ' ') + "User" +
                                    std::string(16, ' ') + " Department");
  // Lines per page: paper size 2 in landscape; the default lines per page from the first row.
  rt::Array& lpp = t->names().array("pg_maxlpp");
  ASSERT_EQ(lpp.rows(), 10u);
  EXPECT_EQ(lpp.at(4, 1).asNumber(), 2);
  EXPECT_EQ(lpp.at(4, 2).asString(), "L");
  EXPECT_EQ(lpp.at(4, 3).asNumber(), 51);
  EXPECT_EQ(lpp.at(4, 4).asNumber(), 135);
  EXPECT_EQ(lpp.at(4, 5).asNumber(), 225);
  EXPECT_EQ(num("pg_paglin"), 66);
  EXPECT_EQ(t->names().array("pg_webcodes").at(6).asString(), "<HI>");
  // The export name is an expression evaluated when exporting (the test clock: 2024-01-15 10:30).
  std::string name = rt::evaluate(text("pg_exportname")).asString();
  // The user's name is part of the export name only when the environment has one, so the expected
  // text is built the same way and the test also passes where USER is unset or empty.
  const char* user = std::getenv("USER");
  EXPECT_EQ(name, std::string("KelvaneExport202401151030") + (user && *user ? std::string("-") + user : "") + ".VXX");
  EXPECT_NE(rt::evaluate(text("pg_exporteval")).asString().find("prepared on 01/15/24 by "), std::string::npos);

  // Assigning the group a second time replaces the values already there: pg_loadlibs was true for
  // RUN and becomes false for UPDATE.
  inputs.firstAction = "UPDATE";
  assignSettings(SettingGroup::Defaults, inputs);
  EXPECT_FALSE(t->names().value("pg_loadlibs").asLogical());
}

// The table paths are joined once, when the group is assigned, and stored as finished text.
// Changing pg_dbfdir afterwards does not move pg_paperfl, which keeps the folder DBFS.
TEST_F(SettingsTest, TableFilesFollowTheFolderAsItStandsWhenAssigned) {
  assignSettings(SettingGroup::Defaults, inputs);
  t->names().assign("pg_dbfdir", Value::text("ELSEWHERE\\"));
  EXPECT_EQ(t->names().value("pg_paperfl").asString(), "DBFS\\VXPAPER.DBF");
}

}  // namespace
}  // namespace shell
