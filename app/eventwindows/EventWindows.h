// The windows opened for events: reading windows, subscription request windows and the
// "unlisted contact" dialog, each with its controller. The open windows are kept so that a send
// action finds the window of its type and contact, and the reading windows can refresh
// "Read Next >>". A window holds its event until it closes.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>

#include <functional>

#include "eventwindows/ReadWindowController.h"
#include "ports/ProgramPorts.h"

class QWidget;

namespace kestrum {

class TEventToUnlistedForm;
class WindowGeometryStore;

class EventWindows final : public EventWindowsPort {
 public:
  struct Services {
    EventWindowPorts ports;
    SubscriptionAnswers& answers;
    WindowGeometryStore* geometry = nullptr;
    std::function<QIcon(const QString& iconId)> icon;
  };

  explicit EventWindows(Services services) : services_(std::move(services)) {}
  ~EventWindows() override;

  void OpenReadWindow(IKAPIEvent* event, IJabberMessage* message, IJabberRosterItem* item, bool systemMode) override;
  void OpenSubscriptionWindow(IKAPIEvent* event, IJabberRosterItem* item, IJabberMessage* request) override;
  void UpdateWaitingIndications() override;
  bool BringForward(const QString& typeId, const QString& jid) override;

  // "Send Event to Unlisted Contact", one at a time.
  TEventToUnlistedForm* OpenUnlistedDialog(const QString& defaultEvent, QWidget* parent);

  // The open event windows, oldest first.
  QList<QWidget*> OpenWindows() const;
  // Closes every window (their events are completed).
  void CloseAll();

 private:
  struct Open {
    QPointer<QWidget> window;
    QPointer<ReadWindowController> controller;
  };
  void Keep(QWidget* window, ReadWindowController* controller, const QString& typeId);
  void Prune();

  Services services_;
  QList<Open> open_;
  QPointer<TEventToUnlistedForm> unlisted_;
};

}  // namespace kestrum
