// Plain stand-ins for the windows of other parts of the program, so that the program runs
// without them: yes/no message boxes, contact lists that show no events, and the user's status
// as the main controller keeps it.
#pragma once

#include <QPointer>

#include "Kestrum_TLB.h"
#include "main/MainPorts.h"
#include "ports/ProgramPorts.h"

class QWidget;

namespace kestrum {

class MessageBoxQuestions final : public Questions {
 public:
  explicit MessageBoxQuestions(QWidget* parent) : parent_(parent) {}
  void AskYesNo(const QString& text, std::function<void(bool yes)> answer) override;

 private:
  QPointer<QWidget> parent_;
};

// The contact lists do not show waiting events yet.
class NoContactLists final : public ContactListsPort {
 public:
  void ShowEventQueued(const QString&, const QString&) override {}
  void ReapplyWaitingEvents(const QString&, bool) override {}
  void AddNotInList(const QString&) override {}
};

// The status part is not there yet: the code and text come from the main controller, showing the
// status refreshes the tray, and a directed presence is built and sent here.
class NoUserStatusPart final : public UserStatusPort {
 public:
  NoUserStatusPart(IKAPIServices* services, IStanzer* engine, std::function<int()> code, std::function<QString()> text,
                   std::function<void()> show)
      : services_(services), engine_(engine), code_(std::move(code)), text_(std::move(text)), show_(std::move(show)) {}
  int StatusCode() const override { return code_(); }
  QString StatusText() const override { return text_(); }
  void ShowStatus() override { show_(); }
  void SendDirectedPresence(const QString& jid, bool fullJid, PresenceKind kind, const QString& status,
                            int showCode) override;

 private:
  IKAPIServices* services_;
  IStanzer* engine_;
  std::function<int()> code_;
  std::function<QString()> text_;
  std::function<void()> show_;
};

}  // namespace kestrum
