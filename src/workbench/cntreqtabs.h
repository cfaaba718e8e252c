#pragma once
// cntreqtabs: the Workbench, six tabs each holding one panel that edits one part of the request (class
// "cntreqtabs" of "vxworkbench", made through "cntreqtabs_rdf"). The design window holds one docked and
// the floating Workbench another; each has its own panels over the same request, and the two meet only
// in the request. The frame picks each tab's panel, which tabs the request enables, the captions for its
// width, and what clicking, activating and leaving a tab does. The rules are in workbenchrules.h.

#include <QPointer>
#include <map>
#include <memory>

#include "ui/basecontrols.h"
#include "workbench/editorviews.h"

namespace workbench {

class cnttabcontainer;

class cntreqtabs : public ui::vxpageframe, public TabFrame {
  Q_OBJECT
 public:
  explicit cntreqtabs(QWidget* parent = nullptr);

  // Adds the panels of pages 1, 3, 4, 5 and 6 and disables tabs 3 to 5; runs at creation.
  void AddInterfaces();
  // The panel of a page (from 1); nullptr for none.
  cnttabcontainer* Interface(int page) const;
  // Lays the frame out: the captions for its width, the panels placed.
  void Resize();

  // TabFrame
  void setHost(PanelHost* host) override;
  int ActivePage() const override { return currentIndex() + 1; }
  void setActivePage(int page) override;
  int PageCount() const override { return count(); }
  bool frameShown() const override { return !isHidden(); }
  int frameHeight() const override { return QWidget::height(); }
  void setRequest(std::shared_ptr<model::orequest> request) override { request_ = std::move(request); }
  void EnableTabs() override;
  void setPageEnabled(int page, bool enabled) override;
  bool hasPanel(int page) const override { return Interface(page) != nullptr; }
  void addPanel(int page, const std::string& className) override;
  void requeryPanel(int page) override;
  void resetLastSelected(int page) override;
  void updatePanel(int page) override;
  void enablePanel(int page, bool on) override;
  bool storeOpenLine(int page) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addPanel(int page, const std::string& className, const std::string& library);
  // The page area is lower than 50 pixels: the tabs are rolled up.
  bool rolledUp() const;
  void rollDown();
  void clicked(int index);
  void activated(int index);
  vxrepset* formSet() const;

  PanelHost* host_ = nullptr;
  std::shared_ptr<model::orequest> request_;
  std::map<int, QPointer<cnttabcontainer>> panels_;
  std::map<int, std::string> captions_;
  bool laidOut_ = false;
  bool fivePages_ = false;
  int current_ = 1;
  bool switching_ = false;
};

}  // namespace workbench
