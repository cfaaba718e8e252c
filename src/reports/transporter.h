#pragma once
// The layout transporter: converts a layout file between platforms and formats, in place.
//
//   type 0   a graphical layout: the records of the source platform ("MAC") are copied as records of the
//            target platform ("WINDOWS"); both platforms are graphical and use the same units, so only
//            the platform and the stamps change.
//   type 3   a layout of the oldest format (the layout table without the PLATFORM, UNIQUEID and TIMESTAMP
//            columns, positions in character rows and columns) is rewritten in the current format, every
//            record a record of the source platform ("DOS"); a file in the current format is left as it is.
//   type 13  the target platform's records are made from the character ("DOS") records: rows and columns
//            become layout units by the cell of the character font (kCharacterFace at kCharacterSize,
//            measured by the font system, which is started for it when the program has none running), band heights likewise with the graphical band bar between the
//            bands; every object keeps its kind, expression, picture, band and order. Types 0 and 13 leave
//            a layout that has target records already as it is.
//
// The result is 1 on success and 0 on failure, which is said through the message service (the message
// names the file and the reason). A failed conversion leaves the file as it was: the new layout is written
// beside it and renamed into place only when it is complete. The two flags and the questions switch
// (`ask`) change nothing here: this transporter never asks.

#include <string>
#include <string_view>

namespace rpt {

int vxtrnprt(const std::string& file, int type, bool flag1 = false, bool flag2 = false,
             std::string_view from = "DOS", std::string_view to = "WINDOWS", bool ask = false);

// The font whose character cell a character layout's rows and columns become.
inline constexpr const char* kCharacterFace = "Courier New";
inline constexpr double kCharacterSize = 10;

// The message keys of a conversion this platform cannot make and of one that failed.
inline constexpr const char* kTransportNotAvailable = "Layout conversion unavailable";
inline constexpr const char* kTransportFailed = "The layout %C1% cannot be conv";

}  // namespace rpt
