#pragma once
// The in-request rules. While a window is shown inside a request a caller may define the logical
// `in_request`; controls then hide or show themselves by their `ninrequest` or `ldisableinrequest`. When
// `in_request` is undefined or not a logical the rules leave controls as they are, with one exception for
// labels. Each rule answers the visibility to give the control, or nothing to leave it alone.

#include <optional>

namespace ui {

// `in_request` when it is visible as a logical; nothing otherwise.
std::optional<bool> inRequest();

// `ninrequest` of a text box or option group, at every refresh: 1 hidden inside a request and shown
// outside it, 2 the other way round, any other value no rule.
std::optional<bool> ninrequestRule(int ninrequest, std::optional<bool> inRequest);

// `ninrequest` of a label, once at creation and only when the label is visible then: the rule above
// with a logical `in_request`; without one, a label with 2 is hidden and every other label stays.
std::optional<bool> labelRule(int ninrequest, std::optional<bool> inRequest, bool visible);

// `ldisableinrequest` of the other controls, at every refresh: when set and `in_request` is a logical,
// the control is hidden inside a request and shown outside it.
std::optional<bool> disableRule(bool ldisableinrequest, std::optional<bool> inRequest);

}  // namespace ui
