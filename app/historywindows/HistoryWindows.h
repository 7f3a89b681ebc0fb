// Making the history windows: their creators for the window factory, and opening a window
// with its controller, which lives as long as the window.
#pragma once

#include "historywindows/IconSource.h"

#include <QFont>
#include <QString>

namespace kestrum {

class EventStore;
class THeadlineForm;
class THistoryForm;
class TimerFactory;
class WindowFactory;
class WindowGeometryStore;

struct HistoryWindowServices {
  EventStore& store;
  WindowFactory& windows;
  TimerFactory& timers;
  QFont messageFont;  // the setting `defMsgFont`
};

// Registers "THistoryForm", "THistoryItemForm" and "THeadlineForm". The geometry store and the
// icon source outlive every window made.
void RegisterHistoryWindows(WindowFactory& windows, WindowGeometryStore* geometryStore, IconSource icons);

// Opens "Event History" (every contact's records when jid is empty), shown, deleted when
// closed; null when the factory makes no THistoryForm.
THistoryForm* OpenEventHistory(const HistoryWindowServices& services, const QString& jid = {},
                               const QString& displayName = {});

// Opens "Headlines" the same way. Keeping it to one window is the caller's part.
THeadlineForm* OpenHeadlines(const HistoryWindowServices& services);

}  // namespace kestrum
