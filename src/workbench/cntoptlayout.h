#pragma once
// cntoptlayout: the layout panel of the Output tab (class "cntoptlayout" of "vxworkbench", made through
// "cntoptlayout_rdf" under the name OptLayout): the text that says whether the request's layout is
// generated from the style template or is a custom layout file, and "Edit...", "Auto-Format..." and
// "Choose...". The operations are LayoutEditing's (layoutediting.h); editing runs through the Output tab
// that holds the panel, and the panel reaches its window through that tab.

#include <memory>

#include "ui/designerbases.h"
#include "workbench/layoutediting.h"

namespace ui {
class vxcmdbtn;
class vxtextbox;
}  // namespace ui

namespace workbench {

class PanelHost;

class cntoptlayout : public ui::cntobjcontainer {
  Q_OBJECT
 public:
  explicit cntoptlayout(QWidget* parent = nullptr);
  static constexpr int MaxWidth = 246;

  void Requery(rt::ObjectRef request) override;
  std::string Dsp_frx(const std::string& file) const { return workbench::Dsp_frx(file); }

  // The three buttons, as a click runs them.
  void edit();
  void autoFormat();
  void choose();

  ui::vxtextbox* txtLayout;
  ui::vxcmdbtn *cmdEdit, *cmdAutoFormat, *cmdSelect;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<model::orequest> request() const;
  // The tab's layout operations, or the panel's own when it stands alone.
  LayoutEditing& editing();
  PanelHost* host() const;
  void showChanges();

  LayoutEditing own_;
  bool editHidden_ = false, chooseHidden_ = false;
};

}  // namespace workbench
