#pragma once
// The Output tab's option panels (class library "vxworkbench"): the protocol's base cntoptlist, which
// keeps the request and stores the shown value with the destination of its key, and the simple panels
// on it: cntoptnone (no options), cntoptpivot (the Excel pivot table), cntoptbrowse (the data browser),
// cntoptdata (table files), cntoptxml (XML files) and cntopttext (text files). The tab makes each
// through its "_rdf" class. The lists' rules are FormatListLogic's (optionpanels.h); the panels show
// its state and hand it the user's changes. Their members carry their own names as Qt object names.

#include <memory>

#include "ui/designerbases.h"
#include "workbench/optionpanels.h"

class QFrame;

namespace model {
class orequest;
}

namespace ui {
class vx80label;
class vxchkbox;
class vxlistbox;
class vxeditbox;
}  // namespace ui

namespace workbench {

class cntoptlist : public ui::cntobjcontainer, public OptionPanel {
  Q_OBJECT
 public:
  explicit cntoptlist(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // The shown value, with SendTo as the panel of cOutput sets it.
  std::string GetOutputType(const std::string& shown) override;
  // Every control of the panel disabled under the lock.
  void setReadOnly(bool locked) override;

 protected:
  std::shared_ptr<model::orequest> request() const;
  // Tells the window of a change the user made.
  void changed();
};

class cntoptnone : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptnone(QWidget* parent = nullptr);
  ui::vx80label* lblNone;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class cntoptpivot : public cntoptnone {
  Q_OBJECT
 public:
  explicit cntoptpivot(QWidget* parent = nullptr);
};

class cntoptbrowse : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptbrowse(QWidget* parent = nullptr);
  // Not stored with the request: ticking it only redraws.
  ui::vxchkbox* chkHidden;
};

// The data, XML and text panels: a caption over a list of formats.
class cntoptformats : public cntoptlist {
  Q_OBJECT
 public:
  cntoptformats(FormatPanel kind, const char* caption, const char* listName, QWidget* parent);

  void Requery(rt::ObjectRef request) override;
  std::string GetOutputType(const std::string& shown) override;
  void setReadOnly(bool locked) override;
  FormatListLogic& logic() { return logic_; }

  ui::vx80label* lblCaption;
  ui::vxlistbox* list;

 protected:
  // Shows the logic's rows, selection and states.
  virtual void showState();
  void resizeEvent(QResizeEvent* event) override;
  virtual void arrange();

  FormatListLogic logic_;
  bool showing_ = false;
  bool locked_ = false;
};

class cntoptdata : public cntoptformats {
  Q_OBJECT
 public:
  explicit cntoptdata(QWidget* parent = nullptr);
  ui::vxlistbox* lstFormat;
  // Has no effect and is not stored.
  ui::vxchkbox* chkSave;

 protected:
  void arrange() override;
};

class cntoptxml : public cntoptformats {
  Q_OBJECT
 public:
  explicit cntoptxml(QWidget* parent = nullptr);
  ui::vxlistbox* lstFormat;
};

class cntopttext : public cntoptformats {
  Q_OBJECT
 public:
  explicit cntopttext(QWidget* parent = nullptr);

  // The panel shows the logic's state again after a change.
  void ShowChanges();
  // The selected format's sample, its box 9 pixels narrower than the sample frame.
  void RefreshSample();

  ui::vxlistbox* lstFormats;
  QFrame* shpSample;
  ui::vx80label* lblSample;
  ui::vxeditbox* txtSample;
  ui::vxchkbox* chkView;

 protected:
  void showState() override;
  void arrange() override;
};

}  // namespace workbench
