// A thin wrapper over one open SQLite 3 database. Every value reaches SQLite as a bound
// parameter, so no text a contact sends can change what a statement does.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrum {

// One result row while it is current; read its columns by position.
class TSQLiteRow {
 public:
  explicit TSQLiteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  int Count() const;
  QString ColumnName(int column) const;
  std::int64_t Int64(int column) const;
  QString Text(int column) const;    // numbers as text too; NULL as empty
  QVariant Value(int column) const;  // with the stored type

 private:
  sqlite3_stmt* stmt_;
};

class TSQLite {
 public:
  using RowHandler = std::function<void(const QStringList& columns, const QVariantList& values)>;
  using RowReader = std::function<void(const TSQLiteRow& row)>;

  // Opens (and creates when missing) the database file. A failed open leaves Opened() false
  // and the reason in ErrorText().
  explicit TSQLite(const QString& fileName);
  ~TSQLite();
  TSQLite(const TSQLite&) = delete;
  TSQLite& operator=(const TSQLite&) = delete;

  bool Opened() const { return db_ != nullptr; }
  int LastError() const { return lastError_; }
  const QString& ErrorText() const { return errorText_; }
  QString Version() const;
  QString Encoding() const { return QStringLiteral("UTF-8"); }
  int RowsChanged() const { return rowsChanged_; }
  std::int64_t LastInsertRowId() const;

  // Runs one statement with `params` bound to its placeholders in order; `rows` sees each result
  // row. Statements are prepared once and kept, since the program repeats the same few.
  // Returns false when the statement failed.
  bool Query(const QString& sql, const QVariantList& params = {}, const RowHandler& rows = {});
  // The same, reading each row in place: lists of many rows need no copies per value.
  bool Select(const QString& sql, const QVariantList& params, const RowReader& rows);

  // Runs several statements without parameters or results (schema changes).
  bool Execute(const QString& sql);

  void SetAfterQueryHandler(std::function<void()> handler) { afterQuery_ = std::move(handler); }

 private:
  sqlite3_stmt* Prepared(const QString& sql);
  bool Bind(sqlite3_stmt* stmt, const QVariantList& params);
  void SetError(int code);

  sqlite3* db_ = nullptr;
  int lastError_ = 1;
  QString errorText_;
  int rowsChanged_ = 0;
  std::map<QString, sqlite3_stmt*> statements_;
  std::function<void()> afterQuery_;
};

}  // namespace kestrum
