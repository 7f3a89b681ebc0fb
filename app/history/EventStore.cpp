#include "history/EventStore.h"

#include "history/TimeStamp.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// The history holds private conversations: the file (and SQLite's journal files, which take the
// file's mode) is readable by its owner only. An existing file is tightened as well.
bool CreatePrivateFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  ::chmod(native.constData(), 0600);
  return false;
}

const QString kColumns = QStringLiteral("ROWID,TypeID,TimeStamp,Direction,JID,Name,Text,Field1,Field2,Read");

HistoryRecord RecordFromRow(const TSQLiteRow& row) {
  HistoryRecord r;
  r.rowId = row.Int64(0);
  r.typeId = row.Text(1);
  r.timeStamp = history::ParseTimeStamp(row.Value(2));
  r.direction = static_cast<std::int32_t>(row.Int64(3));
  r.jid = row.Text(4);
  r.name = row.Text(5);
  r.text = row.Text(6);
  r.field1 = row.Text(7);
  r.field2 = row.Text(8);
  r.read = row.Int64(9) != 0;
  return r;
}

}  // namespace

EventStore::EventStore(const QString& appDataDir, EventStoreOptions options)
    : path_(QDir(appDataDir).filePath(QString::fromLatin1(kFileName))), options_(std::move(options)) {
  // The program's own data folder is made owner-only by its creator; one made here is too.
  if (!QDir(appDataDir).exists() && QDir().mkpath(appDataDir))
    QFile::setPermissions(appDataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const bool created = CreatePrivateFile(path_);
  db_ = std::make_unique<TSQLite>(path_);
  if (!db_->Opened()) return;
  // One record per call is how the program writes; WAL with normal syncing keeps that from
  // waiting on the disk for every chat line, and a crash loses at most the last few records.
  db_->Execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"));
  if (created) db_->Execute(QStringLiteral("CREATE TABLE History (TypeID,TimeStamp,Direction,JID,Name,Text)"));
  CreateOrUpgrade();
}

EventStore::~EventStore() = default;

void EventStore::CreateOrUpgrade() {
  bool hasVersion = false;
  db_->Query(QStringLiteral("SELECT Var FROM System WHERE Key=?"), {QStringLiteral("Version")},
             [&](const QStringList&, const QVariantList&) { hasVersion = true; });
  if (!hasVersion) {
    bool hasHistoryEx = false;
    db_->Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='HistoryEx'"), {},
               [&](const QStringList&, const QVariantList&) { hasHistoryEx = true; });
    db_->Execute(QStringLiteral("BEGIN"));
    db_->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS History (TypeID,TimeStamp,Direction,JID,Name,Text)"));
    db_->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS System (Key,Var)"));
    db_->Query(QStringLiteral("INSERT INTO System (Key,Var) VALUES (?,?)"),
               {QStringLiteral("Version"), options_.buildNumber});
    // Records are copied from the first schema only when HistoryEx is new: upgrading again a
    // file that lost its version row must neither copy them twice nor mark read headlines unread.
    if (!hasHistoryEx) {
      db_->Execute(
          QStringLiteral("CREATE TABLE HistoryEx (TypeID,TimeStamp,Direction,JID,Name,Text,Field1,Field2,Read)"));
      db_->Execute(
          QStringLiteral("INSERT INTO HistoryEx (TypeID,TimeStamp,Direction,JID,Name,Text) SELECT * FROM History;"
                         "UPDATE HistoryEx SET Read=0"));
    }
    db_->Execute(QStringLiteral("COMMIT"));
  }
  // The history window asks per contact or for everything, the headline window per type, each
  // for the newest first; the row id breaks ties so records written in one instant keep their order.
  db_->Execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS HistoryExByJID ON HistoryEx (JID,TimeStamp);"
                     "CREATE INDEX IF NOT EXISTS HistoryExByType ON HistoryEx (TypeID,TimeStamp);"
                     "CREATE INDEX IF NOT EXISTS HistoryExByTime ON HistoryEx (TimeStamp);"));
}

bool EventStore::WriteEventToDB(const QString& typeId, DATE timeStamp, std::int32_t direction, const QString& jid,
                                const QString& name, const QString& text, const QString& field1,
                                const QString& field2) {
  const bool log = !options_.logMessages || options_.logMessages();
  if (!log && typeId != QLatin1String(kHeadlineType)) return false;
  if (!IsOpen()) return false;
  // The time stamp is stored as a number, so that ordering by it is ordering in time.
  return db_->Query(
      QStringLiteral("INSERT INTO HistoryEx (TypeID,TimeStamp,Direction,JID,Name,Text,Field1,Field2,Read) "
                     "VALUES (?,?,?,?,?,?,?,?,0)"),
      {typeId, static_cast<double>(timeStamp), direction, jid, name, text, field1, field2});
}

std::vector<HistoryRecord> EventStore::Select(const QString& sql, const QVariantList& params) {
  std::vector<HistoryRecord> records;
  if (!IsOpen()) return records;
  db_->Select(sql, params, [&](const TSQLiteRow& row) { records.push_back(RecordFromRow(row)); });
  return records;
}

QString EventStore::HistorySql(bool byContact, bool byType) {
  QString sql =
      QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM HistoryEx WHERE TypeID NOT LIKE 'Kestrum.App%'");
  if (byContact) sql += QStringLiteral(" AND JID=?");
  if (byType) sql += QStringLiteral(" AND TypeID=?");
  return sql + QStringLiteral(" ORDER BY TimeStamp DESC, ROWID DESC LIMIT ?");
}

QString EventStore::HeadlinesSql() {
  return QStringLiteral("SELECT ") + kColumns +
         QStringLiteral(" FROM HistoryEx WHERE TypeID=? ORDER BY TimeStamp DESC, ROWID DESC");
}

std::vector<HistoryRecord> EventStore::History(const QString& jid, const QString& typeId) {
  QVariantList params;
  if (!jid.isEmpty()) params << jid;
  if (!typeId.isEmpty()) params << typeId;
  params << kHistoryLimit;
  return Select(HistorySql(!jid.isEmpty(), !typeId.isEmpty()), params);
}

std::vector<HistoryRecord> EventStore::Headlines() {
  return Select(HeadlinesSql(), {QString::fromLatin1(kHeadlineType)});
}

bool EventStore::MarkRead(std::int64_t rowId) {
  if (!IsOpen()) return false;
  return db_->Query(QStringLiteral("UPDATE HistoryEx SET Read=1 WHERE OID=?"), {QVariant::fromValue<qint64>(rowId)});
}

}  // namespace kestrum
