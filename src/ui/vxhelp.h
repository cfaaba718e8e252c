#pragma once
// vxhelp: the help service. One object, held in the run-wide value `gohelp`, answers one-line message
// texts by message number from the help table VX_HELP (status-line texts, some captions and prompts), and
// positions the table on a message's row for the windows that show its full help. A number without a
// row gets one, so that the people who write the help texts find every number the program asks for.
// Every request comes through the shell's vxmsghlp, which keeps the selected work area around the call.
//
// The class is entered in the class registry (class library "vxhelp") when this library is loaded; the
// start-up makes `gohelp` from it. Scripts reach its properties and methods by name.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace ui {

class vxhelp : public rt::Object {
 public:
  vxhelp();

  // The only entry. `action`: a message number (above 0), -1 to open the help table, -3 to edit the
  // one-line text of the current row, -4 to show its full help. `helpNumber`: the row of the full help
  // that goes with the message (empty or 0: the message's own). `title`: the title a row that has to be
  // added gets, or a text beginning "POSITION ONLY", which only positions the table on the row.
  // `subsystem`: up to 10 characters, upper-cased and padded. The answer: the one-line text for a message
  // number, true for a position-only request and a successful open, false for a failed open, else "".
  rt::Value do_(const rt::Value& action, const rt::Value& helpNumber = {}, const rt::Value& title = {},
                const rt::Value& subsystem = {});
  // Serves a message number or a position-only request from the stored arguments.
  void pzero();
  // Opens the help table `pg_helpfl` (shared, under VX_HELP, with the filter `pg_flthlp` and the order
  // MSG_NO); "*>True<*" or "*>False<*".
  std::string pminus1();
  // Adds the row of a missing message number and gives the answer.
  std::string add2file();
  // A value name without its subscript: "aX(3)" gives "aX()"; other names are returned unchanged.
  static std::string dropsubscript(std::string_view name);
  // Takes `help_file` and `vx_nomsg` from the run-wide values.
  void Init();

  std::string help_file;
  bool vx_nomsg = false;
  double nParm1 = 0;
  double nParm2 = 0;
  std::string cParm3;
  std::string cMsgSub = std::string(10, ' ');
  bool lPosOnly = false;
  std::string cReturn;

  std::string className() const override { return "vxhelp"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  void setLookupValues();
  void stamp();
  std::string defaultTitle_;
};

}  // namespace ui
