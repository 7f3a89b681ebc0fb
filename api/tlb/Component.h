// Class factories and components: how objects cross from one deliverable to another.
#pragma once

#include "kapi/Kapi.h"

struct IKAPIServices;

// The program's type library.
constexpr GUID LIBID_Kestrum = kapi::MakeGUID("5586E47F-F14B-4AF5-A7F9-D2B3B81D35D6");

// Lowest API version of the host.
constexpr std::int32_t KAPI_API_VERSION = 109;

struct IKAPIClassFactory : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("6AB8A45F-B1E0-47FF-B773-97932DF9145D");
  using Base = IDispatch;
  static constexpr DISPID DISPID_CreateInstance = 201;

  // Nil with success for an ID this factory does not know.
  virtual HRESULT CreateInstance(BSTR id, IUnknown** result) = 0;

 protected:
  ~IKAPIClassFactory() = default;
};

struct IKAPIComponent : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("EF421284-9EAF-4AFF-9698-A83B37BF366E");
  using Base = IDispatch;
  static constexpr DISPID DISPID_OnLoad = 201;
  static constexpr DISPID DISPID_RequiredAPIVersion = 202;
  static constexpr DISPID DISPID_OnInit = 203;
  static constexpr DISPID DISPID_OnUnload = 204;

  virtual HRESULT OnLoad(IKAPIServices* kapi) = 0;
  virtual HRESULT get_RequiredAPIVersion(std::int32_t* value) = 0;
  virtual HRESULT OnInit() = 0;
  virtual HRESULT OnUnload() = 0;

 protected:
  ~IKAPIComponent() = default;
};

constexpr IID IID_IKAPIClassFactory = IKAPIClassFactory::IID_;
constexpr IID IID_IKAPIComponent = IKAPIComponent::IID_;
