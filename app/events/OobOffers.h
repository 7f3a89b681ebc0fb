// Out-of-band file offers ("jabber:iq:oob" sets): each becomes a queued file event from the
// sender, keeping the offer's element and its URL. The transfer itself is file transfer's.
#pragma once

#include "Kestrum_TLB.h"
#include "events/TKestrumEvent.h"

namespace kestrum {

class OobOfferHandler final : public kapi::Object<INSHandler> {
 public:
  explicit OobOfferHandler(TKestrumEvent::Environment env) : env_(std::move(env)) {}
  HRESULT get_NameSpace(BSTR* value) override;
  HRESULT OnExecute(IJabberPacket* packet) override;

 private:
  TKestrumEvent::Environment env_;
};

}  // namespace kestrum
