#pragma once
// The report command of the output stage. Every preview, print and text-file output of a report passes
// through vxdorepo: it calls the site's hooks ("BEFORE REPORT", and "PRE BURST", "IN BURST", "POST BURST"
// around a burst), splits a burst request (rq_email "BURST-column") into one PDF per mail address, hands
// the output to the report-export program when the request uses the export engine, and otherwise shows a
// preview in the "Report Preview" host form or runs the command in the report engine. Qt-free.
//
// The print-command list of a run (gaoutstr) is a CommandList of report commands, never program text; a
// command that refers to ed_frxname or tmp_frxname finds its layout when it runs. It travels through the
// function registry (to the run's print stage) as a CommandListObject.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/command.h"
#include "runtime/value/value.h"

namespace output {

using CommandList = std::vector<rpt::ReportCommand>;

// gaoutstr as a value of the run time: the list is shared, so a callee that changes it changes the run's.
class CommandListObject : public rt::Object {
 public:
  explicit CommandListObject(std::shared_ptr<CommandList> list) : list_(std::move(list)) {}
  std::string className() const override { return "gaoutstr"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  const std::shared_ptr<CommandList>& list() const { return list_; }
  // The list a value holds; nullptr when it holds none.
  static std::shared_ptr<CommandList> of(const rt::Value& v);

 private:
  std::shared_ptr<CommandList> list_;
};

// What vxdorepo reaches outside itself; the defaults are the report engine, the report-export program,
// the preview host form and the mail sender. Tests put fakes in.
struct ReportServices {
  std::function<bool(const rpt::ReportCommand&, rpt::PrintJob*)> runCommand;  // rpt::run
  std::function<bool()> exportReport;                                        // the report-export program
  std::function<void(const rpt::ReportCommand&)> showPreview;                // vxreppreview
  // query::vxsendemail; burst mail (`burst`) goes by the mail server only.
  std::function<bool(const std::string& file, const std::string& to, bool burst)> sendMail;
};
ReportServices& reportServices();
// Puts the defaults back.
void resetReportServices();

// Runs one report command as described above. With a print job, printer output goes into it. False when a
// burst step failed (a recipient skipped or an export that wrote nothing) or a printer dialog was
// cancelled; a run error (an unknown burst column, a failing layout) is raised to the caller.
bool vxdorepo(const rpt::ReportCommand& command, rpt::PrintJob* job = nullptr);

// Plays a print-command list in order through vxdorepo; false when any command answered false.
bool playCommands(const CommandList& list, rpt::PrintJob* job = nullptr);

// Whether a burst recipient is one plain mail address (no CR or LF, local part @ domain with a dot).
bool validBurstAddress(const std::string& address);

// The report-export program with out_sendto set to `sendto` for the call and put back afterwards, the
// file named by lctmpoutfile. True only when it wrote that file.
bool exportAs(const std::string& sendto, const std::string& file);

}  // namespace output
