/*
 * Drives the "Send Event to Unlisted Contact" dialog through its view. Prepare lists the sendable
 * event types and preselects defaultEvent_. Ok checks the Jabber ID and then starts an event of
 * the chosen type through the queue.
 */
#include "eventwindows/UnlistedEventController.h"

#include "core/Localization.h"
#include "events/ContactJID.h"
#include "events/EventQueue.h"
#include "kapi/Properties.h"
#include "kapi/Variant.h"

namespace kestrum {

UnlistedEventController::UnlistedEventController(UnlistedEventView& view, EventQueue& queue, IKAPIServices* services,
                                                 QString defaultEvent, QObject* parent)
    : QObject(parent), view_(view), queue_(queue), services_(services), defaultEvent_(std::move(defaultEvent)) {}

std::vector<SendableType> UnlistedEventController::Prepare() {
  std::vector<SendableType> types;
  int selected = 0;
  auto list = kapi::ReadRef(services_, &IKAPIServices::get_EventTypes);
  // With no type list the count is 0, and the view gets an empty list with selection -1.
  const std::int32_t count = list ? kapi::ReadValue(list.Get(), &IKAPIEventTypes::get_Count) : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IKAPIEventType> type;
    kapi::Check(list->get_Item(kapi::Variant(i), type.Out()));
    if (!type || !FromVariantBool(kapi::ReadValue(type.Get(), &IKAPIEventType::get_Sendable))) continue;
    const QString id = QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_ID));
    // The selection is an index into the filtered types, not into the list. For example, with
    // three types where the second is not sendable and the third is the default, selected is 1.
    // Without a match the first is kept.
    if (id == defaultEvent_) selected = static_cast<int>(types.size());
    types.push_back({id, QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_Name))});
  }
  view_.SetTypes(types, types.empty() ? -1 : selected);
  return types;
}

void UnlistedEventController::Ok(const QString& typeId, const QString& jid) {
  bool valid = !jid.isEmpty();
  if (valid) {
    auto parsed = MakeJID(services_, jid);
    VARIANT_BOOL ok = VARIANT_FALSE;
    valid = SUCCEEDED(parsed->Validate(&ok)) && FromVariantBool(ok);
  }
  // An empty or invalid JID keeps the dialog open with the error shown.
  if (!valid) {
    view_.ShowInvalidJID(LocalizedText(QStringLiteral("SInvalidJID")));
    return;
  }
  view_.Accept();
  // The dialog is accepted first. An empty type id closes it without starting anything.
  if (!typeId.isEmpty()) queue_.StartEvent(typeId, jid);
}

}  // namespace kestrum
