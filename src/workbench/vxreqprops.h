#pragma once
// The "Request Properties" dialog: one stored request outside the editor, on four pages: General (name,
// title, comments and what the request is), Permissions (which parts other users may change), Summary
// (its columns, sorts and filters as text) and Sample (its sample picture, a page only when the picture
// exists). Edits go into the request object; OK saves the request (designers only) and Cancel leaves
// the request table as it was. Made by class name as "vxreqprops" of vxworkbench with the request and
// the page to open first.

#include <memory>

#include "model/orequest.h"
#include "ui/vxform.h"
#include "workbench/cntgeneral.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace workbench {

// The General page: the Request Info panel without the comment-placement controls (Print Comments, the
// placement list, the alignment buttons and "On first page only"); the title and comments boxes fill the
// page's width and the type sentence the rest of it. Its edits and re-queries reach the dialog as signals.
class cntreqprops : public cntgeneral {
  Q_OBJECT
 public:
  explicit cntreqprops(QWidget* parent = nullptr);
  ~cntreqprops() override;

  // The name box, by the name the dialog has always used.
  QLineEdit* txtName;

 signals:
  // An edit changed the request object.
  void edited();
  // After a rename or a title or comment change the page asks its window to show the request again.
  void requeryWanted();

 protected:
  void arrange() override;

 private:
  class Relay;
  std::unique_ptr<Relay> relay_;
};

// The Permissions page: a box per part of the request, ticked when other users may change it.
class cntreqlock : public QWidget {
  Q_OBJECT
 public:
  explicit cntreqlock(QWidget* parent = nullptr);
  void Requery(const std::shared_ptr<model::orequest>& request);
  QCheckBox* box(int n) const { return boxes_[n]; }

 signals:
  void edited();

 private:
  std::shared_ptr<model::orequest> request_;
  QCheckBox* boxes_[4];
};

// The Summary page: the request's overview, read-only.
class cntreqoverview : public QWidget {
  Q_OBJECT
 public:
  explicit cntreqoverview(QWidget* parent = nullptr);
  void Requery(const std::shared_ptr<model::orequest>& request);
  QPlainTextEdit* text() const { return text_; }

 private:
  QPlainTextEdit* text_;
};

// The Sample page: the request's sample picture scaled to the page, its proportions kept.
class cntsample : public QWidget {
  Q_OBJECT
 public:
  explicit cntsample(QWidget* parent = nullptr);
  void Requery(const std::shared_ptr<model::orequest>& request);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scale();
  QLabel* picture_;
  QPixmap* image_ = nullptr;
};

class vxreqprops : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxreqprops(const std::shared_ptr<model::orequest>& request, int page = 1, QWidget* parent = nullptr);
  ~vxreqprops() override;

  // Fills every page (the Sample page only when the picture exists); without a request it only applies
  // the designer rule: a user who is not a designer gets no OK and a "Close" button.
  void Requery(const std::shared_ptr<model::orequest>& request = nullptr);
  // What the General page calls after an edit; nothing to redraw here.
  void ShowChanges(bool = false, bool = false) {}

  std::shared_ptr<model::orequest> oRequest;
  bool lUpdated = false;

  QTabWidget* pages() const { return pages_; }
  QPushButton* cmdOK() const { return ok_; }
  QPushButton* cmdCancel() const { return cancel_; }
  cntreqprops* general() const { return general_; }
  cntreqlock* permissions() const { return lock_; }
  cntreqoverview* summary() const { return overview_; }

  // OK: saves the request, and closes with lUpdated set when it was saved; a failed save is reported
  // and the dialog stays open.
  void ok();
  // Cancel, Close, Esc and the close box: the request object is loaded again from its row when a page
  // changed it, so that no cancelled edit stays in it.
  void reject() override;

 private:
  bool edited_ = false;
  QTabWidget* pages_;
  cntreqprops* general_;
  cntreqlock* lock_;
  cntreqoverview* overview_;
  cntsample* sample_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace workbench
