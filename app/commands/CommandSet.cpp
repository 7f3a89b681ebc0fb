/*
 * Hands the command set to the services and makes the general context current. It gives the action
 * list a lookup for the current context, and hides the commands that the branding names.
 */
#include "commands/CommandSet.h"

#include "commands/TActionList.h"
#include "kapi/QtString.h"
#include "plugins/KAPIServices.h"

namespace kestrum {

TCommandSet CreateCommandSet(TKAPIServices& services, TActionList& list) {
  TCommandSet set{kapi::Make<TKAPICommands>(list), kapi::Make<TKAPIGeneralContext>(),
                  kapi::Make<TKAPIContactContext>()};
  services.SetCommands(set.Commands.Get());
  kapi::Check(services.put_CurrentContext(set.GeneralContext.Get()));
  // Captures services by reference and asks for the current context on every call, so actions get
  // whichever context is current when they run, not the one current at creation.
  list.CurrentContext = [&services] {
    kapi::ComPtr<IKAPICommandContext> context;
    kapi::Check(services.get_CurrentContext(context.Out()));
    return context;
  };
  return set;
}

void HideBrandedCommands(TKAPIServices& services) {
  if (!services.Branding()) return;
  kapi::ComPtr<IKAPICommands> commands;
  kapi::Check(services.get_Commands(commands.Out()));
  if (!commands) return;
  for (const QString& id : services.Branding()->Data().HideMenus) {
    // A string VARIANT makes get_Item look the command up by ID; the BStr owns the text until the
    // end of this iteration, so the call sees valid memory.
    VARIANT index;
    index.vt = VT_BSTR;
    const kapi::BStr text = kapi::ToBStr(id);
    index.bstrVal = text.Get();
    kapi::ComPtr<IKAPICommand> command;
    kapi::Check(commands->get_Item(index, command.Out()));
    // An ID that names no command comes back as a nil command and is skipped.
    if (command) kapi::Check(command->put_Visible(VARIANT_FALSE));
  }
}

}  // namespace kestrum
