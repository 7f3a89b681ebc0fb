// Finds a connection that died without a word: after a quiet spell it sends a ping, and no
// answer within the time allowed means the connection is lost.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace stanzer {

class KeepAlive {
 public:
  struct Actions {
    std::function<void()> sendPing;  // sends one; the answer is reported through Answered
    std::function<void()> lost;      // no answer came in time
  };

  explicit KeepAlive(Actions actions);

  void Start(int intervalMs, int timeoutMs);
  void Stop();
  // Something arrived from the server. Only a time stamp, so received text costs nothing more.
  void Traffic() { sinceTraffic_.start(); }
  void Answered();

 private:
  void IdleCheck();

  Actions actions_;
  int intervalMs_ = 0;
  QElapsedTimer sinceTraffic_;
  QTimer idle_;
  QTimer answer_;
};

}  // namespace stanzer
