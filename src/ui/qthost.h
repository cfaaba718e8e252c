#pragma once
// ui::QtHost: the Host that shows real windows with Qt Widgets. Message boxes, input boxes and file
// dialogs are modal; a time-out runs on a timer that closes the dialog with its time-out answer. The
// progress window floats on top without a title bar and gives way while a modal dialog is open; the
// status line is the main window's status bar.
// Keys pressed on the main screen while no dialog is open go into the run's keyboard buffer.

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "runtime/host/host.h"

class QDialog;
class QWidget;
class QLabel;

namespace ui {

class ProgressWindow;

class QtHost : public QObject, public rt::Host {
  Q_OBJECT

 public:
  // Starts `fire` once after `ms` milliseconds, unless `context` is gone by then. Tests replace it so that
  // a time-out fires without waiting for it.
  using Scheduler = std::function<void(int64_t ms, QObject* context, std::function<void()> fire)>;

  QtHost();
  ~QtHost() override;

  // The main window whose status bar is the status line and on which windows are placed.
  void setMainWindow(QMainWindow* window);
  QMainWindow* mainWindow() const { return main_; }
  void setScheduler(Scheduler scheduler) { schedule_ = std::move(scheduler); }
  // Runs `fire` once after `ms` milliseconds on that scheduler (the base controls' timer does).
  void schedule(int64_t ms, QObject* context, std::function<void()> fire) { schedule_(ms, context, std::move(fire)); }

  rt::MessageAnswer messageBox(const rt::MessageRequest& request) override;
  rt::WaitAnswer waitWindow(const rt::WaitRequest& request) override;
  void clearWait() override;
  rt::InputAnswer inputBox(const rt::InputRequest& request) override;
  std::optional<std::string> getFile(const rt::FileRequest& request) override;
  std::optional<std::string> putFile(const rt::FileRequest& request) override;
  std::optional<std::string> getFolder(const rt::FolderRequest& request) override;
  bool hasStatusBar() const override;
  void showStatusBar(bool shown) override;
  void setStatus(const std::string& text) override;
  void beep() override;
  void processEvents() override;
  int averageCharWidth(const rt::Font& font) override;
  int textWidth(std::string_view text, const rt::Font& font) override;
  int lineHeight(const rt::Font& font) override;
  int maxCharWidth(const rt::Font& font) override;
  // A face is offered when the font database has it (scalable, or at that size) or when fontconfig maps it
  // to a family with the same metrics (Liberation Sans for Arial, ...).
  bool fontOffered(std::string_view face, double size) override;
  bool openDocument(const std::string& pathOrUrl) override;
  bool setClipboardText(const std::string& text) override;
  // Qt's printer dialog on a printer set up from the request; printing to a file is not offered.
  std::optional<rt::PrinterSetup> printerDialog(const rt::PrinterDialogRequest& request) override;

  // The windows that live between calls, for whoever needs to look at them.
  QWidget* progressWindow() const;
  QWidget* waitWindowWidget() const;
  // The window a dialog opens from now: the modal dialog on top, else the active window (never the progress
  // or a wait window), else the main window.
  QWidget* dialogOwner() const;
  // Runs a dialog modally over the window that opens it, stacked above that window, which is active again
  // when the dialog closes. A dialog without a parent is owned by the main window.
  int execOver(QDialog& dialog);
  // The window that is on top of the others: the last modal dialog still open, else the progress window,
  // else the wait window, else the main window.
  QWidget* topWindow() const;

 protected:
  void progressChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<std::string> runFileDialog(const rt::FileRequest& request, bool save);
  QWidget* makeWaitWindow(const rt::WaitRequest& request);
  // A modal dialog has been shown or hidden; the progress window makes way for it.
  void modalShown(QWidget* dialog, bool shown);
  void placeProgress();

  QPointer<QMainWindow> main_;
  Scheduler schedule_;
  std::unique_ptr<ProgressWindow> progress_window_;
  QPointer<QWidget> wait_;
  QList<QPointer<QWidget>> modals_;  // modal dialogs open now, the latest last
  const QEvent* lastKeyEvent_ = nullptr;
  quint64 lastKeyTime_ = 0;
};

// The run time's key code for a Qt key press (0 for a key it has no code for, such as a lone Shift).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

// A button caption as Qt writes it: the access-key marker "\<" becomes "&" ("\<Yes" gives "&Yes").
QString qtCaption(const std::string& caption);

}  // namespace ui
