// IUnknown and IDispatch: slots 0-2 reference counting, 3-6 late binding.
#pragma once

#include "kapi/Types.h"
#include "kapi/Variant.h"

// Declared without a body, since it is only named through a pointer.
struct ITypeInfo;  // no automation host on this platform; only named by IDispatch

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  ULONG dwHelpContext = 0;
  void* pvReserved = nullptr;
  void* pfnDeferredFillIn = nullptr;
  HRESULT scode = 0;
};

// The identifier is parsed at compile time by MakeGUID, so a malformed literal fails the build.
struct IUnknown {
  static constexpr IID IID_ = kapi::MakeGUID("00000000-0000-0000-C000-000000000046");
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Being protected, the destructor cannot be called through an interface pointer, so delete on an
  // IUnknown* does not compile. Object's Release deletes through the implementation class instead.
  ~IUnknown() = default;  // objects are freed by Release, never through an interface
};

struct IDispatch : IUnknown {
  static constexpr IID IID_ = kapi::MakeGUID("00020400-0000-0000-C000-000000000046");
  using Base = IUnknown;
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};

// Aliases kept as named constants for code that expects the IID_ names.
constexpr IID IID_IUnknown = IUnknown::IID_;
constexpr IID IID_IDispatch = IDispatch::IID_;
