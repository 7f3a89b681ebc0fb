// Failures across interfaces. Implementations throw; each published operation runs inside
// Guard, which stores the error text as the thread's error info and returns a failure status.
// Callers pass every status to Check, which raises again with that text.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kapi/Types.h"

namespace kapi {

// The thread's error info, kept in libkapi.so so that every module sees the same one.
void SetErrorText(std::u16string_view text);
void ClearErrorText();
std::u16string ErrorText();
bool HasErrorText();

// An error carrying a status code and a text (UTF-8, as std::exception::what()).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, HRESULT code = E_FAIL) : std::runtime_error(message), code_(code) {}
  explicit Error(std::u16string_view message, HRESULT code = E_FAIL);
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// The failure raised again by Check (the OleCheck habit).
class OleError : public Error {
 public:
  using Error::Error;
};

// A list operation with an index outside 0..Count-1.
class ListIndexError : public Error {
 public:
  explicit ListIndexError(long index)
      : Error("List index out of bounds (" + std::to_string(index) + ")", DISP_E_BADINDEX) {}
};

// Stores the text of the exception in flight; returns the status it maps to.
HRESULT StoreCurrentException() noexcept;

// Runs body; any exception becomes a failure status with its text as error info.
template <class F>
HRESULT Guard(F&& body) noexcept {
  ClearErrorText();  // a stale text must not be read as this call's reason
  try {
    body();
    return S_OK;
  } catch (...) {
    return StoreCurrentException();
  }
}

// Raises OleError when hr is a failure, with the thread's error text (or a generic one).
void Check(HRESULT hr);

// Check for a status whose failure is expected to carry no text of ours.
[[noreturn]] void RaiseStatus(HRESULT hr);

}  // namespace kapi
