#pragma once
// The sample rows the live preview draws: a few rows of the request's result, read by the query engine's
// "SAMPLE" only when the statement that "SQL-STRING" builds differs from the one the kept rows came from
// (a font, a width, a heading or an alignment never reads them again). The request's values are pushed by
// its refresh() into a private frame of named values, so the editor's current request values stay as they
// were. One read at a time: a change while one runs stops it and a fresh one follows. Esc stops it, an
// error is kept as text for the status line, and in both cases the preview draws the stored samples.
// Nothing is shown in a box and nothing is written to a table.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "query/vxreqpro.h"
#include "runtime/resultset.h"

namespace model {
class orequest;
}

namespace workbench {

class PreviewSample {
 public:
  // How the statement is built and the sample read, inside the private frame that holds the request's
  // values; by default the query engine's "SQL-STRING" and sampleQuery(). Tests count the reads here.
  struct Engine {
    std::function<std::string()> statement;
    std::function<query::Sample()> read;
  };
  static Engine queryEngine();

  explicit PreviewSample(Engine engine = queryEngine());
  ~PreviewSample();

  // Brings the sample up to date with the request; answers whether rows were read. While a read runs, a
  // call stops it (through the Host's Esc) and the read starts again once it has stopped.
  bool update(model::orequest& request);

  // The rows read, or nullptr when the preview draws the stored samples.
  const rt::ResultSet* rows() const { return haveRows_ ? &rows_ : nullptr; }
  // The sample's field names, by column.
  std::vector<std::string> fields() const;
  // The first three distinct values of the request's column `axis` (1 the rows, 2 the columns of a
  // cross-tab) among the sample rows, in the order of the axis's sort line (descending when its order
  // begins with "D"; as read when the request has no such line), each in its shown text form. Empty and
  // null values are skipped; fewer than three when the sample holds fewer, none without rows.
  std::vector<std::string> axisValues(model::orequest& request, int axis) const;
  // What the status line says about the sample ("" once rows are read).
  const std::string& status() const { return status_; }
  bool running() const { return running_; }
  // Forgets the rows and closes the sample cursor (the editor closes).
  void close();

  static constexpr const char* kReading = "Reading sample rows... (Esc to stop)";
  static constexpr const char* kStopped = "Sample stopped: the preview shows the stored samples.";

 private:
  bool read(model::orequest& request);

  Engine engine_;
  rt::ResultSet rows_;
  bool haveRows_ = false;
  std::string statement_;  // the statement the kept rows (or the last failure) came from
  std::string status_;
  bool running_ = false, again_ = false;
};

// Pushes the request's values into a private frame for `work`: every name refresh() writes is declared
// private to the frame first, so the caller's values of those names are as they were afterwards.
void withRequestValues(model::orequest& request, const std::function<void()>& work);

}  // namespace workbench
