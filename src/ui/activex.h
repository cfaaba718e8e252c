#pragma once
// The control loaders. A window that shows a list view, a tree view, an image list, a status bar, a
// toolbar or a command bar is laid out with a plain shape where the control belongs, and a loader
// (vxactivex or one of its six subclasses) beside it. When the loader is made it checks that the kind of
// control is registered and its code file is there, removes the shape and adds the control in its place;
// when the kind is not registered the user is told and the loader refuses to be made.
//
// Control kinds are kept in a table of this layer (ControlKinds): each has a programmatic identifier (and
// other names it is known by, such as its name without version), a class identifier in braces, the file
// that holds its code, and the way the control is made. The program registers the six kinds the loaders
// preset, as Qt controls; a plug-in may add kinds, which count as registered only while the plug-in's
// file is there. The registry reader vxregactivex (class library Utility) answers GetKey from this table:
// "CLSID\{id}\ProgID", "name\CLSID" and "CLSID\{id}\InProcServer32".

#include <QIcon>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/basecontrols.h"

class QListView;
class QStandardItemModel;
class QTreeView;

namespace ui {

struct ControlKind {
  std::string progId;              // the programmatic identifier its class identifier names
  std::vector<std::string> names;  // further names it is found by (without version, ...)
  std::string classId;             // with braces
  std::string serverFile;          // the file that holds its code
  std::function<QWidget*()> make;
};

class ControlKinds {
 public:
  void add(ControlKind kind);  // a kind of the same class identifier is replaced
  void remove(std::string_view classId);
  // The default value of a key of the class registrations, or an empty text.
  std::string getKey(std::string_view path) const;
  // The kind a programmatic identifier (any of its names) names; nullptr when none.
  const ControlKind* byName(std::string_view name) const;

 private:
  std::vector<ControlKind> kinds_;
};

ControlKinds& controlKinds();

// Registers a kind when the library that defines it is loaded (a static object in the library); the kind's
// code file is the library that holds this registrar.
struct ControlKindRegistrar {
  ControlKindRegistrar(std::string progId, std::vector<std::string> names, std::string classId,
                       std::function<QWidget*()> make);
};

// The control a kind makes, by programmatic identifier; nullptr when no kind has that name.
QWidget* makeControl(std::string_view progId);

// The loader. Its parent is the window or container that gets the control.
class vxactivex : public vxcustom {
  Q_OBJECT
 public:
  explicit vxactivex(QObject* parent = nullptr);

  std::string cobjectname;     // the placeholder, a sibling in the same parent; empty: default place and size
  std::string cnewobjectname;  // the name the control gets in the parent
  std::string cclass = "OLEControl";  // the class the control is made from
  std::string clibrary;        // the library that holds cclass
  std::string coleclass;       // programmatic identifier, with or without version
  std::string cclassid;        // class identifier, with or without braces

  // The creation: loads the control unless `noload`; false when the control is not registered (the
  // caller then drops the loader).
  bool init(bool noload = false);
  // Adds the control; false when it is not registered (the user is told once).
  bool loadactivex();
  QWidget* control() const { return control_; }

 private:
  QWidget* control_ = nullptr;
  bool told_ = false;
};

// The six loaders: each presets the class identifier of its kind.
template <const char* ClassId>
class PresetLoader : public vxactivex {
 public:
  explicit PresetLoader(QObject* parent = nullptr) : vxactivex(parent) { cclassid = ClassId; }
};
inline constexpr char kImageListId[] = "2C247F23-8591-11D1-B16A-00C0F0283628";
inline constexpr char kToolbarId[] = "66833FE6-8583-11D1-B16A-00C0F0283628";
inline constexpr char kListViewId[] = "BDD1F04B-858B-11D1-B16A-00C0F0283628";
inline constexpr char kStatusBarId[] = "8E3867A3-8586-11D1-B16A-00C0F0283628";
inline constexpr char kTreeViewId[] = "C74190B6-8589-11D1-B16A-00C0F0283628";
inline constexpr char kCommandBarId[] = "E4F874A0-56ED-11D0-9C43-00A0C90F29FC";
using vximagelist = PresetLoader<kImageListId>;
using vxtoolbar = PresetLoader<kToolbarId>;
using vxlistview = PresetLoader<kListViewId>;
using vxstatusbar = PresetLoader<kStatusBarId>;
using vxtreeview = PresetLoader<kTreeViewId>;
using vxcoolbar = PresetLoader<kCommandBarId>;

// An image list: icons by key, in the order they were added. It shows nothing itself.
class ImageList : public QWidget {
  Q_OBJECT
 public:
  explicit ImageList(QWidget* parent = nullptr);
  void add(const std::string& key, const QIcon& icon);
  QIcon icon(const std::string& key) const;
  int count() const { return static_cast<int>(keys_.size()); }
  QSize imageSize = QSize(16, 16);

 private:
  std::vector<std::string> keys_;
  std::map<std::string, QIcon> icons_;
};

// A list view: one model of items shown as icons, as a list or in columns with details.
class ListView : public QWidget {
  Q_OBJECT
 public:
  enum class View { Icon, List, Details };
  explicit ListView(QWidget* parent = nullptr);
  QStandardItemModel* model() const { return model_; }
  void setView(View view);
  View view() const { return view_; }
  QListView* listView() const { return list_; }
  QTreeView* detailsView() const { return details_; }

 private:
  QStandardItemModel* model_;
  QListView* list_;
  QTreeView* details_;
  View view_ = View::Icon;
};

}  // namespace ui
