// The command set as the program creates it once the main window and the events database
// exist: the commands object over the action list, the two contexts, the general one current.
#pragma once

#include "commands/CommandContexts.h"
#include "commands/KAPICommands.h"
#include "kapi/Kapi.h"

namespace kestrum {

class TActionList;
class TKAPIServices;

struct TCommandSet {
  kapi::ComPtr<TKAPICommands> Commands;
  kapi::ComPtr<TKAPIGeneralContext> GeneralContext;
  kapi::ComPtr<TKAPIContactContext> ContactContext;
};

// Hands the command set to services and makes the general context current; the actions hand
// their targets whatever context is current when they run. services must outlive every
// command run through list, and list the command set.
TCommandSet CreateCommandSet(TKAPIServices& services, TActionList& list);

// After the components are initialised: hides every command the branding names.
void HideBrandedCommands(TKAPIServices& services);

}  // namespace kestrum
