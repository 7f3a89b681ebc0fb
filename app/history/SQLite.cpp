/*
 * Wraps one SQLite connection. Select looks up or prepares a statement (cached in statements_ by
 * its exact SQL text), binds the values, steps through the rows and resets the statement. Query
 * builds on Select, handing each row over as column names and values. Execute runs raw statement
 * text directly. Calls that reach SQLite record their outcome in lastError_ and errorText_ through
 * SetError and then call afterQuery_. Cached statements live until destruction and are finalized
 * before the connection closes.
 */
#include "history/SQLite.h"

#include <sqlite3.h>

#include <QByteArray>

namespace kestrum {

TSQLite::TSQLite(const QString& fileName) {
  const QByteArray path = fileName.toUtf8();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    db_ = db;
    // A busy file (another copy of the program starting) is waited for briefly, not failed at once.
    sqlite3_busy_timeout(db_, 2000);
    SetError(SQLITE_OK);
  } else {
    // SQLite can hand back a handle even when opening fails; its message is kept and the handle
    // closed.
    if (db) {
      errorText_ = QString::fromUtf8(sqlite3_errmsg(db));
      sqlite3_close(db);
    }
    lastError_ = rc;
    // Without a handle message, the generic text for the result code is used.
    if (errorText_.isEmpty()) errorText_ = QString::fromUtf8(sqlite3_errstr(rc));
  }
}

TSQLite::~TSQLite() {
  // Statements must be finalized first, because closing a connection with unfinalized statements
  // fails.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close(db_);
}

QString TSQLite::Version() const { return QString::fromUtf8(sqlite3_libversion()); }

std::int64_t TSQLite::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

void TSQLite::SetError(int code) {
  lastError_ = code;
  // DONE and ROW count as success, so LastError() reads SQLITE_OK after a completed statement.
  if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) {
    lastError_ = SQLITE_OK;
    errorText_ = QString::fromUtf8(sqlite3_errstr(SQLITE_OK));
  } else if (db_) {
    errorText_ = QString::fromUtf8(sqlite3_errmsg(db_));
  } else {
    errorText_ = QString::fromUtf8(sqlite3_errstr(code));
  }
}

sqlite3_stmt* TSQLite::Prepared(const QString& sql) {
  // The key is the exact text, so the same statement with different spacing is prepared and kept
  // separately.
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  // A statement that failed to prepare (say, a table missing before the upgrade) is not kept, so
  // it is prepared again once the schema is there.
  if (rc != SQLITE_OK) {
    SetError(rc);
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

bool TSQLite::Bind(sqlite3_stmt* stmt, const QVariantList& params) {
  // A count mismatch is rejected before anything is bound. For example, History(jid) passes two
  // values for its two placeholders.
  if (params.size() != sqlite3_bind_parameter_count(stmt)) {
    lastError_ = SQLITE_RANGE;
    errorText_ = QStringLiteral("wrong number of values for the statement");
    return false;
  }
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    int rc = SQLITE_OK;
    // Integer types and bool are bound as int64 (true becomes 1), and floating types as double.
    // Byte arrays are bound as blobs, and invalid or null values as NULL. Anything else is bound
    // as UTF-8 text via toString(). SQLITE_TRANSIENT makes SQLite copy the bytes, since the local
    // arrays end with each case.
    switch (v.typeId()) {
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_blob64(stmt, i + 1, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::UnknownType:
      case QMetaType::Nullptr:
        rc = sqlite3_bind_null(stmt, i + 1);
        break;
      default: {
        const QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, i + 1, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) {
      SetError(rc);
      return false;
    }
  }
  return true;
}

int TSQLiteRow::Count() const { return sqlite3_column_count(stmt_); }

QString TSQLiteRow::ColumnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }

std::int64_t TSQLiteRow::Int64(int column) const { return sqlite3_column_int64(stmt_, column); }

QString TSQLiteRow::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The text is fetched before its byte count, as SQLite requires. A NULL column yields a null
  // pointer and so an empty string.
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)) : QString();
}

QVariant TSQLiteRow::Value(int column) const {
  // Integers come back as qint64, and NULL or unknown types as an invalid QVariant.
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT:
      return Text(column);
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                        sqlite3_column_bytes(stmt_, column));
    default:
      return {};
  }
}

bool TSQLite::Query(const QString& sql, const QVariantList& params, const RowHandler& rows) {
  // Without a handler, no names or values are gathered per row.
  if (!rows) return Select(sql, params, {});
  QStringList columns;
  return Select(sql, params, [&](const TSQLiteRow& row) {
    const int count = row.Count();
    // Column names are read on the first row only and reused for the rest.
    if (columns.isEmpty())
      for (int c = 0; c < count; ++c) columns << row.ColumnName(c);
    QVariantList values;
    values.reserve(count);
    for (int c = 0; c < count; ++c) values << row.Value(c);
    rows(columns, values);
  });
}

bool TSQLite::Select(const QString& sql, const QVariantList& params, const RowReader& rows) {
  // Preset to a failure code, so the early returns below leave LastError() non-zero.
  lastError_ = 1;
  if (!db_) return false;
  sqlite3_stmt* stmt = Prepared(sql);
  if (!stmt) return false;
  bool ok = Bind(stmt, params);
  if (ok) {
    const TSQLiteRow row(stmt);
    int rc;
    // Stepping ends on SQLITE_DONE or an error. Rows seen before an error have already reached the
    // reader.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      if (rows) rows(row);
    SetError(rc);
    ok = rc == SQLITE_DONE;
    rowsChanged_ = sqlite3_changes(db_);
  }
  // Runs even when binding failed, so the cached statement starts clean on its next use with no
  // old values bound.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (afterQuery_) afterQuery_();
  return ok;
}

bool TSQLite::Execute(const QString& sql) {
  lastError_ = 1;
  if (!db_) return false;
  // sqlite3_exec runs the semicolon-separated statements in turn and stops at the first error. The
  // ones before it stay applied.
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  SetError(rc);
  rowsChanged_ = sqlite3_changes(db_);
  if (afterQuery_) afterQuery_();
  return rc == SQLITE_OK;
}

}  // namespace kestrum
