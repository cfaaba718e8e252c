/*
 * Supplies the behaviour that the program's windows share: placing a form when it opens,
 * translating its texts, setting its font and answering Esc. The first show event runs init on the
 * controls, refreshes them and positions the form; activate does the rest and may run many times,
 * so its steps must bear repeating. Two records live outside the form: the focus state's form name
 * and the runtime's ActiveWindow. activate writes both, and they are cleared on destruction and on
 * hiding, but only where they still match this form.
 */
#include "ui/vxform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/controllogic.h"
#include "ui/qthost.h"

namespace ui {

namespace {

// Built on first use, so setTranslator can be called before this file's own statics would exist.
// An empty function means that no replacement is set.
vxform::Translator& translator() {
  static vxform::Translator t;
  return t;
}

std::string translated(const std::string& text) {
  if (translator()) return translator()(text);
  return shell::vxtranslate(text);
}

// A text of the form in its untranslated form. It is kept on the widget with the text last shown for it,
// so every activation translates the original (a change of language takes effect) while a text that code
// has set since is taken as the new original.
QString original(QObject& o, const QByteArray& key, const QString& shown) {
  // With "Close" kept and "Fermer" last shown, a widget still reading "Fermer" yields "Close". If
  // code has set "Done" since, the texts differ and "Done" becomes the new original.
  QVariant kept = o.property(key.constData());
  QVariant last = o.property(key + "Shown");
  if (kept.isValid() && last.isValid() && last.toString() == shown) return kept.toString();
  o.setProperty(key.constData(), shown);
  return shown;
}

// Shows a translated text and remembers it as the one shown.
QString shownAs(QObject& o, const QByteArray& key, QString text) {
  o.setProperty(key + "Shown", text);
  return text;
}

// Qt writes the access-key marker as "&"; the program's texts write it "\<".
QString translatedCaption(const QString& qt) {
  std::string text = qt.toStdString();
  std::string marked;
  // "&Save && Exit" becomes "\<Save && Exit": a doubled "&" is Qt's literal ampersand, so both
  // characters are copied in one step and the second is not taken for a marker.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') {
      marked += "\\<";
    } else {
      marked += text[i];
      if (text[i] == '&') marked += text[++i];
    }
  }
  return qtCaption(translated(marked));
}

QWidget* mainWindow() {
  if (!rt::current().hasHost()) return nullptr;
  auto* host = dynamic_cast<QtHost*>(&rt::current().host());
  return host ? host->mainWindow() : nullptr;
}

}  // namespace

// Compares only the start of the trimmed setting, in upper case, so "original text" counts as no
// language too. The view points into lang, hence the copy on return.
std::string interfaceLanguage() {
  std::string lang = shell::textSetting("_intllang");
  std::string_view l = shell::text::trimAll(lang);
  if (l.empty() || shell::text::upper(l).rfind("ORIGINAL", 0) == 0) return {};
  return std::string(l);
}

void vxform::setTranslator(Translator t) { translator() = std::move(t); }

vxform::vxform(QWidget* parent) : QDialog(parent ? parent : mainWindow()) {
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  if (QFile::exists("../bmps/kelvane.ico")) setWindowIcon(QIcon("../bmps/kelvane.ico"));
}

vxform::~vxform() {
  if (focusState().formName == formName()) focusState().formName.clear();
}

// Class names carry their namespace: "ui::vxform" gives "vxform".
std::string vxform::formName() const {
  if (!objectName().isEmpty()) return objectName().toStdString();
  std::string name = metaObject()->className();
  size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

void vxform::setCaption(const std::string& caption) { setWindowTitle(qtCaption(caption)); }

bool vxform::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) activate();
  return QDialog::event(e);
}

void vxform::showEvent(QShowEvent* e) {
  // Later shows skip this block, so a form that is hidden and shown again keeps its position and
  // its controls are not initialised twice.
  if (!initialised_) {
    initialised_ = true;
    for (QWidget* w : findChildren<QWidget*>())
      if (auto* c = dynamic_cast<BaseControl*>(w)) c->init();
    refresh();
    // Centred on the window it belongs to, or on the screen.
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // A parent window that is not visible is passed over for the screen. With the centre at (500,
    // 400), a form of 300 by 200 goes to (350, 300).
    QRect area = over && over->isVisible() ? over->frameGeometry() : screen()->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(e);
}

void vxform::hideEvent(QHideEvent* e) {
  auto& window = rt::current().get<shell::ActiveWindow>();
  // Another window may have become active since, so the record is reset only while it still
  // carries this form's caption.
  if (window.exists && window.caption == windowTitle().toStdString()) window = {};
  QDialog::hideEvent(e);
}

void vxform::refresh() {
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* c = dynamic_cast<BaseControl*>(w)) c->refresh();
}

void vxform::activate() {
  // Must come before the record below is filled, so that ActiveWindow holds the translated title.
  if (!interfaceLanguage().empty()) translate();
  // A form whose number comes out as 0 leaves the current help number as it was.
  if (int n = helpNumber(vxhelpno)) shell::setSetting("Help_TextNo", rt::Value::number(n));
  applyInterfaceFont();
  focusState().formName = formName();
  auto& window = rt::current().get<shell::ActiveWindow>();
  window.exists = true;
  window.caption = windowTitle().toStdString();
  window.name = formName();
}

void vxform::translate() {
  auto caption = [](QObject& o, const QByteArray& key, const QString& shown) {
    return shownAs(o, key, translatedCaption(original(o, key, shown)));
  };
  setWindowTitle(caption(*this, "kvCaption", windowTitle()));
  for (QWidget* w : findChildren<QWidget*>()) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(caption(*b, "kvCaption", b->text()));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      // Setting a text on a QLabel drops its picture, so labels without text are left alone.
      if (!l->text().isEmpty()) l->setText(caption(*l, "kvCaption", l->text()));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      g->setTitle(caption(*g, "kvCaption", g->title()));
    } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
      // All tabs share one widget, so each needs its own property name: "kvTab0", "kvTab1" and so
      // on.
      for (int i = 0; i < t->count(); ++i) t->setTabText(i, caption(*t, "kvTab" + QByteArray::number(i), t->tabText(i)));
    }
  }
}

void vxform::applyInterfaceFont() {
  QString face = QString::fromStdString(std::string(shell::text::trimAll(shell::textSetting("vx_FontName"))));
  if (face.isEmpty() || !QFontDatabase::families().contains(face, Qt::CaseInsensitive)) return;
  for (QWidget* w : findChildren<QWidget*>()) {
    // Starts from the control's own font and changes the family alone, which keeps its size and
    // weight.
    QFont f = w->font();
    f.setFamily(face);
    w->setFont(f);
  }
}

void vxform::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    for (auto* b : findChildren<vxcmdbtn*>()) {
      // Hidden or disabled cancel buttons are passed over. The return keeps QDialog from rejecting
      // the form a second time after the click.
      if (b->cancel && b->isVisible() && b->isEnabled()) {
        b->click();
        return;
      }
    }
  }
  QDialog::keyPressEvent(e);
}

}  // namespace ui
