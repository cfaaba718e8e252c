/*
 * Moves the process into a temporary folder, points the settings at files there and swaps the
 * report services for lambdas that append to vectors, so a test can run output code and then
 * compare what was recorded. The hook function is registered once per process and cannot capture a
 * fixture, so it finds the current one through stage(), which the constructor sets. Rows come from
 * sales(), and the report that prints them is already saved by then. The destructor puts back the
 * services and the working folder, since both belong to the process and would outlive the test.
 */
#pragma once
// The fixture of the output-stage tests: a run in a folder of its own with a sales cursor, a one-line
// report over it, a configuration program that records the hook events, and the report services
// replaced by recorders (each test puts back the real ones it needs).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../reports/builder.h"
#include "../shell/systemtables.h"
#include "output/vxdorepo.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace output::testing {

struct Sale {
  const char* buyer;
  const char* email;
  const char* item;
  double amount;
};

class OutputStage : public ::testing::Test {
 protected:
  OutputStage() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    stage() = this;
    static const rt::FunctionRegistrar hooks{{"KVTESTHOOKS", 0, 1, [](std::vector<rt::CallArg>& a) {
      std::string event = a.empty() ? std::string() : a[0].value.asString();
      // Answered before the recording below, so this question does not show up in events and upset
      // a test that counts them.
      if (event == "EXISTENCE CHECK") return rt::Value::logical(true);
      stage()->events.push_back(event);
      // A test puts an event's name in suppressAt to have llreporun turned false at that moment.
      // The hook itself still answers true.
      if (event == stage()->suppressAt) rt::current().names().assign("llreporun", rt::Value::logical(false));
      return rt::Value::logical(true);
    }}};
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", dir.file("VXMSGSVC.DBF"));
    set("pg_config", "KVTESTHOOKS");
    set("rq_name", "SALES");
    set("out_sendto", "Screen");
    set("pf_output", "R");
    set("pf_outdir", dir.path() + "/");
    set("pf_frxdir", dir.path() + "/");
    set("ed_frxname", dir.file("sales.frx"));
    saveLayout(dir.file("sales.frx"));
    ReportServices& s = reportServices();
    s.runCommand = [this](const rpt::ReportCommand& c, rpt::PrintJob*) {
      ran.push_back(c);
      return true;
    };
    s.exportReport = [this] {
      exported.push_back(shell::textSetting("out_sendto") + ">" + shell::textSetting("lctmpoutfile"));
      return true;
    };
    s.showPreview = [this](const rpt::ReportCommand& c) {
      previewed.push_back(c);
      // Called after the command is recorded, so the callback can already look at previewed. An
      // empty function is skipped.
      if (onPreview) onPreview();
    };
    s.sendMail = [this](const std::string& file, const std::string& to, bool) {
      mails.push_back(to + ">" + file);
      return true;
    };
  }
  ~OutputStage() override {
    // The recorders capture this, so they must be gone before the fixture's members are destroyed.
    resetReportServices();
    std::filesystem::current_path(former_);
  }

  static OutputStage*& stage() {
    static OutputStage* s = nullptr;
    return s;
  }

  void set(const std::string& name, const std::string& value) { shell::setSetting(name, rt::Value::text(value)); }

  // The sales table as a file (so that dbfread can read it too), selected.
  rt::WorkArea& sales(const std::vector<Sale>& rows) {
    auto f = [](const char* name, char type, int width, int dec = 0) {
      rt::FieldDef d;
      d.name = name, d.type = type, d.width = width, d.decimals = dec;
      return d;
    };
    rt::WorkArea& a = rt::session().createTable(dir.file("sales.dbf"),
                                                {f("BUYER", 'C', 10), f("EMAIL", 'C', 60), f("ITEM", 'C', 10),
                                                 f("AMOUNT", 'N', 8, 2)});
    for (const Sale& s : rows) {
      a.appendBlank();
      a.replace("BUYER", rt::Value::text(s.buyer));
      a.replace("EMAIL", rt::Value::text(s.email));
      a.replace("ITEM", rt::Value::text(s.item));
      a.replace("AMOUNT", rt::Value::number(s.amount, 8, 2));
    }
    // Appending leaves the last row current; a test expects to start on the first.
    a.goTop();
    return a;
  }

  // One sale a line: "item|amount".
  static void saveLayout(const std::string& file) {
    rpt::testing::Builder b;
    b.band(rpt::band::PageHeader, 3000);
    b.band(rpt::band::Detail, 2500);
    b.text(0, "Sales", 500, 0, 30000);
    // A sale of {"anna", ..., "pen", 1.5} prints as "anna: pen|1.50": STR pads the number to 8
    // places and ALLTRIM takes the blanks off again.
    b.field(1, "ALLTRIM(BUYER) + ': ' + ALLTRIM(ITEM) + '|' + ALLTRIM(STR(AMOUNT, 8, 2))", 0, 0, 40000);
    b.layout().save(file);
  }

  static rpt::ReportCommand previewCommand() {
    rpt::ReportCommand c;
    // The command carries the name of the setting that holds the layout's path, not the path. The
    // constructor points ed_frxname at sales.frx.
    c.layoutVariable = "ed_frxname";
    c.target = rpt::ReportCommand::Target::Preview;
    return c;
  }

  // The data-item table Rpt_Ditem as a cursor of its real structure (the selected area stays).
  static rt::WorkArea& dataItems() {
    std::vector<rt::FieldDef> fields;
    for (const auto& d : systables::dataItemTable().fields) {
      rt::FieldDef x;
      x.name = std::string(d.name), x.type = d.type, x.width = d.width, x.decimals = d.decimals;
      fields.push_back(x);
    }
    rt::Session& s = rt::session();
    const int former = s.selected();
    rt::WorkArea& items = s.createCursor("Rpt_Ditem", fields);
    s.select(former);
    return items;
  }

  rt::TestRuntime t;
  rt::testing::TempDir dir;
  std::shared_ptr<rt::ScriptedHost> host;
  std::vector<std::string> events, exported, mails;
  std::vector<rpt::ReportCommand> ran, previewed;
  std::function<void()> onPreview;
  std::string suppressAt;

 private:
  std::filesystem::path former_;
};

}  // namespace output::testing
