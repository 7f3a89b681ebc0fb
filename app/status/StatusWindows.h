// The status's own windows, opened without blocking: "Change Status Message", the "Status
// Message" editor of a stored message and a contact's "Status Message".
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrum {

class StatusController;
class TChangeStatusForm;
class TContactStatusForm;
class TSettings;
class TStatusMsgForm;
class WindowGeometryStore;
struct TStatusMsg;

class StatusWindows {
 public:
  StatusWindows(StatusController& status, TSettings& settings, WindowGeometryStore* geometry, QWidget* parent);
  ~StatusWindows();

  // "Change Status Message" with the status text; OK announces the new text.
  void ChangeStatusText();
  // Edits a stored message, or a new one of statusType when message is nil; done(true) after OK.
  void EditStatusMessage(TStatusMsg* message, int statusType, std::function<void(bool stored)> done = {});
  void ShowContactStatus(const QString& bareJid, const QString& text);

  TChangeStatusForm* ChangeStatusForm();
  TStatusMsgForm* MessageForm();
  TContactStatusForm* ContactForm();

 private:
  StatusController& status_;
  TSettings& settings_;
  WindowGeometryStore* geometry_;
  QPointer<QWidget> parent_;
  std::unique_ptr<TChangeStatusForm> changeStatus_;
  std::unique_ptr<TStatusMsgForm> message_;
  std::unique_ptr<TContactStatusForm> contact_;
};

}  // namespace kestrum
