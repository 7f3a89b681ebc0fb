/*
 * Creates the program's own event kinds by type ID for components. Only the four listed IDs
 * produce an event, which MakeKestrumEvent builds from the shared environment.
 */
#include "events/TKestrumEventCreator.h"

#include "events/KestrumEvents.h"
#include "kapi/QtString.h"

namespace kestrum {

HRESULT TKestrumEventCreator::CreateInstance(BSTR id, IUnknown** result) {
  return kapi::Guard([&] {
    auto& slot = kapi::OutSlot(result);
    const QString typeId = kapi::ToQString(id);
    // Any other ID returns without touching the result slot.
    if (typeId != QLatin1String("Kestrum.Message") && typeId != QLatin1String("Kestrum.ChatMsg") &&
        typeId != QLatin1String("Kestrum.FileTrans") && typeId != QLatin1String("Kestrum.SMS"))
      return;
    auto event = MakeKestrumEvent(env_, typeId);
    // Detach hands the reference to the caller, so the factory keeps none.
    slot = static_cast<IKAPIEvent*>(event.Detach());
  });
}

}  // namespace kestrum
