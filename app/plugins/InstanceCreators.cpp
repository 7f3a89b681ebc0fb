/*
 * Keeps one process-wide services pointer and creates objects by ID through it. The typed New
 * helpers query the created object for an interface. NewJID and NewSMSNumber also parse their
 * input into the new object before returning it.
 */
#include "plugins/InstanceCreators.h"

#include <atomic>

#include "kapi/QtString.h"

namespace kestrum {

namespace {

// The pointer is atomic so it can be set and read from different threads without a lock. It is a
// raw pointer and adds no reference.
std::atomic<IKAPIServices*> g_services{nullptr};

template <class I>
kapi::ComPtr<I> New(const char16_t* id) {
  // CreateObject raises when nothing is made, so a nil result here only means the object lacks
  // interface I.
  return CreateObject(QString::fromUtf16(id)).template As<I>();
}

}  // namespace

// Borrowed: the program holds its own reference for the whole run.
void SetInstanceServices(IKAPIServices* services) { g_services = services; }

IKAPIServices* InstanceServices() { return g_services; }

kapi::ComPtr<IUnknown> CreateObject(const QString& id) { return CreateObject(g_services, id); }

kapi::ComPtr<IUnknown> CreateObject(IKAPIServices* services, const QString& id) {
  kapi::ComPtr<IUnknown> object;
  if (services) {
    const kapi::BStr bid = kapi::ToBStr(id);
    kapi::Check(services->CreateInstance(bid.Get(), object.Out()));
  }
  // The object is still nil here when services is nil or no factory answered the ID. A factory's
  // failed HRESULT has already been raised by kapi::Check.
  if (!object) throw EInstanceException("Could not create object: " + id.toStdString());
  return object;
}

kapi::ComPtr<IXMLElement> NewXMLElement() { return New<IXMLElement>(u"Kestrum.XML.XMLElement"); }

kapi::ComPtr<IXMLParser> NewXMLParser() { return New<IXMLParser>(u"Kestrum.XML.XMLParser"); }

kapi::ComPtr<IJID> NewJID(const QString& text) {
  auto jid = New<IJID>(u"Kestrum.Jabber.JID");
  // Parsing is part of the job: a nil JID here would only fail later in the caller.
  if (!jid) throw EInstanceException("Could not create object: Kestrum.Jabber.JID");
  const kapi::BStr btext = kapi::ToBStr(text);
  // A parse failure raises the JID's error instead of returning a half-made object.
  kapi::Check(jid->Parse(btext.Get()));
  return jid;
}

kapi::ComPtr<IJabberObject> NewJabberObject() { return New<IJabberObject>(u"Kestrum.Jabber.JabberObject"); }

kapi::ComPtr<IJabberObjectList> NewJabberObjectList() {
  return New<IJabberObjectList>(u"Kestrum.Jabber.JabberObjectList");
}

kapi::ComPtr<IJabberRosterItem> NewRosterItem() { return New<IJabberRosterItem>(u"Kestrum.Jabber.JabberRosterItem"); }

kapi::ComPtr<IJabberMessage> NewMessage() { return New<IJabberMessage>(u"Kestrum.Jabber.Message"); }

kapi::ComPtr<IJabberPresence> NewPresence() { return New<IJabberPresence>(u"Kestrum.Jabber.Presence"); }

kapi::ComPtr<IStanzer> NewClient() { return New<IStanzer>(u"Kestrum.Jabber.Client"); }

kapi::ComPtr<IJabberInfoQuery> NewInfoQuery() { return New<IJabberInfoQuery>(u"Kestrum.Jabber.InfoQuery"); }

kapi::ComPtr<ISMSNumber> NewSMSNumber(const QString& country, const QString& area, const QString& number) {
  auto sms = New<ISMSNumber>(u"Kestrum.Jabber.SMSNumber");
  if (!sms) throw EInstanceException("Kestrum.Jabber.SMSNumber is not an SMS number");
  const kapi::BStr bcountry = kapi::ToBStr(country), barea = kapi::ToBStr(area), bnumber = kapi::ToBStr(number);
  // The three parts go to Parse in the order country, area, number.
  kapi::Check(sms->Parse(bcountry.Get(), barea.Get(), bnumber.Get()));
  return sms;
}

}  // namespace kestrum
