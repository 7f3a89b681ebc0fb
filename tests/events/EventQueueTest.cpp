// The queue of waiting events: notice entries per type and contact, opening, completing, the
// ignore list, refused types, history records, headlines, and who keeps events alive.
#include <QCoreApplication>

#include "EventsFixture.h"
#include "events/ContactJID.h"
#include "events/KestrumEvents.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "kapi/Variant.h"

namespace kestrum::test {
namespace {

using ::testing::ElementsAre;

// kAlice and kAliceHome differ in resource and letter case, yet the tests expect them to count as
// one contact.
const QString kAlice = QStringLiteral("alice@example.org/work");
const QString kAliceHome = QStringLiteral("Alice@Example.org/home");
const QString kBob = QStringLiteral("bob@example.org/pda");
const QString kMessage = QStringLiteral("Kestrum.Message");
const QString kChat = QStringLiteral("Kestrum.ChatMsg");

using EventQueueTest = EventsFixture;

// Both messages share one entry; each click opens the oldest waiting event, so "first" opens
// before "second".
TEST_F(EventQueueTest, TwoMessagesFromOneContactShareAnEntryUntilBothAreOpened) {
  Queue(kMessage, kAlice, QStringLiteral("first"));
  Queue(kMessage, kAliceHome, QStringLiteral("second"));

  const NotifyEntry entry = OnlyEntry();
  ASSERT_TRUE(entry);
  // The count covers the entry's events, and the JID is the later sender's, capitals included.
  EXPECT_EQ(entry->text, QStringLiteral("Message from Alice@Example.org/home (2 in queue)"));
  EXPECT_EQ(entry->events.size(), 2u);
  // The contact's row is told once, when the first of its events arrives.
  EXPECT_THAT(lists.queued, ElementsAre(QStringLiteral("alice@example.org Kestrum.Message")));

  // After one click an event still waits, so the entry stays clickable in the progress colour.
  Click(entry);
  EXPECT_EQ(entry->text, QStringLiteral("Message from alice@example.org/work"));
  EXPECT_TRUE(entry->HasClickAction());
  EXPECT_EQ(entry->colour, kNoticeProgress);

  // The last click spends the entry and leaves the queue empty.
  Click(entry);
  EXPECT_FALSE(entry->HasClickAction());
  EXPECT_EQ(entry->colour, kNoticeSpent);
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(windows.opened.size(), 2u);
  EXPECT_EQ(windows.opened[0].body, QStringLiteral("first"));
  EXPECT_EQ(windows.opened[1].body, QStringLiteral("second"));
}

// Entries are kept per type and contact, so Alice's message and chat take two and Bob takes one;
// with a roster name the text shows "Alice" in place of the JID.
TEST_F(EventQueueTest, AMessageAndAChatFromOneContactGetEntriesOfTheirOwn) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  Queue(kMessage, kAlice);
  Queue(kChat, kAlice);
  Queue(kMessage, kBob);

  EXPECT_THAT(EntryTexts(), ElementsAre(QStringLiteral("Message from Alice"), QStringLiteral("Chat from Alice"),
                                        QStringLiteral("Message from bob@example.org/pda")));
  // The row keeps the picture of the first waiting event.
  EXPECT_EQ(queue->FirstWaitingTypeFrom(kAliceHome), kMessage);
  // An empty type counts every waiting type from the contact, 2 here; kChat counts only chats, 1.
  // Lookups by kAliceHome find events queued from kAlice.
  EXPECT_EQ(queue->CountWaitingFrom(kAliceHome, {}), 2);
  EXPECT_EQ(queue->CountWaitingFrom(kAliceHome, kChat), 1);
  // The queue's head is the first event queued, Alice's message.
  EXPECT_EQ(queue->FirstTypeID(), kMessage);
}

// The window records the queue's count as it opens; 1 of 2 shows the opened event left the queue
// before OpenReadWindow ran.
TEST_F(EventQueueTest, OpeningTakesTheEventOutOfTheQueueBeforeItsWindowShows) {
  Queue(kMessage, kAlice);
  Queue(kMessage, kAlice);
  // A bare JID finds Alice's events; nothing waits from Bob, so the later call returns false.
  ASSERT_TRUE(queue->OpenFirstFrom(QStringLiteral("alice@example.org")));
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_EQ(windows.opened[0].waitingWhenOpened, 1);
  // The contact's row is asked once, by bare JID, to reapply its waiting events.
  EXPECT_THAT(lists.reapplied, ElementsAre(QStringLiteral("alice@example.org")));
  EXPECT_FALSE(queue->OpenFirstFrom(kBob));
}

TEST_F(EventQueueTest, AnIgnoredSenderIsNeitherQueuedNorHeardButIsRecorded) {
  // With logging on, the ignored message still gets a history record; the ignore list is matched
  // by bare JID.
  settings->logMessages = true;
  settings->ignoreList.push_back({QStringLiteral("alice@example.org"), QStringLiteral("Alice")});
  Queue(kMessage, kAlice, QStringLiteral("spam"));

  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(notices->Entries().empty());
  EXPECT_TRUE(sounds.isEmpty());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Text, QStringLiteral("spam"));

  // Bob is not ignored, so his message sounds, showing the silence above came from the ignore
  // list.
  Queue(kMessage, kBob);
  EXPECT_THAT(sounds, ElementsAre(QStringLiteral("Kestrum.Sound.MessageIn")));
}

// "Kestrum.SMS" is the type the fixture leaves unregistered, so OnQueue fails before any entry,
// sound or list call.
TEST_F(EventQueueTest, AnEventOfAnUnregisteredTypeIsRefusedBeforeTheQueue) {
  auto sms = MakeKestrumEvent(SharedEnvironmentPtr(), QStringLiteral("Kestrum.SMS"));
  sms->SetSender(MakeJID(&Services(), kAlice).Get());
  EXPECT_TRUE(FAILED(sms->OnQueue()));
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(notices->Entries().empty());
  EXPECT_TRUE(sounds.isEmpty());
  EXPECT_TRUE(lists.queued.isEmpty());
  // Through the services object, as a component would queue it.
  EXPECT_TRUE(FAILED(Services().QueueEvent(sms.Get())));
  EXPECT_EQ(queue->Count(), 0);
}

TEST_F(EventQueueTest, EventTypesAnswerByIdAndPosition) {
  auto types = kapi::ReadRef(static_cast<IKAPIServices*>(&Services()), &IKAPIServices::get_EventTypes);
  struct Case {
    kapi::Variant index;
    bool ok;
    QString id;  // empty: no type
  };
  // Lookups take an ID string or a position; an unknown ID and a boolean succeed with no type, and
  // a position past the end fails.
  const std::vector<Case> cases{
      {kapi::Variant(std::u16string_view(u"Kestrum.ChatMsg")), true, kChat},
      {kapi::Variant(std::u16string_view(u"Kestrum.Unknown")), true, {}},
      {kapi::Variant(std::int32_t{0}), true, kMessage},
      {kapi::Variant(std::int32_t{10000}), false, {}},
      {kapi::Variant(true), true, {}},
  };
  for (const Case& c : cases) {
    kapi::ComPtr<IKAPIEventType> type;
    const HRESULT hr = types->get_Item(c.index, type.Out());
    // The expected ID is printed so a failing case can be told apart.
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.id.toStdString();
    EXPECT_EQ(type ? QString::fromStdU16String(kapi::Read(type.Get(), &IKAPIEventType::get_ID)) : QString(), c.id);
  }
}

// Chats and file transfers record fixed text naming the roster name rather than the body; auth
// requests record nothing.
TEST_F(EventQueueTest, EachKindWritesItsHistoryRecordWhenQueued) {
  AddContact(QStringLiteral("alice@example.org"), QStringLiteral("Alice"));
  struct Case {
    QString type;
    QString text;
  };
  const std::vector<Case> cases{
      {kMessage, QStringLiteral("hello")},
      {kChat, QStringLiteral("Incoming chat request from Alice")},
      {QStringLiteral("Kestrum.SysMessage"), QStringLiteral("hello")},
      {QStringLiteral("Kestrum.FileTrans"), QStringLiteral("Incoming file from Alice")},
      {QStringLiteral("Kestrum.AuthRequest"), QString()},  // none
  };
  for (const Case& c : cases) {
    // Cleared per case so the record checked belongs to that case alone.
    history.clear();
    Queue(c.type, kAlice, QStringLiteral("hello"));
    if (c.text.isEmpty()) {
      EXPECT_TRUE(history.empty()) << c.type.toStdString();
      continue;
    }
    ASSERT_EQ(history.size(), 1u) << c.type.toStdString();
    EXPECT_EQ(history[0].TypeID, c.type);
    EXPECT_EQ(history[0].JID, QStringLiteral("alice@example.org"));
    EXPECT_EQ(history[0].Name, QStringLiteral("Alice"));
    EXPECT_EQ(history[0].Text, c.text);
    EXPECT_EQ(history[0].Direction, hedIncoming);
  }
}

// All four IDs, including the unregistered "Kestrum.SMS", make sendable events; the next three
// succeed with a null object.
TEST_F(EventQueueTest, TheCreatorMakesOnlyTheKindsAComponentMayStart) {
  for (const char16_t* id : {u"Kestrum.Message", u"Kestrum.ChatMsg", u"Kestrum.FileTrans", u"Kestrum.SMS"}) {
    kapi::ComPtr<IUnknown> object;
    ASSERT_TRUE(SUCCEEDED(Services().CreateInstance(kapi::BStr(id).Get(), object.Out())));
    auto event = object.As<IKAPIEvent>();
    ASSERT_TRUE(event);
    EXPECT_EQ(kapi::Read(event.Get(), &IKAPIEvent::get_ID), std::u16string(id));
    EXPECT_TRUE(object.As<IKAPISendableEvent>());
  }
  for (const char16_t* id : {u"Kestrum.Headline", u"Kestrum.AuthRequest", u"Kestrum.Nothing"}) {
    kapi::ComPtr<IUnknown> object;
    EXPECT_TRUE(SUCCEEDED(Services().CreateInstance(kapi::BStr(id).Get(), object.Out())));
    EXPECT_FALSE(object);
  }
  // A system message made as the program does is not sendable.
  EXPECT_FALSE(Queue(QStringLiteral("Kestrum.SysMessage"), kAlice).As<IKAPISendableEvent>());
}

TEST_F(EventQueueTest, SendingBringsAnOpenWindowForwardInsteadOfStartingAnother) {
  // BringForward reports an open window for this type and contact, so SendEvent must leave the
  // queue empty.
  windows.forward << QStringLiteral("Kestrum.Message alice@example.org");
  queue->SendEvent(kMessage, QStringLiteral("alice@example.org"));
  // A type no factory makes, or one that cannot be started, does nothing.
  queue->SendEvent(QStringLiteral("Kestrum.Nothing"), QStringLiteral("alice@example.org"));
  EXPECT_EQ(queue->Count(), 0);
}

TEST_F(EventQueueTest, APopUpTypeBringsTheWindowUp) {
  Queue(kMessage, kAlice);
  // A plain message leaves the view hidden; listing kChat makes the next chat show it.
  EXPECT_FALSE(noticeView.visible);
  settings->popupWindowEvents << kChat;
  Queue(kChat, kBob);
  EXPECT_TRUE(noticeView.visible);
}

TEST_F(EventQueueTest, CompletingFromAWindowEmptiesTheQueueAndTheEntry) {
  Queue(kMessage, kAlice);
  const NotifyEntry entry = OnlyEntry();
  auto event = entry->events.front();
  // Completion reaches queue->Completed through the hook set in SetUp.
  EXPECT_TRUE(SUCCEEDED(Services().EventCompleted(event.Get())));
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_FALSE(entry->HasClickAction());
  EXPECT_TRUE(entry->events.empty());
  EXPECT_THAT(lists.reapplied, ElementsAre(QStringLiteral("alice@example.org")));
  // Completing again (the window closing later) changes nothing.
  EXPECT_TRUE(SUCCEEDED(Services().EventCompleted(event.Get())));
}

TEST_F(EventQueueTest, DiscardingEmptiesTheQueueWithoutOpening) {
  Queue(kMessage, kAlice);
  Queue(kChat, kBob);
  queue->DiscardAll();
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(windows.opened.empty());
  // Every entry is spent, and no window opened.
  for (const auto& entry : notices->Entries()) EXPECT_FALSE(entry->HasClickAction());
}

// Headlines

FakeTimer* HeadlineTimer(const FakeTimerFactory& timers) {
  // Headline timers are found by their interval; null once none is left.
  for (FakeTimer* timer : timers.Timers())
    if (timer->Interval() == THeadlineEvent::kSpentAfter) return timer;
  return nullptr;
}

// A headline takes no queue place and plays no sound; its history record carries the text in
// Field1.
TEST_F(EventQueueTest, AHeadlineGetsADarkRedEntryGreyedAfterSixSecondsAndNoQueuePlace) {
  Queue(QStringLiteral("Kestrum.Headline"), kAlice, QStringLiteral("News"));
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_TRUE(sounds.isEmpty());
  const NotifyEntry entry = OnlyEntry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->text, QStringLiteral("News"));
  EXPECT_EQ(entry->colour, kNoticeHeadline);
  EXPECT_TRUE(entry->HasClickAction());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Field1, QStringLiteral("News"));

  FakeTimer* timer = HeadlineTimer(timers);
  ASSERT_TRUE(timer);
  ASSERT_TRUE(timer->Fire());
  EXPECT_EQ(entry->colour, kNoticeSpent);
  EXPECT_FALSE(entry->HasClickAction());
  // The spent headline's removal is checked only after posted Qt events are delivered.
  QCoreApplication::sendPostedEvents();
  // The spent headline is gone, and its timer with it.
  EXPECT_FALSE(HeadlineTimer(timers));
}

// Clicking calls viewHeadlines once and stops the timer, which still exists to be asked.
TEST_F(EventQueueTest, ClickingAHeadlineShowsTheHeadlinesAndSpendsIt) {
  Queue(QStringLiteral("Kestrum.Headline"), kAlice, QStringLiteral("News"));
  const NotifyEntry entry = OnlyEntry();
  Click(entry);
  EXPECT_EQ(headlinesViewed, 1);
  EXPECT_EQ(entry->colour, kNoticeSpent);
  EXPECT_FALSE(HeadlineTimer(timers)->IsActive());
}

// Who keeps what alive: the sanitizer build runs these.

TEST_F(EventQueueTest, AnOpenEventOutlivesItsEntryLeavingAFullNoticeList) {
  // Alice's event stays alive in her window after its entry is pushed out, and completing it must
  // still succeed while Bob's event stays queued.
  Queue(kMessage, kAlice);
  Queue(kMessage, kBob);
  ASSERT_TRUE(queue->OpenFirstFrom(kAlice));
  // kMaxEntries fillers push out both earlier entries, as the FindEntry check expects.
  for (int i = 0; i < NotifyController::kMaxEntries; ++i) notices->AddEntry(QStringLiteral("filler"), kNoticeProgress);
  // Both first entries are gone from the window; the window still holds Alice's event, the queue
  // Bob's.
  EXPECT_EQ(notices->FindEntry(windows.opened[0].event.Get()), nullptr);
  EXPECT_TRUE(SUCCEEDED(Services().EventCompleted(windows.opened[0].event.Get())));
  windows.opened.clear();
  queue->OpenFirst();
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_EQ(EventSender(windows.opened[0].event.Get()), kBob);
  EXPECT_EQ(queue->Count(), 0);
}

TEST_F(EventQueueTest, AWindowCompletingItsEventAfterTheEntryWasClearedIsSafe) {
  Queue(kMessage, kAlice);
  Click(OnlyEntry());
  ASSERT_EQ(windows.opened.size(), 1u);
  // A connection error clears the notices; the window closes later.
  notices->Clear();
  // Moving the pointer out leaves the test as the event's only holder when it completes.
  kapi::ComPtr<IKAPIEvent> event = std::move(windows.opened[0].event);
  windows.opened.clear();
  EXPECT_TRUE(SUCCEEDED(Services().EventCompleted(event.Get())));
}

TEST_F(EventQueueTest, ClearedNoticesLeaveQueuedEventsAndPendingHeadlinesSound) {
  Queue(kMessage, kAlice);
  Queue(QStringLiteral("Kestrum.Headline"), kBob, QStringLiteral("News"));
  // Clearing removes the headline and its timer, so none is left to fire; Alice's queued message
  // survives and still opens.
  notices->Clear();
  // The headline went with its entry, and its timer with it.
  EXPECT_FALSE(HeadlineTimer(timers));
  EXPECT_EQ(timers.FireActive(), 0);
  queue->OpenFirst();
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_EQ(queue->Count(), 0);
}

}  // namespace
}  // namespace kestrum::test
