/*
 * Connects the widgets of the stored-SQL window to SqlTextRules. Clicks, keys and typing change
 * the rules first; follow() then brings the buttons and the text box into line with them and
 * closes the window when they say so.
 */
#include "query/sqltextform.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace query {

frmedtmem::frmedtmem(std::shared_ptr<SqlTextEdit> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("frmedtmem");
  setCaption(logic_->caption());
  edtSql->setValue(boundText());
  // The buttons act through the rules, not as the stored-SQL window decides for itself.
  disconnect(cmdEdit, nullptr, this, nullptr);
  disconnect(cmdClear, nullptr, this, nullptr);
  disconnect(cmdClose, nullptr, this, nullptr);
  connect(cmdEdit, &QPushButton::clicked, this, [this] {
    rules().edit();
    follow();
  });
  connect(cmdClear, &QPushButton::clicked, this, [this] {
    rules().clear();
    follow();
  });
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    rules().close();
    follow();
  });
  // Connected after the starting text was set, so that filling the box does not count as typing.
  connect(edtSql, &QPlainTextEdit::textChanged, this, [this] {
    if (!rules().readOnly()) setBoundText(edtSql->value());
  });
  follow();
}

std::string frmedtmem::boundText() const { return shell::textSetting("sql"); }

void frmedtmem::setBoundText(const std::string& text) { logic_->rules().type(text); }

void frmedtmem::follow() {
  const SqlTextRules& r = rules();
  cmdEdit->setVisible(r.editShown());
  cmdEdit->setText(ui::uiText(r.editCaption()));
  cmdClear->setVisible(r.clearShown());
  // Acts on a change only, so the focus moves to the text once, when Edit unlocks it, and not at
  // every call.
  if (edtSql->isReadOnly() != r.readOnly()) {
    edtSql->setReadOnly(r.readOnly());
    if (!r.readOnly()) edtSql->setFocus();
  }
  // The buttons were placed for the former set.
  QResizeEvent placed(size(), size());
  // Showing or hiding a button leaves the window's size alone, so Qt sends no resize event of its
  // own; this call makes the base class place the buttons again.
  resizeEvent(&placed);
  if (r.closed()) accept();
}

void frmedtmem::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() == Qt::NoModifier) switch (e->key()) {
      case Qt::Key_F6:
        // F6 is Edit only while Edit is shown.
        if (rules().editShown()) cmdEdit->click();
        // The key is used up even when Edit is hidden, so it does not reach the base form. With a
        // modifier held, F6 goes there.
        return;
      case Qt::Key_F7:
        if (rules().clearShown()) cmdClear->click();
        return;
      case Qt::Key_Escape:
        rules().escape();
        // Set before follow() closes the window: registeredWindow reads the last key after
        // showModal to tell Esc from the other ways of closing.
        rt::current().host().setLastKey(rt::key::Esc);
        follow();
        return;
      default: break;
    }
  ui::vxform::keyPressEvent(e);
}

namespace {

const shell::ClassRegistrar registrar("frmedtmem", "vxgenforms", ui::dialogFactory<frmedtmem, SqlTextEdit>());

}  // namespace

}  // namespace query
