// Anything addressable by a JID: a name, a type, child objects and namespace handlers. The
// implementation is a mixin so that roster items and the connection share it.
#pragma once

#include <string>
#include <vector>

#include "Interop.h"
#include "JabberObjectList.h"

namespace stanzer {

// Marks a namespace as supported; does nothing with packets.
class TNSHandlerDummy : public kapi::Object<INSHandler> {
 public:
  explicit TNSHandlerDummy(std::u16string nameSpace) : nameSpace_(std::move(nameSpace)) {}
  HRESULT get_NameSpace(BSTR* value) override;
  HRESULT OnExecute(IJabberPacket* packet) override;

 private:
  std::u16string nameSpace_;
};

// Mixin over a COM base that declares IJabberObject's members. The Engine-side methods let C++
// code reach the fields directly, without going through BSTRs and HRESULTs.
template <class Base>
class JabberObjectImpl : public Base {
 public:
  // Engine-side access
  IJID* JIDRef() const { return jid_.Get(); }
  // Replaces the held JID object. The old object is released, not changed.
  void SetJID(kapi::ComPtr<IJID> jid) { jid_ = std::move(jid); }
  void SetName(std::u16string name) { name_ = std::move(name); }
  const std::u16string& NameText() const { return name_; }
  void SetObType(JabberObjectType t) { obType_ = t; }
  void SetSubType(std::u16string s) { subType_ = std::move(s); }
  TJabberObjectList& ChildList() { return *ChildObjects(); }
  void AddNSHandler(kapi::ComPtr<INSHandler> handler) { handlers_.push_back(std::move(handler)); }
  // Resets the name, type, subtype, children and handlers, but keeps the JID. The child list
  // object itself stays and is only emptied, so anyone holding it sees it empty.
  void ClearObject() {
    name_.clear();
    obType_ = otUnknown;
    subType_.clear();
    if (children_) children_->ClearMembers();
    handlers_.clear();
  }
  // Runs every handler whose namespace equals nameSpace exactly. It then passes the packet to each
  // child's FireNSHandlers, which repeats the same walk further down the tree.
  void Fire(std::u16string_view nameSpace, IJabberPacket* packet) {
    // Copies: a handler may register or clear handlers while it runs.
    const auto handlers = handlers_;
    for (const auto& handler : handlers)
      if (Read(handler.Get(), &INSHandler::get_NameSpace) == nameSpace) Check(handler->OnExecute(packet));
    if (!children_) return;
    // Copied for the same reason as the handlers: a child's handler may change this list while it
    // runs.
    const auto children = children_->Members();
    BStr ns(nameSpace);
    for (const auto& child : children) Check(child->FireNSHandlers(ns.Get(), packet));
  }
  // Copies the JID, name and types onto dest. For each handler here it registers on dest a
  // TNSHandlerDummy with the same namespace, so dest answers HasNSHandler alike but its handlers
  // do nothing with packets. Children are not copied.
  void AssignObjectTo(IJabberObject* dest) {
    if (!dest) throw kapi::Error("Jabber object assign: no destination", E_POINTER);
    // The JID is copied into the JID object dest already holds, through AssignTo, so dest must
    // have one first.
    auto destJID = ReadRef(dest, &IJabberObject::get_JID);
    if (!destJID) throw kapi::Error("Jabber object assign: the destination has no JID");
    if (!jid_) throw kapi::Error("Jabber object assign: the source has no JID");
    Check(jid_->AssignTo(destJID.Get()));
    Write(dest, &IJabberObject::put_Name, name_);
    Check(dest->put_ObType(obType_));
    Write(dest, &IJabberObject::put_SubType, subType_);
    for (const auto& handler : handlers_) {
      auto dummy = kapi::Make<TNSHandlerDummy>(Read(handler.Get(), &INSHandler::get_NameSpace));
      Check(dest->RegisterNSHandler(dummy.Get()));
    }
  }

  // IJabberObject
  HRESULT get_JID(IJID** value) override {
    return kapi::Guard([&] { kapi::Return(jid_, value); });
  }
  // Holds the caller's JID object itself, so later changes to that object show here too.
  HRESULT put_JID(IJID* value) override {
    return kapi::Guard([&] { jid_ = value; });
  }
  HRESULT get_Name(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(name_, value); });
  }
  HRESULT put_Name(BSTR value) override {
    return kapi::Guard([&] { name_ = kapi::View(value); });
  }
  HRESULT get_ObType(JabberObjectType* value) override {
    return kapi::Guard([&] { kapi::Return(obType_, value); });
  }
  HRESULT put_ObType(JabberObjectType value) override {
    return kapi::Guard([&] { obType_ = value; });
  }
  HRESULT get_SubType(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(subType_, value); });
  }
  HRESULT put_SubType(BSTR value) override {
    return kapi::Guard([&] { subType_ = kapi::View(value); });
  }
  HRESULT get_Children(IJabberObjectList** value) override {
    return kapi::Guard([&] { kapi::Return(ChildObjects(), value); });
  }
  HRESULT get_NSHandlers(std::int32_t index, INSHandler** value) override {
    return kapi::Guard([&] {
      // Valid indexes run from 0 to count-1. For example, with 2 handlers, index 2 throws
      // ListIndexError.
      if (index < 0 || index >= static_cast<std::int32_t>(handlers_.size())) throw kapi::ListIndexError(index);
      kapi::Return(handlers_[static_cast<std::size_t>(index)], value);
    });
  }
  HRESULT get_NSHandlerCount(std::int32_t* value) override {
    return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(handlers_.size()), value); });
  }
  HRESULT RegisterNSHandler(INSHandler* nsHandler) override {
    return kapi::Guard([&] {
      if (!nsHandler) throw kapi::Error("RegisterNSHandler: no handler", E_POINTER);
      // Duplicates are kept: registering the same handler twice makes Fire run it twice.
      handlers_.emplace_back(nsHandler);
    });
  }
  HRESULT Clear() override {
    return kapi::Guard([&] { ClearObject(); });
  }
  HRESULT FireNSHandlers(BSTR nameSpace, IJabberPacket* packet) override {
    return kapi::Guard([&] { Fire(kapi::View(nameSpace), packet); });
  }
  // Uses the same exact namespace comparison as Fire. The loop reads every handler's namespace,
  // even after a match.
  HRESULT HasNSHandler(BSTR nameSpace, VARIANT_BOOL* result) override {
    return kapi::Guard([&] {
      bool found = false;
      for (const auto& handler : handlers_)
        if (Read(handler.Get(), &INSHandler::get_NameSpace) == kapi::View(nameSpace)) found = true;
      kapi::Return(ToVariantBool(found), result);
    });
  }
  HRESULT AssignTo(IJabberObject* dest) override {
    return kapi::Guard([&] { AssignObjectTo(dest); });
  }

 protected:
  // Few objects ever get children (a roster item never does): the list is made when first
  // asked for.
  const kapi::ComPtr<TJabberObjectList>& ChildObjects() {
    if (!children_) children_ = kapi::Make<TJabberObjectList>();
    return children_;
  }

  // May be null. AssignObjectTo then throws, and get_JID hands out null.
  kapi::ComPtr<IJID> jid_;
  std::u16string name_;
  JabberObjectType obType_ = otUnknown;
  std::u16string subType_;
  kapi::ComPtr<TJabberObjectList> children_;
  std::vector<kapi::ComPtr<INSHandler>> handlers_;
};

// The plain Jabber object, with nothing beyond the mixin.
class TJabberObject : public JabberObjectImpl<kapi::Object<IJabberObject>> {};

}  // namespace stanzer
