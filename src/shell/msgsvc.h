#pragma once
// Messages by key. The key selects a row of the message table VXMSGSVC, which holds the text, the buttons,
// the kind of answer, a time-out and translations, so that a site can reword any message without touching
// the program. And the choice of the site's configuration program, which the program calls at its hook
// events.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// Shows the message of `key` with `values` (parts separated by "~") in its "%C1%" ... "%C9%" places and
// answers as the row's kind says. A number in any of the first three arguments makes it a progress-window
// call; a call with no arguments closes an open "working" window.
rt::Value msgsvc(const rt::Value& key = {}, const rt::Value& values = {}, const rt::Value& amount = {},
                 const rt::Value& scheme = {});
// The service's own entry, with the same first three arguments.
rt::Value vxmsgsvc(const rt::Value& key = {}, const rt::Value& values = {}, const rt::Value& amount = {});

// While one lives, a message that would open a box is kept as its text instead and answered as by the
// box's first button (work that must not stop for a person, such as the live preview's sample, reports
// what went wrong its own way). Captures nest; the innermost keeps the texts.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  const std::vector<std::string>& messages() const noexcept { return messages_; }
  void add(std::string text) { messages_.push_back(std::move(text)); }

 private:
  MessageCapture* outer_;
  std::vector<std::string> messages_;
};

// Adds a message row for `key` when the table has none, so that code can ship its own texts while a site
// can still edit them in the table. A row that exists is left as it is.
void msgsvcverify(std::string_view key, std::string_view function, std::string_view text,
                  std::string_view icon = {});

// The text of the message row of `key` in the interface language, without showing it; empty when the
// table has no such row (or cannot be opened).
std::string messageText(std::string_view key);

// The configuration program to use for the current command row, tested with "EXISTENCE CHECK":
// "NoConfig" when there is none or when it fails that test. A command row may name only the program the
// start-up was configured with, or "NoConfig": a row that names another one runs without one and says why
// in its error, so that a batch file in a shared folder cannot choose which program a run calls.
std::string LoadConfig();
// The program the start-up was configured with (the entry call's pg_config). Until the start-up names one,
// the first LoadConfig takes pg_config as it finds it.
void setConfiguredProgram(std::string_view name);
// The configuration program that stands in when there is none: does nothing.
void NoConfig(std::string_view event);
// A hook: calls the configuration program named by pg_config with the event name. After the events
// through which a site could change program values, the feature switches are set on again. An error of
// the program that nothing trapped goes to the error handler (vxerroru), which marks the run as failed.
void hook(std::string_view event);

}  // namespace shell
