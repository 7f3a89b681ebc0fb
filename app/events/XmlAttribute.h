// An attribute of a received XML element as a QString; empty when the element has none.
#pragma once

#include <QString>

#include "tlb/XML.h"

namespace kestrum {

QString XmlAttribute(IXMLElement* element, const char16_t* name);

}  // namespace kestrum
