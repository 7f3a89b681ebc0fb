// A Jabber address, user@server/resource, parsed once into parts kept in escaped form.
// Addresses are split and checked as RFC 7622 does (without its string preparation).
// Every part is a stretch of the full escaped text, so only that text is stored, with the
// two places where the parts end: a roster holds several addresses per contact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Kestrum_TLB.h"

namespace stanzer {

class TJID : public kapi::Object<IJID> {
 public:
  TJID() = default;
  explicit TJID(std::u16string_view text) { ParseText(text); }
  // A JID of text that is parsed only when the JID is first looked at: most addresses of
  // received stanzas (the "to" of every message) are never asked for.
  struct OnDemand {};
  TJID(OnDemand, std::u16string text) : full_(std::move(text)), unparsed_(true) {}

  void ParseText(std::u16string_view text);
  const std::u16string& Full() const { return Parsed().full_; }
  std::u16string_view BaseText() const {
    const TJID& self = Parsed();
    return std::u16string_view(self.full_).substr(0, self.baseLength_);
  }
  std::u16string_view UsernameText() const {
    const TJID& self = Parsed();
    return std::u16string_view(self.full_).substr(0, self.usernameLength_);
  }
  std::u16string_view ServerText() const {
    const TJID& self = Parsed();
    const std::size_t start = self.usernameLength_ ? self.usernameLength_ + 1 : 0;
    return std::u16string_view(self.full_).substr(start, self.baseLength_ - start);
  }
  std::u16string_view ResourceText() const {
    const TJID& self = Parsed();
    if (!self.valid_ || self.baseLength_ >= self.full_.size()) return {};
    return std::u16string_view(self.full_).substr(self.baseLength_ + 1);
  }
  std::u16string Plain() const;
  // False for text that is no address (and for no text at all); such a JID keeps the text
  // for showing, with every part empty.
  bool IsValid() const { return Parsed().valid_; }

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
  // This JID with its text parsed; every reading of the parts goes through it. The value does
  // not change by it, so watching indexes are not told.
  const TJID& Parsed() const {
    if (unparsed_) const_cast<TJID*>(this)->ParseUnparsed();
    return *this;
  }
  void ParseUnparsed();

  std::u16string full_;  // the unparsed text while unparsed_
  // Text that is no address has both lengths 0: every part is empty.
  std::uint32_t usernameLength_ = 0;
  std::uint32_t baseLength_ = 0;
  bool valid_ = false;
  bool watched_ = false;
  bool unparsed_ = false;
};

// Upper-cases a-z only: the one folding the address comparison does.
std::u16string AsciiUpper(std::u16string_view text);
// The key addresses are matched by when the resource is ignored.
std::u16string BareKey(IJID* jid);

}  // namespace stanzer
