#pragma once
// What the batch step panel shows, without a screen: the captions of a step's ask-at-runtime filters,
// of its run conditions, and whether its batch is in the scheduler's run queue.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace exchange {

// The captions of a request object's filter lines that ask at run time, in order (its Filters collection:
// Count, Items(i), and each line's Caption and Runtime).
std::vector<std::string> runtimeFilterCaptions(const rt::ObjectRef& request);

// The prompt caption: those captions joined with ", ", or "No Ask at runtime Filters" (translated).
std::string runtimeCaption(const rt::ObjectRef& request);

// The run-conditions caption of a step's before-generation text: "(no conditions)" for an empty text, the
// schedule in words (or "(none)") for a text with a run-conditions block, else "(custom conditions)".
std::string conditionsCaption(std::string_view b4gen);

// "In Kelvane! Scheduler" or "Not in Kelvane! Scheduler" (translated) for a batch name when the run queue
// VXQUEUE.DBF is in `folder`; nothing when it is not there or cannot be read. A queue without the batch
// column cgroup is given it (text 30) when it can be opened exclusively.
std::optional<std::string> schedulerCaption(const std::string& folder, std::string_view batchName);

// Where the panel's parts go when it is `width` pixels wide, its rows `rowHeight` high: the buttons half
// their width from the right edge; the prompt captions (`textWidth` pixels of text) between the "Prompt"
// caption (which ends at `captionEnd`) and the buttons while they fit there (and at least kPromptMinWidth
// pixels are left), else on a row of their own below the prompt, across the panel, the other rows one
// row lower.
inline constexpr int kPromptMinWidth = 80;
struct PanelLayout {
  int buttonLeft = 0;
  int promptLeft = 0, promptTop = 0, promptWidth = 0;  // the captions of the ask-at-runtime filters
  int captionWidth = 0;                                 // the other rows' captions, from captionEnd
  int rowShift = 0;                                     // rows the run-condition and queue rows move down
  int height = 0;                                       // what the shown rows need
};
PanelLayout panelLayout(int width, int buttonWidth, int captionEnd, int rowHeight, int textWidth);

}  // namespace exchange
