/*
 * Answers the message windows' encryption questions using the settings, the encryptor list and the
 * optional icon lookup passed in as Parts. Pick builds a fresh EncryptionPickerController for each
 * call and asks it to prepare rows for the contact. When the controller refuses, Pick only shows
 * the insecure warning. Otherwise it opens the picker form wired to the controller, and the chosen
 * encryptor reaches the caller only through the callback. AskSendInsecure asks with two custom
 * buttons and reports whether the send button was the one clicked.
 */
#include "sending/EncryptionChoice.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "core/Localization.h"
#include "core/Settings.h"
#include "sending/EncryptionPickerController.h"
#include "sending/TEncryptionPickerForm.h"

namespace kestrum {

EncryptionChoice::EncryptionChoice(Parts parts) : parts_(std::move(parts)) {}

QString EncryptionChoice::InsecureWarning() const {
  return LocalizedFormat(QStringLiteral("SInsecureWarning"), {parts_.settings.Where().appName});
}

kapi::ComPtr<IKAPIEncryptor> EncryptionChoice::DefaultEncryptor() {
  const QString wanted = parts_.settings.defaultEncryption;
  // An empty stored ID means no default. Checking it first means an encryptor whose ID cannot be
  // read, which EncryptorID reports as empty, never matches.
  if (wanted.isEmpty()) return {};
  for (const auto& encryptor : parts_.encryptors())
    if (EncryptorID(encryptor.Get()) == wanted) return encryptor;
  return {};
}

void EncryptionChoice::Pick(QWidget* parent, const QString& jid, IKAPIEncryptor* current,
                            std::function<void(kapi::ComPtr<IKAPIEncryptor>)> chosen) {
  // Held by shared_ptr because the okClicked lambda keeps it alive after Pick returns, for as long
  // as the form and its connection exist.
  auto controller = std::make_shared<EncryptionPickerController>(parts_.services, parts_.encryptors(), parts_.settings);
  if (!controller->Prepare(jid, current)) {
    auto* box = new QMessageBox(QMessageBox::Information, parts_.settings.Where().appName, InsecureWarning(),
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("insecureWarningBox"));
    box->open();
    return;
  }
  auto* form = new TEncryptionPickerForm(parts_.geometry, parent);
  form->setAttribute(Qt::WA_DeleteOnClose);
  std::vector<QIcon> icons;
  // Icons are built only when a lookup was supplied. The vector then stays empty and the form
  // gives no row an icon.
  if (parts_.icon)
    for (const EncryptionRow& row : controller->Rows()) icons.push_back(parts_.icon(row.iconId));
  form->SetRows(controller->Rows(), icons, controller->Preselected());
  QObject::connect(form, &TEncryptionPickerForm::okClicked, form,
                   [form, controller, chosen = std::move(chosen)](int row, bool makeDefault) {
                     // Accept stores the default, when asked, before the form closes and the
                     // callback learns the choice. Row 0 yields an empty pointer, meaning no
                     // encryption.
                     auto encryptor = controller->Accept(row, makeDefault);
                     form->close();
                     if (chosen) chosen(encryptor);
                   });
  form->show();
}

void EncryptionChoice::AskSendInsecure(QWidget* parent, std::function<void(bool sendInTheClear)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, parts_.settings.Where().appName, InsecureWarning(),
                              QMessageBox::NoButton, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->setObjectName(QStringLiteral("sendInsecureBox"));
  QPushButton* send = box->addButton(LocalizedText(QStringLiteral("SSendInTheClear")), QMessageBox::AcceptRole);
  QPushButton* keep = box->addButton(LocalizedText(QStringLiteral("SDontSend")), QMessageBox::RejectRole);
  send->setObjectName(QStringLiteral("btnSendInTheClear"));
  keep->setObjectName(QStringLiteral("btnDontSend"));
  // Sending in the clear is never what a stray Enter or Escape does.
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  QObject::connect(box, &QMessageBox::finished, box, [box, send, answer = std::move(answer)](int) {
    if (answer) answer(box->clickedButton() == send);
  });
  box->open();
}

}  // namespace kestrum
