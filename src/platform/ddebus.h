#pragma once
// The service other programs on the desktop talk to, on the user's session bus: the well-known name
// org.kelvane.KELVANE, the object /KELVANE and its interface org.kelvane.DDE (Initiate, Request, Execute,
// Poke, Terminate; docs/dde-service.md). DdeBus owns the name and the object and hands every call, with
// the caller's unique name and Unix user id and a way to answer it, to the handler it was made with;
// the handler answers when it is ready (the call's reply is held back until then), so calls that arrive
// while an earlier one is being served wait for their turn. A caller that leaves the bus arrives as a
// call of its own ("Gone").
//
// This header is free of Qt, so that the service's logic above it is built and tested without a bus.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

inline constexpr const char* kDdeBusName = "org.kelvane.KELVANE";
inline constexpr const char* kDdeObjectPath = "/KELVANE";
inline constexpr const char* kDdeInterface = "org.kelvane.DDE";
inline constexpr const char* kDdeRefused = "org.kelvane.DDE.Refused";

// The answer to one call.
struct DdeReply {
  enum class Kind { Channel, Text, Flag, Refused };
  Kind kind = Kind::Refused;
  uint32_t channel = 0;  // Channel: Initiate's answer
  std::string text;      // Text: Request's answer; Refused: the reason
  bool flag = false;     // Flag: Execute, Poke and Terminate
};

// One call of a caller on the bus.
struct DdeCall {
  std::string caller;  // the caller's unique bus name
  uint32_t uid = 0;    // the Unix user id the bus reports for it
  std::string method;  // "Initiate", "Request", "Execute", "Poke", "Terminate", or "Gone"
  uint32_t channel = 0;
  std::string topic;  // Initiate
  std::string item;   // Request, Poke
  std::string data;   // Execute, Poke
  std::string format;  // Request
  // Sends the answer; false when it could not be sent (the caller has left the bus). A call is answered
  // once; "Gone" needs no answer.
  std::function<bool(const DdeReply&)> reply;
};

// What the service needs of its bus: taking the name and the object, and giving them back.
class DdeTransport {
 public:
  virtual ~DdeTransport() = default;
  // False, with the reason, when the name or the object could not be taken (another program owns the
  // name, or there is no session bus).
  virtual bool open(std::string& why) = 0;
  // Gives the name and the object back; calls still waiting for an answer are refused.
  virtual void close() = 0;
};

class DdeBus : public DdeTransport {
 public:
  using Handler = std::function<void(DdeCall)>;
  explicit DdeBus(Handler handler);
  ~DdeBus() override;
  DdeBus(const DdeBus&) = delete;
  DdeBus& operator=(const DdeBus&) = delete;

  bool open(std::string& why) override;
  void close() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
