// IKAPICommand over one action. The action may go before a plugin lets go of the command;
// from then on every operation fails instead of touching a freed action.
#pragma once

#include <QPointer>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TKestrumAction;

class TKAPICommand final : public kapi::Object<IKAPICommand> {
 public:
  explicit TKAPICommand(TKestrumAction* action) : action_(action) {}

  TKestrumAction* Action() const { return action_.data(); }

  HRESULT get_ID(BSTR* value) override;
  HRESULT get_Text(BSTR* value) override;
  HRESULT get_Description(BSTR* value) override;
  HRESULT get_Bitmap(std::uint32_t* value) override;
  HRESULT get_CommandTarget(IKAPICommandTarget** value) override;
  HRESULT get_Enabled(VARIANT_BOOL* value) override;
  HRESULT put_Enabled(VARIANT_BOOL value) override;
  HRESULT get_Visible(VARIANT_BOOL* value) override;
  HRESULT put_Visible(VARIANT_BOOL value) override;

 private:
  TKestrumAction& Live() const;

  QPointer<TKestrumAction> action_;
};

}  // namespace kestrum
