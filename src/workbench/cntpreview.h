#pragma once
// The live preview of the design window (class library vxlivedesign, made as cntpreview_rdf): one band
// widget per report band over the Qt-free model of the request's layout (previewlayout.h), drawn by the
// report engine over a few sample rows (previewsample.h). Requery rebuilds the model, compares it band by
// band with the last one and makes the item widgets again only in the bands that changed; the fixed bands
// are made once, and a group band whose sort line, row and position are unchanged is kept.

#include <QFrame>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/document.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "workbench/panelhost.h"
#include "workbench/previewlayout.h"
#include "workbench/previewsample.h"

class QMenu;

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

// The optional operations of the band protocol; ArrangeLabels is ui::LabelArranger.
class LabelClearer {
 public:
  virtual ~LabelClearer() = default;
  virtual void ClearLabels() = 0;
};
class LabelShower {
 public:
  virtual ~LabelShower() = default;
  virtual void ShowLabels() = 0;
};

// The band base: the band's tab (nPage), whether its columns fit its width (lShrink), and the items of its
// part of the model, drawn with the texts of the band's first printing.
class cntpreviewband : public ui::cntrepband {
  Q_OBJECT
 public:
  explicit cntpreviewband(QWidget* parent = nullptr);

  // Stores the request; the base draws nothing else from it.
  void Requery(rt::ObjectRef request) override;
  int nPage = 0;
  bool lShrink = false;
  // Group bands: what they were made with.
  int sortLine = 0, row = 0, position = 0;

  // Shows the band's part of the model with the texts to show (one per item).
  void showItems(const PreviewBand& band, const std::vector<std::string>& texts);
  const PreviewBand& content() const { return band_; }
  const std::vector<std::string>& texts() const { return texts_; }
  virtual std::vector<QWidget*> itemWidgets() const;
  // The band's menu: the Workbench entry; bands with entries of their own add them.
  virtual void fillMenu(QMenu& menu);
  // The form set of the design window the band is in, when it is in one.
  vxrepset* formSet() const;

  // Shows or hides the Workbench (the roll-up button while it is docked, else the floating window).
  void ShowWB();
  // The entry "Hide Workbench" or "Show Workbench" and the separator most band menus begin with.
  static void addWorkbenchEntry(QMenu& menu, QWidget* band);
  // Opens the band's tab on the Workbench.
  void openTab();

 signals:
  void menuRequested(QPoint at);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Makes the item widgets of the band's part of the model; a band that builds its own widgets from the
  // request only takes the texts over.
  virtual void drawItems(const PreviewBand& band, const std::vector<std::string>& texts);
  // A band that made its widgets again from the request shows the stored texts: the next redraw of the
  // preview shows the sample's texts in them again, whether or not the model changed.
  void forgetShown() { band_ = {}, texts_.clear(); }

 private:
  PreviewBand band_;
  std::vector<std::string> texts_;
  std::vector<QPointer<QWidget>> items_;
};

// Whether the Workbench of the window that holds `w` counts as shown: the floating window is visible or
// the docked tab frame is taller than 40 pixels.
bool workbenchShown(QWidget* w);

class cntpreview : public QFrame, public ui::HighlightSurface, public RequestPreview {
  Q_OBJECT
 public:
  explicit cntpreview(QWidget* parent = nullptr, PreviewSample::Engine engine = PreviewSample::queryEngine());
  ~cntpreview() override;

  std::shared_ptr<model::orequest> oRequest;
  bool ShowCaptions() const { return showCaptions_; }
  void setShowCaptions(bool on);
  ui::vxtimer* tmrRefresh;

  // Rebuilds every band from the request (the stored one when none is given).
  void Requery(std::shared_ptr<model::orequest> request) override;
  void RequeryTitle() override;
  void setShrink(bool on) override;
  int columnsWidth() const override;
  void HighlightTab(int tab) override;
  void ClearGroups();
  void ClearHighlight() override;
  void AddItems();
  // Places the bands (also when the preview's size changes).
  void Arrange();
  // What the refresh timer does: reads the sample when the statement changed, redraws, shows labels.
  void refreshTick();
  // The editor closes: the sample cursor goes.
  void closeSample();

  cntpreviewband* band(const std::string& name) const;
  // The bands in preview order (the order the focus takes).
  std::vector<cntpreviewband*> bandsInOrder() const;
  const PreviewLayout& model() const { return model_; }
  const PreviewSample& sample() const { return sample_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  cntpreviewband* makeBand(const char* className, const std::string& name, shell::ObjectArgs args = {});
  PreviewLayout modelOf(const model::orequest& request) const;
  // Draws the model over the sample and shows the bands whose items or texts changed.
  void redraw(bool force);

  bool showCaptions_ = false;
  bool arranging_ = false;
  bool readAtDraw_ = false;  // the last Requery read the sample: the refresh timer need not
  std::map<std::string, cntpreviewband*> bands_;
  PreviewLayout model_;
  PreviewSample sample_;
};

}  // namespace workbench
