#pragma once
// The Reindex Status window, the class "vxreindex" of the library "vxgenforms": the list of tables with
// the columns "Alias", "File Name", "Records" and "Indexed", and a Close button (also Esc). A second after
// it opens its timer fires once and the run's loop fills the list row by row; a no-stop run closes the
// window when the loop ends. Closing it before the timer fires processes no table.

#include <QTreeWidget>
#include <memory>

#include "maintenance/reindexstatus.h"
#include "shell/newobj.h"
#include "ui/vxform.h"

class QPushButton;

namespace ui {
class vxtimer;
}

namespace maintenance {

class vxfrmreindex : public ui::vxform {
 public:
  vxfrmreindex(std::shared_ptr<ReindexStatus> logic, shell::ObjectArgs& args);
  ~vxfrmreindex() override;

  QTreeWidget* lstResults() const { return list_; }
  QPushButton* cmdClose() const { return close_; }
  ui::vxtimer* Timer1() const { return timer_; }

 private:
  void show_();
  std::shared_ptr<ReindexStatus> logic_;
  QTreeWidget* list_;
  QPushButton* close_;
  ui::vxtimer* timer_;
};

}  // namespace maintenance
