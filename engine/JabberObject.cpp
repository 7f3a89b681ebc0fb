#include "JabberObject.h"

namespace stanzer {

HRESULT TNSHandlerDummy::get_NameSpace(BSTR* value) {
  return kapi::Guard([&] { *value = kapi::AllocBStr(nameSpace_); });
}

HRESULT TNSHandlerDummy::OnExecute(IJabberPacket*) { return S_OK; }

}  // namespace stanzer
