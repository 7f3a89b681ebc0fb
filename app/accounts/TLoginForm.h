// The login dialog: the account to log in with, its password and, behind "&Advanced", the
// resource, priority, the server's host and port, the login method and whether the password may
// go in the clear. Widgets only; LoginController fills it and acts on it. It is
// opened with open() and ends with finished(), never in a nested event loop.
#pragma once

#include <memory>

#include "widgets/TLocalForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Ui {
class TLoginForm;
}

namespace kestrum {

class TLoginForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TLoginForm";
  static constexpr int kPlainHeight = 277;
  static constexpr int kAdvancedHeight = 440;  // room for the server address and the login
  enum Result { Rejected = 0, Accepted = 1 };

  explicit TLoginForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TLoginForm() override;

  // Shown application-modal without blocking; the answer comes through finished().
  void open();
  // Hides the window and reports the result.
  void done(int result);

  void SetAdvancedShown(bool shown);
  bool AdvancedShown() const;
  // An error box over the dialog (plain text, not blocking); the dialog stays open.
  void ShowError(const QString& text);

  QComboBox* JID() const;
  QLineEdit* Password() const;
  QCheckBox* SavePassword() const;
  QCheckBox* SSL() const;
  QComboBox* Resource() const;
  QSpinBox* Priority() const;
  QLineEdit* Host() const;
  QSpinBox* Port() const;
  QComboBox* LoginMethod() const;
  QCheckBox* AllowPlainInClear() const;
  QPushButton* OkButton() const;

 signals:
  void okPressed();
  void signupPressed();
  void connectionSettingsPressed();
  void jidTextChanged(const QString& text);
  void finished(int result);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::TLoginForm> ui_;
  bool finishing_ = false;
};

}  // namespace kestrum
