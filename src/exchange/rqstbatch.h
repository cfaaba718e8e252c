#pragma once
// cBatchrequest: the batch builder. It owns the working set TMP_BATCH of the batch being built (a
// cursor with the batch file's columns) and adds run steps to it; the request manager window makes one
// when it opens (class cBatchrequest of library vxrqstbatch) and drops it when it closes, which closes
// the working set. A site's configuration program may refuse each step at its "BATCH BUILDER ADD" hook.

#include <memory>
#include <string>
#include <string_view>

#include "model/object.h"

namespace exchange {

class cBatchrequest : public model::DynamicObject {
 public:
  cBatchrequest();
  ~cBatchrequest() override;
  std::string className() const override { return "cBatchrequest"; }

  // Makes the working set unless a table of that alias is open; the caller's table stays selected.
  void Init();
  // An empty batch table under `alias` ("VX_Batch" when empty) in a free work area, left selected.
  void CreateBatch(std::string_view alias);
  // Appends a run step for the request (unless `noInsert`) and counts it. False when the configuration
  // program refused the step: then nothing is left of it.
  bool addRequest(std::string_view requestName, bool noInsert = false);
  // Closes the working set.
  void Destroy();

  double requestcount() const;

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::shared_ptr<bool> alive_;  // false once the run that made the builder is ending
};

}  // namespace exchange
