#pragma once
// The interface fonts: four settings (buttons, fixed-pitch text, input fields, labels), each an array of
// face, size and style letter, that windows and generated layouts read; a check that the faces are there;
// and the program's own screen fonts, registered for this process only when they are missing.

#include <functional>
#include <string>
#include <vector>

namespace shell {

// The face that stands for the run time's fixed screen font on this platform.
inline constexpr const char* kFixedScreenFont = "DejaVu Sans Mono";

// Fills vx_btnfont, vx_fixfont, vx_getfont and vx_txtfont.
void vxlodfnt();
// True when the four faces are there or the user accepts their absence.
bool vxchkfnt();
// Registers the program's missing screen fonts (from the FONTS folder) for this process; true when
// nothing is missing afterwards.
bool vxwinfnt();
// Patches generated screen code in the field `spr` of the current row: the font clause "Courier", 9
// becomes the font values tmp_face, tmp_size and tmp_style.
void vxvarfnt();

// What the window layer knows of fonts (a component of the runtime): the installed families and a way to
// add a font file for this process. Without a window layer every face counts as installed.
struct FontServices {
  std::function<std::vector<std::string>()> families;
  std::function<bool(const std::string& file)> addApplicationFont;
};

}  // namespace shell
