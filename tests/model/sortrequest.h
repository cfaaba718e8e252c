#pragma once
// A request stand-in for the sort and calculation collections: besides the columns it keeps the group
// count, the request type, the grand-total caption and the custom content entries that a save sets.

#include <map>
#include <string>
#include <vector>

#include "requeststandin.h"

namespace model::testing {

class SortRequest : public StandInOwner {
 public:
  SortRequest() : StandInOwner(true) {
    addProperty("GroupCount", rt::Value::number(0));
    addProperty("RequestType", rt::Value::text("Detail"));
    addProperty("TotalCaption", rt::Value::text("GRAND TOTAL"));
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!isName(name, "setcustomcontent")) return StandInOwner::callMethod(name, args, result);
    customContent[textArg(args, 0)] = textArg(args, 1);
    result = rt::Value::logical(true);
    return true;
  }
  double groupCount() const {
    rt::Value v;
    getProperty("GroupCount", v);
    return v.asNumber();
  }
  std::map<std::string, std::string> customContent;
};

}  // namespace model::testing
