// The compose window: the entry with its formatting tool bar, the recipients panel with
// "Add Recipients...", the events menu, the security button, "Send" and "Cancel".
#pragma once

#include <memory>

#include "eventwindows/TEventReadForm.h"
#include "messaging/MessageWindowViews.h"

namespace Ui {
class TMsgSendForm;
}

class QMenu;

namespace kestrum {

class MessageEntryTools;
class TContactListEx;
class TExRichEdit;
class TIconSetManager;
class TimerFactory;

class TMsgSendForm final : public TEventReadForm, public ComposeWindowView {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TMsgSendForm";

  // The store keeps this window's placement (one per contact); icons give the recipients' icons.
  TMsgSendForm(WindowGeometryStore* placement, TimerFactory& timers, const TIconSetManager* icons,
               QWidget* parent = nullptr);
  ~TMsgSendForm() override;

  MessageEntryTools& Tools() const { return *tools_; }
  TExRichEdit& Entry() const;
  TContactListEx& RecipientList() const { return *recipients_; }
  QMenu& EventsMenu() const { return *eventsMenu_; }
  bool RecipientsShown() const;
  void SetRecipientsShown(bool shown);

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
  // ComposeWindowView
  QStringList RecipientJIDs() const override;
  void AddRecipient(const Recipient& recipient) override;
  void SetSending(bool sending) override;

 signals:
  void sendRequested();
  void secureClicked();
  void addRecipientsClicked();

 protected:
  // The translator puts back the design-time texts of the security button and the status bar.
  void changeEvent(QEvent* event) override;

 private:
  QString RecipientsGroup() const;

  std::unique_ptr<Ui::TMsgSendForm> ui_;
  QString status_;
  MessageEntryTools* tools_;
  TContactListEx* recipients_;
  QMenu* eventsMenu_;
  const TIconSetManager* icons_;
};

}  // namespace kestrum
