#pragma once
// The layout transporter: converts a layout file between platforms, in place.
//
//   type 0   a graphical layout: the records of the source platform ("MAC") are copied as records of the
//            target platform ("WINDOWS"); both platforms are graphical and use the same units, so only
//            the platform and the stamps change. A layout that has target records already is left as it is.
//   type 3   a layout of the oldest format, and
//   type 13  the wanted platform's records made from character ("DOS") records: not available here; the
//            call says so through the message service and answers 0.
//
// The result is 1 on success and below 1 on failure; the two flags and the questions switch (`ask`)
// change nothing here, as this transporter never asks.

#include <string>
#include <string_view>

namespace plat {

int vxtrnprt(const std::string& file, int type, bool flag1 = false, bool flag2 = false,
             std::string_view from = "DOS", std::string_view to = "WINDOWS", bool ask = false);

// The message key of a conversion this platform cannot make.
inline constexpr const char* kTransportNotAvailable = "Layout conversion unavailable";

}  // namespace plat
