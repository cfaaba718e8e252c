#pragma once
// The widget map for the real-window tests. With the environment variable KV_WIDGET_PROBE naming a socket
// path, the program listens there (a Unix socket only its user can reach) and answers each connection with
// the visible widgets of its shown windows: one line each, tab-separated,
//
//   window  kind  base  name  x  y  width  height  flags  text
//
// in screen pixels: `window` the X id of the top-level window (hex); `kind` the widget's class, or "tab",
// "item" and "action" for a tab of a tab bar, a shown row of a list or tree, an entry of a menu or a menu
// bar; `base` the first Qt class it is made from; `flags` "e" when enabled, "f" when it has the keyboard,
// "c" when checked or selected; then "end". The map is read on the event loop, so an answer also shows
// that the loop runs. Nothing else can be asked, and nothing is changed.

namespace ui {

// Starts the probe when KV_WIDGET_PROBE is set; call once, after the QApplication is made.
void startWidgetProbe();

}  // namespace ui
