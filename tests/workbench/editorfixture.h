/*
 * Sets up everything a request editor test needs and takes it down again in a fixed order. A test
 * usually stores and loads a request with sales(), passes it to open(), which makes the form set
 * through the class registry, and then works on the windows through design() and bar(). What the
 * editor does comes back by three ways: the hook events and panel calls in two lists shared by the
 * whole program, the messages kept by the host, and the request read again from its table. Classes
 * must be replaced before open(), since that is when the registry is asked for them.
 */
#pragma once
// The request editor's tests share this: a small report set with a user table (the user's settings), a
// message table, a configuration program that records its hook events, the manager's state, the form set
// made by name as the editing entry makes it, registry classes replaced for one test, and panels and a
// preview that record what the editor asks of them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "../ui/uitest.h"
#include "editor/vxsaveas.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/opreference.h"
#include "model/textrules.h"
#include "model/vxuser.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "shell/forms.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/basecontrols.h"
#include "ui/mainscreen.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/frmvxreport.h"
#include "workbench/reqprops.h"

#include "workbench/vxrepset.h"

namespace workbench::testing {

using namespace model::testing;
using rt::Value;

// One list for the whole test program, however many files include this. It outlives each test,
// which is why the EditorTest constructor clears it.
inline std::vector<std::string>& hooks() {
  static std::vector<std::string> events;
  return events;
}

// Panels and a preview that record what the editor asks of them.
inline std::vector<std::string>& calls() {
  // Panels and preview write to the same list, so a test can check the order of calls between them
  // as well as the calls themselves.
  static std::vector<std::string> made;
  return made;
}
// Update leaves its mark in the request's description instead of the call list, so a test can tell
// from the request whether the panel's edits got into it: "Monthly" becomes "Monthly items".
class RecordingItems : public cnttabcontainer {
 public:
  // Keeps the request, because Update writes to whichever one was handed over last.
  void Requery(rt::ObjectRef request) override {
    oRequest = request;
    calls().push_back("items requery");
  }
  // The description is trimmed first, so that padding does not end up before the mark. Without a
  // request nothing happens.
  void Update() override {
    if (auto r = std::dynamic_pointer_cast<model::orequest>(oRequest))
      r->set("Description", Value::text(model::trimmedRight(r->text("Description")) + " items"));
  }
};
class RecordingFilters : public cnttabcontainer {
 public:
  void Requery(rt::ObjectRef request) override {
    oRequest = request;
    calls().push_back("filters requery");
  }
  // The mark is written even when the line is refused; only the result tells the two apart. With
  // no request there is no line to store, and the answer is true whatever refuse says.
  bool storeOpenLine() override {
    auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
    if (!r) return true;
    r->set("Description", Value::text(model::trimmedRight(r->text("Description")) + " line"));
    return !refuse;
  }
  // Shared by all instances and not reset by the fixture, so a test that sets it has to set it
  // back.
  static inline bool refuse = false;
};
// Keeps no request; it only notes which refresh was asked for, and for a highlight also the tab
// number.
class RecordingPreview : public QFrame, public RequestPreview {
 public:
  void Requery(std::shared_ptr<model::orequest>) override { calls().push_back("preview"); }
  void RequeryTitle() override { calls().push_back("title"); }
  void HighlightTab(int tab) override { calls().push_back("highlight " + std::to_string(tab)); }
};

// A class of the registry replaced for one test, and put back afterwards.
class Replaced {
 public:
  // The earlier factory is looked up before the new one is added, since adding takes its place. If
  // there was none, saved_ stays empty.
  Replaced(const char* name, const char* library, shell::ClassFactory factory) : name_(name), library_(library) {
    if (const auto* entry = shell::classes().findIn(name, library)) saved_ = entry->factory;
    shell::classes().add(name, library, std::move(factory));
  }
  // An empty saved_ means the name was not registered before, so it is removed again. Replacements
  // of the same class nest, as locals are destroyed in reverse order.
  ~Replaced() {
    if (saved_)
      shell::classes().add(name_, library_, saved_);
    else
      shell::classes().remove(name_);
  }

 private:
  std::string name_, library_;
  shell::ClassFactory saved_;
};
// Gives a factory that ignores the creation arguments, so T needs a default constructor and must
// be a QObject.
template <class T>
shell::ClassFactory makes(const char* name) {
  return ui::qtClass(name, [](shell::ObjectArgs&) -> QObject* { return new T; });
}

class EditorTest : public RequestFixture {
 protected:
  // The application comes first, because widgets cannot be made without one. Each table is written
  // before the setting or property that relies on it, and the manager's state is made last, when
  // all settings are in place.
  EditorTest() {
    ui::testing::offscreenApp();
    shell::testing::makeMessageTable(dir.file("msgs.dbf"));
    shell::setSetting("vx_msgfl", Value::text(dir.file("msgs.dbf")), false);
    makeTable(dir.file("users.dbf"), "VXUSERTB", fieldsOf(systables::userTable()),
              {{{"lg_userid", text("ANN")}, {"lg_misc", text("")}}});
    app->addProperty("UserLogon", text("ANN"));
    shell::setSetting("pf_user", text("ANN"), false);
    shell::setSetting("rq_name", text(""), false);
    shell::setSetting("out_sql", text(""), false);
    hooks().clear();
    calls().clear();
    // Notes the event name it is called with, or "?" if the argument is not text, and answers
    // true. The pg_config setting below is what makes it the configuration program.
    rt::functions().add({"kvtest_designhooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           hooks().push_back(args[0].value.isText() ? args[0].value.asString() : "?");
                           return Value::logical(true);
                         }});
    shell::setSetting("pg_config", text("kvtest_designhooks"), false);
    state = std::make_unique<reqmgr::ManagerState>();
  }
  // The set is released and dropped while the manager's state and the tables still exist. Qt puts
  // off deleteLater until an event loop runs, and none does here, so the deletions are sent by
  // hand before the base fixture goes.
  ~EditorTest() override {
    if (set) set->Release();
    set.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A stored request SALES ("Monthly") with the column Price, unless told otherwise.
  std::shared_ptr<model::orequest> sales(const std::function<void(Row&)>& more = {}, bool withColumn = true) {
    Row row = {{"rq_name", text("SALES")}, {"rq_desc", text("Monthly")}, {"rq_user", text("ANN")},
               {"rq_reqtype", text("Detail")}, {"out_type", text("Report-Columns")}};
    if (withColumn) row.push_back({"rq_fldvars", text(columnGroup({{"Price", "price", t("")}}).c_str())});
    // Runs after the defaults are in the row, so it can change them as well as add fields.
    if (more) more(row);
    requests({row});
    return load();
  }
  void setting(const char* name, const std::string& value) { app->setuserpref(name, Value::text(value)); }

  // The form set as the editing entry makes it.
  std::shared_ptr<vxrepset> open(const std::shared_ptr<model::orequest>& request, const char* page = "") {
    // A missing request is passed as a null of object type, so the argument keeps its type and
    // place.
    shell::ObjectArgs args{request ? Value::object(request) : Value::null(rt::Type::Object), text(""), text(page)};
    const Value made = shell::vxnewobj("vxrepset_rdf", text("vxui"), args);
    // Anything but a live form set gives nullptr, which lets a test check that opening was
    // refused.
    set = made.type() == rt::Type::Object && !made.isNull() ? std::dynamic_pointer_cast<vxrepset>(made.asObject())
                                                          : nullptr;
    return set;
  }
  // Only for use after open() has succeeded: neither the set nor the cast is checked.
  frmvxreport& design() { return *dynamic_cast<frmvxreport*>(set->Form1()); }
  ButtonBar& bar() { return set->Form1()->cntButtons(); }
  size_t hooked(const std::string& event) const { return std::count(hooks().begin(), hooks().end(), event); }
  bool said(const std::string& part) const {
    for (const std::string& m : host->texts(rt::Shown::Kind::Message))
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  // Loads the request again, so it shows what was saved and not what an open editor holds.
  std::string stored(const char* property) { return model::trimmedRight(load()->text(property)); }

  std::unique_ptr<reqmgr::ManagerState> state;
  std::shared_ptr<vxrepset> set;
};

}  // namespace workbench::testing
