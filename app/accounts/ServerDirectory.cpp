/*
 * Downloads the account wizard's server directory and turns it into a list of servers. Fetch
 * starts a QThread that runs DownloadDirectory, a blocking libcurl transfer that uses the engine's
 * proxy as ProxyOf reads it, then parses the body with ParseServerDirectory on the fetcher's own
 * thread and emits finished. Each fetch gets its own shared atomic flag. Setting that flag stops
 * the transfer through Progress, and it also keeps a superseded or orphaned result from being
 * reported.
 */
#include "accounts/ServerDirectory.h"

#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <curl/curl.h>

#include <mutex>

#include "core/HiveAccess.h"
#include "kapi/Properties.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

constexpr long kTimeoutSeconds = 30;
constexpr long kConnectTimeoutSeconds = 15;

// State shared by the libcurl callbacks of one transfer. abandon points at the fetch's flag, which
// outlives the transfer because the worker lambda holds its shared_ptr.
struct Transfer {
  QByteArray body;
  const std::atomic<bool>* abandon = nullptr;
  bool tooLarge = false;
};

// Checks the limit on every chunk, so bodies without a Content-Length are bounded too. For
// example, 1,048,000 bytes already held plus a 1,000-byte chunk passes 1,048,576, so nothing of
// that chunk is kept and tooLarge is set.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->body.size() + static_cast<qint64>(bytes) > ServerDirectoryFetcher::kMaxBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body.append(data, static_cast<qsizetype>(bytes));
  return bytes;
}

// A non-zero return makes libcurl abort the transfer. It is polled while the transfer runs, so an
// abandoned fetch ends without waiting for the time-out.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->abandon->load() ? 1 : 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QString ServerDirectoryLocation() {
  return HiveAccess::ReadValue(HiveAccess::Hive::Machine, QStringLiteral("Software\\Kestrum"),
                               QStringLiteral("ServerDirectory"))
      .toString();
}

// Any non-zero VARIANT_BOOL counts as enabled. A null client, or an engine without
// IJCProxySupport, gives the disabled defaults, so the download goes direct.
DownloadProxy ProxyOf(IStanzer* client) {
  DownloadProxy proxy;
  if (!client) return proxy;
  auto support = kapi::ComPtr<IStanzer>(client).As<IJCProxySupport>();
  if (!support) return proxy;
  proxy.enabled = kapi::ReadValue(support.Get(), &IJCProxySupport::get_EnableProxy) != VARIANT_FALSE;
  proxy.type = kapi::ReadValue(support.Get(), &IJCProxySupport::get_ProxyType);
  proxy.host = QString::fromStdU16String(kapi::Read(support.Get(), &IJCProxySupport::get_ProxyServer));
  proxy.port = kapi::ReadValue(support.Get(), &IJCProxySupport::get_ProxyPort);
  proxy.user = QString::fromStdU16String(kapi::Read(support.Get(), &IJCProxySupport::get_ProxyUsername));
  proxy.password = QString::fromStdU16String(kapi::Read(support.Get(), &IJCProxySupport::get_ProxyPassword));
  return proxy;
}

std::optional<std::vector<ServerEntry>> ParseServerDirectory(const QByteArray& document) {
  QXmlStreamReader reader(document);
  std::vector<ServerEntry> servers;
  // Nesting depth of the current element: 1 is the root. So in
  // <list><item/><group><item/></group></list> only the first item is read.
  int depth = 0;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // Only the root's own children count; the document may nest other things.
      if (depth == 2 && reader.name() == QLatin1String("item")) {
        const auto attributes = reader.attributes();
        // The jid is trimmed, so an attribute of only spaces is dropped like a missing one. The
        // name is kept as written.
        ServerEntry entry{attributes.value(QLatin1String("jid")).toString().trimmed(),
                          attributes.value(QLatin1String("name")).toString()};
        if (!entry.jid.isEmpty()) servers.push_back(std::move(entry));
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    } else if (token == QXmlStreamReader::DTD) {
      // Entity definitions are no part of a server list and could be made to grow.
      return std::nullopt;
    }
  }
  // A body that is not well-formed ends here with nothing, even when some items were already
  // collected.
  if (reader.hasError()) return std::nullopt;
  return servers;
}

std::optional<QByteArray> DownloadDirectory(const QString& location, const DownloadProxy& proxy,
                                            const std::atomic<bool>& abandon) {
  const QUrl url(location);
  // Only http and https are accepted here. The protocol options below hold the same rule for
  // redirects, so a redirect cannot switch to another scheme.
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
    return std::nullopt;
  InitCurlOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::nullopt;
  Transfer transfer;
  transfer.abandon = &abandon;
  CURL* h = curl.get();
  const QByteArray urlText = url.toEncoded();
  curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Rejects a declared size over the limit before the body arrives; Collect covers bodies that do
  // not declare one.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ServerDirectoryFetcher::kMaxBytes));
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Needed for libcurl on a worker thread: time-outs must not use signals.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // HTTP statuses of 400 and above fail the transfer instead of returning the error page as a
  // body.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  QByteArray proxyUrl, proxyUser, proxyPassword;
  if (proxy.enabled) {
    // As the engine's own connection: SOCKS 4 gets an address resolved here (4a is an
    // extension not every proxy has), SOCKS 5 the name.
    const char* scheme = proxy.type == proxySocks4 ? "socks4" : proxy.type == proxySocks5 ? "socks5h" : "http";
    proxyUrl = QByteArray(scheme) + "://" + QUrl::toAce(proxy.host) + ':' + QByteArray::number(proxy.port);
    curl_easy_setopt(h, CURLOPT_PROXY, proxyUrl.constData());
    if (!proxy.password.isEmpty()) {
      proxyUser = proxy.user.toUtf8();
      proxyPassword = proxy.password.toUtf8();
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
    }
  } else {
    // Only the engine's settings count, not the environment's http_proxy.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  }
  const CURLcode result = curl_easy_perform(h);
  // A write error caused by Collect is reported by curl as a failure anyway; tooLarge is also
  // checked so the limit rule does not depend on which error curl reports.
  if (result != CURLE_OK || transfer.tooLarge) return std::nullopt;
  return transfer.body;
}

ServerDirectoryFetcher::ServerDirectoryFetcher(QObject* parent) : QObject(parent) { InitCurlOnce(); }

ServerDirectoryFetcher::~ServerDirectoryFetcher() {
  if (abandon_) abandon_->store(true);
}

void ServerDirectoryFetcher::Fetch(const QString& location, const DownloadProxy& proxy) {
  // Marks the previous fetch as abandoned. Its thread then ends early, and its finished handler
  // returns without emitting.
  if (abandon_) abandon_->store(true);
  abandon_ = std::make_shared<std::atomic<bool>>(false);
  if (location.isEmpty()) {
    QMetaObject::invokeMethod(
        this, [this] { emit finished(false, {}); }, Qt::QueuedConnection);
    return;
  }
  auto abandon = abandon_;
  // The worker writes the result and the finished handler reads it. The handler runs on this
  // object's thread once the thread has finished, so the two never touch it at once.
  auto result = std::make_shared<std::optional<QByteArray>>();
  QThread* worker =
      QThread::create([location, proxy, abandon, result] { *result = DownloadDirectory(location, proxy, *abandon); });
  // The thread is nobody's child: it ends by itself (the time-out bounds it) and goes then.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  // With this object as the context, the handler is dropped if the fetcher is destroyed first. The
  // destructor also sets the flag, so the download stops.
  connect(worker, &QThread::finished, this, [this, abandon, result] {
    if (abandon->load()) return;
    std::optional<std::vector<ServerEntry>> servers;
    if (*result) servers = ParseServerDirectory(**result);
    emit finished(servers.has_value(), servers.value_or(std::vector<ServerEntry>{}));
  });
  worker->start();
}

}  // namespace kestrum
