#pragma once
// The request manager's state: the values the manager driver declares private for its whole run, so that
// every routine it calls (the window, the dispatcher, the editor, the run, the site's configuration
// program) reads and changes them by name, in any letter case. C++ code reaches the ones it needs
// through the typed accessors below; they find the values wherever the manager's frame stands.

#include <string>
#include <string_view>

#include "runtime/names/names.h"
#include "runtime/value/value.h"

namespace reqmgr {

class ManagerState {
 public:
  // Opens the manager's private frame: the caller's values of the manager's families (rq_, ed_, fl_, ot_,
  // eb_, fb_, sb_, ob_, tmp_, was_) and of oj_1no2, oj_2no1, oj_leftout, top_no, top_srtkey and
  // top_srtago are hidden until the state ends, and the manager's values get their initial values.
  // An empty pf_user is filled with "?" to the width of the preference set's user field.
  ManagerState();
  ~ManagerState() = default;
  ManagerState(const ManagerState&) = delete;
  ManagerState& operator=(const ManagerState&) = delete;

  // Fills the lists that need the opened tables: rq_views and rq_viewcnt from the data items and
  // relationships, rq_ptrarry with the installed printers.
  static void loadLists();
  // The view list again (rq_views, rq_viewcnt), after the data items changed.
  static void loadViews();

  // Whether a name belongs to the manager's private families (case-insensitive).
  static bool isPrivateName(std::string_view name);

  // The values, by their role. Each reads the visible value of its name; a missing or mistyped value
  // answers empty, false or 0.
  static std::string optbtn();    // rq_optbtn, the pending verb
  static void setOptbtn(std::string_view verb);
  static std::string edOptbtn();  // ed_optbtn, the editor page that goes with an edit verb
  static void setEdOptbtn(std::string_view page);
  static bool done();             // rq_done, the manager ends
  static void setDone(bool on);
  static bool restart();          // rq_restart, it ends with a restart request
  static void setRestart(bool on);
  static bool wasLocked();        // rq_waslock
  static void setWasLocked(bool on);
  static bool locked();           // rq_locked
  static void setLocked(bool on);
  static bool fetch();            // rq_fetch, the job-fetch flag
  static void setFetch(bool on);
  static int pntab();             // the editor page that opens next
  static void setPntab(int page);
  static std::string currentRequest();  // cCurrRqst
  static void setCurrentRequest(std::string_view name);
  static std::string folder();          // pcFolder
  static void setFolder(std::string_view key);
  static int keyLength();               // rq_keylen
  static std::string viewLoad();        // rq_viewload
  static void setViewLoad(std::string_view signature);
  static std::string order();           // rq_order, the request table's working order
  static void setOrder(std::string_view order);
  static std::string itemFilter();      // rq_difiltr, the data-item table's filter after opening
  static void setItemFilter(std::string_view filter);
  static bool noDataItems();            // rq_nodataitems
  static void setNoDataItems(bool on);
  static bool inSeries();               // llinbatch
  static bool inBatch();                // plInBatch
  static void setInBatch(bool on);
  static void setCopyNotify(bool on);   // vxlcopynotify
  static void setInManagerWindow(bool on);  // vx_reqmgr
  static rt::Value window();            // wndreqmanager: an object while the window exists
  static void setWindow(rt::Value window);

 private:
  rt::Names::Frame frame_;
};

}  // namespace reqmgr
