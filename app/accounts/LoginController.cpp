/*
 * Drives the login dialog from the settings. The constructor wires the form's signals. Open fills
 * every field and shows the dialog, and typing or picking a JID refills the account fields from a
 * matching profile. OnOk checks the entry, finds or makes a profile, copies the dialog's choices
 * into it and into the settings, and closes the dialog accepted. AccountSetUp closes it rejected
 * instead, and finished reports which.
 */
#include "accounts/LoginController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "accounts/TLoginForm.h"
#include "core/Localization.h"
#include "core/Settings.h"

namespace kestrum {

LoginController::LoginController(TLoginForm& form, TSettings& settings, const QString& appName, QObject* parent)
    : QObject(parent), form_(form), settings_(settings) {
  form_.setWindowTitle(appName + QStringLiteral(" Login"));
  connect(&form_, &TLoginForm::jidTextChanged, this, &LoginController::OnJIDText);
  connect(&form_, &TLoginForm::okPressed, this, &LoginController::OnOk);
  connect(&form_, &TLoginForm::signupPressed, this, &LoginController::signupRequested);
  connect(&form_, &TLoginForm::connectionSettingsPressed, this, &LoginController::connectionSettingsRequested);
  // Any result other than Accepted reports false, including the Rejected from AccountSetUp.
  connect(&form_, &TLoginForm::finished, this, [this](int result) { emit finished(result == TLoginForm::Accepted); });
}

void LoginController::Open() {
  Fill();
  form_.SetAdvancedShown(false);
  form_.open();
}

void LoginController::AccountSetUp() { form_.done(TLoginForm::Rejected); }

void LoginController::Fill() {
  // Filled on each opening, so the texts follow the language chosen since.
  QComboBox* method = form_.LoginMethod();
  method->clear();
  method->addItem(LocalizedText(QStringLiteral("SLoginMethodAutomatic"), QStringLiteral("Automatic")),
                  static_cast<int>(TLoginMethod::Automatic));
  method->addItem(
      LocalizedText(QStringLiteral("SLoginMethodLegacy"), QStringLiteral("Old method only (jabber:iq:auth)")),
      static_cast<int>(TLoginMethod::Legacy));
  method->addItem(LocalizedText(QStringLiteral("SLoginMethodModern"), QStringLiteral("Modern only (SASL)")),
                  static_cast<int>(TLoginMethod::Modern));

  QComboBox* jid = form_.JID();
  // While the JID box is being rebuilt, its signals are blocked so the in-between texts never
  // reach OnJIDText. The single call at the end refills the fields once.
  const QSignalBlocker block(jid);
  jid->clear();
  for (const auto& profile : settings_.profiles) jid->addItem(profile->name);
  form_.SSL()->setChecked(settings_.SSL);
  form_.Password()->clear();
  form_.SavePassword()->setChecked(false);
  // The match is exact and case sensitive. A current profile that is not in the list, such as one
  // OnOk made that has not joined it yet, is typed into the edit box instead.
  const int current = settings_.currentProfile
                          ? jid->findText(settings_.currentProfile->name, Qt::MatchFixedString | Qt::MatchCaseSensitive)
                          : -1;
  jid->setCurrentIndex(current);
  if (current < 0) jid->setEditText(settings_.currentProfile ? settings_.currentProfile->name : QString());
  // This is called by hand because the box's signals are blocked. It also sets the Ok button's
  // state and the account fields.
  OnJIDText(jid->currentText());

  QComboBox* resource = form_.Resource();
  resource->clear();
  resource->addItems(settings_.resourceHistory);
  // A default resource that is missing from the history is still shown, as edit text.
  const int defaultResource =
      resource->findText(settings_.defaultResource, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (defaultResource >= 0)
    resource->setCurrentIndex(defaultResource);
  else
    resource->setEditText(settings_.defaultResource);
  form_.Priority()->setValue(settings_.priority);
}

void LoginController::OnJIDText(const QString& text) {
  // Ok is enabled for any non-empty text; OnOk does the real checks.
  form_.OkButton()->setEnabled(!text.isEmpty());
  if (auto profile = settings_.FindProfile(text)) {
    form_.SavePassword()->setChecked(profile->savePassword);
    form_.Password()->setText(profile->password);
    form_.SSL()->setChecked(profile->useSSL);
    form_.Host()->setText(profile->host);
    form_.Port()->setValue(profile->port);
    ShowLogin(profile->loginMethod, profile->allowPlainInClear);
  } else {
    form_.Password()->clear();
    form_.Host()->clear();
    form_.Port()->setValue(0);
    ShowLogin(TLoginMethod::Automatic, false);
  }
}

void LoginController::ShowLogin(TLoginMethod method, bool allowPlainInClear) {
  QComboBox* methods = form_.LoginMethod();
  // findData gives -1 for a method that is not listed, and max turns that into index 0. Fill puts
  // Automatic there.
  methods->setCurrentIndex(std::max(0, methods->findData(static_cast<int>(method))));
  form_.AllowPlainInClear()->setChecked(allowPlainInClear);
}

void LoginController::OnOk() {
  const QString text = form_.JID()->currentText().trimmed();
  const qsizetype at = text.indexOf(QLatin1Char('@'));
  // Only an '@' is required; nothing checks the text on either side of it.
  if (at < 0) {
    form_.ShowError(LocalizedText(QStringLiteral("SLoginInvalidJID"), QStringLiteral("Please enter a valid JID.")));
    return;
  }
  const QString password = form_.Password()->text();
  if (password.isEmpty()) {
    form_.ShowError(LocalizedText(QStringLiteral("SPasswordRequired"), QStringLiteral("Please enter a password.")));
    return;
  }
  QString server = text.mid(at + 1);
  if (const qsizetype slash = server.indexOf(QLatin1Char('/')); slash >= 0) server.truncate(slash);
  const QString bare = text.left(at) + QLatin1Char('@') + server;
  // The typed text is tried first, so a profile named with a resource still matches. The bare JID
  // is tried after it.
  auto profile = settings_.FindProfile(text);
  if (!profile) profile = settings_.FindProfile(bare);
  if (!profile) {
    // Joins the list once the connection is made, not before.
    profile = std::make_shared<TProfile>();
    profile->username = text.left(at);
    profile->server = server;
    profile->name = bare;
  }
  // The profile becomes current before it is filled. The lines below overwrite what it held, even
  // for an existing profile.
  settings_.currentProfile = profile;
  profile->savePassword = form_.SavePassword()->isChecked();
  profile->password = password;
  profile->useSSL = form_.SSL()->isChecked();
  // A port alone names nothing: without a host the domain is looked up.
  profile->host = form_.Host()->text().trimmed();
  profile->port = profile->host.isEmpty() ? 0 : form_.Port()->value();
  profile->loginMethod = static_cast<TLoginMethod>(form_.LoginMethod()->currentData().toInt());
  profile->allowPlainInClear = form_.AllowPlainInClear()->isChecked();

  const QString resource = form_.Resource()->currentText().trimmed();
  if (!resource.isEmpty()) {
    // A resource is appended only if it is new, so the history only grows here.
    if (!settings_.resourceHistory.contains(resource)) settings_.resourceHistory.append(resource);
    settings_.defaultResource = resource;
  }
  settings_.priority = form_.Priority()->value();
  // The dialog is accepted only after the settings are updated, so whatever handles finished sees
  // the new values.
  form_.done(TLoginForm::Accepted);
}

}  // namespace kestrum
