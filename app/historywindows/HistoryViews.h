// What the history controllers need of their windows. The forms implement these; controller
// tests use fakes.
#pragma once

#include <QFont>
#include <QString>
#include <QUrl>

#include <vector>

namespace kestrum {

// One line of the "Event History" list, ready to show. Every text is shown as plain text.
struct HistoryRow {
  QString typeId;  // also the id of the row's icon
  QString time;    // "dd/MM/yyyy hh:mm:ss"
  bool outgoing = false;
  QString name;
  QString text;
};

class EventHistoryView {
 public:
  virtual ~EventHistoryView() = default;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void ShowRows(const std::vector<HistoryRow>& rows) = 0;
};

class HistoryItemView {
 public:
  virtual ~HistoryItemView() = default;
  virtual void ShowItem(const QString& caption, const QString& text, const QFont& font) = 0;
};

// One line of the "Headlines" list.
struct HeadlineRow {
  QString received;  // "dd/MM/yyyy hh:mm:ss"
  QString subject;
  bool read = false;
};

class HeadlinesView {
 public:
  virtual ~HeadlinesView() = default;
  virtual void ShowRows(const std::vector<HeadlineRow>& rows) = 0;
  // The row is drawn regular from now on.
  virtual void ShowRowRead(int row) = 0;
  virtual void ShowBody(const QString& text) = 0;
  // Hands a link the controller has checked to the desktop.
  virtual void OpenLink(const QUrl& url) = 0;
};

}  // namespace kestrum
