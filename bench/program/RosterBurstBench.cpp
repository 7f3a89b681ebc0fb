// A login's burst through the whole contact-list path: a roster of N contacts and then N
// presences arrive as server text, go through the engine, the contact-list controller, the
// model and the two views (offscreen, shown), until the lists are painted. Counters: the longest
// single stall of the event loop (one chunk of received text handled without returning to the
// loop) and the resident memory per contact afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "contacts/TContactListEx.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TimerFactory.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"
#include "looks/IconSetManager.h"
#include "plugins/InstanceCreators.h"
#include "plugins/KAPIServices.h"
#include "roster/RosterListController.h"
#include "support/program/StanzaRelay.h"

using namespace kestrum;

namespace {

// Set up once in main and used by each iteration to create the engine by its identifier; main
// clears the instance services before releasing it.
kapi::ComPtr<TKAPIServices> g_services;
// A temporary folder for the whole process. main points XDG_CONFIG_HOME at it, and each iteration
// uses it as the settings data folder, so settings written by one iteration are still there in the
// next.
std::unique_ptr<QTemporaryDir> g_home;
// Points at an icon set that is local to main. It stays valid because main keeps that set alive
// until the benchmarks have run.
TIconSetManager* g_icons = nullptr;

// Received text comes in reads of about this size, each handled in one go by the engine.
constexpr int kChunkBytes = 16 * 1024;
// Contacts are spread over groups by i % kGroups; for example, contact 405 goes into "Group 5".
constexpr int kGroups = 200;

// Returns a new empty item for every notice and shows nothing, so a presence change costs no
// popup.
class NoNotices final : public PresenceNoticeSink {
 public:
  NotifyEntry Add(const QString&, const QColor&, const QString&, const QString&, TNotifyItem::ClickAction) override {
    return std::make_shared<TNotifyItem>();
  }
  void Update(const NotifyEntry&) override {}
  void PopUp() override {}
};

// Never calls the callbacks it is given, so any question the controller asks stays unanswered.
class NoDialogs final : public RosterDialogs {
 public:
  void AskYesNo(const QString&, std::function<void(bool)>) override {}
  void Inform(const QString&) override {}
  void AskGroup(const QStringList&, std::function<void(const QString&)>) override {}
  void OpenUrl(const QString&) override {}
};

// Reports an empty event queue, so no contact is shown with events waiting.
class NoEvents final : public EventQueueView {
 public:
  bool HasWaiting() const override { return false; }
  QString FirstWaitingTypeFrom(const QString&) const override { return {}; }
  int CountWaitingFrom(const QString&, const QString&) const override { return 0; }
  bool OpenFirstFrom(const QString&) override { return false; }
  void SendEvent(const QString&, const QString&) override {}
};

// Always reports status code 1 with no text, and sends nothing.
class FixedStatus final : public UserStatusPort {
 public:
  int StatusCode() const override { return 1; }
  QString StatusText() const override { return {}; }
  void ShowStatus() override {}
  void SendDirectedPresence(const QString&, bool, PresenceKind, const QString&, int) override {}
  void GoOffline(bool) override {}
  void ShowContactStatusMessage(const QString&) override {}
};

// The second field of /proc/self/statm is the number of resident pages. It is multiplied by 4096,
// and 0 is returned when the file cannot be read.
long ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

// The server's text split where a read might end: between stanzas, about kChunkBytes each.
QStringList Chunks(const QString& head, int contacts, const QString& tail, const std::function<QString(int)>& stanza) {
  QStringList chunks;
  QString chunk = head;
  for (int i = 0; i < contacts; ++i) {
    chunk += stanza(i);
    // Only text without a head is split, so the roster comes back as one chunk: head, every item,
    // then tail. Presences of about 41 characters make roughly 400 per chunk, since size() counts
    // UTF-16 characters.
    if (chunk.size() >= kChunkBytes && head.isEmpty()) {
      chunks << chunk;
      chunk.clear();
    }
  }
  chunk += tail;
  // With no contacts and an empty tail nothing is added, and the list is empty.
  if (!chunk.isEmpty()) chunks << chunk;
  return chunks;
}

void BM_RosterBurst(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  // The roster is one stanza, as servers send it; the presences follow in reads.
  const QStringList roster = Chunks(QStringLiteral("<iq type='set' id='r1'><query xmlns='jabber:iq:roster'>"), contacts,
                                    QStringLiteral("</query></iq>"), [](int i) {
                                      return QStringLiteral(
                                                 "<item jid='user%1@example.org' name='User number %1' "
                                                 "subscription='both'><group>Group %2</group></item>")
                                          .arg(i)
                                          .arg(i % kGroups);
                                    });
  // Every third contact is away and the rest are plainly available; all of them end up online.
  const QStringList presences = Chunks({}, contacts, {}, [](int i) {
    return i % 3 == 0 ? QStringLiteral("<presence from='user%1@example.org/pc'><show>away</show></presence>").arg(i)
                      : QStringLiteral("<presence from='user%1@example.org/pc'/>").arg(i);
  });
  // Measured once, before the first iteration. after keeps the highest reading across all
  // iterations, so the counter is peak growth divided by contacts.
  const long before = ResidentBytes();
  long after = before;
  // Both maxima run across every iteration, not just the last one.
  double longestStall = 0;
  double rosterStall = 0;
  for (auto _ : state) {
    // Building the engine, the views and the controller is kept out of the measured time.
    state.PauseTiming();
    TSettings::Locations where;
    where.dataDir = g_home->path();
    where.programDir = Paths::ProgramDir();
    where.appName = QStringLiteral("Kestrum");
    TSettings settings(where);
    QtTimerFactory timers;
    // Received text is fed through the engine's debug interface, as if it came off the connection.
    auto engine = g_services->CreateObjectByID(QStringLiteral("Kestrum.Jabber.Client")).As<IStanzer>();
    auto debug = engine.As<IJCDebugSupport>();
    auto contactList = std::make_unique<TContactListEx>(timers);
    auto systemList = std::make_unique<TContactListEx>(timers);
    systemList->SetOptions(TContactListOptions::SystemList());
    systemList->Reset();
    contactList->resize(240, 600);
    contactList->show();
    systemList->show();
    NoNotices notices;
    NoDialogs dialogs;
    NoEvents events;
    FixedStatus status;
    RosterListController controller(
        g_services.Get(), engine,
        RosterListController::Parts{
            *contactList, *systemList, settings, timers, *g_icons, notices, dialogs, events, status, {}});
    // The relay is registered as the engine's notifier so that engine events reach the controller;
    // it is unregistered again before the iteration ends.
    auto relay = kapi::Make<test::StanzaRelay>(controller);
    kapi::Check(engine->RegisterNotifier(relay->Unknown()));
    controller.ConnectStepStart(QStringLiteral("Kestrum.Jabber.Roster"));
    // Lets whatever the setup posted run before the clock resumes.
    QApplication::processEvents();
    state.ResumeTiming();

    QElapsedTimer stall;
    for (const QStringList* part : {&roster, &presences})
      for (const QString& chunk : *part) {
        // One stall runs from feeding a chunk to the point where posted events have been
        // delivered, all without returning to the event loop.
        stall.start();
        const auto text = kapi::ToBStr(chunk);
        kapi::Check(debug->DebugData(text.Get()));
        QApplication::sendPostedEvents();
        longestStall = std::max(longestStall, stall.nsecsElapsed() / 1e6);
        // Only the handling part of the roster chunk is counted here, not the loop pass that
        // follows it.
        if (part == &roster) rosterStall = std::max(rosterStall, stall.nsecsElapsed() / 1e6);
        // Back in the loop: the user's input and the views' repaints get their turn.
        stall.start();
        QApplication::processEvents();
        longestStall = std::max(longestStall, stall.nsecsElapsed() / 1e6);
      }
    // Paints synchronously, so the final paint of both lists falls inside the measured time.
    contactList->repaint();
    systemList->repaint();

    state.PauseTiming();
    // The check runs with the clock paused, so a run that lost presences is reported as an error
    // instead of a time.
    if (contactList->CountContacts(true) != contacts) state.SkipWithError("not every contact came online");
    after = std::max(after, ResidentBytes());
    engine->RemoveNotifier(relay->Unknown());
    state.ResumeTiming();
  }
  state.counters["longest_stall_ms"] = longestStall;
  // The roster arrives as one stanza: its share of the longest stall, told apart.
  state.counters["roster_stanza_ms"] = rosterStall;
  state.counters["resident_bytes_per_contact"] = static_cast<double>(after - before) / contacts;
  // Each contact is counted twice per iteration: once for its roster item and once for its
  // presence.
  state.SetItemsProcessed(state.iterations() * contacts * 2);
}
BENCHMARK(BM_RosterBurst)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // A platform the caller has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A fixed font keeps text metrics, and so layout costs, the same whatever the desktop font is.
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  g_home = std::make_unique<QTemporaryDir>();
  // Set before the components load, so configuration is looked up in the temporary folder.
  qputenv("XDG_CONFIG_HOME", g_home->path().toUtf8());
  g_services = kapi::Make<TKAPIServices>();
  g_services->LoadComponents();
  SetInstanceServices(g_services.Get());
  TIconSetManager icons;
  // The icon set is loaded from the program folder, once for every benchmark.
  icons.Load(Paths::ProgramDir());
  g_icons = &icons;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The instance services are cleared before the last reference to them is dropped.
  SetInstanceServices(nullptr);
  g_services = nullptr;
  return 0;
}
