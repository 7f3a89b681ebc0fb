// Events waiting for the user, and their registered types.
#pragma once

#include "kapi/Kapi.h"

// Only a pointer to IJID appears here (get_FromJID, OnSend), so the incomplete type is enough and
// the Jabber interfaces need not be included.
struct IJID;

// Its members are numbered from 201, like every IDispatch-derived interface here; the time stamp
// comes as a DATE, the type VARIANT stores for VT_DATE.
struct IKAPIEvent : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("765E386E-8547-48D7-976D-795041B1C5E9");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ID = 201;
  static constexpr DISPID DISPID_TimeStamp = 202;
  static constexpr DISPID DISPID_FromJID = 203;
  static constexpr DISPID DISPID_OnOpen = 204;
  static constexpr DISPID DISPID_OnQueue = 205;

  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_TimeStamp(DATE* value) = 0;
  virtual HRESULT get_FromJID(IJID** value) = 0;
  virtual HRESULT OnOpen() = 0;
  virtual HRESULT OnQueue() = 0;

 protected:
  ~IKAPIEvent() = default;
};

struct IKAPIEventType : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("E925C5DB-CCCC-44ED-B12C-4C6CC5EDAB1F");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ID = 201;
  static constexpr DISPID DISPID_Name = 202;
  static constexpr DISPID DISPID_Description = 203;
  static constexpr DISPID DISPID_Icon = 204;
  static constexpr DISPID DISPID_Sendable = 205;

  virtual HRESULT get_ID(BSTR* value) = 0;
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT get_Description(BSTR* value) = 0;
  virtual HRESULT get_Icon(std::uint32_t* value) = 0;  // icon handle
  virtual HRESULT get_Sendable(VARIANT_BOOL* value) = 0;

 protected:
  ~IKAPIEventType() = default;
};

struct IKAPIEventTypes : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("EC4A9C84-4478-44B1-A5B0-793AE7050FA5");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Item = 0;  // the default member
  static constexpr DISPID DISPID_Count = 201;
  static constexpr DISPID DISPID_Add = 202;

  // An integer selects by position (outside the list is a failure); a string by type ID
  // (last match); anything else gives nil.
  virtual HRESULT get_Item(VARIANT index, IKAPIEventType** value) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  // The type comes in as an interface pointer; get_Item's string lookup takes the last match, so a
  // type whose ID repeats an earlier one is the one found by ID.
  virtual HRESULT Add(IKAPIEventType* item) = 0;

 protected:
  ~IKAPIEventTypes() = default;
};

// Derives from IDispatch rather than IKAPIEvent, so it carries only OnSend; its DISPID 201 can
// repeat IKAPIEvent's DISPID_ID only because the two are separate interfaces, not one deriving
// from the other.
struct IKAPISendableEvent : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("EADB83D3-E878-48F0-82DF-4DCFB4CFF7AF");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnSend = 201;

  virtual HRESULT OnSend(IJID* jid) = 0;

 protected:
  ~IKAPISendableEvent() = default;
};

// Namespace-scope copies of each IID_ member, for code that names an interface ID as IID_ plus the
// interface name.
constexpr IID IID_IKAPIEvent = IKAPIEvent::IID_;
constexpr IID IID_IKAPIEventType = IKAPIEventType::IID_;
constexpr IID IID_IKAPIEventTypes = IKAPIEventTypes::IID_;
constexpr IID IID_IKAPISendableEvent = IKAPISendableEvent::IID_;
