#pragma once
// Start-up aids and the procedures kept for callers that expect them.

namespace shell {

// The start-up's platform check: true on the platform the program is built for.
bool ChkPlatfrm();
// Releases the start-up splash window (`vxsplash`) when there is one; the start-up calls it before giving
// up.
void AbortLoad();
// Flips the recycle flag `glrecycle` and puts one Esc key press into the keyboard buffer; true.
bool fnRecycle();
// Memo padding and trimming: memo texts are kept as they are, so both leave them alone.
void pad_memo();
void trim_memo();

}  // namespace shell
