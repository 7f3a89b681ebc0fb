// What the contact lists need from the windows around them: the pop-up notices of presence
// changes (entries that grey out later), questions and information boxes, the move-to-group
// dialog and opening a web address. The program's windows implement them; tests give fakes.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

#include "notify/TNotifyItem.h"

namespace kestrum {

class PresenceNoticeSink {
 public:
  virtual ~PresenceNoticeSink() = default;
  // A notice with the icon iconId as the icon set of jid draws it.
  virtual NotifyEntry Add(const QString& text, const QColor& colour, const QString& iconId, const QString& jid,
                          TNotifyItem::ClickAction clickAction) = 0;
  // The entry's text colour or click action changed.
  virtual void Update(const NotifyEntry& entry) = 0;
  virtual void PopUp() = 0;
};

class RosterDialogs {
 public:
  virtual ~RosterDialogs() = default;
  // Answered later, never from a nested event loop.
  virtual void AskYesNo(const QString& text, std::function<void(bool yes)> answer) = 0;
  virtual void Inform(const QString& text) = 0;
  // "Move Contact To Group": done(group) on OK only.
  virtual void AskGroup(const QStringList& groups, std::function<void(const QString& group)> done) = 0;
  // Only called with http and https addresses.
  virtual void OpenUrl(const QString& url) = 0;
};

}  // namespace kestrum
