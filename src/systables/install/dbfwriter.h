#pragma once
// Writes the installation's tables as table files with the run time's table engine, and reads them back.

#include "systables/install/installation.h"

namespace systables::install {

class DbfWriter : public TableWriter {
 public:
  // Writes every table under the folder, replacing files of the same names. The structure rows of
  // VXSYSOBJ get the structure-extended table of the table they describe.
  void write(const std::filesystem::path& root, const Installation& inst) override;
};

// Opens every table of the installation under the folder with the table engine and compares its fields
// and rows with the installation's. Empty when all match.
std::vector<std::string> compareWritten(const std::filesystem::path& root, const Installation& inst);

}  // namespace systables::install
