// The server directory fetched through the engine's proxies, as the test proxies serve them.
#include <thread>

#include "AccountsFixture.h"
#include "ServersEnv.h"
#include "TinyHttpServer.h"
#include "accounts/ServerDirectory.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum::test {
namespace {

const QByteArray kDirectory = "<query><item jid='proxied.example' name='Through the proxy'/></query>";

// One download on a worker thread while this thread serves the request.
std::optional<QByteArray> Fetch(TinyHttpServer& http, const DownloadProxy& proxy) {
  std::atomic<bool> abandon{false}, done{false};
  std::optional<QByteArray> body;
  std::thread fetch([&] {
    body = DownloadDirectory(http.Url(), proxy, abandon);
    done = true;
  });
  WaitFor([&] { return done.load(); }, 40000);
  fetch.join();
  return body;
}

TEST(DirectoryProxy, TheEnginesProxySettingsCarryTheDownload) {
  AccountsEnvironment env;
  auto engine = AccountsEnvironment::NewEngine();
  auto proxy = engine.As<IJCProxySupport>();
  ASSERT_TRUE(proxy);
  kapi::Check(proxy->put_ProxyType(proxySocks5));
  kapi::Check(proxy->put_ProxyServer(kapi::ToBStr(QStringLiteral("127.0.0.1")).Get()));
  kapi::Check(proxy->put_ProxyPort(Setting("SOCKS5_PORT").toInt()));
  kapi::Check(proxy->put_ProxyUsername(kapi::ToBStr(Setting("PROXY_USER")).Get()));
  kapi::Check(proxy->put_ProxyPassword(kapi::ToBStr(Setting("PROXY_PASSWORD")).Get()));
  kapi::Check(proxy->put_EnableProxy(VARIANT_TRUE));
  const DownloadProxy settings = ProxyOf(engine.Get());
  ASSERT_TRUE(settings.enabled);
  ASSERT_NE(settings.port, 0) << "no SOCKS5_PORT in " << ServersDir().toStdString();

  TinyHttpServer http(200, kDirectory);
  EXPECT_EQ(Fetch(http, settings), kDirectory);

  // The proxy is really in the way: a wrong password, or a proxy that is not there, fails.
  DownloadProxy wrong = settings;
  wrong.password = "wrong";
  EXPECT_FALSE(Fetch(http, wrong));
  DownloadProxy closed = settings;
  closed.port = 1;
  EXPECT_FALSE(Fetch(http, closed));
}

TEST(DirectoryProxy, Socks4WithoutALogin) {
  AccountsEnvironment env;
  DownloadProxy socks4;
  socks4.enabled = true;
  socks4.type = proxySocks4;
  socks4.host = "127.0.0.1";
  socks4.port = Setting("SOCKS4_PORT").toInt();
  ASSERT_NE(socks4.port, 0);
  TinyHttpServer http(200, kDirectory);
  EXPECT_EQ(Fetch(http, socks4), kDirectory);
}

}  // namespace
}  // namespace kestrum::test
