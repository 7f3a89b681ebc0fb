/*
 * Keeps the user's current status code and text and sends them as broadcast presence while
 * connected. User choices, the automatic steps reported by the InactivityMonitor through AutoAway,
 * a refused invisible presence and connection events all end by changing code_ and text_, then
 * calling Broadcast and ShowStatus. resume_ carries a chosen status across a connection lost by
 * error. beforeInvisible_ holds the status to return to when invisibility is refused. Program
 * callbacks reach the rest of the program, and each is checked before use.
 */
#include "status/StatusController.h"

#include "core/Localization.h"
#include "core/Settings.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "ports/CreateByID.h"
#include "status/StatusCodes.h"

namespace kestrum {

namespace {

QString ReadText(IJID* jid, HRESULT (IJID::*getter)(BSTR*)) {
  // A null JID reads as empty text, which FromOwnAccount relies on for a packet with no sender.
  return jid ? QString::fromStdU16String(kapi::Read(jid, getter)) : QString();
}

JabberPresenceType TypeOf(PresenceKind kind) {
  switch (kind) {
    case PresenceKind::Available:
      return presAvailable;
    case PresenceKind::Unavailable:
      return presUnavailable;
    case PresenceKind::Invisible:
      return presInvisible;
    case PresenceKind::Subscribe:
      return presSubscribe;
    case PresenceKind::Subscribed:
      return presSubscribed;
    case PresenceKind::Unsubscribe:
      return presUnsubscribe;
    case PresenceKind::Unsubscribed:
      return presUnsubscribed;
  }
  // Reached only for a value outside the enumerators, which is then treated as available.
  return presAvailable;
}

QString IdleText(int code) {
  // For example, code kAway gives the localized away name followed by the localized idle word in
  // parentheses.
  return status::Name(code) + QStringLiteral(" (") + LocalizedText(QStringLiteral("SIdle")) + QLatin1Char(')');
}

}  // namespace

StatusController::StatusController(IKAPIServices* services, kapi::ComPtr<IStanzer> engine, TSettings& settings,
                                   TimerFactory& timers, IdleSource& idle, StatusView& view, Program program)
    : services_(services),
      engine_(std::move(engine)),
      settings_(settings),
      view_(view),
      program_(std::move(program)),
      monitor_(idle, timers,
               InactivityMonitor::Reports{
                   [this] { Guarded([this] { Apply(autoAway_.AwayIdle(code_, AutoOptions())); }); },
                   [this] { Guarded([this] { Apply(autoAway_.ExtendedAwayIdle(code_, AutoOptions())); }); },
                   [this] { Guarded([this] { Apply(autoAway_.Activity()); }); },
                   [this] { Guarded([this] { Apply(autoAway_.ScreenSaverStarted(code_, AutoOptions())); }); },
                   [this] { Guarded([this] { Apply(autoAway_.ScreenSaverEnded()); }); }}) {
  if (!engine_) throw kapi::Error("The status needs the engine");
}

void StatusController::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    // With no reportFailure callback the exception is swallowed.
    if (program_.reportFailure) program_.reportFailure(std::current_exception());
  }
}

AutoAway::Options StatusController::AutoOptions() const {
  return {settings_.autoAway, settings_.autoXA, settings_.XAScreenSaver};
}

QString StatusController::DefaultText(int code) const {
  QString text;
  settings_.GetDefaultStatusText(code, text);
  return text;
}

bool StatusController::IsConnected() const {
  VARIANT_BOOL connected = VARIANT_FALSE;
  // A failed query counts as disconnected.
  return SUCCEEDED(engine_->get_Connected(&connected)) && connected != VARIANT_FALSE;
}

// ---------------------------------------------------------------------------------------------
// Choosing

void StatusController::ChooseStatus(int code) {
  // Offline does not change code_ here; it only asks the program to disconnect.
  if (code == status::kOffline) {
    if (program_.disconnect) program_.disconnect();
    return;
  }
  if (code < status::kOffline || code > status::kInvisible) return;
  // Remembered only on entering invisible, so choosing invisible twice keeps the status from
  // before the first time.
  if (code == status::kInvisible && code_ != status::kInvisible) beforeInvisible_ = Chosen{code_, text_};
  // Invisible keeps the current text, which the remembered status brings back if the server
  // refuses invisibility.
  if (code != status::kInvisible) text_ = DefaultText(code);
  code_ = code;
  // The user's own choice replaces whatever a lost connection would have brought back.
  resume_.reset();
  if (IsConnected()) {
    Broadcast();
    ShowStatus();
  } else if (program_.connecting && program_.connecting()) {
    return;
  } else if (program_.connect) {
    program_.connect();
  }
}

void StatusController::ChangeStatusText(const QString& text) {
  text_ = text;
  if (IsConnected()) Broadcast();
}

void StatusController::ChooseStoredMessage(const QString& name) {
  settings_.GetStatusText(name, code_, text_);
  if (IsConnected()) Broadcast();
}

QStringList StatusController::StoredMessageNames() const {
  QStringList names;
  // Lists only the stored messages for the current code and skips null entries.
  for (const auto& message : settings_.statusMsgs)
    if (message && message->statusType == code_) names << message->name;
  return names;
}

void StatusController::GoOffline(bool announce) {
  code_ = status::kOffline;
  resume_.reset();
  if (announce) Broadcast();
}

// ---------------------------------------------------------------------------------------------
// Presence

void StatusController::Broadcast() {
  auto presence = CreateByID<IJabberPresence>(services_, u"Kestrum.Jabber.Presence");
  // The code decides both the presence type and the show: extended away becomes available presence
  // with the extended-away show.
  const auto kind = status::PresenceFor(code_);
  kapi::Check(presence->put_PresType(kind.type));
  kapi::Check(presence->put_ShowType(kind.show));
  kapi::Write(presence.Get(), &IJabberPresence::put_Status, kapi::View(text_));
  kapi::Check(engine_->SendPacket(presence.Get()));
}

void StatusController::SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& text,
                                            int showCode) {
  auto to = CreateByID<IJID>(services_, u"Kestrum.Jabber.JID");
  kapi::Write(to.Get(), &IJID::Parse, kapi::View(jid));
  // For a bare address the JID is parsed again from its own base, which drops the resource.
  if (!fullJid) kapi::Write(to.Get(), &IJID::Parse, kapi::View(ReadText(to.Get(), &IJID::get_Base)));
  auto presence = CreateByID<IJabberPresence>(services_, u"Kestrum.Jabber.Presence");
  kapi::Check(presence->put_ToJID(to.Get()));
  kapi::Check(presence->put_PresType(TypeOf(kind)));
  // A show value goes only with available presence; every other kind sends stNone.
  kapi::Check(presence->put_ShowType(kind == PresenceKind::Available ? status::PresenceFor(showCode).show : stNone));
  kapi::Write(presence.Get(), &IJabberPresence::put_Status, kapi::View(text));
  kapi::Check(engine_->SendPacket(presence.Get()));
}

void StatusController::Apply(const std::optional<AutoAway::Change>& change) {
  if (!change) return;
  code_ = change->code;
  text_ = change->idleText ? IdleText(change->code) : DefaultText(change->code);
  Broadcast();
  ShowStatus();
}

// An error presence from our own account or its server answers our own presence: the only one
// we send that a server may refuse is invisible, which servers of today do not know.
bool StatusController::FromOwnAccount(IJabberPresence* presence) const {
  const auto from = kapi::ReadRef(static_cast<IJabberPacket*>(presence), &IJabberPacket::get_FromJID);
  const auto own = kapi::ReadRef(static_cast<IJabberObject*>(engine_.Get()), &IJabberObject::get_JID);
  const QString sender = ReadText(from.Get(), &IJID::get_Base);
  if (sender.isEmpty()) return true;
  const QString ownServer = ReadText(own.Get(), &IJID::get_Server);
  return sender.compare(ReadText(own.Get(), &IJID::get_Base), Qt::CaseInsensitive) == 0 ||
         sender.compare(ownServer, Qt::CaseInsensitive) == 0;
}

void StatusController::Presence(IJabberPresence* presence) {
  // An error presence is considered only while invisible; at any other code it is ignored.
  if (!presence || code_ != status::kInvisible) return;
  if (kapi::ReadValue(presence, &IJabberPresence::get_PresType) != presError || !FromOwnAccount(presence)) return;
  // The remembered status is used unless it is missing or offline. For example, choosing invisible
  // while offline remembers offline, and a refusal then goes back to available with its default
  // text.
  const Chosen back = beforeInvisible_ && beforeInvisible_->code != status::kOffline
                          ? *beforeInvisible_
                          : Chosen{status::kAvailable, DefaultText(status::kAvailable)};
  beforeInvisible_.reset();
  if (program_.tellUser) program_.tellUser(LocalizedText(QStringLiteral("SInvisibleRefused")));
  code_ = back.code;
  text_ = back.text;
  Broadcast();
  ShowStatus();
}

// ---------------------------------------------------------------------------------------------
// Connection

void StatusController::ProcedureComplete() {
  lostByError_ = false;
  if (resume_) {
    code_ = resume_->code;
    text_ = resume_->text;
    resume_.reset();
  } else {
    // Without a remembered status, offline becomes available, while any other code chosen before
    // connecting is kept. Either way the text is the available default.
    if (code_ == status::kOffline) code_ = status::kAvailable;
    text_ = DefaultText(status::kAvailable);
  }
  Broadcast();
  ShowStatus();
  using std::chrono::milliseconds;
  // The settings hold minutes: an autoAwayTime of 5 gives 300000 ms. Casting to long long keeps
  // the multiplication from overflowing int.
  monitor_.Start(milliseconds(static_cast<long long>(settings_.autoAwayTime) * 60000),
                 milliseconds(static_cast<long long>(settings_.autoXATime) * 60000));
}

void StatusController::Disconnected(bool lostByError) {
  if (lostByError) {
    // Reconnecting brings back what the user chose, not an automatic step; a failed attempt
    // (status already offline) keeps what an earlier loss remembered.
    if (autoAway_.Active())
      resume_ = Chosen{autoAway_.RememberedCode(), DefaultText(autoAway_.RememberedCode())};
    else if (code_ != status::kOffline)
      resume_ = Chosen{code_, text_};
  } else {
    resume_.reset();
  }
  lostByError_ = lostByError;
  // code_ and autoAway_ are reset only after resume_ has read them above.
  code_ = status::kOffline;
  text_.clear();
  autoAway_.Reset();
  // The monitor stays stopped until the next ProcedureComplete starts it again.
  monitor_.Stop();
  ShowStatus();
}

// ---------------------------------------------------------------------------------------------
// Showing

void StatusController::ShowStatus() {
  StatusDisplay display;
  display.code = code_;
  // The display follows the engine's connection rather than code_: while disconnected it shows
  // offline whatever code_ holds.
  const bool connected = IsConnected();
  if (connected) {
    display.buttonIconId = display.trayIconId = status::IconId(code_);
    display.buttonCaption = status::Name(code_);
    display.trayHint = program_.appName + QStringLiteral(": ") + status::Name(code_);
  } else {
    display.buttonIconId = status::IconId(status::kOffline);
    display.buttonCaption = status::Name(status::kOffline);
    // Only the tray tells a loss by error apart, with the disconnected icon and text; the button
    // shows plain offline in both cases.
    display.trayIconId = lostByError_ ? status::DisconnectedIconId() : status::IconId(status::kOffline);
    display.trayHint = program_.appName + QStringLiteral(": ") +
                       (lostByError_ ? LocalizedText(QStringLiteral("SDisconnected")) : status::Name(status::kOffline));
  }
  const QString account = program_.accountName ? program_.accountName() : QString();
  // The window caption is the account name, or the application name when there is none.
  display.windowCaption = account.isEmpty() ? program_.appName : account;
  view_.ShowStatus(display);
  if (program_.shown) program_.shown();
}

void StatusController::ShowContactStatusMessage(const QString& jid) {
  QString bareJid, text;
  if (ContactStatusText(jid, bareJid, text) && program_.showContactStatus) program_.showContactStatus(bareJid, text);
}

bool StatusController::ContactStatusText(const QString& jid, QString& bareJid, QString& text) const {
  auto roster = kapi::ReadRef(engine_.Get(), &IStanzer::get_Roster);
  // No roster, an unknown contact or a failed lookup returns false and leaves both outputs
  // untouched.
  if (!roster) return false;
  auto parsed = CreateByID<IJID>(services_, u"Kestrum.Jabber.JID");
  kapi::Write(parsed.Get(), &IJID::Parse, kapi::View(jid));
  kapi::ComPtr<IJabberRosterItem> item;
  if (FAILED(roster->Find(parsed.Get(), item.Out())) || !item) return false;
  bareJid = ReadText(parsed.Get(), &IJID::get_Base);
  text.clear();
  // A contact without presence still returns true, with empty text.
  if (auto presence = kapi::ReadRef(item.Get(), &IJabberRosterItem::get_Presence))
    text = QString::fromStdU16String(kapi::Read(presence.Get(), &IJabberPresence::get_Status));
  return true;
}

}  // namespace kestrum
