// The program's notifier on the engine: every notification goes to the main controller. Each
// method catches what fails inside, hands it to the error report and returns it to the engine as
// a failure status, so nothing propagates into the engine.
#pragma once

#include <QString>

#include <exception>
#include <functional>

#include "Kestrum_TLB.h"

namespace kestrum {

// What the main controller does with the engine's notifications.
class JabberEventSink {
 public:
  virtual ~JabberEventSink() = default;
  virtual void OnConnectStepStatus(const QString& stepId, JCStatus status) = 0;
  virtual void OnConnectStepStart(const QString& stepId) = 0;
  virtual void OnConnectProcedureStart() = 0;
  virtual void OnConnectProcedureComplete() = 0;
  virtual void OnConnect() = 0;
  virtual void OnDisconnect() = 0;
  virtual void OnError(JCStatus status) = 0;
  virtual void OnText(const QString& text, bool sent) = 0;
  virtual void OnRosterItem(IJabberRosterItem* item) = 0;
  virtual void OnMessage(IJabberMessage* message) = 0;
  virtual void OnPresence(IJabberPresence* presence) = 0;
};

class TJabberNotifier final : public kapi::Object<IJCStatusNotifier, IJCErrorNotifier, IJCTextNotifier,
                                                  IJCRosterNotifier, IJCMessageNotifier, IJCPresenceNotifier> {
 public:
  using FailureHandler = std::function<void(std::exception_ptr)>;
  TJabberNotifier(JabberEventSink& sink, FailureHandler onFailure) : sink_(sink), onFailure_(std::move(onFailure)) {}

  HRESULT OnConnectStepStatus(BSTR id, JCStatus status) override;
  HRESULT OnConnectStepStart(BSTR id) override;
  HRESULT OnConnectProcedureStart() override;
  HRESULT OnConnectProcedureComplete() override;
  HRESULT OnConnect() override;
  HRESULT OnDisconnect() override;
  HRESULT OnError(JCStatus statusCode) override;
  HRESULT OnText(BSTR text, std::int32_t direction) override;
  HRESULT OnRosterItem(IJabberRosterItem* item) override;
  HRESULT OnMessage(IJabberMessage* message) override;
  HRESULT OnPresence(IJabberPresence* presence) override;

 private:
  template <class F>
  HRESULT Run(F&& body) noexcept;

  JabberEventSink& sink_;
  FailureHandler onFailure_;
};

}  // namespace kestrum
