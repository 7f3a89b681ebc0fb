#include "main/StandInWindows.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

void MessageBoxQuestions::AskYesNo(const QString& text, std::function<void(bool yes)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                              QMessageBox::Yes | QMessageBox::No, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) mutable {
    answer(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->open();
}

void NoUserStatusPart::SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& status,
                                            int showCode) {
  kapi::ComPtr<IUnknown> object;
  kapi::Check(services_->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Presence")).Get(), object.Out()));
  auto presence = object.As<IJabberPresence>();
  kapi::ComPtr<IUnknown> jidObject;
  kapi::Check(services_->CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.JID")).Get(), jidObject.Out()));
  auto to = jidObject.As<IJID>();
  if (!presence || !to) throw kapi::Error("Could not create a presence");
  const qsizetype slash = jid.indexOf(u'/');
  kapi::Write(to.Get(), &IJID::Parse, kapi::View(fullJid || slash < 0 ? jid : jid.left(slash)));
  kapi::Check(presence->put_ToJID(to.Get()));
  const JabberPresenceType type = kind == PresenceKind::Unavailable    ? presUnavailable
                                  : kind == PresenceKind::Invisible    ? presInvisible
                                  : kind == PresenceKind::Subscribe    ? presSubscribe
                                  : kind == PresenceKind::Subscribed   ? presSubscribed
                                  : kind == PresenceKind::Unsubscribe  ? presUnsubscribe
                                  : kind == PresenceKind::Unsubscribed ? presUnsubscribed
                                                                       : presAvailable;
  kapi::Check(presence->put_PresType(type));
  const JabberShowType show = showCode == 2   ? stChat
                              : showCode == 3 ? stAway
                              : showCode == 4 ? stExAway
                              : showCode == 5 ? stDND
                                              : stNone;
  if (type == presAvailable) kapi::Check(presence->put_ShowType(show));
  kapi::Write(presence.Get(), &IJabberPresence::put_Status, kapi::View(status));
  kapi::Check(engine_->SendPacket(presence.Get()));
}

}  // namespace kestrum
