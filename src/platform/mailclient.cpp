/*
 * Looks through the XDG data folders for a desktop entry that takes mailto: links, and runs the
 * desktop's mail command to open a filled-in message. The two functions share no state and neither
 * calls the other. The search ends at the first match, while composing blocks the caller until the
 * command ends or a time limit passes.
 */
#include "platform/mailclient.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat {

namespace fs = std::filesystem;

bool desktopMailClientInstalled() {
  std::vector<fs::path> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/x, the
  // first folder searched is /home/x/.local/share/applications.
  if (home && *home) folders.emplace_back(home);
  else if (const char* h = std::getenv("HOME"); h && *h) folders.push_back(fs::path(h) / ".local/share");
  std::string dirs = std::getenv("XDG_DATA_DIRS") && *std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS")
                                                                                   : "/usr/local/share:/usr/share";
  std::stringstream split(dirs);
  for (std::string d; std::getline(split, d, ':');)
    if (!d.empty()) folders.emplace_back(d);
  for (const fs::path& f : folders) {
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec instead of throwing, so its loop is
    // skipped and the search goes on with the next folder.
    for (fs::directory_iterator it(f / "applications", ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() != ".desktop") continue;
      std::ifstream in(it->path());
      for (std::string line; std::getline(in, line);)
        if (line.rfind("MimeType=", 0) == 0 && line.find("x-scheme-handler/mailto") != std::string::npos) return true;
    }
  }
  return false;
}

bool composeMail(const ComposeRequest& r, std::string& why) {
  QStringList args;
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  if (!r.attachment.empty()) args << "--attach" << q(r.attachment);
  if (!r.subject.empty()) args << "--subject" << q(r.subject);
  if (!r.body.empty()) args << "--body" << q(r.body);
  for (const std::string& to : r.to) args << q(to);
  QProcess p;
  p.setProgram("xdg-email");
  p.setArguments(args);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start();
  if (!p.waitForStarted(30000)) {
    why = "the desktop's mail command xdg-email cannot be started (package xdg-utils)";
    return false;
  }
  // The command hands the message to the mail program and ends; the compose window stays with the person.
  if (!p.waitForFinished(120000)) {
    // The kill does not wait, so the second wait gives the process up to five seconds to be gone
    // before p is destroyed.
    p.kill();
    p.waitForFinished(5000);
    why = "the desktop's mail command did not finish";
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    // The merged channels bring the command's error output here too: exit code 3 with the output
    // "no mailer" ends the reason in "(exit 3): no mailer".
    std::string said = p.readAll().trimmed().toStdString();
    why = "the desktop's mail command failed (exit " + std::to_string(p.exitCode()) + ")" + (said.empty() ? "" : ": " + said);
    return false;
  }
  return true;
}

}  // namespace plat
