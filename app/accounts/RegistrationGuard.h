// What the main window lends a registration while it runs: the registration flag (while it is
// set, the main notifier leaves OnConnect to the registration, which must ask for the account
// before anybody logs in) and the disconnect-requested flag (a failed registration ends the
// connection on purpose, so nothing reconnects).
#pragma once

namespace kestrum {

class RegistrationGuard {
 public:
  virtual ~RegistrationGuard() = default;
  virtual void SetRegistrationFlag() = 0;
  virtual void ClearRegistrationFlag() = 0;
  virtual void SetDisconnectRequested() = 0;
};

}  // namespace kestrum
