#pragma once
// The report-set table's upgrade and the pack of the installed-printer table, the first two steps of the
// table upgrade. The report-set table is open exclusively under VXPREFER.

#include "systables/fieldlist.h"

namespace maintenance {

// The defaults the added fields get after the rebuild (see prefupgrade.cpp).
struct PreferenceMarks {
  bool grpopt = false, outfont = false, ctrwind = false, trimFilters = false, exclude = false, wizmnu = false,
       union_ = false, modjoin = false, rmctype = false, rmdtype = false, rmuseid = false, jnstyle = false,
       thrshld = false, runinst = false, instdbf = false, advsql = false, logqrys = false, forcepl = false,
       usehint = false, editfrx = false, gstyle = false, trimFolders = false, stylfl = false, startup = false,
       setup = false, pkpref = false, outjoin = false, colspc = false, cstyle = false, svon = false,
       didesc = false, remoteOn = false;
};

// The edits in their order; true when the list changed. `marks.remoteOn` tells whether PF_RMON had to be
// added (the older version's set-up has it).
bool editPreferenceFields(systables::FieldList& fields, PreferenceMarks& marks);

// Upgrades VXPREFER: "Modify..." double-click actions become "Edit" on every run; the edits; the rebuild
// under the report-set word; after a rebuild that succeeded, the tag pf_name and every row's defaults.
// Sets ploldversionisv6 (false when PF_RMON had to be added). False when the rebuild failed.
bool upgradePreferenceTable();

// Packs the installed-printer table (pg_prntfl, else VXPRINTF.DBF of the tables folder), asking for it
// when it is missing. False, after "Could not open Printer file - ", when it cannot be opened.
bool upgradePrinterTable();

}  // namespace maintenance
