#pragma once
// Adding a data item as a column of the request being designed: the one routine that the Data Items tab,
// its summary buttons, the detail band and the item labels add through. It keeps the rules that the
// request's own column collection does not: memo items cannot be grouped, a column that would overflow
// the page asks how to make room (or goes on the second line), a distinct count is at least 15 wide, and
// an item's associated items come along with it. Qt-free.

#include <functional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

// The "Page Width Exceeded" question: the request in, the dialog's answer out. The default opens the
// dialog (ui::vxoversized).
using OversizedQuestion = std::function<rt::Value(const rt::ObjectRef& request)>;
OversizedQuestion oversizedDialog();

// Where a column that would overflow the page goes. With the second-line switch on it goes on the second
// line; otherwise a request whose output type begins with `askedFor`, that does not fit its page and is
// not in landscape asks the question, whose answer words "AUTOSIZE", "LANDSCAPE" and "LINE2" change the
// request (and the switch) and "CANCEL" (or an answer that is not text) keeps the column out.
enum class Placement { Line1, Line2, Cancelled };
Placement placeOverflow(model::orequest& request, bool& autoSecondLine, const OversizedQuestion& ask,
                        std::string_view askedFor = "Report-Column");

// What the adding did besides adding the column.
struct AddedItem {
  bool added = false;
  bool hadAssociatedItems = false;  // associated data items were added after it
  bool stopped = false;             // the memo rule or the question stopped the adding
};

// Adds `name` with `calculation` ("" for a plain column, or "Count", "Sum", "Avg", "Min", "Max",
// "Distinct Count"). `autoSecondLine` is the editor's "put overflowing columns on the second line"
// switch, which the question's "LINE2" turns on. Not added: a memo item on a summary or cross-tab request
// (after the message), a cancelled question, or a column the request refuses.
AddedItem addDataItem(model::orequest& request, bool& autoSecondLine, const std::string& name,
                      const std::string& calculation = {}, const OversizedQuestion& ask = oversizedDialog());
// The same for the request of a form set, with the form set's AutoSecondLine.
AddedItem addDataItem(vxrepset& formSet, const std::string& name, const std::string& calculation = {},
                      const OversizedQuestion& ask = oversizedDialog());

}  // namespace workbench
