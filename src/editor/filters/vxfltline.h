#pragma once
// The form set of the classic filter-line editor (vxfltline) without its windows: where its two forms go
// over the Request Filters form, which value control a line gets and how it is made, and what the events
// of each member do to the line being edited (ClassicLineEdit, vxfltedt.h). The windows
// (vxfltlinewindow.h) show what this decides and hand it the user's actions.
//
// The line form _fltval lies over the list row being edited, under the list's headings; the button form
// Form2 lies over the Request Filters form's buttons. Positions and sizes are in character cells of the
// fixed-pitch font vx_fixfont that the Request Filters list uses: a column is a cell's width, a row its
// height.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ask/ctladder.h"
#include "editor/filters/vxfltedt.h"

namespace editor {

struct CellRect {
  double top = 0, left = 0, width = 0, height = 0;
  double bottom() const { return top + height; }
  double right() const { return left + width; }
};

// What the form set reads of the Request Filters form. `form` is the form's outer rectangle, its top
// being the top of its title bar (the row and a half above the list that the placing rules count on);
// `list` is the filter list's rectangle inside the form. Rows count from 1; `topRow` is the first row the
// list shows.
struct RequestFiltersGeometry {
  CellRect form, list;
  size_t currentRow = 0, rowCount = 0, topRow = 1;
};

struct LineFormsPlacement {
  CellRect line;     // the line form: its height is its own
  CellRect buttons;  // the button form
};

// Where the two forms go: the line form on the row being edited (the blank row an Add appended, which
// is the list's last), 5 columns right of the list's left edge and 9.75 columns narrower than the form;
// the button form from 1.5 rows below the list to 1.5 rows past the form's bottom, 5 columns left of the
// line form and 9.75 columns wider than it, so that it covers the form's buttons. The row and a half is
// the title bar above the form's inside, where the list is measured from.
LineFormsPlacement placeLineForms(const RequestFiltersGeometry& g, bool adding);

// The members of the line form, in its own cells, in the order the form makes them.
struct LineFormLayout {
  static constexpr CellRect cboItems{0.25, 0.5, 22.25, 1.3};
  static constexpr CellRect Command1{0.25, 23.25, 7.5, 1.3};
  static constexpr CellRect cboRelationship{0.25, 31.25, 13.5, 1.3};
  static constexpr CellRect opt{1.6, 0.5, 44.25, 1.2};
  static constexpr CellRect chkAsk{1.6, 45.5, 30, 1.2};
  static constexpr double height = 3.0;
  // The value control stands level with the item list and aligned with the ask box.
  static constexpr double valueTop = cboItems.top, valueLeft = chkAsk.left, valueHeight = 1.3;
};

// The value control a line gets, as RefreshControls chooses it.
struct ValueControlPlan {
  enum class Kind { None, Adder, PlainBox };
  Kind kind = Kind::None;
  // The data item's own control and adder; its custom property lines apply. Otherwise the pair came
  // from the preference set, and the value is handed to the control after it is set up.
  bool itemsOwn = false;
  AdderRequest adder;
  // The plain box (also where an adder cannot be made): its input mask, format and width in columns.
  std::string inputMask, format;
  double width = 0;
};

// The width the value control is given: Flt_ValSiz times 1.65 plus 2 columns, at most 38.
double valueControlWidth();
// The choice for the line as loaded, with the data item's row of Rpt_Ditem current: no control without
// a data item or for a subquery item; the item's own pair; the preference set's pair for the item's
// type (never for a memo); else the plain box.
ValueControlPlan planValueControl();

// What the logic asks of the two forms.
class LineFormsView {
 public:
  virtual ~LineFormsView() = default;
  // The item list: its rows, and the row shown (from 1; 0 for none), set without raising its events.
  virtual void setItems(const std::vector<std::string>& rows) = 0;
  virtual void showItem(size_t row) = 0;
  virtual size_t item() const = 0;
  virtual void setOperators(const std::vector<std::string>& rows) = 0;
  virtual void showOperator(const std::string& display) = 0;
  virtual void showNot(const std::string& caption) = 0;
  virtual void showAsk(bool ticked) = 0;
  virtual bool hasValueControl() const = 0;
  virtual void removeValueControl() = 0;
  virtual void buildValueControl(const ValueControlPlan& plan) = 0;
  // The bound controls show their values again.
  virtual void showValues() = 0;
  virtual void enableShowList(bool enabled) = 0;
  virtual void focus(std::string_view member) = 0;
  // Both forms close.
  virtual void close() = 0;
};

// The form set's events over one edit.
class LineFormSet {
 public:
  LineFormSet(std::shared_ptr<ClassicLineEdit> edit, LineFormsView& view);

  // Fills the item list, runs the data-item change rule for the row shown, shows the line and builds its
  // value control. The windows place themselves before RefreshControls runs.
  void open();
  // Reloads the line and builds its value control again.
  void RefreshControls();

  void itemsGotFocus();
  // The user chose another row of the item list.
  void itemsChanged(size_t row);
  // The item list lost the focus (or the program changed its row).
  void itemsLeft();
  // The Is button refuses the focus for a logical item.
  bool isButtonTakesFocus() const;
  void isClicked();
  void relationshipGotFocus();
  void relationshipChanged(const std::string& display);
  // The operator list was left forward (Tab): the focus goes on to the value control.
  void relationshipLeft();
  void askChanged(bool ticked);
  void optionClicked(int option);
  void okClicked();
  void cancelClicked();
  void showListClicked();

  // The item list's row when it last got the focus; nothing before that.
  std::optional<size_t> PreviousItem;
  ClassicLineEdit& edit() const { return *edit_; }

 private:
  void offerOperators();
  std::shared_ptr<ClassicLineEdit> edit_;
  LineFormsView& view_;
};

}  // namespace editor
