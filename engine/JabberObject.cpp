/*
 * TNSHandlerDummy's COM side: it reports its namespace and accepts every packet unread.
 */
#include "JabberObject.h"

namespace stanzer {

HRESULT TNSHandlerDummy::get_NameSpace(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(nameSpace_, value); });
}

HRESULT TNSHandlerDummy::OnExecute(IJabberPacket*) { return S_OK; }

}  // namespace stanzer
