#pragma once
// A stand-in for the importer cImpRqst: ImpFile loads the requests a test gave it for a path into
// RQSTOUT (or fails with its cMsg), Import records that it ran and answers true, or false with `refusal`
// as its cMsg.

#include <map>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace reqmgr::testing {

class FakeImporter : public rt::Object {
 public:
  struct Request {
    std::string name, desc, type;
  };
  struct File {
    std::vector<Request> requests;
    int joins = 0;
    int items = 0;
  };
  std::map<std::string, File> files;  // by path
  std::string failure;                // cMsg of a path that is not in `files`
  std::string refusal;                // when not empty, Import answers false with it as cMsg
  int imports = 0;
  bool lRemove = false;
  std::string cImportFile;
  double nJoins = 0, nDataItems = 0;

  std::string className() const override { return "cImpRqst"; }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    const std::string n = shell::text::upper(name);
    if (n == "CMSG") out = rt::Value::text(refusal.empty() ? failure : refusal);
    else if (n == "CIMPORTFILE") out = rt::Value::text(cImportFile);
    else if (n == "NJOINS") out = rt::Value::number(nJoins);
    else if (n == "NDATAITEMS") out = rt::Value::number(nDataItems);
    else if (n == "LREMOVE") out = rt::Value::logical(lRemove);
    else return false;
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    const std::string n = shell::text::upper(name);
    if (n == "LREMOVE") lRemove = v.asLogical();
    else if (n == "NJOINS") nJoins = v.asNumber();
    else if (n == "NDATAITEMS") nDataItems = v.asNumber();
    else return false;
    return true;
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    const std::string n = shell::text::upper(name);
    if (n == "IMPFILE") {
      const std::string path = args.empty() ? std::string() : args[0].asString();
      auto it = files.find(path);
      result = rt::Value::logical(it != files.end());
      if (it == files.end()) return true;
      rt::Session& s = rt::session();
      const int area = s.selected();
      if (rt::WorkArea* old = s.find("RQSTOUT"); old && old->used()) s.close(old->number());
      rt::WorkArea& out = s.createCursor("RQSTOUT", {{"RQ_NAME", 'C', 15}, {"RQ_DESC", 'C', 75}, {"RQ_REQTYPE", 'C', 20}});
      for (const Request& r : it->second.requests) {
        out.appendBlank();
        out.replace("rq_name", rt::Value::text(r.name));
        out.replace("rq_desc", rt::Value::text(r.desc));
        out.replace("rq_reqtype", rt::Value::text(r.type));
      }
      s.select(area);
      cImportFile = path;
      nJoins = it->second.joins;
      nDataItems = it->second.items;
      return true;
    }
    if (n == "IMPORT") {
      ++imports;
      result = rt::Value::logical(refusal.empty());
      if (refusal.empty()) nJoins = nDataItems = 0;
      return true;
    }
    return false;
  }
};

}  // namespace reqmgr::testing
