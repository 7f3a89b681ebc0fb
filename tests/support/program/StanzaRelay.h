// Hands the engine's roster items, messages and presences to one StanzaObserver, as the main
// controller does, and keeps the text the engine sends when given a list for it.
#pragma once

#include <QStringList>

#include <memory>

#include "kapi/Kapi.h"
#include "ports/ProgramPorts.h"

namespace kestrum::test {

class StanzaRelay final
    : public kapi::Object<IJCTextNotifier, IJCRosterNotifier, IJCMessageNotifier, IJCPresenceNotifier> {
 public:
  // sent may be null: the sent text is then not kept.
  explicit StanzaRelay(StanzaObserver& observer, std::shared_ptr<QStringList> sent = {});

  HRESULT OnText(BSTR text, std::int32_t direction) override;
  HRESULT OnRosterItem(IJabberRosterItem* item) override;
  HRESULT OnMessage(IJabberMessage* message) override;
  HRESULT OnPresence(IJabberPresence* presence) override;

 private:
  StanzaObserver& observer_;
  std::shared_ptr<QStringList> sent_;
};

}  // namespace kestrum::test
