// Plain stand-ins for the windows of other parts of the program, so that the program runs
// without them: a password question for the current profile, yes/no message boxes, a note in
// place of the account wizard and no pending events.
#pragma once

#include <QPointer>

#include "main/MainPorts.h"

class QWidget;

namespace kestrum {

class TSettings;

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

}  // namespace kestrum
