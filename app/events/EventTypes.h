// Event types: the registered kinds of events (ID, name, icon, sendable) and the list the
// services object exposes as EventTypes.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "tlb/Events.h"

namespace kestrum {

class TKAPIEventType final : public kapi::Object<IKAPIEventType> {
 public:
  TKAPIEventType(QString id, QString name, QString description, std::uint32_t icon, bool sendable)
      : id_(std::move(id)),
        name_(std::move(name)),
        description_(std::move(description)),
        icon_(icon),
        sendable_(sendable) {}

  HRESULT get_ID(BSTR* value) override;
  HRESULT get_Name(BSTR* value) override;
  HRESULT get_Description(BSTR* value) override;
  HRESULT get_Icon(std::uint32_t* value) override;
  HRESULT get_Sendable(VARIANT_BOOL* value) override;

 private:
  QString id_;
  QString name_;
  QString description_;
  std::uint32_t icon_;
  bool sendable_;
};

class TKAPIEventTypes final : public kapi::Object<IKAPIEventTypes> {
 public:
  HRESULT get_Item(VARIANT index, IKAPIEventType** value) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT Add(IKAPIEventType* item) override;

  // The type with that ID (the last one registered under it), or nil.
  kapi::ComPtr<IKAPIEventType> Find(const QString& id) const;

 private:
  std::vector<kapi::ComPtr<IKAPIEventType>> items_;
};

// What the program knows about each of its own event kinds.
struct TKestrumEventTypeInfo {
  const char16_t* ID;
  const char* NameKey;  // language-file key of the type's name
  bool Sendable;
  const char16_t* SoundID;  // played when an event of the type is queued; empty for none
  bool BuiltIn;             // registered by the main window at start-up
};

// The program's event kinds; the built-in ones first, in the order the main window registers
// them (file offers among them), then the kinds the program creates but leaves to components
// to register.
const std::vector<TKestrumEventTypeInfo>& KestrumEventTypes();
// The entry for a type ID, or nullptr.
const TKestrumEventTypeInfo* FindKestrumEventType(const QString& id);

}  // namespace kestrum
