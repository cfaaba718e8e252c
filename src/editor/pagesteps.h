#pragma once
// The steps that every page commit of the request editor ends with, after it has changed the request's
// lines: whether an outer join is set, the question about the request's custom layout, and the offer to
// edit the request's stored SQL. They work on the current request values by name.

#include <string>
#include <string_view>

namespace editor {

// An outer-join choice is set (oj_1no2, oj_2no1 or oj_leftout).
bool outerJoinSet();

// The custom-layout question for a report or label output with a custom layout: 1 drops the layout (its
// files go on the editing's list of files to delete, so they stay until the request is saved), 2 keeps
// it, 3 shows the explanation and asks again. An answer no one gives keeps it.
void askAboutCustomLayout();

// A page's caption: the message "Dialog Title" with `what` (" Data Items for "), the request word, the
// request's name (or "Untitled") and " - " with its description when it has one, followed by a blank.
std::string pageTitle(std::string_view what);

// Asks whether to edit the request's stored SQL, when it has any, and opens the SQL window on a yes.
void askToEditStoredSql();

}  // namespace editor
