#pragma once
// What the Reindex Status window shows and does, without a screen: one row per table as the run's loop
// advances (alias, the file's last 35 characters or the reason it was skipped, the record count before
// packing, the count after packing and then "X"), the caption naming the report set, and the lines
// "Calling Index" and "Removing Index" of INDEX.LOG when the window opens and closes. The window
// (reindexform.h, the class "vxreindex") runs `reindex` once, a second after it opened.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/reindex.h"
#include "shell/forms.h"

namespace maintenance {

class ReindexStatus : public shell::FormLogic {
 public:
  struct Line {
    std::string alias, file, records, indexed;
  };

  // The requested name ("ALL" when empty), current-file mode, and whether the window closes itself.
  ReindexStatus(std::string cFile, bool lCurFile, bool noStop);
  std::string className() const override { return "vxfrmreindex"; }

  // The window opens and closes: the lines of INDEX.LOG in the working folder.
  void Init();
  void Destroy();

  // Runs the loop the run handed over (once); afterwards `finished` is true.
  void reindex();
  std::function<void(ReindexStatus&)> loop;

  // The sinks of the run's loop.
  void begin(std::string_view alias);
  void update(const ReindexRow& row);
  void setStarted(std::string_view set);

  const std::string& caption() const { return caption_; }
  const std::vector<Line>& rows() const { return rows_; }
  const std::string& cFile() const { return cFile_; }
  bool lCurFile() const { return lCurFile_; }
  bool noStop() const { return noStop_; }
  bool finished() const { return finished_; }
  // Told of every change (the window shows it at once).
  std::function<void()> changed;

 private:
  void log(std::string_view line);
  void notify();
  std::string cFile_;
  bool lCurFile_, noStop_;
  bool finished_ = false, ran_ = false, initialised_ = false, destroyed_ = false;
  std::string caption_ = "Reindex Status";
  std::vector<Line> rows_;
};

}  // namespace maintenance
