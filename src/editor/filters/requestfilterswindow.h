#pragma once
// The Request Filters window and its two filter pages over the page logic (requestfilters.h): the form
// vxreqflt (class library vxforms, made through vxreqflt_rdf of vxformsrdf) adds the page sprreqflt, or
// in the request wizard sprfltwiz (class library vxcustctrls, made through sprreqflt_rdf and
// sprfltwiz_rdf of vxrdfcustctrls). Every control carries its name as its Qt object name.

#include <functional>
#include <memory>

#include "editor/filters/requestfilters.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/vxforms.h"

namespace editor::windows {

// The list of filter lines: rows dragged to a new place, Ctrl+Up and Ctrl+Down, go to the page logic,
// which decides where they end up.
class FilterRowsList : public ui::vx80listbox {
  Q_OBJECT
 public:
  explicit FilterRowsList(QWidget* parent);
  std::function<void(size_t from, size_t to)> moved;

 protected:
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The classic filter page; `wizard` gives the wizard's page with its step buttons.
class sprreqflt : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqflt(std::shared_ptr<FilterPageLogic> logic, bool wizard = false, QWidget* parent = nullptr);
  FilterPageLogic& logic() const { return *logic_; }
  // Shows the logic's state: the rows, the current one, the enabled buttons and the focus.
  void showState();
  // Asked to close the form (OK passed, Cancel, a wizard button that ends the page).
  std::function<void(bool accepted)> close;
  // Esc: the page's cancel button, when enabled.
  void escape();

 private:
  ui::vxcmdbtn* button(const char* name, const char* caption, int help, std::function<void()> pressed);
  std::shared_ptr<FilterPageLogic> logic_;
  FilterRowsList* list_ = nullptr;
  ui::vxchkbox* distinct_ = nullptr;
  bool showing_ = false;
};

class sprfltwiz : public sprreqflt {
  Q_OBJECT
 public:
  explicit sprfltwiz(std::shared_ptr<FilterPageLogic> logic, QWidget* parent = nullptr)
      : sprreqflt(std::move(logic), true, parent) {}
};

class vxreqflt : public ui::FormDialog {
  Q_OBJECT
 public:
  vxreqflt(std::shared_ptr<FilterListLogic> list, shell::ObjectArgs& args);
  FilterPageLogic& logic() const { return *logic_; }
  sprreqflt* page() const { return page_; }

 public slots:
  void reject() override;
  void done(int result) override;

 private:
  std::shared_ptr<FilterPageLogic> logic_;
  sprreqflt* page_ = nullptr;
  bool unloaded_ = false;
};

}  // namespace editor::windows
