/*
 * Shows a small fixed-size dialog with the quote texts of a filter and takes one of three answers.
 * The constructor reads each text from a named setting, with the logic object's text as the
 * fallback, and places labels and buttons by hand. The buttons come from one helper, whose click
 * handler gives the answer to the logic, writes it to quote_opt and closes the dialog. The
 * registrar at the end ties the class name to a factory.
 */
#include "editor/filters/vxflquotwindow.h"

#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

// Plain text format stops Qt from reading markup in a quoted value, so it is shown character for
// character.
ui::vxlabel* place(ui::vxlabel* l, const QRect& at) {
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(at);
  return l;
}

}  // namespace

vxflquot::vxflquot(std::shared_ptr<FilterQuotes> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxflquot");
  setCaption("Filter Quotes");
  setFixedSize(420, 176);
  // What the opener prepared, in its own values.
  auto value = [](const char* name, const std::string& fallback) {
    return shell::textSetting(name, fallback);
  };
  lblPrompt = place(new ui::vxlabel(value("lcPrompt", logic_->lcPrompt()), this), QRect(12, 10, 396, 44));
  lblPrompt->setObjectName("lblPrompt");
  lblPrompt->setWordWrap(true);
  place(new ui::vxlabel("Include:", this), QRect(12, 62, 70, 20));
  lblquotestring =
      place(new ui::vxlabel(value("quote_string", logic_->quote_string()), this), QRect(90, 62, 318, 20));
  lblquotestring->setObjectName("lblquotestring");
  lblnoquote_string =
      place(new ui::vxlabel(value("noquote_string", logic_->noquote_string()), this), QRect(90, 88, 318, 20));
  lblnoquote_string->setObjectName("lblnoquote_string");
  cmdSearchWith = answerButton(value("lcWithPrompt", logic_->lcWithPrompt()), "SEARCH WITH", 12);
  cmdSearchWith->setObjectName("cmdSearchWith");
  cmdSearchWithout = answerButton(value("lcWithOutPrompt", logic_->lcWithOutPrompt()), "SEARCH WITHOUT", 148);
  cmdSearchWithout->setObjectName("cmdSearchWithout");
  cmdSearchWithout->setDefault(true);
  cmdCancel = answerButton("Cancel", "CANCEL", 284);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->cancel = true;
  // The program's title, set before the form's own start.
  setCaption(logic_->caption());
  cmdSearchWithout->setFocus();
}

ui::vxcmdbtn* vxflquot::answerButton(const std::string& caption, const char* answer, int x) {
  auto* b = new ui::vxcmdbtn(caption, this);
  b->setGeometry(x, 132, 124, 30);
  // The handler keeps the pointer, not a copy, so the answer must outlive the button, as a string
  // literal does. Cancel ends with accept() too: the answer tells the buttons apart, not the
  // dialog's result.
  connect(b, &QPushButton::clicked, this, [this, answer] {
    logic_->answer(answer);
    shell::setSetting("quote_opt", rt::Value::text(answer), false);
    accept();
  });
  return b;
}

namespace {
const shell::ClassRegistrar quotesClass("vxflquot", "vxforms", ui::dialogFactory<vxflquot, FilterQuotes>());
}  // namespace

}  // namespace editor::windows
