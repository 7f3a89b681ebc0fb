/*
 * Reads a bounced message's XML. IsErrorMessage checks the type attribute of the packet's element.
 * MessageErrorText takes the first "error" child and picks the most useful text from it, in a
 * fixed order of preference.
 */
#include "events/MessageError.h"

#include "events/XmlAttribute.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "tlb/XML.h"

namespace kestrum {

namespace {

kapi::ComPtr<IXMLElement> ErrorElement(IJabberMessage* message) {
  auto xml = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_XML);
  if (!xml) return nullptr;
  auto children = kapi::ReadRef(xml.Get(), &IXMLElement::get_Children);
  if (!children) return nullptr;
  kapi::ComPtr<IXMLElementList> errors;
  kapi::Check(children->GetElementsByName(kapi::BStr(u"error").Get(), kapi::BStr().Get(), errors.Out()));
  // With no error child the result is nil, and MessageErrorText then returns an empty string.
  if (!errors || kapi::ReadValue(errors.Get(), &IXMLElementList::get_Count) == 0) return nullptr;
  kapi::ComPtr<IXMLElement> error;
  kapi::Check(errors->get_Items(0, error.Out()));
  return error;
}

}  // namespace

bool IsErrorMessage(IJabberMessage* message) {
  if (!message) return false;
  auto xml = kapi::ReadRef(static_cast<IJabberPacket*>(message), &IJabberPacket::get_XML);
  // Requires the type attribute to be exactly "error", with case.
  return xml && XmlAttribute(xml.Get(), u"type") == QLatin1String("error");
}

QString MessageErrorText(IJabberMessage* message) {
  auto error = message ? ErrorElement(message) : nullptr;
  if (!error) return {};
  auto children = kapi::ReadRef(error.Get(), &IXMLElement::get_Children);
  const std::int32_t count = children ? kapi::ReadValue(children.Get(), &IXMLElementList::get_Count) : 0;
  QString condition;
  for (std::int32_t i = 0; i < count; ++i) {
    kapi::ComPtr<IXMLElement> child;
    kapi::Check(children->get_Items(i, child.Out()));
    if (!child) continue;
    const QString name = QString::fromStdU16String(kapi::Read(child.Get(), &IXMLElement::get_Name));
    // A non-empty text child wins at once, even if a condition came first.
    if (name == QLatin1String("text")) {
      const QString text = QString::fromStdU16String(kapi::Read(child.Get(), &IXMLElement::get_Text)).trimmed();
      if (!text.isEmpty()) return text;
    } else if (condition.isEmpty()) {
      // Only the first non-text child names the condition, with dashes turned into spaces, so
      // "service-unavailable" becomes "service unavailable".
      condition = QString(name).replace(u'-', u' ');
    }
  }
  if (!condition.isEmpty()) return condition;
  const QString legacy = QString::fromStdU16String(kapi::Read(error.Get(), &IXMLElement::get_Text)).trimmed();
  if (!legacy.isEmpty()) return legacy;
  // As a last resort the code attribute is returned as it stands, which may be empty.
  return XmlAttribute(error.Get(), u"code");
}

}  // namespace kestrum
