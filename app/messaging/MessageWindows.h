// The compose and chat windows as the rest of the program reaches them: at most one chat window
// per contact (bare JID), which a further chat from that contact or a new chat brings forward,
// and compose windows, one per contact while it is open. Each window has its controller; the
// windows keep their placement, compose windows one per contact.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

#include "messaging/MessageWindowPorts.h"
#include "messaging/MessageWindowViews.h"
#include "ports/MessagePorts.h"

class QWidget;

namespace kestrum {

class ChatController;
class ComposeController;
class TChatMsgForm;
class TEmoticonScheme;
class TIconSetManager;
class TMsgSendForm;
class WindowGeometryStore;

class MessageWindows final : public MessageWindowsPort {
 public:
  struct Services {
    MessageWindowPorts ports;
    WindowGeometryStore* geometry = nullptr;
    const TIconSetManager* icons = nullptr;
    std::function<QIcon(const QString& iconId)> icon;
    // The emoticon scheme in use, or none.
    std::function<const TEmoticonScheme*()> emoticons;
    // Opens the waiting chat events from a contact (bare JID), so they land in its window.
    std::function<void(const QString& bareJid)> openWaitingChats;
    // "Add Recipients...": the contact picker, answering with the contacts chosen.
    std::function<void(QWidget* parent, std::function<void(std::vector<Recipient>)> chosen)> pickContacts;
    std::function<void()> bringProgramToFront;
  };

  explicit MessageWindows(Services services);
  ~MessageWindows() override;

  void OpenChat(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item) override;
  bool ShowInOpenChat(IJabberMessage* message) override;
  void StartChat(const QString& jid) override;
  void StartMessage(const QString& jid) override;
  void AddStatusLine(const QString& jid, const QString& text) override;
  void ShowNotDelivered(IJabberMessage* error) override;

  // The open windows for a contact, resource ignored; none when closed.
  TChatMsgForm* ChatWindow(const QString& jid) const;
  TMsgSendForm* ComposeWindow(const QString& jid) const;
  ChatController* ChatControllerFor(const QString& jid) const;
  ComposeController* ComposeControllerFor(const QString& jid) const;
  QList<QWidget*> OpenWindows() const;
  void CloseAll();

 private:
  struct Chat {
    QPointer<TChatMsgForm> form;
    QPointer<ChatController> controller;
  };
  struct Compose {
    QPointer<TMsgSendForm> form;
    QPointer<ComposeController> controller;
  };

  const Chat* FindChat(const QString& jid) const;
  const Compose* FindCompose(const QString& jid) const;
  // A new chat window for jid, shown, with the contact's waiting chats in it (but the one given).
  Chat NewChat(const QString& jid, IKAPIEvent* event, IJabberMessage* message);
  void Prune();

  Services services_;
  QList<Chat> chats_;
  QList<Compose> composes_;
  std::map<QString, std::unique_ptr<WindowGeometryStore>> placements_;
};

}  // namespace kestrum
