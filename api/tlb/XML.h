// XML element model and parser interfaces.
#pragma once

#include "kapi/Kapi.h"

// Forward declarations let the interfaces point at one another before their definitions:
// IXMLElement returns IXMLAttributeList and IXMLElementList, and IXMLTagList, defined before
// IXMLTag, hands out IXMLTag pointers.
struct IXMLAttribute;
struct IXMLAttributeList;
struct IXMLElement;
struct IXMLElementList;
struct IXMLTag;
struct IXMLTagList;

// Root of the attribute, element and tag interfaces: each of them inherits Name from here, so its
// Name slots come right after IDispatch's in every derived vtable.
struct IXMLNode : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("990120AA-AB54-4E36-A415-110256023944");
  using Base = IDispatch;
  // Late-bound callers reach Name through this number; the interfaces derived from this one number
  // their own members from 201 up, so none of them collides with 101.
  static constexpr DISPID DISPID_Name = 101;

  // The get_ and put_ of one property share its DISPID: the reader fills the BSTR out-parameter,
  // the writer takes a BSTR in, and each reports through its HRESULT.
  virtual HRESULT get_Name(BSTR* value) = 0;
  virtual HRESULT put_Name(BSTR value) = 0;

 protected:
  // Protected and non-virtual, so no caller can delete an object through this interface; lifetime
  // goes through the reference counting IDispatch inherits from IUnknown.
  ~IXMLNode() = default;
};

struct IXMLAttribute : IXMLNode {
  static constexpr IID IID_ = kapi::MakeGUID("C00F181F-9935-4A96-BE50-95E5A20F3CA9");
  using Base = IXMLNode;
  // Value is the only member IXMLAttribute adds, so an attribute is a name/value pair whose name
  // comes from IXMLNode.
  static constexpr DISPID DISPID_Value = 201;

  virtual HRESULT get_Value(BSTR* value) = 0;
  virtual HRESULT put_Value(BSTR value) = 0;

 protected:
  ~IXMLAttribute() = default;
};

struct IXMLElement : IXMLNode {
  static constexpr IID IID_ = kapi::MakeGUID("82556692-80D7-478F-83E2-73103933AADF");
  using Base = IXMLNode;
  // These numbers do not follow declaration order (FormattedXML is 301, Attributes 303), so a
  // dispatch client must use the constants, while an early-bound client depends on the order of
  // the virtual functions below.
  static constexpr DISPID DISPID_Text = 202;
  static constexpr DISPID DISPID_InnerXML = 203;
  static constexpr DISPID DISPID_Attributes = 303;
  static constexpr DISPID DISPID_Children = 304;
  static constexpr DISPID DISPID_IsEmpty = 302;
  static constexpr DISPID DISPID_XML = 305;
  static constexpr DISPID DISPID_FormattedXML = 301;
  static constexpr DISPID DISPID_GetChildText = 306;

  virtual HRESULT get_Text(BSTR* value) = 0;
  virtual HRESULT put_Text(BSTR value) = 0;
  virtual HRESULT get_InnerXML(BSTR* value) = 0;
  virtual HRESULT put_InnerXML(BSTR value) = 0;
  virtual HRESULT get_Attributes(IXMLAttributeList** value) = 0;
  virtual HRESULT get_Children(IXMLElementList** value) = 0;
  // VARIANT_BOOL carries true as VARIANT_TRUE, which is -1, not 1, so callers test against
  // VARIANT_FALSE rather than comparing with 1.
  virtual HRESULT IsEmpty(VARIANT_BOOL* result) = 0;
  virtual HRESULT get_XML(BSTR* value) = 0;
  virtual HRESULT get_FormattedXML(BSTR* value) = 0;
  virtual HRESULT GetChildText(BSTR childName, BSTR* result) = 0;

 protected:
  ~IXMLElement() = default;
};

struct IXMLElementList : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("EA104B60-34A8-4821-94A7-B90C8C1B2034");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Add = 201;
  static constexpr DISPID DISPID_AddElement = 202;
  static constexpr DISPID DISPID_Delete = 203;
  static constexpr DISPID DISPID_GetElementsByName = 204;
  static constexpr DISPID DISPID_ItemsByName = 205;
  static constexpr DISPID DISPID_HasElement = 206;
  static constexpr DISPID DISPID_Find = 207;
  static constexpr DISPID DISPID_Items = 209;
  static constexpr DISPID DISPID_InitFind = 210;
  static constexpr DISPID DISPID_Clear = 211;
  static constexpr DISPID DISPID_Remove = 212;
  static constexpr DISPID DISPID_Count = 208;
  static constexpr DISPID DISPID_AddEx = 213;

  virtual HRESULT Add(IXMLElement** result) = 0;
  virtual HRESULT AddElement(IXMLElement* element) = 0;
  virtual HRESULT Delete(std::int32_t index) = 0;
  // Find and GetElementsByName both take a name and a namespace; the first returns one element,
  // the second a further IXMLElementList holding the matches.
  virtual HRESULT GetElementsByName(BSTR name, BSTR ns, IXMLElementList** result) = 0;
  virtual HRESULT get_ItemsByName(BSTR name, IXMLElement** value) = 0;
  virtual HRESULT HasElement(BSTR name, VARIANT_BOOL* result) = 0;
  virtual HRESULT Find(BSTR name, BSTR ns, IXMLElement** result) = 0;
  // An indexed property: get_Items and put_Items share DISPID_Items and take the index as an extra
  // leading argument, as get_ItemsByName does with its name.
  virtual HRESULT get_Items(std::int32_t index, IXMLElement** value) = 0;
  virtual HRESULT put_Items(std::int32_t index, IXMLElement* value) = 0;
  virtual HRESULT InitFind() = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT Remove(IXMLElement* element) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  virtual HRESULT AddEx(BSTR name, BSTR text, IXMLElement** result) = 0;

 protected:
  ~IXMLElementList() = default;
};

// Attributes are reached by index, by name as objects (ItemsByName) or by name as bare strings
// (ValuesByName); unlike IXMLElementList there is no add or delete, so put_Items and
// put_ValuesByName are this interface's only writers.
struct IXMLAttributeList : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("54DD0F93-990E-4251-B5D2-9B355A573707");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ItemsByName = 201;
  static constexpr DISPID DISPID_Items = 203;
  static constexpr DISPID DISPID_Count = 202;
  static constexpr DISPID DISPID_ValuesByName = 204;

  virtual HRESULT get_ItemsByName(BSTR name, IXMLAttribute** value) = 0;
  virtual HRESULT get_Items(std::int32_t index, IXMLAttribute** value) = 0;
  virtual HRESULT put_Items(std::int32_t index, IXMLAttribute* value) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  virtual HRESULT get_ValuesByName(BSTR name, BSTR* value) = 0;
  virtual HRESULT put_ValuesByName(BSTR name, BSTR value) = 0;

 protected:
  ~IXMLAttributeList() = default;
};

// Declared for plugins built against them; nothing implements or hands them out.
struct IXMLTagList : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("7E1D8CEB-28E8-4AE2-9AEA-FB5013FE9E75");
  using Base = IDispatch;
  static constexpr DISPID DISPID_Delete = 201;
  static constexpr DISPID DISPID_Clear = 202;
  static constexpr DISPID DISPID_InitFind = 203;
  static constexpr DISPID DISPID_GetTagList = 204;
  static constexpr DISPID DISPID_Find = 205;
  static constexpr DISPID DISPID_Count = 206;
  static constexpr DISPID DISPID_Items = 207;
  static constexpr DISPID DISPID_Add = 208;
  static constexpr DISPID DISPID_AddTag = 209;
  static constexpr DISPID DISPID_Remove = 210;

  virtual HRESULT Delete(std::int32_t index) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT InitFind() = 0;
  virtual HRESULT GetTagList(BSTR name, IXMLTagList** result) = 0;
  virtual HRESULT Find(BSTR name, IXMLTag** result) = 0;
  virtual HRESULT get_Count(std::int32_t* value) = 0;
  virtual HRESULT get_Items(std::int32_t index, IXMLTag** value) = 0;
  virtual HRESULT Add(IXMLTag** result) = 0;
  virtual HRESULT AddTag(IXMLTag* tag) = 0;
  virtual HRESULT Remove(IXMLTag* tag) = 0;

 protected:
  ~IXMLTagList() = default;
};

// A node model beside IXMLElement: children come as an IXMLTagList, and strings enter a tag
// through Parse, AddRawData, put_Data and put_RawXML.
struct IXMLTag : IXMLNode {
  static constexpr IID IID_ = kapi::MakeGUID("05A40DD9-65C8-4E9B-9C65-F73B8BC631B3");
  using Base = IXMLNode;
  // Unlike IXMLElement, the tag numbers its own members 201 to 215 in declaration order.
  static constexpr DISPID DISPID_Children = 201;
  static constexpr DISPID DISPID_Clear = 202;
  static constexpr DISPID DISPID_AddTag = 203;
  static constexpr DISPID DISPID_AddTagEx = 204;
  static constexpr DISPID DISPID_AddRawData = 205;
  static constexpr DISPID DISPID_GetValue = 206;
  static constexpr DISPID DISPID_HasTag = 207;
  static constexpr DISPID DISPID_SetAttrib = 208;
  static constexpr DISPID DISPID_GetAttrib = 209;
  static constexpr DISPID DISPID_Parse = 210;
  static constexpr DISPID DISPID_IsEmpty = 211;
  static constexpr DISPID DISPID_Data = 212;
  static constexpr DISPID DISPID_FormattedXML = 213;
  static constexpr DISPID DISPID_XML = 214;
  static constexpr DISPID DISPID_RawXML = 215;

  virtual HRESULT get_Children(IXMLTagList** value) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT AddTag(BSTR name, IXMLTag** result) = 0;
  virtual HRESULT AddTagEx(BSTR name, BSTR data, IXMLTag** result) = 0;
  virtual HRESULT AddRawData(BSTR data) = 0;
  virtual HRESULT GetValue(BSTR name, BSTR* result) = 0;
  virtual HRESULT HasTag(BSTR name, VARIANT_BOOL* result) = 0;
  virtual HRESULT SetAttrib(BSTR name, BSTR value) = 0;
  virtual HRESULT GetAttrib(BSTR name, BSTR* result) = 0;
  virtual HRESULT Parse(BSTR data) = 0;
  virtual HRESULT IsEmpty(VARIANT_BOOL* result) = 0;
  virtual HRESULT get_Data(BSTR* value) = 0;
  virtual HRESULT put_Data(BSTR value) = 0;
  virtual HRESULT get_FormattedXML(BSTR* value) = 0;
  virtual HRESULT get_XML(BSTR* value) = 0;
  virtual HRESULT get_RawXML(BSTR* value) = 0;
  virtual HRESULT put_RawXML(BSTR value) = 0;

 protected:
  ~IXMLTag() = default;
};

// Parse hands back one element through its out-pointer, while ParseFragment writes into two lists
// the caller passes in.
struct IXMLParser : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("404630DD-4741-48BD-81B5-AECD98BAD190");
  using Base = IDispatch;
  static constexpr DISPID DISPID_ParseFragment = 201;
  static constexpr DISPID DISPID_Parse = 202;

  // Both lists come in as plain pointers, not out-pointers, so the caller creates and keeps them
  // and whatever the call yields can only land in those objects.
  virtual HRESULT ParseFragment(BSTR data, IXMLElementList* elementStack, IXMLElementList* resultList) = 0;
  virtual HRESULT Parse(BSTR data, IXMLElement** result) = 0;

 protected:
  ~IXMLParser() = default;
};

// Free-standing copies of each interface's IID_, so code can use the IID_IXMLNode form; every one
// equals the static member it names.
constexpr IID IID_IXMLNode = IXMLNode::IID_;
constexpr IID IID_IXMLAttribute = IXMLAttribute::IID_;
constexpr IID IID_IXMLElement = IXMLElement::IID_;
constexpr IID IID_IXMLElementList = IXMLElementList::IID_;
constexpr IID IID_IXMLAttributeList = IXMLAttributeList::IID_;
constexpr IID IID_IXMLTag = IXMLTag::IID_;
constexpr IID IID_IXMLTagList = IXMLTagList::IID_;
constexpr IID IID_IXMLParser = IXMLParser::IID_;

// The XML library's component.
constexpr GUID LIBID_KestrumXML = kapi::MakeGUID("2BF9B447-582E-45F5-82B0-8DB5CA21541A");
// The LIBID above names the type library, this CLSID the creatable component class behind it.
constexpr CLSID CLSID_KestrumXML_KAPIComponent = kapi::MakeGUID("517A38D1-787A-4F6A-973F-9B3B2CE73DEF");
