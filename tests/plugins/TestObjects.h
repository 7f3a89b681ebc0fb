// Objects the host's tests hand to the services object.
#pragma once

#include <string>
#include <vector>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

// An object carrying the name of the factory that made it.
struct IMadeBy : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("0E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7");
  using Base = IDispatch;
  virtual std::string Maker() const = 0;

 protected:
  ~IMadeBy() = default;
};

class MadeBy final : public kapi::Object<IMadeBy> {
 public:
  explicit MadeBy(std::string maker) : maker_(std::move(maker)) {}
  std::string Maker() const override { return maker_; }

 private:
  std::string maker_;
};

// Answers its IDs with a MadeBy object, or fails for the ID it is told to fail on; records
// every ID it is asked for.
class FakeFactory final : public kapi::Object<IKAPIClassFactory> {
 public:
  FakeFactory(std::string name, std::vector<std::u16string> ids, std::u16string failOn = {})
      : name_(std::move(name)), ids_(std::move(ids)), failOn_(std::move(failOn)) {}
  HRESULT CreateInstance(BSTR id, IUnknown** result) override {
    return kapi::Guard([&] {
      *result = nullptr;
      asked.emplace_back(kapi::View(id));
      if (!failOn_.empty() && kapi::View(id) == failOn_) throw kapi::Error(name_ + " cannot create this");
      for (const auto& known : ids_)
        if (kapi::View(id) == known) kapi::Return(kapi::Make<MadeBy>(name_), result);
    });
  }
  std::vector<std::u16string> asked;

 private:
  std::string name_;
  std::vector<std::u16string> ids_;
  std::u16string failOn_;
};
