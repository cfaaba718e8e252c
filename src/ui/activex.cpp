#include "ui/activex.h"

#include <dlfcn.h>

#include <QHeaderView>
#include <QListView>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/libraries.h"
#include "shell/text.h"
#include "ui/newobj.h"

namespace ui {

namespace {

using shell::text::upper;

std::string braced(const char* id) { return "{" + std::string(id) + "}"; }

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The registry reader of the class library Utility: GetKey(path) answers from the table of control kinds.
class vxregactivex : public rt::Object {
 public:
  std::string className() const override { return "vxregactivex"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (upper(name) != "GETKEY") return false;
    std::string path = !args.empty() && args[0].isText() ? args[0].asString() : std::string();
    result = rt::Value::text(controlKinds().getKey(path));
    return true;
  }
  bool pureMethod(std::string_view name) const override { return upper(name) == "GETKEY"; }
};

const shell::ClassRegistrar registryReader("vxregactivex", "Utility",
                                           [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<vxregactivex>(); });

// The plain control of a kind, by the programmatic identifier the loader hands as the first argument.
const QtClassRegistrar oleControl("OLEControl", "", [](shell::ObjectArgs& args) -> QObject* {
  return !args.empty() && args[0].isText() ? makeControl(args[0].asString()) : nullptr;
});

// The command bar: the menus' own when a later part of the program has registered it, else an empty menu
// bar over an empty toolbar.
QWidget* commandBar() {
  if (shell::classes().find("vxcommandbar")) {
    try {
      if (auto made = newobjAs<QWidget>("vxcommandbar")) return made.release();
    } catch (const rt::Error&) {
    }
  }
  auto* bar = new QWidget;
  auto* layout = new QVBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new QMenuBar(bar));
  layout->addWidget(new QToolBar(bar));
  return bar;
}

// The kinds the loaders preset.
const ControlKindRegistrar imageListKind("MSComctlLib.ImageListCtrl.2", {"MSComctlLib.ImageListCtrl"},
                                         braced(kImageListId), [] { return new ImageList; });
const ControlKindRegistrar toolbarKind("MSComctlLib.Toolbar.2", {"MSComctlLib.Toolbar"},
                                       braced(kToolbarId), [] { return new QToolBar; });
const ControlKindRegistrar listViewKind("MSComctlLib.ListView.2", {"MSComctlLib.ListView"},
                                        braced(kListViewId), [] { return new ListView; });
const ControlKindRegistrar statusBarKind("MSComctlLib.SBarCtrl.2", {"MSComctlLib.SBarCtrl"},
                                         braced(kStatusBarId), [] { return new QStatusBar; });
const ControlKindRegistrar treeViewKind("MSComctlLib.TreeCtrl.2", {"MSComctlLib.TreeCtrl"},
                                        braced(kTreeViewId), [] { return new QTreeWidget; });
const ControlKindRegistrar commandBarKind("ActiveBarLibray.ActiveBar.1", {}, braced(kCommandBarId),
                                          commandBar);

template <class T>
QtFactory loader() {
  return [](shell::ObjectArgs&) -> QObject* { return new T; };
}
const QtClassRegistrar activexClass("vxactivex", "vxbasectrls", loader<vxactivex>());
const QtClassRegistrar imageListClass("vximagelist", "vxbasectrls", loader<vximagelist>());
const QtClassRegistrar toolbarClass("vxtoolbar", "vxbasectrls", loader<vxtoolbar>());
const QtClassRegistrar listViewClass("vxlistview", "vxbasectrls", loader<vxlistview>());
const QtClassRegistrar statusBarClass("vxstatusbar", "vxbasectrls", loader<vxstatusbar>());
const QtClassRegistrar treeViewClass("vxtreeview", "vxbasectrls", loader<vxtreeview>());
const QtClassRegistrar coolbarClass("vxcoolbar", "vxbasectrls", loader<vxcoolbar>());

}  // namespace

void ControlKinds::add(ControlKind kind) {
  remove(kind.classId);
  kinds_.push_back(std::move(kind));
}

void ControlKinds::remove(std::string_view classId) {
  std::string key = upper(classId);
  std::erase_if(kinds_, [&](const ControlKind& k) { return upper(k.classId) == key; });
}

const ControlKind* ControlKinds::byName(std::string_view name) const {
  std::string key = upper(shell::text::trimAll(name));
  if (key.empty()) return nullptr;
  for (const ControlKind& k : kinds_) {
    if (upper(k.progId) == key) return &k;
    for (const std::string& n : k.names)
      if (upper(n) == key) return &k;
  }
  return nullptr;
}

std::string ControlKinds::getKey(std::string_view path) const {
  std::vector<std::string> parts = splitPath(path);
  if (parts.size() == 3 && upper(parts[0]) == "CLSID") {
    std::string id = upper(parts[1]);
    std::string value = upper(parts[2]);
    for (const ControlKind& k : kinds_) {
      if (upper(k.classId) != id) continue;
      if (value == "PROGID") return k.progId;
      if (value == "INPROCSERVER32") return k.serverFile;
    }
    return {};
  }
  if (parts.size() == 2 && upper(parts[1]) == "CLSID")
    if (const ControlKind* k = byName(parts[0])) return k->classId;
  return {};
}

ControlKinds& controlKinds() {
  static ControlKinds kinds;
  return kinds;
}

ControlKindRegistrar::ControlKindRegistrar(std::string progId, std::vector<std::string> names, std::string classId,
                                           std::function<QWidget*()> make) {
  Dl_info where{};
  std::string file;
  if (::dladdr(this, &where) && where.dli_fname) file = where.dli_fname;
  controlKinds().add({std::move(progId), std::move(names), std::move(classId), std::move(file), std::move(make)});
}

QWidget* makeControl(std::string_view progId) {
  const ControlKind* kind = controlKinds().byName(progId);
  return kind && kind->make ? kind->make() : nullptr;
}

vxactivex::vxactivex(QObject* parent) : vxcustom(parent) {}

bool vxactivex::init(bool noload) { return noload || loadactivex(); }

bool vxactivex::loadactivex() {
  rt::Value reader = shell::vxnewobj("vxregactivex", rt::Value::text("Utility"));
  auto getKey = [&](const std::string& path) {
    rt::Value answer;
    if (reader.type() != rt::Type::Object || !reader.asObject()->callMethod("GetKey", {rt::Value::text(path)}, answer))
      return std::string();
    return answer.isText() ? answer.asString() : std::string();
  };

  // The programmatic and the class identifier.
  std::string progId;
  std::string classId;
  bool found = false;
  if (shell::text::trimAll(coleclass).empty()) {
    classId = cclassid.rfind('{', 0) == 0 ? cclassid : "{" + cclassid + "}";
    progId = getKey("CLSID\\" + classId + "\\ProgID");
    found = !progId.empty();
  } else {
    progId = coleclass;
    classId = getKey(progId + "\\CLSID");
    if (classId.empty()) {
      progId = coleclass + ".1";
      classId = getKey(progId + "\\CLSID");
    }
    found = !classId.empty();
  }
  bool registered = false;
  if (found) {
    std::string server = getKey("CLSID\\" + classId + "\\InProcServer32");
    std::error_code ec;
    registered = !server.empty() && std::filesystem::is_regular_file(server, ec);
  }
  if (!registered) {
    rt::Runtime& run = rt::current();
    if (!told_ && run.hasHost()) {
      told_ = true;
      rt::MessageRequest box;
      box.text = (coleclass.empty() ? cclassid : coleclass) + " is not properly registered on this computer.";
      box.title = run.host().screen().caption();
      box.icon = rt::Icon::Stop;
      run.host().messageBox(box);
    }
    return false;
  }

  auto* target = qobject_cast<QWidget*>(parent());
  QWidget* placeholder = nullptr;
  if (!cobjectname.empty() && target)
    placeholder = target->findChild<QWidget*>(QString::fromStdString(cobjectname), Qt::FindDirectChildrenOnly);

  // The library that defines the control's class, opened for the creation unless it is open already.
  auto& libs = rt::current().get<shell::LoadedLibraries>();
  bool opened = !clibrary.empty() && !libs.isLoaded(clibrary) && shell::vxsetcls("ADD", clibrary);
  std::unique_ptr<QWidget> made;
  try {
    shell::ObjectArgs args{rt::Value::text(progId)};
    made = newobjAs<QWidget>(cclass, clibrary, args);
  } catch (...) {
    if (opened) shell::vxsetcls("RELEASE", clibrary);
    throw;
  }
  if (opened) shell::vxsetcls("RELEASE", clibrary);
  if (!made) return false;

  // The control takes the placeholder's place and size, and the placeholder goes.
  QWidget* control = made.release();
  control->setObjectName(QString::fromStdString(cnewobjectname));
  control->setParent(target);
  if (placeholder) {
    control->setGeometry(placeholder->geometry());
    delete placeholder;
  } else {
    control->move(0, 0);
    if (control->sizeHint().isValid()) control->resize(control->sizeHint());
  }
  control->setVisible(true);
  control_ = control;
  return true;
}

ImageList::ImageList(QWidget* parent) : QWidget(parent) { setFixedSize(0, 0); }

void ImageList::add(const std::string& key, const QIcon& icon) {
  if (!icons_.count(key)) keys_.push_back(key);
  icons_[key] = icon;
}

QIcon ImageList::icon(const std::string& key) const {
  auto it = icons_.find(key);
  return it == icons_.end() ? QIcon() : it->second;
}

ListView::ListView(QWidget* parent) : QWidget(parent), model_(new QStandardItemModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new QListView(this);
  list_->setModel(model_);
  details_ = new QTreeView(this);
  details_->setModel(model_);
  details_->setRootIsDecorated(false);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(list_);
  layout->addWidget(details_);
  setView(View::Icon);
}

void ListView::setView(View view) {
  view_ = view;
  list_->setViewMode(view == View::Icon ? QListView::IconMode : QListView::ListMode);
  list_->setVisible(view != View::Details);
  details_->setVisible(view == View::Details);
}

}  // namespace ui
