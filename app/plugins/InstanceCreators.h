// Creation of objects by ID for the program's own code, through the services object's class
// factories.
#pragma once

#include <QString>

#include "kapi/Kapi.h"
#include "tlb/Jabber.h"
#include "tlb/KAPI.h"
#include "tlb/XML.h"

namespace kestrum {

// No factory answered an ID (or the object lacks an interface the caller cannot do without).
class EInstanceException : public kapi::Error {
 public:
  using kapi::Error::Error;
};

// The services object every creation goes through; the program sets it once at start-up.
void SetInstanceServices(IKAPIServices* services);
IKAPIServices* InstanceServices();

// The object for ID; raises EInstanceException "Could not create object: <ID>" when no factory
// knows it, and the factory's error when one fails.
kapi::ComPtr<IUnknown> CreateObject(const QString& id);
// The same through a given services object (nil: none, so nothing can be made).
kapi::ComPtr<IUnknown> CreateObject(IKAPIServices* services, const QString& id);

// Typed creation: CreateObject and a query for the interface; nil when the object lacks it.
kapi::ComPtr<IXMLElement> NewXMLElement();
kapi::ComPtr<IXMLParser> NewXMLParser();
// Also parses text into the new JID; raises when the object is not a JID.
kapi::ComPtr<IJID> NewJID(const QString& text);
kapi::ComPtr<IJabberObject> NewJabberObject();
kapi::ComPtr<IJabberObjectList> NewJabberObjectList();
kapi::ComPtr<IJabberRosterItem> NewRosterItem();
kapi::ComPtr<IJabberMessage> NewMessage();
kapi::ComPtr<IJabberPresence> NewPresence();
kapi::ComPtr<IStanzer> NewClient();
kapi::ComPtr<IJabberInfoQuery> NewInfoQuery();
// Also parses the three parts; raises when the object is not an SMS number.
kapi::ComPtr<ISMSNumber> NewSMSNumber(const QString& country, const QString& area, const QString& number);

}  // namespace kestrum
