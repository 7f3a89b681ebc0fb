#include "events/KestrumEvents.h"

#include <QCoreApplication>

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "events/EventTypes.h"
#include "kapi/Properties.h"
#include "notify/NotifyController.h"

namespace kestrum {

namespace {

void BringProgramToFront(const EventEnvironment& env) {
  if (env.bringProgramToFront) env.bringProgramToFront();
}

// Lets go of a reference once the event loop runs again, so that an object may drop the last
// reference to itself from inside its own timer's callback.
void ReleaseLater(kapi::ComPtr<IKAPIEvent> ref) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [ref = std::move(ref)] {}, Qt::QueuedConnection);
}

}  // namespace

void TMsgEvent::Open() {
  if (!env_->windows) return;
  env_->windows->UpdateWaitingIndications();
  env_->windows->OpenReadWindow(this, Message(), RosterItem(), SystemMode());
  BringProgramToFront(*env_);
}

void TMsgEvent::Send() {
  if (env_->messageWindows) env_->messageWindows->StartMessage(SenderText());
}

void TMsgEvent::WriteHistory() { WriteRecord(ItemBareJID(), ItemName(), Body()); }

// Without chat windows (a program built without them) a chat request is read like a message.
void TChatMsgEvent::Open() {
  if (env_->messageWindows) {
    env_->messageWindows->OpenChat(this, Message(), RosterItem());
    return;
  }
  if (!env_->windows) return;
  env_->windows->OpenReadWindow(this, Message(), RosterItem(), false);
  BringProgramToFront(*env_);
}

void TChatMsgEvent::Send() {
  if (env_->messageWindows) env_->messageWindows->StartChat(SenderText());
}

void TChatMsgEvent::WriteHistory() {
  WriteRecord(ItemBareJID(), ItemName(), LocalizedFormat(QStringLiteral("SIncomingChatRequest"), {ItemName()}));
}

void TSubscriptionEvent::Open() {
  if (!env_->windows) return;
  env_->windows->OpenSubscriptionWindow(this, RosterItem(), Message());
  BringProgramToFront(*env_);
}

void THeadlineEvent::Queue() {
  const QString sender = SenderText();
  const QString subject =
      Message() ? QString::fromStdU16String(kapi::Read(Message(), &IJabberMessage::get_Subject)) : QString();
  const QString url =
      Message() ? QString::fromStdU16String(kapi::Read(Message(), &IJabberMessage::get_URL)) : QString();
  WriteRecord(BareJID(sender), DisplayName(env_->engine, sender), subject, Body(), url);
  if (!env_->notices || !env_->timers) return;

  // The entry's click action keeps the event alive until the entry is spent.
  kapi::ComPtr<THeadlineEvent> self(this);
  const QIcon icon = env_->icon ? env_->icon(TypeID()) : QIcon();
  entry_ = env_->notices->AddEntry(
      subject, kNoticeHeadline,
      [self](const NotifyEntry&) {
        self->Spend();
        if (self->env_->viewHeadlines) self->env_->viewHeadlines();
      },
      icon);
  if (env_->settings && env_->settings->IsPopupEvent(TypeID())) env_->notices->Popup(false, true);
  timer_ = env_->timers->CreateTimer();
  timer_->SetSingleShot(true);
  timer_->onTimeout = [this] { Spend(); };
  timer_->Start(kSpentAfter);
}

void THeadlineEvent::Spend() {
  if (timer_) timer_->Stop();
  const NotifyEntry entry = entry_.lock();
  if (!entry || !entry->HasClickAction()) return;
  // Dropping the click action drops the reference it holds; keep the event until later.
  ReleaseLater(kapi::ComPtr<IKAPIEvent>(this));
  entry->clickAction = nullptr;
  entry->colour = kNoticeSpent;
  env_->notices->UpdateEntry(entry);
}

// The file receive window comes with file transfer; until then an offer opens nothing.
void TFileEvent::Open() {}

void TFileEvent::WriteHistory() {
  WriteRecord(ItemBareJID(), ItemName(), LocalizedFormat(QStringLiteral("SIncomingFile"), {ItemName()}));
}

kapi::ComPtr<TKestrumEvent> MakeKestrumEvent(const TKestrumEvent::Environment& env, const QString& typeId) {
  const TKestrumEventTypeInfo* info = FindKestrumEventType(typeId);
  if (!info) return nullptr;
  const QString sound = QString::fromUtf16(info->SoundID);
  if (typeId == QLatin1String("Kestrum.Message")) return kapi::Make<TMsgEvent>(env, typeId, sound, true);
  if (typeId == QLatin1String("Kestrum.ChatMsg")) return kapi::Make<TChatMsgEvent>(env, sound);
  if (typeId == QLatin1String("Kestrum.Headline")) return kapi::Make<THeadlineEvent>(env, sound);
  if (typeId == QLatin1String("Kestrum.SysMessage")) return kapi::Make<TSysMsgEvent>(env, typeId, sound, 0);
  if (typeId == QLatin1String("Kestrum.AuthRequest")) return kapi::Make<TSubscriptionEvent>(env);
  if (typeId == QLatin1String("Kestrum.SubApproved")) return kapi::Make<TSysMsgEvent>(env, typeId, sound, 1);
  if (typeId == QLatin1String("Kestrum.SubDenied")) return kapi::Make<TSysMsgEvent>(env, typeId, sound, 2);
  if (typeId == QLatin1String("Kestrum.FileTrans")) return kapi::Make<TFileEvent>(env, sound);
  if (typeId == QLatin1String("Kestrum.SMS")) return kapi::Make<TSMSEvent>(env, sound);
  return nullptr;
}

}  // namespace kestrum
