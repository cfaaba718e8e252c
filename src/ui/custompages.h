#pragma once
// The editor pages whose customisation classes add controls to their base page:
// - sprreqout_rdf and sproutwiz_rdf (the output pages) add the check box chkEmail "Email To" and the text
//   box txtEmail bound to the request's recipients rq_email (at most 100 characters);
// - sprreqfld_rdf (the data-item page) adds the Group combo vxGroupBox with its label, the read-only
//   description txtDesc, and sends the focus of its selected list lstSelected through the Group combo;
// - sprreqedt_rdf (the main page) makes its views combo cboViews follow the in-request rule.
// What these controls decide is in pagelogic.h.

#include <QObject>
#include <string>

#include "ui/basecontrols.h"
#include "ui/pagelogic.h"

namespace ui {

// Adds what the customisation class `rdfName` adds to the base object it was made from.
void addLayerControls(const std::string& rdfName, QObject& base);

// The data-item page module's parser (fld_parse) that the Group combo uses; the editor sets it when it is
// loaded. Without one a list entry's key is its first word.
void setFieldParser(GroupCombo::Parser parse);

// The recipients' text box: its refresh shows rq_email and applies the "Email To" rule in place of the
// in-request rule.
class EmailTextBox : public vxtextbox {
  Q_OBJECT
 public:
  EmailTextBox(vxchkbox* check, QWidget* parent);
  void refresh() override;

 private:
  vxchkbox* check_;
  EmailTo rule_;
};

// The Group combo of the data-item page.
class GroupComboBox : public vxcombobox {
  Q_OBJECT
 public:
  GroupComboBox(QWidget* page, QWidget* label);
  // What the page's selected list does on receiving the focus.
  void selectedListFocused();
  GroupCombo& logic() { return logic_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const std::vector<std::string>& entries);
  QWidget* page_;
  GroupCombo logic_;
};

}  // namespace ui
