/*
 * Decides what the main page of the request editor shows and which controls can be used.
 * readPageInputs gathers the request values, user rights and filter list into a plain structure,
 * and pageState turns that into control states without reading anything else, so its rules can be
 * exercised with made-up inputs. pageSummaries is separate and reads the request directly for its
 * texts.
 */
#include "editor/windows/editorpage.h"

#include "editor/edtsummary.h"
#include "editor/requestvalues.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace editor {

namespace {

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// The list of the request's data items is "none" when it is a single blank element (or missing).
bool noItemsAvailable(const RequestValues& v) {
  // A sole element that is not text also counts as no items; two or more elements count as items
  // without being looked at.
  const size_t n = v.length("rq_keyref");
  if (n == 0) return true;
  if (n > 1) return false;
  const rt::Value first = v.element("rq_keyref", 1);
  return !first.isText() || trimmed(first.asString()).empty();
}

}  // namespace

const std::vector<PageButton>& pageButtons() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<PageButton> buttons = {
      {"cmdDataItems", "\\<Data Items...", 6, "FIELD"},
      {"cmdFilters", "\\<Filter...", 7, "FILTER"},
      {"cmdSortGroup", "Sort + \\<Group...", 8, "SORT"},
      {"cmdOutput", "\\<Output...", 9, "OUTPUT"},
      {"cmdJoins", "\\<Joins...", 7, "JOIN OPTIONS"},
      {"cmdComments", "\\<Comments...", 9, ""},
      {"cmdRun", "\\<Run", 10, "RUN"},
      {"cmdPreview", "Prev\\<iew", 427, "PREVIEW"},
      {"cmdCount", "Count", 246, "COUNT"},
      {"cmdSave", "Sav\\<e", 247, "SAVE"},
      {"cmdSaveas", "Save \\<as...", 248, "SAVE AS..."},
      {"cmdShowSql", "Show SQL", 0, "SQL-SHOW"},
      {"cmdClose", "Close", 418, ""},
  };
  return buttons;
}

bool filterableItems() {
  rt::WorkArea* f = rt::session().find("VX_FILTERS");
  return f && f->used() && f->table().recordCount() > 0;
}

PageInputs readPageInputs() {
  RequestValues v;
  PageInputs in;
  in.fullLevel = shell::fullAccessLevel();
  // Uses in.fullLevel, so that field has to be read first.
  in.privileged = trimmed(v.text("rq_user")) == trimmed(v.text("pf_user")) || in.fullLevel || v.flag("ed_new");
  in.lockmod = v.flag("pf_lockmod");
  in.modjoin = v.flag("pf_modjoin");
  in.showSql = v.flag("pf_showSQL");
  in.lockfld = v.flag("rq_lockfld");
  in.lockflt = v.flag("rq_lockflt");
  in.locksrt = v.flag("rq_locksrt");
  in.lockout = v.flag("rq_lockout");
  in.noItemsAvailable = noItemsAvailable(v);
  in.filterable = filterableItems();
  in.changed = v.flag("ed_change");
  in.items = static_cast<int>(v.number("fld_cnt"));
  in.views = static_cast<int>(v.number("rq_viewcnt"));
  in.name = trimmed(v.text("rq_name"));
  in.outType = trimmed(v.text("out_type"));
  return in;
}

PageState pageState(const PageInputs& in) {
  PageState s;
  const bool locked = !in.privileged;
  // Shuts the page for an unprivileged user under lockmod or under all four locks. A request
  // without available items shuts it for privileged users too.
  if ((locked && (in.lockmod || (in.lockfld && in.lockflt && in.locksrt && in.lockout))) || in.noItemsAvailable) {
    s.name = s.description = s.view = false;
    s.dataItems = s.filter = s.sort = s.output = s.joins = false;
  } else if (in.items == 0) {
    s.filter = s.sort = s.output = s.joins = false;
    s.dataItems = !in.name.empty() && !(in.lockfld && locked);
    s.view = in.views > 0;
  } else {
    s.dataItems = !(in.lockfld && locked);
    // Joins follow the filter's rule exactly, including the need for filterable items.
    s.filter = s.joins = !((in.lockflt && locked) || !in.filterable);
    s.sort = !(in.locksrt && locked);
    s.output = !(in.lockout && locked);
    // The view cannot change once data items are chosen.
    s.view = false;
  }

  // Tested apart from the branches above, so a fully locked page that has items still allows Run
  // and Count.
  if (in.items == 0) {
    s.preview = s.count = s.run = s.saveAs = s.showSql = false;
  } else {
    s.preview = model::beginsWith(in.outType, "Report") || model::beginsWith(in.outType, "Label");
    // Under lockmod even the owner may not save a copy; only the full level may.
    s.saveAs = !(in.lockmod && !in.fullLevel);
  }

  // With a change but no items, neither Save nor Close is the default button.
  s.save = s.saveDefault = in.changed && in.items > 0;
  s.closeCaption = in.changed ? "Cancel" : "Close";
  s.closeDefault = !in.changed;

  s.joinsVisible = in.modjoin || in.fullLevel;
  s.showSqlVisible = in.showSql;
  s.viewVisible = in.views > 0;
  return s;
}

PageSummaries pageSummaries() {
  RequestValues v;
  PageSummaries p;
  const std::string down = shell::textSetting("gf_dnarrow", "\xE2\x86\x93");
  // The summary functions count from 1, the arrays from 0.
  for (int i = 1; i <= 5; ++i) {
    p.filters[static_cast<size_t>(i - 1)] = edt_dspflt(i, false);
    p.groups[static_cast<size_t>(i - 1)] = edt_dspgrp(i);
  }
  // The marker means there is more than the page shows: 5 filters give a blank, 6 give the arrow.
  p.filterMore = v.number("flt_cnt") > 5 ? down : " ";
  p.sortMore = v.number("srt_cnt") > 5 ? down : "   ";
  return p;
}

}  // namespace editor
