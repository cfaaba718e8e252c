#pragma once
// The service other programs on the desktop talk to, on the user's session bus (docs/dde-service.md).
// The program installs it after the start-up when the site has set pg_ddesrv (its configuration program
// sets it at the "STARTUP" event) and removes it in the shut-down; it answers only while the request
// manager runs.

namespace program {

// Installs the service when pg_ddesrv is true, and removes it when it goes.
class DdeServiceScope {
 public:
  DdeServiceScope();
  ~DdeServiceScope();
  DdeServiceScope(const DdeServiceScope&) = delete;
  DdeServiceScope& operator=(const DdeServiceScope&) = delete;

 private:
  bool installed_ = false;
};

}  // namespace program
