#pragma once
// The logic of the export dialog "Export Request Definition" (form vxexp): the last step before an export.
// It shows the proposed path of the exchange file, lets the user change it, chooses whether data dictionary
// definitions and folder names travel with the requests and whether the file is mailed, and edits the mail
// settings that the mailing will use. The widget (vxexpform.h) only shows this state.
//
// The check boxes edit copies of the caller's values plDefs, plFolder and plEmail, and the mail section
// copies of the settings pf_msgsvr, pf_msgfm, pf_msgsdr, pf_msgusr and pf_msgpwd (the password kept sealed,
// as every stored mail password is). OK writes them back; Cancel leaves every value as it was. With the
// mail box ticked OK also asks for one recipient address (pcMailTo), sets pf_mailfmt ("M" for the mail
// client of this machine, "S" for a mail server) and stores it as the user's "EMAIL FORMAT" setting when
// the user has none. The result is the trimmed path after OK, empty text otherwise.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace exchange {

class ExportDialog {
 public:
  // The three heights of the dialog.
  static constexpr int MaxHeight = 330;
  static constexpr int MinHeight = 170;
  static constexpr int nUseDefaultHeight = 215;

  static constexpr const char* kClientEntry = "Use Microsoft Outlook installed on this machine";
  static constexpr const char* kServerEntry = "Use another mail server as specified below";
  static constexpr const char* kNoDefaults = "No default email settings have been defined.";
  static constexpr const char* kDigitKey = "Export files cannot start with number.";

  // Whether a mail client is installed on this machine (the "M" format's program); the default looks for
  // a desktop mail program (a handler of mailto: links).
  std::function<bool()> mailClientInstalled;
  // The save-file dialog of Browse: the proposed name in, the chosen path out (nothing when cancelled).
  std::function<std::optional<std::string>(const std::string& proposed)> browseFile;

  ExportDialog();

  void Init(const std::string& proposedPath);

  // The state the widget shows.
  std::string filePath;               // txtFile
  bool exportDefs = false;            // chkExportDefs (plDefs)
  bool folder = true;                 // chkFolder (plFolder)
  bool email = false;                 // chkEmail (plEmail)
  std::vector<std::string> servers;   // cboEmailOpts
  int chosenServer = -1;              // its chosen entry, from 0; -1 none
  bool useDefault = false;            // chkDefault
  bool defaultEnabled = true;
  std::string defaultCaption = "Use default email settings";
  std::string serverDefault;          // lblDefault
  int height = MinHeight;
  bool formatVisible = false;         // lblFormat and cboEmailOpts
  bool serverDefaultVisible = false;  // lblDefault
  bool serverFieldsVisible = false;   // the five server boxes and their labels
  bool serverFieldsEnabled = false;
  std::string cRetVal;

  // The mail settings the five boxes show (the password as a count of characters only).
  std::string mailSetting(const char* name) const;
  void setMailSetting(const char* name, const std::string& value);
  // The password box: a new password typed in is kept sealed in pf_msgpwd.
  void setPassword(const std::string& clear);
  bool hasPassword() const;

  // What the user does.
  void setFilePath(const std::string& path) { filePath = path; }
  void setExportDefs(bool on);
  void setFolder(bool on);
  void setEmail(bool on);
  void setUseDefault(bool on);
  void chooseServer(int index);
  void Browse();
  // OK: true when the dialog closes (cRetVal set, every change written back); false when it stays open.
  bool OK();
  // Cancel, Esc and the close box: the caller's values stay as they were.
  void Cancel() {
    cRetVal.clear();
    edits_.clear();
  }

  // The steps by their names.
  void AddServerOptions();
  void ShowServerDefault();
  void SetupMail();
  void ShowDetails();

 private:
  void setDefaultBox();
  // The boxes edit copies: a value changed here, else the caller's.
  std::string textValue(std::string_view name) const;
  void put(std::string_view name, rt::Value v);
  std::map<std::string, rt::Value> edits_;
};

// Whether this machine has a desktop mail program: a desktop entry that handles mailto: links in the
// applications folders of the XDG data folders.
bool desktopMailClientInstalled();

}  // namespace exchange
