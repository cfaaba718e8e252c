#pragma once
// The guide windows of the dialog library vxforms, each made through its replaceable class (name plus
// "_rdf") of vxformsrdf: the Explainer vxexplan (one text), the Master-Detail Explanation vxmastdt (the
// help table's current row), the Conceptual Overview vxnavmap and the sample data's diagrams vxdemoer,
// vxdemov2 and vxdemov3 (over shell::DemoScreen, which answers in erDone and erbutton1). What they show
// comes from guides.h; the boxes, lines and arrows of the diagrams are painted by the windows.

#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "editor/guides.h"
#include "shell/prompts.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
class vxcombobox;
class vxeditbox;
class vximage;
class vxlabel;
class vxtimer;
}  // namespace ui

namespace editor::windows {

class vxexplan : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxexplan(QWidget* parent = nullptr);
  void Init(const std::string& text);
  ui::vxeditbox* edtMessage;
  ui::vxcmdbtn* cmdClose;
};

class vxmastdt : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxmastdt(QWidget* parent = nullptr);
  void Init();
  ui::vximage* imgBefore;
  ui::vximage* imgAfter;
  ui::vxeditbox* edtMessage;
  ui::vxcmdbtn* cmdClose;
  ui::vxtimer* Timer1;
};

class vxnavmap : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxnavmap(QWidget* parent = nullptr);
  // The labels in their order in the form.
  std::vector<ui::vxlabel*> labels;
  ui::vxcmdbtn* cmdClose;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QRect> boxes_;
};

// What the three diagrams share: the four table boxes with their lists and the painted arrows. Closing the
// window by its close box ends the guide, as Close does.
class SampleDiagram : public ui::vxform {
  Q_OBJECT
 public:
  SampleDiagram(std::shared_ptr<shell::DemoScreen> logic, QWidget* parent = nullptr);
  ui::vxcombobox* list(const char* member) const;
  ui::vxcmdbtn* cmdClose;

 public slots:
  void reject() override;

 protected:
  struct Arrow {
    std::string caption;
    std::vector<QPoint> path;  // the line, ending at the arrow's head
    bool red = false;
    std::string picture;  // a picture at the head in place of a painted one
  };
  void paintEvent(QPaintEvent* event) override;
  ui::vxcmdbtn* button(const std::string& caption, int x, int width, const std::string& screen);
  std::shared_ptr<shell::DemoScreen> logic_;
  std::vector<Arrow> arrows_;
  std::vector<QRect> boxes_;
};

class vxdemoer : public SampleDiagram {
  Q_OBJECT
 public:
  vxdemoer(std::shared_ptr<shell::DemoScreen> logic, shell::ObjectArgs& args);
  ui::vxcmdbtn* cmdDemoViews;
};

// vxdemov2 (the expense view) and vxdemov3 (the inventory view).
class ViewDiagramForm : public SampleDiagram {
  Q_OBJECT
 public:
  ViewDiagramForm(const ViewDiagram& view, std::shared_ptr<shell::DemoScreen> logic);
  ui::vxcmdbtn* cmdOtherView;
  ui::vxcmdbtn* cmdSample;
};

}  // namespace editor::windows
