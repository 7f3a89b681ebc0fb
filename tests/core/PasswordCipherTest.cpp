/*
 * Checks the password cipher against fixed vectors at two levels: EncryptBytes on raw bytes, and
 * the base64 text forms from Encrypt and Decrypt. It also checks that repeated calls on one cipher
 * agree, that malformed base64 deciphers to an empty string, and where the key text comes from.
 * InstalledKeyText is read inside an isolated home; it gives the built-in key text until a value
 * is stored in the machine hive.
 */
#include "core/PasswordCipher.h"

#include "core/HiveAccess.h"

#include "support/IsolatedHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Computed outside the program: Python's "cryptography" package running Blowfish ECB over the
// shift register one byte at a time, key = SHA-1 of the key text, register = E(0).
struct Vector {
  const char* keyText;
  const char* plain;  // UTF-8
  const char* cipherHex;
  const char* base64;
};
// Each row gives the key text, the UTF-8 plain text, the expected cipher bytes as hex, and their
// base64 form. The cipher text has as many bytes as the plain text, so nothing is padded to a
// block size.
const Vector kVectors[] = {
    {"example key text", "secret", "d4fd6c8fe6d8", "1P1sj+bY"},
    {"Kestrum*Profile#Key/2Xw7-qN4!vB9$z", "secret", "d7a0f661721c", "16D2YXIc"},
    {"Kestrum*Profile#Key/2Xw7-qN4!vB9$z", "p\xc3\xa4ssw\xc3\xb6rd \xe2\x82\xac", "d47f49855cd60265f23f2fe36580",
     "1H9JhVzWAmXyPy/jZYA="},
    {"Kestrum*Profile#Key/2Xw7-qN4!vB9$z", "aaaaaaaaaaaaaaaaaaaa", "c51a9595c538db33b87377d956ab09e59280c330",
     "xRqVlcU42zO4c3fZVqsJ5ZKAwzA="},
};

TEST(PasswordCipherTest, MatchesVectorsComputedElsewhere) {
  for (const Vector& v : kVectors) {
    const TPasswordCipher cipher(QString::fromUtf8(v.keyText));
    const QByteArray plain(v.plain);
    EXPECT_EQ(cipher.EncryptBytes(plain).toHex(), QByteArray(v.cipherHex)) << v.keyText << " / " << v.plain;
    EXPECT_EQ(cipher.Encrypt(QString::fromUtf8(v.plain)), QString::fromLatin1(v.base64));
    EXPECT_EQ(cipher.Decrypt(QString::fromLatin1(v.base64)), QString::fromUtf8(v.plain));
  }
}

TEST(PasswordCipherTest, EachCallStartsFromAFreshState) {
  // Feedback left over from an earlier call would change the second result.
  const TPasswordCipher cipher(QStringLiteral("example key text"));
  EXPECT_EQ(cipher.Encrypt("secret"), cipher.Encrypt("secret"));
  EXPECT_EQ(cipher.Decrypt("1P1sj+bY"), "secret");
  EXPECT_EQ(cipher.Decrypt("1P1sj+bY"), "secret");
}

TEST(PasswordCipherTest, TextThatIsNotBase64DeciphersToNothing) {
  const TPasswordCipher cipher(QStringLiteral("example key text"));
  // The bad inputs include an empty string and the first vector's base64 with its last character
  // cut off. Each must give a null QString rather than partly deciphered text.
  for (const char* bad : {"", "abc", "!!!!", "1P1sj+b"}) EXPECT_EQ(cipher.Decrypt(bad), QString()) << bad;
  EXPECT_EQ(cipher.Encrypt(QString()), QString());
}

TEST(PasswordCipherTest, KeyTextComesFromTheMachineHiveWhenSet) {
  kestrum::test::IsolatedHome home;
  // With nothing stored in the machine hive, the 34-character built-in text is used. Once a value
  // is written there, it takes over, and encrypting with it reproduces the first vector's base64.
  EXPECT_EQ(TPasswordCipher::InstalledKeyText(), QString::fromLatin1(TPasswordCipher::kBuiltInKeyText));
  EXPECT_EQ(QString::fromLatin1(TPasswordCipher::kBuiltInKeyText).size(), 34);

  HiveAccess::WriteValue(HiveAccess::Hive::Machine, TPasswordCipher::kKeyTextHiveKey,
                         TPasswordCipher::kKeyTextValueName, "example key text");
  EXPECT_EQ(TPasswordCipher::InstalledKeyText(), "example key text");
  EXPECT_EQ(TPasswordCipher(TPasswordCipher::InstalledKeyText()).Encrypt("secret"), "1P1sj+bY");
}

}  // namespace
