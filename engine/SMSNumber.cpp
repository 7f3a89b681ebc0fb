/*
 * Holds a phone number as three strings behind the ISMSNumber getters, each wrapped in
 * kapi::Guard. Parse fills the parts only while all three are empty, so a number is set at most
 * once; ToString and Value join the parts in two formats, and Compare matches them part by part.
 */
#include "SMSNumber.h"

#include "Interop.h"

namespace stanzer {

HRESULT TSMSNumber::Country(BSTR* result) {
  return kapi::Guard([&] { kapi::Return(country_, result); });
}
HRESULT TSMSNumber::Area(BSTR* result) {
  return kapi::Guard([&] { kapi::Return(area_, result); });
}
HRESULT TSMSNumber::Number(BSTR* result) {
  return kapi::Guard([&] { kapi::Return(number_, result); });
}
HRESULT TSMSNumber::ToString(BSTR* result) {
  // For country "49", area "30" and number "1234567" this gives "+49 30-1234567"; an empty number
  // gives "" rather than "+ -".
  return kapi::Guard(
      [&] { kapi::Return(IsEmpty() ? std::u16string() : u"+" + country_ + u" " + area_ + u"-" + number_, result); });
}
HRESULT TSMSNumber::Empty(VARIANT_BOOL* result) {
  return kapi::Guard([&] { kapi::Return(ToVariantBool(IsEmpty()), result); });
}
HRESULT TSMSNumber::Value(BSTR* result) {
  // The parts joined with no separators, "49301234567" for the number above.
  return kapi::Guard([&] { kapi::Return(country_ + area_ + number_, result); });
}
HRESULT TSMSNumber::Compare(ISMSNumber* smsNumber, VARIANT_BOOL* result) {
  return kapi::Guard([&] {
    // A null argument is thrown as a kapi::Error carrying E_POINTER inside the Guard.
    if (!smsNumber) throw kapi::Error("SMS number compare: no number to compare with", E_POINTER);
    kapi::Return(
        ToVariantBool(Read(smsNumber, &ISMSNumber::Country) == country_ &&
                      Read(smsNumber, &ISMSNumber::Area) == area_ && Read(smsNumber, &ISMSNumber::Number) == number_),
        result);
  });
}
HRESULT TSMSNumber::Parse(BSTR country, BSTR area, BSTR number) {
  return kapi::Guard([&] {
    if (!IsEmpty()) return;  // a number once set is kept
    country_ = kapi::View(country);
    area_ = kapi::View(area);
    number_ = kapi::View(number);
  });
}

}  // namespace stanzer
