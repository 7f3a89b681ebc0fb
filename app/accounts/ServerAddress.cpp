#include "accounts/ServerAddress.h"

#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

JCLoginMethod LoginMethodOf(TLoginMethod method) {
  switch (method) {
    case TLoginMethod::Legacy:
      return lmLegacy;
    case TLoginMethod::Modern:
      return lmModern;
    case TLoginMethod::Automatic:
      break;
  }
  return lmAutomatic;
}

}  // namespace

void ApplyServerAndLogin(IStanzer* engine, const TProfile& profile) {
  const kapi::ComPtr<IStanzer> client(engine);
  if (auto ssl = client.As<IJCSSLSupport>())
    kapi::Check(ssl->put_EnableSSL(profile.useSSL ? VARIANT_TRUE : VARIANT_FALSE));
  // Port 0 leaves the choice to the engine: the SRV look-up without a host, else the standard
  // port of plain or SSL connections.
  kapi::Check(engine->put_Port(profile.host.isEmpty() ? 0 : profile.port));
  if (auto login = client.As<IJCLoginSupport>()) {
    kapi::Write(login.Get(), &IJCLoginSupport::put_ServerHost, kapi::View(profile.host));
    kapi::Check(login->put_LoginMethod(LoginMethodOf(profile.loginMethod)));
    kapi::Check(login->put_AllowPlainInClear(profile.allowPlainInClear ? VARIANT_TRUE : VARIANT_FALSE));
  }
}

}  // namespace kestrum
