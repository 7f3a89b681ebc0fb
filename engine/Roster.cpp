/*
 * Keeps a client's roster. TJabberRoster holds items in insertion order plus a multimap from each
 * item's BareKey to the item; TJabberRosterHandler applies server pushes and the answer to the
 * client's own request; TJabberRosterRequest builds a plain roster query or, with an item, the set
 * that changes it. Each item carries a sequence number so FindItem picks the newest of items
 * sharing a key, and a back pointer so a new JID reindexes it. The index is rebuilt when TJID's
 * watched epoch changes, and every send goes through the link, which throws once the connection is
 * gone.
 */
#include "Roster.h"

#include <algorithm>
#include <array>

#include "NameSpaceConsts.h"
#include "Presence.h"
#include "SMSNumber.h"

namespace stanzer {

namespace {

// Indexed by JabberSubscriptionType: the request writes the name at the value's position and
// ApplyItems stores the position of the matching text.
constexpr std::array<std::u16string_view, 5> kSubscriptions = {u"none", u"from", u"to", u"both", u"remove"};

// Throws when the link or its connection is gone, so a send from a roster that outlives its
// connection fails as an error instead of dereferencing null.
StanzerConnection& Require(const StanzerLinkPtr& link) {
  if (!link || !link->stanzer) throw kapi::Error("The connection of this roster no longer exists");
  return *link->stanzer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TJabberRosterItem

TJabberRosterItem::TJabberRosterItem() : presence_(kapi::Make<TJabberPresence>()) {}

HRESULT TJabberRosterItem::put_JID(IJID* value) {
  return kapi::Guard([&] {
    // An item in a roster is re-keyed at once so FindItem finds it under the new address; a
    // detached item only stores the JID.
    jid_ = value;
    if (roster_) roster_->Reindex(this);
  });
}

// Copies the base object fields, then the roster fields only when dest is a roster item; ask and
// the SMS number are not copied.
HRESULT TJabberRosterItem::AssignTo(IJabberObject* dest) {
  return kapi::Guard([&] {
    AssignObjectTo(dest);
    auto item = kapi::QueryAs<IJabberRosterItem>(dest);
    if (!item) return;
    Check(item->put_ItemType(itemType));
    Check(item->put_Subscription(subscription));
    Write(item.Get(), &IJabberRosterItem::put_Group, group);
    Write(item.Get(), &IJabberRosterItem::put_ExtraInfo, extraInfo);
    Check(item->put_Presence(presence_.Get()));  // shared, not copied
  });
}

HRESULT TJabberRosterItem::get_ItemType(JabberRosterItemType* value) {
  return kapi::Guard([&] { kapi::Return(itemType, value); });
}
HRESULT TJabberRosterItem::put_ItemType(JabberRosterItemType value) {
  return kapi::Guard([&] { itemType = value; });
}
HRESULT TJabberRosterItem::get_Ask(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(ask, value); });
}
HRESULT TJabberRosterItem::put_Ask(BSTR value) {
  return kapi::Guard([&] { ask = kapi::View(value); });
}
HRESULT TJabberRosterItem::get_Subscription(JabberSubscriptionType* value) {
  return kapi::Guard([&] { kapi::Return(subscription, value); });
}
HRESULT TJabberRosterItem::put_Subscription(JabberSubscriptionType value) {
  return kapi::Guard([&] { subscription = value; });
}
HRESULT TJabberRosterItem::get_Group(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(group, value); });
}
HRESULT TJabberRosterItem::put_Group(BSTR value) {
  return kapi::Guard([&] { group = kapi::View(value); });
}
HRESULT TJabberRosterItem::get_ExtraInfo(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(extraInfo, value); });
}
HRESULT TJabberRosterItem::put_ExtraInfo(BSTR value) {
  return kapi::Guard([&] { extraInfo = kapi::View(value); });
}
HRESULT TJabberRosterItem::get_SMSNumber(ISMSNumber** value) {
  return kapi::Guard([&] {
    // Few contacts ever have a number: the empty one is made when first asked for.
    if (!smsNumber_) smsNumber_ = kapi::Make<TSMSNumber>();
    kapi::Return(smsNumber_, value);
  });
}
HRESULT TJabberRosterItem::put_SMSNumber(ISMSNumber* value) {
  return kapi::Guard([&] { smsNumber_ = value; });
}
HRESULT TJabberRosterItem::get_Presence(IJabberPresence** value) {
  return kapi::Guard([&] { kapi::Return(presence_, value); });
}
HRESULT TJabberRosterItem::put_Presence(IJabberPresence* value) {
  return kapi::Guard([&] { presence_ = value; });
}
HRESULT TJabberRosterItem::Update() {
  return kapi::Guard([&] {
    auto request = kapi::Make<TJabberRosterRequest>();
    request->put_PacketType(pktSet);
    // The set request carries this item and reads it through its interface when the request is
    // built.
    request->item = this;
    // An item no longer in a roster sends nothing.
    if (roster_) roster_->SendThroughParent(request.Get());
  });
}

// ---------------------------------------------------------------------------------------------
// TJabberRoster

TJabberRoster::~TJabberRoster() {
  // Items can outlive the roster through other references; clearing their back pointer keeps
  // put_JID and Update from reaching a destroyed roster.
  for (auto& item : items_) item->SetRoster(nullptr);
}

void TJabberRoster::Index(TJabberRosterItem* item) {
  // Items without a JID stay out of the index but remain in items_, so Count and get_Items still
  // see them.
  auto* jid = item->JIDRef();
  if (!jid) return;
  // Only the engine's own TJID can be watched; an address of another IJID type that changes in
  // place does not trigger RebuildIndexIfStale.
  if (auto* own = dynamic_cast<TJID*>(jid)) own->Watch();
  // The key is stored on the item so Unindex can find its entry even after the JID itself changed.
  item->IndexKey() = BareKey(jid);
  item->IndexKey().shrink_to_fit();
  index_.emplace(item->IndexKey(), item);
}

void TJabberRoster::Unindex(TJabberRosterItem* item) {
  // Several items may share a key; only the entry pointing to this item is erased.
  auto [first, last] = index_.equal_range(item->IndexKey());
  for (auto it = first; it != last; ++it) {
    if (it->second == item) {
      index_.erase(it);
      break;
    }
  }
  item->IndexKey().clear();
}

void TJabberRoster::RebuildIndexIfStale() {
  const auto epoch = TJID::WatchedEpoch();
  // Any change of the epoch means some key may be out of date, so every key is recomputed rather
  // than just the changed one.
  if (epoch == epoch_) return;
  // Some indexed address was parsed again in place.
  index_.clear();
  for (auto& item : items_) {
    // The key is cleared first so an item that has no JID now keeps no stale key.
    item->IndexKey().clear();
    Index(item.Get());
  }
  epoch_ = TJID::WatchedEpoch();
}

// Unindex uses the stored old key, so this works even though the item's JID has already been
// replaced.
void TJabberRoster::Reindex(TJabberRosterItem* item) {
  Unindex(item);
  Index(item);
}

TJabberRosterItem* TJabberRoster::FindItem(IJID* jid) {
  if (!jid) throw kapi::Error("Roster find: no JID", E_POINTER);
  RebuildIndexIfStale();
  const auto key = BareKey(jid);
  auto [first, end] = index_.equal_range(key);
  TJabberRosterItem* last = nullptr;
  // Among items sharing a key the highest sequence, the one added last, wins: items with sequences
  // 3 and 7 for one address return the 7.
  for (auto it = first; it != end; ++it)
    if (!last || it->second->Sequence() > last->Sequence()) last = it->second;
  // Null when no item has this key; ApplyItems then adds one.
  return last;
}

kapi::ComPtr<TJabberRosterItem> TJabberRoster::AddItem() {
  auto item = kapi::Make<TJabberRosterItem>();
  item->SetRoster(this);
  // Sequences only grow, so a later-added item has the higher number FindItem prefers.
  item->SetSequence(nextSequence_++);
  // A new item has no JID yet and enters the index only once put_JID is called.
  items_.push_back(item);
  return item;
}

void TJabberRoster::RemoveItem(TJabberRosterItem* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& m) { return m.Get() == item; });
  // An item not in this roster is ignored; otherwise the back pointer is cleared before the
  // roster's reference is dropped.
  if (it == items_.end()) return;
  Unindex(item);
  item->SetRoster(nullptr);
  items_.erase(it);
}

void TJabberRoster::SendThroughParent(IJabberPacket* packet) { Require(link_).SendPacketInternal(packet); }

HRESULT TJabberRoster::Find(IJID* jid, IJabberRosterItem** result) {
  return kapi::Guard([&] { kapi::Return(kapi::ComPtr<IJabberRosterItem>(FindItem(jid)), result); });
}
HRESULT TJabberRoster::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(items_.size()), value); });
}
HRESULT TJabberRoster::get_Items(std::int32_t index, IJabberRosterItem** value) {
  return kapi::Guard([&] {
    // Indices are zero-based positions in insertion order; anything outside [0, Count) raises a
    // list index error.
    if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) throw kapi::ListIndexError(index);
    kapi::Return(items_[static_cast<std::size_t>(index)], value);
  });
}
// The connection replaces the whole roster at every reset; the list is kept here.
HRESULT TJabberRoster::Clear() { return S_OK; }
HRESULT TJabberRoster::Add(IJabberRosterItem** result) {
  // The new item is listed at once but is neither indexed nor sent until its JID is set and Update
  // is called.
  return kapi::Guard([&] { kapi::Return(AddItem(), result); });
}
HRESULT TJabberRoster::Get() {
  // A request without an item builds a plain roster get; the answer is applied later by
  // TJabberRosterHandler.
  return kapi::Guard([&] { SendThroughParent(kapi::Make<TJabberRosterRequest>().Get()); });
}
HRESULT TJabberRoster::get_Parent(IStanzer** value) {
  return kapi::Guard([&] {
    // A roster whose connection is gone reports no parent rather than failing.
    kapi::Return(kapi::ComPtr<IStanzer>(link_ && link_->stanzer ? link_->stanzer->AsStanzer() : nullptr), value);
  });
}
HRESULT TJabberRoster::Remove(IJabberRosterItem* item) {
  return kapi::Guard([&] {
    for (auto& member : items_) {
      // Matched by interface pointer; an item from elsewhere or null is ignored without error.
      if (static_cast<IJabberRosterItem*>(member.Get()) == item) {
        RemoveItem(member.Get());
        return;
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// TJabberRosterRequest

TJabberRosterRequest::TJabberRosterRequest() { nameSpace_ = XMLNS_ROSTER; }

HRESULT TJabberRosterRequest::BuildXML() {
  return kapi::Guard([&] {
    BuildIQ();
    // An item of any type other than ritNormal builds no item element, leaving just the bare
    // query.
    if (item && ReadValue(item.Get(), &IJabberRosterItem::get_ItemType) != ritNormal) return;
    // Without an item, or for a request that is not a set, the query stays empty, which is how Get
    // asks for the whole roster.
    if (!item || packetType_ != pktSet) return;
    auto element = AddChild(queryTag_.Get(), u"item");
    auto jid = ReadRef(item.Get(), &IJabberObject::get_JID);
    SetAttribute(element.Get(), u"jid", JIDText(jid.Get()));
    if (auto name = Read(item.Get(), &IJabberObject::get_Name); !name.empty())
      SetAttribute(element.Get(), u"name", name);
    if (auto ask = Read(item.Get(), &IJabberRosterItem::get_Ask); !ask.empty())
      SetAttribute(element.Get(), u"ask", ask);
    const auto subscription = static_cast<std::size_t>(ReadValue(item.Get(), &IJabberRosterItem::get_Subscription));
    // The modulo keeps an out-of-range subscription in the table: a value of 6 writes "from".
    SetAttribute(element.Get(), u"subscription", kSubscriptions[subscription % kSubscriptions.size()]);
    if (auto group = Read(item.Get(), &IJabberRosterItem::get_Group); !group.empty())
      AddChild(element.Get(), u"group", group);
  });
}

// ---------------------------------------------------------------------------------------------
// TJabberRosterHandler

HRESULT TJabberRosterHandler::get_NameSpace(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(XMLNS_ROSTER, value); });
}

HRESULT TJabberRosterHandler::OnExecute(IJabberPacket* packet) {
  return kapi::Guard([&] { Execute(packet); });
}

void TJabberRosterHandler::Execute(IJabberPacket* packet) {
  // Packets arriving after the connection is gone are dropped without any reply.
  if (!link_ || !link_->stanzer) return;
  auto& connection = *link_->stanzer;
  switch (ReadValue(packet, &IJabberPacket::get_PacketType)) {
    case pktSet: {
      // A push changes the list only when the server sends it; anybody else is told that
      // nothing here takes it.
      auto from = ReadRef(packet, &IJabberPacket::get_FromJID);
      if (!IsRosterPushSender(from.Get(), connection.OwnAddresses())) {
        connection.ReplyServiceUnavailable(packet);
        return;
      }
      // Keep leaves the push's markup intact, and the item changes are made before the result is
      // sent.
      ApplyItems(packet, AnswerUse::Keep);
      connection.ReplyResult(packet);
      return;
    }
    case pktResult:
      // Only the answer to our own request; a result nobody asked for changes nothing.
      if (!connection.IsAnswerTo(packet, XMLNS_ROSTER)) return;
      // When this handler is the last reader of the answer, its markup is taken apart while
      // applying; otherwise it is kept for the others.
      ApplyItems(packet,
                 connection.IsLastReaderOfAnswer(packet, XMLNS_ROSTER, this) ? AnswerUse::TakeApart : AnswerUse::Keep);
      return;
    case pktGet:
      // Our list is served to nobody.
      connection.ReplyServiceUnavailable(packet);
      return;
    case pktError:
      return;
  }
}

void TJabberRosterHandler::ApplyItems(IJabberPacket* packet, AnswerUse use) {
  auto xml = ReadRef(packet, &IJabberPacket::get_XML);
  // A packet without an element or without children changes nothing; otherwise its first child is
  // taken as the query.
  if (!xml) return;
  auto children = Children(xml.Get());
  if (Count(children.Get()) == 0) return;
  auto query = Item(children.Get(), 0);
  BStr itemName(u"item"), anyNS;
  ComPtr<IXMLElementList> elements;
  // Item elements are gathered by name in any namespace from the query's children.
  Check(Children(query.Get())->GetElementsByName(itemName.Get(), anyNS.Get(), elements.Out()));
  const auto count = Count(elements.Get());
  std::vector<ComPtr<IXMLElement>> itemElements;
  itemElements.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) itemElements.push_back(Item(elements.Get(), i));
  // Dropping the list leaves itemElements holding the only references the loop uses, so the
  // take-apart below can free the rest.
  elements = nullptr;
  // A whole roster's parsed answer is as large as the items made from it: when nobody reads
  // the answer after us, its markup goes now and each item's elements as soon as its roster
  // item is made, so the two are never alive together in full.
  if (use == AnswerUse::TakeApart) {
    Write(xml.Get(), &IXMLElement::put_InnerXML, u"");
    // Both the markup and the query's child list are emptied, not just one of them.
    Check(Children(query.Get())->Clear());
  }
  for (auto& itemElement : itemElements) {
    // Moving the element out of the vector releases it when this iteration ends, one item at a
    // time.
    const auto element = std::move(itemElement);
    const auto jidText = Attribute(element.Get(), u"jid");
    auto jid = NewJID(jidText);
    // An existing item for the key is updated in place, so a push about a known contact adds no
    // duplicate.
    kapi::ComPtr<TJabberRosterItem> item = roster_->FindItem(jid.Get());
    if (!item) item = roster_->AddItem();
    item->itemType = ritNormal;
    // put_JID reindexes the item under the received address, which also indexes one just added.
    Check(item->put_JID(jid.Get()));
    auto name = Attribute(element.Get(), u"name");
    // A missing name falls back to the JID's base part.
    if (name.empty()) name = Read(jid.Get(), &IJID::get_Base);
    item->SetName(std::move(name));
    // Ask and group are always replaced from the element.
    item->ask = Attribute(element.Get(), u"ask");
    item->group = ChildText(element.Get(), u"group");
    auto* presence = item->PresenceRef();
    // The shared presence gets this contact as sender only while it has none, so an earlier from
    // is kept.
    if (presence && JIDText(ReadRef(presence, &IJabberPacket::get_FromJID).Get()).empty())
      Check(presence->put_FromJID(NewJID(JIDText(jid.Get())).Get()));
    const auto subscription = Attribute(element.Get(), u"subscription");
    // An unknown subscription text leaves the item's previous subscription.
    for (std::size_t s = 0; s < kSubscriptions.size(); ++s)
      if (kSubscriptions[s] == subscription) item->subscription = static_cast<JabberSubscriptionType>(s);
    // Listeners hear of every item, a removal included, before the remove takes it out.
    if (link_ && link_->stanzer) link_->stanzer->NotifyRosterItem(item.Get());
    // A remove keeps the item long enough for the notification, then takes it out of both list and
    // index.
    if (item->subscription == subRemove) roster_->RemoveItem(item.Get());
  }
}

// ---------------------------------------------------------------------------------------------
// TRosterConnectStep

TRosterConnectStep::TRosterConnectStep(StanzerLinkPtr link)
    : ConnectStepBase(STEP_ID_ROSTER, true), link_(std::move(link)) {}

HRESULT TRosterConnectStep::OnExecute() {
  return kapi::Guard([&] {
    auto request = kapi::Make<TJabberRosterRequest>();
    // The step reports success whatever the answer: a missing roster must not stop a login.
    kapi::ComPtr<TRosterConnectStep> self(this);
    // Both callbacks hold a reference to the step, so it lives until one of them runs.
    request->onResult = [self](TJabberRosterRequest&) { self->Complete(jcsOK); };
    request->onError = [self](TJabberRosterRequest&, std::int32_t, const std::u16string&) { self->Complete(jcsOK); };
    // If the connection is gone Require throws and the step is never completed here.
    Require(link_).SendPacketInternal(request.Get());
  });
}

}  // namespace stanzer
