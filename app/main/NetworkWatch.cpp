/*
 * Turns the system's network reachability into a yes/no online report. Each reachability change is
 * forwarded. One report is also queued at construction, so it arrives from the event loop rather
 * than during construction. Without a backend, only that queued report happens, and it says
 * online.
 */
#include "main/NetworkWatch.h"

#include <QMetaObject>
#include <QNetworkInformation>

namespace kestrum {

namespace {

bool IsOnline(QNetworkInformation::Reachability reachability) {
  // Unknown is what a backend says before it knows: no reason to hold a connection back.
  return reachability == QNetworkInformation::Reachability::Online ||
         reachability == QNetworkInformation::Reachability::Unknown;
}

}  // namespace

NetworkWatch::NetworkWatch(std::function<void(bool)> report, QObject* parent)
    : QObject(parent), report_(std::move(report)) {
  hasBackend_ = QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance();
  if (hasBackend_) {
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { report_(IsOnline(reachability)); });
  }
  QMetaObject::invokeMethod(
      this, [this] { ReportNow(); }, Qt::QueuedConnection);
}

void NetworkWatch::ReportNow() {
  report_(hasBackend_ ? IsOnline(QNetworkInformation::instance()->reachability()) : true);
}

}  // namespace kestrum
