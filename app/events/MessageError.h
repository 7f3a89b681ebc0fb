// A message that came back from the server or the peer's server with type "error": the engine
// reads it as a normal message, so these look at its element.
#pragma once

#include <QString>

#include "Kestrum_TLB.h"

namespace kestrum {

bool IsErrorMessage(IJabberMessage* message);
// What went wrong, for the user: the error's text when it has one, else its condition in words
// ("service unavailable"), else the old-style text inside the error element, else its code.
QString MessageErrorText(IJabberMessage* message);

}  // namespace kestrum
