// Storing what the "Status Message" window gives back.
#pragma once

#include <QString>

namespace kestrum {

class TSettings;
struct TStatusMsg;

// Writes name and text into message, or into a new message of statusType added to the list when
// message is nil; with makeDefault it becomes the default of its status. Returns the message.
TStatusMsg* StoreStatusMessage(TSettings& settings, TStatusMsg* message, int statusType, const QString& name,
                               const QString& text, bool makeDefault);

}  // namespace kestrum
