/*
 * Implements XML elements, element lists and attribute lists, along with their serialisation. An
 * element keeps its content either as escaped text or as inner XML, and creates its attribute and
 * child lists only when first asked for them. List entries hold either one of this library's own
 * objects, reached directly through `own`, or a foreign interface pointer, reached through
 * interface calls. TXMLWriter serialises a tree without recursion and marks the elements on its
 * current path so that cycles are caught. It shares its state through a thread-local, so a foreign
 * child that calls back into one of these elements continues the same output. Attributes stay as
 * compact text until someone asks for an object.
 */
#include "XML.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "kapi/XmlEscape.h"

namespace kxml {

namespace {

// Native entries read the name directly. Foreign entries need an interface call and a BSTR copy,
// and a failure goes through kapi::Check.
std::u16string NameOfElement(const TXMLElementList::Entry& e) {
  if (e.own) return e.own->Name();
  kapi::BStr name;
  kapi::Check(e.ref->get_Name(name.Out()));
  return name.Str();
}

// Querying for IUnknown gives the single pointer that COM guarantees for each object, so two
// different interfaces of the same object compare equal.
IUnknown* IdentityOf(IUnknown* object) {
  // The caller holds a reference; only the pointer value is compared.
  kapi::ComPtr<IUnknown> identity = kapi::QueryAs<IUnknown>(object);
  return identity.Get();
}

// Destroying a deep tree would otherwise recurse once per level. The outermost element being
// destroyed on this thread releases the child lists of the inner ones in a loop instead.
// The library is loaded with dlopen, so its thread-locals would otherwise live in dynamic TLS,
// allocated per thread on first use. Initial-exec puts them in the spare static TLS the loader
// keeps for such libraries: no allocation, no __tls_get_addr on each use, and no dynamic TLS
// block for clang 14's leak checker to misread (it can take one for an old glibc layout, read a
// bogus range from it and crash in its tracer).
class ListsToRelease;
[[gnu::tls_model("initial-exec")]] thread_local ListsToRelease* t_listsToRelease = nullptr;

// The child lists waiting to be released, last in first out. A stanza's tree leaves a few, which
// fit in place; a vector would be allocated and grown for each tree destroyed.
class ListsToRelease {
 public:
  bool Empty() const { return inPlace_ == 0 && more_.empty(); }
  // A list goes in place only while the vector is empty. Once lists have spilled over, newer ones
  // land in the vector, and Pop drains that first, which keeps the order last in, first out.
  // Example: after 17 pushes, the 17th is in more_ and is popped before the 16th.
  void Push(kapi::ComPtr<TXMLElementList>&& list) {
    if (inPlace_ < kInPlace && more_.empty())
      first_[inPlace_++] = std::move(list);
    else
      more_.push_back(std::move(list));
  }
  kapi::ComPtr<TXMLElementList> Pop() {
    // Precondition: not Empty().
    if (more_.empty()) return std::move(first_[--inPlace_]);
    kapi::ComPtr<TXMLElementList> list = std::move(more_.back());
    more_.pop_back();
    return list;
  }

 private:
  static constexpr std::size_t kInPlace = 16;
  kapi::ComPtr<TXMLElementList> first_[kInPlace];
  std::size_t inPlace_ = 0;
  std::vector<kapi::ComPtr<TXMLElementList>> more_;
};

}  // namespace

// Serialisation of one element tree. Its depth and formatting switch belong to the
// serialisation in progress; a child that is not ours and calls back into one of our
// elements continues with the same state through t_current.
class TXMLWriter {
 public:
  explicit TXMLWriter(bool formatted) : formatted_(formatted) {}

  static TXMLWriter* Current() { return t_current; }

  // Uses an explicit stack of frames in place of recursion, so a deep tree does not deepen the
  // call stack. Each frame's `next` indexes the next child to visit. A native child is opened as a
  // new frame, and a foreign child contributes its own get_XML output.
  void Write(TXMLElement& root, std::u16string& out) {
    // Installs this writer for the thread and restores the previous one on every exit, including
    // when an exception is thrown.
    Scope scope(this);
    std::vector<Frame> path;
    try {
      Open(root, out, path);
      while (!path.empty()) {
        Frame& frame = path.back();
        TXMLElementList* children = frame.element->children_.Get();
        // A null child list or an exhausted one means the element is finished and its end tag is
        // due.
        if (children && frame.next < children->Count()) {
          const TXMLElementList::Entry& child = children->At(static_cast<std::int64_t>(frame.next++));
          if (child.own) {
            Open(*child.own, out, path);
          } else {
            kapi::BStr xml;
            // A foreign child may call back into one of our elements. That element's XML() then
            // finds this writer through t_current and continues with the same depth and path
            // marks.
            kapi::Check(child.ref->get_XML(xml.Out()));
            out.append(xml.View());
          }
        } else {
          Close(frame, out);
          path.pop_back();
        }
      }
    } catch (...) {
      // Close never runs for the frames still on the path, so their marks are cleared here.
      // Otherwise those elements would be reported as self-containing on every later
      // serialisation.
      for (Frame& frame : path) frame.element->onSerialisationPath_ = false;
      throw;
    }
  }

 private:
  // hasChildren and empty are captured at Open, so Close formats the end of the element to match
  // how its start was written.
  struct Frame {
    TXMLElement* element;
    bool hasChildren;
    bool empty;
    std::size_t next;
  };

  class Scope {
   public:
    explicit Scope(TXMLWriter* w) : previous_(std::exchange(t_current, w)) {}
    ~Scope() { t_current = previous_; }

   private:
    TXMLWriter* previous_;
  };

  // Two spaces per level. Example: depth_ 3 gives 6 spaces.
  void Indent(std::u16string& out) const {
    if (formatted_) out.append(static_cast<std::size_t>(2 * depth_), u' ');
  }

  void Open(TXMLElement& e, std::u16string& out, std::vector<Frame>& path) {
    // An element that is already on the path is one of its own ancestors, so writing it would
    // never end.
    if (e.onSerialisationPath_) throw kapi::Error("An XML element cannot contain itself");
    Indent(out);
    out += u'<';
    out += e.Name();
    if (e.attributes_ && e.attributes_->Count() > 0) {
      const TXMLAttributeList& attributes = *e.attributes_;
      for (std::size_t i = 0; i < attributes.Count(); ++i) {
        const TXMLAttributeList::Entry& a = attributes.At(static_cast<std::int64_t>(i));
        out += u' ';
        // There are three forms of entry: no ref means compact text, own means one of our
        // attribute objects, and anything else is a foreign attribute reached through interface
        // calls.
        if (!a.ref) {
          out += a.text.Name();
          out += u"=\"";
          out += a.text.Value();
        } else if (a.own) {
          out += a.own->Name();
          out += u"=\"";
          out += a.own->Value();
        } else {
          out += TXMLAttributeList::NameOf(a);
          out += u"=\"";
          out += TXMLAttributeList::ValueOf(a);
        }
        out += u'"';
      }
    }
    const bool empty = e.IsEmptyElement();
    if (empty) out += u'/';
    out += u'>';
    out += e.Content();
    // Incremented before the children are written and decremented in Close, so children are
    // indented one level deeper than their parent.
    ++depth_;
    const bool hasChildren = e.HasChildren();
    // A line break follows the start tag only when children follow it, so a text-only element
    // stays on one line, e.g. "<a>x</a>\r\n".
    if (formatted_ && hasChildren) out += u"\r\n";
    e.onSerialisationPath_ = true;
    path.push_back({&e, hasChildren, empty, 0});
  }

  void Close(Frame& frame, std::u16string& out) {
    --depth_;
    // The end tag is indented only when the children were written on their own lines.
    if (formatted_ && frame.hasChildren) Indent(out);
    // A self-closed element has no end tag.
    if (!frame.empty) {
      out += u"</";
      out += frame.element->Name();
      out += u'>';
    }
    if (formatted_) out += u"\r\n";
    frame.element->onSerialisationPath_ = false;
  }

  [[gnu::tls_model("initial-exec")]] static thread_local TXMLWriter* t_current;
  bool formatted_;
  int depth_ = 0;
};

[[gnu::tls_model("initial-exec")]] thread_local TXMLWriter* TXMLWriter::t_current = nullptr;

// --- TXMLNode -------------------------------------------------------------------------------

template <class I>
HRESULT TXMLNode<I>::get_Name(BSTR* value) {
  return kapi::Guard([&] { kapi::OutSlot(value) = kapi::AllocBStr(name_); });
}

template <class I>
HRESULT TXMLNode<I>::put_Name(BSTR value) {
  return kapi::Guard([&] { name_.assign(kapi::View(value)); });
}

// The template's members are defined in this file, so both node kinds are instantiated here.
template class TXMLNode<IXMLAttribute>;
template class TXMLNode<IXMLElement>;

// --- TXMLAttribute --------------------------------------------------------------------------

HRESULT TXMLAttribute::get_Value(BSTR* value) {
  return kapi::Guard([&] { kapi::OutSlot(value) = kapi::AllocBStr(value_); });
}

HRESULT TXMLAttribute::put_Value(BSTR value) {
  return kapi::Guard([&] { value_.assign(kapi::View(value)); });
}

// --- TXMLAttributeText ----------------------------------------------------------------------

TXMLAttributeText::TXMLAttributeText(std::u16string_view name, std::u16string_view value) {
  // The lengths are stored as uint32, so longer strings are rejected before the casts below.
  if (name.size() > UINT32_MAX || value.size() > UINT32_MAX) throw std::length_error("An attribute is too long");
  char16_t* units = inPlace_;
  // The name and value are stored back to back in one buffer. It is the in-place array when their
  // combined length fits kInPlace, and otherwise a single heap allocation. Example: "id" and "x1"
  // take 4 units.
  if (name.size() + value.size() > kInPlace) units = heap_ = new char16_t[name.size() + value.size()];
  std::char_traits<char16_t>::copy(units, name.data(), name.size());
  std::char_traits<char16_t>::copy(units + name.size(), value.data(), value.size());
  nameLength_ = static_cast<std::uint32_t>(name.size());
  valueLength_ = static_cast<std::uint32_t>(value.size());
}

// The lengths are taken before InPlace() is called, so InPlace() decides on the lengths just
// taken. The other object is left with zero lengths.
void TXMLAttributeText::TakeFrom(TXMLAttributeText& other) {
  nameLength_ = std::exchange(other.nameLength_, 0);
  valueLength_ = std::exchange(other.valueLength_, 0);
  if (InPlace())
    std::char_traits<char16_t>::copy(inPlace_, other.inPlace_, std::size_t{nameLength_} + valueLength_);
  else
    heap_ = other.heap_;
}

// --- TXMLAttributeList ----------------------------------------------------------------------

std::u16string TXMLAttributeList::NameOf(const Entry& e) {
  if (!e.ref) return std::u16string(e.text.Name());
  if (e.own) return e.own->Name();
  kapi::BStr name;
  kapi::Check(e.ref->get_Name(name.Out()));
  return name.Str();
}

std::u16string TXMLAttributeList::ValueOf(const Entry& e) {
  if (!e.ref) return std::u16string(e.text.Value());
  if (e.own) return e.own->Value();
  kapi::BStr value;
  kapi::Check(e.ref->get_Value(value.Out()));
  return value.Str();
}

// For the two native forms, the comparison avoids copying the name.
bool TXMLAttributeList::NameIs(const Entry& e, std::u16string_view name) {
  if (!e.ref) return e.text.Name() == name;
  if (e.own) return e.own->Name() == name;
  return NameOf(e) == name;
}

// The name and value share one buffer, so a compact entry is rebuilt around its existing name.
void TXMLAttributeList::Assign(Entry& e, std::u16string_view value) {
  if (!e.ref) {
    e.text = TXMLAttributeText(e.text.Name(), value);
  } else if (e.own) {
    e.own->SetValue(value);
  } else {
    kapi::BStr v(value);
    kapi::Check(e.ref->put_Value(v.Get()));
  }
}

// On first request, a compact entry is turned into a TXMLAttribute. After that, the list and
// whoever holds the object see the same attribute. Resetting `text` releases its storage.
IXMLAttribute* TXMLAttributeList::ObjectAt(std::size_t index) {
  Entry& e = entries_[index];
  if (!e.ref) {
    auto attribute = kapi::Make<TXMLAttribute>();
    attribute->SetName(e.text.Name());
    attribute->SetValue(e.text.Value());
    e.own = attribute.Get();
    e.ref = std::move(attribute);
    e.text = TXMLAttributeText();
  }
  return e.ref.Get();
}

// Throws ListIndexError for a negative index or one at or past the end. Some callers use it only
// for that check.
const TXMLAttributeList::Entry& TXMLAttributeList::At(std::int64_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) throw kapi::ListIndexError(index);
  return entries_[static_cast<std::size_t>(index)];
}

// Searches from the end, so the last of several same-named entries is the one found. A missing
// name is added with an empty value, which means even a read leaves an entry behind. Example:
// ValueOf("id") on an empty list leaves one entry, "id" = "".
std::size_t TXMLAttributeList::GetOrCreate(std::u16string_view name) {
  for (std::size_t i = entries_.size(); i-- > 0;)
    if (NameIs(entries_[i], name)) return i;
  entries_.push_back({TXMLAttributeText(name, {}), nullptr, nullptr});
  return entries_.size() - 1;
}

std::u16string TXMLAttributeList::ValueOf(std::u16string_view name) { return ValueOf(entries_[GetOrCreate(name)]); }

// An empty value removes the attribute. For a missing name, the entry GetOrCreate just added is
// removed again, so the list is unchanged.
void TXMLAttributeList::SetValue(std::u16string_view name, std::u16string_view value) {
  const std::size_t index = GetOrCreate(name);
  if (!value.empty()) return Assign(entries_[index], value);
  // Moved out first: releasing a foreign attribute may run code that looks at this list.
  Entry removed = std::move(entries_[index]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Only the last entry is compared. After setting a and then b, a value for a appends a second a
// entry and does not update the first.
void TXMLAttributeList::SetValueInNameOrder(std::u16string_view name, std::u16string_view value) {
  const bool sameAsLast = !entries_.empty() && NameIs(entries_.back(), name);
  if (value.empty()) {
    if (sameAsLast) entries_.pop_back();
    return;
  }
  if (!sameAsLast) {
    entries_.push_back({TXMLAttributeText(name, value), nullptr, nullptr});
    return;
  }
  Assign(entries_.back(), value);
}

// GetOrCreate adds a missing name, so a name that is not yet present still yields an attribute
// object, with an empty value.
HRESULT TXMLAttributeList::get_ItemsByName(BSTR name, IXMLAttribute** value) {
  return kapi::Guard([&] {
    IXMLAttribute*& out = kapi::OutSlot(value);
    kapi::Return(kapi::ComPtr<IXMLAttribute>(ObjectAt(GetOrCreate(kapi::View(name)))), &out);
  });
}

HRESULT TXMLAttributeList::get_Items(std::int32_t index, IXMLAttribute** value) {
  return kapi::Guard([&] {
    IXMLAttribute*& out = kapi::OutSlot(value);
    // The range check comes before the unsigned cast, so a negative index throws and is not
    // wrapped around.
    At(index);
    kapi::Return(kapi::ComPtr<IXMLAttribute>(ObjectAt(static_cast<std::size_t>(index))), &out);
  });
}

HRESULT TXMLAttributeList::put_Items(std::int32_t index, IXMLAttribute* value) {
  return kapi::Guard([&] {
    At(index);
    if (!value) throw kapi::Error("An attribute list cannot hold a nil attribute", E_POINTER);
    Entry replacement{{}, kapi::ComPtr<IXMLAttribute>(value), TXMLAttribute::Native(value)};
    // The old entry ends up in `replacement` and is released when the lambda returns, after the
    // list already holds the new one.
    std::swap(entries_[static_cast<std::size_t>(index)], replacement);
  });
}

HRESULT TXMLAttributeList::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::OutSlot(value) = static_cast<std::int32_t>(entries_.size()); });
}

HRESULT TXMLAttributeList::get_ValuesByName(BSTR name, BSTR* value) {
  return kapi::Guard([&] {
    BSTR& out = kapi::OutSlot(value);
    out = kapi::AllocBStr(ValueOf(kapi::View(name)));
  });
}

HRESULT TXMLAttributeList::put_ValuesByName(BSTR name, BSTR value) {
  return kapi::Guard([&] { SetValue(kapi::View(name), kapi::View(value)); });
}

// --- TXMLElementList ------------------------------------------------------------------------

void TXMLElementList::ThrowIndexError(std::int64_t index) { throw kapi::ListIndexError(index); }

// Detach takes the new object's only reference and Attach passes it to the entry, so the list
// holds that reference. The raw pointer returned stays valid while the entry exists.
TXMLElement* TXMLElementList::AddNew() {
  TXMLElement* element = kapi::Make<TXMLElement>().Detach();
  entries_.push_back({kapi::ComPtr<IXMLElement>::Attach(element), element});
  return element;
}

void TXMLElementList::Append(IXMLElement* element) {
  if (!element) throw kapi::Error("An element list cannot hold a nil element", E_POINTER);
  entries_.push_back({kapi::ComPtr<IXMLElement>(element), TXMLElement::Native(element)});
}

void TXMLElementList::DeleteAt(std::int64_t index) {
  At(index);
  // Moved out first: releasing the element may run code that looks at this list.
  Entry removed = std::move(entries_[static_cast<std::size_t>(index)]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

// The search resumes at cursor_, so repeated calls walk through the matches one by one until
// ResetFind starts over. An empty ns accepts any namespace.
const TXMLElementList::Entry* TXMLElementList::FindNext(std::u16string_view name, std::u16string_view ns) {
  while (cursor_ < entries_.size()) {
    const Entry& e = entries_[cursor_++];
    if (e.own) {
      if (e.own->Name() != name) continue;
      if (ns.empty()) {
        e.own->Attributes().GetOrCreate(u"xmlns");  // the lookup leaves an empty xmlns behind
        return &e;
      }
      // ValueOf also adds an empty xmlns entry when the element has none.
      if (e.own->Attributes().ValueOf(u"xmlns") == ns) return &e;
      continue;
    }
    if (NameOfElement(e) != name) continue;
    kapi::ComPtr<IXMLAttributeList> attributes;
    kapi::Check(e.ref->get_Attributes(attributes.Out()));
    // A foreign element that returns no attribute list is skipped.
    if (!attributes) continue;
    kapi::BStr key(u"xmlns");
    kapi::BStr value;
    kapi::Check(attributes->get_ValuesByName(key.Get(), value.Out()));
    if (ns.empty() || value.View() == ns) return &e;
  }
  return nullptr;
}

// The list keeps its own reference, and the AddRef is the caller's.
HRESULT TXMLElementList::Add(IXMLElement** result) {
  return kapi::Guard([&] {
    IXMLElement*& out = kapi::OutSlot(result);
    out = AddNew();
    out->AddRef();
  });
}

HRESULT TXMLElementList::AddElement(IXMLElement* element) {
  return kapi::Guard([&] { Append(element); });
}

HRESULT TXMLElementList::Delete(std::int32_t index) {
  return kapi::Guard([&] { DeleteAt(index); });
}

// Moves this list's cursor to the end. The new list holds copies of the matching entries, so both
// lists refer to the same elements.
HRESULT TXMLElementList::GetElementsByName(BSTR name, BSTR ns, IXMLElementList** result) {
  return kapi::Guard([&] {
    IXMLElementList*& out = kapi::OutSlot(result);
    auto found = kapi::Make<TXMLElementList>();
    ResetFind();
    while (const Entry* e = FindNext(kapi::View(name), kapi::View(ns))) found->entries_.push_back(*e);
    kapi::Return(found, &out);
  });
}

// Returns the first match in any namespace. Finding none leaves the out slot untouched here.
HRESULT TXMLElementList::get_ItemsByName(BSTR name, IXMLElement** value) {
  return kapi::Guard([&] {
    IXMLElement*& out = kapi::OutSlot(value);
    ResetFind();
    if (const Entry* e = FindNext(kapi::View(name), {})) kapi::Return(e->ref, &out);
  });
}

HRESULT TXMLElementList::HasElement(BSTR name, VARIANT_BOOL* result) {
  return kapi::Guard([&] {
    VARIANT_BOOL& out = kapi::OutSlot(result);
    ResetFind();
    out = ToVariantBool(FindNext(kapi::View(name), {}) != nullptr);
  });
}

// The cursor is not reset, so repeated calls return successive matches until InitFind. Example:
// with three "item" children, three calls return each of them and a fourth returns nothing.
HRESULT TXMLElementList::Find(BSTR name, BSTR ns, IXMLElement** result) {
  return kapi::Guard([&] {
    IXMLElement*& out = kapi::OutSlot(result);
    if (const Entry* e = FindNext(kapi::View(name), kapi::View(ns))) kapi::Return(e->ref, &out);
  });
}

HRESULT TXMLElementList::get_Items(std::int32_t index, IXMLElement** value) {
  return kapi::Guard([&] {
    IXMLElement*& out = kapi::OutSlot(value);
    kapi::Return(At(index).ref, &out);
  });
}

HRESULT TXMLElementList::put_Items(std::int32_t index, IXMLElement* value) {
  return kapi::Guard([&] {
    At(index);
    if (!value) throw kapi::Error("An element list cannot hold a nil element", E_POINTER);
    Entry replacement{kapi::ComPtr<IXMLElement>(value), TXMLElement::Native(value)};
    std::swap(entries_[static_cast<std::size_t>(index)], replacement);
  });
}

HRESULT TXMLElementList::InitFind() {
  return kapi::Guard([&] { ResetFind(); });
}

HRESULT TXMLElementList::Clear() {
  return kapi::Guard([&] {
    // Entries are released only after entries_ is already empty, so code that runs during a
    // release sees an empty list.
    std::vector<Entry> removed;
    removed.swap(entries_);
  });
}

// Only the first matching entry is removed. A null element is ignored.
HRESULT TXMLElementList::Remove(IXMLElement* element) {
  return kapi::Guard([&] {
    if (!element) return;
    IUnknown* identity = IdentityOf(element);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      const bool same = it->ref.Get() == element ||
                        (it->own ? it->own->Unknown() == identity : IdentityOf(it->ref.Get()) == identity);
      if (same) {
        Entry removed = std::move(*it);
        entries_.erase(it);
        return;
      }
    }
  });
}

HRESULT TXMLElementList::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::OutSlot(value) = static_cast<std::int32_t>(entries_.size()); });
}

HRESULT TXMLElementList::AddEx(BSTR name, BSTR text, IXMLElement** result) {
  return kapi::Guard([&] {
    IXMLElement*& out = kapi::OutSlot(result);
    TXMLElement* element = AddNew();
    element->SetName(kapi::View(name));
    element->SetText(kapi::View(text));
    out = element;
    out->AddRef();
  });
}

// --- TXMLElement ----------------------------------------------------------------------------

TXMLElement::~TXMLElement() {
  // A destructor nested inside an outermost one sees t_listsToRelease set and only queues its
  // list. The outermost destructor drains the queue, so the call depth stays flat however deep the
  // tree is.
  if (!children_) return;
  if (t_listsToRelease) {
    t_listsToRelease->Push(std::move(children_));
    return;
  }
  ListsToRelease lists;
  t_listsToRelease = &lists;
  lists.Push(std::move(children_));
  while (!lists.Empty()) lists.Pop().Reset();  // may queue the child lists of the elements it held
  t_listsToRelease = nullptr;
}

// Computed from the stored escaped content on every call.
std::u16string TXMLElement::Text() const { return kapi::XMLUnescape(std::u16string_view(Content())); }

// A shared empty string, so a const reference can be returned when there is no text.
const std::u16string& TXMLElement::NoText() {
  static const std::u16string none;
  return none;
}

// Fields that are rarely used are allocated only on first need.
TXMLElement::Rare& TXMLElement::MakeRare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

// Setting textValid_ to false makes the next AppendText rebuild from Text(), and any pending
// reference from earlier pieces is dropped.
void TXMLElement::SetContent(std::u16string content) {
  content_ = std::move(content);
  contentIsInnerXML_ = false;
  textValid_ = false;
  ForgetPendingRef();
}

void TXMLElement::SetText(std::u16string_view text) { SetContent(kapi::XMLEscape(text, true)); }

void TXMLElement::SetInnerXML(std::u16string_view markup) {
  std::u16string& inner = MakeRare().innerXML;
  // A much shorter markup does not keep the memory of a large one (a whole roster's).
  if (markup.size() < inner.capacity() / 4)
    std::u16string(markup).swap(inner);
  else
    inner.assign(markup);
  // The content now lives in innerXML, and content_ is emptied to match.
  content_.clear();
  contentIsInnerXML_ = true;
  textValid_ = false;
  ForgetPendingRef();
}

void TXMLElement::AppendInnerXML(std::u16string_view markup) {
  // Switching from text to inner XML discards the text content along with its memory.
  if (!contentIsInnerXML_) {
    content_.clear();
    content_.shrink_to_fit();
    contentIsInnerXML_ = true;
  }
  MakeRare().innerXML.append(markup);
  textValid_ = false;
  ForgetPendingRef();
}

void TXMLElement::AppendInnerXML(std::u16string&& markup) {
  // When no inner XML exists yet, the mode is switched and the buffer is moved in, not copied.
  if (!InnerXML().empty()) return AppendInnerXML(std::u16string_view(markup));
  AppendInnerXML(std::u16string_view());
  rare_->innerXML = std::move(markup);
}

// Text arrives in pieces. A predefined reference split across pieces still ends up as a reference.
// Example: "a &l" then "t; b" gives "a &amp;l" after the first piece, and "a &lt; b" after the
// second, once "amp;" is erased.
void TXMLElement::AppendText(std::u16string_view text) {
  if (!textValid_) {
    // Content set some other way: start again from its text.
    std::u16string base = Text();
    content_.clear();
    contentIsInnerXML_ = false;
    ForgetPendingRef();
    textValid_ = true;
    AppendText(base);
  }
  if (HasPendingRef()) {
    // The ampersand at the end of the text so far waits for its stretch to be decided.
    std::u16string& pendingRef = rare_->pendingRef;
    // Six is the length of the longest predefined references, "&quot;" and "&apos;".
    for (std::size_t i = 0; i < text.size() && pendingRef.size() < 6; ++i) {
      pendingRef.push_back(text[i]);
      if (!kapi::IsPredefinedRefPrefix(std::u16string_view(pendingRef))) break;
    }
    const std::u16string_view tail(pendingRef);
    if (kapi::IsPredefinedRefAt(tail, 0)) {
      // pendingAmpersand indexes the '&' of the "&amp;" already written, so +1 erases exactly
      // "amp;".
      content_.erase(rare_->pendingAmpersand + 1, 4);  // "&amp;" becomes "&": it starts a reference
      pendingRef.clear();
    } else if (kapi::IsPredefinedRefPrefix(tail)) {
      // Example: "&" then "a" gives "&amp;a", and the ampersand stays pending because "&a" can
      // still become "&amp;" or "&apos;".
      content_.append(text);  // still undecided; all of it is plain letters
      return;
    } else {
      pendingRef.clear();
    }
    // Decided: the characters looked at are escaped below like the rest of the piece.
  }
  // An ampersand among the last five characters may start a reference that the next piece
  // completes; it is written as "&amp;" for now and remembered.
  std::size_t undecided = std::u16string_view::npos;
  // An ampersand further back than the last five characters already has six characters after it in
  // this piece, enough for any predefined reference, so it is decided within this piece.
  for (std::size_t i = text.size() > 5 ? text.size() - 5 : 0; i < text.size(); ++i)
    if (text[i] == u'&') undecided = i;
  if (undecided != std::u16string_view::npos && !kapi::IsPredefinedRefPrefix(text.substr(undecided)))
    undecided = std::u16string_view::npos;
  if (undecided == std::u16string_view::npos) {
    kapi::AppendXMLEscaped(content_, text, true);
    return;
  }
  kapi::AppendXMLEscaped(content_, text.substr(0, undecided), true);
  Rare& rare = MakeRare();
  // Recorded before the escaped tail is appended, so the index falls on that tail's '&'.
  rare.pendingAmpersand = content_.size();
  kapi::AppendXMLEscaped(content_, text.substr(undecided), true);
  rare.pendingRef.assign(text.substr(undecided));
}

TXMLElementList& TXMLElement::Children() {
  if (!children_) children_ = kapi::Make<TXMLElementList>();
  return *children_;
}

TXMLAttributeList& TXMLElement::Attributes() {
  if (!attributes_) attributes_ = kapi::Make<TXMLAttributeList>();
  return *attributes_;
}

// An unformatted request made during a write reuses that writer, keeping its depth and path marks.
// An element already on that path therefore throws, even when the path runs through a foreign
// child. A formatted request always starts a fresh writer at depth 0.
std::u16string TXMLElement::XML(bool formatted) {
  std::u16string out;
  if (!formatted && TXMLWriter::Current()) {
    TXMLWriter::Current()->Write(*this, out);  // asked by a child of a serialisation in progress
  } else {
    TXMLWriter writer(formatted);
    writer.Write(*this, out);
  }
  return out;
}

HRESULT TXMLElement::get_Text(BSTR* value) {
  return kapi::Guard([&] {
    BSTR& out = kapi::OutSlot(value);
    out = kapi::AllocBStr(Text());
  });
}

HRESULT TXMLElement::put_Text(BSTR value) {
  return kapi::Guard([&] { SetText(kapi::View(value)); });
}

HRESULT TXMLElement::get_InnerXML(BSTR* value) {
  return kapi::Guard([&] { kapi::OutSlot(value) = kapi::AllocBStr(InnerXML()); });
}

HRESULT TXMLElement::put_InnerXML(BSTR value) {
  return kapi::Guard([&] { SetInnerXML(kapi::View(value)); });
}

HRESULT TXMLElement::get_Attributes(IXMLAttributeList** value) {
  return kapi::Guard([&] {
    IXMLAttributeList*& out = kapi::OutSlot(value);
    Attributes();
    kapi::Return(attributes_, &out);
  });
}

HRESULT TXMLElement::get_Children(IXMLElementList** value) {
  return kapi::Guard([&] {
    IXMLElementList*& out = kapi::OutSlot(value);
    Children();
    kapi::Return(children_, &out);
  });
}

HRESULT TXMLElement::IsEmpty(VARIANT_BOOL* result) {
  return kapi::Guard([&] { kapi::OutSlot(result) = ToVariantBool(IsEmptyElement()); });
}

HRESULT TXMLElement::get_XML(BSTR* value) {
  return kapi::Guard([&] {
    BSTR& out = kapi::OutSlot(value);
    out = kapi::AllocBStr(XML(false));
  });
}

HRESULT TXMLElement::get_FormattedXML(BSTR* value) {
  return kapi::Guard([&] {
    BSTR& out = kapi::OutSlot(value);
    out = kapi::AllocBStr(XML(true));
  });
}

// Finds the first child with that name in any namespace, creating the child list if there is none.
// With no match, the out slot is left as OutSlot set it.
HRESULT TXMLElement::GetChildText(BSTR childName, BSTR* result) {
  return kapi::Guard([&] {
    BSTR& out = kapi::OutSlot(result);
    TXMLElementList& children = Children();
    children.ResetFind();
    const TXMLElementList::Entry* child = children.FindNext(kapi::View(childName), {});
    if (!child) return;
    if (child->own) {
      out = kapi::AllocBStr(child->own->Text());
    } else {
      // The foreign child's get_Text writes straight into the caller's out slot.
      kapi::Check(child->ref->get_Text(&out));
    }
  });
}

}  // namespace kxml
