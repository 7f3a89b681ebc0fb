// Base of every implementation class: thread-safe reference counting, QueryInterface over
// the listed interfaces and their bases, and the four late-binding slots (no automation host
// here: no type information, nothing invocable by name).
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "kapi/ComPtr.h"
#include "kapi/Out.h"
#include "kapi/Unknown.h"

namespace kapi {

namespace detail {
template <class I>
concept HasBase = requires {
  typename I::Base;
};

// Answers riid when it names I or one of the interfaces I continues.
template <class I>
void* FindInterface(I* p, REFIID riid) {
  if (riid == IIDOf<I>()) return p;
  if constexpr (HasBase<I>) return FindInterface<typename I::Base>(p, riid);
  return nullptr;
}

template <class First, class...>
struct FirstOf {
  using Type = First;
};
}  // namespace detail

template <class... Interfaces>
class Object : public Interfaces... {
  using Primary = typename detail::FirstOf<Interfaces...>::Type;

 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    void* found = nullptr;
    ((found = found ? found : detail::FindInterface<Interfaces>(static_cast<Interfaces*>(this), riid)), ...);
    if (!found) found = QueryExtraInterface(riid);
    if (!found) return E_NOINTERFACE;
    AddRef();
    *object = found;
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  // The object's identity, as IUnknown (borrowed).
  IUnknown* Unknown() { return static_cast<Primary*>(this); }

 protected:
  virtual ~Object() = default;
  // For objects that answer interfaces outside their list.
  virtual void* QueryExtraInterface(REFIID) { return nullptr; }

 private:
  std::atomic<ULONG> refs_{0};
};

// Creates an implementation object and returns the first counted reference.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace kapi
