// The cipher of saved profile passwords: Blowfish in CFB mode with 8-bit feedback, keyed with the
// SHA-1 digest of a key text, the IV being the Blowfish encryption of an all-zero block, the
// ciphertext Base64-encoded. Existing Config.xml files depend on every one of these choices.
#pragma once

#include <QByteArray>
#include <QString>

namespace kestrum {

class TPasswordCipher {
 public:
  // The key text installations use unless the machine hive names another.
  static const char* const kBuiltInKeyText;
  // Where the machine hive may hold another key text.
  static const char* const kKeyTextHiveKey;    // "Software\Kestrum"
  static const char* const kKeyTextValueName;  // "ProfilePasswordKey"

  explicit TPasswordCipher(QString keyText);
  ~TPasswordCipher();
  TPasswordCipher(const TPasswordCipher&) = delete;
  TPasswordCipher& operator=(const TPasswordCipher&) = delete;

  // The key text of this installation: the machine hive value, else the built-in text.
  static QString InstalledKeyText();

  QByteArray EncryptBytes(const QByteArray& plain) const;
  QByteArray DecryptBytes(const QByteArray& cipher) const;

  // UTF-8 text in, Base64 out, and back. Text that is not valid Base64 deciphers to "".
  QString Encrypt(const QString& plain) const;
  QString Decrypt(const QString& base64) const;

 private:
  QByteArray Run(const QByteArray& in, bool encrypt) const;

  QString keyText_;
};

}  // namespace kestrum
