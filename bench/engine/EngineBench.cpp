// Run with KESTRUM_MACHINE_HIVE pointing at the build tree's machine hive.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <string>

#include "LiveHeap.h"
#include "plugins/KAPIServices.h"

using namespace kestrum;

using kestrum::bench::LiveHeapBytes;

namespace {

// Set by main before any benchmark runs and cleared after all of them; Create depends on it.
kapi::ComPtr<TKAPIServices> g_services;

// Makes a component by its registered id through the shared services and returns it as interface
// I.
template <class I>
kapi::ComPtr<I> Create(const char16_t* id) {
  kapi::ComPtr<IUnknown> object;
  kapi::BStr name(id);
  kapi::Check(g_services->CreateInstance(name.Get(), object.Out()));
  return object.As<I>();
}

void Feed(IJCDebugSupport* debug, const std::u16string& text) {
  kapi::BStr data(text);
  kapi::Check(debug->DebugData(data.Get()));
  // Posted events are delivered before returning, so the work the client posts while parsing falls
  // inside the timed feed.
  QCoreApplication::sendPostedEvents();
}

std::u16string Contact(int i) {
  // Digits are ASCII, so copying each char into a char16_t gives the same text.
  const auto n = std::to_string(i);
  return u"contact" + std::u16string(n.begin(), n.end()) + u"@example.org";
}

// Chunks of about this many stanzas, as a server's writes arrive.
constexpr int kStanzasPerChunk = 50;

void BM_RosterPresenceFlood(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::u16string> rosterChunks, presenceChunks;
  // The answer to the roster request the client sends first (the fresh connection's first id).
  std::u16string chunk = u"<iq type='result' id='0'><query xmlns='jabber:iq:roster'>";
  for (int i = 0; i < n; ++i) {
    chunk += u"<item jid='" + Contact(i) + u"' name='C' subscription='both'><group>G</group></item>";
    // Every 50 items close a chunk. With n = 10000 that makes 200 chunks, the first also carrying
    // the iq opening. std::exchange leaves chunk empty for the next batch.
    if (i % kStanzasPerChunk == kStanzasPerChunk - 1) rosterChunks.push_back(std::exchange(chunk, {}));
  }
  chunk += u"</query></iq>";
  // When n is a multiple of 50, this last roster chunk holds only the closing tags.
  rosterChunks.push_back(std::move(chunk));
  // A moved-from string has an unspecified value, so it is cleared before reuse.
  chunk.clear();
  for (int i = 0; i < n; ++i) {
    chunk += u"<presence from='" + Contact(i) + u"/home'><show>away</show><status>s</status></presence>";
    // The last index also closes a chunk, so a partial batch, such as the final 10 of 50, is not
    // lost.
    if (i % kStanzasPerChunk == kStanzasPerChunk - 1 || i == n - 1) presenceChunks.push_back(std::exchange(chunk, {}));
  }
  double bytesPerItem = 0;
  for (auto _ : state) {
    // The heap is read before the client exists, so the difference taken below covers only what
    // this connection holds.
    const long long before = LiveHeapBytes();
    auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");
    auto debug = client.As<IJCDebugSupport>();
    kapi::ComPtr<IJabberRoster> roster;
    kapi::Check(client->get_Roster(roster.Out()));
    kapi::Check(roster->Get());
    for (const auto& c : rosterChunks) Feed(debug.Get(), c);
    for (const auto& c : presenceChunks) Feed(debug.Get(), c);
    // Every item is in and the last presence has reached its item.
    std::int32_t count = 0;
    kapi::Check(roster->get_Count(&count));
    if (count != n) {
      state.SkipWithError("the roster did not arrive whole");
      break;
    }
    kapi::ComPtr<IJabberRosterItem> last;
    kapi::Check(roster->get_Items(n - 1, last.Out()));
    kapi::ComPtr<IJabberPresence> presence;
    kapi::Check(last->get_Presence(presence.Out()));
    JabberPresenceType type{};
    kapi::Check(presence->get_PresType(&type));
    if (type != presAvailable) state.SkipWithError("last presence did not reach its item");
    // Timing stops for the heap reading and the release of the client, so teardown is not counted.
    // bytesPerItem keeps the last iteration's figure.
    state.PauseTiming();
    bytesPerItem = static_cast<double>(LiveHeapBytes() - before) / n;
    client = nullptr;
    debug = nullptr;
    roster = nullptr;
    last = nullptr;
    presence = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  // Heap held by the connection per contact once its presence has arrived (item, presence,
  // index entry, and whatever the parser and the connection keep).
  state.counters["bytes_per_item"] = bytesPerItem;
}
BENCHMARK(BM_RosterPresenceFlood)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Counts each message the client reports to it as a registered notifier.
class Counter : public kapi::Object<IJCMessageNotifier> {
 public:
  HRESULT OnMessage(IJabberMessage*) override {
    ++count;
    return S_OK;
  }
  std::int64_t count = 0;
};

void BM_DispatchMessages(benchmark::State& state) {
  auto client = Create<IStanzer>(u"Kestrum.Jabber.Client");
  auto debug = client.As<IJCDebugSupport>();
  auto counter = kapi::Make<Counter>();
  kapi::Check(client->RegisterNotifier(counter->Unknown()));
  std::u16string chunk;
  for (int i = 0; i < kStanzasPerChunk; ++i)
    chunk +=
        u"<message from='friend@example.org/pc' to='me@example.org' type='chat' id='m'>"
        u"<body>Hello there, how are you today?</body><x xmlns='jabber:x:event'><composing/></x></message>";
  // The same 50-message chunk is fed on every iteration to one long-lived client.
  for (auto _ : state) Feed(debug.Get(), chunk);
  // Items are the messages the notifier saw, so a message that is not dispatched lowers the rate
  // instead of being counted.
  state.SetItemsProcessed(counter->count);
}
BENCHMARK(BM_DispatchMessages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  // Anything written under XDG_CONFIG_HOME during the run goes to a temporary folder that is
  // removed when main returns.
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  g_services = kapi::Make<TKAPIServices>();
  g_services->LoadComponents();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The global is released here, while app and home still exist. Otherwise it would be destroyed
  // after those locals.
  g_services = nullptr;
  return 0;
}
