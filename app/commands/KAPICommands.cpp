#include "commands/KAPICommands.h"

#include "commands/TActionList.h"
#include "commands/TKestrumAction.h"
#include "kapi/QtString.h"

namespace kestrum {

HRESULT TKAPICommands::get_Item(VARIANT index, IKAPICommand** value) {
  return kapi::Guard([&] {
    kapi::OutSlot(value) = nullptr;
    TKestrumAction* found = nullptr;
    if (index.vt == VT_I4) {
      // A position outside the list, or an action that is no command, finds nothing.
      const auto& actions = list_.Actions();
      if (index.lVal >= 0 && index.lVal < actions.size()) {
        auto* command = qobject_cast<TKestrumAction*>(actions.at(index.lVal));
        if (command && !command->ID().isEmpty()) found = command;
      }
    } else if (index.vt == VT_BSTR) {
      found = list_.FindCommand(kapi::ToQString(index.bstrVal));
    }
    if (found) kapi::Return(kapi::ComPtr<IKAPICommand>(found->Command()), value);
  });
}

HRESULT TKAPICommands::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(list_.Actions().size()), value); });
}

HRESULT TKAPICommands::AddCommand(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap,
                                  VARIANT_BOOL internalBitmap, IKAPICommandTarget* commandTarget,
                                  IKAPICommand** result) {
  return kapi::Guard([&] {
    kapi::OutSlot(result) = nullptr;
    const bool internal = FromVariantBool(internalBitmap);
    // The picture first: a handle that names no picture fails before anything is added.
    QIcon icon;
    const bool hasImage = internal || bitmap != 0;
    if (hasImage) icon = list_.ResolveImage(bitmap, internal);
    auto* action = new TKestrumAction(kapi::ToQString(id), kapi::ToQString(text), list_);
    action->SetDescription(kapi::ToQString(description));
    // What the plugin passed: the only picture number that means something to it.
    action->SetBitmap(bitmap);
    if (hasImage) action->SetImageIndex(list_.AddImage(icon));
    action->SetCommandTarget(commandTarget);
    kapi::Return(kapi::ComPtr<IKAPICommand>(action->Command()), result);
  });
}

}  // namespace kestrum
