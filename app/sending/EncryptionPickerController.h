// What the "Message Encryption" picker offers and what choosing does: "No Encryption" and the
// registered encryptors in registration order, the window's current one preselected; the
// picker is not offered when no encryptor is registered or one cannot encrypt to the contact.
// On "Ok" the choice becomes the window's and, when asked, the stored default.
#pragma once

#include <QString>

#include <vector>

#include "Kestrum_TLB.h"
#include "kapi/ComPtr.h"

namespace kestrum {

class TSettings;

struct EncryptionRow {
  QString name;
  QString iconId;
};

class EncryptionPickerController {
 public:
  EncryptionPickerController(IKAPIServices* services, std::vector<kapi::ComPtr<IKAPIEncryptor>> encryptors,
                             TSettings& settings);

  // Fills the rows for jid starting from current; false when the picker must not be shown
  // (the user is warned instead and the window keeps its encryptor).
  bool Prepare(const QString& jid, IKAPIEncryptor* current);
  const std::vector<EncryptionRow>& Rows() const { return rows_; }
  int Preselected() const { return preselected_; }
  // "Ok" on row: the window's new encryptor (none for "No Encryption").
  kapi::ComPtr<IKAPIEncryptor> Accept(int row, bool makeDefault);

 private:
  IKAPIServices* services_;
  std::vector<kapi::ComPtr<IKAPIEncryptor>> encryptors_;
  TSettings& settings_;
  std::vector<EncryptionRow> rows_;
  int preselected_ = 0;
};

// The encryptor's ID, empty when it cannot tell.
QString EncryptorID(IKAPIEncryptor* encryptor);

}  // namespace kestrum
