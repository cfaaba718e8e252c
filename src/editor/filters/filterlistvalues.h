#pragma once
// The working values of the classic filter list: what the list's driver, the Request Filters form, the
// filter-line editor and the Ask at Runtime Options dialog share while the list is open. They are named
// values (the fl_ and prmt_ families) private to the driver's call, so that every routine it calls, a
// site's script included, reads and changes them by name; C++ code reaches them through the typed
// accessors below, which find them wherever the driver's frame stands.
//
// The value slots prmt_val and prmt_dval hold every line's whole value and display value; a row of the
// list carries only its slot number and the value cut to the value column. The row list itself is the
// object held by fl_pop (filterrows.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/filtergroup.h"
#include "runtime/names/names.h"

namespace editor {

class fl_pop;

class FilterListValues {
 public:
  static constexpr const char* kGroupToken = "*Group Filter Bar*";
  // The value-kind choices of the line editor (fl_voprad).
  static constexpr int kTypedValue = 0, kEmptyValue = 1, kOtherItem = 2, kExpression = 3;

  // Opens the list's private frame: every fl_ and prmt_ value the caller holds is hidden until the list
  // closes, and the list's values start empty (counts 0, position 1, no change, an empty row list), with
  // the row texts of the group bar and of an OR line built once.
  explicit FilterListValues(bool runtime);
  ~FilterListValues() = default;
  FilterListValues(const FilterListValues&) = delete;
  FilterListValues& operator=(const FilterListValues&) = delete;

  // Whether a list is open (its frame stands).
  static bool open();

  static bool runtime();  // fl_runtime
  static size_t cnt();    // fl_cnt, the number of rows
  static void setCnt(size_t n);
  static size_t pos();  // fl_pos, the current position (the list box's value)
  static void setPos(size_t n);
  static int barcnt();  // fl_barcnt, the last row number issued
  static void setBarcnt(int n);
  static size_t grpCnt();  // fl_grp_cnt, the number of group lines
  static void setGrpCnt(size_t n);
  static size_t grpPos();  // fl_grp_pos, the group bar's position while group lines exist
  static void setGrpPos(size_t n);
  static bool change();  // fl_change
  static void setChange(bool on);
  static std::string okcan();  // fl_okcan: "", "OK" or "Cancel"
  static void setOkcan(std::string_view how);
  static double startsec();  // fl_startsec, seconds
  static void setStartsec(double seconds);
  static std::string title();  // fl_title
  static void setTitle(std::string_view title);

  // The working copies of the filter's six settings (fl_distinct, fl_advaar, fl_advadd, fl_advdel,
  // fl_advmsg, fl_advspi).
  static model::FilterSettings settings();
  static void setSettings(const model::FilterSettings& s);

  // The line last read or being edited (fl_key ... fl_dval) and its value slot (fl_prmptpos).
  static model::FilterLine line();
  static size_t slot();
  static void setLine(const model::FilterLine& line, size_t slot);
  static int voprad();  // fl_voprad
  static void setVoprad(int choice);
  static size_t keyno();  // fl_keyno
  static void setKeyno(size_t row);

  // The row texts built when the list opened (fl_grp_bar, fl_or_bar).
  static std::string groupBar();
  static std::string orBar();

  // The value slots (from 1); a slot past the arrays reads empty.
  static size_t slotCount();
  static std::string slotValue(size_t slot);
  static std::string slotDisplay(size_t slot);
  // Writing a slot past the arrays makes both arrays that long.
  static void setSlotValue(size_t slot, std::string_view value);
  static void setSlotDisplay(size_t slot, std::string_view value);
  // Both arrays as copies of the given values (at least one element each).
  static void setSlots(const std::vector<std::string>& values, const std::vector<std::string>& displays);

  // fl_keyref: the pick list's prompts as the line editor offers them.
  static std::vector<std::string> keyref();
  static void setKeyref(const std::vector<std::string>& prompts);

  // The row list held by fl_pop; nullptr when no list is open.
  static std::shared_ptr<fl_pop> rows();

 private:
  rt::Names::Frame frame_;
};

}  // namespace editor
