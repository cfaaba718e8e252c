/*
 * Places the dialog's buttons from the corner inwards: a 375 by 250 form with 84 by 27 buttons
 * puts Cancel at 286,218 and OK at 197,218.
 */
#include "ui/dialoglayout.h"

namespace ui {

DialogLayout frmdialogLayout(int formWidth, int formHeight, Box ok, Box cancel, std::optional<Box> panel) {
  cancel.left = formWidth - (cancel.width + 5);
  ok.left = cancel.left - (cancel.width + 5);
  ok.top = formHeight - (ok.height + 5);
  cancel.top = ok.top;
  if (panel) {
    panel->width = formWidth;
    panel->height = cancel.top - 5;
  }
  return {ok, cancel, panel};
}

}  // namespace ui
