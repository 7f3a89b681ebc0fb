/*
 * Exercises EventStore against a real SQLite file in a temporary folder: the tables and version
 * row it creates, the file's permissions, exact round trips of texts, which records the log
 * setting lets through, listing limits and order, headlines and their read flags, the upgrade of
 * an older schema, and the query plans of the list queries. The fixture opens a store in SetUp,
 * and Open closes it and reopens the same file so a test can check what survives a restart. Column
 * reads tables directly to check beneath the store's own queries.
 */
#include "history/EventStore.h"

#include "history/TimeStamp.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace kestrum;

namespace {

// Direction values passed to WriteEventToDB and read back in HistoryRecord::direction.
constexpr std::int32_t kIncoming = 0;
constexpr std::int32_t kOutgoing = 1;
const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");
// Record type ids. kException starts with "Kestrum.App", a prefix the tests below show is kept out
// of every history list.
const QString kMessage = QStringLiteral("Kestrum.Message");
const QString kChat = QStringLiteral("Kestrum.ChatMsg");
const QString kHeadline = QStringLiteral("Kestrum.Headline");
const QString kException = QStringLiteral("Kestrum.App.Exception");

class EventStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Open();
  }

  // The old store is reset before the new one is made, so its connection to the file is closed
  // before the same file is opened again. The options callback reads logMessages_ on each write,
  // so a test can change it without reopening. The number passed here is the value test NewFile...
  // expects in the Version row.
  void Open() {
    store_.reset();
    store_ = std::make_unique<EventStore>(dir_.path(), EventStoreOptions{[this] { return logMessages_; }, 109});
    ASSERT_TRUE(store_->IsOpen()) << store_->Database().ErrorText().toStdString();
  }

  // Fills only the name and text, leaving the other fields at their defaults. It returns false
  // when the store declines the record, for example when logging is off.
  bool Write(const QString& type, DATE stamp, const QString& jid, const QString& text) {
    return store_->WriteEventToDB(type, stamp, kIncoming, jid, QStringLiteral("Name"), text);
  }

  // Rows of any query, as text, for checks that look under the store's own queries.
  QStringList Column(const QString& sql) {
    QStringList out;
    // The callback runs once per result row with column names and values, and only the first value
    // is kept.
    store_->Database().Query(sql, {}, [&](const QStringList&, const QVariantList& v) { out << v.value(0).toString(); });
    return out;
  }

  // Members are destroyed in reverse order, so store_ closes its file before dir_ deletes the
  // folder.
  QTemporaryDir dir_;
  // Read by the options callback given in Open.
  bool logMessages_ = true;
  std::unique_ptr<EventStore> store_;
};

TEST_F(EventStoreTest, NewFileHasAllTablesTheVersionRowAndOwnerOnlyMode) {
  // sqlite_master lists every table in the file, so this also proves no other table exists.
  EXPECT_EQ(Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
            QStringList({QStringLiteral("History"), QStringLiteral("HistoryEx"), QStringLiteral("System")}));
  EXPECT_EQ(Column(QStringLiteral("SELECT Var FROM System WHERE Key='Version'")), QStringList{QStringLiteral("109")});

  // The file and the journal SQLite keeps beside it while the store is open.
  ASSERT_TRUE(Write(kMessage, 46000.25, kAlice, QStringLiteral("first")));
  // The write before this loop makes sure the journal file exists. The empty suffix checks the
  // database file itself.
  for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store_->FilePath() + suffix).constData(), &st), 0) << suffix.toStdString();
    // Masking with 0777 drops the file-type bits and keeps only the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix.toStdString();
  }

  // Opening again neither adds a second version row nor loses records.
  ASSERT_TRUE(Write(kMessage, 46000.5, kAlice, QStringLiteral("kept")));
  // Reopening the same file must find the schema already there and leave the single version row
  // and both records intact.
  Open();
  EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM System")), QStringList{QStringLiteral("1")});
  ASSERT_EQ(store_->History(kAlice).size(), 2u);
}

TEST_F(EventStoreTest, ExistingFileWithWiderModeIsTightened) {
  store_.reset();
  // The store is closed first so the mode is widened on a file not in use. Reopening must bring it
  // back to 0600.
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("Events.DB"))).constData(), 0644), 0);
  Open();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(store_->FilePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(EventStoreTest, TextsAreStoredExactlyAsGiven) {
  // Quotes, SQL-like text, non-ASCII text, both kinds of line break and a null QString, each of
  // which must come back unchanged in all four text fields.
  const QString texts[] = {
      QStringLiteral("it's"),
      QStringLiteral("'quoted'"),
      QStringLiteral("two '' apostrophes"),
      QStringLiteral("'"),
      QStringLiteral("''"),
      QStringLiteral("x'); DROP TABLE HistoryEx; --"),
      QStringLiteral("Grüße, Привет, 😀"),
      QStringLiteral("line one\nline two\r\n"),
      QString(),
  };
  DATE stamp = 46000;
  for (const auto& t : texts) {
    // Each record is newer than the last, so the newest row returned by History, the front, is
    // always the one just written.
    stamp += 1;
    ASSERT_TRUE(store_->WriteEventToDB(kMessage, stamp, kOutgoing, kAlice, t, t, t, t)) << t.toStdString();
    const auto rows = store_->History(kAlice);
    ASSERT_FALSE(rows.empty());
    const HistoryRecord& r = rows.front();
    EXPECT_EQ(r.text, t);
    EXPECT_EQ(r.name, t);
    EXPECT_EQ(r.field1, t);
    EXPECT_EQ(r.field2, t);
    EXPECT_EQ(r.direction, kOutgoing);
    EXPECT_DOUBLE_EQ(r.timeStamp, stamp);
  }
}

struct LogCase {
  bool logMessages;
  QString type;
  bool stored;
};

// With logging on, every type is stored, including program and plugin types. With logging off,
// only headlines are. Counting HistoryEx rows before and after each write checks that the return
// value matches what actually reached the file.
TEST_F(EventStoreTest, LogSettingDecidesEverythingButHeadlines) {
  const LogCase cases[] = {
      {true, kMessage, true},   {false, kMessage, false},
      {false, kChat, false},    {false, kException, false},
      {false, kHeadline, true}, {true, kHeadline, true},
      {true, kException, true}, {true, QStringLiteral("Plugin.Own"), true},
  };
  for (const auto& c : cases) {
    logMessages_ = c.logMessages;
    const QString before = Column(QStringLiteral("SELECT count(*) FROM HistoryEx")).value(0);
    EXPECT_EQ(Write(c.type, 46000, kAlice, QStringLiteral("x")), c.stored) << c.type.toStdString() << c.logMessages;
    const QString after = Column(QStringLiteral("SELECT count(*) FROM HistoryEx")).value(0);
    EXPECT_EQ(after.toInt() - before.toInt(), c.stored ? 1 : 0) << c.type.toStdString() << c.logMessages;
  }
}

// Records whose type starts with "Kestrum.App" are stored but never listed, not even when asked
// for by type. "Plugin.App.Note" still lists, so only the prefix excludes a record, not ".App."
// found anywhere in the id.
TEST_F(EventStoreTest, ProgramRecordsNeverReachTheHistoryList) {
  ASSERT_TRUE(store_->WriteEventToDB(kException, 46001, kIncoming, {}, QStringLiteral("Kestrum"),
                                     QStringLiteral("EAccessViolation: boom")));
  ASSERT_TRUE(store_->WriteEventToDB(QStringLiteral("Kestrum.App.Other"), 46002, kIncoming, {}, {}, {}));
  ASSERT_TRUE(Write(kMessage, 46000, kAlice, QStringLiteral("hello")));
  ASSERT_TRUE(Write(QStringLiteral("Plugin.App.Note"), 46003, kAlice, QStringLiteral("a plugin's own type")));

  QStringList types;
  for (const auto& r : store_->History()) types << r.typeId;
  // Newest first: the plugin note at 46003 comes before the message at 46000.
  EXPECT_EQ(types, QStringList({QStringLiteral("Plugin.App.Note"), kMessage}));
  EXPECT_TRUE(store_->History({}, kException).empty());
  // The records are in the file all the same.
  EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM HistoryEx")), QStringList{QStringLiteral("4")});
}

// Alice's newest 200 are indexes 249 down to 50, stamps 10001.49 down to 9999.5. Ordering them as
// text would put "10000..." before "9999...", so this only passes with numeric ordering. Bob's
// stamps are offset by 0.001 so they never tie with Alice's.
TEST_F(EventStoreTest, ListsTheNewest200OfAContactInTimeOrder) {
  // 250 records for Alice written out of time order, across a change in the number of digits
  // of the day (9999 -> 10000), where ordering text would go wrong; Bob's records interleave.
  std::vector<DATE> stamps;
  for (int i = 0; i < 250; ++i) stamps.push_back(9999.0 + i * 0.01);
  // A fixed seed gives the same shuffled order on every run.
  std::mt19937 rng(7);
  std::shuffle(stamps.begin(), stamps.end(), rng);
  // Groups the 500 writes into one transaction instead of committing each one separately.
  store_->Database().Execute(QStringLiteral("BEGIN"));
  for (DATE s : stamps) {
    ASSERT_TRUE(Write(kMessage, s, kAlice, QString::number(s, 'f', 2)));
    ASSERT_TRUE(Write(kChat, s + 0.001, kBob, QStringLiteral("bob")));
  }
  store_->Database().Execute(QStringLiteral("COMMIT"));

  const auto rows = store_->History(kAlice);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_DOUBLE_EQ(rows.front().timeStamp, 9999.0 + 249 * 0.01);
  EXPECT_DOUBLE_EQ(rows.back().timeStamp, 9999.0 + 50 * 0.01);
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_GT(rows[i - 1].timeStamp, rows[i].timeStamp) << i;
    EXPECT_EQ(rows[i].jid, kAlice);
  }
  // The whole history is capped at 200 as well, across both contacts.
  EXPECT_EQ(store_->History().size(), 200u);
  // The type filter applies together with the contact: Bob has no Message records.
  EXPECT_EQ(store_->History(kBob, kMessage).size(), 0u);
  EXPECT_EQ(store_->History(kBob, kChat).size(), 200u);
}

// Five records share one stamp. They list in reverse writing order, so ties are broken by when
// each record was written.
TEST_F(EventStoreTest, RecordsOfOneInstantKeepTheirWritingOrder) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Write(kChat, 46000.5, kAlice, QString::number(i)));
  QStringList texts;
  for (const auto& r : store_->History(kAlice)) texts << r.text;
  EXPECT_EQ(texts, QStringList({"4", "3", "2", "1", "0"}));
}

// Headlines are stored even with logging off and list newest first. The subject goes in text, the
// body in field1 and the link in field2. A read flag set through MarkRead must persist after
// reopening.
TEST_F(EventStoreTest, HeadlinesAreListedNewestFirstAndMarkedRead) {
  logMessages_ = false;
  ASSERT_TRUE(store_->WriteEventToDB(kHeadline, 46001, kIncoming, QStringLiteral("news.example.org"),
                                     QStringLiteral("News"), QStringLiteral("Old"), QStringLiteral("body 1"),
                                     QStringLiteral("http://example.org/1")));
  ASSERT_TRUE(store_->WriteEventToDB(kHeadline, 46002, kIncoming, QStringLiteral("news.example.org"),
                                     QStringLiteral("News"), QStringLiteral("New"), QStringLiteral("body 2"), {}));
  // The message is refused because logging is off, so it cannot appear among the headlines either.
  ASSERT_FALSE(Write(kMessage, 46003, kAlice, QStringLiteral("not logged")));

  auto rows = store_->Headlines();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, QStringLiteral("New"));
  EXPECT_EQ(rows[1].field1, QStringLiteral("body 1"));
  EXPECT_EQ(rows[1].field2, QStringLiteral("http://example.org/1"));
  EXPECT_FALSE(rows[0].read);
  EXPECT_FALSE(rows[1].read);

  ASSERT_TRUE(store_->MarkRead(rows[1].rowId));
  Open();
  rows = store_->Headlines();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[0].read);
  EXPECT_TRUE(rows[1].read);
}

// Builds a file in the older layout: a single History table without a version row, with stamps
// stored as text. Opening it must copy the records into HistoryEx, read both decimal separators,
// and write one version row. The second part deletes the version row and reopens the file to check
// that a repeated upgrade does not duplicate records or clear read flags.
TEST_F(EventStoreTest, FirstSchemaIsUpgradedOnceKeepingRecordsAndReadFlags) {
  store_.reset();
  const QString path = dir_.filePath(QStringLiteral("Events.DB"));
  // Removes the file the SetUp store created so the old layout starts from nothing.
  ASSERT_TRUE(QFile::remove(path));
  {
    // The block scope closes this connection before Open reaches the file.
    TSQLite old(path);
    ASSERT_TRUE(old.Execute(QStringLiteral("CREATE TABLE History (TypeID,TimeStamp,Direction,JID,Name,Text)")));
    // Written by the old program: time stamps as text, one with "," as the decimal separator.
    ASSERT_TRUE(old.Execute(
        QStringLiteral("INSERT INTO History VALUES ('Kestrum.Message','40000,5',0,'alice@example.org','Alice','older');"
                       "INSERT INTO History VALUES ('Kestrum.Headline','40001.25',0,'news','News','headline');")));
  }
  Open();
  auto rows = store_->History(kAlice);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, QStringLiteral("older"));
  EXPECT_DOUBLE_EQ(rows[0].timeStamp, 40000.5);
  auto headlines = store_->Headlines();
  ASSERT_EQ(headlines.size(), 1u);
  EXPECT_DOUBLE_EQ(headlines[0].timeStamp, 40001.25);
  ASSERT_TRUE(store_->MarkRead(headlines[0].rowId));

  // A file that lost its version row is upgraded again: records are not copied twice and read
  // headlines stay read.
  ASSERT_TRUE(store_->Database().Execute(QStringLiteral("DELETE FROM System")));
  Open();
  // Two, the records of the old table, not four after the second upgrade.
  EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM HistoryEx")), QStringList{QStringLiteral("2")});
  EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM System WHERE Key='Version'")),
            QStringList{QStringLiteral("1")});
  headlines = store_->Headlines();
  ASSERT_EQ(headlines.size(), 1u);
  EXPECT_TRUE(headlines[0].read);
}

struct PlanCase {
  const char* what;
  QString sql;
};

// Runs EXPLAIN QUERY PLAN on each list query's SQL. The plan must read an index and must never
// build a temporary B-tree, which SQLite does when it has to sort rows itself. Every '?'
// placeholder is bound to "x", since only the plan matters here. Value 3 of each plan row is its
// detail text.
TEST_F(EventStoreTest, ListQueriesReadAnIndexInOrder) {
  const PlanCase cases[] = {
      {"all records", EventStore::HistorySql(false, false)},
      {"one contact", EventStore::HistorySql(true, false)},
      {"one contact, one type", EventStore::HistorySql(true, true)},
      {"one type", EventStore::HistorySql(false, true)},
      {"headlines", EventStore::HeadlinesSql()},
  };
  for (const auto& c : cases) {
    QStringList plan;
    ASSERT_TRUE(store_->Database().Query(
        QStringLiteral("EXPLAIN QUERY PLAN ") + c.sql, QVariantList(c.sql.count(QLatin1Char('?')), QStringLiteral("x")),
        [&](const QStringList&, const QVariantList& v) { plan << v.value(3).toString(); }))
        << c.what;
    const QString text = plan.join(QLatin1Char('|'));
    EXPECT_TRUE(text.contains(QStringLiteral("USING INDEX"))) << c.what << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << c.what << ": " << text.toStdString();
  }
}

// A store whose data folder path is an existing plain file cannot open. Writing and marking then
// fail, and both lists come back empty.
TEST(EventStoreUnopened, StoresAndListsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The data folder is a plain file: nothing can be created under it.
  const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
  QFile f(blocked);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Constructed with the default options, not the fixture's.
  EventStore store(blocked);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(store.WriteEventToDB(kMessage, 46000, kIncoming, kAlice, {}, QStringLiteral("x")));
  EXPECT_TRUE(store.History().empty());
  EXPECT_TRUE(store.Headlines().empty());
  EXPECT_FALSE(store.MarkRead(1));
}

}  // namespace
