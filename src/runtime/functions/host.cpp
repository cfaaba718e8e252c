// INKEY(), LASTKEY(), TXTWIDTH(), FONTMETRIC(), GETFILE(), PUTFILE() and MESSAGEBOX(): the functions that
// ask the Host (the keyboard, font metrics, file dialogs and message boxes).

#include <string>
#include <vector>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

// How often INKEY() looks at the keyboard while it waits.
constexpr int64_t kPollMs = 50;

// INKEY([seconds]): the next key in the buffer, 0 when none. Without an argument it does not wait; with
// seconds above 0 it waits that long for a key; with 0 it waits until a key comes.
Value fnInkey(Args& a) {
  Host& host = current().host();
  double seconds = args::has(a, 0) ? args::number(a, 0) : -1;
  if (seconds < 0 && args::has(a, 0)) args::invalid();
  Clock& clock = current().clock();
  int64_t waitMs = static_cast<int64_t>(seconds * 1000);
  int64_t start = clock.now();
  for (;;) {
    int k = host.inkey();
    if (k != key::None || !args::has(a, 0)) return Value::number(k, -1, 0);
    if (seconds > 0 && clock.now() - start >= waitMs) return Value::number(0, -1, 0);
    if (seconds == 0 && !host.keysCanArrive()) return Value::number(0, -1, 0);
    clock.sleep(kPollMs);
  }
}

Value fnLastkey(Args&) {
  return Value::number(current().host().lastKey(), -1, 0);
}

// The font of TXTWIDTH() and FONTMETRIC(): the arguments from `first` on (face, size, style), else the
// host's default font.
Font fontArgs(const Args& a, size_t first) {
  Font f;
  if (!args::has(a, first)) return f;
  if (!args::has(a, first + 1)) args::invalid();  // a face needs its size
  f.face = std::string(chars::trim(args::text(a, first)));
  f.size = args::number(a, first + 1);
  if (f.face.empty() || !(f.size > 0)) args::invalid();
  if (args::has(a, first + 2)) f.style = chars::upper(chars::trim(args::text(a, first + 2)));
  return f;
}

// TXTWIDTH(text [, face, size [, style]]): the width of the text in average characters of the font.
Value fnTxtwidth(Args& a) {
  const std::string& text = args::text(a, 0);
  Font f = fontArgs(a, 1);
  Host& host = current().host();
  int avg = host.averageCharWidth(f);
  if (avg <= 0) return Value::number(0, -1, 3);
  return Value::number(static_cast<double>(host.textWidth(text, f)) / avg, -1, 3);
}

// FONTMETRIC(n [, face, size [, style]]), in pixels: 1 the character height (a line of text), 6 the
// average character width, 7 the widest character ("W"), 8 the weight (400 normal, 700 bold), 9 italic
// (1 or 0), 10 underlined and 11 struck out (always 0: a font here has neither). Other numbers, which
// need the font's inner measures, are error 11.
Value fnFontmetric(Args& a) {
  int64_t n = args::integer(a, 0);
  Font f = fontArgs(a, 1);
  Host& host = current().host();
  int v = 0;
  switch (n) {
    case 1: v = host.lineHeight(f); break;
    case 6: v = host.averageCharWidth(f); break;
    case 7: v = host.textWidth("W", f); break;
    case 8: v = f.bold() ? 700 : 400; break;
    case 9: v = f.italic() ? 1 : 0; break;
    case 10:
    case 11: v = 0; break;
    default: args::invalid();
  }
  return Value::number(v, -1, 0);
}

// An extension list as code writes it: "DBF;TXT", "DBF|TXT" or "DBF,TXT", with or without dots.
std::vector<std::string> extensionList(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    std::string_view e = chars::trim(cur);
    while (!e.empty() && e.front() == '.') e.remove_prefix(1);
    if (!e.empty()) out.emplace_back(e);
    cur.clear();
  };
  for (char c : text) {
    if (c == ';' || c == '|' || c == ',')
      flush();
    else
      cur += c;
  }
  flush();
  return out;
}

// GETFILE([extensions [, caption [, button]]]): the file chosen in an open-file dialog, "" when cancelled.
Value fnGetfile(Args& a) {
  FileRequest r;
  if (args::has(a, 0)) r.extensions = extensionList(args::text(a, 0));
  r.title = args::textOr(a, 1, {});
  r.buttonCaption = args::textOr(a, 2, {});
  auto path = current().host().getFile(r);
  return Value::text(path ? *path : "");
}

// PUTFILE([caption [, file [, extensions]]]): the file chosen in a save-file dialog, "" when cancelled.
Value fnPutfile(Args& a) {
  FileRequest r;
  r.title = args::textOr(a, 0, {});
  r.fileName = args::textOr(a, 1, {});
  if (args::has(a, 2)) r.extensions = extensionList(args::text(a, 2));
  auto path = current().host().putFile(r);
  return Value::text(path ? *path : "");
}

// The answer codes of MESSAGEBOX(), by the caption of the button pressed.
int answerCode(const MessageAnswer& answer) {
  static const std::pair<const char*, int> codes[] = {{"OK", 1},    {"Cancel", 2}, {"Abort", 3}, {"Retry", 4},
                                                      {"Ignore", 5}, {"Yes", 6},    {"No", 7}};
  if (answer.timedOut) return -1;
  for (const auto& [caption, code] : codes)
    if (answer.caption == caption) return code;
  return 0;
}

// MESSAGEBOX(text [, type [, title [, timeout]]]). The type adds up a button set (0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel), an icon (16 stop, 32 question,
// 48 warning, 64 information) and the default button (256 the second, 512 the third). The time-out is in
// milliseconds. It answers 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, or -1 on a time-out.
Value fnMessagebox(Args& a) {
  static const Buttons sets[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                 Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
  static const Icon icons[] = {Icon::None, Icon::Stop, Icon::Question, Icon::Warning, Icon::Information};
  MessageRequest r;
  r.text = args::text(a, 0);
  int64_t type = args::integerOr(a, 1, 0);
  if (type < 0) args::invalid();
  r.buttons = sets[type % 16 < 6 ? type % 16 : 0];
  int64_t icon = (type / 16) % 16;
  r.icon = icon < 5 ? icons[icon] : Icon::None;
  r.defaultButton = static_cast<int>((type / 256) % 16) + 1;
  r.title = args::textOr(a, 2, "Kelvane!");
  r.timeoutMs = args::integerOr(a, 3, 0);
  if (r.timeoutMs < 0) args::invalid();
  return Value::number(answerCode(current().host().messageBox(r)), -1, 0);
}

const PureFunctionRegistrar pureFns{
    {"LASTKEY", 0, 0, fnLastkey},
    {"TXTWIDTH", 1, 4, fnTxtwidth},
    {"FONTMETRIC", 1, 4, fnFontmetric},
};
// These wait for a person or show something.
const FunctionRegistrar registrar{
    {"INKEY", 0, 1, fnInkey},
    {"GETFILE", 0, 3, fnGetfile},
    {"PUTFILE", 0, 3, fnPutfile},
    {"MESSAGEBOX", 1, 4, fnMessagebox},
};

}  // namespace

}  // namespace rt
