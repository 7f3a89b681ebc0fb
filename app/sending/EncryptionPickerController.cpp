/*
 * Builds the picker's rows from the encryptor list handed in at construction and turns the chosen
 * row back into an encryptor. Row 0 is the no-encryption entry, so row i+1 stands for
 * encryptors_[i]. Prepare sets up this mapping and Accept reads it back, so Prepare runs before
 * Rows, Preselected or Accept mean anything for a contact.
 */
#include "sending/EncryptionPickerController.h"

#include "core/Localization.h"
#include "core/Settings.h"
#include "events/ContactJID.h"
#include "kapi/Properties.h"

namespace kestrum {

QString EncryptorID(IKAPIEncryptor* encryptor) {
  if (!encryptor) return {};
  BSTR id = nullptr;
  if (FAILED(encryptor->get_ID(&id))) return {};
  // The BStr takes ownership of the string the getter returned and frees it when owned goes out of
  // scope.
  const kapi::BStr owned = kapi::BStr::Attach(id);
  return QString::fromStdU16String(std::u16string(owned.View()));
}

EncryptionPickerController::EncryptionPickerController(IKAPIServices* services,
                                                       std::vector<kapi::ComPtr<IKAPIEncryptor>> encryptors,
                                                       TSettings& settings)
    : services_(services), encryptors_(std::move(encryptors)), settings_(settings) {}

bool EncryptionPickerController::Prepare(const QString& jid, IKAPIEncryptor* current) {
  rows_.clear();
  rows_.push_back({LocalizedText(QStringLiteral("SNoEncryption"), QStringLiteral("No Encryption")),
                   QStringLiteral("Kestrum.Icon.Insecure")});
  preselected_ = 0;
  const QString currentID = EncryptorID(current);
  auto contact = MakeJID(services_, jid);
  // Starts true only when at least one encryptor exists. Any single refusal turns it false, yet
  // the loop goes on so every row is still filled.
  bool allCan = !encryptors_.empty();
  for (std::size_t i = 0; i < encryptors_.size(); ++i) {
    IKAPIEncryptor* encryptor = encryptors_[i].Get();
    // An encryptor that fails to answer cannot encrypt to this contact either.
    VARIANT_BOOL can = VARIANT_FALSE;
    if (FAILED(encryptor->CanEncrypt(contact.Get(), &can)) || can == VARIANT_FALSE) allCan = false;
    BSTR name = nullptr;
    const kapi::BStr owned = kapi::BStr::Attach(SUCCEEDED(encryptor->get_Name(&name)) ? name : nullptr);
    rows_.push_back({QString::fromStdU16String(std::u16string(owned.View())), QStringLiteral("Kestrum.Icon.Secure")});
    // The index is offset by one for the leading no-encryption row: a current encryptor at index 1
    // preselects row 2. With no match, or no current encryptor, row 0 stays preselected.
    if (!currentID.isEmpty() && EncryptorID(encryptor) == currentID) preselected_ = static_cast<int>(i) + 1;
  }
  return allCan;
}

kapi::ComPtr<IKAPIEncryptor> EncryptionPickerController::Accept(int row, bool makeDefault) {
  kapi::ComPtr<IKAPIEncryptor> chosen;
  // Row 0, a negative row from an empty selection, or any row past the list leaves chosen empty.
  // Making that the default stores an empty ID.
  if (row >= 1 && row <= static_cast<int>(encryptors_.size())) chosen = encryptors_[static_cast<std::size_t>(row - 1)];
  if (makeDefault) settings_.defaultEncryption = EncryptorID(chosen.Get());
  return chosen;
}

}  // namespace kestrum
