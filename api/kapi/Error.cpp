#include "kapi/Error.h"

#include <cstdio>

#include "kapi/Utf.h"

namespace kapi {

namespace {
struct ThreadErrorInfo {
  bool set = false;
  std::u16string text;
};
thread_local ThreadErrorInfo t_error;
}  // namespace

void SetErrorText(std::u16string_view text) {
  t_error.set = true;
  t_error.text.assign(text);
}

void ClearErrorText() {
  if (!t_error.set) return;
  t_error.set = false;
  t_error.text.clear();
}

std::u16string ErrorText() { return t_error.text; }
bool HasErrorText() { return t_error.set; }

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
