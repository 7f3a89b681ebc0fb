// Whether the machine is online, from the system's network information where it has a backend
// (NetworkManager); without one the machine counts as online from the start.
#pragma once

#include <QObject>

#include <functional>

namespace kestrum {

class NetworkWatch : public QObject {
 public:
  // report(online) is called once after start-up (from the event loop) and at each change.
  explicit NetworkWatch(std::function<void(bool online)> report, QObject* parent = nullptr);

  bool HasBackend() const { return hasBackend_; }

 private:
  void ReportNow();

  std::function<void(bool)> report_;
  bool hasBackend_ = false;
};

}  // namespace kestrum
