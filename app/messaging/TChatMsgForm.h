// The chat window: the conversation log above the entry with its formatting tool bar, "Send"
// and "Close", and a status line that shows when the contact is typing.
#pragma once

#include <memory>

#include "eventwindows/TEventReadForm.h"
#include "messaging/MessageWindowViews.h"

namespace Ui {
class TChatMsgForm;
}

namespace kestrum {

class ChatLog;
class MessageEntryTools;
class TExRichEdit;

class TChatMsgForm final : public TEventReadForm, public ChatWindowView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TChatMsgForm";

  explicit TChatMsgForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TChatMsgForm() override;

  MessageEntryTools& Tools() const { return *tools_; }
  TExRichEdit& Entry() const;
  TExRichEdit& Conversation() const;

  // MessageEntryView
  void SetContact(const QString& caption, const QString& name, const QString& jid) override;
  QString EntryPlainText() const override;
  QString EntryXhtml() const override;
  void ClearEntry() override;
  void FocusEntry() override;
  void SetEnterSends(bool enterSends) override;
  void SetFormattingEnabled(bool enabled) override;
  void SetEntryFont(const TFontSetting& base, const TFontSetting* typing) override;
  TFontSetting EntryEndFont() const override;
  void SetSecure(bool secure) override;
  void SetStatusText(const QString& text) override;
  QWidget* DialogParent() override { return this; }
  void BringToFront() override;
  void CloseWindow() override { close(); }
  // ChatWindowView
  ChatLog& Log() override { return *log_; }
  bool IsActive() const override;
  void Alert() override;

 signals:
  void sendRequested();
  void entryEdited();
  void secureClicked();

 protected:
  // The translator puts back the design-time texts of the security button and the status bar.
  void changeEvent(QEvent* event) override;

 private:
  std::unique_ptr<Ui::TChatMsgForm> ui_;
  QString status_;
  MessageEntryTools* tools_;
  std::unique_ptr<ChatLog> log_;
};

}  // namespace kestrum
