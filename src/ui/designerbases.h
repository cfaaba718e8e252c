#pragma once
// The bases of the designer (class library vx80base): the panel that holds a request object, the band of
// the live report preview, the preview's report item, the roll-over button and four designer controls.
// Their rules (colours, captions, click pairs, whole rows) are in designerlogic.h.
//
// The live design and the workbench fill in what these bases only call when it is there: a preview
// surface that takes the highlight from its other bands (HighlightSurface), a band that arranges its items
// (LabelArranger), and objects that take an item's double clicks and right-clicks (ItemClickTarget). A form
// that tracks the item under the mouse has the dynamic property "oHighlight" (a QObject*).

#include <QFrame>
#include <QPointer>
#include <string>

#include "runtime/value/value.h"
#include "ui/basecontrols.h"
#include "ui/designerlogic.h"
#include "ui/vx80listbox.h"

class QLabel;
class QPushButton;

namespace ui {

// Colours between the stored number (red + 256 * green + 65536 * blue) and the widget.
QColor qtColor(int color);
int colorNumber(const QColor& color);

class HighlightSurface {
 public:
  virtual ~HighlightSurface() = default;
  virtual void ClearHighlight() = 0;
};

class LabelArranger {
 public:
  virtual ~LabelArranger() = default;
  virtual void ArrangeLabels() = 0;
};

class ItemClickTarget {
 public:
  virtual ~ItemClickTarget() = default;
  virtual void DblClick() = 0;
  virtual void RightClick() = 0;
};

// A panel that shows and edits a request object: every workbench tab and option panel and every preview
// band. Requery receives the object and fills the panel; the panel holds the object until it goes.
class cntobjcontainer : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit cntobjcontainer(QWidget* parent = nullptr);
  ~cntobjcontainer() override;
  virtual void Requery(rt::ObjectRef request);
  rt::ObjectRef oRequest;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// A band of the live report preview: it lights up under the mouse and can show its title.
class cntrepband : public cntobjcontainer {
  Q_OBJECT
 public:
  explicit cntrepband(QWidget* parent = nullptr);

  // A hook that each kind of band fills in.
  void Requery(rt::ObjectRef request) override;
  void Highlight();
  void Unhighlight();
  void setShowCaptions(bool shown);
  bool ShowCaptions() const { return colors_.ShowCaptions; }
  void setBackColor(int color);
  int BackColor() const { return colors_.backColor; }
  bool opaque() const { return colors_.opaque; }
  // HighlightColor, LastColor, lEntered and the saved-colour mark.
  BandColors& colors() { return colors_; }
  int nOldWidth = 0;
  QLabel* txtTitle;

  void mouseEntered();
  void mouseLeft();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();
  BandColors colors_;
};

// A report item of the live preview: a label with an invisible button over it. Its look goes to the
// label; it marks itself under the mouse, and two quick clicks make its double click.
class lblvxbase : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit lblvxbase(QWidget* parent = nullptr);
  ~lblvxbase() override;
  // Creation: the caption and fore colour are assigned again so that their rules run.
  void init() override;

  void setCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }
  void setToolTipText(std::string_view tip);
  std::string ToolTipText() const;
  void setFontName(std::string_view name);
  // A number or the text of one; 0 is ignored.
  void setFontSize(const rt::Value& size);
  void setFontBold(bool on);
  void setFontItalic(bool on);
  void setFontUnderline(bool on);
  void setFontStrikeThru(bool on);
  void setAlignment(int alignment);  // 0 left, 1 right, 2 centre
  void setBorderStyle(int style);    // 0 none, 1 single line
  void setBackStyle(int style);      // 0 transparent, 1 opaque
  void setForeColor(int color);
  int BorderStyle() const { return borderStyle_; }
  int BackStyle() const { return backStyle_; }
  int ForeColor() const { return foreColor_; }
  bool AutoSize = false;

  // Clears the form's oHighlight; called before a menu or a dialog opens.
  void DisableTimer();
  // A single click; the second within the double-click interval runs DblClick.
  virtual void Click();
  virtual void DblClick();
  virtual void RightClick();
  // Folds or unfolds the workbench from the design window (see the .cpp).
  void ShowWB();
  std::optional<double> nLastClickTime() const { return clicks_.lastClickSeconds(); }

  QPointer<QObject> oObj;
  std::string cObj;  // a path from the item: "Parent" steps up, other names are children by object name
  rt::ObjectRef oRequest;
  rt::ObjectRef oVX;

  QLabel* Label;
  QPushButton* Command;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The object named by the path in cObj; nullptr when it names none.
  QObject* objectAtPath() const;

 private:
  void entered();
  void fit();
  void applyFont(const std::function<void(QFont&)>& change);
  void passOn(void (ItemClickTarget::*call)());

  std::string caption_;
  int borderStyle_ = 0;
  int backStyle_ = 1;
  int foreColor_ = 0;
  ClickPair clicks_;
};

// A button whose back colour changes under the mouse. Its highlight colour is its own, whatever
// pg_highlightColor says.
class cmdrolloverbutton : public vxcmdbtn {
  Q_OBJECT
 public:
  explicit cmdrolloverbutton(const std::string& caption = "Command", QWidget* parent = nullptr);
  int HighlightColor = kHighlightColor;
  int nOldColor = 0;
  // The window system reports the mouse entering and leaving buttons.
  bool lRollover = true;
  void setBackColor(int color);
  int BackColor() const { return backColor_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int backColor_;
};

class vx80combo : public vxcombobox {
  Q_OBJECT
 public:
  explicit vx80combo(QWidget* parent = nullptr) : vxcombobox(parent) {}
};

// A text box that text can be dragged out of and dropped into.
class vx80textbox : public vxtextbox {
  Q_OBJECT
 public:
  explicit vx80textbox(QWidget* parent = nullptr);
};

// A label in the designer's font while that font is installed, until its form's next activation gives it
// the interface font.
class vx80label : public vxlabel {
  Q_OBJECT
 public:
  explicit vx80label(const std::string& caption = {}, QWidget* parent = nullptr);
  static std::string& designerFamily();  // "Segoe UI"
};

}  // namespace ui
