#pragma once
// Small modal dialogs of the class library vxgenforms that other procedures open for one answer each. They
// talk to their callers through named values the caller declares before opening them:
//
// - frmvxptsize, the zoom size of the character output viewer: caption `tmp_title`, the four sizes of
//   `pointsize`, the position `ps_choice` of the current one; OK leaves the chosen size in `ret_val`, Cancel
//   leaves `ret_val` as it was (the caller sets it to 0).
// - frmwgtavg, "Weighted Average": the data item that weights an average, from `VX_Queried` when that cursor
//   is open, else from `Rpt_Ditem`; "In"/"All" switch between the two when `VX_Queried` is open and the
//   request (`rq_reqtype`) is not the summary type (`lb_summary`). The chosen item is the current row of
//   the table the list shows, which is selected; `lReturn` tells OK from Cancel.
// - frmeditsql, "SQL for Request": a request's SQL text (the field `sql` of the cursor `VXeditsql` when it is
//   open, else the named value `sql`), read-only until Edit; Edit and Clear only for a user with `pf_sql` or
//   security level "*" (`vx_seclvl`), and never for a cross-tab request (`lb_xtab`). Edit (F6) empties
//   `tmp_noedit` and makes the text editable, turning into Save, which closes like Close; Clear (F7) empties
//   `tmp_noedit`, sets `llClear` and closes. The dialog decides nothing about saving: its caller compares
//   the text before and after. A text first argument of its class factory is its caption.
//
// Each registers under its class name in "vxgenforms"; it is made only when the run shows windows.

#include <string>
#include <vector>

#include "ui/vxform.h"

namespace ui {

class vxcmdbtn;
class vxcombobox;
class vxeditbox;
class vxlabel;
class vxlistbox;
class vxoptiongrp;

// The status-line text of a help number (empty without a help service or row).
std::string helpStatusText(int number);

// Whether the user may edit or clear a request's stored SQL: the privilege `pf_sql` or security level "*",
// and the request is not of the cross-tab type.
bool mayEditStoredSql();

class frmvxptsize : public vxform {
  Q_OBJECT
 public:
  explicit frmvxptsize(QWidget* parent = nullptr);

  vxlabel* lblPointSize;
  vxcombobox* cboPointSize;
  vxcmdbtn* cmdOK;
  vxcmdbtn* cmdCancel;

 private:
  void ok();
};

class frmwgtavg : public vxform {
  Q_OBJECT
 public:
  explicit frmwgtavg(QWidget* parent = nullptr);

  // Shows the rows of a table in the list (selecting it, its first row current).
  void showTable(const std::string& alias);
  // The alias the list shows.
  const std::string& listTable() const { return alias_; }

  bool lReturn = false;
  vxlabel* lblSelect;
  vxlistbox* lstItems;
  vxoptiongrp* optDisplay;
  vxcmdbtn* cmdOK;
  vxcmdbtn* cmdCancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void choose(int row);
  void ok();
  std::string alias_;
  std::vector<uint32_t> records_;
};

class frmeditsql : public vxform {
  Q_OBJECT
 public:
  explicit frmeditsql(QWidget* parent = nullptr);

  // Edit, as its button or F6: switches to editing; pressed again (Save) it closes. Nothing when hidden.
  void edit();
  // Clear, as its button or F7. Nothing when hidden.
  void clear();
  bool editing() const { return editing_; }

  vxeditbox* edtSql;
  vxcmdbtn* cmdEdit;
  vxcmdbtn* cmdClear;
  vxcmdbtn* cmdClose;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The text shown and where an edit goes: the field sql of VXeditsql when it is open, else `sql`.
  virtual std::string boundText() const;
  virtual void setBoundText(const std::string& text);

 private:
  void arrange();
  bool editing_ = false;
};

// Opens the weighted-average dialog modally; true after OK (its lReturn).
bool vxwgtavgForm();

}  // namespace ui
