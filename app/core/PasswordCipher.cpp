/*
 * Ciphers saved profile passwords. Encrypt and Decrypt convert between UTF-8 text and Base64 and
 * pass the raw bytes through EncryptBytes and DecryptBytes to Run. Run builds a Blowfish key from
 * the SHA-1 digest of the key text and an IV by encrypting a zero block in ECB mode, then runs
 * CFB8 over the input. libgcrypt is set up once per process before first use. Key bytes, IV and
 * deciphered bytes are wiped with OPENSSL_cleanse, and the key text is wiped when the object is
 * destroyed.
 */
#include "core/PasswordCipher.h"

#include "core/HiveAccess.h"

#include <gcrypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kestrum {

const char* const TPasswordCipher::kBuiltInKeyText = "Kestrum*Profile#Key/2Xw7-qN4!vB9$z";
const char* const TPasswordCipher::kKeyTextHiveKey = "Software\\Kestrum";
const char* const TPasswordCipher::kKeyTextValueName = "ProfilePasswordKey";

namespace {

// The Blowfish block, and so the IV, is 8 bytes.
constexpr size_t kBlockSize = 8;
// A SHA-1 digest is 20 bytes, so the Blowfish key is 160 bits.
constexpr size_t kDigestSize = 20;

void InitGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;  // someone else set it up
    // If this throws, std::call_once leaves the flag unset, so the next call tries the set-up
    // again.
    if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt version mismatch");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

// Every libgcrypt failure becomes a runtime_error carrying the library's message. Encrypt and
// Decrypt do not catch it.
void CheckGcrypt(gcry_error_t err, const char* what) {
  if (err) throw std::runtime_error(std::string(what) + ": " + gcry_strerror(err));
}

// Closes (and so wipes) the cipher handle on every path.
struct CipherHandle {
  gcry_cipher_hd_t hd = nullptr;
  // Runs even when a CheckGcrypt call between open and use throws.
  ~CipherHandle() {
    if (hd) gcry_cipher_close(hd);
  }
};

// EVP_Digest returns nonzero on success. The length check ensures that all 20 bytes of the array
// were filled.
std::array<unsigned char, kDigestSize> KeyDigest(const QByteArray& keyText) {
  std::array<unsigned char, kDigestSize> digest{};
  unsigned int length = 0;
  if (!EVP_Digest(keyText.constData(), static_cast<size_t>(keyText.size()), digest.data(), &length, EVP_sha1(),
                  nullptr) ||
      length != kDigestSize)
    throw std::runtime_error("SHA-1 failed");
  return digest;
}

}  // namespace

TPasswordCipher::TPasswordCipher(QString keyText) : keyText_(std::move(keyText)) {}

TPasswordCipher::~TPasswordCipher() {
  if (!keyText_.isEmpty()) OPENSSL_cleanse(keyText_.data(), static_cast<size_t>(keyText_.size()) * sizeof(QChar));
}

QString TPasswordCipher::InstalledKeyText() {
  const QString fromHive = HiveAccess::ReadValue(HiveAccess::Hive::Machine, QString::fromLatin1(kKeyTextHiveKey),
                                                 QString::fromLatin1(kKeyTextValueName))
                               .toString();
  return fromHive.isEmpty() ? QString::fromLatin1(kBuiltInKeyText) : fromHive;
}

QByteArray TPasswordCipher::Run(const QByteArray& in, bool encrypt) const {
  InitGcrypt();
  // A fresh cipher for every call, so no feedback state carries over between passwords.
  QByteArray keyBytes = keyText_.toUtf8();
  auto key = KeyDigest(keyBytes);
  OPENSSL_cleanse(keyBytes.data(), static_cast<size_t>(keyBytes.size()));

  // Zero-initialised, then encrypted in place (no separate input), so the IV depends only on the
  // key.
  std::array<unsigned char, kBlockSize> iv{};
  {
    CipherHandle ecb;
    CheckGcrypt(gcry_cipher_open(&ecb.hd, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0), "Blowfish");
    CheckGcrypt(gcry_cipher_setkey(ecb.hd, key.data(), key.size()), "Blowfish key");
    CheckGcrypt(gcry_cipher_encrypt(ecb.hd, iv.data(), iv.size(), nullptr, 0), "Blowfish");
  }

  // CFB8 is a stream mode, so output length equals input length; for example, a 5-byte password
  // gives 5 cipher bytes.
  QByteArray out(in.size(), '\0');
  {
    CipherHandle cfb;
    CheckGcrypt(gcry_cipher_open(&cfb.hd, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, 0), "Blowfish");
    CheckGcrypt(gcry_cipher_setkey(cfb.hd, key.data(), key.size()), "Blowfish key");
    CheckGcrypt(gcry_cipher_setiv(cfb.hd, iv.data(), iv.size()), "Blowfish IV");
    // Empty input skips the cipher call and returns an empty array.
    if (!in.isEmpty()) {
      auto* dst = reinterpret_cast<unsigned char*>(out.data());
      const auto* src = reinterpret_cast<const unsigned char*>(in.constData());
      const auto size = static_cast<size_t>(in.size());
      CheckGcrypt(encrypt ? gcry_cipher_encrypt(cfb.hd, dst, size, src, size)
                          : gcry_cipher_decrypt(cfb.hd, dst, size, src, size),
                  "Blowfish");
    }
  }
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(iv.data(), iv.size());
  return out;
}

QByteArray TPasswordCipher::EncryptBytes(const QByteArray& plain) const { return Run(plain, true); }
QByteArray TPasswordCipher::DecryptBytes(const QByteArray& cipher) const { return Run(cipher, false); }

QString TPasswordCipher::Encrypt(const QString& plain) const {
  const QByteArray cipher = EncryptBytes(plain.toUtf8());
  // Empty text gives "", not a Base64 string.
  if (cipher.isEmpty()) return {};
  // Leaves room for the terminating NUL that EVP_EncodeBlock writes. For 5 bytes: 4*((5+2)/3)+1 =
  // 9 bytes, and the returned length 8 drops the NUL.
  QByteArray encoded(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size());
  encoded.truncate(length);
  return QString::fromLatin1(encoded);
}

QString TPasswordCipher::Decrypt(const QString& base64) const {
  QByteArray encoded = base64.trimmed().toLatin1();
  encoded.replace("\r", "").replace("\n", "");
  // EVP_DecodeBlock needs whole 4-character groups, so any other length gives "".
  if (encoded.isEmpty() || encoded.size() % 4 != 0) return {};
  // For 8 characters ending in one '=', the buffer is 6 bytes, the decoder returns 6, and after
  // truncation 5 bytes remain.
  QByteArray cipher(encoded.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                                     reinterpret_cast<const unsigned char*>(encoded.constData()), encoded.size());
  if (length < 0) return {};
  // EVP_DecodeBlock counts the padding as zero bytes.
  int padding = 0;
  if (encoded.endsWith("=="))
    padding = 2;
  else if (encoded.endsWith('='))
    padding = 1;
  cipher.truncate(length - padding);
  QByteArray plain = DecryptBytes(cipher);
  // Bytes that are not valid UTF-8 become replacement characters rather than an error.
  const QString text = QString::fromUtf8(plain);
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  return text;
}

}  // namespace kestrum
