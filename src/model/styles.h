#pragma once
// The layout styles: the fonts, sizes and type styles of every band of a generated report, its
// description, templates and sample images. vostyles lists the styles shown in windows (the style table,
// open under `_VXSTYLES`) in display order; ostyle is one style. A style's four sample images are rows of
// the system-object table ("NEW REQUEST SAMPLE", kind and the style's name in capitals).

#include <string>

#include "model/sitem.h"
#include "model/vkelinfo.h"

namespace model {

class ostyle : public sitem {
 public:
  ostyle();
  std::string className() const override { return "ostyle"; }

  // A stored style from the current record of the style table, or a new style ("New Style"); then the
  // image names recorded for it.
  void Init(bool adding, const rt::ObjectRef& app) override;
  // Stores the style and records its images: 0, or -6000 (the style table is not open), -6601 (no name or
  // the placeholder), -6602 (a band font empty), -6603 (a band size zero). A refused update writes
  // nothing anywhere. A style without a record number is found by its exact name.
  int update();
  bool Update() override { return update() == 0; }
  // Records one sample image of the style in the system-object table that is current: an empty name
  // clears the image of an existing row and adds none.
  void updatesysobj(std::string_view kind, std::string_view file);

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string textOf(std::string_view property) const;
  double numberOf(std::string_view property) const;
  // The record the style is written to: nRec, the style of this name, or a new one.
  rt::WorkArea* styleRecord(bool& appended);
  void readImages();
  void writeImages();
};

class vostyles : public vkelinfo {
 public:
  vostyles();
  std::string className() const override { return "vostyles"; }
  // The key array: style_name and displayord of the styles shown in windows, by displayord.
  int load();
};

inline constexpr const char* kSampleClass = "NEW REQUEST SAMPLE";

}  // namespace model
