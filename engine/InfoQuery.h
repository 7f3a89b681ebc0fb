// An info query (iq): a packet with one query child in a namespace. Requests derive from
// IQImpl and add their own query content after BuildIQ.
#pragma once

#include <functional>

#include "Packet.h"

namespace stanzer {

template <class Base>
class IQImpl : public PacketImpl<Base> {
 public:
  IXMLElement* Query() const { return queryTag_.Get(); }
  const std::u16string& NameSpaceText() const { return nameSpace_; }

  void BuildIQ() {
    this->BuildPacketXML();
    auto* xml = this->xml_.Get();
    Write(xml, &IXMLElement::put_Name, u"iq");
    queryTag_ = AddChild(xml, queryTagName_);
    SetAttribute(queryTag_.Get(), u"xmlns", nameSpace_);
  }
  void InterpretIQ() {
    this->InterpretPacketXML();
    if (!this->xml_) return;
    auto children = Children(this->xml_.Get());
    if (Count(children.Get()) == 0) return;
    queryTag_ = Item(children.Get(), 0);
    queryTagName_ = Read(queryTag_.Get(), &IXMLElement::get_Name);
    nameSpace_ = Attribute(queryTag_.Get(), u"xmlns");
  }

  HRESULT BuildXML() override {
    return kapi::Guard([&] { BuildIQ(); });
  }
  HRESULT InterpretXML() override {
    return kapi::Guard([&] { InterpretIQ(); });
  }

  HRESULT get_NameSpace(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(nameSpace_, value); });
  }
  HRESULT put_NameSpace(BSTR value) override {
    return kapi::Guard([&] { nameSpace_ = kapi::View(value); });
  }
  HRESULT get_QueryTagName(BSTR* value) override {
    return kapi::Guard([&] { kapi::Return(queryTagName_, value); });
  }
  HRESULT put_QueryTagName(BSTR value) override {
    return kapi::Guard([&] { queryTagName_ = kapi::View(value); });
  }
  HRESULT get_QueryTag(IXMLElement** value) override {
    return kapi::Guard([&] { kapi::Return(queryTag_, value); });
  }

 protected:
  std::u16string nameSpace_;
  std::u16string queryTagName_ = u"query";
  kapi::ComPtr<IXMLElement> queryTag_;
};

class TJabberIQ : public IQImpl<kapi::Object<IJabberInfoQuery>> {};

// What the connection may do with a request of ours once its answer has been handled.
class AnsweredRequest {
 public:
  // Lets go of the answer's elements (a whole roster, for the roster request).
  virtual void DropAnswer() = 0;

 protected:
  ~AnsweredRequest() = default;
};

// A request: an info query that is told its answer. The handlers are optional.
template <class Derived>
class RequestImpl : public IQImpl<kapi::Object<IJabberInfoQuery, IJabberPacketNotifier>>, public AnsweredRequest {
 public:
  void DropAnswer() override {
    xml_ = nullptr;
    queryTag_ = nullptr;
  }

  std::function<void(Derived&)> onResult;
  std::function<void(Derived&, std::int32_t, const std::u16string&)> onError;

  HRESULT OnResult() override {
    return kapi::Guard([&] { HandleResult(); });
  }
  HRESULT OnError(std::int32_t errorCode, BSTR errorText) override {
    return kapi::Guard([&] {
      if (onError) onError(static_cast<Derived&>(*this), errorCode, std::u16string(kapi::View(errorText)));
    });
  }

 protected:
  virtual void HandleResult() {
    if (onResult) onResult(static_cast<Derived&>(*this));
  }
};

}  // namespace stanzer
