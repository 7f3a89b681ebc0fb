/*
 * Converts message stanzas between fields and XML. Build writes body, subject, XHTML, out-of-band
 * and event children, plus stored extensions, into the packet element; Interpret reads them back.
 * Interpret keeps every x child as an extension, unlisted until the list is asked for. The XHTML
 * helpers work on raw markup text, not on parsed elements.
 */
#include "Message.h"

#include <array>

#include "NameSpaceConsts.h"
#include "kapi/FindUnit.h"

namespace stanzer {

namespace {

// Ordered to match JabberMessageType values, because Build and Interpret index it by them.
constexpr std::array<std::u16string_view, 4> kMessageTypes = {u"normal", u"chat", u"groupchat", u"headline"};
// Each name is an empty child of the event x element, paired with the bit it stands for in
// events_.
constexpr std::array<std::pair<std::u16string_view, std::int32_t>, 4> kEventFlags = {{
    {u"offline", jmeOffline},
    {u"delivered", jmeDelivered},
    {u"displayed", jmeDisplayed},
    {u"composing", jmeComposing},
}};

constexpr std::u16string_view kHtmlStart = u"<html";

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

// For example, "<body>a</body><html><body>b</body></html>" gives "<body>b</body>", because the
// body search starts at html. An html with no body, or a body with no closing tag, gives empty.
std::u16string ExtractXHTML(std::u16string_view innerXML) {
  // Looked for at each '<' only: the search runs over every received message.
  auto html = std::u16string_view::npos;
  for (auto at = kapi::FindAnyOf<u'<'>(innerXML, 0); at != std::u16string_view::npos;
       at = kapi::FindAnyOf<u'<'>(innerXML, at + 1)) {
    if (innerXML.compare(at, kHtmlStart.size(), kHtmlStart) == 0) {
      html = at;
      break;
    }
  }
  if (html == std::u16string_view::npos) return {};
  const auto rest = innerXML.substr(html);
  // A body start tag with attributes (the XHTML namespace, usually) counts as well.
  std::size_t body = 0;
  // A "<body" followed by another name character, as in "<bodyx", is skipped and the search goes
  // on after it. One at the very end of the text makes the next find return npos.
  while ((body = rest.find(u"<body", body)) != std::u16string_view::npos) {
    const std::size_t after = body + 5;
    if (after < rest.size() && (rest[after] == u'>' || rest[after] == u'/' || IsXmlSpace(rest[after]))) break;
    body = after;
  }
  if (body == std::u16string_view::npos) return {};
  const auto end = rest.find(u"</body>", body);
  if (end == std::u16string_view::npos) return {};
  // 7 is the length of "</body>", so the end tag is included.
  return std::u16string(rest.substr(body, end + 7 - body));
}

std::u16string WithXhtmlNamespace(std::u16string_view xhtml) {
  constexpr std::u16string_view open = u"<body";
  // Exactly "<body" with nothing after it is returned unchanged.
  if (!xhtml.starts_with(open) || xhtml.size() == open.size()) return std::u16string(xhtml);
  const char16_t next = xhtml[open.size()];
  if (next != u'>' && next != u'/' && !IsXmlSpace(next)) return std::u16string(xhtml);
  // Look through the start tag's attributes for a default namespace; quoted values may hold '>'.
  char16_t quote = 0;
  for (std::size_t i = open.size(); i < xhtml.size(); ++i) {
    const char16_t c = xhtml[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>' || c == u'/') {
      break;
    } else if (IsXmlSpace(xhtml[i - 1]) && xhtml.substr(i).starts_with(u"xmlns")) {
      std::size_t j = i + 5;
      while (j < xhtml.size() && IsXmlSpace(xhtml[j])) ++j;
      if (j < xhtml.size() && xhtml[j] == u'=') return std::u16string(xhtml);
    }
  }
  // For example, "<body>hi</body>" becomes "<body xmlns="XMLNS_XHTML">hi</body>", and the tag's
  // own attributes follow the added one.
  std::u16string out(open);
  out.append(u" xmlns=\"").append(XMLNS_XHTML).append(u"\"");
  out.append(xhtml.substr(open.size()));
  return out;
}

// Moves the unlisted_ elements into the list, in order. If AddElement fails, the ones already
// added are erased from unlisted_, so a later call does not add them twice.
IXMLElementList* TJabberMessage::Extensions() {
  // Made on first use: most received messages are shown without anybody asking for it.
  if (!extensions_) extensions_ = NewXMLElementList();
  std::size_t listed = 0;
  try {
    for (; listed < unlisted_.size(); ++listed) Check(extensions_->AddElement(unlisted_[listed].Get()));
  } catch (...) {
    unlisted_.erase(unlisted_.begin(), unlisted_.begin() + static_cast<std::ptrdiff_t>(listed));
    throw;
  }
  unlisted_.clear();
  return extensions_.Get();
}

void TJabberMessage::Build() {
  BuildPacketXML();
  auto* xml = xml_.Get();
  Write(xml, &IXMLElement::put_Name, u"message");
  // The modulo keeps the index in range: a type value of 5 gives index 1, "chat".
  SetAttribute(xml, u"type", kMessageTypes[static_cast<std::size_t>(messageType_) % kMessageTypes.size()]);
  if (!body_.empty()) AddChild(xml, u"body", body_);
  if (!subject_.empty()) AddChild(xml, u"subject", subject_);
  if (!xhtml_.empty()) {
    auto html = AddChild(xml, u"html");
    SetAttribute(html.Get(), u"xmlns", XMLNS_XHTMLIM);
    Write(html.Get(), &IXMLElement::put_InnerXML, WithXhtmlNamespace(xhtml_));
  }
  if (!url_.empty()) {
    auto x = AddChild(xml, u"x");
    SetAttribute(x.Get(), u"xmlns", XMLNS_XOOB);
    AddChild(x.Get(), u"url", url_);
    AddChild(x.Get(), u"description", description_);
  }
  // An event x is written when there is an id or any flag. Each set flag adds one empty child, in
  // table order.
  if (!eventsID_.empty() || events_ > 0) {
    auto x = AddChild(xml, u"x");
    SetAttribute(x.Get(), u"xmlns", XMLNS_XEVENT);
    if (!eventsID_.empty()) AddChild(x.Get(), u"id", eventsID_);
    for (const auto& [name, flag] : kEventFlags)
      if (events_ & flag) AddChild(x.Get(), name);
  }
  // Nothing to append unless extensions were read or asked for; otherwise Extensions would make an
  // empty list.
  if (!extensions_ && unlisted_.empty()) return;
  auto* extensions = Extensions();
  auto children = Children(xml);
  const auto count = Count(extensions);
  // The extension elements themselves are appended after the children written above.
  for (std::int32_t i = 0; i < count; ++i) Check(children->AddElement(Item(extensions, i).Get()));
}

void TJabberMessage::Interpret() {
  const auto type = InterpretPacketXML();
  if (!xml_) return;
  auto* xml = xml_.Get();
  // An empty type means normal. An unknown type leaves messageType_ as it was.
  if (type.empty()) messageType_ = mtNormal;
  for (std::size_t i = 0; i < kMessageTypes.size(); ++i)
    if (kMessageTypes[i] == type) messageType_ = static_cast<JabberMessageType>(i);
  body_ = ChildText(xml, u"body");
  subject_ = ChildText(xml, u"subject");
  BStr innerXML;
  Check(xml->get_InnerXML(innerXML.Out()));
  // Taken from the raw inner markup, so the XHTML keeps its received text and attributes.
  xhtml_ = ExtractXHTML(innerXML.View());

  const kapi::InBStr xName(u"x");
  ComPtr<IXMLElementList> xs;
  Check(Children(xml)->GetElementsByName(xName.Get(), nullptr, xs.Out()));  // in any namespace
  const auto count = Count(xs.Get());
  for (std::int32_t i = 0; i < count; ++i) {
    auto x = Item(xs.Get(), i);
    const auto ns = Attribute(x.Get(), u"xmlns");
    if (ns == XMLNS_XOOB) {
      description_ = ChildText(x.Get(), u"description");
      url_ = ChildText(x.Get(), u"url");
    } else if (ns == XMLNS_XEVENT) {
      auto xChildren = Children(x.Get());
      for (const auto& [name, flag] : kEventFlags) {
        const kapi::InBStr key(name);
        VARIANT_BOOL has = VARIANT_FALSE;
        Check(xChildren->HasElement(key.Get(), &has));
        // OR-ed into events_, so flags already set stay set.
        if (has) events_ |= flag;
      }
      eventsID_ = ChildText(x.Get(), u"id");
    }
    // Every x child is kept as an extension, the out-of-band and event ones included.
    unlisted_.push_back(std::move(x));
  }
}

HRESULT TJabberMessage::BuildXML() {
  return kapi::Guard([&] { Build(); });
}
HRESULT TJabberMessage::InterpretXML() {
  return kapi::Guard([&] { Interpret(); });
}

// Defines the BSTR getter and setter for one string field.
#define KESTRUM_STRING_PROPERTY(Class, Name, field)          \
  HRESULT Class::get_##Name(BSTR* value) {                   \
    return kapi::Guard([&] { kapi::Return(field, value); }); \
  }                                                          \
  HRESULT Class::put_##Name(BSTR value) {                    \
    return kapi::Guard([&] { field = kapi::View(value); });  \
  }

KESTRUM_STRING_PROPERTY(TJabberMessage, Body, body_)
KESTRUM_STRING_PROPERTY(TJabberMessage, Subject, subject_)
KESTRUM_STRING_PROPERTY(TJabberMessage, XHTML, xhtml_)
KESTRUM_STRING_PROPERTY(TJabberMessage, EventsID, eventsID_)
KESTRUM_STRING_PROPERTY(TJabberMessage, URL, url_)
KESTRUM_STRING_PROPERTY(TJabberMessage, Description, description_)
#undef KESTRUM_STRING_PROPERTY

HRESULT TJabberMessage::get_MessageType(JabberMessageType* value) {
  return kapi::Guard([&] { kapi::Return(messageType_, value); });
}
HRESULT TJabberMessage::put_MessageType(JabberMessageType value) {
  return kapi::Guard([&] { messageType_ = value; });
}
HRESULT TJabberMessage::get_Events(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(events_, value); });
}
HRESULT TJabberMessage::put_Events(std::int32_t value) {
  return kapi::Guard([&] { events_ = value; });
}
HRESULT TJabberMessage::get_Extensions(IXMLElementList** value) {
  // Asking for the list creates it and moves pending extensions into it.
  return kapi::Guard([&] { kapi::Return(kapi::ComPtr<IXMLElementList>(Extensions()), value); });
}

}  // namespace stanzer
