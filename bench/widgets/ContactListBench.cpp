// The contact list at roster sizes: building and laying out, finding by address, and
// repainting one screen after a presence change.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <memory>
#include <vector>

#include "contacts/TContactListEx.h"
#include "core/TimerFactory.h"

using namespace kestrum;

namespace {

constexpr int kGroups = 200;

struct Roster {
  std::vector<std::shared_ptr<ContactItem>> items;
  std::vector<QString> groups;
};

Roster MakeRoster(int contacts) {
  Roster roster;
  for (int g = 0; g < kGroups; ++g) roster.groups.push_back(QStringLiteral("Group %1").arg(g));
  roster.items.reserve(static_cast<size_t>(contacts));
  for (int i = 0; i < contacts; ++i)
    roster.items.push_back(std::make_shared<ContactItemValue>(QStringLiteral("user%1@example.org/home").arg(i),
                                                              QStringLiteral("User number %1").arg(i)));
  return roster;
}

// Every contact in its group, a third of them online with a presence icon.
void Fill(TContactListEx& list, const Roster& roster) {
  list.Reset();
  for (size_t i = 0; i < roster.items.size(); ++i) {
    const auto& item = roster.items[i];
    list.AddContact(roster.groups[i % kGroups], item);
    const QString jid = item->Jid();
    list.SetContactImage(jid, static_cast<int>(i % 5));
    if (i % 3 == 0) list.SetOnline(jid, true);
  }
  list.doItemsLayout();
}

long ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

void BM_ContactListBuild(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const Roster roster = MakeRoster(contacts);
  QtTimerFactory timers;
  TContactListEx list(timers);
  list.resize(300, 800);
  // What the list costs beyond the roster items: rows, index entries and the view's layout.
  // Resident growth is exact only when the case runs alone in its process (a filter).
  const long residentBefore = ResidentBytes();
  const size_t heapBefore = mallinfo2().uordblks;
  Fill(list, roster);
  state.counters["heap_per_contact_B"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / contacts;
  state.counters["rss_per_contact_B"] = static_cast<double>(ResidentBytes() - residentBefore) / contacts;
  for (auto _ : state) {
    Fill(list, roster);
    benchmark::DoNotOptimize(list.CountContacts(true));
  }
  state.SetItemsProcessed(state.iterations() * contacts);
}
BENCHMARK(BM_ContactListBuild)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ContactFind(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const Roster roster = MakeRoster(contacts);
  QtTimerFactory timers;
  TContactListEx list(timers);
  Fill(list, roster);
  // Asked as peers write addresses: other letter case, other resource.
  std::vector<QString> asked;
  for (int i = 0; i < 1024; ++i) asked.push_back(QStringLiteral("USER%1@Example.org/phone").arg((i * 7919) % contacts));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.FindContact(asked[next]));
    next = (next + 1) % asked.size();
  }
}
BENCHMARK(BM_ContactFind)->Arg(1000)->Arg(50000);

void BM_ContactRepaint(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const Roster roster = MakeRoster(contacts);
  QtTimerFactory timers;
  TContactListEx list(timers);
  Fill(list, roster);
  const int rowHeight = list.sizeHintForRow(0) > 0 ? list.sizeHintForRow(0) : 18;
  list.resize(300, rowHeight * 40);
  list.doItemsLayout();
  list.scrollToTop();
  QImage screen(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const QString jid = roster.items[0]->Jid();  // online, in the first group: on screen
  int icon = 0;
  for (auto _ : state) {
    list.SetContactImage(jid, icon);
    icon = (icon + 1) % 5;
    QPainter painter(&screen);
    list.viewport()->render(&painter);
  }
}
BENCHMARK(BM_ContactRepaint)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
