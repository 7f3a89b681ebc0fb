// What the login dialog does with the settings: it lists the profiles, fills the fields from
// the chosen one and, on "&Ok", makes the typed or chosen account current with the dialog's
// password, flags, resource, priority, server address and login method.
#pragma once

#include <QObject>
#include <QString>

namespace kestrum {

class TLoginForm;
class TSettings;
enum class TLoginMethod;

class LoginController : public QObject {
  Q_OBJECT

 public:
  LoginController(TLoginForm& form, TSettings& settings, const QString& appName, QObject* parent = nullptr);

  // Fills the dialog from the settings and opens it.
  void Open();
  // The wizard opened from the dialog set up an account: the dialog has nothing left to do.
  void AccountSetUp();

 signals:
  // accepted: the settings hold the account to connect with.
  void finished(bool accepted);
  void signupRequested();
  void connectionSettingsRequested();

 private:
  void Fill();
  void OnJIDText(const QString& text);
  void ShowLogin(TLoginMethod method, bool allowPlainInClear);
  void OnOk();

  TLoginForm& form_;
  TSettings& settings_;
};

}  // namespace kestrum
