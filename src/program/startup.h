#pragma once
// The start-up of an entry call: everything the main loop takes for granted, in its order. The program's
// global values (private to the run of the entry call), the site information, the command table, the
// configuration program and its "STARTUP" hook, the snapshot of the host environment and the program's
// own, the program defaults and interface words, the class libraries, the help service, the query
// engine, the upgrade of old tables, the user table, the application object, the logon, the SQL
// connection manager and the list controls.
//
// Services that other parts of the program provide come in through StartupServices. Each default does
// the least that service promises, so the whole sequence runs before those parts exist; they replace
// their piece by setting the member.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "program/vxkelvane.h"
#include "runtime/value/value.h"

namespace program {

// An object that only holds properties: the stand-in of an object whose class is not linked in yet.
class PropertyObject : public rt::Object {
 public:
  explicit PropertyObject(std::string className) : className_(std::move(className)) {}
  std::string className() const override { return className_; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;

 private:
  std::string className_;
  std::map<std::string, rt::Value, std::less<>> properties_;
};

struct StartupServices {
  // The platform check; false refuses to start (it shows its own text).
  std::function<bool()> platformCheck;
  // The interface fonts: fills vx_btnfont, vx_fixfont, vx_getfont and vx_txtfont.
  std::function<void()> loadFonts;
  // The utility and output lists vx_autils and vx_aoutput.
  std::function<void()> loadUtilities;
  // Adds a class library; false when it cannot be added.
  std::function<bool(std::string_view library)> addClassLibrary;
  // Whether the system tables still have an older layout, and their upgrade.
  std::function<bool()> oldVersion;
  std::function<void()> upgradeTables;
  // Runs the query engine once, so that its request procedure is available; false when it cannot run.
  std::function<bool()> runQueryEngine;
  // The application object for the folder.
  std::function<rt::ObjectRef(const std::string& location)> createApplication;
  // The logon; false refuses it (it shows its own messages).
  std::function<bool()> logon;
  // The SQL connection manager.
  std::function<rt::Value()> createSqlManager;
  // Whether the machine has a printer: a print queue that the print system lists. False also when the
  // print system cannot be reached.
  std::function<bool()> printersInstalled;
  // The system registry: whether it can be reached, whether a class is registered, and registering a
  // component file.
  std::function<bool()> registryAvailable;
  std::function<bool(std::string_view className)> classRegistered;
  std::function<bool(const std::string& file)> registerServer;
  // The host environment and the private work areas (defaults: vxdtsess, vxsavenv, vxsetenv, vxgetout).
  std::function<bool(std::string_view action)> dtsess;
  std::function<void()> savenv;
  std::function<bool()> setenv;
  std::function<void()> getout;

  // Every member set to its default.
  static StartupServices defaults();
};

struct StartupOptions {
  std::string runtimeVersion = "Kelvane! run time 09.00.0000";  // the run time's version text
  std::string build;  // the program's build; empty: "not reported"
  // Called with each step's number as it begins, and with "abort before" or "abort after".
  std::function<void(std::string_view)> trace;
};

// The run-time generation and the folder of its native libraries, by the run time's version text;
// `known` is false when the version is none of those the program knows.
struct Generation {
  int number;
  std::string libFolder;
  bool known;
};
Generation runtimeGeneration(std::string_view versionText);

// The names the start-up keeps its state in (besides the settings table), declared private to the run.
void declareRunValues();

class Startup {
 public:
  Startup(StartupOptions options, StartupServices services);
  // Runs the start-up in the caller's frame; true when the main loop may begin. After false,
  // quitRequested() says whether the run time must quit at once (no site file).
  bool run(const EntryParameters& parameters);
  bool quitRequested() const noexcept { return quit_; }

 private:
  void step(std::string_view number);
  bool abortBefore();
  bool abortAfter();
  bool siteInformation();
  bool listControls();

  StartupOptions options_;
  StartupServices services_;
  std::string folder_;
  bool quit_ = false;
  bool nullChanged_ = false;
  std::string formerNullDisplay_;
  rt::Value formerWindowState_;
};

}  // namespace program
