/*
 * Implements each IKAPICommand property by forwarding it to the action through Live(). Once the
 * action is destroyed, Live() raises, so every getter and setter reports failure through Guard
 * instead of touching freed memory.
 */
#include "commands/KAPICommand.h"

#include "commands/TKestrumAction.h"
#include "kapi/QtString.h"

namespace kestrum {

// The QPointer reads null as soon as the action is destroyed; that is the case detected here.
TKestrumAction& TKAPICommand::Live() const {
  if (!action_) throw kapi::Error("The command no longer exists");
  return *action_;
}

HRESULT TKAPICommand::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(Live().ID(), value); });
}

HRESULT TKAPICommand::get_Text(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(Live().text(), value); });
}

HRESULT TKAPICommand::get_Description(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(Live().Description(), value); });
}

HRESULT TKAPICommand::get_Bitmap(std::uint32_t* value) {
  // This is the number the plugin passed when the command was added, not the action's image index.
  return kapi::Guard([&] { kapi::Return(Live().Bitmap(), value); });
}

HRESULT TKAPICommand::get_CommandTarget(IKAPICommandTarget** value) {
  return kapi::Guard([&] { kapi::Return(kapi::ComPtr<IKAPICommandTarget>(Live().CommandTarget()), value); });
}

HRESULT TKAPICommand::get_Enabled(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(Live().CommandEnabled()), value); });
}

HRESULT TKAPICommand::put_Enabled(VARIANT_BOOL value) {
  // Enabled goes through the action's command-enabled accessors, while Visible goes straight to
  // QAction's own visibility.
  return kapi::Guard([&] { Live().SetCommandEnabled(FromVariantBool(value)); });
}

HRESULT TKAPICommand::get_Visible(VARIANT_BOOL* value) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(Live().isVisible()), value); });
}

HRESULT TKAPICommand::put_Visible(VARIANT_BOOL value) {
  // Hiding the QAction hides it in every menu it was inserted into; HideBrandedCommands relies on
  // this.
  return kapi::Guard([&] { Live().setVisible(FromVariantBool(value)); });
}

}  // namespace kestrum
