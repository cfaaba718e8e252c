#pragma once
// The checks of the name, description and view boxes that the classic editor windows share. Each runs
// after its box wrote rq_name, rq_desc or rq_view, and marks the request as changed (ed_change) as the
// box's rule says; the window redraws itself afterwards. Qt-free.

#include <string>

namespace editor {

// A field of the request's stored row, trimmed; "" for a new request or when there is no row.
std::string storedRequestField(const char* field);

// The name box: a new name is accepted from level "*", for a new request, for the stored name, from the
// owner, or when no lock flag is set, and must pass the request-name check; anyone else is told "Can't
// change name" and the stored name goes back into rq_name.
struct NameCheck {
  bool valid = true;     // false: the name breaks the rules (the box keeps the focus)
  bool checked = false;  // the name went through the request-name check (not empty, not refused)
};
NameCheck checkRequestName();
// The description box: the first change of the description marks the request as changed.
void checkRequestDescription();
// The view box: true when the view differs from the stored one (for a new request: is not empty); the
// request is then marked as changed and the chosen view's data items are prepared.
bool checkRequestView();

}  // namespace editor
