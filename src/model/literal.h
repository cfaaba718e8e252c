#pragma once
// Values written into the filters and statements that the object model builds. A value never becomes
// part of an expression as raw text: it goes in as a literal of the expression language, so that a quote,
// an operator or a bracket inside it stays part of the value.

#include <string>

#include "runtime/value/value.h"

namespace model {

// The literal of a value: text in a quote that it does not contain (", ', then [ ]); text holding all three
// as quoted pieces joined with "+". Numbers, dates ({^2024-01-31}, {} when empty), date-times, logicals
// (.T./.F.) and nulls (.NULL.) in their literal forms.
std::string quoted(const rt::Value& v);
std::string quoted(const std::string& text);

}  // namespace model
