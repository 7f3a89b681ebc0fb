// Where the history windows get their pictures: an icon id ("historyfrom", an event type id)
// to an icon from the icon sets. A null icon paints nothing.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace kestrum {

using IconSource = std::function<QIcon(const QString& id)>;

}  // namespace kestrum
