// The public server directory of the account wizard: an XML document whose root holds "item"
// children with the attributes "jid" (the server's address) and "name" (its description),
// fetched over HTTP(S) on a worker thread through the engine's proxy settings.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "tlb/Jabber.h"

namespace kestrum {

struct ServerEntry {
  QString jid;
  QString name;
};

struct DownloadProxy {
  bool enabled = false;
  ProxyType type = proxySocks5;
  QString host;
  int port = 0;
  QString user;
  QString password;  // credentials are sent only when there is a password
};

// The directory's location, a machine-hive value; empty (the default) means no directory.
QString ServerDirectoryLocation();
// The engine's proxy settings; none when the engine has no proxy support.
DownloadProxy ProxyOf(IStanzer* client);
// The servers of a directory document; nothing when it is not well-formed XML. Items without
// an address are skipped.
std::optional<std::vector<ServerEntry>> ParseServerDirectory(const QByteArray& document);

class ServerDirectoryFetcher : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxBytes = 1024 * 1024;

  explicit ServerDirectoryFetcher(QObject* parent = nullptr);
  // A fetch still running is abandoned: its result is dropped.
  ~ServerDirectoryFetcher() override;

  // Starts a download; a second call abandons the first. An empty location fails at once
  // (reported from the event loop, like every other end).
  void Fetch(const QString& location, const DownloadProxy& proxy);

 signals:
  // ok false: the download or the document failed; the list is then hidden.
  void finished(bool ok, const std::vector<kestrum::ServerEntry>& servers);

 private:
  std::shared_ptr<std::atomic<bool>> abandon_;
};

// The download itself, blocking: the body, or nothing on any failure (HTTP status, size over
// the limit, proxy, time-out). abandon stops it early.
std::optional<QByteArray> DownloadDirectory(const QString& location, const DownloadProxy& proxy,
                                            const std::atomic<bool>& abandon);

}  // namespace kestrum
