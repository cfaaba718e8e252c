// kelvane: the program's entry call, with windows or headless.
#include <QApplication>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/commandline.h"
#include "output/vxrunrpt.h"
#include "program/logon.h"
#include "program/mainloop.h"
#include "program/vxkelvane.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/privatetemp.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/fonts.h"
#include "shell/startflags.h"
#include "shell/vxbatch.h"
#include "ui/mainscreen.h"
#include "ui/qthost.h"
#include "ui/widgetprobe.h"

int main(int argc, char** argv) {
  app::CommandLine cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    std::fprintf(stderr, "kelvane: %s\n%s", cl.error.c_str(), app::usageText().c_str());
    return 2;
  }
  if (cl.version) {
    std::printf("Kelvane! %s\n", KV_VERSION);
    return 0;
  }
  if (cl.help) {
    std::fputs(app::usageText().c_str(), stdout);
    return 0;
  }

  // Every temporary file of the run goes into a folder of this process's own, gone at exit; what killed
  // runs of this user left is cleared first. Static, so that an exit() from deep inside removes it too.
  std::string tempWhy;
  static rt::PrivateTempFolder privateTemp(tempWhy);
  if (!tempWhy.empty()) std::fprintf(stderr, "kelvane: %s\n", tempWhy.c_str());

  bool offscreen = app::useOffscreen(cl.headless, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Kelvane!");
  QApplication::setApplicationVersion(KV_VERSION);
  // The real-window tests ask for the widget map (nothing happens without KV_WIDGET_PROBE).
  if (!offscreen) ui::startWidgetProbe();

  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  // Without a screen nobody sees a preview, or closes it.
  const QString platform = QGuiApplication::platformName();
  runtime.get<output::PreviewScreen>().present = !offscreen && platform != "offscreen" && platform != "minimal";

  // With windows, the Qt host asks the person at the screen; without, nobody answers and the log shows
  // what would have been shown.
  std::shared_ptr<ui::QtHost> qtHost;
  std::unique_ptr<ui::MainScreen> screen;
  std::ofstream logFile;
  if (offscreen) {
    auto scripted = std::make_shared<rt::ScriptedHost>();
    if (!cl.logFile.empty()) {
      logFile.open(cl.logFile, std::ios::app);
      if (!logFile) {
        std::fprintf(stderr, "kelvane: cannot write the log %s\n", cl.logFile.c_str());
        return 2;
      }
    }
    scripted->setLog([&logFile](const std::string& line) {
      if (logFile.is_open())
        logFile << line << '\n' << std::flush;
      else
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    runtime.setHost(scripted);
  } else {
    qtHost = std::make_shared<ui::QtHost>();
    runtime.setHost(qtHost);
    screen = std::make_unique<ui::MainScreen>(*qtHost);
  }

  // The main screen's caption is the program's title.
  rt::Names& names = runtime.names();
  bool titled = names.exists("vx_title") && names.value("vx_title").isText();
  runtime.host().screen().setCaption(titled ? names.value("vx_title").asString() : "Kelvane!");
  if (screen) screen->showMaximized();

  // An unattended logon's password: from the environment or an owner-only file, never the command line.
  program::LogonSource& logon = runtime.get<program::LogonSource>();
  logon.unattended = offscreen;
  if (!cl.passwordFile.empty()) {
    std::string why;
    logon.password = program::readPasswordFile(cl.passwordFile, why);
    if (!logon.password) {
      std::fprintf(stderr, "kelvane: %s\n", why.c_str());
      return 2;
    }
  } else if (const char* env = std::getenv("KV_PASSWORD"); env && *env) {
    logon.password = std::string(env);
    ::unsetenv("KV_PASSWORD");  // not handed on to anything the run starts
  }

  if (!cl.home.empty()) {
    std::error_code ec;
    std::filesystem::current_path(cl.home, ec);
    if (ec) {
      std::fprintf(stderr, "kelvane: cannot use the installation %s: %s\n", cl.home.c_str(), ec.message().c_str());
      return 2;
    }
  }
  if (!cl.batchFile.empty()) {
    try {
      rt::UseOptions options;
      options.alias = "VX_Batch";
      options.area = 0;
      rt::session().use(cl.batchFile, options);
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "kelvane: %s\n", e.message().c_str());
      return 2;
    }
  }

  // The program's own fonts are registered for this process only.
  runtime.get<shell::FontServices>().families = [] {
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
    return out;
  };
  runtime.get<shell::FontServices>().addApplicationFont = [](const std::string& file) {
    return QFontDatabase::addApplicationFont(QString::fromStdString(file)) >= 0;
  };

  if (cl.dumpBatch)
    runtime.get<program::EntryDiagnostics>().afterBatch = [](const std::string& rows) { std::fputs(rows.c_str(), stdout); };

  // This executable is the program's launcher; an entry call from anywhere else leaves the flag off.
  runtime.get<shell::StartFlags>().launcher = true;
  bool ok = false;
  QTimer::singleShot(0, [&] {
    try {
      ok = program::vxkelvane(cl.entry);
    } catch (const std::exception& e) {
      // Nothing may leave through the event loop: the run fails with the reason on the error output.
      std::fprintf(stderr, "kelvane: %s\n", e.what());
      ok = false;
    }
    // The run ends with its entry call: the request manager (or whatever the call did) has been left. The
    // main screen goes without a shut-down request (quit() would ask it to close).
    QCoreApplication::exit(0);
  });
  qapp.exec();
  return ok ? 0 : 1;
}
