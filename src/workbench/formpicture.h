#pragma once
// The picture of page 1 of a form-fill request's PDF form, without its widgets: which file the form is
// (the request's "FileName" entry as it stands, else that name in the forms folder vx_pdfdir), whether
// it may be read (only forms inside vx_pdfdir, the layout folder pf_frxdir or a folder of the report
// set's search path), and the name its picture is kept under in a cache folder: the form's name, then
// a digest of its full path and modification time, so a changed form gets a new picture and forms of
// one name in two folders never share one. Qt-free; cntpdfformfill renders and shows the picture.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

inline constexpr const char* kNoFormPreview = "PDF Form Fill Preview Not Available Yet";

// The form file the request names; nothing without a "FileName" entry or when no such file exists.
std::optional<std::filesystem::path> formFileOf(model::orequest& request);
// The folders a form is read from.
std::vector<std::filesystem::path> formFolders();
// Whether the file lies inside one of the form folders (links resolved).
bool formAllowed(const std::filesystem::path& form);
// The page picture of the form inside `cache`; nothing when the form cannot be read.
std::optional<std::filesystem::path> formPicturePath(const std::filesystem::path& form,
                                                     const std::filesystem::path& cache);

}  // namespace workbench
