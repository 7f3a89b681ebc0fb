// A telephone number in three parts, as roster items carry it.
#pragma once

#include <string>

#include "Kestrum_TLB.h"

namespace stanzer {

// One number kept as country, area and number parts; among the shown methods, Parse is the only
// one that sets them.
class TSMSNumber : public kapi::Object<ISMSNumber> {
 public:
  HRESULT Country(BSTR* result) override;
  HRESULT Area(BSTR* result) override;
  HRESULT Number(BSTR* result) override;
  HRESULT ToString(BSTR* result) override;
  HRESULT Empty(VARIANT_BOOL* result) override;
  HRESULT Value(BSTR* result) override;
  HRESULT Compare(ISMSNumber* smsNumber, VARIANT_BOOL* result) override;
  HRESULT Parse(BSTR country, BSTR area, BSTR number) override;

 private:
  // Empty only when all three parts are, so a number with just one part filled counts as set and
  // Parse then leaves it alone.
  bool IsEmpty() const { return country_.empty() && area_.empty() && number_.empty(); }

  std::u16string country_, area_, number_;
};

}  // namespace stanzer
