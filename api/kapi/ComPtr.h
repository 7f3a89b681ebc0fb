// Smart pointer for interface references: no manual AddRef/Release in ordinary code.
#pragma once

#include <cstddef>
#include <utility>

#include "kapi/Error.h"
#include "kapi/Unknown.h"

namespace kapi {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {  // NOLINT: implicit like raw interface pointers
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.Get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Takes over a reference the caller already owns.
  static ComPtr Attach(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out-parameters: releases the current value and hands out the slot.
  T** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

  // Hands a new reference to an out-parameter (may be null).
  void CopyTo(T** out) const {
    if (!out) return;
    *out = p_;
    if (p_) p_->AddRef();
  }

  // QueryInterface; a nil result when the object does not offer U.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> r;
    if (p_) p_->QueryInterface(IIDOf<U>(), r.OutVoid());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// QueryInterface of a raw pointer.
template <class U, class T>
ComPtr<U> QueryAs(T* p) {
  ComPtr<U> r;
  if (p) p->QueryInterface(IIDOf<U>(), r.OutVoid());
  return r;
}

// Same object identity (IUnknown of both compared), as COM defines it.
template <class A, class B>
bool SameObject(A* a, B* b) {
  if (!a || !b) return a == nullptr && b == nullptr;
  return QueryAs<IUnknown>(a).Get() == QueryAs<IUnknown>(b).Get();
}

}  // namespace kapi
