// One icon set: its icons by ID, the sets it falls back on, and the JIDs it applies to.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrum {

struct TIconDef {
  QString type;              // the icon ID, or "service"
  int imageIndex = -1;       // position in the manager's image list; -1 without a picture
  QList<QImage> iconFrames;  // the pictures of an icon file, when the graphic is one
  QStringList serviceIds;    // for "service" icons: the service types it stands for

  bool IsService() const { return type == QLatin1String("service"); }
};

class TIconSet {
 public:
  QString name;
  QString version;
  QString description;
  QStringList includes;  // names of sets searched, in order, for IDs missing here
  std::vector<TIconDef> icons;
  QStringList patterns;  // JID patterns this set applies to

  // The last own icon of exactly that ID (case matters), or none.
  const TIconDef* FindOwnIcon(const QString& id) const;
  // The last own "service" icon listing that service type, or none.
  const TIconDef* FindOwnServiceIcon(const QString& serviceType) const;
};

}  // namespace kestrum
