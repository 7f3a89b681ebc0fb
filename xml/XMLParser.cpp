#include "XMLParser.h"

#include <string>
#include <utility>

#include "XML.h"
#include "XMLTokenizer.h"
#include "kapi/FindUnit.h"

namespace kxml {

namespace {

// An element reached through a list: ours is driven through its C++ methods, anyone else's
// through the published interface. An element in a list of ours is borrowed (the list keeps
// it while the parser works on it, and counting references for every step costs more than
// the step); one handed out by anyone else's list is held.
struct ElementRef {
  kapi::ComPtr<IXMLElement> held;
  IXMLElement* ref = nullptr;
  TXMLElement* own = nullptr;
  bool fresh = false;  // ours and created by this parse: its attributes are all ours too

  static ElementRef Borrowed(IXMLElement* element, TXMLElement* own, bool fresh = false) {
    return {nullptr, element, own, fresh};
  }
  static ElementRef Held(kapi::ComPtr<IXMLElement> element) {
    ElementRef e;
    e.held = std::move(element);
    e.ref = e.held.Get();
    e.own = TXMLElement::Native(e.ref);
    return e;
  }

  bool SameAs(const ElementRef& other) const { return ref == other.ref || (own && own == other.own); }

  void SetName(std::u16string_view name) const {
    if (own) return own->SetName(name);
    kapi::BStr value(name);
    kapi::Check(ref->put_Name(value.Get()));
  }

  // Lookups leave empty attributes behind (xmlns on an element found by name, and any attribute
  // asked for that it lacks). Room for two of them means that reading a parsed stanza does not
  // move its attribute lists: the blocks they leave would be taken by longer-lived ones (the
  // items made from a large roster), and the pages of the whole element tree stay in use after
  // it is gone.
  static constexpr std::size_t kLookupRoom = 2;
  void ReserveAttributes(std::size_t count) const {
    if (own && fresh && count > 0) own->Attributes().Reserve(count + kLookupRoom);
  }

  void SetAttribute(std::u16string_view name, std::u16string_view value) const {
    if (own && fresh) return own->Attributes().SetValueInNameOrder(name, value);
    if (own) return own->Attributes().SetValue(name, value);
    kapi::ComPtr<IXMLAttributeList> attributes;
    kapi::Check(ref->get_Attributes(attributes.Out()));
    if (!attributes) throw kapi::Error("An XML element has no attribute list");
    kapi::BStr n(name), v(value);
    kapi::Check(attributes->put_ValuesByName(n.Get(), v.Get()));
  }

  void AppendInnerXML(std::u16string_view markup) const {
    if (own) return own->AppendInnerXML(markup);
    kapi::BStr old;
    kapi::Check(ref->get_InnerXML(old.Out()));
    kapi::BStr joined(std::u16string(old.View()).append(markup));
    kapi::Check(ref->put_InnerXML(joined.Get()));
  }

  void AppendText(std::u16string_view text) const {
    if (own) return own->AppendText(text);
    kapi::BStr old;
    kapi::Check(ref->get_Text(old.Out()));
    kapi::BStr joined(std::u16string(old.View()).append(text));
    kapi::Check(ref->put_Text(joined.Get()));
  }

  ElementRef AddChild() const {
    if (own) {
      TXMLElement* child = own->Children().AddNew();
      return Borrowed(child, child, true);
    }
    kapi::ComPtr<IXMLElementList> children;
    kapi::Check(ref->get_Children(children.Out()));
    if (!children) throw kapi::Error("An XML element has no child list");
    kapi::ComPtr<IXMLElement> child;
    kapi::Check(children->Add(child.Out()));
    return Held(std::move(child));
  }
};

// One of the caller's two lists, with the few operations the parser uses.
class ListRef {
 public:
  explicit ListRef(IXMLElementList* list) : list_(list), own_(TXMLElementList::Native(list)) {}

  std::int64_t Count() const {
    if (own_) return static_cast<std::int64_t>(own_->Count());
    std::int32_t count = 0;
    kapi::Check(list_->get_Count(&count));
    return count;
  }

  // The last member; a list-index error when the list is empty.
  ElementRef Last() const {
    if (own_) {
      const TXMLElementList::Entry& e = own_->At(static_cast<std::int64_t>(own_->Count()) - 1);
      return ElementRef::Borrowed(e.ref.Get(), e.own);
    }
    kapi::ComPtr<IXMLElement> last;
    kapi::Check(list_->get_Items(static_cast<std::int32_t>(Count() - 1), last.Out()));
    if (!last) throw kapi::Error("An XML element list holds a nil element");
    return ElementRef::Held(std::move(last));
  }

  ElementRef AddNew() const {
    if (own_) {
      TXMLElement* e = own_->AddNew();
      return ElementRef::Borrowed(e, e, true);
    }
    kapi::ComPtr<IXMLElement> added;
    kapi::Check(list_->Add(added.Out()));
    if (!added) throw kapi::Error("An XML element list added a nil element");
    return ElementRef::Held(std::move(added));
  }

  void Push(const ElementRef& e) const {
    if (own_) return own_->Append(TXMLElementList::Entry{e.ref, e.own});
    kapi::Check(list_->AddElement(e.ref));
  }

  void PopLast() const {
    if (own_) return own_->DeleteAt(static_cast<std::int64_t>(own_->Count()) - 1);
    kapi::Check(list_->Delete(static_cast<std::int32_t>(Count() - 1)));
  }

 private:
  IXMLElementList* list_;
  TXMLElementList* own_;
};

// Texts up to this long gather their markup in a buffer kept on the thread between calls: a
// fresh buffer for each received piece was the one large allocation of the call, and made the
// allocator sort through the blocks freed since the last one (the previous stanzas' trees).
constexpr std::size_t kKeptMarkupBuffer = std::size_t{32} * 1024;

// Initial-exec like the library's other thread-locals (see XML.cpp).
[[gnu::tls_model("initial-exec")]] thread_local std::u16string t_markupBuffer;

// The markup of the top-level element being built is gathered here and handed to the element
// in one piece when another top-level element starts or the text ends: growing the element's
// own string a tag at a time reallocated and copied it at every doubling, which cost more than
// the rest of the parse. Elements that are not ours are given each piece at once, as before.
class TopLevelMarkup {
 public:
  // A top-level element's markup is about as long as its text, so room for the whole text
  // is made once instead of growing the buffer a doubling at a time.
  explicit TopLevelMarkup(std::size_t textLength) {
    // Taken, not borrowed: a foreign list could call back into the parser on this thread.
    if (textLength <= kKeptMarkupBuffer) buffer_ = std::move(t_markupBuffer);
    buffer_.clear();
    buffer_.reserve(textLength + 16);
  }
  ~TopLevelMarkup() {
    if (buffer_.capacity() > kKeptMarkupBuffer + 16 || t_markupBuffer.capacity() >= buffer_.capacity()) return;
    buffer_.clear();
    t_markupBuffer = std::move(buffer_);
  }
  TopLevelMarkup(const TopLevelMarkup&) = delete;
  TopLevelMarkup& operator=(const TopLevelMarkup&) = delete;

  // Where the markup of top (the result list's last member) goes; Commit hands it over.
  std::u16string& BufferFor(const ElementRef& top) {
    if (top.own && top.own == pending_.Get()) return buffer_;
    Flush();
    if (top.own) pending_ = kapi::ComPtr<TXMLElement>(top.own);
    return buffer_;
  }

  // Called after the piece for top has been added to the buffer.
  void Commit(const ElementRef& top) {
    if (top.own) return;  // kept until the element changes or the text ends
    top.AppendInnerXML(buffer_);
    buffer_.clear();
  }

  void Flush() {
    if (!pending_) return;
    const kapi::ComPtr<TXMLElement> element = std::move(pending_);
    // An element that fills most of the buffer (a single large stanza) takes it over: a copy
    // would be alive beside it, as large as the whole text. A kept buffer is larger than a
    // small text needs and is not handed to a small element.
    if (buffer_.size() >= buffer_.capacity() / 4 * 3) {
      element->AppendInnerXML(std::move(buffer_));
      buffer_ = std::u16string();
    } else {
      element->AppendInnerXML(std::u16string_view(buffer_));
      buffer_.clear();
    }
  }

 private:
  kapi::ComPtr<TXMLElement> pending_;  // held: a foreign element's call could change the list
  std::u16string buffer_;
};

// The top-level markup is read back as markup (a message's formatted part), so decoded text
// and attribute values are escaped again: a "&lt;" that came as text must not become a tag.
// Every ampersand is escaped, also one that looks like a reference, since the text is decoded.
template <char16_t... Special>
void AppendMarkupEscapedAt(std::u16string& out, std::u16string_view text) {
  // Runs without a character to escape are found a stretch at a time and copied whole.
  std::size_t run = 0;
  for (std::size_t i = kapi::FindAnyOf<Special...>(text, 0); i != std::u16string_view::npos;
       i = kapi::FindAnyOf<Special...>(text, i + 1)) {
    out.append(text.data() + run, i - run);
    switch (text[i]) {
      case u'&':
        out.append(u"&amp;");
        break;
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      default:
        out.append(u"&quot;");
        break;
    }
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

void AppendMarkupEscaped(std::u16string& out, std::u16string_view text, bool attributeValue) {
  if (attributeValue)
    AppendMarkupEscapedAt<u'&', u'<', u'>', u'"'>(out, text);
  else
    AppendMarkupEscapedAt<u'&', u'<', u'>'>(out, text);
}

void AppendQuoted(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  out += u' ';
  out += name;
  out += u"=\"";
  AppendMarkupEscaped(out, value, true);
  out += u'"';
}

}  // namespace

void TXMLParser2::ParseInto(std::u16string_view data, IXMLElementList* elementStack, IXMLElementList* resultList) {
  if (!elementStack || !resultList)
    throw kapi::Error("ParseFragment needs an element stack and a result list", E_POINTER);
  const ListRef stack(elementStack);
  const ListRef results(resultList);
  XMLTokenizer tokenizer(data);
  TopLevelMarkup topMarkup(data.size());
  try {
    while (tokenizer.Next()) {
      switch (tokenizer.Kind()) {
        case XMLPartKind::StartTag:
        case XMLPartKind::EmptyElementTag: {
          const bool empty = tokenizer.Kind() == XMLPartKind::EmptyElementTag;
          const ElementRef element = stack.Count() > 0 ? stack.Last().AddChild() : results.AddNew();
          element.SetName(tokenizer.Name());
          if (!empty) stack.Push(element);
          // Taken before any attribute is set: with no result element the tag fails here.
          const ElementRef top = results.Last();
          std::u16string& markup = topMarkup.BufferFor(top);
          markup.append(u"<").append(tokenizer.Name());
          element.ReserveAttributes(tokenizer.Attributes().size());
          for (const XMLTokenAttribute& a : tokenizer.Attributes()) {
            element.SetAttribute(a.name, a.value);  // an empty value leaves no attribute
            AppendQuoted(markup, a.name, a.value);
          }
          markup.append(empty ? u"/>" : u">");
          topMarkup.Commit(top);
          break;
        }
        case XMLPartKind::EndTag: {
          const ElementRef top = results.Last();
          topMarkup.BufferFor(top).append(u"</").append(tokenizer.Name()).append(u">");
          topMarkup.Commit(top);
          stack.PopLast();  // the name is not checked against the element closed
          break;
        }
        case XMLPartKind::Content: {
          if (stack.Count() == 0) break;  // text between top-level elements
          const ElementRef current = stack.Last();
          const bool hasTop = results.Count() > 0;
          // The top-level element's content is replaced by its InnerXML right after, so its
          // text need not be built.
          if (!hasTop || !current.SameAs(results.Last())) current.AppendText(tokenizer.Content());
          const ElementRef top = results.Last();
          AppendMarkupEscaped(topMarkup.BufferFor(top), tokenizer.Content(), false);
          topMarkup.Commit(top);
          break;
        }
        case XMLPartKind::CData: {
          // Text like any other, taken as written; the markup keeps the section as it came, so
          // that its characters stay text there too.
          if (stack.Count() == 0) break;
          const ElementRef current = stack.Last();
          if (results.Count() == 0 || !current.SameAs(results.Last())) current.AppendText(tokenizer.Content());
          const ElementRef top = results.Last();
          topMarkup.BufferFor(top).append(u"<![CDATA[").append(tokenizer.Content()).append(u"]]>");
          topMarkup.Commit(top);
          break;
        }
        default:
          break;  // declarations, comments, instructions and doctype leave nothing
      }
    }
  } catch (...) {
    topMarkup.Flush();  // what was done before the failure stays done
    throw;
  }
  topMarkup.Flush();
}

HRESULT TXMLParser2::ParseFragment(BSTR data, IXMLElementList* elementStack, IXMLElementList* resultList) {
  return kapi::Guard([&] { ParseInto(kapi::View(data), elementStack, resultList); });
}

HRESULT TXMLParser2::Parse(BSTR data, IXMLElement** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return kapi::Guard([&] {
    auto stack = kapi::Make<TXMLElementList>();
    auto results = kapi::Make<TXMLElementList>();
    ParseInto(kapi::View(data), stack.Get(), results.Get());
    if (results->Count() > 0) kapi::Return(results->At(0).ref, result);
  });
}

}  // namespace kxml
