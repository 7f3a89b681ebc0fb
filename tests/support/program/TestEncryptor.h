// An encryptor as a component would register one, for the tests of sending and of the picker.
// It "encrypts" by moving the body into an extension (reversed, under a test namespace) and
// leaving a marker as the body; the formatted part goes. Set to refuse, it fails every message
// with a reason, as an encryptor without a key for the contact does.
#pragma once

#include <QString>

#include "Kestrum_TLB.h"
#include "kapi/Kapi.h"

namespace kestrum::test {

inline constexpr char kEncryptedMarker[] = "[encrypted]";
inline constexpr char kEncryptedNamespace[] = "urn:kestrum:test:encrypted";

class TestEncryptor final : public kapi::Object<IKAPIEncryptor> {
 public:
  TestEncryptor(QString id, QString name) : id_(std::move(id)), name_(std::move(name)) {}

  // Answer to CanEncrypt; true unless set.
  bool canEncrypt = true;
  // EncryptMessage fails with refusalText.
  bool refuses = false;
  QString refusalText = QStringLiteral("no key for this contact");
  int encryptCalls = 0;
  QString lastCanEncryptJID;

  HRESULT EncryptMessage(IJabberMessage* message) override;
  HRESULT DecryptMessage(IJabberMessage* message) override;
  HRESULT CanEncrypt(IJID* jid, VARIANT_BOOL* result) override;
  HRESULT get_Name(BSTR* value) override;
  HRESULT CanDecrypt(IJID* jid, VARIANT_BOOL* result) override;
  HRESULT get_ID(BSTR* value) override;

 private:
  QString id_;
  QString name_;
};

}  // namespace kestrum::test
