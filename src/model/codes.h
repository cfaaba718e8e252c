#pragma once
// The result codes of the object model's methods. Methods answer 0 or one of these and show no message;
// the application object's errorinfo gives each its text.

namespace model::code {

inline constexpr int Ok = 0;
inline constexpr int InvalidIndex = -2000;  // the row number lies beyond the key array
inline constexpr int NoIndexKey = -2001;    // the table is not open, or nothing is selected
inline constexpr int KeyNotFound = -2002;   // no record has the key of the row
inline constexpr int NoAdds = -5501;        // the collection allows no adds

}  // namespace model::code
