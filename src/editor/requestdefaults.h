#pragma once
// The current request values at the start of an editing: the defaults of every request type, the load of
// a stored request's row and saved groups over them, the values of a new request, and the printer and
// style values normalised on load. The six line families are the editing's own (RequestValues); the
// row values rq_, out_, oj_ and top_ are the caller's and keep what the editing last set.

#include <string>
#include <string_view>

namespace rt {
class WorkArea;
}

namespace editor {

// What decides among the defaults: the request type (the stored row's for an edit, the caller's for a
// new request) and whether the request is stored.
struct EditingKind {
  std::string type;
  bool stored = false;
  bool crossTab() const;  // begins with "Cross"
  bool labels() const;    // begins with the labels word
  bool formFill() const;  // begins with the form-fill word
};

// Gives the caller a value of every row name that the editing sets (each column of the request table but
// the six group memos, and the values of the defaults), so that what the editing sets stays visible to
// the caller. Call it in the caller's frame, before the editing declares its own.
void keepRowValuesWithCaller(const rt::WorkArea* requests);

// The defaults set on every entry, before anything is loaded. `requests` gives the width of the
// outer-join column (none: an empty text).
void prepareRequestValues(const EditingKind& kind, const rt::WorkArea* requests);

// Loads the row the request table stands on over the defaults: its columns (memos included, the six group
// memos then dropped, out_file trimmed), its groups in their order with the values older groups lack, the
// default style named after the current preference set's style, the printer normalised. A damaged group
// (error 1920) is found before anything is read, so the values stay as they were.
void loadStoredRequest(rt::WorkArea& area);

// The values of a new request, after the defaults.
void applyNewRequestValues(const EditingKind& kind);

// out_style from the graphical style out_gstyle (the character style on a character-mode platform).
void setOutStyle();

// The stored default style named after the current preference set's style: "Default (" + pf_style + ")"
// for a style beginning with the default-style word; any other style as it stands.
std::string currentDefaultStyle(std::string_view stored);

// The request's printer as this workstation knows it: a printer of the printer list stays; an empty one,
// "Not Defined", "<Default Printer>" or one that is no longer installed becomes "<Default Printer>" when
// the user's printer is installed, else "Not Defined". Only the value changes; the row keeps what it holds
// until the user saves.
std::string normalisedPrinter(std::string_view stored);

}  // namespace editor
