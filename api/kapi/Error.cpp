#include "kapi/Error.h"

#include <cstdio>

#include "kapi/Utf.h"

namespace kapi {

namespace {
thread_local std::u16string t_errorText;
// Whether there is an error text, apart from it: every published call clears it first, and a
// plain flag in the initial thread-local block is one load, where the string's thread-local
// takes the runtime's lookup each time.
[[gnu::tls_model("initial-exec")]] thread_local bool t_errorSet = false;
}  // namespace

void SetErrorText(std::u16string_view text) {
  t_errorText.assign(text);
  t_errorSet = true;
}

void ClearErrorText() {
  if (!t_errorSet) return;
  t_errorSet = false;
  t_errorText.clear();
}

std::u16string ErrorText() { return t_errorText; }
bool HasErrorText() { return t_errorSet; }

Error::Error(std::u16string_view message, HRESULT code) : std::runtime_error(Utf16ToUtf8(message)), code_(code) {}

HRESULT StoreCurrentException() noexcept {
  try {
    throw;
  } catch (const Error& e) {
    SetErrorText(Utf8ToUtf16(e.what()));
    return FAILED(e.Code()) ? e.Code() : E_FAIL;
  } catch (const std::bad_alloc&) {
    SetErrorText(u"Out of memory");
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetErrorText(Utf8ToUtf16(e.what()));
    return E_FAIL;
  } catch (...) {
    SetErrorText(u"Unknown failure");
    return E_UNEXPECTED;
  }
}

[[noreturn]] void RaiseStatus(HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "Operation failed (status 0x%08X)", static_cast<unsigned>(hr));
  throw OleError(std::string(text), hr);
}

void Check(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  if (HasErrorText()) {
    std::u16string text = ErrorText();
    ClearErrorText();
    if (!text.empty()) throw OleError(text, hr);
  }
  RaiseStatus(hr);
}

}  // namespace kapi
