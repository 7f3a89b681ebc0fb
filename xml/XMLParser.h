// The parser: turns XML text into elements, for whole documents and for a stream that
// arrives in pieces (the caller keeps the open elements and the results between calls).
#pragma once

#include <string_view>

#include "kapi/Kapi.h"
#include "tlb/XML.h"

namespace kxml {

class TXMLParser2 final : public kapi::Object<IXMLParser> {
 public:
  HRESULT ParseFragment(BSTR data, IXMLElementList* elementStack, IXMLElementList* resultList) override;
  HRESULT Parse(BSTR data, IXMLElement** result) override;

  // The same without a BSTR, for callers inside the library.
  static void ParseInto(std::u16string_view data, IXMLElementList* elementStack, IXMLElementList* resultList);
};

}  // namespace kxml
