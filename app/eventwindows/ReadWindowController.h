// The behaviour of a message reading window: what it shows of the message and its sender, the
// "displayed" notice the sender asked for, "Reply", "Read Next >>", and completing its event
// when it closes. It holds the event, the message and the contact until then.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

#include "Kestrum_TLB.h"
#include "eventwindows/EventWindowViews.h"
#include "kapi/ComPtr.h"
#include "ports/ProgramPorts.h"

namespace kestrum {

class EventQueue;
class TSettings;

struct EventWindowPorts {
  EventQueue& queue;
  IKAPIServices* services;
  IStanzer* engine;
  const TSettings& settings;
  // The time shown in a new window; the clock unless a test sets it.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

class ReadWindowController : public QObject {
 public:
  ReadWindowController(ReadWindowView& view, EventWindowPorts ports, kapi::ComPtr<IKAPIEvent> event,
                       kapi::ComPtr<IJabberMessage> message, kapi::ComPtr<IJabberRosterItem> item, bool systemMode,
                       QObject* parent = nullptr);
  ~ReadWindowController() override;

  // The window comes up: its texts, then the notice the sender asked for.
  void Shown();
  void Reply();
  void ReadNext();
  // The window closed (any way): its event is completed, once.
  void Closed();
  // "Read Next >>" shows while another message from this contact waits.
  void UpdateReadNext();

  IKAPIEvent* Event() const { return event_.Get(); }
  QString TypeID() const;
  // The contact's JID as the window shows it.
  QString ContactJID() const;
  bool SystemMode() const { return systemMode_; }
  // The window has closed (it may still await deletion).
  bool IsClosed() const { return closed_; }

 protected:
  virtual ReadWindowContent Content() const;
  QString SenderText() const;
  QString Body() const;

  ReadWindowView& view_;
  EventWindowPorts ports_;
  kapi::ComPtr<IKAPIEvent> event_;
  kapi::ComPtr<IJabberMessage> message_;
  kapi::ComPtr<IJabberRosterItem> item_;

 private:
  void SendDisplayedNotice();
  bool systemMode_;
  bool closed_ = false;
};

class SubscriptionWindowController final : public ReadWindowController {
 public:
  SubscriptionWindowController(SubscriptionWindowView& view, EventWindowPorts ports, SubscriptionAnswers& answers,
                               kapi::ComPtr<IKAPIEvent> event, kapi::ComPtr<IJabberMessage> request,
                               kapi::ComPtr<IJabberRosterItem> item, QObject* parent = nullptr);

  // Fills the window: groups and the add option first, then the read window's texts.
  void Prepare();
  void Accept(bool addToList, const QString& group);
  void Deny();

 protected:
  ReadWindowContent Content() const override;

 private:
  SubscriptionWindowView& subscriptionView_;
  SubscriptionAnswers& answers_;
  bool answered_ = false;
};

}  // namespace kestrum
