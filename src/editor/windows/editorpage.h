#pragma once
// The Request Editor's main page (sprreqedt): its buttons with their captions, help numbers and verbs,
// the summary texts computed once when the page is made, and which controls are usable, shown and the
// default at each refresh. Qt-free: the window only shows what this decides.
//
// These rules are the page's lock rule: a part of the request whose lock applies to the user (he is not
// privileged: not the owner, not level "*", and the request is not new) has its button disabled, so
// nothing on this page opens a locked part for change.

#include <array>
#include <string>
#include <vector>

namespace editor {

// A button of the page. `verb` empty: the button does not close with a verb of its own (Close, Comments).
struct PageButton {
  const char* name;
  const char* caption;  // "\<" marks the access key
  int help;             // 0: none
  const char* verb;
};
const std::vector<PageButton>& pageButtons();

// What the enabling reads.
struct PageInputs {
  bool privileged = false;  // the owner, level "*", or a new request
  bool fullLevel = false;   // vx_seclvl "*"
  bool lockmod = false;     // pf_lockmod
  bool modjoin = false, showSql = false;
  bool lockfld = false, lockflt = false, locksrt = false, lockout = false;
  bool noItemsAvailable = false;  // rq_keyref holds a single empty element
  bool filterable = true;         // VX_FILTERS has rows
  bool changed = false;           // ed_change
  int items = 0;                  // fld_cnt
  int views = 0;                  // rq_viewcnt
  std::string name, outType;
};

// The current request values' inputs.
PageInputs readPageInputs();
// Whether any data item can be filtered on (the filterable-items list VX_FILTERS has rows).
bool filterableItems();

struct PageState {
  bool name = true, description = true, view = true;
  bool dataItems = true, filter = true, sort = true, output = true, joins = true;
  bool run = true, preview = true, count = true, save = false, saveAs = true, showSql = true;
  bool saveDefault = false, closeDefault = true;
  std::string closeCaption = "Close";
  bool joinsVisible = true, showSqlVisible = true, viewVisible = true;
};
PageState pageState(const PageInputs& in);

// The texts that reflect the request as it was when the page was made: five filter lines with their
// more-marker, and per sort level its group flags, with the sort more-marker.
struct PageSummaries {
  std::array<std::string, 5> filters, groups;
  std::string filterMore, sortMore;
};
PageSummaries pageSummaries();

}  // namespace editor
