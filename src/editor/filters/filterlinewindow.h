#pragma once
// The in-place filter-line editor's panel (class "cfilterlineedit" of the library "filtline"): one row of
// controls that the Filters tab lays over a row of its condition list. Every step is FilterLineEdit's
// (filterline.h); the panel shows its state and hands it the user's actions. Its members carry their own
// names as Qt object names, left to right in the tab order.

#include "editor/filters/filterline.h"
#include "ui/basecontrols.h"

namespace editor {

class cfilterlineedit : public ui::vxcontainer, private FilterLineHost {
  Q_OBJECT
 public:
  explicit cfilterlineedit(QWidget* parent = nullptr);

  // The tab that holds the panel; without one the panel hides itself when it closes.
  void setHost(FilterLineHost* host) { host_ = host; }
  FilterLineEdit& state() { return state_; }

  void Requery(std::shared_ptr<model::orequest> request);
  bool ShowRow(int row);
  bool SaveFilter();
  void CancelFilter();
  void Resize();
  void Destroy() { state_.Destroy(); }
  // Shows the state in the controls, after a holder changed it directly.
  void showState();

  ui::vxcombobox* cboItem;
  ui::vxcmdbtn* cmdIS;
  ui::vxcombobox* cboRel;
  ui::vxtextbox* txtValue;
  ui::vxcombobox* cboOtherItems;
  ui::vxcmdbtn* cmdRuntime;
  ui::vxchkbox* chkAsk;
  ui::vxcombobox* cboRuntime;
  ui::vxcmdbtn* cmdAccept;
  ui::vxcmdbtn* cmdCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // FilterLineHost, passed on to the holder.
  void Hide() override;
  void ShowChanges() override;
  void clearInFilter() override;
  bool hasValueHeading() const override;
  void setValueHeading(const std::string& caption) override;
  std::optional<std::string> zoomValue(const std::string& text, bool upper) override;
  std::string selectValue(const std::string& title, const std::shared_ptr<shell::ValueSource>& values) override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void leaveValue();
  // The value box's events: entering it, F2, and its shortcut menu at a place on the screen.
  void enterValue(QFocusEvent* event);
  void browseData();
  void valueBoxMenu(const QPoint& at);
  // The value-options menu of cmdRuntime, opened at a place on the screen.
  void valueOptions(const QPoint& at);

  FilterLineEdit state_;
  FilterLineHost* host_ = nullptr;
  bool showing_ = false;
  bool selectOnRelease_ = false;  // a click entered the value box: its release selects the whole text
};

}  // namespace editor
