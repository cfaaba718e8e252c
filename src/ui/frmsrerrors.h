#pragma once
// frmsrerrors: the ODBC error list of the connection manager's class library. Four columns; double-
// clicking a row shows its whole message in place of the list, double-clicking that brings the list back.
// Enter closes the window, and so does its close box.

#include <QDialog>
#include <memory>

#include "shell/newobj.h"
#include "shell/srerrors.h"

class QPlainTextEdit;
class QTableWidget;

namespace ui {

class frmsrerrors : public QDialog {
  Q_OBJECT

 public:
  frmsrerrors(std::shared_ptr<shell::SrErrorsLogic> logic, shell::ObjectArgs& args);

  QTableWidget* list() const { return list_; }
  QPlainTextEdit* fullText() const { return text_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showState();
  std::shared_ptr<shell::SrErrorsLogic> logic_;
  QTableWidget* list_;
  QPlainTextEdit* text_;
};

}  // namespace ui
