/*
 * Adapts each engine notification to the JabberEventSink, turning BSTR arguments into QString and
 * the integer direction into a bool. Every method runs its body through Run, which hands any
 * exception to onFailure_ and converts it into the HRESULT the engine receives.
 */
#include "main/JabberNotifier.h"

#include "kapi/QtString.h"

namespace kestrum {

template <class F>
HRESULT TJabberNotifier::Run(F&& body) noexcept {
  // Each call starts with the thread's error text cleared, so an earlier call's text is not
  // returned with this one.
  kapi::ClearErrorText();
  try {
    body();
    return S_OK;
  } catch (...) {
    // Reported first: the report may call the runtime, which clears the thread's error text.
    if (onFailure_) {
      try {
        // A failing handler is swallowed: Run is noexcept, and an escaping exception would
        // terminate the program.
        onFailure_(std::current_exception());
      } catch (...) {
      }
    }
    // Its return value is the failure status the engine receives for this notification.
    return kapi::StoreCurrentException();
  }
}

HRESULT TJabberNotifier::OnConnectStepStatus(BSTR id, JCStatus status) {
  return Run([&] { sink_.OnConnectStepStatus(kapi::ToQString(id), status); });
}
HRESULT TJabberNotifier::OnConnectStepStart(BSTR id) {
  return Run([&] { sink_.OnConnectStepStart(kapi::ToQString(id)); });
}
HRESULT TJabberNotifier::OnConnectProcedureStart() {
  return Run([&] { sink_.OnConnectProcedureStart(); });
}
HRESULT TJabberNotifier::OnConnectProcedureComplete() {
  return Run([&] { sink_.OnConnectProcedureComplete(); });
}
HRESULT TJabberNotifier::OnConnect() {
  return Run([&] { sink_.OnConnect(); });
}
HRESULT TJabberNotifier::OnDisconnect() {
  return Run([&] { sink_.OnDisconnect(); });
}
HRESULT TJabberNotifier::OnError(JCStatus statusCode) {
  return Run([&] { sink_.OnError(statusCode); });
}
HRESULT TJabberNotifier::OnText(BSTR text, std::int32_t direction) {
  // Any non-zero direction counts as sent, zero as received.
  return Run([&] { sink_.OnText(kapi::ToQString(text), direction != 0); });
}
HRESULT TJabberNotifier::OnRosterItem(IJabberRosterItem* item) {
  return Run([&] { sink_.OnRosterItem(item); });
}
HRESULT TJabberNotifier::OnMessage(IJabberMessage* message) {
  return Run([&] { sink_.OnMessage(message); });
}
HRESULT TJabberNotifier::OnPresence(IJabberPresence* presence) {
  return Run([&] { sink_.OnPresence(presence); });
}

}  // namespace kestrum
