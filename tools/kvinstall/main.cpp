// kvinstall: builds the installation that ships with the program from the text sources in data/.
//
//   kvinstall --data DIR --out DIR [--seed N] [--admin-password-file FILE]
//
// The tables are checked (data items evaluate, relationships name existing fields), written with the
// table engine, read back and compared; the sample requests are saved through the request object; and
// MANIFEST.txt is written last. The administrator's password
// comes from KV_ADMIN_PASSWORD; without it a new one is generated and printed once. An installation that
// already holds a user table keeps it, users and passwords included, and it keeps its key file (VXSECRET.KEY,
// readable by its owner only), under which the secrets it stores are sealed; a new installation gets a new key.
// With --admin-password-file (the bundled sample installation only, never a site's) the administrator's
// password is also written to that file, readable by its owner only, so that the sample can be started
// unattended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/secrets.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "runtime/names/names.h"
#include "systables/install/dbfwriter.h"
#include "systables/install/installation.h"
#include "shell/password.h"
#include "requests.h"

namespace fs = std::filesystem;
using namespace systables::install;

namespace {

int usage() {
  std::fprintf(stderr, "usage: kvinstall --data DIR --out DIR [--seed N] [--admin-password-file FILE]\n");
  return 2;
}

// Writes the password to a new file that only its owner may read or write.
void writeOwnerOnly(const fs::path& file, const std::string& password) {
  fs::remove(file);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  std::string line = password + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  std::fill(line.begin(), line.end(), '\0');
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// The seed of the first printer-driver setup: a saved value group with the array vxpdsetup, one value per
// field of a VXPDSETF row (TYPE, ID, NAME, READONLY, CKVAL, DATA, UPDATED). Its DATA is empty: the setup
// dialog starts from the printer driver's defaults.
void writePrinterSetupSeed(const fs::path& file) {
  rt::Names names;
  names.declarePublic("vxpdsetup");
  rt::Array& row = names.dimension("vxpdsetup", 7);
  const rt::Value values[] = {rt::Value::text("PRINTER"), rt::Value::text("PDSETUP"), rt::Value::text("<DEFAULT SETUP>"),
                              rt::Value::logical(false),  rt::Value::number(0),       rt::Value::memo(""),
                              rt::Value::date(0)};
  for (size_t i = 0; i < 7; ++i) row.at(i + 1) = values[i];
  std::ofstream(file, std::ios::binary) << names.saveGroup("vxpdsetup");
}

int main(int argc, char** argv) {
  BuildOptions options;
  fs::path out;
  fs::path passwordFile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    if (a == "--data") {
      options.dataDir = argv[++i];
    } else if (a == "--out") {
      out = argv[++i];
    } else if (a == "--admin-password-file") {
      passwordFile = argv[++i];
    } else if (a == "--seed") {
      options.seed = std::strtoull(argv[++i], nullptr, 0);
    } else {
      return usage();
    }
  }
  if (options.dataDir.empty() || out.empty()) return usage();

  // The run's clock stands still on one day, so that the tables' header dates do not depend on the day
  // of the build.
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  runtime.clock().now = [] { return rt::dateTimeFrom(rt::julianFromYmd(2026, 1, 1), 0); };

  try {
    bool keepUsers = fs::exists(out / "VXUSERTB.DBF");
    const char* fromEnv = std::getenv("KV_ADMIN_PASSWORD");
    bool given = fromEnv && *fromEnv;
    std::string password = given ? fromEnv : shell::generatePassword();
    options.adminPasswordHash = shell::hashPassword(password);

    Installation inst = buildInstallation(options);
    auto fail = [](const std::vector<std::string>& problems) {
      for (const std::string& p : problems) std::fprintf(stderr, "kvinstall: %s\n", p.c_str());
      return !problems.empty();
    };
    if (fail(checkInstallation(inst)) || fail(checkExpressions(inst))) return 1;
    if (keepUsers) std::erase_if(inst.tables, [](const TableData& t) { return t.file == "VXUSERTB.DBF"; });
    // Until the new manifest is written the folder does not count as a finished installation.
    fs::remove(out / "MANIFEST.txt");
    DbfWriter().write(out, inst);
    if (fail(compareWritten(out, inst))) return 1;
    // The files an installation ships as they are: the support page template, the query engine's mark and
    // the pictures.
    if (fs::is_directory(options.dataDir / "files"))
      for (const fs::directory_entry& e : fs::directory_iterator(options.dataDir / "files")) {
        if (e.is_regular_file())
          fs::copy_file(e.path(), out / e.path().filename(), fs::copy_options::overwrite_existing);
        else if (e.is_directory())  // the pictures under BMPS/
          fs::copy(e.path(), out / e.path().filename(),
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      }
    writePrinterSetupSeed(out / "VXPDSETF.MEM");
    if (!fs::exists(out / plat::Secrets::kKeyFileName)) plat::Secrets::createKeyFile(out / plat::Secrets::kKeyFileName);
    // The sample requests and their folders, saved through the request object into the written tables.
    if (fail(kvinstall::buildRequests(out, options.dataDir / "sample"))) return 1;
    for (const char* alias : {"Rpt_Rqst", "Req_Tree"}) kvinstall::readRows(out, inst.table(alias));
    ManifestWriter().write(out, inst);

    if (!keepUsers && !passwordFile.empty()) writeOwnerOnly(passwordFile, password);
    if (keepUsers) {
      std::printf("kvinstall: kept the existing user table of %s\n", out.c_str());
    } else if (!passwordFile.empty()) {
      // The build log is no place for it: it is in the owner-only file.
      std::printf("kvinstall: administrator ADMIN, password in %s\n", passwordFile.c_str());
    } else if (!given) {
      // Shown once, here; only its hash is stored.
      std::printf("kvinstall: administrator ADMIN, password: %s\n", password.c_str());
    }
    std::fill(password.begin(), password.end(), '\0');
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvinstall: %s\n", e.what());
    return 1;
  }
  return 0;
}
