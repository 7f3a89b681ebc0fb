// Look and shape of a contact list; the list applies a changed set with SetOptions.
#pragma once

#include <QColor>
#include <QString>

namespace kestrum {

struct TContactListOptions {
  int openGroupImage = -1;
  int closedGroupImage = -1;
  QColor exColumnColor = QColor(0xF0, 0xF0, 0xF0);
  QColor onlineGroupColor = QColor(0x00, 0x00, 0xFF);
  QColor offlineGroupColor = QColor(0x00, 0x00, 0x00);
  QColor onlineContactColor = QColor(0x80, 0x80, 0x00);
  QColor offlineContactColor = QColor(0x80, 0x00, 0x80);
  QColor infoTextColor = QColor(0x80, 0x80, 0x80);
  QString rootNodeName = QStringLiteral("System");
  bool seperateOnlineOffline = true;
  bool hideOfflineContacts = false;

  // The lower panel: one header, black contacts, maroon offline groups.
  static TContactListOptions SystemList() {
    TContactListOptions o;
    o.offlineGroupColor = QColor(0x80, 0x00, 0x00);
    o.onlineContactColor = QColor(0, 0, 0);
    o.offlineContactColor = QColor(0, 0, 0);
    o.seperateOnlineOffline = false;
    return o;
  }
};

}  // namespace kestrum
