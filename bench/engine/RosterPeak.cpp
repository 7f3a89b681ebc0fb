// Peak memory of a connection while one large roster result arrives, without a server: the
// answer is made the way a server writes it, cut into reads of the socket layer's size and fed
// to a fresh connection one read at a time, as received text reaches it.
//   bench_roster_peak [ITEMS] [--hold]
// Prints the process's peak and resident memory growth (VmHWM, VmRSS against the figures before
// the first read) and the live heap (mallinfo2): at its highest seen while the items were told,
// and once the roster is in. --hold waits for a line on standard input before the client goes,
// so that a profiler attached meanwhile sees the roster alive.
// Run with KESTRUM_MACHINE_HIVE pointing at the build tree's machine hive.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "LiveHeap.h"
#include "kapi/Utf.h"
#include "plugins/KAPIServices.h"

using namespace kestrum;

using kestrum::bench::LiveHeapBytes;

namespace {

long long StatusKB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
      return std::atoll(line.c_str() + length + 1);
  return -1;
}

// Sets the peak resident size back to the present one, so that building the fixture does not count.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Looks at the live heap now and then while the items are told: the parsed answer and the
// items are both alive then.
class HeapWatch : public kapi::Object<IJCRosterNotifier> {
 public:
  HRESULT OnRosterItem(IJabberRosterItem*) override {
    if (++items % 1000 == 1) Sample();
    return S_OK;
  }
  void Sample() { peak = std::max(peak, LiveHeapBytes()); }
  long long items = 0;
  long long peak = 0;
};

// One read's worth of the answer at a time, as a server writes it (ejabberd's form of an item).
class RosterAnswer {
 public:
  explicit RosterAnswer(int items) : items_(items) {
    pending_ = "<iq type='result' id='0'><query xmlns='jabber:iq:roster'>";
  }
  // The next read, empty at the end.
  std::string Next(std::size_t size) {
    while (pending_.size() < size && next_ <= items_) {
      if (next_ == items_) {
        pending_ += "</query></iq>";
      } else {
        const auto n = std::to_string(next_);
        pending_ += "<item subscription='none' name='Contact " + n + "' jid='contact" + n +
                    "@example.org'><group>Group " + std::to_string(next_ % 50) + "</group></item>";
      }
      ++next_;
    }
    const auto take = std::min(size, pending_.size());
    std::string read = pending_.substr(0, take);
    pending_.erase(0, take);
    return read;
  }

 private:
  int items_;
  int next_ = 0;
  std::string pending_;
};

// The socket layer hands on at most this much at once.
constexpr std::size_t kReadSize = 64 * 1024;

double MB(long long kb) { return static_cast<double>(kb) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int items = 50'000;
  bool hold = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hold") == 0)
      hold = true;
    else if (std::strncmp(argv[i], "--benchmark_", 12) == 0)
      continue;  // tools/bench.sh gives every benchmark program its filter
    else
      items = std::atoi(argv[i]);
  }
  if (items <= 0) {
    std::fprintf(stderr, "usage: bench_roster_peak [ITEMS] [--hold]\n");
    return 2;
  }
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  auto services = kapi::Make<TKAPIServices>();
  services->LoadComponents();
  int status = 0;
  {
    kapi::ComPtr<IUnknown> object;
    kapi::BStr id(u"Kestrum.Jabber.Client");
    kapi::Check(services->CreateInstance(id.Get(), object.Out()));
    auto client = object.As<IStanzer>();
    auto debug = client.As<IJCDebugSupport>();
    auto watch = kapi::Make<HeapWatch>();
    kapi::Check(client->RegisterNotifier(watch->Unknown()));
    kapi::ComPtr<IJabberRoster> roster;
    kapi::Check(client->get_Roster(roster.Out()));
    kapi::Check(roster->Get());
    QCoreApplication::sendPostedEvents();
    malloc_trim(0);
    const long long heapBefore = LiveHeapBytes();
    const long long rssBefore = StatusKB("VmRSS");
    if (!ResetPeak()) std::fprintf(stderr, "bench_roster_peak: cannot reset VmHWM; the peak includes start-up\n");
    RosterAnswer answer(items);
    long long bytes = 0;
    for (auto read = answer.Next(kReadSize); !read.empty(); read = answer.Next(kReadSize)) {
      bytes += static_cast<long long>(read.size());
      kapi::BStr data(kapi::Utf8ToUtf16(read));
      kapi::Check(debug->DebugData(data.Get()));
      QCoreApplication::sendPostedEvents();
      watch->Sample();
    }
    const long long peakKB = StatusKB("VmHWM");
    std::int32_t count = 0;
    kapi::Check(roster->get_Count(&count));
    if (count != items || watch->items != items) {
      std::fprintf(stderr, "bench_roster_peak: %d items in the roster, %lld told, of %d\n", count, watch->items, items);
      status = 1;
    }
    const long long heapAfter = LiveHeapBytes();
    const long long rssAfter = StatusKB("VmRSS");
    std::printf("items %d, answer %.1f MB of UTF-8 in reads of %zu KB\n", items, static_cast<double>(bytes) / 1048576.0,
                kReadSize / 1024);
    std::printf("peak_growth_MB %.1f\n", MB(peakKB - rssBefore));
    std::printf("steady_growth_MB %.1f\n", MB(rssAfter - rssBefore));
    std::printf("peak_heap_seen_MB %.1f\n", static_cast<double>(watch->peak - heapBefore) / 1048576.0);
    std::printf("live_heap_bytes_per_item %.0f\n", static_cast<double>(heapAfter - heapBefore) / items);
    // Freed memory the allocator keeps between live blocks counts in the resident size too.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap_free_kept_MB %.1f of arena_MB %.1f\n", static_cast<double>(heap.fordblks) / 1048576.0,
                static_cast<double>(heap.arena) / 1048576.0);
    std::printf("VmHWM_MB %.1f VmRSS_MB %.1f\n", MB(peakKB), MB(rssAfter));
    std::fflush(stdout);
    if (hold) {
      std::string line;
      std::getline(std::cin, line);
    }
  }
  services = nullptr;
  return status;
}
