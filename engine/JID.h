// A Jabber address, user@server/resource, parsed once into parts kept in escaped form.
// Addresses are split and checked as RFC 7622 does (without its string preparation).
#pragma once

#include <string>
#include <string_view>

#include "Kestrum_TLB.h"

namespace stanzer {

class TJID : public kapi::Object<IJID> {
 public:
  TJID() = default;
  explicit TJID(std::u16string_view text) { ParseText(text); }

  void ParseText(std::u16string_view text);
  const std::u16string& Full() const { return full_; }
  const std::u16string& BaseText() const { return base_; }
  std::u16string Plain() const;
  // False for text that is no address (and for no text at all); such a JID keeps the text
  // for showing, with every part empty.
  bool IsValid() const { return valid_; }

  // Indexes keyed by address mark the JIDs they hold; a later Parse of a marked JID moves
  // the epoch on, so the index knows it must be rebuilt.
  void Watch() { watched_ = true; }
  static std::uint64_t WatchedEpoch();

  // IJID
  HRESULT Validate(VARIANT_BOOL* result) override;
  HRESULT get_Server(BSTR* value) override;
  HRESULT get_Base(BSTR* value) override;
  HRESULT get_Username(BSTR* value) override;
  HRESULT get_Resource(BSTR* value) override;
  HRESULT ToString(BSTR* result) override;
  HRESULT Parse(BSTR jid) override;
  HRESULT Compare(IJID* jid, KAPIJIDCompareMode compareMode, VARIANT_BOOL* result) override;
  HRESULT AssignTo(IJID* dest) override;

 private:
  std::u16string full_, base_, username_, server_, resource_;
  bool valid_ = false;
  bool watched_ = false;
};

// Upper-cases a-z only: the one folding the address comparison does.
std::u16string AsciiUpper(std::u16string_view text);
// The key addresses are matched by when the resource is ignored.
std::u16string BareKey(IJID* jid);

}  // namespace stanzer
