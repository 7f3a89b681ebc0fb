// Jabber protocol engine interfaces: addresses, packets, Jabber objects, roster, the
// connection with its connect steps, authentication methods and notifiers.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/XML.h"

// Declared ahead because the interfaces below point at each other in both directions:
// IJabberRoster names IStanzer and IJabberRosterItem before they are defined, and
// IJCConnectStepCallback names IJCConnectStep. Only pointers are used, so incomplete types
// suffice.
struct IJID;
struct IJabberPacket;
struct IJabberMessage;
struct IJabberPresence;
struct IJabberInfoQuery;
struct IJabberObject;
struct IJabberObjectList;
struct INSHandler;
struct IJabberRoster;
struct IJabberRosterItem;
struct ISMSNumber;
struct IStanzer;
struct IJCConnectStep;
struct IJCConnectStepCallback;
struct IJCAuthMethod;
struct IJCAuthMethodCallback;

// ---------------------------------------------------------------------------------------------
// Enumerations

enum KAPIJIDCompareMode : std::int32_t { cmExact = 0, cmNoResource = 1 };

// Each enumeration fixes std::int32_t as its underlying type, so a value crosses method signatures
// as a 4-byte integer whatever the compiler. Spelling each value out keeps it from shifting if an
// entry is added or reordered. This one is what get_PacketType and put_PacketType carry.
enum JabberPacketType : std::int32_t { pktGet = 0, pktSet = 1, pktResult = 2, pktError = 3 };

// Carried by IJabberMessage's MessageType property; mtNormal is the zero value.
enum JabberMessageType : std::int32_t { mtNormal = 0, mtChat = 1, mtGroupChat = 2, mtHeadline = 3 };

// Carried by IJabberPresence's PresType. The show type travels separately in JabberShowType, so
// one presence has both. presUnavailable, not presAvailable, is the zero value.
enum JabberPresenceType : std::int32_t {
  presUnavailable = 0,
  presAvailable = 1,
  presInvisible = 2,
  presSubscribe = 3,
  presUnsubscribe = 4,
  presSubscribed = 5,
  presUnsubscribed = 6,
  presError = 7
};

// Carried by IJabberPresence's ShowType; stNone is zero.
enum JabberShowType : std::int32_t { stNone = 0, stChat = 1, stAway = 2, stExAway = 3, stDND = 4 };

// Bit flags of a message's Events.
enum JabberMessageEvents : std::int32_t { jmeOffline = 1, jmeDelivered = 2, jmeDisplayed = 4, jmeComposing = 8 };

// The status that IJCConnectStepCallback and IJCAuthMethodCallback receive in OnComplete, that
// IJCStatusNotifier gets per step and that IJCErrorNotifier gets in OnError. jcsOK is the only
// zero value, so a test against zero separates success from every listed failure.
enum JCStatus : std::int32_t {
  jcsOK = 0,
  jcsAuthBadUsername = 1,
  jcsAuthBadPassword = 2,
  jcsAuthNotSupported = 3,
  jcsAuthNoMethods = 4,
  jcsCommHostNotFound = 5,
  jcsCommConnectionResetByPeer = 6,
  jcsCommError = 7,
  jcsCommStreamError = 8
};

// Selected through IJCProxySupport's ProxyType property; proxySocks4 is zero.
enum ProxyType : std::int32_t { proxySocks4 = 0, proxySocks5 = 1, proxyHTTP = 2 };

// Read and set through IJabberObject's ObType; otUnknown is zero, and SubType is a separate BSTR
// property.
enum JabberObjectType : std::int32_t {
  otUnknown = 0,
  otApplication = 1,
  otConference = 2,
  otHeadline = 3,
  otKeyword = 4,
  otRender = 5,
  otService = 6,
  otUser = 7,
  otValidate = 8,
  otItem = 9
};

// Carried by IJabberRosterItem's Subscription property.
enum JabberSubscriptionType : std::int32_t { subNone = 0, subFrom = 1, subTo = 2, subBoth = 3, subRemove = 4 };

// Carried by IJabberRosterItem's ItemType property; ritNormal is zero.
enum JabberRosterItemType : std::int32_t { ritNormal = 0, ritTemp = 1, ritExternal = 2 };

// ---------------------------------------------------------------------------------------------
// Addresses

struct IJID : IDispatch {
  // Each IID_ is constexpr, so MakeGUID's result is fixed at compile time and costs nothing at run
  // time.
  static constexpr IID IID_ = kapi::MakeGUID("EBF2A303-0FD7-4868-987D-6DB00A2F996F");
  using Base = IDispatch;
  // Interfaces that derive directly from IDispatch number their members from 201. Those that
  // derive from another of these interfaces (IJabberMessage, IJabberRosterItem, IStanzer and
  // others) continue from 301, so an ID never collides with one inherited from the parent.
  static constexpr DISPID DISPID_Validate = 201;
  static constexpr DISPID DISPID_Server = 202;
  static constexpr DISPID DISPID_Base = 203;
  static constexpr DISPID DISPID_Username = 204;
  static constexpr DISPID DISPID_Resource = 205;
  static constexpr DISPID DISPID_ToString = 206;
  static constexpr DISPID DISPID_Parse = 207;
  static constexpr DISPID DISPID_Compare = 208;
  static constexpr DISPID DISPID_AssignTo = 209;

  // False when the text last parsed is no address (an empty domain, local part or resource
  // after its separator, a second "@", a control character, a part over 1023 bytes) or when
  // there was no text. Such a JID shows the text as it came and has no parts.
  virtual HRESULT Validate(VARIANT_BOOL* result) = 0;
  // No put_ accessor exists for these four parts, so through this interface's own methods a JID's
  // parts are set only by parsing a whole address.
  virtual HRESULT get_Server(BSTR* value) = 0;
  virtual HRESULT get_Base(BSTR* value) = 0;
  virtual HRESULT get_Username(BSTR* value) = 0;
  virtual HRESULT get_Resource(BSTR* value) = 0;
  // The plain (unescaped) address.
  virtual HRESULT ToString(BSTR* result) = 0;
  // Whether the text was an address is learned afterwards from Validate, which describes the text
  // last given here.
  virtual HRESULT Parse(BSTR jid) = 0;
  // compareMode is one of KAPIJIDCompareMode's two values; the answer comes back as a VARIANT_BOOL
  // through result, not in the HRESULT.
  virtual HRESULT Compare(IJID* jid, KAPIJIDCompareMode compareMode, VARIANT_BOOL* result) = 0;
  virtual HRESULT AssignTo(IJID* dest) = 0;

 protected:
  ~IJID() = default;
};

// ---------------------------------------------------------------------------------------------
// Packets

struct IJabberPacket : IDispatch {
  // Base aliases the parent interface in every interface here (IDispatch for this one,
  // IJabberPacket for its three subtypes), so a derived interface's parent can be named without
  // spelling it out.
  static constexpr IID IID_ = kapi::MakeGUID("54194CF6-861A-45B8-978C-5A7B971459C8");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ToJID = 201;
  static constexpr DISPID DISPID_FromJID = 202;
  static constexpr DISPID DISPID_PacketID = 203;
  static constexpr DISPID DISPID_XML = 204;
  static constexpr DISPID DISPID_PacketType = 205;
  static constexpr DISPID DISPID_AssignTo = 206;
  static constexpr DISPID DISPID_BuildXML = 207;
  static constexpr DISPID DISPID_InterpretXML = 208;

  // Addresses are held as IJID objects, not text; a caller that has only text must parse it into
  // an IJID before it can set ToJID or FromJID.
  virtual HRESULT get_ToJID(IJID** value) = 0;
  virtual HRESULT put_ToJID(IJID* value) = 0;
  virtual HRESULT get_FromJID(IJID** value) = 0;
  virtual HRESULT put_FromJID(IJID* value) = 0;
  virtual HRESULT get_PacketID(BSTR* value) = 0;
  virtual HRESULT put_PacketID(BSTR value) = 0;
  virtual HRESULT get_XML(IXMLElement** value) = 0;
  // Stores the element only; InterpretXML reads it.
  virtual HRESULT put_XML(IXMLElement* value) = 0;
  // BuildXML writes the typed properties out as the packet's element; IJabberPresence's
  // put_Priority is described as making BuildXML write the priority.
  virtual HRESULT BuildXML() = 0;
  virtual HRESULT InterpretXML() = 0;
  // Declared after BuildXML and InterpretXML although its DISPID is 205. The dispatch IDs and the
  // declaration order are independent, and the declaration order sets each method's slot in the
  // function table, so neither may be reordered to match the other.
  virtual HRESULT get_PacketType(JabberPacketType* value) = 0;
  virtual HRESULT put_PacketType(JabberPacketType value) = 0;
  virtual HRESULT AssignTo(IJabberPacket* packet) = 0;

 protected:
  ~IJabberPacket() = default;
};

// A message is also a packet: the IJabberPacket members come first in its function table, and
// IJabberMessage's own follow.
struct IJabberMessage : IJabberPacket {
  static constexpr IID IID_ = kapi::MakeGUID("6C85E286-0E40-4F2F-9CEC-43A4AC057F89");
  using Base = IJabberPacket;
  static constexpr DISPID DISPID_Body = 301;
  static constexpr DISPID DISPID_Subject = 302;
  static constexpr DISPID DISPID_XHTML = 303;
  static constexpr DISPID DISPID_MessageType = 304;
  static constexpr DISPID DISPID_EventsID = 305;
  static constexpr DISPID DISPID_Events = 306;
  static constexpr DISPID DISPID_URL = 307;
  static constexpr DISPID DISPID_Description = 308;
  static constexpr DISPID DISPID_Extensions = 309;

  // Each text property is a get_/put_ pair sharing one DISPID, the usual way a dispatch property
  // is read and written.
  virtual HRESULT get_Body(BSTR* value) = 0;
  virtual HRESULT put_Body(BSTR value) = 0;
  virtual HRESULT get_Subject(BSTR* value) = 0;
  virtual HRESULT put_Subject(BSTR value) = 0;
  virtual HRESULT get_XHTML(BSTR* value) = 0;
  virtual HRESULT put_XHTML(BSTR value) = 0;
  virtual HRESULT get_MessageType(JabberMessageType* value) = 0;
  virtual HRESULT put_MessageType(JabberMessageType value) = 0;
  virtual HRESULT get_EventsID(BSTR* value) = 0;
  virtual HRESULT put_EventsID(BSTR value) = 0;
  // A set of JabberMessageEvents flags.
  virtual HRESULT get_Events(std::int32_t* value) = 0;
  virtual HRESULT put_Events(std::int32_t value) = 0;
  virtual HRESULT get_URL(BSTR* value) = 0;
  virtual HRESULT put_URL(BSTR value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT put_Description(BSTR value) = 0;
  // Extensions is read-only: there is no put_, only the list object handed back.
  virtual HRESULT get_Extensions(IXMLElementList** value) = 0;

 protected:
  ~IJabberMessage() = default;
};

// A presence is a packet as well; its own members start at 301, after IJabberPacket's 201 to 208.
struct IJabberPresence : IJabberPacket {
  static constexpr IID IID_ = kapi::MakeGUID("0A5C5FB1-0FC6-4C20-A66C-13733FCB3593");
  using Base = IJabberPacket;
  static constexpr DISPID DISPID_Priority = 301;
  static constexpr DISPID DISPID_PresType = 302;
  static constexpr DISPID DISPID_ShowType = 303;
  static constexpr DISPID DISPID_Status = 304;
  static constexpr DISPID DISPID_Extensions = 305;
  static constexpr DISPID DISPID_ErrorMessage = 306;
  static constexpr DISPID DISPID_ErrorCode = 307;

  virtual HRESULT get_Priority(std::int32_t* value) = 0;
  // Also marks the priority as given, so BuildXML writes it.
  virtual HRESULT put_Priority(std::int32_t value) = 0;
  virtual HRESULT get_PresType(JabberPresenceType* value) = 0;
  virtual HRESULT put_PresType(JabberPresenceType value) = 0;
  virtual HRESULT get_ShowType(JabberShowType* value) = 0;
  virtual HRESULT put_ShowType(JabberShowType value) = 0;
  virtual HRESULT get_Status(BSTR* value) = 0;
  virtual HRESULT put_Status(BSTR value) = 0;
  virtual HRESULT get_Extensions(IXMLElementList** value) = 0;
  // ErrorMessage and ErrorCode are writable as well as readable, unlike Extensions.
  virtual HRESULT get_ErrorMessage(BSTR* value) = 0;
  virtual HRESULT put_ErrorMessage(BSTR value) = 0;
  virtual HRESULT get_ErrorCode(std::int32_t* value) = 0;
  virtual HRESULT put_ErrorCode(std::int32_t value) = 0;

 protected:
  ~IJabberPresence() = default;
};

// An info query adds a namespace and a query element name to the packet. get_QueryTag is declared
// last although its DISPID is the lowest; it hands back the element itself and has no put_.
struct IJabberInfoQuery : IJabberPacket {
  static constexpr IID IID_ = kapi::MakeGUID("EB844C34-7765-40B7-AF0B-43AD4E6CE71E");
  using Base = IJabberPacket;
  static constexpr DISPID DISPID_QueryTag = 301;
  static constexpr DISPID DISPID_NameSpace = 302;
  static constexpr DISPID DISPID_QueryTagName = 303;

  virtual HRESULT get_NameSpace(BSTR* value) = 0;
  virtual HRESULT put_NameSpace(BSTR value) = 0;
  virtual HRESULT get_QueryTagName(BSTR* value) = 0;
  virtual HRESULT put_QueryTagName(BSTR value) = 0;
  virtual HRESULT get_QueryTag(IXMLElement** value) = 0;

 protected:
  ~IJabberInfoQuery() = default;
};

// Implemented by requests; the connection calls one of the two at most once per request.
struct IJabberPacketNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("6A6EE59E-CC33-42D5-BD25-D3FF3D18114C");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnResult = 201;
  static constexpr DISPID DISPID_OnError = 202;

  virtual HRESULT OnResult() = 0;
  // Only OnError takes arguments, a numeric code and a text; the notifier needs no request
  // argument because the request itself implements it.
  virtual HRESULT OnError(std::int32_t errorCode, BSTR errorText) = 0;

 protected:
  ~IJabberPacketNotifier() = default;
};

// ---------------------------------------------------------------------------------------------
// Jabber objects

struct IJabberObject : IDispatch {
  // The base of IJabberRosterItem and IStanzer, so a roster item and the connection both have a
  // JID, a name, children and namespace handlers.
  static constexpr IID IID_ = kapi::MakeGUID("63D8460B-2921-4AD9-8FFB-B99002253329");
  using Base = IDispatch;
  static constexpr DISPID DISPID_JID = 201;
  // DISPID_Clear is 202 though Clear is declared among the later methods; as elsewhere, the
  // numbering does not follow declaration order.
  static constexpr DISPID DISPID_Clear = 202;
  static constexpr DISPID DISPID_Name = 203;
  static constexpr DISPID DISPID_ObType = 204;
  static constexpr DISPID DISPID_SubType = 205;
  static constexpr DISPID DISPID_Children = 206;
  static constexpr DISPID DISPID_NSHandlers = 207;
  static constexpr DISPID DISPID_AssignTo = 208;
  static constexpr DISPID DISPID_NSHandlerCount = 209;
  static constexpr DISPID DISPID_RegisterNSHandler = 210;
  static constexpr DISPID DISPID_FireNSHandlers = 211;
  static constexpr DISPID DISPID_HasNSHandler = 212;

  virtual HRESULT get_JID(IJID** value) = 0;
  virtual HRESULT put_JID(IJID* value) = 0;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT put_Name(BSTR value) = 0;
  virtual HRESULT get_ObType(JabberObjectType* value) = 0;
  virtual HRESULT put_ObType(JabberObjectType value) = 0;
  virtual HRESULT get_SubType(BSTR* value) = 0;
  virtual HRESULT put_SubType(BSTR value) = 0;
  virtual HRESULT get_Children(IJabberObjectList** value) = 0;
  // An indexed property: index picks the handler, and get_NSHandlerCount gives how many there are.
  virtual HRESULT get_NSHandlers(std::int32_t index, INSHandler** value) = 0;
  virtual HRESULT get_NSHandlerCount(std::int32_t* value) = 0;
  virtual HRESULT RegisterNSHandler(INSHandler* nsHandler) = 0;
  virtual HRESULT Clear() = 0;
  // FireNSHandlers and HasNSHandler take a namespace BSTR; INSHandler exposes its own namespace
  // through get_NameSpace and takes the same IJabberPacket type in OnExecute.
  virtual HRESULT FireNSHandlers(BSTR nameSpace, IJabberPacket* packet) = 0;
  virtual HRESULT HasNSHandler(BSTR nameSpace, VARIANT_BOOL* result) = 0;
  virtual HRESULT AssignTo(IJabberObject* dest) = 0;

 protected:
  ~IJabberObject() = default;
};

// Delete works by position and Remove by object, so a caller holding only an IJabberObject need
// not look up its index first.
struct IJabberObjectList : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("8B106051-96B0-4B68-B0E8-73894E7E2DCD");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Add = 201;
  static constexpr DISPID DISPID_Count = 202;
  static constexpr DISPID DISPID_Delete = 203;
  static constexpr DISPID DISPID_Remove = 204;
  static constexpr DISPID DISPID_Items = 205;
  static constexpr DISPID DISPID_Clear = 206;
  static constexpr DISPID DISPID_Find = 207;

  virtual HRESULT Add(IJabberObject* item) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  virtual HRESULT Delete(std::int32_t index) = 0;
  // Removes the first occurrence.
  virtual HRESULT Remove(IJabberObject* item) = 0;
  // Indexed by an int32 position, with get_Count as the bound.
  virtual HRESULT get_Items(std::int32_t index, IJabberObject** value) = 0;
  virtual HRESULT Clear() = 0;
  // The last member whose JID matches without the resource, or nil.
  virtual HRESULT Find(IJID* jid, IJabberObject** result) = 0;

 protected:
  ~IJabberObjectList() = default;
};

// Registered through IJabberObject::RegisterNSHandler and listed again through its get_NSHandlers.
struct INSHandler : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("BDD855D5-6BB7-4F46-A39B-DA3FD50EBA27");
  using Base = IDispatch;
  static constexpr DISPID DISPID_NameSpace = 201;
  static constexpr DISPID DISPID_OnExecute = 202;

  virtual HRESULT get_NameSpace(BSTR* value) = 0;
  virtual HRESULT OnExecute(IJabberPacket* packet) = 0;

 protected:
  ~INSHandler() = default;
};

// ---------------------------------------------------------------------------------------------
// SMS numbers and the roster

struct ISMSNumber : IDispatch {
  // Unlike most interfaces here, the parts are plain methods with BSTR results, not get_
  // properties; within this interface nothing sets them but Parse.
  static constexpr IID IID_ = kapi::MakeGUID("0A6135FC-05B4-4CD8-884C-F114F376044F");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Country = 201;
  static constexpr DISPID DISPID_Area = 202;
  static constexpr DISPID DISPID_Number = 203;
  static constexpr DISPID DISPID_ToString = 204;
  static constexpr DISPID DISPID_Empty = 205;
  static constexpr DISPID DISPID_Value = 206;
  static constexpr DISPID DISPID_Compare = 207;
  static constexpr DISPID DISPID_Parse = 208;

  virtual HRESULT Country(BSTR* result) = 0;
  virtual HRESULT Area(BSTR* result) = 0;
  virtual HRESULT Number(BSTR* result) = 0;
  virtual HRESULT ToString(BSTR* result) = 0;
  // Empty answers whether Parse will take parts, since only an empty number does.
  virtual HRESULT Empty(VARIANT_BOOL* result) = 0;
  virtual HRESULT Value(BSTR* result) = 0;
  virtual HRESULT Compare(ISMSNumber* smsNumber, VARIANT_BOOL* result) = 0;
  // Only an empty number takes the parts.
  virtual HRESULT Parse(BSTR country, BSTR area, BSTR number) = 0;

 protected:
  ~ISMSNumber() = default;
};

// The roster hangs off the connection: get_Parent returns the IStanzer, which in turn returns the
// roster from get_Roster.
struct IJabberRoster : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("10355C0C-9B49-47EC-B7FD-16EEF4DF9CB9");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Find = 201;
  static constexpr DISPID DISPID_Count = 202;
  static constexpr DISPID DISPID_Items = 203;
  static constexpr DISPID DISPID_Clear = 204;
  static constexpr DISPID DISPID_Add = 205;
  static constexpr DISPID DISPID_Get = 206;
  static constexpr DISPID DISPID_Parent = 207;
  static constexpr DISPID DISPID_Remove = 208;

  // The last item whose JID matches without the resource, or nil.
  virtual HRESULT Find(IJID* jid, IJabberRosterItem** result) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  // Positions run over what get_Count reports; Find and Remove work by JID and by object instead.
  virtual HRESULT get_Items(std::int32_t index, IJabberRosterItem** value) = 0;
  virtual HRESULT Clear() = 0;
  // Add takes no item: it hands a new one back through result, so items are obtained from the
  // roster rather than built by the caller.
  virtual HRESULT Add(IJabberRosterItem** result) = 0;
  // Sends a roster request; the answer is taken in by the roster handler.
  virtual HRESULT Get() = 0;
  virtual HRESULT get_Parent(IStanzer** value) = 0;
  // Local only; nothing is sent.
  virtual HRESULT Remove(IJabberRosterItem* item) = 0;

 protected:
  ~IJabberRoster() = default;
};

// A roster item is a Jabber object, so its JID, name and children come from IJabberObject; its own
// members start at 301.
struct IJabberRosterItem : IJabberObject {
  static constexpr IID IID_ = kapi::MakeGUID("536B8645-05A3-4651-9DE8-845E0C1AC15D");
  using Base = IJabberObject;
  static constexpr DISPID DISPID_ItemType = 301;
  static constexpr DISPID DISPID_Ask = 302;
  static constexpr DISPID DISPID_Subscription = 303;
  static constexpr DISPID DISPID_Group = 304;
  static constexpr DISPID DISPID_ExtraInfo = 305;
  static constexpr DISPID DISPID_SMSNumber = 306;
  static constexpr DISPID DISPID_Presence = 307;
  static constexpr DISPID DISPID_Update = 308;

  virtual HRESULT get_ItemType(JabberRosterItemType* value) = 0;
  virtual HRESULT put_ItemType(JabberRosterItemType value) = 0;
  virtual HRESULT get_Ask(BSTR* value) = 0;
  virtual HRESULT put_Ask(BSTR value) = 0;
  virtual HRESULT get_Subscription(JabberSubscriptionType* value) = 0;
  virtual HRESULT put_Subscription(JabberSubscriptionType value) = 0;
  virtual HRESULT get_Group(BSTR* value) = 0;
  virtual HRESULT put_Group(BSTR value) = 0;
  virtual HRESULT get_ExtraInfo(BSTR* value) = 0;
  virtual HRESULT put_ExtraInfo(BSTR value) = 0;
  // SMSNumber and Presence hold interface objects, not text, and both can be replaced through
  // put_.
  virtual HRESULT get_SMSNumber(ISMSNumber** value) = 0;
  virtual HRESULT put_SMSNumber(ISMSNumber* value) = 0;
  virtual HRESULT get_Presence(IJabberPresence** value) = 0;
  virtual HRESULT put_Presence(IJabberPresence* value) = 0;
  // Sends the item to the server (a roster set) when it belongs to a roster.
  virtual HRESULT Update() = 0;

 protected:
  ~IJabberRosterItem() = default;
};

// ---------------------------------------------------------------------------------------------
// Connect steps and authentication methods

struct IJCConnectStepCallback : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("666E9DF0-ED42-444B-9622-0139502CDC84");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnComplete = 201;

  // sender tells the callback which step finished, so one callback object can serve several steps.
  virtual HRESULT OnComplete(IJCConnectStep* sender, JCStatus status) = 0;

 protected:
  ~IJCConnectStepCallback() = default;
};

struct IJCConnectStep : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("CCC7EE87-1D87-4FE7-80D3-A03E21F40A6D");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnExecute = 201;
  static constexpr DISPID DISPID_ID = 202;
  // ID and ContinueOnFail are read-only; Callback is the only property that can be set from
  // outside.
  static constexpr DISPID DISPID_ContinueOnFail = 203;
  static constexpr DISPID DISPID_Callback = 204;

  // Starts the step's work and returns; the outcome goes to Callback exactly once.
  virtual HRESULT OnExecute() = 0;
  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_ContinueOnFail(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_Callback(IJCConnectStepCallback** value) = 0;
  // The outcome of OnExecute goes to Callback, so put_Callback has to come before OnExecute for
  // the result to arrive anywhere.
  virtual HRESULT put_Callback(IJCConnectStepCallback* value) = 0;

 protected:
  ~IJCConnectStep() = default;
};

struct IJCAuthMethodCallback : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("E350F5EB-4BD3-4842-A3A7-9142BAA82E7A");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnComplete = 201;

  // As with connect steps, sender lets one callback follow several authentication methods.
  virtual HRESULT OnComplete(IJCAuthMethod* sender, JCStatus status) = 0;

 protected:
  ~IJCAuthMethodCallback() = default;
};

struct IJCAuthMethod : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("87944587-C9D1-4D91-A537-0C5BA35CAD21");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Authenticate = 201;
  static constexpr DISPID DISPID_Name = 202;
  static constexpr DISPID DISPID_ID = 203;
  static constexpr DISPID DISPID_Strength = 204;
  static constexpr DISPID DISPID_Callback = 205;

  // Starts and returns; the outcome goes to Callback.
  virtual HRESULT Authenticate() = 0;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_Strength(std::int32_t* value) = 0;
  virtual HRESULT get_Callback(IJCAuthMethodCallback** value) = 0;
  // Set Callback before Authenticate, for the same reason as with connect steps.
  virtual HRESULT put_Callback(IJCAuthMethodCallback* value) = 0;

 protected:
  ~IJCAuthMethod() = default;
};

// ---------------------------------------------------------------------------------------------
// The connection

struct IStanzer : IJabberObject {
  // The connection is itself a Jabber object, so it has a JID, namespace handlers and children
  // through IJabberObject; its own members run from 301 to 329.
  static constexpr IID IID_ = kapi::MakeGUID("252BAC92-3D5C-4791-9786-DFC848C912DB");
  using Base = IJabberObject;
  static constexpr DISPID DISPID_Roster = 301;
  static constexpr DISPID DISPID_Server = 302;
  static constexpr DISPID DISPID_Connected = 303;
  static constexpr DISPID DISPID_IDPrefix = 304;
  static constexpr DISPID DISPID_Port = 305;
  static constexpr DISPID DISPID_LocalIP = 306;
  static constexpr DISPID DISPID_GetNextPacketID = 307;
  static constexpr DISPID DISPID_CreateNewAccount = 308;
  static constexpr DISPID DISPID_SendData = 309;
  static constexpr DISPID DISPID_SendPacket = 310;
  static constexpr DISPID DISPID_CancelRequest = 311;
  static constexpr DISPID DISPID_Connect = 312;
  static constexpr DISPID DISPID_Disconnect = 313;
  static constexpr DISPID DISPID_RegisterNotifier = 314;
  static constexpr DISPID DISPID_RegisterConnectStep = 315;
  static constexpr DISPID DISPID_Notifiers = 316;
  static constexpr DISPID DISPID_NotifierCount = 317;
  static constexpr DISPID DISPID_UseWeakAuthMethods = 318;
  static constexpr DISPID DISPID_RegisterAuthMethod = 319;
  static constexpr DISPID DISPID_AuthMethods = 320;
  static constexpr DISPID DISPID_AuthMethodCount = 321;
  static constexpr DISPID DISPID_Password = 322;
  static constexpr DISPID DISPID_StreamID = 323;
  static constexpr DISPID DISPID_GetServerServices = 324;
  static constexpr DISPID DISPID_DoConnectProcedure = 325;
  static constexpr DISPID DISPID_RemoveNotifier = 326;
  static constexpr DISPID DISPID_GetServicesConnectStep = 327;
  static constexpr DISPID DISPID_GetRosterConnectStep = 328;
  static constexpr DISPID DISPID_ForceDisconnect = 329;

  // The roster and the server object are read-only; the roster's get_Parent leads back here.
  virtual HRESULT get_Roster(IJabberRoster** value) = 0;
  virtual HRESULT get_Server(IJabberObject** value) = 0;
  virtual HRESULT get_Connected(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_IDPrefix(BSTR* value) = 0;
  virtual HRESULT put_IDPrefix(BSTR value) = 0;
  virtual HRESULT get_Port(std::int32_t* value) = 0;
  virtual HRESULT put_Port(std::int32_t value) = 0;
  virtual HRESULT get_LocalIP(BSTR* value) = 0;
  // The ID comes back through result as a BSTR, the type put_PacketID takes.
  virtual HRESULT GetNextPacketID(BSTR* result) = 0;
  virtual HRESULT CreateNewAccount() = 0;
  // SendData takes raw text while SendPacket takes a packet object; CancelRequest takes a packet
  // that was sent.
  virtual HRESULT SendData(BSTR data) = 0;
  virtual HRESULT SendPacket(IJabberPacket* packet) = 0;
  // A later answer to packet is not reported to it.
  virtual HRESULT CancelRequest(IJabberPacket* packet) = 0;
  virtual HRESULT Connect() = 0;
  virtual HRESULT Disconnect() = 0;
  // Any object; it is asked for each notifier interface when the matching event occurs.
  virtual HRESULT RegisterNotifier(IUnknown* notifier) = 0;
  // Connect steps, authentication methods and notifiers are registered one at a time. Methods and
  // notifiers are read back by position through get_AuthMethods and get_Notifiers; connect steps
  // have no indexed getter.
  virtual HRESULT RegisterConnectStep(IJCConnectStep* connectStep) = 0;
  // Notifiers come back as IUnknown, the same type RegisterNotifier and RemoveNotifier take.
  virtual HRESULT get_Notifiers(std::int32_t index, IUnknown** value) = 0;
  virtual HRESULT get_NotifierCount(std::int32_t* value) = 0;
  virtual HRESULT get_UseWeakAuthMethods(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_UseWeakAuthMethods(VARIANT_BOOL value) = 0;
  virtual HRESULT RegisterAuthMethod(IJCAuthMethod* authMethod) = 0;
  virtual HRESULT get_AuthMethods(std::int32_t index, IJCAuthMethod** value) = 0;
  virtual HRESULT get_AuthMethodCount(std::int32_t* value) = 0;
  virtual HRESULT get_Password(BSTR* value) = 0;
  virtual HRESULT put_Password(BSTR value) = 0;
  // StreamID and LocalIP have no put_; a caller can only read them.
  virtual HRESULT get_StreamID(BSTR* value) = 0;
  virtual HRESULT GetServerServices() = 0;
  virtual HRESULT DoConnectProcedure() = 0;
  // Removes the first occurrence.
  virtual HRESULT RemoveNotifier(IUnknown* notifier) = 0;
  // A new, unregistered step at each call.
  virtual HRESULT GetServicesConnectStep(IJCConnectStep** result) = 0;
  virtual HRESULT GetRosterConnectStep(IJCConnectStep** result) = 0;
  virtual HRESULT ForceDisconnect() = 0;

 protected:
  ~IStanzer() = default;
};

// Derives from IDispatch, not IStanzer: the proxy, TLS, trust, login, limit and debug settings are
// separate interfaces, each numbered from 201.
struct IJCProxySupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("3B80D543-07DB-488B-AD87-D44FEF654AF5");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ProxyServer = 201;
  static constexpr DISPID DISPID_ProxyPort = 202;
  static constexpr DISPID DISPID_ProxyUsername = 203;
  static constexpr DISPID DISPID_ProxyPassword = 204;
  static constexpr DISPID DISPID_ProxyType = 205;
  static constexpr DISPID DISPID_EnableProxy = 206;

  virtual HRESULT get_ProxyServer(BSTR* value) = 0;
  virtual HRESULT put_ProxyServer(BSTR value) = 0;
  // ProxyPort is an int32, like IStanzer's Port.
  virtual HRESULT get_ProxyPort(std::int32_t* value) = 0;
  virtual HRESULT put_ProxyPort(std::int32_t value) = 0;
  virtual HRESULT get_ProxyUsername(BSTR* value) = 0;
  virtual HRESULT put_ProxyUsername(BSTR value) = 0;
  virtual HRESULT get_ProxyPassword(BSTR* value) = 0;
  virtual HRESULT put_ProxyPassword(BSTR value) = 0;
  // Takes one of ProxyType's three values; EnableProxy is a separate VARIANT_BOOL property.
  virtual HRESULT get_ProxyType(ProxyType* value) = 0;
  virtual HRESULT put_ProxyType(ProxyType value) = 0;
  virtual HRESULT get_EnableProxy(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_EnableProxy(VARIANT_BOOL value) = 0;

 protected:
  ~IJCProxySupport() = default;
};

struct IJCSSLSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("C0EA7840-AED3-4C1A-9EA5-F7A9B45C3E55");
  using Base = IDispatch;
  static constexpr DISPID DISPID_EnableSSL = 201;
  static constexpr DISPID DISPID_Encrypted = 202;

  virtual HRESULT get_EnableSSL(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_EnableSSL(VARIANT_BOOL value) = 0;
  // Whether the connection in force is encrypted: a TLS-wrapped port, or TLS after STARTTLS.
  virtual HRESULT get_Encrypted(VARIANT_BOOL* value) = 0;

 protected:
  ~IJCSSLSupport() = default;
};

// One more certificate authority (or certificate) file to trust besides the system's store,
// for servers whose certificate the user has chosen to trust. Empty: the system store only.
struct IJCTrustSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("3E9B1C47-52A8-4D0F-9B6E-7A41C2D8F035");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ExtraCAFile = 201;

  virtual HRESULT get_ExtraCAFile(BSTR* value) = 0;
  virtual HRESULT put_ExtraCAFile(BSTR value) = 0;

 protected:
  ~IJCTrustSupport() = default;
};

// How the connection logs in and where it connects.
//   LoginMethod: automatic (SASL when the server offers it on a versioned stream, else
//   jabber:iq:auth), legacy (jabber:iq:auth on a stream without version only), modern (SASL
//   only). STARTTLS is used whenever the server offers it.
//   AllowPlainInClear: SASL PLAIN also without TLS (off: refused, as it shows the password).
//   ServerHost: connect to this host instead of the account's domain; empty: the domain.
enum JCLoginMethod : std::int32_t { lmAutomatic = 0, lmLegacy = 1, lmModern = 2 };

struct IJCLoginSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("8D2F6A13-4C7B-4E95-B1A0-3F6E9C2D7B58");
  using Base = IDispatch;
  static constexpr DISPID DISPID_LoginMethod = 201;
  static constexpr DISPID DISPID_AllowPlainInClear = 202;
  static constexpr DISPID DISPID_ServerHost = 203;

  // Takes one of the three JCLoginMethod values; lmAutomatic is zero.
  virtual HRESULT get_LoginMethod(JCLoginMethod* value) = 0;
  virtual HRESULT put_LoginMethod(JCLoginMethod value) = 0;
  virtual HRESULT get_AllowPlainInClear(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AllowPlainInClear(VARIANT_BOOL value) = 0;
  virtual HRESULT get_ServerHost(BSTR* value) = 0;
  virtual HRESULT put_ServerHost(BSTR value) = 0;

 protected:
  ~IJCLoginSupport() = default;
};

// Bounds on what the server may make the connection hold or wait for. Sizes in bytes, times
// in milliseconds; zero or less keeps the default. Tests set them small.
struct IJCLimitSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("5A0C7E21-9D34-4B6F-A2E8-1F7B3C9D6E40");
  using Base = IDispatch;
  static constexpr DISPID DISPID_MaxStanzaSize = 201;
  static constexpr DISPID DISPID_MaxStanzaDepth = 202;
  static constexpr DISPID DISPID_MaxAttributeSize = 203;
  static constexpr DISPID DISPID_PhaseTimeout = 204;
  static constexpr DISPID DISPID_PingInterval = 205;
  static constexpr DISPID DISPID_PingTimeout = 206;
  static constexpr DISPID DISPID_MaxSendQueue = 207;
  static constexpr DISPID DISPID_SendTimeout = 208;

  // Largest stanza, counted in received bytes from its start tag to its end tag (10 MB).
  virtual HRESULT get_MaxStanzaSize(std::int32_t* value) = 0;
  // The limits are int32, so a size tops out at 2 147 483 647 bytes, about 2 GB, and a time at 2
  // 147 483 647 ms, about 24.8 days; the 10 MB and 16 MB defaults fit with room to spare. For
  // example, put_MaxStanzaSize(0) and put_MaxStanzaSize(-5) both leave the 10 MB default.
  virtual HRESULT put_MaxStanzaSize(std::int32_t value) = 0;
  // Deepest nesting of elements inside the stream element (100).
  virtual HRESULT get_MaxStanzaDepth(std::int32_t* value) = 0;
  virtual HRESULT put_MaxStanzaDepth(std::int32_t value) = 0;
  // Longest attribute value or name (64 KB).
  virtual HRESULT get_MaxAttributeSize(std::int32_t* value) = 0;
  virtual HRESULT put_MaxAttributeSize(std::int32_t value) = 0;
  // Each phase of connecting (name lookup and connect, proxy, TLS handshake, stream header,
  // each login step) must finish within this time (30 000 ms).
  virtual HRESULT get_PhaseTimeout(std::int32_t* value) = 0;
  // Applies per phase, not to the whole connect: with the default 30 000 ms, a lookup that takes
  // 20 000 ms and a TLS handshake that takes 20 000 ms both pass, though together they exceed it.
  virtual HRESULT put_PhaseTimeout(std::int32_t value) = 0;
  // After this long without received traffic a ping is sent (60 000 ms).
  virtual HRESULT get_PingInterval(std::int32_t* value) = 0;
  virtual HRESULT put_PingInterval(std::int32_t value) = 0;
  // A ping not answered within this time means the connection is lost (30 000 ms).
  virtual HRESULT get_PingTimeout(std::int32_t* value) = 0;
  // With the defaults, traffic that stops is noticed 60 000 ms later, when the ping goes out, plus
  // 30 000 ms for its answer: 90 000 ms in all.
  virtual HRESULT put_PingTimeout(std::int32_t value) = 0;
  // Most text waiting to be written before sending fails (16 MB).
  virtual HRESULT get_MaxSendQueue(std::int32_t* value) = 0;
  virtual HRESULT put_MaxSendQueue(std::int32_t value) = 0;
  // Waiting text that the server has not taken within this time loses the connection (60 000 ms).
  virtual HRESULT get_SendTimeout(std::int32_t* value) = 0;
  virtual HRESULT put_SendTimeout(std::int32_t value) = 0;

 protected:
  ~IJCLimitSupport() = default;
};

// Feeds text to the connection as if the server had sent it.
struct IJCDebugSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("6D263444-6C2B-4575-8253-366154E9E19F");
  using Base = IDispatch;
  static constexpr DISPID DISPID_DebugData = 201;
  static constexpr DISPID DISPID_DebugFile = 202;

  virtual HRESULT DebugData(BSTR data) = 0;
  // Reads the whole file as UTF-8 and hands it to DebugData.
  virtual HRESULT DebugFile(BSTR fileName) = 0;

 protected:
  ~IJCDebugSupport() = default;
};

// ---------------------------------------------------------------------------------------------
// Notifiers: registered with IStanzer::RegisterNotifier; each is asked for the interface of
// the event at hand.

struct IJCStatusNotifier : IDispatch {
  // Receives the connect procedure's progress. A step's start and status carry the step's ID as a
  // BSTR; the procedure's start and end, the connect and the disconnect carry nothing.
  static constexpr IID IID_ = kapi::MakeGUID("7233C85D-8341-4680-9BFA-ED02C1B18CF8");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnConnectStepStatus = 201;
  static constexpr DISPID DISPID_OnConnectStepStart = 202;
  static constexpr DISPID DISPID_OnConnectProcedureStart = 203;
  static constexpr DISPID DISPID_OnConnectProcedureComplete = 204;
  static constexpr DISPID DISPID_OnConnect = 205;
  static constexpr DISPID DISPID_OnDisconnect = 206;

  virtual HRESULT OnConnectStepStatus(BSTR id, JCStatus status) = 0;
  virtual HRESULT OnConnectStepStart(BSTR id) = 0;
  virtual HRESULT OnConnectProcedureStart() = 0;
  virtual HRESULT OnConnectProcedureComplete() = 0;
  virtual HRESULT OnConnect() = 0;
  virtual HRESULT OnDisconnect() = 0;

 protected:
  ~IJCStatusNotifier() = default;
};

struct IJCErrorNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("E200B08C-4EAA-45F2-A9E9-54FF5C8111B7");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnError = 201;

  // Gets only a JCStatus, without a text.
  virtual HRESULT OnError(JCStatus statusCode) = 0;

 protected:
  ~IJCErrorNotifier() = default;
};

// Direction 0: received; 1: sent.
struct IJCTextNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("1D941C25-CD68-4C5D-9377-96BCC4586EAD");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnText = 201;

  // direction is a plain int32, not one of the enumerations above, so 0 and 1 are the values to
  // test.
  virtual HRESULT OnText(BSTR text, std::int32_t direction) = 0;

 protected:
  ~IJCTextNotifier() = default;
};

struct IJCMessageNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("6806BFEE-30E2-4A58-AA48-7BC833C31381");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnMessage = 201;

  // The message, presence, info-query and roster notifiers each have one method at DISPID 201
  // taking the typed object. A single registered object may implement any number of them and is
  // asked for each one separately.
  virtual HRESULT OnMessage(IJabberMessage* message) = 0;

 protected:
  ~IJCMessageNotifier() = default;
};

struct IJCPresenceNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("976681A6-C179-44F0-B9B1-53B8BCFBE78C");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnPresence = 201;

  virtual HRESULT OnPresence(IJabberPresence* presence) = 0;

 protected:
  ~IJCPresenceNotifier() = default;
};

struct IJCIQNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("19E7E806-FF7A-4F38-B20B-188DDA8005A0");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnInfoQuery = 201;

  virtual HRESULT OnInfoQuery(IJabberInfoQuery* infoQuery) = 0;

 protected:
  ~IJCIQNotifier() = default;
};

struct IJCRosterNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("AFF335B1-54AD-403B-8400-C90920CFB6B0");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnRosterItem = 201;

  virtual HRESULT OnRosterItem(IJabberRosterItem* item) = 0;

 protected:
  ~IJCRosterNotifier() = default;
};

// Declared for plugins; the engine never calls it.
struct IJCXMLNotifier : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("E266ABFC-CB90-456B-847D-E6B56145A5CD");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnXML = 201;

  // Takes an IXMLElement from the XML library's interfaces, which is why tlb/XML.h is included.
  virtual HRESULT OnXML(IXMLElement* xml) = 0;

 protected:
  ~IJCXMLNotifier() = default;
};

// Namespace-scope copies of each IID_ member, for code that spells an interface ID as IID_ plus
// the interface name.
constexpr IID IID_IJID = IJID::IID_;
constexpr IID IID_IJabberPacket = IJabberPacket::IID_;
constexpr IID IID_IJabberMessage = IJabberMessage::IID_;
constexpr IID IID_IJabberPresence = IJabberPresence::IID_;
constexpr IID IID_IJabberInfoQuery = IJabberInfoQuery::IID_;
constexpr IID IID_IJabberPacketNotifier = IJabberPacketNotifier::IID_;
constexpr IID IID_IJabberObject = IJabberObject::IID_;
constexpr IID IID_IJabberObjectList = IJabberObjectList::IID_;
constexpr IID IID_INSHandler = INSHandler::IID_;
constexpr IID IID_ISMSNumber = ISMSNumber::IID_;
constexpr IID IID_IJabberRoster = IJabberRoster::IID_;
constexpr IID IID_IJabberRosterItem = IJabberRosterItem::IID_;
constexpr IID IID_IJCConnectStepCallback = IJCConnectStepCallback::IID_;
constexpr IID IID_IJCConnectStep = IJCConnectStep::IID_;
constexpr IID IID_IJCAuthMethodCallback = IJCAuthMethodCallback::IID_;
constexpr IID IID_IJCAuthMethod = IJCAuthMethod::IID_;
constexpr IID IID_IStanzer = IStanzer::IID_;
constexpr IID IID_IJCProxySupport = IJCProxySupport::IID_;
constexpr IID IID_IJCSSLSupport = IJCSSLSupport::IID_;
constexpr IID IID_IJCTrustSupport = IJCTrustSupport::IID_;
constexpr IID IID_IJCLoginSupport = IJCLoginSupport::IID_;
constexpr IID IID_IJCLimitSupport = IJCLimitSupport::IID_;
constexpr IID IID_IJCDebugSupport = IJCDebugSupport::IID_;
constexpr IID IID_IJCStatusNotifier = IJCStatusNotifier::IID_;
constexpr IID IID_IJCErrorNotifier = IJCErrorNotifier::IID_;
constexpr IID IID_IJCTextNotifier = IJCTextNotifier::IID_;
constexpr IID IID_IJCMessageNotifier = IJCMessageNotifier::IID_;
constexpr IID IID_IJCPresenceNotifier = IJCPresenceNotifier::IID_;
constexpr IID IID_IJCIQNotifier = IJCIQNotifier::IID_;
constexpr IID IID_IJCRosterNotifier = IJCRosterNotifier::IID_;
constexpr IID IID_IJCXMLNotifier = IJCXMLNotifier::IID_;

// The engine library's component.
constexpr GUID LIBID_Stanzer = kapi::MakeGUID("DBBBFDDE-7152-4CD0-94A6-1E46335B5DBF");
// The class ID of the engine library's component, fixed at compile time like the IIDs.
constexpr CLSID CLSID_Stanzer_KAPIComponent = kapi::MakeGUID("7EBE2EA1-8787-483C-9658-14FA99B93841");
