// The behaviour of "Send Event to Unlisted Contact": the sendable types with the default one
// selected, and on "Ok" a valid Jabber ID starts an event of the chosen type towards it.
#pragma once

#include <QObject>

#include "Kestrum_TLB.h"
#include "eventwindows/EventWindowViews.h"

namespace kestrum {

class EventQueue;

class UnlistedEventController : public QObject {
 public:
  UnlistedEventController(UnlistedEventView& view, EventQueue& queue, IKAPIServices* services, QString defaultEvent,
                          QObject* parent = nullptr);

  // Fills the type list; returns the types shown.
  std::vector<SendableType> Prepare();
  void Ok(const QString& typeId, const QString& jid);

 private:
  UnlistedEventView& view_;
  EventQueue& queue_;
  IKAPIServices* services_;
  QString defaultEvent_;
};

}  // namespace kestrum
