#include "LocalDns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>

namespace conntest {

namespace {

// A port that was free a moment ago (type SOCK_STREAM or SOCK_DGRAM); the caller retries when
// somebody took it since.
std::uint16_t FreePort(int type) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

bool TakesConnections(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return connected;
}

}  // namespace

LocalDns::LocalDns(const std::vector<SrvEntry>& records, const std::string& zone) {
  for (int attempt = 0; attempt < 5 && address_.empty(); ++attempt) {
    const std::uint16_t port = FreePort(SOCK_DGRAM);
    QStringList args{"--keep-in-foreground",
                     "--conf-file=/dev/null",
                     "--no-resolv",
                     "--no-hosts",
                     "--log-facility=-",
                     "--listen-address=127.0.0.1",
                     "--bind-interfaces",
                     QString("--port=%1").arg(port),
                     "--pid-file=" + dir_.filePath("dnsmasq.pid"),
                     "--dhcp-leasefile=" + dir_.filePath("dnsmasq.leases"),
                     QString::fromStdString("--local=/" + zone + "/")};
    for (const auto& r : records)
      args << QString::fromStdString("--srv-host=" + r.name + "," + r.target + "," + std::to_string(r.port) + "," +
                                     std::to_string(r.priority) + "," + std::to_string(r.weight));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start("dnsmasq", args);
    if (!process_.waitForStarted(10000)) {
      log_ += "dnsmasq does not start: " + process_.errorString().toStdString() + "\n";
      return;
    }
    // Up once it takes TCP connections on its port (it serves TCP and UDP alike).
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
      if (TakesConnections(port)) {
        address_ = "127.0.0.1:" + std::to_string(port);
        break;
      }
      QThread::msleep(50);
      process_.waitForReadyRead(0);
    }
    log_ += process_.readAll().toStdString();
    if (address_.empty() && process_.state() == QProcess::Running) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
}

LocalDns::~LocalDns() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

ListeningTrap::ListeningTrap() {
  // Non-blocking, so that asking for a waiting connection never waits; not inherited by the
  // programs the test starts.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
}

ListeningTrap::~ListeningTrap() {
  if (fd_ >= 0) ::close(fd_);
}

bool ListeningTrap::WasContacted() {
  // A connection the kernel completed waits in the backlog; taking it does not block.
  const int taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (taken < 0) return false;
  ::close(taken);
  return true;
}

std::uint16_t ClosedPort() { return FreePort(SOCK_STREAM); }

}  // namespace conntest
