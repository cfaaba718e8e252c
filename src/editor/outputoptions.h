#pragma once
// What the output options dialog decides, over its working values (the ot_ family the driver
// output::vxrptype fills) and the type choice and layout operations of OutputChoice. The window shows
// what show_it answers and passes every choice on; nothing here needs a screen.
//
// Showing the state: the type decides the destination (a Browse goes to the screen, data to nowhere,
// files to a file with a default name), which destination and layout buttons are offered, the printer
// list, "Setup..." and the print options, the style list and the e-mail pair. The destination buttons
// choose where the output goes; "File..." asks for the output file in the output folder. Under another
// user's output lock every control that changes the output is off, OK too; without the editor's lock on
// the request OK and the layout buttons are off.
//
// Ending: OK, Cancel and the close box (which counts as Cancel) give ot_opt "OK" or "Cancel"; with the
// request manager behind the editor each also sets the verb REQMGR. Unless the dialog's values are kept
// (OK, or a move to another page), what it edited in the request values themselves (the recipients
// rq_email and the count texts) is put back as it was when it opened, and the layouts it gave up stay.
// OK refuses a recipient list that is not a list of addresses.
//
// In the guided wizard (rq_wizard) the dialog is the output step: its Preview and Finish keep the choices
// and apply them as the driver does after OK; a move to another step keeps them for the driver.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/outputchoice.h"
#include "editor/windows/wizard.h"

namespace editor {

class OutputOptions {
 public:
  // Over the logic the driver handed the window: the type choice when it is one, else a new one.
  explicit OutputOptions(std::shared_ptr<output::OutputTypes> handed);

  OutputChoice& choice() { return *choice_; }

  // The destinations, as the option buttons number them; PDF writes the report or labels as a PDF file.
  enum SendTo { None = 0, Printer = 1, Screen = 2, File = 3, Pdf = 4 };

  // What the controls show after show_it.
  struct Shown {
    bool typeList = false, subList = false;
    int subCount = 0;
    std::vector<std::string> types, subOptions;  // the entries shown ("\" first: shown disabled)
    int type = 0, subOption = 0;                  // chosen, from 1; 0: none
    bool style = false;
    std::string styleValue;  // "<Custom>", the style's entry, or blank
    std::vector<std::string> styles;
    SendTo sendTo = None;
    bool printerButton = false, screenButton = false, fileButton = false, pdfButton = false;
    bool saveAs = false, chooseLayout = false, edit = false, autoFormat = false;
    bool printerList = false;
    std::string printerValue;  // blank while the list does not apply
    std::vector<std::string> printers;
    bool setup = false, printOptions = false;
    bool reportOptions = false, customProcessing = false;
    bool emailCheck = false;  // "Email To" may be ticked (the destination is a file)
    bool emailLocked = false; // the whole pair is off
    bool ok = false;
    std::string file, layout;  // the file box and the layout box
  };

  // ---- the start ----
  // The caption, the focus rule, the destination and the type read back; the values to put back on Cancel
  // are taken here.
  void Init();
  std::string caption() const;
  // The style list takes the focus at the start (label requests).
  bool styleFocusFirst() const;

  // ---- showing ----
  Shown show_it();
  const Shown& shown() const { return shown_; }

  // ---- the controls ----
  void chooseType(int n);            // the type list was left on entry n
  void enterSubOption();             // the sub-option list was entered
  void chooseSubOption(int n);       // and left on entry n
  void val_style(const std::string& entry);
  void set_sendto(const std::string& sendTo);
  // A destination button: the destination, then val_sendto; true when the focus goes to the printer list.
  bool pressSendTo(SendTo to);
  void val_sendto();
  void choosePrinter(const std::string& entry);
  // "Setup...": the menu's choice, "New", "Modify" or "Delete", or empty for Esc.
  void fnsetupprinter(const std::string& choice);
  // Whether the menu's Modify and Delete are offered.
  bool modifyOffered() const;
  void printoptionsclick();
  void layoutOperation(const std::string& operation);
  void reportOptions();
  void customProcessing();
  void help();

  // ---- the endings ----
  // OK: false (the dialog stays open) when the recipients are refused.
  bool ok();
  // Cancel, Esc and the close box.
  void cancel();
  // The dialog went away: what it edited in place is put back unless its values are kept.
  void unload();

  // The wizard's step: whether it runs, its frame's state and its operations.
  bool wizard() const { return wizard_.has_value(); }
  WizardButtons wizardShown() const;
  WizardPage& steps() { return *wizard_; }

  // The printer manager "Setup..." runs (output::vxprnmgr unless replaced): true when it changed the
  // installed printers, with the printer and whether it is the default.
  std::function<bool(const std::string& option, std::string& printer, bool& isDefault)> printerManager;

 private:
  bool locked() const;
  bool fullRights() const;
  std::string styleName() const;
  bool characterStyle() const;
  std::string defaultFileName() const;
  void labelType();
  void endsTowardsManager();
  std::shared_ptr<OutputChoice> choice_;
  Shown shown_;
  std::vector<std::pair<std::string, rt::Value>> atStart_;
  bool ended_ = false;
  std::optional<WizardPage> wizard_;
};

}  // namespace editor
