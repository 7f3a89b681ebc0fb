// The program's own hot keys and the link from the system-wide facility to the services
// object's records.
#pragma once

#include <QString>

#include <functional>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TKAPIServices;

// The program's callback for its built-in hot keys: Pressed(ID) runs the handler with the ID.
class TKestrumHotKey final : public kapi::Object<IKAPIHotKey> {
 public:
  explicit TKestrumHotKey(std::function<void(const QString& id)> pressed) : pressed_(std::move(pressed)) {}
  HRESULT Pressed(BSTR id) override;

 private:
  std::function<void(const QString&)> pressed_;
};

// Gives services the X11 facility, or on a display without X11 one that grabs nothing after
// report was told once. A press runs every callback of the key's records; a failing callback
// goes to reportError and never into the event loop.
void InstallHotKeyFacility(TKAPIServices& services, const std::function<void(const QString&)>& report,
                           std::function<void(const QString&)> reportError);

// "Kestrum.NextEvent" (Alt+Space) and "Kestrum.PopupWindow" (Alt+BackSpace), both answered
// by pressed with their ID.
void RegisterBuiltInHotKeys(TKAPIServices& services, std::function<void(const QString& id)> pressed);

}  // namespace kestrum
