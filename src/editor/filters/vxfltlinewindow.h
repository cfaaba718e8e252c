#pragma once
// The windows of the classic filter-line editor's form set vxfltline (class library vxforms): the line
// form _fltval, captioned "Filter", laid over the Request Filters list's row being edited, and the button
// form Form2 over the Request Filters form's buttons. Both are shown without a title bar and open and
// close together as one modal set. What they do is LineFormSet's (vxfltline.h); every member carries its
// name as its Qt object name.
//
// The set is made by class name with the line's ClassicLineEdit and, optionally, the Request Filters form
// (a ui::DialogForm) it lies over; without that argument it lies over the Request Filters window that is
// up.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/filters/vxfltline.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QDialog;
class QRadioButton;

namespace editor::windows {

class vxfltline;

// The line form.
class LineForm : public ui::vxform {
  Q_OBJECT
 public:
  LineForm(vxfltline& set, QWidget* parent);
  ui::vxshape* Shape2;
  ui::vxcombobox* cboItems;
  ui::vxcmdbtn* Command1;
  ui::vxcombobox* cboRelationship;
  ui::vxchkbox* chkAsk;
  ui::vxoptiongrp* opt;
  ui::vxshape* Shape1;
  // The value control AAROBJ1; nullptr while the line has none.
  QWidget* AAROBJ1() const;
  vxfltline& set() const { return set_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  vxfltline& set_;
};

// The button form.
class ButtonForm : public ui::vxform {
  Q_OBJECT
 public:
  ButtonForm(vxfltline& set, QWidget* parent);
  ui::vxcmdbtn* cmdOK;
  ui::vxcmdbtn* cmdCancel;
  ui::vxcmdbtn* cmdShowList;

 protected:
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  vxfltline& set_;
};

class vxfltline : public shell::ShellForm, private LineFormsView {
 public:
  vxfltline(std::shared_ptr<ClassicLineEdit> edit, QDialog* requestFilters);
  ~vxfltline() override;
  std::string className() const override { return "vxfltline"; }

  // Opens the set and returns when both forms have closed.
  void showModal() override;

  LineForm* _fltval() const { return line_; }
  ButtonForm* Form2() const { return buttons_; }
  LineFormSet& logic() { return logic_; }
  // Where the forms were placed, in cells, and the size of a cell in pixels.
  const LineFormsPlacement& placement() const { return placement_; }
  double columnPixels() const { return column_; }
  double rowPixels() const { return row_; }

  // The pop-up of a choice the rules ask for (a logical value, another data item): the rows, the one
  // preselected; the row chosen or -1. A menu at the value control unless replaced.
  using Chooser = std::function<int(const std::vector<std::string>& rows, int preselected)>;
  static Chooser& chooser();

 private:
  friend class LineForm;
  friend class ButtonForm;

  // LineFormsView
  void setItems(const std::vector<std::string>& rows) override;
  void showItem(size_t row) override;
  size_t item() const override;
  void setOperators(const std::vector<std::string>& rows) override;
  void showOperator(const std::string& display) override;
  void showNot(const std::string& caption) override;
  void showAsk(bool ticked) override;
  bool hasValueControl() const override;
  void removeValueControl() override;
  void buildValueControl(const ValueControlPlan& plan) override;
  void showValues() override;
  void enableShowList(bool enabled) override;
  void focus(std::string_view member) override;
  void close() override;

  void wire();
  void place();
  void placeMembers();
  void fitLine();
  QRect cells(const CellRect& r) const;
  void plainBox(const ValueControlPlan& plan);
  // Shows a text holding a comma in the two boxes of a Between pair; false when there is no such pair
  // or value.
  bool splitValue();
  // The members in their tab order, across both forms.
  std::vector<QWidget*> tabChain() const;
  bool tab(bool next);
  void valueGotFocus();

  std::shared_ptr<ClassicLineEdit> edit_;
  QPointer<QDialog> over_;
  LineForm* line_ = nullptr;
  QPointer<LineForm> owned_;
  ButtonForm* buttons_ = nullptr;
  LineFormSet logic_;
  LineFormsPlacement placement_;
  double column_ = 7, row_ = 16;
  int lineWidth_ = 0;  // the line form's width by the placing rule, in pixels
  bool showing_ = false;
  bool closed_ = false;
};

}  // namespace editor::windows
