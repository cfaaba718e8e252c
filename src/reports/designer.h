#pragma once
// The layout designer window: the report designer for .FRX layouts and the label designer for .LBX ones.
// A sizable window zoomed to the screen, in the fixed font, with its menus (File, Edit, View, Report,
// Format), a tool bar and the band view. What the window does to the layout is DesignerModel's; the
// window shows it and turns the mouse and the keys into its calls. Messages go through the Host.
//
// designLayout() opens it modally and answers, when it has closed, whether the file's directory entry
// changed (the user saved).

#include <QDialog>
#include <QKeySequence>
#include <QMainWindow>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "reports/designermodel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;

namespace rpt {

class DesignView;

class Designer : public QMainWindow {
  Q_OBJECT

 public:
  // Opens the layout file. Errors: rt::Error (the file is missing or not a layout, a character layout).
  explicit Designer(const std::string& path, const DesignerOptions& options = {}, QWidget* parent = nullptr);
  ~Designer() override;

  DesignerModel& model() noexcept { return model_; }
  DesignView* view() const noexcept { return view_; }

  // Carries out a command of the menus by its caption ("Save", "Undo", "Select All", ...); false when
  // there is no such command or it is disabled.
  bool command(const std::string& caption);
  // Enables or disables a command (the caller may take "Save As..." away).
  void setCommandEnabled(const std::string& caption, bool enabled);
  bool commandEnabled(const std::string& caption) const;

  // Writes the layout to its file; a failure is shown and answers false.
  bool saveLayout();
  // Shows a refusal or an error through the Host (nothing when `why` is empty).
  void tell(const std::string& why) const;
  // The property dialog of the selected object (or the report's page setup when nothing is selected).
  void properties();
  // Brings the window up to date with the model.
  void refresh();

  // Runs the window modally: returns when it has closed.
  void exec();

  // Called once when the window closes.
  std::function<void()> onClosed;

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* action(QMenu* menu, const char* caption, std::function<void()> fn, const QKeySequence& key = {});
  void preview(bool print);
  void addObject(int objtype);
  void bandsDialog();
  void variablesDialog();
  void dataEnvironmentDialog();
  void pageSetup();
  void addGroup();

  DesignerModel model_;
  DesignView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::map<std::string, QAction*> actions_;
  std::set<std::string> disabled_;  // taken away by the caller
  bool reported_ = false;
};

// The band view: the layout's bands with their bars and objects, the selection and its handles.
class DesignView : public QWidget {
 public:
  DesignView(Designer& designer, DesignerModel& model, QWidget* parent = nullptr);
  double zoom() const noexcept { return zoom_; }
  void setZoom(double zoom);
  // Layout units per pixel of the view, and the conversions.
  double unitsPerPixel() const;
  QPointF toView(double x, double y) const;
  QPointF toLayout(QPointF p) const;
  void relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab walks the objects

 private:
  enum class Drag { None, Move, Resize, Bar, Rubber };
  QPointF dragDelta() const;  // in layout units, snapped

  Designer& designer_;
  DesignerModel& model_;
  double zoom_ = 1.0;
  Drag drag_ = Drag::None;
  QPointF pressAt_, nowAt_;  // in layout units
  size_t dragBand_ = 0;
  size_t anchor_ = 0;
};

// The property dialog of one object: field (expression, format, font, alignment, stretch and float,
// print-when, repeated values, calculation and reset), text (words and font), line and box (pen and
// fill) and picture (file or general field, fit). OK is accepted only when the model accepts the record.
class ObjectDialog : public QDialog {
 public:
  ObjectDialog(Designer& designer, size_t record, QWidget* parent = nullptr);
  // What OK does: hands the edited record to the model; on a refusal shows why and stays open.
  bool tryAccept();
  LayoutRecord edited() const;

 private:
  QLineEdit* line(const char* name, const std::string& text);
  Designer& designer_;
  size_t record_;
  LayoutRecord base_;
  QLineEdit *expr_ = nullptr, *picture_ = nullptr, *printWhen_ = nullptr, *face_ = nullptr, *pictureFile_ = nullptr,
            *pictureField_ = nullptr;
  QSpinBox *size_ = nullptr, *penSize_ = nullptr;
  QCheckBox *bold_ = nullptr, *italic_ = nullptr, *underline_ = nullptr, *stretch_ = nullptr, *repeated_ = nullptr,
            *onChange_ = nullptr, *onNewPage_ = nullptr, *filled_ = nullptr;
  QComboBox *align_ = nullptr, *position_ = nullptr, *calc_ = nullptr, *reset_ = nullptr, *penPattern_ = nullptr,
            *fit_ = nullptr;
  QLineEdit *penColour_ = nullptr, *fillColour_ = nullptr;
};

// The property dialog of one band: the group expression, new page, page-number reset, repeated header,
// minimum space; a title or summary band's new page; the height.
class BandDialog : public QDialog {
 public:
  BandDialog(Designer& designer, size_t band, QWidget* parent = nullptr);
  bool tryAccept();

 private:
  Designer& designer_;
  DesignBand band_;
  QLineEdit* expr_ = nullptr;
  QCheckBox *newPage_ = nullptr, *resetPage_ = nullptr, *repeat_ = nullptr, *headerOnPage_ = nullptr,
            *footerOnPage_ = nullptr;
  QDoubleSpinBox *height_ = nullptr, *space_ = nullptr;
};

// The report variables: a list, and the fields of the one chosen (name, value to store, initial value,
// calculation, reset, release at the end).
class VariablesDialog : public QDialog {
 public:
  VariablesDialog(Designer& designer, QWidget* parent = nullptr);
  // Adds or replaces the variable of the name in the fields; shows a refusal and answers false.
  bool apply();
  bool remove();
  void fill();

 private:
  void showVariable(int row);
  Designer& designer_;
  QListWidget* list_ = nullptr;
  QLineEdit *name_ = nullptr, *value_ = nullptr, *initial_ = nullptr;
  QComboBox *calc_ = nullptr, *reset_ = nullptr;
  QCheckBox* release_ = nullptr;
};

// Opens the designer modally on a layout file and waits until it closes. Answers whether the file's
// directory entry changed meanwhile. Errors: rt::Error from opening the layout.
bool designLayout(const std::string& path, const DesignerOptions& options = {});

}  // namespace rpt
