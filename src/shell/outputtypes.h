#pragma once
// The output types that write table files. A table-file type is "Data-DBF/" and the format's word; the
// output-type lists of the request editor, the workbench and the output stage, the run's dispatch, the
// vocabulary and the preview toolbar's export choices read them here, so every part of the program
// stores, offers and tests the same three captions.

#include <array>
#include <string_view>

namespace shell {

inline constexpr std::string_view kDataDbfCurrent = "Data-DBF/Current";    // the current table format
inline constexpr std::string_view kDataDbfOlder = "Data-DBF/Older";        // the older format (FPT memos)
inline constexpr std::string_view kDataDbfDbase3 = "Data-DBF/dBase III";  // dBASE III with DBT memos
inline constexpr std::array<std::string_view, 3> kDataTableTypes{kDataDbfCurrent, kDataDbfOlder, kDataDbfDbase3};

// A table-file type without its "Data-" ("DBF/Current"): the Data output's sub-option, as the output
// dialog's Data list and the preview toolbar's export choices show it.
constexpr std::string_view dataTableFormat(std::string_view type) { return type.substr(std::string_view("Data-").size()); }

}  // namespace shell
