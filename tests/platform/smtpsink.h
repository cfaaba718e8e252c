#pragma once
// The tests' mail server: fixtures/smtpsink.py started on a free port of the loopback and stopped with
// the test, keeping what it receives in a folder of its own; and the parts of a received message as
// Python's email package reads them.

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../runtime/table/tempdir.h"
#include "platformtesting.h"

namespace plat::testing {

class SmtpSink {
 public:
  // mode: plain, starttls, tls or silent; with a user, the login is required.
  explicit SmtpSink(const std::string& mode, const std::string& user = "", const std::string& password = "",
                    const std::string& cert = "", const std::string& key = "") {
    kvtest::RunOptions options;
    options.errors = false;  // its stdout says the port, nothing else
    sink_ = std::make_unique<kvtest::BackgroundProgram>(
        "python3", std::vector<std::string>{fixture("smtpsink.py"), dir_.path(), mode, user, password, cert, key},
        options);
    if (!sink_->started()) throw std::runtime_error("the mail sink cannot be started: " + sink_->problem());
    // The sink prints its port once it listens.
    port_ = std::atoi(sink_->readLine().c_str());
    if (port_ <= 0) throw std::runtime_error("the mail sink did not start");
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return port_; }
  // The n-th message received (from 1), as it came, and its envelope (sender, then recipients).
  std::string message(int n) const { return readAll(dir_.file(std::to_string(n) + ".eml")); }
  std::string envelope(int n) const { return readAll(dir_.file(std::to_string(n) + ".env")); }
  std::string messageFile(int n) const { return dir_.file(std::to_string(n) + ".eml"); }
  bool received(int n) const { return std::filesystem::exists(messageFile(n)); }

 private:
  rt::testing::TempDir dir_;
  std::unique_ptr<kvtest::BackgroundProgram> sink_;
  int port_ = 0;
};

// One item of a message as fixtures/mailparts.py reads it.
struct MailPart {
  std::string kind;  // subject, from, to, cc, bcc, text, html, attachment
  std::string value;
  std::string type;  // attachment: its content type
  std::string data;  // attachment: its bytes
};

inline std::vector<MailPart> readParts(const std::string& emlFile) {
  std::vector<MailPart> parts;
  std::istringstream lines(python("mailparts.py", "'" + emlFile + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    MailPart part;
    std::string value, data;
    words >> part.kind >> value;
    part.value = unhex(value);
    if (part.kind == "attachment") {
      words >> part.type >> data;
      part.data = unhex(data);
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace plat::testing
