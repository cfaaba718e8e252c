#pragma once
// The e-mail options dialog without its window: how a request's output is mailed. The mail format
// ("Use Microsoft Outlook installed on this machine" stands for the desktop's mail program and is offered
// while one is registered and neither the program nor the preference set names a format; "Use another
// mail server as specified below" is always the last entry), the server fields, subject and notes, and
// bursting by an e-mail data item, which adds the item as a hidden column and a grouped first sort line
// where the request lacks it. "Use default email settings" follows the stored mail format alone. The
// password box never shows the stored password: OK writes one only when the user typed in the box. OK
// checks everything first and writes nothing when a check fails. Qt-free; frmemailoptions shows the state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

struct BurstEntry {
  std::string caption;
  std::string field;
};

class EmailOptionsLogic {
 public:
  static constexpr const char* kMailClient = "Use Microsoft Outlook installed on this machine";
  static constexpr const char* kOtherServer = "Use another mail server as specified below";
  static constexpr const char* kSelectItem = "Select email address";
  static constexpr const char* kNoItems = "No email address items found";

  // Whether the desktop has a mail program (a handler of mailto: links); the default looks for one.
  std::function<bool()> mailClientInstalled;

  EmailOptionsLogic();

  // The opening steps over a request.
  void Load(std::shared_ptr<model::orequest> request);
  // The dialog's height for the state of "Use default email settings".
  int height() const { return useDefault ? 250 : 360; }
  // Ticking the burst box enables the list and selects its first entry; clearing it disables the list.
  void setBurst(bool ticked);
  // "OK": false (after the message that says why, nothing written) when a value is refused.
  bool OK();

  std::shared_ptr<model::orequest> request() const { return request_; }

  std::vector<std::string> formats{kOtherServer};
  int format = 0;
  bool useDefault = false;
  std::string server, fromName, fromEmail, login, subject, notes;
  // The password typed in the box; the stored one is never read into it.
  std::string password;
  bool passwordTyped = false;
  bool passwordStored = false;
  std::vector<BurstEntry> burstItems;
  int burstSelected = -1;
  bool burstEnabled = true, burstTicked = false;
  // Under another user's output lock the dialog shows the settings and changes nothing.
  bool locked = false;

 private:
  void AddServerOptions();
  void LoadRequestFields();
  void LoadEmailFields();
  // The field to burst by, with `addIt` set when the dictionary's item must be added to the request;
  // false after the error when neither the request nor the dictionary knows the caption.
  bool burstField(std::string& field, bool& addIt, std::string& caption) const;

  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
