#pragma once
// The table upgrade: brings an installation's own tables to the structures this program expects, in
// place and without a version stamp (each table's step decides from its fields what to change): the
// report-set and printer tables, then every report set's request, data item, relationship and style
// tables, then the stored structures of VXSYSOBJ and the folder tables that sets lack; then the tables
// open again. Every rebuild writes beside the table and renames, so a failure leaves the old table whole.
//
// Progress goes to the File Verification window (the class "frmupdate"); headless runs put it on the
// status line. The question about rdi_misc values is the window "frmupdatemisc"; without a window the
// answer is No.

#include <string>
#include <string_view>

namespace maintenance {

// True only when every step finished; a stop part-way returns false after a message that names the
// report set and the table where it stopped.
bool vxupdate();

// The phase of the stored structures and the folder tables: the problems found, one text (empty when
// there were none).
std::string updateSystemObjects();

// A folder value with its separator: empty stays empty (it means the default); one ending in "\" or "/"
// stays; otherwise the separator the value already uses is added, else "/".
std::string withSeparator(std::string_view folder);

// The name of a new folder table beside a request file: the first four characters of the request file's
// stem and "grps.dbf", with a number added while that name is taken.
std::string newFolderFile(std::string_view requestFile);

}  // namespace maintenance
