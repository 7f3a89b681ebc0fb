// The element model: elements with a name, attributes, child elements, one block of escaped
// content and one block of raw inner markup; lists of elements and of attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kapi/Kapi.h"
#include "tlb/XML.h"

namespace kxml {

class TXMLElement;
class TXMLAttribute;
class TXMLElementList;
class TXMLAttributeList;

// Private identities: our own objects answer these with the implementation object itself,
// which lets the library call plain C++ methods on them instead of the published interface.
inline constexpr IID IID_TXMLElement = kapi::MakeGUID("6E0C93B2-1D4F-4B8A-9C51-7A2E44D0B1E1");
inline constexpr IID IID_TXMLAttribute = kapi::MakeGUID("6E0C93B2-1D4F-4B8A-9C51-7A2E44D0B1E2");
inline constexpr IID IID_TXMLElementList = kapi::MakeGUID("6E0C93B2-1D4F-4B8A-9C51-7A2E44D0B1E3");
inline constexpr IID IID_TXMLAttributeList = kapi::MakeGUID("6E0C93B2-1D4F-4B8A-9C51-7A2E44D0B1E4");

// Our implementation object behind an interface pointer, or null for anyone else's.
template <class Impl, class I>
Impl* NativeOf(I* object, const IID& iid) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &found)) || !found) return nullptr;
  Impl* impl = static_cast<Impl*>(found);
  impl->Release();  // the caller's reference keeps it alive
  return impl;
}

template <class I>
class TXMLNode : public kapi::Object<I> {
 public:
  HRESULT get_Name(BSTR* value) override;
  HRESULT put_Name(BSTR value) override;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string_view name) { name_.assign(name); }

 protected:
  std::u16string name_;
};

class TXMLAttribute final : public TXMLNode<IXMLAttribute> {
 public:
  static TXMLAttribute* Native(IXMLAttribute* a) { return NativeOf<TXMLAttribute>(a, IID_TXMLAttribute); }

  HRESULT get_Value(BSTR* value) override;
  HRESULT put_Value(BSTR value) override;

  const std::u16string& Value() const { return value_; }
  void SetValue(std::u16string_view value) { value_.assign(value); }

 protected:
  void* QueryExtraInterface(REFIID iid) override { return iid == IID_TXMLAttribute ? this : nullptr; }

 private:
  std::u16string value_;
};

// The name and value of an attribute, kept together: in place when they fit, as those of most
// attributes do, else in one block. Two strings would each need a block beyond seven characters.
class TXMLAttributeText {
 public:
  TXMLAttributeText() = default;
  TXMLAttributeText(std::u16string_view name, std::u16string_view value);
  TXMLAttributeText(TXMLAttributeText&& other) noexcept { TakeFrom(other); }
  TXMLAttributeText& operator=(TXMLAttributeText&& other) noexcept {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  ~TXMLAttributeText() { Free(); }

  std::u16string_view Name() const { return {Units(), nameLength_}; }
  std::u16string_view Value() const { return {Units() + nameLength_, valueLength_}; }

 private:
  static constexpr std::size_t kInPlace = 28;

  bool InPlace() const { return std::size_t{nameLength_} + valueLength_ <= kInPlace; }
  const char16_t* Units() const { return InPlace() ? inPlace_ : heap_; }
  void Free() {
    if (!InPlace()) delete[] heap_;
  }
  void TakeFrom(TXMLAttributeText& other);

  union {
    char16_t inPlace_[kInPlace];
    char16_t* heap_;
  };
  std::uint32_t nameLength_ = 0;
  std::uint32_t valueLength_ = 0;
};

class TXMLAttributeList final : public kapi::Object<IXMLAttributeList> {
 public:
  // An attribute is kept as its name and value until an interface asks for it; only then is
  // an object made to stand for it, and the entry refers to that object from then on. Parsed
  // stanzas have many attributes that nobody ever asks for as objects.
  struct Entry {
    TXMLAttributeText text;  // while ref is null
    kapi::ComPtr<IXMLAttribute> ref;
    TXMLAttribute* own = nullptr;  // set when ref is one of ours
  };

  static TXMLAttributeList* Native(IXMLAttributeList* l) {
    return NativeOf<TXMLAttributeList>(l, IID_TXMLAttributeList);
  }

  HRESULT get_ItemsByName(BSTR name, IXMLAttribute** value) override;
  HRESULT get_Items(std::int32_t index, IXMLAttribute** value) override;
  HRESULT put_Items(std::int32_t index, IXMLAttribute* value) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT get_ValuesByName(BSTR name, BSTR* value) override;
  HRESULT put_ValuesByName(BSTR name, BSTR value) override;

  std::size_t Count() const { return entries_.size(); }
  const Entry& At(std::int64_t index) const;
  // Position of the last attribute with this name, appended with an empty value when there
  // is none.
  std::size_t GetOrCreate(std::u16string_view name);
  std::u16string ValueOf(std::u16string_view name);
  // A non-empty value is stored; an empty one removes the attribute.
  void SetValue(std::u16string_view name, std::u16string_view value);
  // SetValue for attributes that arrive in name order on an element being built: an earlier
  // attribute with the same name can then only be the last one, so no scan is needed (a
  // scan would make a tag with many attributes cost quadratic time).
  void SetValueInNameOrder(std::u16string_view name, std::u16string_view value);
  // Room for this many more attributes, so that a tag's attributes are stored in one go.
  void Reserve(std::size_t more) { entries_.reserve(entries_.size() + more); }

  static std::u16string NameOf(const Entry& e);
  static std::u16string ValueOf(const Entry& e);

 protected:
  void* QueryExtraInterface(REFIID iid) override { return iid == IID_TXMLAttributeList ? this : nullptr; }

 private:
  static bool NameIs(const Entry& e, std::u16string_view name);
  static void Assign(Entry& e, std::u16string_view value);
  // The object standing for the attribute at index, made on first use.
  IXMLAttribute* ObjectAt(std::size_t index);

  std::vector<Entry> entries_;
};

class TXMLElementList final : public kapi::Object<IXMLElementList> {
 public:
  struct Entry {
    kapi::ComPtr<IXMLElement> ref;
    TXMLElement* own = nullptr;  // set when ref is one of ours
  };

  static TXMLElementList* Native(IXMLElementList* l) { return NativeOf<TXMLElementList>(l, IID_TXMLElementList); }

  HRESULT Add(IXMLElement** result) override;
  HRESULT AddElement(IXMLElement* element) override;
  HRESULT Delete(std::int32_t index) override;
  HRESULT GetElementsByName(BSTR name, BSTR ns, IXMLElementList** result) override;
  HRESULT get_ItemsByName(BSTR name, IXMLElement** value) override;
  HRESULT HasElement(BSTR name, VARIANT_BOOL* result) override;
  HRESULT Find(BSTR name, BSTR ns, IXMLElement** result) override;
  HRESULT get_Items(std::int32_t index, IXMLElement** value) override;
  HRESULT put_Items(std::int32_t index, IXMLElement* value) override;
  HRESULT InitFind() override;
  HRESULT Clear() override;
  HRESULT Remove(IXMLElement* element) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT AddEx(BSTR name, BSTR text, IXMLElement** result) override;

  std::size_t Count() const { return entries_.size(); }
  const Entry& At(std::int64_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) ThrowIndexError(index);
    return entries_[static_cast<std::size_t>(index)];
  }
  // Creates an empty element at the end.
  TXMLElement* AddNew();
  void Append(IXMLElement* element);
  void Append(const Entry& entry) { entries_.push_back(entry); }
  void Append(Entry&& entry) { entries_.push_back(std::move(entry)); }
  void DeleteAt(std::int64_t index);
  // Continues from the find cursor; null when no further member matches.
  const Entry* FindNext(std::u16string_view name, std::u16string_view ns);
  void ResetFind() { cursor_ = 0; }

 protected:
  void* QueryExtraInterface(REFIID iid) override { return iid == IID_TXMLElementList ? this : nullptr; }

 private:
  [[noreturn]] static void ThrowIndexError(std::int64_t index);

  std::vector<Entry> entries_;
  std::size_t cursor_ = 0;
};

class TXMLElement final : public TXMLNode<IXMLElement> {
 public:
  TXMLElement() = default;
  ~TXMLElement() override;

  static TXMLElement* Native(IXMLElement* e) { return NativeOf<TXMLElement>(e, IID_TXMLElement); }

  HRESULT get_Text(BSTR* value) override;
  HRESULT put_Text(BSTR value) override;
  HRESULT get_InnerXML(BSTR* value) override;
  HRESULT put_InnerXML(BSTR value) override;
  HRESULT get_Attributes(IXMLAttributeList** value) override;
  HRESULT get_Children(IXMLElementList** value) override;
  HRESULT IsEmpty(VARIANT_BOOL* result) override;
  HRESULT get_XML(BSTR* value) override;
  HRESULT get_FormattedXML(BSTR* value) override;
  HRESULT GetChildText(BSTR childName, BSTR* result) override;

  const std::u16string& Content() const { return contentIsInnerXML_ ? InnerXML() : content_; }
  const std::u16string& InnerXML() const { return rare_ ? rare_->innerXML : NoText(); }
  std::u16string Text() const;
  void SetText(std::u16string_view text);
  void SetInnerXML(std::u16string_view markup);
  // InnerXML put of old + markup, in amortised constant time per character.
  void AppendInnerXML(std::u16string_view markup);
  // The same, taking over markup's memory when there is no earlier markup to add to.
  void AppendInnerXML(std::u16string&& markup);
  // Adds text to the element's text: the content becomes the escaped form of all text added,
  // however it was divided, in time proportional to the added text.
  void AppendText(std::u16string_view text);
  TXMLElementList& Children();
  TXMLAttributeList& Attributes();
  bool HasChildren() const { return children_ && children_->Count() > 0; }
  bool IsEmptyElement() const { return Content().empty() && !HasChildren(); }
  std::u16string XML(bool formatted);

 protected:
  void* QueryExtraInterface(REFIID iid) override { return iid == IID_TXMLElement ? this : nullptr; }

 private:
  friend class TXMLWriter;

  // What few elements need: markup (a top-level element's, or one put), and the end of
  // text added in pieces that may still start a reference. Kept apart, so that the many
  // elements of a large tree (a whole roster) are smaller.
  struct Rare {
    std::u16string innerXML;
    // Text accumulation: while valid, content_ is the escaped form of the text added so far,
    // except that an ampersand at its very end still awaiting the characters that decide
    // whether it starts a predefined reference was written as "&amp;" at pendingAmpersand.
    std::u16string pendingRef;  // the undecided tail of the added text, starting with '&'
    std::size_t pendingAmpersand = 0;
  };
  static const std::u16string& NoText();
  Rare& MakeRare();
  bool HasPendingRef() const { return rare_ && !rare_->pendingRef.empty(); }
  void ForgetPendingRef() {
    if (rare_) rare_->pendingRef.clear();
  }
  void SetContent(std::u16string content);

  std::u16string content_;
  std::unique_ptr<Rare> rare_;                  // made on first use
  bool contentIsInnerXML_ = false;              // content equals InnerXML since its last put
  bool textValid_ = true;                       // see Rare
  bool onSerialisationPath_ = false;            // stops an element that contains itself
  kapi::ComPtr<TXMLElementList> children_;      // created on first use
  kapi::ComPtr<TXMLAttributeList> attributes_;  // created on first use
};

}  // namespace kxml
