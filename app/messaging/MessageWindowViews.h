// What the compose and chat window controllers need of their windows. The forms implement these;
// controller tests use fakes.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "core/Settings.h"

class QWidget;

namespace kestrum {

class ChatLog;

// The entry, its formatting and what surrounds it, alike in both windows.
class MessageEntryView {
 public:
  virtual ~MessageEntryView() = default;
  virtual void SetContact(const QString& caption, const QString& name, const QString& jid) = 0;
  virtual QString EntryPlainText() const = 0;
  // The entry as the "<body>...</body>" XHTML of a message.
  virtual QString EntryXhtml() const = 0;
  virtual void ClearEntry() = 0;
  virtual void FocusEntry() = 0;
  // Enter alone sends (otherwise it breaks the line); Ctrl+Enter always sends.
  virtual void SetEnterSends(bool enterSends) = 0;
  virtual void SetFormattingEnabled(bool enabled) = 0;
  // The entry's base font, and the character format to type with (none: the base font).
  virtual void SetEntryFont(const TFontSetting& base, const TFontSetting* typing) = 0;
  // The character format at the end of the entry.
  virtual TFontSetting EntryEndFont() const = 0;
  virtual void SetSecure(bool secure) = 0;
  virtual void SetStatusText(const QString& text) = 0;
  // Parent of the questions the window asks.
  virtual QWidget* DialogParent() = 0;
  virtual void BringToFront() = 0;
  virtual void CloseWindow() = 0;
};

class ChatWindowView : public MessageEntryView {
 public:
  virtual ChatLog& Log() = 0;
  // The window is the active one and not minimised.
  virtual bool IsActive() const = 0;
  // Flashes caption and task-bar button until the window comes to the foreground.
  virtual void Alert() = 0;
};

struct Recipient {
  QString jid;
  QString name;
};

class ComposeWindowView : public MessageEntryView {
 public:
  // The contacts under "Recipients", in list order.
  virtual QStringList RecipientJIDs() const = 0;
  virtual void AddRecipient(const Recipient& recipient) = 0;
  // Hidden while the message goes; shown again when it could not go to everyone.
  virtual void SetSending(bool sending) = 0;
};

}  // namespace kestrum
