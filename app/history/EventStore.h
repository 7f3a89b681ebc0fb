// The event store "Events.DB": every message, chat line, file transfer, headline and program
// error the program records, shared by all accounts of the user.
#pragma once

#include "history/HistoryRecord.h"
#include "history/SQLite.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kestrum {

struct EventStoreOptions {
  // The setting `logMessages`; headlines are stored whatever it says. Unset means on.
  std::function<bool()> logMessages;
  // Written to the System table when the schema is created or upgraded.
  std::int32_t buildNumber = 109;
};

class EventStore {
 public:
  static constexpr const char* kFileName = "Events.DB";
  static constexpr const char* kHeadlineType = "Kestrum.Headline";
  static constexpr int kHistoryLimit = 200;

  // Opens (creating or upgrading when needed) Events.DB in the user's application-data folder.
  // A store that cannot be opened stores and lists nothing; IsOpen() tells.
  EventStore(const QString& appDataDir, EventStoreOptions options = {});
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  bool IsOpen() const { return db_ && db_->Opened(); }
  const QString& FilePath() const { return path_; }
  TSQLite& Database() { return *db_; }

  // Writes one record when `logMessages` is on, and every headline. Texts are stored exactly as
  // given. Returns whether a row was written; the caller (IKAPIServices) reports success anyway.
  bool WriteEventToDB(const QString& typeId, DATE timeStamp, std::int32_t direction, const QString& jid,
                      const QString& name, const QString& text, const QString& field1 = {}, const QString& field2 = {});

  // The event history window: the newest 200 records, newest first, never the program's own
  // ("Kestrum.App..."), optionally of one contact (bare JID) and/or one event type.
  std::vector<HistoryRecord> History(const QString& jid = {}, const QString& typeId = {});

  // The headline window: every headline, newest first.
  std::vector<HistoryRecord> Headlines();

  // A headline the user has read.
  bool MarkRead(std::int64_t rowId);

  // The statements behind History() and Headlines(), with "?" for the values.
  static QString HistorySql(bool byContact, bool byType);
  static QString HeadlinesSql();

 private:
  void CreateOrUpgrade();
  std::vector<HistoryRecord> Select(const QString& sql, const QVariantList& params);

  QString path_;
  EventStoreOptions options_;
  std::unique_ptr<TSQLite> db_;
};

}  // namespace kestrum
