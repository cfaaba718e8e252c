#pragma once
// cntoutputoptions: the Output tab (class "cntoutputoptions" of "vxworkbench", made through
// "cntoutputoptions_rdf"). The user picks the output type in the list cboType; the tab shows three
// frames: the option panel of the type (grdOpts, made by class name "cntOpt" + key + "_rdf"), the
// send-to panel (OptSend) and the layout panel (OptLayout). A side panel whose class is not there yet
// is an empty panel of the panel base. The steps are OutputTabLogic's (outputtab.h); the widget shows
// its state and hands it the user's pick. A side panel may give its own width and height through the
// Qt properties "MaxWidth" and "PanelHeight".

#include <QPointer>

#include "workbench/cnttabcontainer.h"
#include "workbench/layoutediting.h"
#include "workbench/outputtab.h"

class QFrame;
class QStandardItemModel;

namespace ui {
class vx80label;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntoptlist;
class PanelHost;

class cntoutputoptions : public cnttabcontainer, public OutputTabView {
  Q_OBJECT
 public:
  explicit cntoutputoptions(QWidget* parent = nullptr);
  ~cntoutputoptions() override;

  void setHost(PanelHost* host) { logic_.setHost(host); }
  OutputTabLogic& logic() { return logic_; }

  void Requery(rt::ObjectRef request) override;
  // The option panel shows the request as it is now: its chart lists name the columns added meanwhile.
  void pageActivated() override;
  void Destroy() override;

  // Edits the request's layout in the designer, with the floating Workbench out of the way meanwhile,
  // and loads the tab again ("MODIFY" is the only mode).
  void ModifyLayout(const std::string& mode = "MODIFY");
  // Copies the working output values of the editing into the current request values.
  void Load_Changes() { layout_.Load_Changes(); }
  std::string Dsp_frx(const std::string& file) const { return workbench::Dsp_frx(file); }
  LayoutEditing& layoutEditing() { return layout_; }

  // The option panel, the send-to and the layout panel; nullptr while there is none.
  QWidget* grdOpts() const;
  QWidget* OptSend() const { return optSend_; }
  QWidget* OptLayout() const { return optLayout_; }

  // OutputTabView
  void showTypeRows(const std::vector<OutputTypeRow>& rows) override;
  void selectTypeRow(int row) override;
  OptionPanel* replaceOptionPanel(const std::string& className, const std::string& key) override;
  void removeOptionPanel() override;
  OptionPanel* optionPanel() override;
  bool hasSendTo() const override { return optSend_ != nullptr; }
  bool hasLayout() const override { return optLayout_ != nullptr; }
  void addSendTo(const std::string& className) override;
  void addLayout(const std::string& className) override;
  void requerySendTo(const rt::ObjectRef& request) override;
  void requeryLayout(const rt::ObjectRef& request) override;
  void arrange() override;
  void setReadOnly(bool locked) override;

  ui::vx80label* lblType;
  ui::vxcombobox* cboType;
  QFrame *shpOptions, *shpSendTo, *shpLayout;
  ui::vx80label *lblOptions, *lblSendTo, *lblLayout;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A side panel of the class, or an empty one of the panel base with the width the tab keeps for it.
  ui::cntobjcontainer* sidePanel(const std::string& className, const char* name, int maxWidth);
  void placeCaption(ui::vx80label* caption, const QFrame* frame);

  OutputTabLogic logic_;
  LayoutEditing layout_;
  QStandardItemModel* types_;
  QPointer<ui::cntobjcontainer> options_, optSend_, optLayout_;
  OptionPanel* panel_ = nullptr;
  bool locked_ = false;
};

}  // namespace workbench
