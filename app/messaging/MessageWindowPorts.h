// What the compose and chat window controllers reach, and the contact a window writes to.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"

namespace kestrum {

class EncryptionPort;
class MessageSendPort;
class TSettings;
class TimerFactory;

struct MessageWindowPorts {
  IKAPIServices* services = nullptr;
  IStanzer* engine = nullptr;
  TSettings* settings = nullptr;
  TimerFactory* timers = nullptr;
  MessageSendPort* sender = nullptr;
  EncryptionPort* encryption = nullptr;
  // The user's name in the chat log.
  std::function<QString()> nickname;
  std::function<void(const QString& soundId)> playSound;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

struct MessageContact {
  kapi::ComPtr<IJabberRosterItem> item;
  QString bareJid;
  QString name;      // the roster name, else the bare JID
  QString givenJid;  // the address the window was opened for
  // Where messages go: the sender of the contact's last presence, else the address given.
  QString TargetJID() const;
};

// The contact for jid: its roster item, a temporary one when it is not on the roster.
MessageContact ContactFor(const MessageWindowPorts& ports, const QString& jid);

}  // namespace kestrum
