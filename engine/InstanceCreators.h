// The engine creates XML objects through the host's registry: it never links the XML library.
#pragma once

#include <string_view>

#include "Kestrum_TLB.h"

namespace stanzer {

// Kept from the component's OnLoad for the life of the process.
void SetServices(IKAPIServices* services);
IKAPIServices* Services();

// CreateInstance on the kept services; a nil object is a failure.
kapi::ComPtr<IUnknown> CreateObject(std::u16string_view id);

kapi::ComPtr<IXMLElement> NewXMLElement();
kapi::ComPtr<IXMLElementList> NewXMLElementList();
kapi::ComPtr<IXMLParser> NewXMLParser();

}  // namespace stanzer
