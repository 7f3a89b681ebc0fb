// Plain stand-ins for the windows of other parts of the program, so that the program runs
// without them: notices in the main window's notice line, a password question for the current
// profile, yes/no message boxes, a note in place of the account wizard, no pending events, and
// the main menu as plain menu entries.
#pragma once

#include <QHash>
#include <QPointer>

#include "main/MainPorts.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace kestrum {

class TSettings;

class NoticeLineSink final : public NoticeSink {
 public:
  explicit NoticeLineSink(QLabel& line) : line_(line) {}
  void AddNotice(const QString& text, NoticeColour colour, const QString& iconId,
                 std::function<void()> clickAction) override;
  void PopUp() override;
  void Clear() override;
  void Hide() override;

 private:
  QLabel& line_;
};

class PasswordPrompt final : public LoginPrompt {
 public:
  PasswordPrompt(TSettings& settings, QWidget* parent) : settings_(settings), parent_(parent) {}
  void AskLogin(std::function<void(bool accepted)> done) override;

 private:
  TSettings& settings_;
  QPointer<QWidget> parent_;
};

class MessageBoxQuestions final : public Questions {
 public:
  explicit MessageBoxQuestions(QWidget* parent) : parent_(parent) {}
  void AskYesNo(const QString& text, std::function<void(bool yes)> answer) override;

 private:
  QPointer<QWidget> parent_;
};

class AccountSetupNote final : public WizardLauncher {
 public:
  explicit AccountSetupNote(QWidget* parent) : parent_(parent) {}
  void ShowNewAccountWizard() override;

 private:
  QPointer<QWidget> parent_;
};

class NoPendingEvents final : public PendingEvents {
 public:
  int Count() const override { return 0; }
  QString FirstIconId() const override { return {}; }
  void OpenFirst() override {}
};

class MenuCommands final : public CommandBinding {
 public:
  explicit MenuCommands(QMenu& menu) : menu_(menu) {}
  void BindCommand(const QString& id, const QString& caption, std::function<void()> run,
                   bool checkable = false) override;
  void SetChecked(const QString& id, bool checked) override;
  void AddSeparator();

 private:
  QMenu& menu_;
  QHash<QString, QAction*> actions_;
};

}  // namespace kestrum
