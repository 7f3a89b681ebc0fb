// The server-stored contact list: items, the request that fetches or changes it, the
// namespace handler that takes in answers and pushes, and its connect step.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ConnectStep.h"
#include "InfoQuery.h"
#include "JabberObject.h"
#include "StanzerLink.h"

namespace stanzer {

class TJabberRoster;

class TJabberRosterItem : public JabberObjectImpl<kapi::Object<IJabberRosterItem>> {
 public:
  TJabberRosterItem();

  TJabberRoster* OwningRoster() const { return roster_; }
  void SetRoster(TJabberRoster* roster) { roster_ = roster; }
  std::uint64_t Sequence() const { return sequence_; }
  void SetSequence(std::uint64_t s) { sequence_ = s; }
  // The key the roster's index holds this item under (its own copy, which the index views).
  std::u16string& IndexKey() { return indexKey_; }
  void SetPresence(kapi::ComPtr<IJabberPresence> p) { presence_ = std::move(p); }
  IJabberPresence* PresenceRef() const { return presence_.Get(); }

  HRESULT put_JID(IJID* value) override;
  HRESULT AssignTo(IJabberObject* dest) override;

  HRESULT get_ItemType(JabberRosterItemType* value) override;
  HRESULT put_ItemType(JabberRosterItemType value) override;
  HRESULT get_Ask(BSTR* value) override;
  HRESULT put_Ask(BSTR value) override;
  HRESULT get_Subscription(JabberSubscriptionType* value) override;
  HRESULT put_Subscription(JabberSubscriptionType value) override;
  HRESULT get_Group(BSTR* value) override;
  HRESULT put_Group(BSTR value) override;
  HRESULT get_ExtraInfo(BSTR* value) override;
  HRESULT put_ExtraInfo(BSTR value) override;
  HRESULT get_SMSNumber(ISMSNumber** value) override;
  HRESULT put_SMSNumber(ISMSNumber* value) override;
  HRESULT get_Presence(IJabberPresence** value) override;
  HRESULT put_Presence(IJabberPresence* value) override;
  HRESULT Update() override;

  JabberRosterItemType itemType = ritNormal;
  std::u16string ask, group, extraInfo;
  JabberSubscriptionType subscription = subNone;

 private:
  kapi::ComPtr<ISMSNumber> smsNumber_;
  kapi::ComPtr<IJabberPresence> presence_;
  TJabberRoster* roster_ = nullptr;
  std::uint64_t sequence_ = 0;
  std::u16string indexKey_;
};

// Items are indexed by bare address so that Find does not scan the list. The index views the
// key each item keeps, so a contact costs one key and one index node.
class TJabberRoster : public kapi::Object<IJabberRoster> {
 public:
  explicit TJabberRoster(StanzerLinkPtr link) : link_(std::move(link)) {}
  ~TJabberRoster() override;

  // The last item whose address matches jid without the resource, or null.
  TJabberRosterItem* FindItem(IJID* jid);
  kapi::ComPtr<TJabberRosterItem> AddItem();
  void RemoveItem(TJabberRosterItem* item);
  // The item's address changed.
  void Reindex(TJabberRosterItem* item);
  void SendThroughParent(IJabberPacket* packet);

  HRESULT Find(IJID* jid, IJabberRosterItem** result) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT get_Items(std::int32_t index, IJabberRosterItem** value) override;
  HRESULT Clear() override;
  HRESULT Add(IJabberRosterItem** result) override;
  HRESULT Get() override;
  HRESULT get_Parent(IStanzer** value) override;
  HRESULT Remove(IJabberRosterItem* item) override;

 private:
  void Unindex(TJabberRosterItem* item);
  void Index(TJabberRosterItem* item);
  void RebuildIndexIfStale();

  StanzerLinkPtr link_;
  std::vector<kapi::ComPtr<TJabberRosterItem>> items_;
  std::unordered_multimap<std::u16string_view, TJabberRosterItem*> index_;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t epoch_ = 0;
};

class TJabberRosterRequest : public RequestImpl<TJabberRosterRequest> {
 public:
  TJabberRosterRequest();
  kapi::ComPtr<IJabberRosterItem> item;

  HRESULT BuildXML() override;
};

class TJabberRosterHandler : public kapi::Object<INSHandler> {
 public:
  TJabberRosterHandler(StanzerLinkPtr link, kapi::ComPtr<TJabberRoster> roster)
      : link_(std::move(link)), roster_(std::move(roster)) {}

  HRESULT get_NameSpace(BSTR* value) override;
  HRESULT OnExecute(IJabberPacket* packet) override;

 private:
  void Execute(IJabberPacket* packet);
  enum class AnswerUse { Keep, TakeApart };
  void ApplyItems(IJabberPacket* packet, AnswerUse use);

  StanzerLinkPtr link_;
  kapi::ComPtr<TJabberRoster> roster_;
};

class TRosterConnectStep : public ConnectStepBase {
 public:
  explicit TRosterConnectStep(StanzerLinkPtr link);
  HRESULT OnExecute() override;

 private:
  StanzerLinkPtr link_;
};

}  // namespace stanzer
