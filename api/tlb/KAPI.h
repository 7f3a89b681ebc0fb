// The plugin API: the services object handed to components, commands, menus, contexts,
// encryptors, hot keys, branding, and the interfaces kept for plugins built against them.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/Component.h"
#include "tlb/Events.h"
#include "tlb/Images.h"

// These interfaces appear here only as pointer parameters and results, so incomplete declarations
// are enough; code that calls through them must include their full definitions.
struct IJID;
struct IJabberMessage;
struct IJabberRosterItem;
struct IStanzer;

// Records and enumerations -------------------------------------------------------------------

struct KAPIVersionInfo {
  // Each record carries its GUID as a static member, but an enum cannot hold members, so each enum
  // instead gets a namespace-scope TYPEID_ constant beside it.
  static constexpr GUID TypeID = kapi::MakeGUID("9F65FA11-FABA-43F7-A740-826B60701D51");
  // Every field defaults to zero or null, so a record the host never fills reads as version 0.0
  // build 0 with no release state.
  std::uint32_t MajorVersion = 0;
  std::uint32_t MinorVersion = 0;
  std::uint32_t Build = 0;
  BSTR ReleaseState = nullptr;  // owned by whoever receives the record
  std::uint32_t APIVersion = 0;
};

// The fixed std::int32_t underlying type keeps the enum four bytes wide on both sides of the
// interface; WriteEventToDB takes it as its direction argument.
enum KAPIHistoryEventDir : std::int32_t { hedIncoming = 0, hedOutgoing = 1 };
constexpr GUID TYPEID_KAPIHistoryEventDir = kapi::MakeGUID("48197CC3-C9C8-4368-85D8-79A7CEE21F83");

// All four strings default to null, so a plugin that fills only Name leaves the others null rather
// than empty BSTRs.
struct KAPIPluginInfo {
  static constexpr GUID TypeID = kapi::MakeGUID("B89DDF68-E2D6-4254-A31D-C9ACFC501A5B");
  BSTR Name = nullptr;
  BSTR Description = nullptr;
  BSTR Version = nullptr;
  BSTR Copyright = nullptr;
};

// keSuccess is zero, matching the default ErrorType of KAPIErrorInfo, so a default-built error
// record reports success.
enum KAPIErrorType : std::int32_t { keSuccess = 0, kePluginPrerequisite = 1, kePluginFailure = 2 };
constexpr GUID TYPEID_KAPIErrorType = kapi::MakeGUID("A0AE5C33-A5E5-461E-8A77-6D317F757F8E");

struct KAPIErrorInfo {
  static constexpr GUID TypeID = kapi::MakeGUID("D75D683E-FDFA-4459-8AD0-6931C3FFDE45");
  KAPIErrorType ErrorType = keSuccess;
  BSTR ErrorDescription = nullptr;
};

// The values are bit flags to be OR-ed together: a command both enabled and visible reports 1 | 2
// = 3, and 0 means neither.
enum KAPICommandStatus : std::int32_t { kcsEnabled = 1, kcsVisible = 2 };
constexpr GUID TYPEID_KAPICommandStatus = kapi::MakeGUID("00B38757-1A15-4745-9ABF-66478A842BE7");

// Version of this host.
constexpr std::uint32_t KAPI_MAJOR_VERSION = 1;
// Together these describe this host as version 1.3, build 109.
constexpr std::uint32_t KAPI_MINOR_VERSION = 3;
constexpr std::uint32_t KAPI_BUILD_NUMBER = 109;
// This is a plain UTF-16 array with no BSTR length prefix, so it must be copied into a BSTR (for
// example with SysAllocString) before it can be handed out through a BSTR out-parameter.
constexpr char16_t KAPI_RELEASE_STATE[] = u"Beta";

// Commands, menus and contexts ---------------------------------------------------------------

struct IKAPICommandContext : IDispatch {
  // The base context declares no operations of its own; a receiver tells a general context from a
  // contact context by calling QueryInterface with their IIDs.
  static constexpr IID IID_ = kapi::MakeGUID("F5AC29EF-9E0C-4D14-B793-8E9D68E353A8");
  using Base = IDispatch;

 protected:
  // The destructor is protected and non-virtual, so nobody can delete an object through this
  // interface pointer; lifetime ends only through IUnknown::Release. Every interface here follows
  // the same pattern.
  ~IKAPICommandContext() = default;
};

struct IKAPIGeneralContext : IKAPICommandContext {
  static constexpr IID IID_ = kapi::MakeGUID("0FF56CE0-5803-495E-90FA-EC438F8A3C64");
  using Base = IKAPICommandContext;

 protected:
  ~IKAPIGeneralContext() = default;
};

struct IKAPIContactContext : IKAPICommandContext {
  static constexpr IID IID_ = kapi::MakeGUID("7AFEA3EF-4458-453F-A352-005FB14E7806");
  using Base = IKAPICommandContext;
  // Late-bound callers pass 0x12D (301) to IDispatch::Invoke to reach get_Contact.
  static constexpr DISPID DISPID_Contact = 0x12D;

  // Under the COM out-parameter convention, the roster item comes back with a reference the caller
  // must release.
  virtual HRESULT get_Contact(IJabberRosterItem** value) = 0;

 protected:
  ~IKAPIContactContext() = default;
};

struct IKAPICommandTarget : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("3C6F038A-E4E2-40EF-AF51-4227153087F3");
  using Base = IDispatch;
  // Dispatch IDs only need to be unique within one interface, so IKAPICommand can reuse 0xC9 and
  // 0xCA for unrelated members.
  static constexpr DISPID DISPID_OnExecute = 0xC9;
  static constexpr DISPID DISPID_OnQueryStatus = 0xCA;

  // The command id is passed along with the context, so one target object can serve several
  // commands and tell them apart by id.
  virtual HRESULT OnExecute(BSTR id, IKAPICommandContext* context) = 0;
  // Fills status with KAPICommandStatus flags.
  virtual HRESULT OnQueryStatus(BSTR id, IKAPICommandContext* context, std::int32_t* status) = 0;

 protected:
  ~IKAPICommandTarget() = default;
};

struct IKAPICommand : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("4C5F8D90-175B-41C0-A212-C2B33466ABCC");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ID = 0xC9;
  static constexpr DISPID DISPID_Text = 0xCA;
  // Dispatch IDs do not follow declaration order: Bitmap is 0xD1 while CommandTarget, declared
  // after it, is 0xCB. Late-bound callers depend on these numbers, not on order.
  static constexpr DISPID DISPID_Description = 0xCC;
  static constexpr DISPID DISPID_Bitmap = 0xD1;
  static constexpr DISPID DISPID_CommandTarget = 0xCB;
  static constexpr DISPID DISPID_Enabled = 0xCD;
  static constexpr DISPID DISPID_Visible = 0xCE;

  // The vtable layout comes from the order of these declarations, so moving or inserting a method
  // breaks plugins compiled against this header even if every DISPID stays the same.
  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_Text(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_Bitmap(std::uint32_t* value) = 0;
  virtual HRESULT get_CommandTarget(IKAPICommandTarget** value) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
  // VARIANT_BOOL true is VARIANT_TRUE (-1), not 1; pass VARIANT_TRUE or VARIANT_FALSE.
  virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;

 protected:
  ~IKAPICommand() = default;
};

struct IKAPICommands : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("28964A64-2305-420C-AF91-B180CE1E2D8E");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Item = 0xC9;
  static constexpr DISPID DISPID_Count = 0xCA;
  static constexpr DISPID DISPID_AddCommand = 0xCC;

  // An integer selects by position, a string by ID (last match); anything else gives nil.
  virtual HRESULT get_Item(VARIANT index, IKAPICommand** value) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  // The new command comes back through result, and commandTarget is what later receives its
  // OnExecute and OnQueryStatus calls.
  virtual HRESULT AddCommand(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap, VARIANT_BOOL internalBitmap,
                             IKAPICommandTarget* commandTarget, IKAPICommand** result) = 0;

 protected:
  ~IKAPICommands() = default;
};

struct IKAPIMenu : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("823BB5D9-A360-4BFF-9A50-52330756FC3E");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ID = 0xC9;
  static constexpr DISPID DISPID_Description = 0xCB;
  static constexpr DISPID DISPID_AddCommand = 0xCC;
  static constexpr DISPID DISPID_AddNewMenu = 0xCA;

  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  // position -1 appends.
  virtual HRESULT AddCommand(BSTR commandID, std::int32_t position) = 0;
  virtual HRESULT AddNewMenu(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap, VARIANT_BOOL internalBitmap,
                             std::int32_t position) = 0;

 protected:
  ~IKAPIMenu() = default;
};

struct IKAPIMenus : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("D30A0BF5-F996-46AB-B89F-1DDE31F784D7");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Item = 0xC9;
  static constexpr DISPID DISPID_Count = 0xCA;
  static constexpr DISPID DISPID_Add = 0xCB;

  // An integer selects by position (outside the list is a failure), a string by ID (last match).
  virtual HRESULT get_Item(VARIANT index, IKAPIMenu** value) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  // Takes a whole menu object, while IKAPIMenu::AddNewMenu builds a submenu from id, text and
  // bitmap fields.
  virtual HRESULT Add(IKAPIMenu* menu) = 0;

 protected:
  ~IKAPIMenus() = default;
};

// Encryptors, hot keys, branding -------------------------------------------------------------

struct IKAPIEncryptor : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("C9B60724-A33E-435A-933C-C325F082F752");
  using Base = IDispatch;
  // These dispatch IDs are written in decimal; 201 is the same number as the 0xC9 used by the
  // other interfaces.
  static constexpr DISPID DISPID_EncryptMessage = 201;
  static constexpr DISPID DISPID_DecryptMessage = 202;
  static constexpr DISPID DISPID_CanEncrypt = 203;
  static constexpr DISPID DISPID_Name = 204;
  static constexpr DISPID DISPID_CanDecrypt = 205;
  static constexpr DISPID DISPID_ID = 206;

  // Both message operations return only an HRESULT, so any change they make must be written into
  // the message object itself.
  virtual HRESULT EncryptMessage(IJabberMessage* message) = 0;
  virtual HRESULT DecryptMessage(IJabberMessage* message) = 0;
  // Encryption and decryption support are asked separately for each JID, so an encryptor may
  // handle one direction for a contact but not the other.
  virtual HRESULT CanEncrypt(IJID* jid, VARIANT_BOOL* result) = 0;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT CanDecrypt(IJID* jid, VARIANT_BOOL* result) = 0;
  virtual HRESULT get_ID(BSTR* value) = 0;

 protected:
  ~IKAPIEncryptor() = default;
};

struct IKAPIHotKey : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("F5B335CB-1EDB-4B7D-87B6-9D4BEC1B813D");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Pressed = 201;

  // The handler receives only an id, so one object registered for several keys must tell them
  // apart by that id.
  virtual HRESULT Pressed(BSTR id) = 0;

 protected:
  ~IKAPIHotKey() = default;
};

struct IKAPIBranding : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("5FE2C51F-BB7C-445C-BCF5-C1EF23510650");
  using Base = IDispatch;
  static constexpr DISPID DISPID_AppName = 201;
  static constexpr DISPID DISPID_AppLongName = 202;
  static constexpr DISPID DISPID_AboutInfo = 203;

  virtual HRESULT get_AppName(BSTR* value) = 0;
  virtual HRESULT get_AppLongName(BSTR* value) = 0;
  virtual HRESULT get_AboutInfo(BSTR* value) = 0;

 protected:
  ~IKAPIBranding() = default;
};

// The services object ------------------------------------------------------------------------

struct IKAPIServices : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("8323E0EA-D7E4-4232-8B63-2A54E889F2B2");
  using Base = IDispatch;
  // Dispatch IDs run from 0xC9 (CurrentContext) to 0xE2 (SelectedItem), independent of the method
  // order below.
  static constexpr DISPID DISPID_ExecuteCommand = 0xCA;
  static constexpr DISPID DISPID_RegisterEventType = 0xCB;
  static constexpr DISPID DISPID_QueueEvent = 0xCC;
  static constexpr DISPID DISPID_EventCompleted = 0xCD;
  static constexpr DISPID DISPID_WriteEventToDB = 0xCE;
  static constexpr DISPID DISPID_AddPopupEntry = 0xCF;
  static constexpr DISPID DISPID_RegisterEncryptor = 0xD0;
  static constexpr DISPID DISPID_GetVersion = 0xD2;
  static constexpr DISPID DISPID_LogMessage = 0xD3;
  static constexpr DISPID DISPID_RegisterHotkey = 0xD4;
  static constexpr DISPID DISPID_ClientID = 0xD5;
  static constexpr DISPID DISPID_RegisterClassFactory = 0xD6;
  static constexpr DISPID DISPID_CreateInstance = 0xD7;
  static constexpr DISPID DISPID_APIVersion = 0xD1;
  static constexpr DISPID DISPID_MajorVersion = 0xD8;
  static constexpr DISPID DISPID_MinorVersion = 0xD9;
  static constexpr DISPID DISPID_BuildNumber = 0xDA;
  static constexpr DISPID DISPID_ReleaseState = 0xDB;
  static constexpr DISPID DISPID_Stanzer = 0xDC;
  static constexpr DISPID DISPID_EventTypes = 0xE1;
  static constexpr DISPID DISPID_Commands = 0xDF;
  static constexpr DISPID DISPID_Branding = 0xDD;
  static constexpr DISPID DISPID_CurrentContext = 0xC9;
  static constexpr DISPID DISPID_Menus = 0xDE;
  static constexpr DISPID DISPID_ImageManager = 0xE0;
  static constexpr DISPID DISPID_SelectedItem = 0xE2;

  // The id names a command in the same way as the string form of IKAPICommands::get_Item.
  virtual HRESULT ExecuteCommand(BSTR commandID) = 0;
  virtual HRESULT RegisterEventType(BSTR id, BSTR name, std::uint32_t icon, VARIANT_BOOL incomingOnly) = 0;
  virtual HRESULT QueueEvent(IKAPIEvent* event) = 0;
  virtual HRESULT EventCompleted(IKAPIEvent* event) = 0;
  // timeStamp is an OLE DATE: whole days since 30 December 1899, with the fraction giving the time
  // of day, so 1.5 is noon on 31 December 1899.
  virtual HRESULT WriteEventToDB(BSTR typeID, DATE timeStamp, KAPIHistoryEventDir direction, BSTR jid, BSTR name,
                                 BSTR text, BSTR field1, BSTR field2) = 0;
  virtual HRESULT AddPopupEntry(BSTR text) = 0;
  virtual HRESULT RegisterEncryptor(IKAPIEncryptor* encryptor) = 0;
  // The caller supplies the record and the host fills it; the ReleaseState BSTR in it must then be
  // freed with SysFreeString.
  virtual HRESULT GetVersion(KAPIVersionInfo* result) = 0;
  virtual HRESULT LogMessage(BSTR text) = 0;
  virtual HRESULT RegisterHotkey(BSTR id, BSTR name, BSTR defaultKey, IKAPIHotKey* hotKey) = 0;
  virtual HRESULT get_ClientID(BSTR* value) = 0;
  virtual HRESULT RegisterClassFactory(IKAPIClassFactory* classFactory) = 0;
  // The result is a bare IUnknown, so callers must QueryInterface it for the interface they
  // actually need, then release both references.
  virtual HRESULT CreateInstance(BSTR id, IUnknown** result) = 0;
  // These getters are signed, while KAPIVersionInfo uses unsigned fields; the host's 1, 3 and 109
  // fit either type.
  virtual HRESULT get_APIVersion(std::int32_t* value) = 0;
  virtual HRESULT get_MajorVersion(std::int32_t* value) = 0;
  virtual HRESULT get_MinorVersion(std::int32_t* value) = 0;
  virtual HRESULT get_BuildNumber(std::int32_t* value) = 0;
  virtual HRESULT get_ReleaseState(BSTR* value) = 0;
  virtual HRESULT get_Stanzer(IStanzer** value) = 0;
  virtual HRESULT get_EventTypes(IKAPIEventTypes** value) = 0;
  virtual HRESULT get_Commands(IKAPICommands** value) = 0;
  virtual HRESULT get_Branding(IKAPIBranding** value) = 0;
  virtual HRESULT get_CurrentContext(IKAPICommandContext** value) = 0;
  // The current context can be written as well as read, so the object a plugin reads later may
  // differ from one it read before.
  virtual HRESULT put_CurrentContext(IKAPICommandContext* value) = 0;
  virtual HRESULT get_Menus(IKAPIMenus** value) = 0;
  virtual HRESULT get_ImageManager(IKAPIImageManager** value) = 0;
  virtual HRESULT get_SelectedItem(IJabberRosterItem** value) = 0;

 protected:
  ~IKAPIServices() = default;
};

// Kept for plugins built against them; the host neither implements nor calls them. The ones
// whose operations were never published are declared without operations.

struct IKAPIPlugin : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("74FC00A6-EE61-4795-9568-F17DB9183751");
  using Base = IDispatch;
  static constexpr DISPID DISPID_LastErrorInfo = 201;
  static constexpr DISPID DISPID_PluginInfo = 202;
  static constexpr DISPID DISPID_FreePlugin = 203;
  static constexpr DISPID DISPID_InitPlugin = 204;

  // The two info getters fill caller-provided records rather than returning interfaces, so the
  // caller owns every BSTR placed in them.
  virtual HRESULT get_LastErrorInfo(KAPIErrorInfo* value) = 0;
  virtual HRESULT get_PluginInfo(KAPIPluginInfo* value) = 0;
  virtual HRESULT FreePlugin() = 0;
  // The services object is the plugin's only link to the host's commands, menus, events and
  // registration calls.
  virtual HRESULT InitPlugin(IKAPIServices* kapiServices) = 0;

 protected:
  ~IKAPIPlugin() = default;
};

struct IKAPIPrefsPage : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("42B2C29E-2B03-4364-B26C-7261269EB24F");
  using Base = IDispatch;
  static constexpr DISPID DISPID_InitPrefsPage = 201;
  static constexpr DISPID DISPID_PageTitle = 202;
  static constexpr DISPID DISPID_FreePrefsPage = 203;
  static constexpr DISPID DISPID_PageIcon = 204;

  virtual HRESULT InitPrefsPage(std::uint32_t parentWindow) = 0;
  virtual HRESULT get_PageTitle(BSTR* value) = 0;
  virtual HRESULT FreePrefsPage() = 0;
  virtual HRESULT get_PageIcon(std::uint32_t* value) = 0;

 protected:
  ~IKAPIPrefsPage() = default;
};

// Placement of a plugin control; its values were never published.
enum KAPIAlignment : std::int32_t {};

// The macro builds an interface with no operations, using the same IID_, Base and
// protected-destructor pattern as the interfaces above. It also emits the matching namespace-scope
// IID_ constant, and it is undefined right after use so it does not leak into files that include
// this header.
#define KAPI_DECLARE_EMPTY_INTERFACE(Name, Guid)      \
  struct Name : IDispatch {                           \
    static constexpr IID IID_ = kapi::MakeGUID(Guid); \
    using Base = IDispatch;                           \
                                                      \
   protected:                                         \
    ~Name() = default;                                \
  };                                                  \
  constexpr IID IID_##Name = Name::IID_;

// Each expansion already defines its own IID_ constant, so these ten interfaces do not appear
// again in the list of IID_ constants below.
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIDialogPage, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F1")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIProfilePage, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F2")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIWinControl, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F3")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPISizeConstraint, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F4")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIConfigHandler, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F5")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIConfProtocol, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F6")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIConfHandler, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F7")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPISMSGateway, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F8")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPISMSGatewayOld, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9")
KAPI_DECLARE_EMPTY_INTERFACE(IKAPIDatabase, "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0FA")

#undef KAPI_DECLARE_EMPTY_INTERFACE

constexpr IID IID_IKAPICommandContext = IKAPICommandContext::IID_;
// The namespace-scope constants mirror each interface's static IID_ member for code that uses the
// IID_Name naming. A new hand-written interface needs both the member and its line here.
constexpr IID IID_IKAPIGeneralContext = IKAPIGeneralContext::IID_;
constexpr IID IID_IKAPIContactContext = IKAPIContactContext::IID_;
constexpr IID IID_IKAPICommandTarget = IKAPICommandTarget::IID_;
constexpr IID IID_IKAPICommand = IKAPICommand::IID_;
constexpr IID IID_IKAPICommands = IKAPICommands::IID_;
constexpr IID IID_IKAPIMenu = IKAPIMenu::IID_;
constexpr IID IID_IKAPIMenus = IKAPIMenus::IID_;
constexpr IID IID_IKAPIEncryptor = IKAPIEncryptor::IID_;
constexpr IID IID_IKAPIHotKey = IKAPIHotKey::IID_;
constexpr IID IID_IKAPIBranding = IKAPIBranding::IID_;
constexpr IID IID_IKAPIServices = IKAPIServices::IID_;
constexpr IID IID_IKAPIPlugin = IKAPIPlugin::IID_;
constexpr IID IID_IKAPIPrefsPage = IKAPIPrefsPage::IID_;
