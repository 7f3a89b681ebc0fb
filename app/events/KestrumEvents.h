// The program's kinds of events. Each is a TKestrumEvent with what it carries, what its
// opening shows and the history record it writes when queued.
#pragma once

#include "core/TimerFactory.h"
#include "events/TKestrumEvent.h"
#include "notify/TNotifyItem.h"

namespace kestrum {

// A single message; opened in a reading window.
class TMsgEvent : public TKestrumEvent {
 public:
  TMsgEvent(Environment env, QString typeId, QString soundId, bool sendable)
      : TKestrumEvent(std::move(env), std::move(typeId), std::move(soundId), sendable) {}

 protected:
  void Open() override;
  void Send() override;
  void WriteHistory() override;
  virtual bool SystemMode() const { return false; }
};

// A notice from the server or about a subscription: 0 system message, 1 approval, 2 denial.
class TSysMsgEvent final : public TMsgEvent {
 public:
  TSysMsgEvent(Environment env, QString typeId, QString soundId, int kind)
      : TMsgEvent(std::move(env), std::move(typeId), std::move(soundId), false), kind_(kind) {}
  int Kind() const { return kind_; }

 protected:
  bool SystemMode() const override { return true; }

 private:
  int kind_;
};

class TChatMsgEvent final : public TKestrumEvent {
 public:
  TChatMsgEvent(Environment env, QString soundId)
      : TKestrumEvent(std::move(env), QStringLiteral("Kestrum.ChatMsg"), std::move(soundId), true) {}

 protected:
  void Open() override;
  void Send() override;
  void WriteHistory() override;
};

// A request to see the user's presence; its message body is the request text.
class TSubscriptionEvent final : public TKestrumEvent {
 public:
  explicit TSubscriptionEvent(Environment env)
      : TKestrumEvent(std::move(env), QStringLiteral("Kestrum.AuthRequest"), QString(), false) {}

 protected:
  void Open() override;
};

// Never waits in the queue: a notice entry of its own, greyed after six seconds.
class THeadlineEvent final : public TKestrumEvent {
 public:
  static constexpr std::chrono::milliseconds kSpentAfter{6000};

  THeadlineEvent(Environment env, QString soundId)
      : TKestrumEvent(std::move(env), QStringLiteral("Kestrum.Headline"), std::move(soundId), false) {}
  // Its notice entry while the window still holds it.
  NotifyEntry Entry() const { return entry_.lock(); }

 protected:
  void Queue() override;

 private:
  void Spend();

  // The entry's click action holds the event, so the event holds the entry weakly: dropping
  // the entry from the window frees both.
  std::weak_ptr<TNotifyItem> entry_;
  std::unique_ptr<Timer> timer_;
};

// An offered file: the offer's element and the file's address.
class TFileEvent final : public TKestrumEvent {
 public:
  TFileEvent(Environment env, QString soundId)
      : TKestrumEvent(std::move(env), QStringLiteral("Kestrum.FileTrans"), std::move(soundId), true) {}
  void SetOffer(IXMLElement* element, const QString& url) {
    element_ = element;
    url_ = url;
  }
  const QString& URL() const { return url_; }
  IXMLElement* Element() const { return element_.Get(); }

 protected:
  void Open() override;
  void WriteHistory() override;

 private:
  kapi::ComPtr<IXMLElement> element_;
  QString url_;
};

class TSMSEvent final : public TKestrumEvent {
 public:
  TSMSEvent(Environment env, QString soundId)
      : TKestrumEvent(std::move(env), QStringLiteral("Kestrum.SMS"), std::move(soundId), true) {}
};

// A new event of one of the program's kinds, without sender; nil for any other ID.
kapi::ComPtr<TKestrumEvent> MakeKestrumEvent(const TKestrumEvent::Environment& env, const QString& typeId);

}  // namespace kestrum
