/*
 * Builds a logged-in roster test world around a real client engine. A global environment registers
 * three event types on the services object for the whole run and clears the instance services
 * afterwards. Each SetUp creates the engine with own JID me@localhost/home, a contacts list and a
 * system list, and a RosterListController wired to fakes. A StanzaRelay captures outgoing text in
 * `sent`. Receive and Push feed server stanzas in through the engine's debug input, then flush
 * posted Qt events so list changes are visible at once. TakeSent drains the capture.
 */
#include "RosterFixture.h"

#include <QCoreApplication>

#include "contacts/ContactTreeModel.h"
#include "core/Localization.h"
#include "core/Paths.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "plugins/InstanceCreators.h"
#include "support/program/SettingsInDir.h"
#include "support/program/StanzaRelay.h"

namespace kestrum::test {

namespace {

// Event types for the contact commands; the program's own requests come from the services
// object's factories.
ServicesEnvironment* MakeEnvironment() {
  // The second lambda undoes the first one's SetInstanceServices call.
  return new ServicesEnvironment(
      [](TKAPIServices& services) {
        // Two sendable types and one that only comes in.
        kapi::Check(services.RegisterEventType(kapi::BStr(u"Kestrum.Message").Get(), kapi::BStr(u"Message").Get(), 21,
                                               VARIANT_FALSE));
        kapi::Check(services.RegisterEventType(kapi::BStr(u"Kestrum.ChatMsg").Get(), kapi::BStr(u"Chat").Get(), 22,
                                               VARIANT_FALSE));
        kapi::Check(services.RegisterEventType(kapi::BStr(u"Kestrum.Headline").Get(), kapi::BStr(u"Headline").Get(), 23,
                                               VARIANT_TRUE));
        SetInstanceServices(&services);
      },
      [](TKAPIServices&) { SetInstanceServices(nullptr); });
}
// gtest takes ownership of the environment and runs it around all tests. The returned pointer is
// kept only to trigger the registration.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(MakeEnvironment());

}  // namespace

void RosterFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  settings = SettingsInDir(dir);
  // The contact commands tests rely on Chat being the default event.
  settings->defaultEvent = QStringLiteral("Kestrum.ChatMsg");
  icons.Load(Paths::ProgramDir());
  // Online and Offline must map to distinct indices so tests can tell presence states apart
  // through ImageOf.
  ASSERT_GE(Icon("Kestrum.Icon.Online"), 0);
  ASSERT_NE(Icon("Kestrum.Icon.Online"), Icon("Kestrum.Icon.Offline"));

  engine = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client")).As<IStanzer>();
  ASSERT_TRUE(engine);
  auto own = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
  kapi::Write(own.Get(), &IJID::Parse, u"me@localhost/home");
  kapi::Check(engine->put_JID(own.Get()));

  contacts = std::make_unique<TContactListEx>(timers);
  system = std::make_unique<TContactListEx>(timers);
  system->SetOptions(TContactListOptions::SystemList());
  system->Reset();
  // Parts holds references to fixture-owned fakes. The sound callback appends each played sound id
  // to `sounds`.
  controller = std::make_unique<RosterListController>(
      &Services(), engine,
      RosterListController::Parts{*contacts, *system, *settings, timers, icons, notices, dialogs, events, status,
                                  [this](const QString& id) { sounds << id; }, &messageWindows});
  auto relay = kapi::Make<StanzaRelay>(*controller, sent);
  // The notifier is kept so TearDown can unregister it from the engine.
  notifier = relay->Unknown();
  kapi::Check(engine->RegisterNotifier(notifier.Get()));
}

void RosterFixture::TearDown() {
  // The notifier is removed before the controller is destroyed, so the engine cannot call into a
  // dead controller. Posted events are flushed first so none run after the reset.
  if (engine && notifier) engine->RemoveNotifier(notifier.Get());
  QCoreApplication::sendPostedEvents();
  controller.reset();
  engine = nullptr;
}

void RosterFixture::Receive(const QString& text) {
  auto debug = engine.As<IJCDebugSupport>();
  ASSERT_TRUE(debug);
  const auto data = kapi::ToBStr(text);
  kapi::Check(debug->DebugData(data.Get()));
  // Flushing here makes list updates from this stanza visible before Receive returns.
  QCoreApplication::sendPostedEvents();
}

void RosterFixture::Push(const QString& itemXml) {
  // The static counter gives each push a unique id across the whole run, not just within one test.
  static int id = 0;
  Receive(QStringLiteral("<iq type='set' id='push%1'><query xmlns='jabber:iq:roster'>%2</query></iq>")
              .arg(++id)
              .arg(itemXml));
}

QString RosterFixture::TakeSent() {
  // Joins captured stanzas with newlines and clears them, so successive calls never return the
  // same stanza twice.
  const QString text = sent->join(QLatin1Char('\n'));
  sent->clear();
  return text;
}

// Tests treat an empty result as the roster having no item for that jid.
kapi::ComPtr<IJabberRosterItem> RosterFixture::Item(const QString& jid) {
  auto roster = kapi::ReadRef(engine.Get(), &IStanzer::get_Roster);
  auto address = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.JID")).As<IJID>();
  kapi::Write(address.Get(), &IJID::Parse, kapi::View(jid));
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Find(address.Get(), item.Out()));
  return item;
}

QString RosterFixture::GroupOf(const TContactListEx& list, const QString& jid) const {
  const TContactNodeData* node = list.FindContact(jid);
  // Returns an empty string for a missing row and for a row with no parent.
  return node && node->parent ? node->parent->caption : QString();
}

int RosterFixture::ImageOf(const TContactListEx& list, const QString& jid) const {
  const TContactNodeData* node = list.FindContact(jid);
  // -100 marks a missing row, so it cannot be mistaken for a real image index.
  return node ? node->imageIndex : -100;
}

void RosterFixture::LoggedIn() {
  // Completes the roster connect step, so the controller behaves as after login.
  controller->ConnectStepStart(QStringLiteral("Kestrum.Jabber.Roster"));
  controller->ProcedureComplete();
}

void RosterFixture::AnnounceGateOpens() {
  // Fires only active timers whose interval equals the announce delay. Other timers, such as
  // notice timers, are left running.
  for (FakeTimer* timer : timers.Timers())
    if (timer->IsActive() && timer->Interval() == std::chrono::milliseconds(RosterListController::kAnnounceDelayMs))
      timer->Fire();
  ASSERT_TRUE(controller->Announcing());
}

std::vector<FakeTimer*> RosterFixture::NoticeTimers() const {
  std::vector<FakeTimer*> result;
  // Notice timers are recognized by being active with the notice lifetime as interval.
  for (FakeTimer* timer : timers.Timers())
    if (timer->IsActive() && timer->Interval() == std::chrono::milliseconds(RosterListController::kNoticeLifeMs))
      result.push_back(timer);
  return result;
}

}  // namespace kestrum::test
