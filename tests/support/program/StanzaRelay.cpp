/*
 * Forwards engine notifications to a StanzaObserver, each call wrapped in kapi::Guard, so what the
 * observer throws comes back as the returned result rather than leaving the callback.
 */
#include "support/program/StanzaRelay.h"

#include "kapi/QtString.h"

namespace kestrum::test {

StanzaRelay::StanzaRelay(StanzaObserver& observer, std::shared_ptr<QStringList> sent)
    : observer_(observer), sent_(std::move(sent)) {}

HRESULT StanzaRelay::OnText(BSTR text, std::int32_t direction) {
  // Any nonzero direction counts as sent; texts with direction 0, and every text when no list was
  // given, are dropped, and S_OK is returned either way.
  if (direction != 0 && sent_) *sent_ << kapi::ToQString(text);
  return S_OK;
}

HRESULT StanzaRelay::OnRosterItem(IJabberRosterItem* item) {
  return kapi::Guard([&] { observer_.RosterItem(item); });
}

HRESULT StanzaRelay::OnMessage(IJabberMessage* message) {
  return kapi::Guard([&] { observer_.Message(message); });
}

HRESULT StanzaRelay::OnPresence(IJabberPresence* presence) {
  return kapi::Guard([&] { observer_.Presence(presence); });
}

}  // namespace kestrum::test
