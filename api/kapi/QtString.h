// BSTR <-> QString for the modules built on Qt. Header only: libkapi itself does not use Qt.
#pragma once

#include <QString>

#include "kapi/BStr.h"
#include "kapi/Out.h"

namespace kapi {

inline std::u16string_view View(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.constData()), static_cast<std::size_t>(s.size())};
}

// A borrowed BSTR as a QString (null reads as empty).
inline QString ToQString(BSTR s) {
  const std::u16string_view view = View(s);
  return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

// An owned BSTR holding the text, for in-parameters.
inline BStr ToBStr(const QString& s) { return BStr(View(s)); }

// A string result, as a new BSTR the caller owns.
inline void Return(const QString& text, BSTR* out) { Return(View(text), out); }

}  // namespace kapi
