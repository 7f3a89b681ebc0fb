// What the account tests share: isolated folders that still load the build tree's components,
// the English language file, the engine, and a registration guard that records its flags.
#pragma once

#include <QString>

#include <memory>

#include "accounts/RegistrationGuard.h"
#include "core/Settings.h"
#include "kapi/Kapi.h"
#include "support/IsolatedHome.h"
#include "tlb/Jabber.h"

namespace kestrum::test {

class RecordingGuard final : public RegistrationGuard {
 public:
  void SetRegistrationFlag() override { registering = true; }
  void ClearRegistrationFlag() override { registering = false; }
  void SetDisconnectRequested() override { disconnectRequested = true; }
  bool registering = false;
  bool disconnectRequested = false;
};

class AccountsEnvironment {
 public:
  AccountsEnvironment();
  ~AccountsEnvironment();

  IsolatedHome home;
  std::unique_ptr<TSettings> settings;

  // A new engine from the build tree's components (loaded once per process).
  static kapi::ComPtr<IStanzer> NewEngine();
  static std::shared_ptr<TProfile> Profile(const QString& username, const QString& server, const QString& password,
                                           bool savePassword, bool ssl);
};

// Waits (running the event loop) until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000);

}  // namespace kestrum::test
