#pragma once
// What the Outer Join Options window (joinoptionswindow.h) decides, Qt-free. The window edits the join
// lines cursor VXCJOINS of the current request: per relationship whether the results keep the unmatched
// rows of the first table (leftjoin), of the second (rightjoin), of both or of neither, and the tree order
// of the joins (treelevel). Its working values are privates of the driver (vxojopts.h): oj_title,
// btnOkCan, lljoinchg (the user changed a join), lljoinreset (Restore Defaults was the last thing done),
// wasmodjoin, lladvsql, llforcepl, lnJnStyle and edtJoinDesc.
//
// The tree order is a depth-first walk: each join of the lowest join level in joinalias1 order, followed at
// once by the joins that go on from its second table (in alias1sib order), each followed by its own. Every
// join is visited once, so a table reached along two paths or a ring of joins ends the walk; the joins the
// walk does not reach follow in joinalias1 order. The join level and the sibling order enter the keys as
// two zero-padded digits, so that level 10 sorts after level 2.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value/value.h"
#include "shell/forms.h"

namespace rt {
class WorkArea;
}

namespace editor {

// Puts a work area back on its order and record when it goes out of scope (on its first row when the
// record is gone).
class KeepOrderAndRecord {
 public:
  explicit KeepOrderAndRecord(rt::WorkArea& area);
  ~KeepOrderAndRecord();
  KeepOrderAndRecord(const KeepOrderAndRecord&) = delete;
  KeepOrderAndRecord& operator=(const KeepOrderAndRecord&) = delete;

 private:
  rt::WorkArea& area_;
  std::string order_;
  uint32_t recno_;
};

// The four kinds of join and what the window says of each.
struct JoinKind {
  static constexpr const char* kInner = "INNER";
  static constexpr const char* kLeft = "LEFT";
  static constexpr const char* kRight = "RIGHT";
  static constexpr const char* kFull = "FULL";
  static std::string of(bool left, bool right);
  // The flags of a kind: FULL both, LEFT the left only, RIGHT the right only, anything else neither.
  static std::pair<bool, bool> flags(std::string_view kind);
  // The plain-language description of a row; `first` and `second` are the trimmed display names.
  static std::string description(bool left, bool right, std::string_view first, std::string_view second);
};

// Redefines the tags of VXCJOINS as the window orders by them: joinalias1 on the zero-padded join level and
// alias1, alias1sib on alias1, each followed by the zero-padded sibling order when `withSiblings`. The tags
// join and treelevel stay. The active order is left as it was.
void defineJoinTags(rt::WorkArea& joins, bool withSiblings);

// One tree walk over VXCJOINS.
class JoinTreeWalk {
 public:
  explicit JoinTreeWalk(rt::WorkArea& joins);
  // Walks from the joins of the lowest level, then writes every row back in tree order with treelevel
  // 1, 2, 3 ... and an empty description; redefines the tags (with sibling order) and orders by treelevel.
  void run();
  // Visits the first row not yet visited that joins these two aliases, and the joins below it.
  void visit(std::string_view alias1, std::string_view alias2);

 private:
  struct Row {
    uint32_t recno;
    std::vector<rt::Value> fields;
    std::string alias1, alias2;  // trimmed
    int level;
  };
  void visitRow(size_t row);
  std::vector<size_t> inOrder(std::string_view tag);

  rt::WorkArea& joins_;
  std::vector<Row> rows_;
  std::vector<size_t> bySibling_;  // alias1sib order
  std::vector<bool> visited_;
  std::vector<size_t> walked_;
};

// One row of the list as the window shows it.
struct JoinListRow {
  uint32_t recno = 0;
  bool left = false, right = false;
  std::string first, second, description;
};

class JoinOptionsLogic : public shell::FormLogic {
 public:
  static constexpr const char* kOnlyOneTable = "Only one table in Request";
  static constexpr const char* kFullNotSupported = "Full Join not supported";
  static constexpr int kHelpContext = 297, kListHelp = 698, kResetHelp = 701, kTreeHelp = 702;
  static constexpr int kExplanation = 13;  // the message number "Help..." explains

  // `caller` is the control the dialog opens from (it may hold nothing).
  explicit JoinOptionsLogic(rt::Value caller = {});
  std::string className() const override { return "vxojopts"; }
  const rt::Value& caller() const noexcept { return caller_; }

  // Declares and sets the driver's working values from the current request values (opening step 1).
  static void declareWorkingValues();
  // Fills an empty display name or description of every row with its alias.
  static void fillNames(rt::WorkArea& joins);

  // The form's start: the stored settings when rq_modjoin is set, else the tree walk; then every row is
  // described again and setup_controls runs.
  void Init();
  void applyStoredSettings();
  void setup_grid();
  void setup_controls();
  // Describes the current row: nrec, the picture's names and kind, edtJoinDesc and the row's joindesc.
  void reset_joindescription();
  // Describes every row when lChanged, and goes back to the current row.
  void refreshsummary();
  void Refresh() { refreshsummary(); }
  // Makes a row current and describes it (moving to a row in the list).
  void describe(uint32_t recno);
  // A box of the described row in the list was ticked or cleared.
  void leftjoinclick(bool on);
  void rightjoinclick(bool on);
  // The picture's boxes now show `kind`.
  void pictureChanged(std::string_view kind);
  // Restore Defaults: false, with the rows as they were, when the builders find no complete join.
  bool restorejoindefault();
  // The buttons: OK writes the join list (Update_Request); each then hands back to the request manager
  // while one is open. The form closes afterwards.
  void ok();
  void cancel();

  // What the window shows.
  std::vector<JoinListRow> rows() const;  // in the cursor's active order
  std::string caption() const;
  std::string explanation() const;
  bool resetEnabled() const noexcept { return resetEnabled_; }
  bool viewTreeEnabled() const noexcept { return viewTreeEnabled_; }
  // The described row's display names and kind, for the picture.
  struct Picture {
    std::string first, second, kind = JoinKind::kInner;
  };
  const Picture& picture() const noexcept { return picture_; }

  uint32_t nrec = 0;      // the described row
  bool lChanged = false;  // every row's description is to be computed again

  // Where the form goes: just below the calling button, moved left or up where needed to stay inside the
  // main window, 10 pixels from its right edge and 25 from its bottom edge. Screen pixels.
  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
  };
  static std::pair<int, int> reposition(const Rect& button, const Rect& mainWindow, int formWidth,
                                        int formHeight);

 private:
  void setFlags(bool left, bool right);
  rt::WorkArea& joins() const;

  rt::Value caller_;
  bool resetEnabled_ = false, viewTreeEnabled_ = true;
  Picture picture_;
};

}  // namespace editor
