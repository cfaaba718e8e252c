#pragma once
// The collections over five more system tables: the requests of the current preference set
// (vorequest), its relationships (vojoins), the label stocks (volabels, record class olabel), its data
// items (vodataitems) and the run queue (vxschedules, record class vxschedule). Each lists its table in
// a key array that the application object's loaders fill with one query.
//
// The request and data-item record classes (orequest, odataitem) are made by name through the class
// registry, like every record class; the request object is reached by name only.

#include <string>

#include "model/sitem.h"
#include "model/vkelinfo.h"

namespace model {

class vorequest : public vkelinfo {
 public:
  vorequest();
  std::string className() const override { return "vorequest"; }
  // A new request of the type (selected): a cross-tab request ("Cross..." in any letter case) counts,
  // with its total row and column on; a label request ("Label...") has the output type "Label".
  rt::Value AddItem(std::string_view type);
  rt::Value AddItem() override { return AddItem(""); }
  // The key array: rq_name, rq_desc, rq_reqtype, rq_notes of every request, by name.
  int load();
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

class vojoins : public vkelinfo {
 public:
  vojoins();
  std::string className() const override { return "vojoins"; }
  // alias1 and alias2, each without trailing blanks, joined by one blank.
  std::string GetKey() const override;
  // The key array: the key text padded to 125 characters (a row finds its record without the padding).
  int load();
};

class volabels : public vkelinfo {
 public:
  volabels();
  std::string className() const override { return "volabels"; }
  std::string GetKey() const override { return "NAME"; }
  // The key array: every stock's name, by name.
  int load();
};

// A label stock: every field of its record under the field's name, and the stock's name as `LabelName`.
// Label stocks are not written through the object model: Update gives false.
class olabel : public sitem {
 public:
  std::string className() const override { return "olabel"; }
  void Init(bool adding, const rt::ObjectRef& app) override;
  bool Update() override { return false; }
};

class vodataitems : public vkelinfo {
 public:
  vodataitems();
  std::string className() const override { return "vodataitems"; }
  std::string GetKey() const override { return "rdi_name"; }
  // Takes the selected item out of every request that uses it: its column, and every filter line on it
  // (last to first); each request changed is stored. The request collection is left on the last one.
  void removefromrequests();

  double DataItemLength = 28;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

class vxschedules : public vkelinfo {
 public:
  vxschedules();
  std::string className() const override { return "vxschedules"; }
  // Selects row n and deletes it as Delete does.
  int Remove(size_t n);
  void Remove() override { Delete(); }
  // Deletes the selected run (0, -2001, -2002 as the base), and then erases its output file: the run's
  // outputfile inside the current set's output folder. A name that is absolute, climbs with "..", or leads
  // outside the output folder erases nothing.
  int Delete() override;
  // The key array: reqid, request, tposted, cstatus, tupdated of every queued run, by tposted.
  int load();
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string outputFolder() const;
};

// A queued run's name (reqid): 15 random characters, so that runs queued by several users at one moment
// (or on clocks that agree) never share one.
std::string newRunId();

// One queued run: every field of its row under the field's name, the field ERROR as `ErrorMsg`.
class vxschedule : public sitem {
 public:
  std::string className() const override { return "vxschedule"; }
  void Init(bool adding, const rt::ObjectRef& app) override;
};

// The file a run's output name gives inside an output folder, or empty when the name is empty, absolute,
// holds a ".." part, or resolves (links followed) outside the folder.
std::string outputFileInside(std::string_view folder, std::string_view name);

}  // namespace model
