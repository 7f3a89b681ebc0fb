// The account setup wizard: start, existing account, server, details and completion pages.
// Widgets only: AccountWizardController decides what each step does. The wizard is opened
// with open() and reports through finished(), never in a nested event loop.
#pragma once

#include <QWizard>

#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTreeWidget;

namespace kestrum {

struct ServerEntry;

class TfrmNewAccountWizard final : public QWizard {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TfrmNewAccountWizard";
  enum PageId { StartPage = 0, ExistingPage = 1, ServerPage = 2, DetailsPage = 3, CompletionPage = 4 };

  TfrmNewAccountWizard(const QString& appName, QWidget* parent = nullptr);

  int nextId() const override;
  bool validateCurrentPage() override;

  // Asked before leaving a page forward (Next or Finish); false keeps the page.
  std::function<bool(int page)> pageValidator;

  // An error box over the wizard (plain text, not blocking).
  void ShowError(const QString& text);

  // The server page's list; hidden with its caption when shown is false.
  void ShowServers(bool shown, const std::vector<ServerEntry>& servers);

  // The completion page: waiting (progress shown, Finish off) or a result.
  void ShowWaiting();
  void SetProgress(int value);
  void ShowResult(bool success, const QString& title, const QString& line, const QString& detail);
  bool Waiting() const;

  bool NewAccountChosen() const;
  QLineEdit* ExistingJID() const { return existingJID_; }
  QLineEdit* ExistingPassword() const { return existingPassword_; }
  QLineEdit* ExistingConfirm() const { return existingConfirm_; }
  QLineEdit* Server() const { return server_; }
  QLineEdit* Nickname() const { return nickname_; }
  QLineEdit* Username() const { return username_; }
  QLineEdit* Password() const { return password_; }
  QLineEdit* Confirm() const { return confirm_; }
  QLineEdit* Email() const { return email_; }

 signals:
  void pageEntered(int page);

 protected:
  void initializePage(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWizardPage* MakeStartPage(const QString& appName);
  QWizardPage* MakeExistingPage();
  QWizardPage* MakeServerPage();
  QWizardPage* MakeDetailsPage();
  QWizardPage* MakeCompletionPage();
  QLineEdit* AddField(QWidget* page, QFormLayout* form, const QString& name, const QString& label,
                      bool password = false);

  QRadioButton* newAccount_ = nullptr;
  QRadioButton* existingAccount_ = nullptr;
  QLineEdit* existingJID_ = nullptr;
  QLineEdit* existingPassword_ = nullptr;
  QLineEdit* existingConfirm_ = nullptr;
  QLabel* serverListCaption_ = nullptr;
  QTreeWidget* serverList_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* nickname_ = nullptr;
  QLineEdit* username_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* confirm_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* wait_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* statusPicture_ = nullptr;
  QLabel* resultTitle_ = nullptr;
  QLabel* resultLine_ = nullptr;
  QPlainTextEdit* detail_ = nullptr;
  class CompletionWizardPage* completion_ = nullptr;
};

}  // namespace kestrum
