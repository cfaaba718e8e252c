#pragma once
// The layout preparation of a report or label run: generates the layout of a request without a custom one
// (vxfrxgen, vxlbxgen), decides whether a custom layout prints graphically or with its character records
// (converting MAC records to WINDOWS ones), and completes the print settings (page width, paper size).
// It reads and sets the run's values: out_type, run_opt, out_sendto, out_frx, out_style, glxtab,
// ed_frxname, lccurpform, gnrptpform, gapsettings and pg_tranopt. The query engine calls it through its
// RunServices table, which this folder fills when it loads. Qt-free.

#include <functional>
#include <string>

namespace layout {

// The seams of the preparation; each defaults to the real step.
struct PrepareSteps {
  std::function<bool(const std::string& file, const std::string& type)> report;  // vxfrxgen
  std::function<bool(const std::string& file, const std::string& type)> label;   // vxlbxgen
  std::function<int(const std::string& file)> transport;                         // MAC to WINDOWS
};

// True when the layout is ready.
bool vxprpfrx(const PrepareSteps& steps = {});

// The character page size of a run's layout: the height and width of the header record of platform "DOS"
// for a report that is not a cross-tab; both 0 otherwise, or when there is no such record.
void fnGetFrxHW(const std::string& file, double& height, double& width);

}  // namespace layout
