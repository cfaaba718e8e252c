#pragma once
// The form-fill panel without its widgets: the Data Items tab of a "Form Fill" request. The user picks a
// form file (PDF, HTML or DOC), which is copied into the forms folder vx_pdfdir; the panel lists the
// form's fields and fills each with a data item of the dictionary. Filling makes the item a column of
// the request and records the item's result field name against the field in the field map
// (output::FieldMap, the shared file PDFFIELDS.XML that the form fillers read after a run). The panel
// also sets the request's output type and the after-output command that starts the filler.
//
// The map belongs to the form file, not to the request: every request that uses a form shares its rows.
// A map row never names a result field that the request lacks: clearing a field, or cancelling the page
// width question, empties the rows that name it. List rows are counted from 0; -1 is no row. Qt-free.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/orequest.h"
#include "output/fieldmap.h"
#include "workbench/additem.h"
#include "workbench/panelhost.h"

namespace workbench {

inline constexpr const char* kAllDataItemsEntry = "All Data Items";
inline constexpr const char* kNoFormFields = "No fields in PDF file";
inline constexpr const char* kCannotFind = "Cannot find ";

// A row of the available list: its four columns.
struct FormItemRow {
  std::string caption;  // the name, or with item tips the name, its width and its description
  std::string width;    // right-aligned in three
  std::string name;     // the data item's name
  std::string widthAgain;
};

// A row of the form-field list: the data item that fills the field (empty while none does) and the
// field's name.
struct FormFieldRow {
  std::string item;
  std::string field;
};

// An entry of a shortcut menu; a separator has no caption. The caption marks its access key with "&".
struct FormMenuEntry {
  enum class Action { None, Fill, Clear, EditDataItem, ChangeAppearance, DeleteDataItem };
  std::string caption;
  Action action = Action::None;
  bool bold = false;
  bool enabled = true;
};

class FormFillLogic {
 public:
  explicit FormFillLogic(PanelHost* host = nullptr) : host_(host) {}
  virtual ~FormFillLogic() = default;
  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }
  const std::shared_ptr<model::orequest>& request() const { return request_; }

  // ---- the panel's properties
  int nGroupLength = 50;
  std::string cLastGroup = "XX";
  std::string cView;
  std::vector<std::string> aAvailableList{"****"};
  std::string cKey;

  // ---- what the controls show
  std::vector<std::string> groups;
  int group = -1;
  std::vector<FormItemRow> available;
  std::vector<int> availableSelected;
  std::vector<int> columnWidths;  // of the available list's four (or two) columns
  std::vector<FormFieldRow> fields;
  std::vector<int> fieldsSelected;
  std::string fileName;  // txtFileName
  std::string description;
  int filledCount = 0;
  bool addEnabled = false, removeEnabled = false, newEnabled = false;

  // ---- the field map, as the panels hold it between saves: the docked and the floating panel (and
  // any other over the same file) share one map, read when the first of them needs it.
  struct HeldMap {
    output::FieldMap rows;
    bool loaded = false;
    // Set while PDFFIELDS.XML cannot be read: nothing is written then until a form is picked.
    bool damaged = false;
  };
  output::FieldMap& map() { return held().rows; }
  bool mapDamaged() { return held().damaged; }
  std::filesystem::path mapFile = output::kFieldMapFile;

  // The Page Width Exceeded question; tests script it.
  OversizedQuestion ask = oversizedDialog();

  // Re-fills the panel for the request (kept when none is given). Error "Not an object" without one.
  void Requery(std::shared_ptr<model::orequest> request = nullptr);
  void PopulateDataGroups();
  void PopulateAvailableList();
  void PopulateSelectedList() { LoadFields(); }
  void LoadFields();
  // Reads PDFFIELDS.XML into the map; a damaged file is reported with its path.
  void LoadFiles();
  void LoadFieldsFromFile();
  bool InAvailableList(const std::string& entry) const;
  // Save: writes this form's rows into PDFFIELDS.XML on one line and the form's name into the request.
  void Update();

  // ---- picking the form
  // "...": the file dialog, then useForm. False when nothing changed.
  bool pickForm();
  // Makes a file the request's form: copied into the forms folder, its fields listed and mapped.
  bool useForm(const std::string& picked);
  // The after-output command that fills a form file; nullopt for a file that no filler takes (DOC).
  static std::optional<std::string> afterOutputCommand(const std::string& formName);
  // The name as a text constant: in quotes or brackets that it does not hold; nullopt when it holds all.
  static std::optional<std::string> textConstant(const std::string& text);

  // ---- filling and clearing
  void selectAvailable(std::vector<int> rows);
  void selectFields(std::vector<int> rows);
  void chooseGroup(int index);
  // Fill: the selected available item into the selected form field.
  bool Fill();
  // Fills the selected form field with a data item; false when the page width question was cancelled.
  bool AddItem(const std::string& name);
  // Clear: every selected form field that an item fills.
  bool Clear();
  // Removes the request's column of a data item, and the item from every map row of the form.
  bool RemoveItem(const std::string& name);
  // A column button of the preview dropped on the available list: that column (from 1) goes.
  bool dropColumn(int itemNumber);

  // ---- the dictionary
  bool IsUserDataItem(const std::string& name) const;
  // Deletes a user-defined item from the dictionary, after the question; false always, as the panel's
  // callers expect (the list is refreshed here).
  bool Delete(const std::string& name);
  std::vector<FormMenuEntry> availableMenu(int row) const;
  std::vector<FormMenuEntry> fieldMenu(int row) const;
  // The names of the request's columns and cKey for the administrator program (fld_key, fld_cnt, cur_item).
  void publishColumns() const;

  // ---- the rights and what the panel shows
  bool itemsLocked() const;
  bool outputLocked() const;
  bool dataItemAccess() const;
  bool showDescription() const;
  bool showGroupList() const;
  bool showEditDefinition() const;
  // What the request's owner has locked, for the caption line; empty when nothing is.
  std::string lockCaption() const;

 private:
  void requeryWindow();
  void describe(const std::string& name);
  bool* autoSecondLine();
  // The map row of the shown form whose field is `field`.
  output::FieldMapRow* mapRow(const std::string& field);
  // Empties the rows of the shown form that name a result field.
  void forgetOutputField(const std::string& fieldName);
  std::string fieldNameOf(const std::string& item) const;
  std::filesystem::path formsFolder() const;

  HeldMap& held();

  PanelHost* host_;
  std::shared_ptr<model::orequest> request_;
  std::shared_ptr<HeldMap> held_;
  bool ownSecondLine_ = false;
};

}  // namespace workbench
