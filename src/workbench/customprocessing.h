#pragma once
// The Custom Processing tab without its widgets: the four command texts a run executes, the
// query-generation options and the stored SQL statement of a request. Every change goes into the request
// object at once and is followed by the host window's ShowChanges(true). Qt-free; the panel
// (customprocessingtab.h) shows this state and hands it the user's actions.
//
// A command text is kept only when it compiles as a restricted program and none of its statements is
// bound to fail (a statement the compiler does not understand, a command not available here, a DO or call
// of a name that is neither a procedure of the text nor a registered function). Checking runs nothing.
// While the request's output part is locked for the user, nothing here can be changed.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "runtime/value/value.h"
#include "workbench/panelhost.h"

namespace model {
class orequest;
}

namespace workbench {

inline constexpr int kCustomProcessingPage = 6;

// A command box: its member name, caption, request property, help number and zoom title (empty: none).
struct CommandBox {
  const char* name;
  const char* caption;
  const char* property;
  int help;
  const char* zoomTitle;
};
inline constexpr std::array<CommandBox, 4> kCommandBoxes = {{
    {"txtot_b4gen", "Before query creation, run", "RunBeforeGen", 1501, "Execute Before Sql Generation"},
    {"txtot_b4sql", "Before query, run", "RunBeforeSQL", 1502, "Execute Before Sql Execution"},
    {"txtot_aftsql", "After query, run", "RunAfterSQL", 1503, "Execute After SQL Executive"},
    {"txtot_aftout", "After output, run", "RunAfterOutput", 1504, ""},
}};

inline constexpr const char* kEventsCaption = " Add custom processing to these events ";
inline constexpr const char* kOptionsCaption = "Query generation options";
inline constexpr const char* kFilterFirstCaption = "Filter before joining rows";
inline constexpr const char* kNestedCaption = "Use Nested Joins";
inline constexpr const char* kInnerOnlyCaption = "Use Inner Join Only (Kelvane! 3.0 compatibility)";
inline constexpr const char* kOutputLockedCaption = "The request's owner has locked its output settings";

// Whether a command text may be stored; `reason` says why not. An empty text is accepted.
bool ValidateExpression(const std::string& text, std::string& reason);

class CustomProcessingLogic {
 public:
  explicit CustomProcessingLogic(PanelHost* host = nullptr) : host_(host) {}
  void setHost(PanelHost* host) { host_ = host; }

  // Takes the request and sets every control from it; an argument that is no request changes nothing.
  void Requery(rt::ObjectRef request);
  const std::shared_ptr<model::orequest>& request() const noexcept { return request_; }

  // What the controls show.
  std::array<std::string, 4> commands;
  bool filterFirst = false, nested = false, innerOnly = false, hasSql = false;
  std::string sqlCaption() const { return hasSql ? "Saved SQL" : "Save SQL"; }
  std::string editCaption() const { return hasSql ? "Edit..." : "Create..."; }
  bool clearEnabled() const { return hasSql && !locked(); }
  // The SQL box, the edit button and Clear show except for a cross-tab request.
  bool sqlShown() const;
  // The request's owner has locked its output part for this user: every box and button is disabled.
  bool locked() const;
  // The status line's reason for the last command text refused; empty when the last was kept.
  const std::string& status() const noexcept { return status_; }

  // A command box is left with this text: stored when it passes ValidateExpression; true when stored.
  bool leaveCommand(size_t box, const std::string& text);
  // The query options as the user changes them.
  void SaveFilter(bool ticked);
  void setNested(bool ticked);
  void setInnerOnly(bool ticked);
  // The SQL box changed by the user: ticked edits, cleared clears.
  void sqlBoxChanged(bool ticked);
  // Edit... or Create...: the SQL window (VXEDTSQL of the function registry) on the stored statement.
  void EditSQL();
  // Clear, after "Clear SQL?" is answered yes.
  void Clear();

 private:
  void showChanges();
  PanelHost* host_;
  std::shared_ptr<model::orequest> request_;
  std::string status_;
};

// The arrangement of the panel for its size: the events frame above the options frame when both fit,
// else side by side, narrowed when the panel is narrow.
struct CustomLayoutDesign {
  int eventsLeft = 5, eventsTop = 5, eventsWidth = 0, eventsHeight = 0;
  int optionsWidth = 0, optionsHeight = 0;
  int boxWidth = 0;
  int clearRight = 0;  // Clear's right edge inside the options frame
};
struct CustomLayout {
  int eventsWidth = 0, boxWidth = 0;
  int optionsLeft = 0, optionsTop = 0, optionsWidth = 0;
  bool stacked = true;
};
CustomLayout customProcessingLayout(const CustomLayoutDesign& design, int panelWidth, int panelHeight);

}  // namespace workbench
