#include "main/StandInWindows.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "core/Localization.h"
#include "core/Settings.h"

namespace kestrum {

void PasswordPrompt::AskLogin(std::function<void(bool accepted)> done) {
  const auto profile = settings_.currentProfile;
  if (!profile) {
    done(false);
    return;
  }
  auto* dialog = new QInputDialog(parent_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(profile->name.isEmpty() ? settings_.ProfileJID(*profile) : profile->name);
  dialog->setLabelText(QStringLiteral("Password for %1@%2:").arg(profile->username, profile->server));
  dialog->setTextEchoMode(QLineEdit::Password);
  dialog->setObjectName(QStringLiteral("passwordPrompt"));
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, profile, done = std::move(done)](int result) {
    if (result == QDialog::Accepted) profile->password = dialog->textValue();
    done(result == QDialog::Accepted);
  });
  dialog->open();
}

void MessageBoxQuestions::AskYesNo(const QString& text, std::function<void(bool yes)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                              QMessageBox::Yes | QMessageBox::No, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) mutable {
    answer(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->open();
}

void AccountSetupNote::ShowNewAccountWizard() {
  auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(),
                              QStringLiteral("No account is set up yet."), QMessageBox::Ok, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace kestrum
