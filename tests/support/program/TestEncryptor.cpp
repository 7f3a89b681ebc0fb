/*
 * Implements the test encryptor's interface methods, each wrapped in kapi::Guard, so a thrown
 * kapi::Error becomes the returned failure. EncryptMessage counts every call before it checks
 * refuses, so refused attempts are counted too. Decryption is not offered: CanDecrypt always
 * answers false and DecryptMessage returns E_NOTIMPL.
 */
#include "support/program/TestEncryptor.h"

#include <algorithm>

#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {

HRESULT TestEncryptor::EncryptMessage(IJabberMessage* message) {
  return kapi::Guard([&] {
    ++encryptCalls;
    if (refuses) throw kapi::Error(refusalText.toStdString());
    std::u16string body = kapi::Read(message, &IJabberMessage::get_Body);
    // The reversed body becomes the text of the added x element: "hi there" is stored as "ereht
    // ih".
    std::reverse(body.begin(), body.end());
    auto extensions = kapi::ReadRef(message, &IJabberMessage::get_Extensions);
    kapi::ComPtr<IXMLElement> x;
    // Add creates the new extension element and hands it back through x.
    kapi::Check(extensions->Add(x.Out()));
    kapi::Write(x.Get(), &IXMLElement::put_Name, u"x");
    auto attributes = kapi::ReadRef(x.Get(), &IXMLElement::get_Attributes);
    const kapi::BStr xmlns(u"xmlns");
    const kapi::BStr ns = kapi::BStr::FromUtf8(kEncryptedNamespace);
    kapi::Check(attributes->put_ValuesByName(xmlns.Get(), ns.Get()));
    kapi::Write(x.Get(), &IXMLElement::put_Text, body);
    kapi::WriteUtf8(message, &IJabberMessage::put_Body, kEncryptedMarker);
    // The formatted XHTML body is emptied, so no readable copy of the text remains beside the
    // marker.
    kapi::Write(message, &IJabberMessage::put_XHTML, u"");
  });
}

HRESULT TestEncryptor::DecryptMessage(IJabberMessage*) { return E_NOTIMPL; }

HRESULT TestEncryptor::CanEncrypt(IJID* jid, VARIANT_BOOL* result) {
  return kapi::Guard([&] {
    // Keeps the JID asked about as a string, or an empty string for a null JID, so tests can see
    // which contact was checked.
    lastCanEncryptJID = jid ? QString::fromStdU16String(kapi::Read(jid, &IJID::ToString)) : QString();
    kapi::Return(canEncrypt ? VARIANT_TRUE : VARIANT_FALSE, result);
  });
}

HRESULT TestEncryptor::get_Name(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(name_, value); });
}

HRESULT TestEncryptor::CanDecrypt(IJID*, VARIANT_BOOL* result) {
  return kapi::Guard([&] { kapi::Return(VARIANT_FALSE, result); });
}

HRESULT TestEncryptor::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(id_, value); });
}

}  // namespace kestrum::test
