#pragma once
// vxotpict: the output picture (or another text field) of a data item for a layout column. Qt-free.

#include <string>
#include <string_view>

namespace layout {

// The aggregate "Count" gives pg_cntoutpict for the field RDI_OTPICT (an empty field means it) and an
// empty text for any other field; a numeric item without its own picture gets "999", the SET SEPARATOR,
// "999", the separator, "999"; an item that is not found an empty text; otherwise the item's field,
// trimmed. The selected work area and the record of Rpt_Ditem are as they were afterwards.
std::string vxotpict(std::string_view aggregate, std::string_view item, std::string_view field = "RDI_OTPICT");

}  // namespace layout
