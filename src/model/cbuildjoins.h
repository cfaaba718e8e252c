#pragma once
// cbuildjoins: the join-path builder as the request object runs it. It is the query's builder (cbuildj)
// over the request's own data sources: the FROM list is the request's `aDataSources` (its first
// `DataSourceCount` entries), every search runs on the work area `cJoinAlias` names, the largest weight
// comes from Rpt_Join when that is open (else from _VXJOINS), an intermediate table that a dialect needs
// goes into `aDataSources` after the request's own and then into q_fromary, and each extended candidate
// path adds its last table and "+" to CHECK.TXT in the working folder.
//
// Its objects are reached by name: `oCurrentRequest` (the request of `RequestName`, fetched from the
// application object's `Requests` when the held one is missing or has another name), `oKelvane` (the
// screen's oVX, else the main program's loVX, else a new application object at the working folder) and
// `oCurrentPreference` (held for the caller, not read).

#include <memory>
#include <string>
#include <string_view>

#include "model/object.h"

namespace model {

class orequest;

class cbuildjoins : public DynamicObject {
 public:
  cbuildjoins();
  ~cbuildjoins() override;
  std::string className() const override { return "cbuildjoins"; }

  // The join string of the request's first `tnFromCnt` data sources; with `tlCreateJoinTable` the chosen
  // relationships become rows of VXCJOINS, which must be open.
  std::string getjoinstring(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin = false, bool tlSilent = false);

  std::string cJoinAlias = "rpt_join";
  std::string RequestName;
  rt::ObjectRef oCurrentPreference;
  void setRequest(const rt::ObjectRef& request) { request_ = request; }
  void setKelvane(const rt::ObjectRef& app) { app_ = app; }
  // Drops the references to the request, the application object and the report set.
  void release();

  rt::ObjectRef oCurrentRequest();
  rt::ObjectRef oKelvane();

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  class Source;
  std::unique_ptr<Source> source_;
  rt::ObjectRef request_, app_;
};

// Appends text to CHECK.TXT in the working folder (created when missing), or in the user's own folder
// (shell::ownFilesFolder) when the working folder cannot be written.
void appendCheckText(std::string_view text);

}  // namespace model
