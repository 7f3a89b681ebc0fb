/*
 * Writes what the message editor returns into the settings' list of stored status messages.
 */
#include "status/StatusMessages.h"

#include "core/Settings.h"

namespace kestrum {

TStatusMsg* StoreStatusMessage(TSettings& settings, TStatusMsg* message, int statusType, const QString& name,
                               const QString& text, bool makeDefault) {
  if (!message) {
    TStatusMsg fresh;
    // Stored in one byte: only types 0 to 255 keep their value.
    fresh.statusType = static_cast<std::uint8_t>(statusType);
    message = settings.AddStatusMsg(fresh);
  }
  message->name = name;
  message->text = text;
  if (makeDefault) settings.SetDefaultStatusMsg(message);
  return message;
}

}  // namespace kestrum
