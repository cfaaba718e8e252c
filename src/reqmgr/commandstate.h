#pragma once
// The request manager window's command state: which commands are shown, enabled and checked, as the
// lmenu_ flags of the window. The set-up (menusetup) sets the rights-based flags once when the window
// starts; the refresh (rq_readwhen) sets the request-based ones each time the selection changes. Both read
// one plain record of what they depend on, gathered from the run's values, the application object and the
// window, so the rules are tested as tables.
//
// One rights function serves both, so an entry the set-up shows is not taken away by the first refresh
// for the same user; the data dictionary depends on the rights alone; New is gated by the preference
// set's lock on new requests and the designer right.

#include <string>

#include "reqmgr/reqmgrwindow.h"

namespace reqmgr {

struct CommandInput {
  bool fullAccess = true;  // vx_seclvl is "*"
  bool useLogin = false;   // pg_uselogin
  bool lgDesign = false, lgAdmin = false;
  bool lockNew = false, lockMod = false, lockDel = false;
  std::string user;  // pf_user
  // preference properties
  bool showSql = false, accessDataItems = false, allowEditComments = false, allowPreferencePicker = false,
       allowBatchBuilder = false, allowSetupWizard = false, allowAdmin = false;
  // user properties
  bool designer = false, overridePrivileges = false, allowImport = false, allowExport = false, adminUser = false;
  bool showToolbar = true, showTree = true, showDescBar = true;
  bool noDataItems = false;  // rq_nodataitems
  // the selected request (the request table's current row)
  bool atEnd = true;
  std::string owner, reqType, outType;
  // the part lock rule (model::partLocked) over the row's lock flags and owner: the part is closed
  bool fldLocked = false, fltLocked = false, srtLocked = false, outLocked = false;
  std::string crossTabWord = "Cross-Tab";  // lb_xtab
  // the list and the tree
  int listCount = 0;
  bool listSelected = false;
  int treeNodes = 0;
  bool adminProgram = false;  // the administrator program can be found
  bool aboutVx = true;        // pg_aboutvx

  // The record as the run stands: the request table's current row and the run's values.
  static CommandInput gather(int listCount, bool listSelected, int treeNodes);
};

// The rights the set-up and the refresh share.
struct CommandRights {
  bool create = true;   // New
  bool design = true;   // Edit, Save As (and the double-click edits)
  bool remove = true;   // Delete shown
  bool dataDict = true;
  bool sysAdmin = true, setupWizard = true, upgrade = true;
  bool batch = true;
  bool repair = true;   // Detect and Repair, Reindex Files: full access only
};
CommandRights commandRights(const CommandInput& in);

// The set-up's rights steps (after the view steps); sets pf_run_mod to "RUN" for a user who may not edit.
void menusetup(WindowProperties& flags, const CommandInput& in);
// The refresh's flag rules (steps 1 and 2).
void rq_readwhen(WindowProperties& flags, const CommandInput& in);

}  // namespace reqmgr
