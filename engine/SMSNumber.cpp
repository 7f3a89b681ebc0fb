#include "SMSNumber.h"

#include "Interop.h"

namespace stanzer {

HRESULT TSMSNumber::Country(BSTR* result) {
  return kapi::Guard([&] { *result = kapi::AllocBStr(country_); });
}
HRESULT TSMSNumber::Area(BSTR* result) {
  return kapi::Guard([&] { *result = kapi::AllocBStr(area_); });
}
HRESULT TSMSNumber::Number(BSTR* result) {
  return kapi::Guard([&] { *result = kapi::AllocBStr(number_); });
}
HRESULT TSMSNumber::ToString(BSTR* result) {
  return kapi::Guard([&] {
    *result = kapi::AllocBStr(IsEmpty() ? std::u16string() : u"+" + country_ + u" " + area_ + u"-" + number_);
  });
}
HRESULT TSMSNumber::Empty(VARIANT_BOOL* result) {
  return kapi::Guard([&] { *result = ToVariantBool(IsEmpty()); });
}
HRESULT TSMSNumber::Value(BSTR* result) {
  return kapi::Guard([&] { *result = kapi::AllocBStr(country_ + area_ + number_); });
}
HRESULT TSMSNumber::Compare(ISMSNumber* smsNumber, VARIANT_BOOL* result) {
  return kapi::Guard([&] {
    if (!smsNumber) throw kapi::Error("SMS number compare: no number to compare with", E_POINTER);
    *result =
        ToVariantBool(Read(smsNumber, &ISMSNumber::Country) == country_ &&
                      Read(smsNumber, &ISMSNumber::Area) == area_ && Read(smsNumber, &ISMSNumber::Number) == number_);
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
