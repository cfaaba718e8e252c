#pragma once
// Small procedures of the main program that any part of the system, and stored code, may call by name:
// the display text of a label format, opening a written document with the desktop's program, the
// switches with which several PDF steps write one document, null handling, record helpers, closing the
// program's work areas, the double click of character-mode windows, the input colour and empty hooks.
// StartVXPDF, ContinueVXPDF, CloseVXPDF, NotNull and fnViewOutput are also expression functions, since
// batches and requests store calls of them as text.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The text shown for a label format: "No Open" when the label table cannot be opened, "Choose a label
// format" for an empty or unknown name, the "Avery specs" text for a stock label, else the trimmed name.
std::string fnLblPrompt(std::string_view label);

// Opens a document that a run wrote with the program the desktop associates with it. Only an existing
// regular file with a document extension is opened (pdf, xlsx, xls, csv, txt, htm, html, xml, rtf, jpg,
// png); anything else is refused with a message. True when it was handed to the desktop.
bool fnViewOutput(std::string_view file);
// The one after-output text that the Output tab stores for "View file after output". The run carries it
// out as fnViewOutput on the file it has just written, never as program text.
inline constexpr std::string_view kViewOutputAction = "=FNVIEWOUTPUT(m.lctmpOutfile)";
// Whether an after-output text is that one (blanks around it and letter case aside).
bool isViewOutputAction(std::string_view code);

// The PDF switches vx_openpdf and vx_closepdf of the next PDF output: the first step of a combined
// document opens it and keeps it open, the middle ones keep it open, the last one closes it.
void StartVXPDF();
void ContinueVXPDF();
void CloseVXPDF();

// The value, or for a null the empty value of its type (empty text for text, memo, object and general
// values).
rt::Value NotNull(const rt::Value& v);

// The record numbers of the first and last record of the selected table in its order (0 when it has
// none); the record pointer stays where it was.
void Get_top_bot(int64_t& top, int64_t& bottom);

// Closes every work area but VX_BATCH, VX_FILTERS, VX_HOLDDS and the caller's tables that were open when
// the program started; then a free work area is selected.
void CloseData();

// A click at a row and column of a character-mode window (the main screen when `window` is empty): a
// second click on the same place within the double-click interval accepts the input (Ctrl+W into the
// key buffer) unless a memo is being edited. The last click is kept in g_lastrow, g_lastcol, g_lastcllk.
void Jkeydblclk(int row, int col, bool memoEditing = false, std::string_view window = {});

// The cursor colour of input fields, after a comma. There are no colour schemes here: ",N/W*".
std::string setreadclr();

// Called by the forms' data environments before they open their tables, for a site to hook into.
void DATAENV(const rt::Value& = {});

}  // namespace shell
