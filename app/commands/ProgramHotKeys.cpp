/*
 * Connects the program's own hot keys and the system-wide key facility to the services object.
 * Plugin callbacks are COM-style objects whose calls are wrapped, and failures are passed to the
 * given report hooks. Presses reach the services object by registration index.
 * InstallHotKeyFacility has to run before RegisterBuiltInHotKeys can get a grab.
 */
#include "commands/ProgramHotKeys.h"

#include "commands/X11HotKeyFacility.h"
#include "kapi/QtString.h"
#include "plugins/KAPIServices.h"

namespace kestrum {

HRESULT TKestrumHotKey::Pressed(BSTR id) {
  // The handler runs inside kapi::Guard, and that call's result is what returns to the caller. An
  // empty handler makes a press do nothing.
  return kapi::Guard([&] {
    if (pressed_) pressed_(kapi::ToQString(id));
  });
}

void InstallHotKeyFacility(TKAPIServices& services, const std::function<void(const QString&)>& report,
                           std::function<void(const QString&)> reportError) {
  // The lambda holds services by reference, so services must outlive the facility it is given.
  services.SetHotKeyFacility(CreateHotKeyFacility(
      [&services, reportError = std::move(reportError)](std::uint16_t index) {
        try {
          services.HotKeyPressed(index);
        } catch (const std::exception& e) {
          if (reportError) reportError(QString::fromUtf8(e.what()));
        }
      },
      report));
}

// Both keys share one callback object. kapi::Check throws on a failed registration, so if the
// first one fails the second is never tried.
void RegisterBuiltInHotKeys(TKAPIServices& services, std::function<void(const QString& id)> pressed) {
  const auto callback = kapi::Make<TKestrumHotKey>(std::move(pressed));
  kapi::Check(services.RegisterHotkey(kapi::BStr(u"Kestrum.NextEvent").Get(),
                                      kapi::BStr(u"Open Next Waiting Event").Get(), kapi::BStr(u"Alt+Space").Get(),
                                      callback.Get()));
  kapi::Check(services.RegisterHotkey(kapi::BStr(u"Kestrum.PopupWindow").Get(), kapi::BStr(u"Open Popup Window").Get(),
                                      kapi::BStr(u"Alt+BackSpace").Get(), callback.Get()));
}

}  // namespace kestrum
