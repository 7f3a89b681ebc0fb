/*
 * Builds one services object for the whole test program and, for each test, wires a real engine,
 * notice controller and event queue to recording fakes. The program's event types other than
 * "Kestrum.SMS" and its event creator are registered once, and the creator hands every event the
 * shared EventEnvironment that SetUp refills per test. SetUp also routes the services' queue,
 * completion and history hooks to this test's queue and history list, and makes a relay the
 * engine's notifier. TearDown clears hooks and environment before destroying queue and notices,
 * delivering posted Qt events before and after. Helpers queue events as the program does, feed
 * server text to the engine and click notice entries.
 */
#include "EventsFixture.h"

#include <QCoreApplication>

#include "core/Localization.h"
#include "core/Paths.h"
#include "events/ContactJID.h"
#include "events/KestrumEvents.h"
#include "events/TKestrumEventCreator.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "support/program/SettingsInDir.h"
#include "support/program/StanzaRelay.h"

namespace kestrum::test {

namespace {

// Created once and shared by pointer with the creator registered at program start; SetUp resets
// and refills this same object, so events made in any test see that test's fakes.
std::shared_ptr<EventEnvironment> environment = std::make_shared<EventEnvironment>();

// The program's event types, all but "Kestrum.SMS", and its event creator.
ServicesEnvironment* MakeEnvironment() {
  return new ServicesEnvironment([](TKAPIServices& services) {
    for (const auto& type : KestrumEventTypes()) {
      const QString id = QString::fromUtf16(type.ID);
      if (id == QLatin1String("Kestrum.SMS")) continue;
      // A type with an empty NameKey shows its ID as its name.
      const QString name = type.NameKey[0] ? LocalizedText(QString::fromLatin1(type.NameKey)) : id;
      kapi::Check(services.RegisterEventType(kapi::ToBStr(id).Get(), kapi::ToBStr(name).Get(), 0,
                                             type.Sendable ? VARIANT_FALSE : VARIANT_TRUE));
    }
    kapi::Check(services.RegisterClassFactory(kapi::Make<TKestrumEventCreator>(environment).Get()));
  });
}
// Adding the environment during static initialisation makes gtest set it up before any test runs;
// the pointer is kept only to force the call.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(MakeEnvironment());

}  // namespace

EventEnvironment& SharedEnvironment() { return *environment; }
TKestrumEvent::Environment SharedEnvironmentPtr() { return environment; }

// With no message the body is empty, and with no queue attached waitingWhenOpened is -1.
void FakeWindows::OpenReadWindow(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem*, bool systemMode) {
  opened.push_back({event,
                    message ? QString::fromStdU16String(kapi::Read(message, &IJabberMessage::get_Body)) : QString(),
                    systemMode, false, queue ? queue->Count() : -1});
}

void FakeWindows::OpenSubscriptionWindow(IKAPIEvent* event, IJabberRosterItem*, IJabberMessage* request) {
  opened.push_back({event, QString::fromStdU16String(kapi::Read(request, &IJabberMessage::get_Body)), false, true,
                    queue ? queue->Count() : -1});
}

void EventsFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  settings = SettingsInDir(dir);
  // Popups start off, so a test must add a type to popupWindowEvents to see the view shown.
  settings->popupAllEvents = false;
  settings->popupWindowEvents.clear();
  auto object = Services().CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client"));
  ASSERT_TRUE(object);
  engine = object.As<IStanzer>();
  kapi::Check(engine->put_JID(MakeJID(&Services(), QStringLiteral("me@example.org/home")).Get()));
  notices = std::make_unique<NotifyController>(noticeView, timers);

  EventEnvironment& env = SharedEnvironment();
  // Reset first so no pointer from the previous test survives in a field this test leaves unset.
  env = EventEnvironment{};
  env.services = &Services();
  env.engine = engine.Get();
  env.settings = settings.get();
  env.timers = &timers;
  env.notices = notices.get();
  env.windows = &windows;
  env.status = &status;
  env.playSound = [this](const QString& id) { sounds << id; };
  env.viewHeadlines = [this] { ++headlinesViewed; };

  EventQueue::Ports ports;
  ports.services = &Services();
  ports.engine = engine.Get();
  ports.settings = settings.get();
  ports.notices = notices.get();
  ports.lists = &lists;
  ports.status = &status;
  ports.windows = &windows;
  ports.changed = [this] { ++queueChanges; };
  queue = std::make_unique<EventQueue>(ports);
  // Set after the queue exists so opened windows can record how many events were still waiting.
  windows.queue = queue.get();
  // These hooks send what components ask of the services to this test's queue and history;
  // TearDown clears them before the queue goes.
  Services().OnQueueEvent = [this](IKAPIEvent* event) { queue->Queue(event); };
  Services().OnEventCompleted = [this](IKAPIEvent* event) { queue->Completed(event); };
  Services().OnWriteEventToDB = [this](const TKAPIHistoryRecord& record) { history.push_back(record); };
  // The relay hands the engine's notifications to the traffic handler and appends what the engine
  // would send to the shared sent list.
  traffic = std::make_unique<IncomingTraffic>(SharedEnvironmentPtr(), *queue, lists, &exchange);
  auto relay = kapi::Make<StanzaRelay>(*traffic, sent);
  notifier = relay->Unknown();
  kapi::Check(engine->RegisterNotifier(notifier.Get()));
}

void EventsFixture::TearDown() {
  // Hooks and the environment are cleared before traffic, queue and notices are destroyed, so
  // neither still points at them afterwards.
  QCoreApplication::sendPostedEvents();
  windows.opened.clear();
  Services().OnQueueEvent = nullptr;
  Services().OnEventCompleted = nullptr;
  Services().OnWriteEventToDB = nullptr;
  SharedEnvironment() = EventEnvironment{};
  traffic.reset();
  queue.reset();
  notices.reset();
  // Whatever headline timers are left go with the events that own them.
  QCoreApplication::sendPostedEvents();
  engine = nullptr;
  notifier = nullptr;
}

// Posted Qt events are delivered before returning, so work the engine posts on receiving is done
// when the test checks.
void EventsFixture::Receive(const QString& xml) {
  auto debug = engine.As<IJCDebugSupport>();
  ASSERT_TRUE(debug);
  kapi::Check(debug->DebugData(kapi::ToBStr(xml).Get()));
  QCoreApplication::sendPostedEvents();
}

// The body also becomes the subject, which headlines show as their text; OnQueue must succeed, so
// a refused type has to be queued by hand.
kapi::ComPtr<TKestrumEvent> EventsFixture::Queue(const QString& typeId, const QString& jid, const QString& body) {
  auto event = MakeKestrumEvent(SharedEnvironmentPtr(), typeId);
  event->SetSender(MakeJID(&Services(), jid).Get());
  kapi::ComPtr<IUnknown> object;
  kapi::Check(Services().CreateInstance(kapi::ToBStr(QStringLiteral("Kestrum.Jabber.Message")).Get(), object.Out()));
  auto message = object.As<IJabberMessage>();
  kapi::Write(message.Get(), &IJabberMessage::put_Body, kapi::View(body));
  kapi::Write(message.Get(), &IJabberMessage::put_Subject, kapi::View(body));
  event->SetMessage(message.Get());
  kapi::Check(event->OnQueue());
  return event;
}

void EventsFixture::AddContact(const QString& jid, const QString& name) {
  auto roster = kapi::ReadRef(engine.Get(), &IStanzer::get_Roster);
  kapi::ComPtr<IJabberRosterItem> item;
  kapi::Check(roster->Add(item.Out()));
  kapi::Check(item->put_JID(MakeJID(&Services(), jid).Get()));
  kapi::Write(static_cast<IJabberObject*>(item.Get()), &IJabberObject::put_Name, kapi::View(name));
}

// Leaves the shared list empty, so the next call returns only what was sent after this one.
QStringList EventsFixture::TakeSent() { return std::exchange(*sent, {}); }

// A count other than one is recorded as a failure, yet the first entry is still returned, or a
// null entry when there are none.
NotifyEntry EventsFixture::OnlyEntry() const {
  EXPECT_EQ(notices->Entries().size(), 1u);
  return notices->Entries().empty() ? NotifyEntry() : notices->Entries().front();
}

QStringList EventsFixture::EntryTexts() const {
  QStringList texts;
  for (const auto& entry : notices->Entries()) texts << entry->text;
  return texts;
}

// The action is copied before it is called because a click may remove the entry's own action, as
// spent entries show.
void EventsFixture::Click(const NotifyEntry& entry) {
  ASSERT_TRUE(entry->HasClickAction());
  const auto action = entry->clickAction;
  action(entry);
}

}  // namespace kestrum::test
