/*
 * Builds a modal dialog around a logic object: the constructor reads caller and title from
 * run-time arguments, and the buttons pass the choice to the logic. vxselect() creates the form by
 * class name, runs it and reads the logic's result while the form still exists. Placement happens
 * before the form is shown and is applied again on show.
 */
#include "editor/ask/frmvxselect.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>

#include "ui/newobj.h"
#include "ui/valuelistmodel.h"

namespace editor {

CallerKind callerKind(const QWidget& control) {
  if (qobject_cast<const QLabel*>(&control)) return CallerKind::Label;
  if (qobject_cast<const QGroupBox*>(&control) || qobject_cast<const QTabWidget*>(&control) ||
      dynamic_cast<const ui::vxcontainer*>(&control))
    return CallerKind::Container;
  return CallerKind::Other;
}

namespace windows {

namespace {

QWidget* callerOf(const shell::ObjectArgs& args) {
  // The logical false that vxselect() passes for a missing caller ends here, so the form is then
  // not placed beside anything.
  if (args.empty() || args[0].type() != rt::Type::Object || args[0].isNull()) return nullptr;
  auto* object = dynamic_cast<ui::UiObject*>(args[0].asObject().get());
  return object ? qobject_cast<QWidget*>(object->object()) : nullptr;
}

std::string titleOf(const shell::ObjectArgs& args) {
  return args.size() > 1 && args[1].isText() ? args[1].asString() : std::string();
}

QRect rectOf(const ScreenRect& r) {
  return {r.left, r.top, r.width, r.height};
}

}  // namespace

frmvxselect::frmvxselect(shell::ObjectArgs& args, std::shared_ptr<SelectLogic> logic)
    : logic_(logic ? std::move(logic) : std::make_shared<SelectLogic>()) {
  setObjectName("Frmvxselect1");
  resize(260, SelectLogic::kMinHeight);
  setMinimumHeight(SelectLogic::kMinHeight);
  // These rectangles are the designed positions; resizeEvent() hands them to vxselectLayout() with
  // the current size on each resize.
  designed_.list = {5, 5, 250, 190};
  designed_.ok = {80, 201, 80, 30};
  designed_.cancel = {170, 201, 80, 30};
  lstBrowse = new QListView(this);
  lstBrowse->setObjectName("lstBrowse");
  lstBrowse->setUniformItemSizes(true);  // rows of one height: scrolling reads only the pages it reaches
  model_ = new ui::ValueListModel(this);
  lstBrowse->setModel(model_);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new ui::vxcmdbtn("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->cancel = true;
  connect(cmdOK, &QPushButton::clicked, this, &frmvxselect::pressOk);
  connect(cmdCancel, &QPushButton::clicked, this, &frmvxselect::pressCancel);
  connect(lstBrowse, &QListView::doubleClicked, this, [this](const QModelIndex&) { pressOk(); });

  // Init: beside the calling control, the list bound to its values, the first row selected.
  if (QWidget* caller = callerOf(args)) Reposition(*caller);
  logic_->Init(titleOf(args));
  // Read after Init(), which receives the title.
  setCaption(logic_->Caption);
  model_->setSource(logic_->list());
  // A negative selected means that no row is made current.
  if (logic_->selected >= 0) lstBrowse->setCurrentIndex(model_->index(static_cast<int>(logic_->selected)));
}

void frmvxselect::Reposition(const QWidget& caller) {
  // Global coordinates, since move() places a top-level window on the screen and not within the
  // caller's parent.
  const QPoint at = caller.mapToGlobal(QPoint(0, 0));
  const QScreen* screen = caller.screen() ? caller.screen() : QGuiApplication::primaryScreen();
  // With no screen at all, 1024 by 768 stands in for its size.
  const QSize area = screen ? screen->geometry().size() : QSize(1024, 768);
  const auto [left, top] =
      vxselectPlace(callerKind(caller), {at.x(), at.y(), caller.width(), caller.height()},
                    frameGeometry().width(), frameGeometry().height(), area.width(), area.height());
  place_ = QPoint(left, top);
  placed_ = true;
  move(place_);
}

void frmvxselect::resizeEvent(QResizeEvent* e) {
  const SelectLayout l = vxselectLayout(width(), height(), designed_);
  lstBrowse->setGeometry(rectOf(l.list));
  cmdOK->setGeometry(rectOf(l.ok));
  cmdCancel->setGeometry(rectOf(l.cancel));
  ui::vxform::resizeEvent(e);
}

void frmvxselect::showEvent(QShowEvent* e) {
  // The base class runs first, as its handling would otherwise override the place set here.
  ui::vxform::showEvent(e);
  if (placed_) move(place_);  // the place beside the caller, not the centre
}

void frmvxselect::pressOk() {
  const QModelIndex current = lstBrowse->currentIndex();
  // Without a current row the logic gets -1, and the dialog is still accepted.
  logic_->ok(current.isValid() ? current.row() : -1);
  accept();
}

void frmvxselect::pressCancel() {
  logic_->cancel();
  // Calls the QDialog version by name: this class's reject() leads back to pressCancel() and would
  // recurse without end.
  QDialog::reject();
}

// QDialog calls reject() for the Escape key, so that way out also tells the logic of the cancel.
void frmvxselect::reject() {
  pressCancel();
}

namespace {

// Registered during static initialisation under the name and library that vxselect() asks for. No
// logic is passed, so the constructor makes its own.
const ui::QtClassRegistrar selectClass("frmvxselect", "filtline", [](shell::ObjectArgs& args) -> QObject* {
  return new frmvxselect(args);
});

}  // namespace

}  // namespace windows

std::string vxselect(QWidget* caller, const std::string& title) {
  // The caller travels as a run-time object that refers to it without owning it.
  auto callerRef = caller ? std::make_shared<ui::UiObject>("control", caller) : nullptr;
  shell::ObjectArgs args;
  args.push_back(callerRef ? rt::Value::object(callerRef) : rt::Value::logical(false));
  args.push_back(rt::Value::text(title));
  std::unique_ptr<windows::frmvxselect> form =
      ui::newobjAs<windows::frmvxselect>("frmvxselect", "filtline", args);
  // Takes the caller's widget out of its wrapper before the wrapper dies, so that it is not
  // deleted with it. This comes before the test of form, because it is needed on failure too.
  if (callerRef) callerRef->take().release();
  if (!form) return {};
  form->exec();
  // The logic may belong to the form alone, so the answer is fetched before form goes out of
  // scope.
  return form->logic().Unload();
}

}  // namespace editor
