// The icon-set manager as plugins see it.
#pragma once

#include "kapi/Kapi.h"

struct IKAPIImageManager : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("B4C8E6A1-3D2F-4E5A-9B71-C0D2E3F4A5B6");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Icon = 201;
  static constexpr DISPID DISPID_Bitmap = 202;
  static constexpr DISPID DISPID_Count = 203;
  static constexpr DISPID DISPID_ImageIndex = 204;

  // An integer index selects from the image list; a text is an icon ID. The result is a
  // handle the image manager hands out.
  virtual HRESULT get_Icon(VARIANT index, std::uint32_t* value) = 0;
  virtual HRESULT get_Bitmap(VARIANT index, std::uint32_t* value) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  virtual HRESULT ImageIndex(BSTR id, std::int32_t* result) = 0;  // -1 when missing

 protected:
  ~IKAPIImageManager() = default;
};

constexpr IID IID_IKAPIImageManager = IKAPIImageManager::IID_;
