// Where the connection's DNS look-ups go.
#pragma once

#include "kapi/Kapi.h"

// DnsServer: the DNS server the SRV look-ups for the account's domain ask, "ADDRESS[:PORT]" with
// a numeric address ("127.0.0.1:5353", "[::1]:5353"); empty: the servers of the system's
// resolver configuration. For networks whose own DNS server does not serve the records, and for
// tests. Only a connection that looks its server up (no host, port, proxy or TLS port set) asks.
struct IJCResolverSupport : IDispatch {
  static constexpr IID IID_ = kapi::MakeGUID("6F50AF22-97B4-4D0B-B317-09FAACB78618");
  using Base = IDispatch;
  static constexpr DISPID DISPID_DnsServer = 201;

  virtual HRESULT get_DnsServer(BSTR* value) = 0;
  virtual HRESULT put_DnsServer(BSTR value) = 0;

 protected:
  ~IJCResolverSupport() = default;
};

constexpr IID IID_IJCResolverSupport = IJCResolverSupport::IID_;
