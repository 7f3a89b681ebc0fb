// What the event window controllers need of their windows. The forms implement these;
// controller tests use fakes. Every text from peers is shown as plain text.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kestrum {

// What a reading window shows.
struct ReadWindowContent {
  QString caption;
  QString name;
  QString jid;
  QString time;  // "h:mm"
  QString date;  // "d/m/yyyy"
  QString status;
  QColor statusColour;
  QString body;   // plain text, shown when xhtml is empty
  QString xhtml;  // formatted text, read only through the safe reader
  bool replyEnabled = true;
};

class ReadWindowView {
 public:
  virtual ~ReadWindowView() = default;
  virtual void ShowContent(const ReadWindowContent& content) = 0;
  virtual void SetReadNextVisible(bool visible) = 0;
  virtual void CloseWindow() = 0;
  virtual void BringToFront() = 0;
};

class SubscriptionWindowView : public ReadWindowView {
 public:
  // The contact-list groups to choose from; the first is selected.
  virtual void SetGroups(const QStringList& groups) = 0;
  virtual void SetAddToList(bool checked, bool enabled) = 0;
};

// One event type the user may start towards someone not in the list.
struct SendableType {
  QString id;
  QString name;
};

class UnlistedEventView {
 public:
  virtual ~UnlistedEventView() = default;
  virtual void SetTypes(const std::vector<SendableType>& types, int selected) = 0;
  virtual void ShowInvalidJID(const QString& text) = 0;
  // Closes the dialog as accepted.
  virtual void Accept() = 0;
};

}  // namespace kestrum
