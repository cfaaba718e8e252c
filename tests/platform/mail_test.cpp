/*
 * Sends messages through sendMail to an SMTP server on the loopback, then reads back what the
 * server stored and compares it with what went in. Most tests start from the plain server settings
 * and message built by the helpers and change only what they are about. Where just the composed
 * text matters, composeMime is called without a server. Failures show in two ways: sendMail
 * returns a result with an error text, while composing, attaching and reading settings throw
 * MailError.
 */
#include "platform/mail.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "smtpsink.h"

namespace plat {
namespace {

using testing::MailPart;
using testing::readParts;
using testing::SmtpSink;

// No login and no encryption unless the test sets them. The ten seconds only bound a hang; tests
// that wait for a time-out lower the idle one.
MailServer loopback(int port, MailTls tls = MailTls::None) {
  MailServer s;
  s.host = "127.0.0.1";
  s.port = port;
  s.tls = tls;
  s.connectTimeoutSeconds = 10;
  s.idleTimeoutSeconds = 10;
  return s;
}

// A valid message with one recipient and no display name for it, so that a test can spoil a single
// thing and know what was refused.
MailMessage simpleMessage() {
  MailMessage m;
  m.from = {"Reports", "reports@kelvane.test"};
  m.to = {{"", "someone@example.test"}};
  m.subject = "Monthly report";
  m.text = "See the attached file.\n";
  return m;
}

// Keeps the order of the message, so index 0 is the first recipient or attachment. The result may
// be empty; callers check its size before indexing.
std::vector<MailPart> partsOf(const std::vector<MailPart>& all, const std::string& kind) {
  std::vector<MailPart> out;
  for (const MailPart& p : all)
    if (p.kind == kind) out.push_back(p);
  return out;
}

// A port on the loopback with nothing behind it.
int closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at 0, which lets the system choose a free one.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // Only the bound socket knows which port was chosen.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  // The socket never listened, and once it is closed a connection to its port is refused.
  close(s);
  return ntohs(a.sin_port);
}

TEST(Mail, EveryPartArrivesByteForByte) {
  SmtpSink sink("plain");
  std::string binary;
  // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once; 3000 bytes
  // make eleven full runs and a part.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7) % 256);
  // Content that resembles the protocol around it: a lone dot ends a message in SMTP, =?x?= looks
  // like an encoded header word, and the last line like a MIME boundary.
  std::string pdf = "%PDF-1.4\r\n.\r\n..\n=?x?=\r\n--=_kv_ boundary look-alike\r\n";
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end.
  pdf += std::string("\0\xff\r\r\n.", 6);

  MailMessage m;
  // The quotes in the name need escaping and the ë needs encoding, both within one header.
  m.from = {"Zoë \"the\" Sender", "sender@kelvane.test"};
  m.to = {{"Anna", "anna@example.test"}, {"Bjørn Ødegård", "bjorn@example.test"}};
  m.cc = {{"", "carl@example.test"}};
  m.bcc = {{"Hidden", "hidden@example.test"}};
  // Not ASCII, so it must be encoded, and longer than the 75 characters one encoded word may have,
  // so it must be split and joined again without loss.
  m.subject = "Überblick – März 2026: Umsätze je Filiale und Woche, mit Grafiken und Tabellen ☃";
  // Lines starting with dots, equals signs, a long line and trailing blanks are what dot-stuffing
  // and transfer encodings can alter.
  m.text = "Hello,\n.\n.. a line with dots\nequals = sign and a very long line " + std::string(120, 'x') +
           "\ntrailing blanks   \nÜmlauts\n";
  // The literal =3D must not arrive as a bare equals sign, which is what it means in
  // quoted-printable.
  m.html = "<p>Hello, <b>Überblick</b></p>\n<p>=3D is not a code here</p>\n";
  // The type is left empty, so it is chosen from the file name: .bin gives the general binary type
  // and .pdf its own.
  m.attachments.push_back({"daten.bin", "", binary});
  m.attachments.push_back({"Bericht März.pdf", "", pdf});

  MailResult r = sendMail(m, loopback(sink.port()));
  ASSERT_TRUE(r.sent) << r.error;
  EXPECT_EQ(r.serverCode, 250);

  // The envelope names every recipient; the headers name all but the hidden one.
  EXPECT_EQ(sink.envelope(1),
            "sender@kelvane.test\nanna@example.test\nbjorn@example.test\ncarl@example.test\nhidden@example.test\n");
  EXPECT_EQ(sink.message(1).find("hidden@"), std::string::npos);

  std::vector<MailPart> parts = readParts(sink.messageFile(1));
  ASSERT_EQ(partsOf(parts, "subject").size(), 1u);
  EXPECT_EQ(partsOf(parts, "subject")[0].value, m.subject);
  ASSERT_EQ(partsOf(parts, "from").size(), 1u);
  EXPECT_EQ(partsOf(parts, "from")[0].value, "Zoë \"the\" Sender<sender@kelvane.test>");
  std::vector<MailPart> to = partsOf(parts, "to");
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[0].value, "Anna<anna@example.test>");
  EXPECT_EQ(to[1].value, "Bjørn Ødegård<bjorn@example.test>");
  EXPECT_EQ(partsOf(parts, "cc").size(), 1u);
  EXPECT_TRUE(partsOf(parts, "bcc").empty());
  ASSERT_EQ(partsOf(parts, "text").size(), 1u);
  EXPECT_EQ(partsOf(parts, "text")[0].value, m.text);
  ASSERT_EQ(partsOf(parts, "html").size(), 1u);
  EXPECT_EQ(partsOf(parts, "html")[0].value, m.html);
  std::vector<MailPart> files = partsOf(parts, "attachment");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].value, "daten.bin");
  EXPECT_EQ(files[0].type, "application/octet-stream");
  EXPECT_EQ(files[0].data, binary);
  EXPECT_EQ(files[1].value, "Bericht März.pdf");
  EXPECT_EQ(files[1].type, "application/pdf");
  EXPECT_EQ(files[1].data, pdf);
}

TEST(Mail, AFileAttachedByPathKeepsItsNameAndBytes) {
  rt::testing::TempDir dir;
  // Nine bytes, counted explicitly because two of them are zeros.
  std::string bytes("PK\3\4\0\0zip", 9);
  std::ofstream(dir.file("Sales.XLSX"), std::ios::binary) << bytes;
  MailMessage m = simpleMessage();
  m.attachFile(dir.file("Sales.XLSX"));
  // The failed call must leave the message as it was; the single attachment found below confirms
  // it.
  EXPECT_THROW(m.attachFile(dir.file("none.pdf")), MailError);
  // The temporary stream closes at the end of the statement, so the file is complete when it is
  // read back. The upper-case extension must still give the spreadsheet type.
  std::ofstream(dir.file("m.eml"), std::ios::binary) << composeMime(m);
  std::vector<MailPart> files = partsOf(readParts(dir.file("m.eml")), "attachment");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].value, "Sales.XLSX");
  EXPECT_EQ(files[0].type, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(files[0].data, bytes);
}

TEST(Mail, TheLoginTheServerRequiresAndNoPasswordInAnyText) {
  const std::string password = "Geheim!Passwort-42";
  SmtpSink sink("plain", "mailer", password);
  struct Case {
    std::string user, password;
    bool sent;
    std::string answer;  // in the error
  } cases[] = {
      {"mailer", password, true, ""},
      {"mailer", "wrong-" + password, false, "535"},
      {"", "", false, "530"},  // no login where one is required
  };
  int received = 0;
  // The wrong password contains the right one, so a single search finds either of them in an
  // error. 535 is the answer to a failed login, 530 to a missing one.
  for (const Case& c : cases) {
    MailServer server = loopback(sink.port());
    server.user = c.user;
    server.password = c.password;
    MailResult r = sendMail(simpleMessage(), server);
    EXPECT_EQ(r.sent, c.sent) << r.error;
    if (c.sent) {
      // The sink numbers its messages from 1, so the count is also the number of the latest
      // message.
      ++received;
      EXPECT_EQ(sink.message(received).find(password), std::string::npos);
      continue;
    }
    EXPECT_NE(r.error.find(c.answer), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("127.0.0.1:" + std::to_string(sink.port())), std::string::npos) << r.error;
    // Without a user there is no login name to mention.
    if (!c.user.empty()) {
      EXPECT_NE(r.error.find("as mailer"), std::string::npos) << r.error;
    }
    EXPECT_EQ(r.error.find(password), std::string::npos) << r.error;
    EXPECT_EQ(r.answer.find(password), std::string::npos) << r.answer;
  }
  EXPECT_EQ(received, 1);
  // The two refused attempts must not have left a message behind.
  EXPECT_FALSE(sink.received(2));
}

// Creates one key and certificate for the whole suite; the directory holding them lives until the
// last test has finished.
class MailTlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new rt::testing::TempDir;
    // The certificate is self-signed and made out to localhost, so a client accepts it only when
    // told to trust this file and when it connects by that name.
    kvtest::ProgramRun made = kvtest::runProgram(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
                    "subjectAltName=DNS:localhost", "-keyout", dir_->file("key.pem"), "-out", dir_->file("cert.pem")});
    ASSERT_TRUE(made.ok()) << made.output;
  }
  static void TearDownTestSuite() { delete dir_; }
  static rt::testing::TempDir* dir_;
};
rt::testing::TempDir* MailTlsTest::dir_ = nullptr;

// When STARTTLS is asked for and not offered, the sending fails instead of going on unencrypted.
// In the last case both sides wait: the client for a greeting, the server for a TLS handshake,
// until the idle time-out ends it.
TEST_F(MailTlsTest, EachModeSpeaksAsItSaysOrFails) {
  struct Case {
    std::string sinkMode;
    MailTls tls;
    bool trustSink;
    std::string error;  // empty: sent
  } cases[] = {
      {"starttls", MailTls::StartTls, true, ""},
      {"tls", MailTls::Tls, true, ""},
      {"plain", MailTls::StartTls, true, "does not offer STARTTLS"},
      {"starttls", MailTls::StartTls, false, "secure connection"},  // a certificate nobody vouches for
      {"tls", MailTls::None, true, "did not answer in time"},
  };
  for (const Case& c : cases) {
    SmtpSink sink(c.sinkMode, "mailer", "pw", dir_->file("cert.pem"), dir_->file("key.pem"));
    MailServer server = loopback(sink.port(), c.tls);
    server.host = "localhost";
    server.user = "mailer";
    server.password = "pw";
    // Keeps the case that runs into the time-out short.
    server.idleTimeoutSeconds = 2;
    // Left out, the self-signed certificate has no known issuer and the connection must fail.
    if (c.trustSink) server.caFile = dir_->file("cert.pem");
    MailResult r = sendMail(simpleMessage(), server);
    if (c.error.empty()) {
      EXPECT_TRUE(r.sent) << c.sinkMode << ": " << r.error;
      EXPECT_TRUE(sink.received(1)) << c.sinkMode;
    } else {
      EXPECT_FALSE(r.sent) << c.sinkMode;
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.sinkMode << ": " << r.error;
      EXPECT_FALSE(sink.received(1)) << c.sinkMode;
    }
  }
}

TEST(Mail, AServerThatIsNotThereFailsWithinTheTimeOut) {
  MailResult refused = sendMail(simpleMessage(), loopback(closedPort()));
  EXPECT_FALSE(refused.sent);
  EXPECT_NE(refused.error.find("cannot be reached"), std::string::npos) << refused.error;
  // No server ever answered, so there is no reply code to report.
  EXPECT_EQ(refused.serverCode, 0);

  // A peer that takes the connection and never greets: the idle time-out ends the wait.
  SmtpSink silent("silent");
  MailServer server = loopback(silent.port());
  server.idleTimeoutSeconds = 1;
  MailResult mute = sendMail(simpleMessage(), server);
  EXPECT_FALSE(mute.sent);
  EXPECT_NE(mute.error.find("did not answer in time"), std::string::npos) << mute.error;
}

TEST(Mail, AddressesAreCheckedSoNoHeaderOrCommandCanBeSmuggledIn) {
  // Host names of one label are accepted, as in x@localhost. Quoted local parts and letters
  // outside ASCII are refused, although mail standards know both.
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {
      {"a@example.test", true},       {"first.last+tag@mail.example.co", true}, {"o'brien@example.test", true},
      {"x@localhost", true},          {"", false},                              {"plain", false},
      {"@example.test", false},       {"a@", false},                            {"a@@b.test", false},
      {"a b@example.test", false},    {"a@exa mple.test", false},               {".a@example.test", false},
      {"a..b@example.test", false},   {"a@-example.test", false},               {"a@example.test.", false},
      {"a@example.test\r\nRCPT TO:<b@evil.test>", false},                       {"<a@example.test>", false},
      {"a@example.test>", false},     {"\"a\"@example.test", false},             {"ä@example.test", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isMailAddress(c.address), c.ok) << c.address;

  MailMessage m = simpleMessage();
  // The first recipient is still valid: one bad address is enough to refuse the whole message.
  m.to.push_back({"", "b@example.test\r\nBcc: evil@example.test"});
  EXPECT_THROW(composeMime(m), MailError);
  m = simpleMessage();
  m.from.address = "Kelvane!";
  EXPECT_THROW(composeMime(m), MailError);
  m = simpleMessage();
  m.to.clear();
  EXPECT_THROW(composeMime(m), MailError);

  // A subject or a name with line breaks stays on its header's line.
  m = simpleMessage();
  m.subject = "Report\r\nBcc: evil@example.test";
  m.to[0].name = "Name\nX-Injected: yes";
  // Unlike an address, a subject or display name with line breaks does not make composing fail.
  std::string mime = composeMime(m);
  // The search includes the line break, since the words themselves may remain inside the subject;
  // they just must not start a line.
  EXPECT_EQ(mime.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(mime.find("\nX-Injected"), std::string::npos);

  // Commas and semicolons both separate, blanks around an address are trimmed, and the empty
  // entries between or after separators are dropped.
  EXPECT_EQ(splitAddresses(" a@x.test; b@x.test ,,c@x.test;"),
            (std::vector<std::string>{"a@x.test", "b@x.test", "c@x.test"}));
}

TEST(Mail, TheServerSettingSaysHostPortAndMode) {
  // The scheme decides mode and default port: none means STARTTLS on 587, smtp no encryption on
  // 25, smtps TLS from the start. Its case does not matter and a closing slash is ignored. The
  // brackets of an IPv6 address are removed from the host and put back in the description.
  struct Case {
    const char* text;
    std::string host;
    int port;
    MailTls tls;
    std::string shown;
  } cases[] = {
      {"mail.example.test", "mail.example.test", 587, MailTls::StartTls, "smtp://mail.example.test:587 (STARTTLS)"},
      {" mail.example.test:2525 ", "mail.example.test", 2525, MailTls::StartTls, "smtp://mail.example.test:2525 (STARTTLS)"},
      {"smtp://relay.local", "relay.local", 25, MailTls::None, "smtp://relay.local:25"},
      {"SMTPS://mail.example.test:4650/", "mail.example.test", 4650, MailTls::Tls, "smtps://mail.example.test:4650"},
      {"smtp://[::1]:26", "::1", 26, MailTls::None, "smtp://[::1]:26"},
  };
  for (const Case& c : cases) {
    MailServer s = MailServer::fromText(c.text);
    EXPECT_EQ(s.host, c.host) << c.text;
    EXPECT_EQ(s.effectivePort(), c.port) << c.text;
    EXPECT_EQ(s.tls, c.tls) << c.text;
    EXPECT_EQ(s.describe(), c.shown) << c.text;
  }
  // Refused are an empty text, other schemes, ports outside 1 to 65535, a login within the text,
  // blanks in the host and a path after it.
  for (const char* bad : {"", "http://mail.example.test", "mail.example.test:0", "mail.example.test:99999",
                          "user:pw@mail.example.test", "mail example", "smtp://host:25/path"})
    EXPECT_THROW(MailServer::fromText(bad), MailError) << bad;
}

}  // namespace
}  // namespace plat
