#pragma once
// What the window tests share: the offscreen application, pictures of windows for a person to look at,
// running code once a modal window is up, and a small help table.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "systables/tabledef.h"

namespace ui::testing {

inline QApplication& offscreenApp() {
  static int argc = 1;
  static char name[] = "kv_tests_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

// Saves a picture of a window for a person to look at, when KV_SHOTS names a folder.
inline void shoot(QWidget& w, const char* name) {
  QByteArray folder = qgetenv("KV_SHOTS");
  if (folder.isEmpty()) return;
  w.show();
  w.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Runs `act` on the modal window that is up once the event loop runs again (nullptr when none is).
inline void whenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// Runs `act` on the modal window of type T once one is up, looking again each time the event loop runs (at
// most `turns` times), so that a window opened after another one (a question, then the window) is met.
template <class T>
void whenModalIs(std::function<void(T&)> act, int turns = 1000) {
  QTimer::singleShot(0, [act, turns] {
    if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget())) return act(*w);
    if (turns > 0) whenModalIs<T>(act, turns - 1);
  });
}

struct HelpRow {
  std::string subsystem;
  int number;
  std::string text;
  std::string help = {};
  std::string title = {};
};

// A help table with the program's structure and its index tags, closed again.
inline void makeHelpTable(const std::string& path, const std::vector<HelpRow>& rows) {
  std::vector<rt::FieldDef> fields;
  for (const systables::FieldDef& f : systables::helpTable().fields) {
    rt::FieldDef d;
    d.name = std::string(f.name);
    d.type = f.type;
    d.width = f.width;
    d.decimals = f.decimals;
    fields.push_back(d);
  }
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::WorkArea& h = s.createTable(path, fields);
  for (const HelpRow& r : rows) {
    h.appendBlank();
    h.replace("msg_subsys", rt::Value::text(r.subsystem));
    h.replace("msg_no", rt::Value::number(r.number));
    h.replace("msg_text", rt::Value::text(r.text));
    h.replace("msg_help", rt::Value::memo(r.help));
    h.replace("msg_title", rt::Value::text(r.title));
  }
  for (const systables::TagDef& t : systables::helpTable().tags) {
    rt::IndexOnOptions o;
    o.tag = std::string(t.name);
    rt::indexOn(h, std::string(t.key), o);
  }
  s.close(h.number());
  s.select(former);
}

// The values the help service reads, over these message and help tables, and the service itself as the
// start-up makes it (by name, from the class registry) in gohelp; answers the service.
inline rt::Value startHelpService(const std::string& messageTable, const std::string& helpTable) {
  rt::Names& names = rt::current().names();
  auto set = [&names](const char* name, rt::Value v) {
    if (!names.exists(name)) names.declarePublic(name);
    names.assign(name, std::move(v));
  };
  using rt::Value;
  for (auto [name, value] : std::initializer_list<std::pair<const char*, Value>>{
           {"vx_msgfl", Value::text(messageTable)}, {"pg_helpfl", Value::text(helpTable)},
           {"pg_flthlp", Value::text("")}, {"pg_nohelpmsg", Value::text("No help available")},
           {"pg_nomessage", Value::logical(false)}, {"help_file", Value::text("")}, {"help_var", Value::text("")},
           {"help_msgno", Value::number(0)}, {"Help_TextNo", Value::number(0)}, {"vx_nomsg", Value::logical(false)},
           {"pf_helpwrt", Value::logical(false)}, {"vx_debug", Value::logical(false)}, {"vx_wait", Value::number(30)}})
    set(name, value);
  shell::ObjectArgs none;
  Value service = shell::vxnewobj("vxhelp", Value::text("vxhelp"), none);
  set("gohelp", service);
  return service;
}

}  // namespace ui::testing
